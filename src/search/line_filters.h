// What the help, series and df-pn searches test of a line beyond the rules:
// the given move sequence (MOVES=), and how far a position has moved from the root.
#pragma once

#include "core/records.h"

// 1 when the position's last move fits the given move of its ply.
int match_move_pattern(const PHASE* php);
// Squares whose byte differs from the root's.
int count_changed_squares(const PHASE* php);
// 1 when more root-occupied squares differ than moves are left.
int is_root_unreachable(const PHASE* php);
