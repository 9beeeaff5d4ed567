// Rules of play that look beyond the move in hand: perpetual checks and devil
// repetitions along the current line, the drop-mate rule one move ahead, and the
// goal conditions of a final position.
#pragma once

#include "core/records.h"

// Perpetual checks along the current run of checks.
int is_hi_perpetual_check(const PHASE* php);
int is_yo_perpetual_check(const PHASE* php);
int count_hi_perpetual_check(const PHASE* php, NODE* ndp);
int count_yo_perpetual_check(const PHASE* php, NODE* ndp);
// Devil stipulations: -1 when the position repeats one of the current run of
// checks (side_mask) that has reached the repetition limit, else 0.
int test_devil_repetition(const PHASE* php, uint8_t side_mask);

// 1 when the drop may be played (legal and not a forbidden drop mate), else 0.
int test_hi_drop_mate(PHASE* parent, MOVE* mv);
int test_yo_drop_mate(PHASE* parent, MOVE* mv);
// 1 when the position's last move may deliver mate under the drop-mate rules.
int test_drop_mate_rule(const PHASE* php);

// 1 when the goal conditions hold at this final position; a move that fails the
// drop-mate part gets MV_NO_ESCAPE.
int test_goal(PHASE* php);
