// TEMPORARY: minimal stand-ins for functions and globals of modules that are built
// on other branches (program, notation, printing, proof-tree correction,
// problem set-up, options, pieces, dispatch). Deleted when the branches are merged.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arrange.h"
#include "dispatch.h"
#include "hashkey.h"
#include "notation.h"
#include "piece.h"
#include "print.h"
#include "program.h"
#include "sub2.h"
#include "trace.h"
#include "verify.h"

PHASE** phase_stack = nullptr;
NODE** node_stack = nullptr;
NODE* ndp_root = nullptr;

DispatchTable dispatch = [] {
    DispatchTable t{};
    t.op_hash_hi_capture = hash_hi_capture_plain;
    t.op_hash_yo_capture = hash_yo_capture_plain;
    return t;
}();


void prune_to_optimal_lengths(NODE*) {}

// Mode 7 as the correction module does it (the recovery tests rely on it); the
// other modes do nothing here.
void sweep_node_tables(int mode) {
    if (mode != 7) return;
    while (node_free_hashed) {
        NODE* n = node_at(node_free_hashed);
        node_free_hashed = n->next;
        unhash_node(n);
        n->next = node_free;
        node_free = node_index(n);
    }
}
