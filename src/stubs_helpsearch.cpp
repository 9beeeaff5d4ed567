// TEMPORARY: minimal stand-ins for the solution printing and the mobility count
// that the help and series searches call. The printing writes the moves and the
// closing text as the real one does (no statistics, boards or leftover pieces).
// Deleted when those modules are merged.
#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "notation.h"
#include "stubs_helpsearch.h"

namespace {

void print_closing(int n) {
    if (stip_flags & STIP_SERIES) std::printf("まで %d+1手\n\n", n - 1);
    else std::printf("まで %d手\n\n", n);
}

void print_label(int n) {
    if ((n < move_limit && seq_first_moves != 0xffff && pass_count == 0) || short_search_flag == 0xff)
        std::fputs("早詰\n", stdout);
}

}  // namespace

void report_mate_found(PHASE* php) {
    ++solution_count;
    php->move.flag |= MV_SOLVED;
    print_label(php->depth);
    char text[NOTATION_SIZE];
    for (int j = 1; j <= php->depth; ++j) {
        format_move(phase_stack[j], text);
        std::printf("%s ", text);
    }
    print_closing(php->depth);
    std::fflush(stdout);
}

// Only the last move: the line is rebuilt from the levels by the real printing.
void print_exhaustive_solution(const PHASE* php) {
    ++solution_count;
    print_label(php->depth);
    char text[NOTATION_SIZE];
    format_move(php, text);
    std::printf("%s ", text);
    print_closing(php->depth);
    std::fflush(stdout);
}

int count_yo_mobile(PHASE* php) {
    int n = 0;
    for (uint8_t b : php->board) n += (b & BB_YO) != 0;
    for (int pc = 1; pc < HAND_SIZE; ++pc) n += php->yo_hand[pc];
    return n;
}
