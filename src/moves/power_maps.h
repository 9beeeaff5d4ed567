// Power maps of the transformation conditions: each member rewrites the
// position's eff_board with the code whose moves every piece uses and marks
// the squares where a newly placed piece would change a borrowed power
// (SQ_HI_MARK2 / SQ_YO_MARK2). Entries of empty squares and square objects
// are left as they are.
#pragma once

#include "core/records.h"

void set_power_map_annan(PHASE* php);        // 安南: the friendly piece behind
void set_power_map_anhoku(PHASE* php);       // 安北: the friendly piece in front
void set_power_map_taimen(PHASE* php);       // 対面: the enemy piece in front
void set_power_map_haimen(PHASE* php);       // 背面: the enemy piece behind
void set_power_map_nekosen(PHASE* php);      // ネコ鮮: runs of one side's pieces, reversed
void set_power_map_nekonekosen(PHASE* php);  // ネコネコ鮮: runs of pieces of both sides, reversed
void set_power_map_tenkyo(PHASE* php);       // 点鏡: the piece on the point-mirror square
void set_power_map_plain(PHASE* php);        // side bits stripped only
