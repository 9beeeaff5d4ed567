// Borrowed powers: the check analysis and check tests of the Orphan/Friend
// family and of 天竺, and the per-ply lists in which they leave who borrows
// what for the generators and scans.
//
// An Orphan moves with the powers of the enemy pieces that observe it, a
// Friend with those of the friendly pieces that observe it; they pass what
// they borrowed on to each other, so the lists are computed to a fixed point.
// Under 天竺 a royal in check moves with the powers of its checkers.
#pragma once

#include "core/side.h"

// ATTACK_ENTRY and the per-ply lists hi_orphan ... yo_friend, hi_tenjiku_powers and
// yo_tenjiku_powers are declared in core/records.h and allocated by the set-up.
// Codes kept per ply under 天竺 (the codes checking the side's royal, 0xff-terminated
// unless all ten are used).
constexpr int TENJIKU_POWERS = 10;

// Entries of one ply's list for the code pc: one per piece of that code in the
// problem and one that ends the list.
inline int attack_list_size(uint8_t pc) { return all_pc_count[pc & BB_BASE] + 1; }

// Stage of the Orphan/Friend walk (1 lend, 2 Orphans pass on, 3 Friends pass
// on, 4 borrowed checks), read by the role variants.
extern int orphan_stage;

// op_analyze_position and op_test_checks members.
int analyze_position_orphan(PHASE* php);
int test_checks_orphan(PHASE* php);
int analyze_position_tenjiku(PHASE* php);
int test_checks_tenjiku(PHASE* php);

// Leap and ride roles when an Orphan or Friend is in the problem: the analyze
// roles record checks and lend or pass on powers by orphan_stage; the
// gives-check roles find checks (1, or -1 when the own royal was flagged) and
// lend in stage 1.
template <Side S> int analyze_leap_orphan(PHASE* php, int sq, int kind);
template <Side S> int analyze_ride_orphan(PHASE* php, int sq, int kind);
template <Side S> int test_check_leap_orphan(PHASE* php, int sq, int kind);
template <Side S> int test_check_ride_orphan(PHASE* php, int sq, int kind);

inline constexpr auto& analyze_hi_leap_orphan = analyze_leap_orphan<Side::Hi>;
inline constexpr auto& analyze_yo_leap_orphan = analyze_leap_orphan<Side::Yo>;
inline constexpr auto& analyze_hi_ride_orphan = analyze_ride_orphan<Side::Hi>;
inline constexpr auto& analyze_yo_ride_orphan = analyze_ride_orphan<Side::Yo>;
inline constexpr auto& test_hi_check_leap_orphan = test_check_leap_orphan<Side::Hi>;
inline constexpr auto& test_yo_check_leap_orphan = test_check_leap_orphan<Side::Yo>;
inline constexpr auto& test_hi_check_ride_orphan = test_check_ride_orphan<Side::Hi>;
inline constexpr auto& test_yo_check_ride_orphan = test_check_ride_orphan<Side::Yo>;
