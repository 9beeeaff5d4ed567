// Mirror pruning: in a position that is its own left-right mirror image only one
// move of each mirrored pair is generated.
#pragma once

#include "core/records.h"

// op_test_mirror members: 1 and PF_SYMMETRIC set when php is symmetric, else 0.
int test_mirror(PHASE* php);
int test_mirror_none(PHASE* php);
// op_filter_mirror_move members, for a child of a symmetric parent: -1 keep it,
// 0 drop it (its mirror twin is kept).
int filter_mirror_move(PHASE* child);
int filter_mirror_move_none(PHASE* child);

// The goal of the problem in hand depends on the file (royal goal squares off
// the centre file, a given move sequence): mirrored lines are not equivalent.
bool goal_depends_on_file();
