// TEMPORARY: declarations of the make-move, analysis and set-up modules that
// generation uses, until those branches are merged (names and signatures as
// their owners give them). Deleted at the merge.
#pragma once

#include "side.h"

// Make-move chains.
template <Side S> int make_move(PHASE* parent, MOVE* mv, PHASE* child);
inline constexpr auto& make_hi_move = make_move<Side::Hi>;
inline constexpr auto& make_yo_move = make_move<Side::Yo>;
template <Side S, bool Child> int apply_plain(PHASE* parent, MOVE* mv, PHASE* child);
inline constexpr auto& apply_hi_move = apply_plain<Side::Hi, true>;
inline constexpr auto& apply_yo_move = apply_plain<Side::Yo, true>;
int is_mover_kept_always(const PHASE* php, const MOVE* mv);

// Whole-board analysis and the analyze roles.
extern uint8_t child_analysis_flag;
int analyze_position(PHASE* php);
int analyze_hi_leap(PHASE* php, int sq, int kind);
int analyze_yo_leap(PHASE* php, int sq, int kind);
int analyze_hi_leap_cond(PHASE* php, int sq, int kind);
int analyze_yo_leap_cond(PHASE* php, int sq, int kind);
int analyze_hi_step(PHASE* php, int sq, int kind);
int analyze_yo_step(PHASE* php, int sq, int kind);
int analyze_hi_ride(PHASE* php, int sq, int kind);
int analyze_yo_ride(PHASE* php, int sq, int kind);
int analyze_hi_ride_cond(PHASE* php, int sq, int kind);
int analyze_yo_ride_cond(PHASE* php, int sq, int kind);
int analyze_hi_pao(PHASE* php, int sq, int kind);
int analyze_yo_pao(PHASE* php, int sq, int kind);
int analyze_none(PHASE* php, int sq, int kind);

// Problem set-up.
extern uint32_t imitator_pretest;
extern int16_t hi_royal_count, yo_royal_count;
void count_royals(PHASE* php);
