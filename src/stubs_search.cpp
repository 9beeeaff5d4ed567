// TEMPORARY: minimal stand-ins for functions and globals of modules built on
// other branches (move tables, generation, move replay, notation, board printing,
// problem set-up, trace output, verification). Deleted when those
// branches are merged.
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


// Counts the proven root as one solution; the verification prints it.


