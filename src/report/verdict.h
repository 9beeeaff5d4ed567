// Verdict, statistics line and last searched line.
#pragma once

#include <cstdio>

#include "core/records.h"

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

// Devil problems without solution: ply of the first escape, 0xffff for an escape
// by repetition; 0 until find_repetition_escape finds one.
extern uint16_t escape_verdict_ply;
// Sets escape_verdict_ply from the first escape under ndp (which must be 0 first).
void find_repetition_escape(NODE* ndp);
