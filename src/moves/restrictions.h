// Move restrictions of the fairy conditions: 二歩王取無効, Koko contact, the
// Imitator, the K-Take&Make royal capture, Lortap and Patrol, All-in-Shogi,
// indestructible pieces and 駒全マネ取禁.
//
// The predicates return 1 for an illegal move and 0 otherwise, except the
// two-pawn test (0 or -1) and the has_quiet_move members (1 when a quiet move
// exists).
#pragma once

#include "core/side.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

// 二歩王取無効: a quiet move to mv->to that would leave two of the mover's
// family on the file. 0 or -1.
template <Side S>
int test_two_pawn_move(const PHASE* php, const MOVE* mv);
inline constexpr auto& test_hi_two_pawn_move = test_two_pawn_move<Side::Hi>;
inline constexpr auto& test_yo_two_pawn_move = test_two_pawn_move<Side::Yo>;

// has_quiet_move role members: does the piece on mv->from, moving with the
// powers of mv->eff_pc, have a non-capturing move? The candidate is written
// into mv->to. Side S's members move as the other side's royal moves, so they
// read the other side's tables.
template <Side S> int has_quiet_move_leap(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_step(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_mao(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_ride(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_grasshopper(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_kangaroo(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_dolphin(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_lionhop(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_equihop(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_bird(PHASE* php, MOVE* mv);
template <Side S> int has_quiet_move_none(PHASE* php, MOVE* mv);

inline constexpr auto& has_hi_quiet_move_leap = has_quiet_move_leap<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_leap = has_quiet_move_leap<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_step = has_quiet_move_step<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_step = has_quiet_move_step<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_mao = has_quiet_move_mao<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_mao = has_quiet_move_mao<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_ride = has_quiet_move_ride<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_ride = has_quiet_move_ride<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_grasshopper = has_quiet_move_grasshopper<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_grasshopper = has_quiet_move_grasshopper<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_kangaroo = has_quiet_move_kangaroo<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_kangaroo = has_quiet_move_kangaroo<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_dolphin = has_quiet_move_dolphin<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_dolphin = has_quiet_move_dolphin<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_lionhop = has_quiet_move_lionhop<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_lionhop = has_quiet_move_lionhop<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_equihop = has_quiet_move_equihop<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_equihop = has_quiet_move_equihop<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_bird = has_quiet_move_bird<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_bird = has_quiet_move_bird<Side::Yo>;
inline constexpr auto& has_hi_quiet_move_none = has_quiet_move_none<Side::Hi>;
inline constexpr auto& has_yo_quiet_move_none = has_quiet_move_none<Side::Yo>;

// Koko: the mover must land next to a piece of either side (in child).
int test_koko_contact(const PHASE* php, const MOVE* mv, const PHASE* child);
// A drop onto the Imitator's square.
int test_imitator_square(const PHASE* php, const MOVE* mv);
// The Imitator copies the move (its new square goes into child->imitator_pos);
// then the K-Take&Make royal-capture rule. Reads PF_HI_MOVING of php.
int test_imitator_move(const PHASE* php, const MOVE* mv, PHASE* child);
// Lortap, Patrol, All-in-Shogi, indestructible pieces, 駒全マネ取禁.
int test_move_restrictions(const PHASE* php, const MOVE* mv);
