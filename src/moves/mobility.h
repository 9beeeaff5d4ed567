// Mobility: whether one piece has a legal move (the has-move roles of the
// piece records) and how many pieces of a side can move at all (board pieces
// with a legal move plus pieces in hand), for the search hints.
//
// A role takes (position, square of the piece, kind: the code whose tables
// it uses) and offers its candidate moves one by one to the side's trial sink
// (op_try_hi_move / op_try_yo_move); it returns 1 at the first move the sink
// accepts, 0 when none is accepted.
#pragma once

#include "core/side.h"

template <Side S> int has_move_leap(PHASE* php, int sq, int kind);
template <Side S> int has_move_step(PHASE* php, int sq, int kind);
template <Side S> int has_move_mao(PHASE* php, int sq, int kind);
template <Side S> int has_move_ride(PHASE* php, int sq, int kind);
template <Side S> int has_move_grasshopper(PHASE* php, int sq, int kind);
template <Side S> int has_move_kangaroo(PHASE* php, int sq, int kind);
template <Side S> int has_move_dolphin(PHASE* php, int sq, int kind);
template <Side S> int has_move_locust(PHASE* php, int sq, int kind);
template <Side S> int has_move_siren(PHASE* php, int sq, int kind);
template <Side S> int has_move_pao(PHASE* php, int sq, int kind);
template <Side S> int has_move_lionhop(PHASE* php, int sq, int kind);
template <Side S> int has_move_bird(PHASE* php, int sq, int kind);
template <Side S> int has_move_equihop(PHASE* php, int sq, int kind);
// The member of every kind the side does not count: always 0.
int has_move_none(PHASE* php, int sq, int kind);

inline constexpr auto& has_hi_move_leap = has_move_leap<Side::Hi>;
inline constexpr auto& has_hi_move_step = has_move_step<Side::Hi>;
inline constexpr auto& has_hi_move_mao = has_move_mao<Side::Hi>;
inline constexpr auto& has_hi_move_ride = has_move_ride<Side::Hi>;
inline constexpr auto& has_hi_move_grasshopper = has_move_grasshopper<Side::Hi>;
inline constexpr auto& has_hi_move_kangaroo = has_move_kangaroo<Side::Hi>;
inline constexpr auto& has_hi_move_dolphin = has_move_dolphin<Side::Hi>;
inline constexpr auto& has_hi_move_locust = has_move_locust<Side::Hi>;
inline constexpr auto& has_hi_move_siren = has_move_siren<Side::Hi>;
inline constexpr auto& has_hi_move_pao = has_move_pao<Side::Hi>;
inline constexpr auto& has_hi_move_lionhop = has_move_lionhop<Side::Hi>;
inline constexpr auto& has_hi_move_bird = has_move_bird<Side::Hi>;
inline constexpr auto& has_hi_move_equihop = has_move_equihop<Side::Hi>;
// The defender counts only its leapers and riders.
inline constexpr auto& has_yo_move_leap = has_move_leap<Side::Yo>;
inline constexpr auto& has_yo_move_ride = has_move_ride<Side::Yo>;

// op_count_hi_mobile members and the defender's count.
int count_hi_mobile(PHASE* php);
int count_hi_mobile_transform(PHASE* php);  // by the powers of the power map
int count_yo_mobile(PHASE* php);
