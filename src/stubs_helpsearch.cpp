// TEMPORARY: minimal stand-ins for the solution printing that the help and
// series searches call. They write the moves and the closing text as the real
// printing does (no statistics, boards or leftover pieces). Deleted when the
// printing is merged.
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
    // The positions of a solution line are not escapes.
    if (search_opts & (SO_MHE_STORE | SO_MYE_STORE)) {
        for (int ply = 0; ply <= move_limit; ++ply) {
            PHASE* q = phase_stack[ply];
            if (q == nullptr || (q->phase_flags & PF_LINE_END)) break;
            q->move.flag |= MV_NO_ESCAPE;
        }
    }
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
