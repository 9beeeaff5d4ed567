// Printing of headers, boards and results.
// Solution, verdict and statistics printing.
#pragma once

#include <cstdio>

// The problem header on out; resume selects the form for a resumed run.
void print_header(FILE* out, int resume);
// The statistics line on stream; min_seconds 0 prints always, -1 the final form.
void print_stats_line(FILE* stream, int min_seconds);

struct PHASE;
// The board of php on out (with solution_phase beside it while board_pair_mode is set).
void print_board(const PHASE* php, FILE* out);
