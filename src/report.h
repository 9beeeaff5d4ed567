// Verdict, statistics line and last searched line.
#pragma once

#include <cstdio>

#include "zorp.h"

// The statistics line on stream without a newline; min_seconds >= 0 measures the
// time first and prints only when that many seconds have passed, -1 prints at once.
void print_stats_line(FILE* stream, int min_seconds);
// The verdict, the reason the search ended and, at the highest verbosity, the
// generation counts, on the console and into the output file.
void print_verdict();
// The line being searched: form 0 with its heading, 1 without, 2 the save-file form.
void print_last_line(int form, FILE* stream);
// The pool and escape-table sizes on the console.
void print_memory_report();

// Final position of the solution being printed (last_mate_phase and mate_text
// keep the last mate printed).
extern PHASE solution_phase;
extern uint8_t board_pair_mode;  // 0xff while print_board draws solution_phase beside the board

// Trace mode: the "*** 詰 ***" line of a proven position.
void print_mate_trace_line(const PHASE* php);
