// Check analysis of one piece per movement kind: the analyze roles of the
// piece records. A role takes (position, square of the piece, kind: the code
// whose tables it uses) and records what the piece's attacks mean: check bits
// and check lines, and under the board conditions paralysis, guards,
// illegality, checking squares and power-source marks. Roles return 0.
#pragma once

#include "core/side.h"

// Plain leap and ride: checks only.
template <Side S> int analyze_leap(PHASE* php, int sq, int kind);
template <Side S> int analyze_ride(PHASE* php, int sq, int kind);
// Every other member handles the board conditions.
template <Side S> int analyze_leap_cond(PHASE* php, int sq, int kind);
template <Side S> int analyze_ride_cond(PHASE* php, int sq, int kind);
template <Side S> int analyze_step(PHASE* php, int sq, int kind);
template <Side S> int analyze_mao(PHASE* php, int sq, int kind);
template <Side S> int analyze_grasshopper(PHASE* php, int sq, int kind);
template <Side S> int analyze_kangaroo(PHASE* php, int sq, int kind);
template <Side S> int analyze_dolphin(PHASE* php, int sq, int kind);
template <Side S> int analyze_locust(PHASE* php, int sq, int kind);
template <Side S> int analyze_pao(PHASE* php, int sq, int kind);
template <Side S> int analyze_bird(PHASE* php, int sq, int kind);
template <Side S> int analyze_equihop(PHASE* php, int sq, int kind);
int analyze_none(PHASE* php, int sq, int kind);

// Under 対面, 背面 and ネコネコ鮮: marks the squares where a change would take
// away the power the checking piece on sq borrows.
template <Side S> void mark_power_source(PHASE* php, int sq);

inline constexpr auto& analyze_hi_leap = analyze_leap<Side::Hi>;
inline constexpr auto& analyze_yo_leap = analyze_leap<Side::Yo>;
inline constexpr auto& analyze_hi_ride = analyze_ride<Side::Hi>;
inline constexpr auto& analyze_yo_ride = analyze_ride<Side::Yo>;
inline constexpr auto& analyze_hi_leap_cond = analyze_leap_cond<Side::Hi>;
inline constexpr auto& analyze_yo_leap_cond = analyze_leap_cond<Side::Yo>;
inline constexpr auto& analyze_hi_ride_cond = analyze_ride_cond<Side::Hi>;
inline constexpr auto& analyze_yo_ride_cond = analyze_ride_cond<Side::Yo>;
inline constexpr auto& analyze_hi_step = analyze_step<Side::Hi>;
inline constexpr auto& analyze_yo_step = analyze_step<Side::Yo>;
inline constexpr auto& analyze_hi_mao = analyze_mao<Side::Hi>;
inline constexpr auto& analyze_yo_mao = analyze_mao<Side::Yo>;
inline constexpr auto& analyze_hi_grasshopper = analyze_grasshopper<Side::Hi>;
inline constexpr auto& analyze_yo_grasshopper = analyze_grasshopper<Side::Yo>;
inline constexpr auto& analyze_hi_kangaroo = analyze_kangaroo<Side::Hi>;
inline constexpr auto& analyze_yo_kangaroo = analyze_kangaroo<Side::Yo>;
inline constexpr auto& analyze_hi_dolphin = analyze_dolphin<Side::Hi>;
inline constexpr auto& analyze_yo_dolphin = analyze_dolphin<Side::Yo>;
inline constexpr auto& analyze_hi_locust = analyze_locust<Side::Hi>;
inline constexpr auto& analyze_yo_locust = analyze_locust<Side::Yo>;
inline constexpr auto& analyze_hi_pao = analyze_pao<Side::Hi>;
inline constexpr auto& analyze_yo_pao = analyze_pao<Side::Yo>;
inline constexpr auto& analyze_hi_bird = analyze_bird<Side::Hi>;
inline constexpr auto& analyze_yo_bird = analyze_bird<Side::Yo>;
inline constexpr auto& analyze_hi_equihop = analyze_equihop<Side::Hi>;
inline constexpr auto& analyze_yo_equihop = analyze_equihop<Side::Yo>;
inline constexpr auto& mark_hi_power_source = mark_power_source<Side::Hi>;
inline constexpr auto& mark_yo_power_source = mark_power_source<Side::Yo>;
