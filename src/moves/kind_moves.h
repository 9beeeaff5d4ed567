// Per-kind move generators: the gen_moves role of the piece records.
//
// A member gets the working move of one piece (pc, eff_pc, from; via = NOP)
// and hands every geometric candidate of its kind, one at a time, to the side's
// move adder (op_add_hi_move / op_add_yo_move) with to (and via) set. Legality,
// checks and promotion are the adder's business. Tables are read through eff_pc.
#pragma once

#include "core/side.h"

struct NODE;

template <Side S> int gen_kind_leap(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_lion(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_step(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_mao(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_ride(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_rose(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_grasshopper(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_locust(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_kangaroo(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_dolphin(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_bird(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_pao(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_lionhop(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_equihop(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_kind_siren(NODE* ndp, PHASE* php, MOVE* mv);

// The empty member of the gen_moves and retraction roles.
int gen_moves_none(NODE* ndp, PHASE* php, MOVE* mv);

inline constexpr auto& gen_hi_moves_leap = gen_kind_leap<Side::Hi>;
inline constexpr auto& gen_yo_moves_leap = gen_kind_leap<Side::Yo>;
inline constexpr auto& gen_hi_moves_lion = gen_kind_lion<Side::Hi>;
inline constexpr auto& gen_yo_moves_lion = gen_kind_lion<Side::Yo>;
inline constexpr auto& gen_hi_moves_step = gen_kind_step<Side::Hi>;
inline constexpr auto& gen_yo_moves_step = gen_kind_step<Side::Yo>;
inline constexpr auto& gen_hi_moves_mao = gen_kind_mao<Side::Hi>;
inline constexpr auto& gen_yo_moves_mao = gen_kind_mao<Side::Yo>;
inline constexpr auto& gen_hi_moves_ride = gen_kind_ride<Side::Hi>;
inline constexpr auto& gen_yo_moves_ride = gen_kind_ride<Side::Yo>;
inline constexpr auto& gen_hi_moves_rose = gen_kind_rose<Side::Hi>;
inline constexpr auto& gen_yo_moves_rose = gen_kind_rose<Side::Yo>;
inline constexpr auto& gen_hi_moves_grasshopper = gen_kind_grasshopper<Side::Hi>;
inline constexpr auto& gen_yo_moves_grasshopper = gen_kind_grasshopper<Side::Yo>;
inline constexpr auto& gen_hi_moves_locust = gen_kind_locust<Side::Hi>;
inline constexpr auto& gen_yo_moves_locust = gen_kind_locust<Side::Yo>;
inline constexpr auto& gen_hi_moves_kangaroo = gen_kind_kangaroo<Side::Hi>;
inline constexpr auto& gen_yo_moves_kangaroo = gen_kind_kangaroo<Side::Yo>;
inline constexpr auto& gen_hi_moves_dolphin = gen_kind_dolphin<Side::Hi>;
inline constexpr auto& gen_yo_moves_dolphin = gen_kind_dolphin<Side::Yo>;
inline constexpr auto& gen_hi_moves_bird = gen_kind_bird<Side::Hi>;
inline constexpr auto& gen_yo_moves_bird = gen_kind_bird<Side::Yo>;
inline constexpr auto& gen_hi_moves_pao = gen_kind_pao<Side::Hi>;
inline constexpr auto& gen_yo_moves_pao = gen_kind_pao<Side::Yo>;
inline constexpr auto& gen_hi_moves_lionhop = gen_kind_lionhop<Side::Hi>;
inline constexpr auto& gen_yo_moves_lionhop = gen_kind_lionhop<Side::Yo>;
inline constexpr auto& gen_hi_moves_equihop = gen_kind_equihop<Side::Hi>;
inline constexpr auto& gen_yo_moves_equihop = gen_kind_equihop<Side::Yo>;
inline constexpr auto& gen_hi_moves_siren = gen_kind_siren<Side::Hi>;
inline constexpr auto& gen_yo_moves_siren = gen_kind_siren<Side::Yo>;
