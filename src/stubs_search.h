// TEMPORARY: declarations of other modules that the search uses, until those
// modules are merged (the move tables, the generators' switch, the generation
// counters, width-first search, the save file). Deleted at the merge.
#pragma once

#include <cstdint>

#include "zorp.h"

// Move tables: [side][code] -> 82 entries; leap lists end with 0xff, ray lists with NULL.
constexpr int SIDE_HI = 0, SIDE_YO = 1;
extern uint8_t** side_leap_tbl[2][PC_COUNT];
extern uint8_t*** side_ride_tbl[2][PC_COUNT];

// 0xff while attacker moves need not give check.
extern uint8_t non_check_flag;
// Orphan and Friend codes, 0xff when the problem has none.
extern uint8_t orphan_pc, friend_pc;

// Generation counters of the statistics.
extern uint64_t made_move_count, trial_move_count, analysis_count, check_test_count;
// Width-first search depth.
extern int wfs_depth;

// Asks for and writes the save file; 0.
int write_save_file();
