// TEMPORARY: declarations of other modules that the search uses, until those
// modules are merged (the move tables, the generators' switch, the generation
// counters, width-first search). Deleted at the merge.
#pragma once

#include <cstdint>

#include "zorp.h"

#include "makemove.h"
#include "movetab.h"
#include "piece.h"

// Width-first search depth.
extern int wfs_depth;
