// Children of attacker nodes: the whole-side generator, the move and drop
// adders with their check pre-filters, drops, final drops and the child test.
// The members that are twins of the defender's are templates on the side; the
// defender's names are in defender_moves.h.
#pragma once

#include "core/side.h"

struct NODE;

// Child build: the move is made into a fresh pool position with the mover's
// make slot and tested with the tester's child test; an accepted child is
// pushed at the head of ndp's children, a refused one goes back to the pools.
template <Side Mover, Side Tester> void build_child(NODE* ndp, PHASE* php, MOVE* mv);

// Move adders (op_add_hi_move, op_add_yo_move, op_add_yo_checking_move).
template <Side S> void add_move(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_move_circe(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_move_prefilter(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_move_prefilter_circe(NODE* ndp, PHASE* php, MOVE* mv);
// All-in-Shogi: a piece of side S moved by the other side.
template <Side S> void add_move_by_other(NODE* ndp, PHASE* php, MOVE* mv);

// Drop adders (op_add_hi_drop, op_add_yo_drop, op_add_yo_checking_drop).
template <Side S> void add_drop(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_by_other(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_prefilter(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_madrasi(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_annan(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_anhoku(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_taimen(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_haimen(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_nekosen(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> void add_drop_nekonekosen(NODE* ndp, PHASE* php, MOVE* mv);

// Drops onto the empty square mv->to (op_gen_hi_drops, op_gen_yo_drops).
template <Side S> void gen_drops(NODE* ndp, PHASE* php, MOVE* mv);
// Every code held (hand_pcs order) onto mv->to through the side's drop adder,
// without the chameleon expansion.
template <Side S> void drop_held_kinds(NODE* ndp, PHASE* php, MOVE* mv);
// Drops of the drop-mate kinds held onto the empty squares that wanted accepts
// (every empty square when it is null).
using SquareFilter = bool (*)(const PHASE* php, int sq);
template <Side S> void drop_mate_kinds(NODE* ndp, PHASE* php, SquareFilter wanted);
// op_gen_hi_final_drops, op_gen_yo_final_drops: onto every empty square.
template <Side S> void gen_final_drops(NODE* ndp, PHASE* php);

// Every move of side S: drops on empty squares, each own piece's gen_moves role.
template <Side S> void gen_side_moves(NODE* ndp, PHASE* php);

// 0 accepted (the parent's child_count raised), -1 refused.
template <Side S> int test_child(PHASE* parent, PHASE* child);

// True when, under plain rules, the defender's move that made child from the
// checked parent certainly leaves the defender's royal in check.
bool yo_child_stays_checked(const PHASE* parent, const PHASE* child);

// True under rules where every check comes from the plain leap and ride walks.
bool plain_check_rules();

inline constexpr auto& add_hi_move = add_move<Side::Hi>;
inline constexpr auto& add_hi_move_circe = add_move_circe<Side::Hi>;
inline constexpr auto& add_hi_move_prefilter = add_move_prefilter<Side::Hi>;
inline constexpr auto& add_hi_move_prefilter_circe = add_move_prefilter_circe<Side::Hi>;
inline constexpr auto& add_hi_move_by_yo = add_move_by_other<Side::Hi>;
inline constexpr auto& add_hi_drop = add_drop<Side::Hi>;
inline constexpr auto& add_hi_drop_by_yo = add_drop_by_other<Side::Hi>;
inline constexpr auto& add_hi_drop_prefilter = add_drop_prefilter<Side::Hi>;
inline constexpr auto& add_hi_drop_madrasi = add_drop_madrasi<Side::Hi>;
inline constexpr auto& add_hi_drop_annan = add_drop_annan<Side::Hi>;
inline constexpr auto& add_hi_drop_anhoku = add_drop_anhoku<Side::Hi>;
inline constexpr auto& add_hi_drop_taimen = add_drop_taimen<Side::Hi>;
inline constexpr auto& add_hi_drop_haimen = add_drop_haimen<Side::Hi>;
inline constexpr auto& add_hi_drop_nekosen = add_drop_nekosen<Side::Hi>;
inline constexpr auto& add_hi_drop_nekonekosen = add_drop_nekonekosen<Side::Hi>;
inline constexpr auto& gen_hi_drops = gen_drops<Side::Hi>;
inline constexpr auto& gen_hi_final_drops = gen_final_drops<Side::Hi>;
inline constexpr auto& gen_hi_moves = gen_side_moves<Side::Hi>;
inline constexpr auto& test_hi_child = test_child<Side::Hi>;

// Plain rules: drops only where a dropped piece could check the defender's royal.
void gen_hi_drops_prefilter(NODE* ndp, PHASE* php, MOVE* mv);
void gen_hi_final_drops_prefilter(NODE* ndp, PHASE* php);

// The defender's royal checked along one line, not by a leap, the attacker's
// royal not in check.
constexpr uint8_t SINGLE_LINE_CHECK = CHK_YO_CHECKED | CHK_LINE;
// The defender's drops onto the empty square mv->to that may answer a check:
// any square out of check, a square of the checking line in it.
void gen_yo_interpose_drops(NODE* ndp, PHASE* php, MOVE* mv);

// With an Imitator: installs the pre-filtering adder, or the plain one when the
// pre-filter could miss a check (a piece already bears on the defender's royal,
// or the search takes non-checking moves).
void select_hi_move_adder(PHASE* php);
