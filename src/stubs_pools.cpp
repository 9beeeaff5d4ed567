// TEMPORARY: minimal stand-ins for functions and globals of modules that are built
// on other branches (program, notation, printing, trace, proof-tree correction,
// options, pieces). Deleted when the branches are merged.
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

const char* format_count(char* buf, uint64_t n) {
    char digits[24];
    int len = snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
    char* out = buf;
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) *out++ = ',';
        *out++ = digits[i];
    }
    *out = '\0';
    return buf;
}

void print_stats_line(FILE*, int) {}
void print_memory_stats(const char*) {}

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
