// Move tables of one side, for code written once per side.
#pragma once

#include "core/side.h"
#include "problem/fairy_definitions.h"
#include "problem/move_tables.h"

constexpr int side_index(Side s) { return s == Side::Hi ? SIDE_HI : SIDE_YO; }

template <Side S>
inline uint8_t* const* leap_table(int pc) { return side_leap_tbl[side_index(S)][pc]; }
template <Side S>
inline uint8_t** const* ride_table(int pc) { return side_ride_tbl[side_index(S)][pc]; }
template <Side S>
inline uint8_t** const* extra_table(int pc) { return side_extra_tbl[side_index(S)][pc]; }
template <Side S>
inline const uint8_t* dead_table(int pc) { return side_dead_tbl[side_index(S)][pc]; }

// Square classes shared by the walkers.
inline bool is_empty_or_pit(uint8_t b) { return b == 0 || b == PC_PT; }
// A piece of either side or a Pyramid: what a hopper may jump over.
inline bool is_hurdle(uint8_t b) { return (b & BB_NEUTRAL) != 0 || b == PC_PD; }

// Explicit instantiation of a side template for both sides.
#define INSTANTIATE_BOTH_SIDES(f)                   \
    template decltype(f<Side::Hi>) f<Side::Hi>; \
    template decltype(f<Side::Yo>) f<Side::Yo>;
