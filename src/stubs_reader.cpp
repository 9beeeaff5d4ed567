// TEMPORARY: stand-ins for the modules that the reader, the notation and the
// printing need and that are built on other branches (pieces, problem set-up,
// the searches, solution printing). Delete this file when they are merged.
#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "piece.h"
#include "print.h"
#include "program.h"
#include "search.h"
#include "zorp.h"

// ---- problem set-up: the root position is the problem as read ----
int16_t hi_pc_count[HAND_SIZE], yo_pc_count[HAND_SIZE], all_pc_count[HAND_SIZE];

int setup_problem() {
    static PHASE* root_stack[1];
    root_stack[0] = &work_phase;
    phase_stack = root_stack;
    if (replay_moves_lines() != 0) return -1;
    print_header(stdout, 0);
    return 0;
}
