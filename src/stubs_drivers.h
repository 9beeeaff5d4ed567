// TEMPORARY: declarations of the generators' adders, child build and default
// drivers (check.h, escape.h of the generation module) that the drivers use,
// until that module is merged. Names and signatures are the owner's. Deleted
// at the merge.
#pragma once

#include "side.h"

struct NODE;

extern uint8_t non_check_flag;  // 0xff while attacker moves need not give check

template <Side Mover, Side Tester> void build_child(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_move(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_move_by_other(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_by_other(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void gen_side_moves(NODE* ndp, PHASE* php);
template <Side S> int test_child(PHASE* parent, PHASE* child);

inline constexpr auto& add_hi_move = add_move<Side::Hi>;
inline constexpr auto& add_hi_move_by_yo = add_move_by_other<Side::Hi>;
inline constexpr auto& add_hi_drop = add_drop<Side::Hi>;
inline constexpr auto& add_hi_drop_by_yo = add_drop_by_other<Side::Hi>;
inline constexpr auto& gen_hi_moves = gen_side_moves<Side::Hi>;
inline constexpr auto& test_hi_child = test_child<Side::Hi>;
inline constexpr auto& add_yo_move = add_move<Side::Yo>;
inline constexpr auto& add_yo_move_by_hi = add_move_by_other<Side::Yo>;
inline constexpr auto& add_yo_drop = add_drop<Side::Yo>;
inline constexpr auto& add_yo_drop_by_hi = add_drop_by_other<Side::Yo>;
inline constexpr auto& gen_yo_moves = gen_side_moves<Side::Yo>;
inline constexpr auto& test_yo_child = test_child<Side::Yo>;
