// TEMPORARY: minimal stand-ins for functions and globals of modules built on
// other branches (width-first search, proof-tree correction and solution
// printing, the save file). Deleted when those branches are merged.
#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "dispatch.h"
#include "notation.h"
#include "print.h"
#include "replay.h"
#include "report.h"
#include "stubs_search.h"
#include "trace.h"
#include "verify.h"


int wfs_depth = 0;
int write_save_file() { return 0; }


// Counts the proven root as one solution; the verification prints it.
void post_process_solution(NODE*) { ++solution_count; }
uint16_t repetition_depth = 0;
uint16_t find_repetition_escape(NODE*) { return 0; }


void print_mate_trace_line(const PHASE*) {}
