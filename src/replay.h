// Replay of recorded moves.
#pragma once

#include "zorp.h"

// Rebuilds the child of a recorded attacker (defender) move from its outcome and
// analyses it; always 0.
int apply_hi_move_board(PHASE* parent, const MOVE* mv, PHASE* child);
int apply_yo_move_board(PHASE* parent, const MOVE* mv, PHASE* child);
