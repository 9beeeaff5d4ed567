// TEMPORARY: minimal stand-ins for functions and globals of modules that are built
// on other branches (program, notation, printing, trace,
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
