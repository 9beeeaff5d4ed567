// TEMPORARY: declarations of functions of modules not merged yet that the help
// and series searches use (solution printing, mobility count). Deleted, with
// stubs_helpsearch.cpp, when those modules are merged.
#pragma once

#include <cstdint>

#include "zorp.h"

// ---- solution printing (report.h) ----
// A line ended in the goal: counts it, prints it and marks the line.
void report_mate_found(PHASE* php);
// Width-first searches: counts and prints the solution ending at php.
void print_exhaustive_solution(const PHASE* php);

// ---- mobility count (mobility.h) ----
// Defender pieces with a legal move plus the defender's pieces in hand.
int count_yo_mobile(PHASE* php);

// ---- generation (zorp.h, generation section) ----
extern uint8_t non_check_flag;  // 0xff while attacker moves need not give check
