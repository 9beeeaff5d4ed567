// TEMPORARY: declarations of the solution printing that the help and series
// searches call, until it is merged. Deleted, with stubs_helpsearch.cpp, then.
#pragma once

#include "zorp.h"

// ---- solution printing (report.h) ----
// A line ended in the goal: counts it, prints it and marks the line.
void report_mate_found(PHASE* php);
// Width-first searches: counts and prints the solution ending at php.
void print_exhaustive_solution(const PHASE* php);
