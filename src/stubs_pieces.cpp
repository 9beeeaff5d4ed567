// TEMPORARY: minimal stand-ins for functions and globals of modules that are
// not in this tree yet. Deleted when the branches are merged.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program.h"
#include "zorp.h"

int run_phase = 0;
FILE* output_file = nullptr;
uint8_t verbosity = 0;
int16_t all_pc_count[HAND_SIZE];

void exit_program(int code) { exit(code); }

void fatal_alloc_error(const char* area) {
    fprintf(stderr, "%s: %sメモリ割当てエラー...\n", "zorp", area);
    exit(9);
}

void assertion_failed(const char* file, int line, const char* expression) {
    const char* base = strrchr(file, '/');
    base = base ? base + 1 : file;
    const char* dot = strrchr(base, '.');
    int len = dot ? static_cast<int>(dot - base) : static_cast<int>(strlen(base));
    fprintf(stderr, "\n%.*s(%d): %s\n", len, base, line, expression);
    exit(255);
}
