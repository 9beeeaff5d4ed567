// TEMPORARY: declarations of other modules that the search uses, until those
// modules are merged (the move tables, the generators' switch, the generation
// counters, the save file). Deleted at the merge.
#pragma once

#include <cstdint>

#include "zorp.h"

#include "makemove.h"
#include "movetab.h"
#include "piece.h"

// Asks for and writes the save file; 0.
int write_save_file();
