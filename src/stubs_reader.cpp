// TEMPORARY: stand-ins for the modules that the reader, the notation and the
// printing need and that are built on other branches (the help and series
// searches). Delete this file when they are merged.
#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "piece.h"
#include "print.h"
#include "program.h"
#include "search.h"
#include "zorp.h"

// ---- searches and solution printing ----
uint16_t full_move_limit = 0;
