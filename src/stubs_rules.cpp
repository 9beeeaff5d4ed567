// TEMPORARY: minimal stand-ins for modules built on other branches.
// Delete this file when those branches are merged.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arrange.h"
#include "fairy.h"
#include "host.h"
#include "piece.h"
#include "program.h"
#include "zorp.h"

// ---- problem reader ----
int16_t hi_royal_total = 0, yo_royal_total = 0;
