// Move trials: the trial sinks behind op_try_hi_move / op_try_yo_move. A sink
// makes the candidate move into a scratch position, tests the checks and tells
// whether the move is legal: 0 legal (the caller stops), 1 not legal.
#pragma once

#include "core/side.h"
#include "core/records.h"
#include "problem/pieces.h"

template <Side S> int try_move(PHASE* php, MOVE* mv);
template <Side S> int try_move_circe(PHASE* php, MOVE* mv);
template <Side S> int try_move_devil(PHASE* php, MOVE* mv);
template <Side S> int try_move_dropmate(PHASE* php, MOVE* mv);
template <Side S> int try_move_dropmate_messigny(PHASE* php, MOVE* mv);
// A move of a piece of side S made by the other side (All-in-Shogi).
template <Side S> int try_move_by_other(PHASE* php, MOVE* mv);

inline constexpr auto& try_hi_move = try_move<Side::Hi>;
inline constexpr auto& try_yo_move = try_move<Side::Yo>;
inline constexpr auto& try_hi_move_circe = try_move_circe<Side::Hi>;
inline constexpr auto& try_yo_move_circe = try_move_circe<Side::Yo>;
inline constexpr auto& try_hi_move_devil = try_move_devil<Side::Hi>;
inline constexpr auto& try_yo_move_devil = try_move_devil<Side::Yo>;
inline constexpr auto& try_hi_move_dropmate = try_move_dropmate<Side::Hi>;
inline constexpr auto& try_yo_move_dropmate = try_move_dropmate<Side::Yo>;
inline constexpr auto& try_hi_move_dropmate_messigny = try_move_dropmate_messigny<Side::Hi>;
inline constexpr auto& try_yo_move_dropmate_messigny = try_move_dropmate_messigny<Side::Yo>;
inline constexpr auto& try_hi_move_by_yo = try_move_by_other<Side::Hi>;
inline constexpr auto& try_yo_move_by_hi = try_move_by_other<Side::Yo>;

// Whether a candidate move is tried in its promoted form first: a board move
// of a promotable kind from or into the mover's zone. Kinds restricted by 成禁
// never promote.
template <Side S>
inline bool promotion_applies(const MOVE* mv) {
    return mv->from != NOP && (piece_attr(mv->pc) & B_PA_PROMOTABLE) &&
           (SideTraits<S>::in_zone(mv->from) || SideTraits<S>::in_zone(mv->to));
}
