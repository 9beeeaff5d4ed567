// Retractions: the moves a side takes back, made into child nodes whose
// positions are the positions before those moves.
//
// A retraction is a MOVE read backwards: pc is the code the piece had before
// the move (the unpromoted code for an un-promotion), eff_pc the code whose
// moves are reversed, from the square it goes back to (NOP: back to hand), to
// the square it stands on now (under AntiCirce with MV_RELOC the square of the
// capture, the piece standing on reloc), cap the piece put back on to. Under PWC
// with MV_RELOC the captured piece comes back from from (reloc = from).
//
// The members that are twins are side templates; the hi_/yo_ names are
// their instances.
#pragma once

#include "core/side.h"

struct NODE;

// op_gen_hi_retractions / op_gen_yo_retractions members.
template <Side S> void gen_retractions(NODE* ndp, PHASE* php);
// 禁欲: an un-capture goes when the side had a non-capturing move before it.
template <Side S> void gen_retractions_abstinent(NODE* ndp, PHASE* php);
// 強欲: a quiet retraction goes when the side had a capture before it.
template <Side S> void gen_retractions_greedy(NODE* ndp, PHASE* php);

// gen_retractions role members: the origins of the piece of code mv->pc on
// mv->to moving back with the powers of mv->eff_pc (flag: MV_PROMOTE or 0).
template <Side S> int gen_retractions_leap(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_retractions_ride(NODE* ndp, PHASE* php, MOVE* mv);
template <Side S> int gen_retractions_bird(NODE* ndp, PHASE* php, MOVE* mv);

// Every retraction to the origin mv->from: plain, un-captures, the PWC
// placement taken back.
template <Side S> void add_retraction_variants(NODE* ndp, PHASE* php, MOVE* mv);
// One retraction made and tested; an accepted child heads ndp's children.
template <Side S> void add_retraction(NODE* ndp, PHASE* php, MOVE* mv);

// Child test of the probe phase: 0 accepted (parent's child_count raised), -1.
template <Side S> int test_retraction(PHASE* parent, PHASE* child);
// PWC: 1 when the piece captured on mv->to could not have been placed on
// mv->from (so it went to hand), else 0.
template <Side S> int test_uncapture(const PHASE* php, const MOVE* mv);
// AntiCirce: 1 when the piece on mv->to stands on one of its rebirth squares.
template <Side S> int is_rebirth_square(const PHASE* php, const MOVE* mv);
// The same; on 1 the square moves to mv->reloc and *index is its place in the row.
template <Side S> int find_rebirth_square(const PHASE* php, MOVE* mv, int* index);

inline constexpr auto& gen_hi_retractions = gen_retractions<Side::Hi>;
inline constexpr auto& gen_yo_retractions = gen_retractions<Side::Yo>;
inline constexpr auto& gen_hi_retractions_abstinent = gen_retractions_abstinent<Side::Hi>;
inline constexpr auto& gen_yo_retractions_abstinent = gen_retractions_abstinent<Side::Yo>;
inline constexpr auto& gen_hi_retractions_greedy = gen_retractions_greedy<Side::Hi>;
inline constexpr auto& gen_yo_retractions_greedy = gen_retractions_greedy<Side::Yo>;
inline constexpr auto& gen_hi_retractions_leap = gen_retractions_leap<Side::Hi>;
inline constexpr auto& gen_yo_retractions_leap = gen_retractions_leap<Side::Yo>;
inline constexpr auto& gen_hi_retractions_ride = gen_retractions_ride<Side::Hi>;
inline constexpr auto& gen_yo_retractions_ride = gen_retractions_ride<Side::Yo>;
inline constexpr auto& gen_hi_retractions_bird = gen_retractions_bird<Side::Hi>;
inline constexpr auto& gen_yo_retractions_bird = gen_retractions_bird<Side::Yo>;
inline constexpr auto& add_hi_retraction_variants = add_retraction_variants<Side::Hi>;
inline constexpr auto& add_yo_retraction_variants = add_retraction_variants<Side::Yo>;
inline constexpr auto& add_hi_retraction = add_retraction<Side::Hi>;
inline constexpr auto& add_yo_retraction = add_retraction<Side::Yo>;
inline constexpr auto& test_hi_retraction = test_retraction<Side::Hi>;
inline constexpr auto& test_yo_retraction = test_retraction<Side::Yo>;
inline constexpr auto& test_hi_uncapture = test_uncapture<Side::Hi>;
inline constexpr auto& test_yo_uncapture = test_uncapture<Side::Yo>;
inline constexpr auto& is_hi_rebirth_square = is_rebirth_square<Side::Hi>;
inline constexpr auto& is_yo_rebirth_square = is_rebirth_square<Side::Yo>;
inline constexpr auto& find_hi_rebirth_square = find_rebirth_square<Side::Hi>;
inline constexpr auto& find_yo_rebirth_square = find_rebirth_square<Side::Yo>;

// 点鏡: the occupied squares other than the centre (NOP-terminated), rebuilt by
// every generation, and the lender whose power a pass reverses (NOP outside the
// lender passes).
extern uint8_t side_retro_lenders[2][BOARD_SIZE + 1];
extern uint8_t side_retro_lender[2];
inline constexpr auto& hi_retro_lenders = side_retro_lenders[0];
inline constexpr auto& yo_retro_lenders = side_retro_lenders[1];
inline constexpr auto& hi_retro_lender = side_retro_lender[0];
inline constexpr auto& yo_retro_lender = side_retro_lender[1];
