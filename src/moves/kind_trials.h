// Per-kind try generators, Messigny exchanges and drop feeders: they offer the
// moves of one piece, or the drops onto one empty square, to the side's trial
// sink one by one and stop at the first one it accepts. 0 when a move was
// accepted, 1 when every move was offered in vain.
#pragma once

#include "core/dispatch_table.h"
#include "core/side.h"

// The side's trial sink, as bound now.
template <Side S>
inline TryOp trial_sink() {
    return S == Side::Hi ? dispatch.op_try_hi_move : dispatch.op_try_yo_move;
}

// Try roles of PIECE_INFO: (position, square of the piece, kind). The moving
// code is the one on the square; kind gives the tables used.
template <Side S> int try_moves_leap(PHASE* php, int from, int kind);
template <Side S> int try_moves_lion(PHASE* php, int from, int kind);
template <Side S> int try_moves_step(PHASE* php, int from, int kind);
template <Side S> int try_moves_mao(PHASE* php, int from, int kind);
template <Side S> int try_moves_ride(PHASE* php, int from, int kind);
template <Side S> int try_moves_grasshopper(PHASE* php, int from, int kind);
template <Side S> int try_moves_kangaroo(PHASE* php, int from, int kind);
template <Side S> int try_moves_dolphin(PHASE* php, int from, int kind);
template <Side S> int try_moves_lionhop(PHASE* php, int from, int kind);
template <Side S> int try_moves_locust(PHASE* php, int from, int kind);
template <Side S> int try_moves_siren(PHASE* php, int from, int kind);
template <Side S> int try_moves_pao(PHASE* php, int from, int kind);
template <Side S> int try_moves_equihop(PHASE* php, int from, int kind);
template <Side S> int try_moves_bird(PHASE* php, int from, int kind);
template <Side S> int try_moves_none(PHASE* php, int from, int kind);

// Messigny: the exchanges of the piece mv->pc on mv->from with every piece of
// the same code of the other side.
template <Side S> int try_exchanges(PHASE* php, MOVE* mv);

// Drop feeders: mv->to is the empty square, mv->from NOP.
template <Side S> int try_drops(PHASE* php, MOVE* mv);
template <Side S> int try_interpose_drops(PHASE* php, MOVE* mv);
template <Side S> int try_interpose_drops_transform(PHASE* php, MOVE* mv);
template <Side S> int try_drops_dropmate(PHASE* php, MOVE* mv);

inline constexpr auto& try_hi_moves_leap = try_moves_leap<Side::Hi>;
inline constexpr auto& try_yo_moves_leap = try_moves_leap<Side::Yo>;
inline constexpr auto& try_hi_moves_lion = try_moves_lion<Side::Hi>;
inline constexpr auto& try_yo_moves_lion = try_moves_lion<Side::Yo>;
inline constexpr auto& try_hi_moves_step = try_moves_step<Side::Hi>;
inline constexpr auto& try_yo_moves_step = try_moves_step<Side::Yo>;
inline constexpr auto& try_hi_moves_mao = try_moves_mao<Side::Hi>;
inline constexpr auto& try_yo_moves_mao = try_moves_mao<Side::Yo>;
inline constexpr auto& try_hi_moves_ride = try_moves_ride<Side::Hi>;
inline constexpr auto& try_yo_moves_ride = try_moves_ride<Side::Yo>;
inline constexpr auto& try_hi_moves_grasshopper = try_moves_grasshopper<Side::Hi>;
inline constexpr auto& try_yo_moves_grasshopper = try_moves_grasshopper<Side::Yo>;
inline constexpr auto& try_hi_moves_kangaroo = try_moves_kangaroo<Side::Hi>;
inline constexpr auto& try_yo_moves_kangaroo = try_moves_kangaroo<Side::Yo>;
inline constexpr auto& try_hi_moves_dolphin = try_moves_dolphin<Side::Hi>;
inline constexpr auto& try_yo_moves_dolphin = try_moves_dolphin<Side::Yo>;
inline constexpr auto& try_hi_moves_lionhop = try_moves_lionhop<Side::Hi>;
inline constexpr auto& try_yo_moves_lionhop = try_moves_lionhop<Side::Yo>;
inline constexpr auto& try_hi_moves_locust = try_moves_locust<Side::Hi>;
inline constexpr auto& try_yo_moves_locust = try_moves_locust<Side::Yo>;
inline constexpr auto& try_hi_moves_siren = try_moves_siren<Side::Hi>;
inline constexpr auto& try_yo_moves_siren = try_moves_siren<Side::Yo>;
inline constexpr auto& try_hi_moves_pao = try_moves_pao<Side::Hi>;
inline constexpr auto& try_yo_moves_pao = try_moves_pao<Side::Yo>;
inline constexpr auto& try_hi_moves_equihop = try_moves_equihop<Side::Hi>;
inline constexpr auto& try_yo_moves_equihop = try_moves_equihop<Side::Yo>;
inline constexpr auto& try_hi_moves_bird = try_moves_bird<Side::Hi>;
inline constexpr auto& try_yo_moves_bird = try_moves_bird<Side::Yo>;
inline constexpr auto& try_hi_moves_none = try_moves_none<Side::Hi>;
inline constexpr auto& try_yo_moves_none = try_moves_none<Side::Yo>;
inline constexpr auto& try_hi_exchanges = try_exchanges<Side::Hi>;
inline constexpr auto& try_yo_exchanges = try_exchanges<Side::Yo>;
inline constexpr auto& try_hi_drops = try_drops<Side::Hi>;
inline constexpr auto& try_yo_drops = try_drops<Side::Yo>;
inline constexpr auto& try_hi_interpose_drops = try_interpose_drops<Side::Hi>;
inline constexpr auto& try_yo_interpose_drops = try_interpose_drops<Side::Yo>;
inline constexpr auto& try_hi_interpose_drops_transform = try_interpose_drops_transform<Side::Hi>;
inline constexpr auto& try_yo_interpose_drops_transform = try_interpose_drops_transform<Side::Yo>;
inline constexpr auto& try_hi_drops_dropmate = try_drops_dropmate<Side::Hi>;
inline constexpr auto& try_yo_drops_dropmate = try_drops_dropmate<Side::Yo>;
