// Gives-check tests of one piece per movement kind: the test-check roles of the
// piece records. A role takes (position, square of the piece, kind) and, at the
// first attack on the enemy royal, sets that royal's check bit and returns 1,
// or -1 when its own royal was already flagged; 0 when there is no attack.
#pragma once

#include "core/side.h"

// Plain leap and ride never ask whether the capture can be made.
template <Side S> int test_check_leap(PHASE* php, int sq, int kind);
template <Side S> int test_check_ride(PHASE* php, int sq, int kind);
// The others count an attack only if the capture can be made when checks need a move.
template <Side S> int test_check_leap_cond(PHASE* php, int sq, int kind);
template <Side S> int test_check_ride_cond(PHASE* php, int sq, int kind);
template <Side S> int test_check_step(PHASE* php, int sq, int kind);
template <Side S> int test_check_mao(PHASE* php, int sq, int kind);
template <Side S> int test_check_grasshopper(PHASE* php, int sq, int kind);
template <Side S> int test_check_kangaroo(PHASE* php, int sq, int kind);
template <Side S> int test_check_dolphin(PHASE* php, int sq, int kind);
template <Side S> int test_check_locust(PHASE* php, int sq, int kind);
template <Side S> int test_check_pao(PHASE* php, int sq, int kind);
template <Side S> int test_check_bird(PHASE* php, int sq, int kind);
template <Side S> int test_check_equihop(PHASE* php, int sq, int kind);
int test_check_none(PHASE* php, int sq, int kind);

inline constexpr auto& test_hi_check_leap = test_check_leap<Side::Hi>;
inline constexpr auto& test_yo_check_leap = test_check_leap<Side::Yo>;
inline constexpr auto& test_hi_check_ride = test_check_ride<Side::Hi>;
inline constexpr auto& test_yo_check_ride = test_check_ride<Side::Yo>;
inline constexpr auto& test_hi_check_leap_cond = test_check_leap_cond<Side::Hi>;
inline constexpr auto& test_yo_check_leap_cond = test_check_leap_cond<Side::Yo>;
inline constexpr auto& test_hi_check_ride_cond = test_check_ride_cond<Side::Hi>;
inline constexpr auto& test_yo_check_ride_cond = test_check_ride_cond<Side::Yo>;
inline constexpr auto& test_hi_check_step = test_check_step<Side::Hi>;
inline constexpr auto& test_yo_check_step = test_check_step<Side::Yo>;
inline constexpr auto& test_hi_check_mao = test_check_mao<Side::Hi>;
inline constexpr auto& test_yo_check_mao = test_check_mao<Side::Yo>;
inline constexpr auto& test_hi_check_grasshopper = test_check_grasshopper<Side::Hi>;
inline constexpr auto& test_yo_check_grasshopper = test_check_grasshopper<Side::Yo>;
inline constexpr auto& test_hi_check_kangaroo = test_check_kangaroo<Side::Hi>;
inline constexpr auto& test_yo_check_kangaroo = test_check_kangaroo<Side::Yo>;
inline constexpr auto& test_hi_check_dolphin = test_check_dolphin<Side::Hi>;
inline constexpr auto& test_yo_check_dolphin = test_check_dolphin<Side::Yo>;
inline constexpr auto& test_hi_check_locust = test_check_locust<Side::Hi>;
inline constexpr auto& test_yo_check_locust = test_check_locust<Side::Yo>;
inline constexpr auto& test_hi_check_pao = test_check_pao<Side::Hi>;
inline constexpr auto& test_yo_check_pao = test_check_pao<Side::Yo>;
inline constexpr auto& test_hi_check_bird = test_check_bird<Side::Hi>;
inline constexpr auto& test_yo_check_bird = test_check_bird<Side::Yo>;
inline constexpr auto& test_hi_check_equihop = test_check_equihop<Side::Hi>;
inline constexpr auto& test_yo_check_equihop = test_check_equihop<Side::Yo>;
