// Replay of recorded moves, retractions and the move tests of the check analysis.
#pragma once

#include "core/side.h"
#include "core/records.h"

// Rebuilds into child the position that the child chain made from parent with
// the recorded move, from the move's outcome fields, and analyses it. 0, or -1
// (child not built) when the move cannot come from parent: a square, code,
// hand count or ply out of range, or a board that does not hold the pieces the
// move names.
template <Side S> int apply_move_board(PHASE* parent, const MOVE* mv, PHASE* child);
inline constexpr auto& apply_hi_move_board = apply_move_board<Side::Hi>;
inline constexpr auto& apply_yo_move_board = apply_move_board<Side::Yo>;

// Builds the position before a move of side S from a retraction move: 0, or -1
// when a restored piece would break the placement rules.
template <Side S> int unmake_move(PHASE* parent, MOVE* mv, PHASE* child);
// The board part of a board retraction (child already holds parent's leading block).
template <Side S> int unmake_board_move(PHASE* parent, MOVE* mv, PHASE* child);
inline constexpr auto& unmake_hi_move = unmake_move<Side::Hi>;
inline constexpr auto& unmake_yo_move = unmake_move<Side::Yo>;
inline constexpr auto& unmake_hi_board_move = unmake_board_move<Side::Hi>;
inline constexpr auto& unmake_yo_board_move = unmake_board_move<Side::Yo>;

// op_test_hi_move / op_test_yo_move: whether the move can be made at all under
// the move-restricting conditions. 0 it can, -1 it cannot.
template <Side S> int test_move(PHASE* php, int pc, int eff_pc, int from, int to, int via);
template <Side S> int test_move_isardam(PHASE* php, int pc, int eff_pc, int from, int to, int via);
template <Side S> int test_move_none(PHASE* php, int pc, int eff_pc, int from, int to, int via);
inline constexpr auto& test_hi_move = test_move<Side::Hi>;
inline constexpr auto& test_yo_move = test_move<Side::Yo>;
inline constexpr auto& test_hi_move_isardam = test_move_isardam<Side::Hi>;
inline constexpr auto& test_yo_move_isardam = test_move_isardam<Side::Yo>;
inline constexpr auto& test_hi_move_none = test_move_none<Side::Hi>;
inline constexpr auto& test_yo_move_none = test_move_none<Side::Yo>;

// Puts ndp into node_stack at its ply and rebuilds that ply's position in
// phase_stack from the one above, with its keys.
void replay_node_move(NODE* ndp);
