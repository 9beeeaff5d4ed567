// Dispatch set-up: binds the operation slots of the dispatch table and the
// operation fields of every bound piece for the problem in hand.
#pragma once

#include "core/dispatch_table.h"

// Fills every slot and the operation fields of every bound piece for the
// problem in hand (after adapt_pieces_to_conditions).
void init_dispatch();
