// TEMPORARY: minimal stand-ins for functions and globals of modules that are built
// on other branches (proof-tree correction). Deleted when the branches are merged.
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
