// Make-move chains and the board updates of every capture rule.
//
// Trial chain: op_make_*_trial -> op_apply_*_trial into a scratch position on
// the caller's stack (only to learn whether the move exists; the caller then
// runs op_test_checks). Child chain: op_make_*_move -> op_apply_*_move into a
// pool position. Makes and board updates return 0, or -1 when the move does
// not exist in the position; on -1 the new record is garbage and the caller's
// MOVE may carry outcome fields.
#pragma once

#include "core/side.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

// Every trial make and every child make or retraction, of both sides.
extern uint64_t trial_move_count;
extern uint64_t made_move_count;

// Rebirth squares by base code (0-21), each row ended by 0xff: pawns one
// square per file 1-9; lance, knight, silver and gold the square toward file
// 1, then toward file 9; bishop, rook and king one square.
extern const uint8_t hi_rebirth_squares[HAND_SIZE][10];
extern const uint8_t yo_rebirth_squares[HAND_SIZE][10];

// Messigny: a piece of code pc exchanges only with a like piece of the other
// side (board byte b); an exchange with its own side's like piece would change
// nothing and only pass the turn.
template <Side S>
constexpr bool is_exchange_partner(uint8_t b, int pc) {
    return (b & BB_NEUTRAL) == SideTraits<S>::enemy_bit && (b & BB_PC) == pc;
}

// MV_SAME (同) of mv set afresh from the move that led to parent.
void mark_same_destination(const PHASE* parent, MOVE* mv);

template <Side S> int make_trial(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int make_move(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int make_trial_restricted(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int make_move_restricted(PHASE* parent, MOVE* mv, PHASE* child);

inline constexpr auto& make_hi_trial = make_trial<Side::Hi>;
inline constexpr auto& make_yo_trial = make_trial<Side::Yo>;
inline constexpr auto& make_hi_move = make_move<Side::Hi>;
inline constexpr auto& make_yo_move = make_move<Side::Yo>;
inline constexpr auto& make_hi_trial_restricted = make_trial_restricted<Side::Hi>;
inline constexpr auto& make_yo_trial_restricted = make_trial_restricted<Side::Yo>;
inline constexpr auto& make_hi_move_restricted = make_move_restricted<Side::Hi>;
inline constexpr auto& make_yo_move_restricted = make_move_restricted<Side::Yo>;

// Board updates. The Child flag selects the child-chain variant where the two
// chains differ (capture refusals, the PWC placement record).
template <Side S, bool Child> int apply_plain(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int apply_circe(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int apply_anticirce(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int apply_andernach(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S, bool Child> int apply_messigny(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S, bool Child> int apply_pwc(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S, bool Child> int apply_rifle(PHASE* parent, MOVE* mv, PHASE* child);

inline constexpr auto& apply_hi_trial = apply_plain<Side::Hi, false>;
inline constexpr auto& apply_yo_trial = apply_plain<Side::Yo, false>;
inline constexpr auto& apply_hi_move = apply_plain<Side::Hi, true>;
inline constexpr auto& apply_yo_move = apply_plain<Side::Yo, true>;
inline constexpr auto& apply_hi_trial_circe = apply_circe<Side::Hi>;
inline constexpr auto& apply_yo_trial_circe = apply_circe<Side::Yo>;
inline constexpr auto& apply_hi_move_circe = apply_circe<Side::Hi>;
inline constexpr auto& apply_yo_move_circe = apply_circe<Side::Yo>;
inline constexpr auto& apply_hi_trial_anticirce = apply_anticirce<Side::Hi>;
inline constexpr auto& apply_yo_trial_anticirce = apply_anticirce<Side::Yo>;
inline constexpr auto& apply_hi_move_anticirce = apply_anticirce<Side::Hi>;
inline constexpr auto& apply_yo_move_anticirce = apply_anticirce<Side::Yo>;
inline constexpr auto& apply_hi_trial_andernach = apply_andernach<Side::Hi>;
inline constexpr auto& apply_yo_trial_andernach = apply_andernach<Side::Yo>;
inline constexpr auto& apply_hi_move_andernach = apply_andernach<Side::Hi>;
inline constexpr auto& apply_yo_move_andernach = apply_andernach<Side::Yo>;
inline constexpr auto& apply_hi_trial_messigny = apply_messigny<Side::Hi, false>;
inline constexpr auto& apply_yo_trial_messigny = apply_messigny<Side::Yo, false>;
inline constexpr auto& apply_hi_move_messigny = apply_messigny<Side::Hi, true>;
inline constexpr auto& apply_yo_move_messigny = apply_messigny<Side::Yo, true>;
inline constexpr auto& apply_hi_trial_pwc = apply_pwc<Side::Hi, false>;
inline constexpr auto& apply_yo_trial_pwc = apply_pwc<Side::Yo, false>;
inline constexpr auto& apply_hi_move_pwc = apply_pwc<Side::Hi, true>;
inline constexpr auto& apply_yo_move_pwc = apply_pwc<Side::Yo, true>;
inline constexpr auto& apply_hi_trial_rifle = apply_rifle<Side::Hi, false>;
inline constexpr auto& apply_yo_trial_rifle = apply_rifle<Side::Yo, false>;
inline constexpr auto& apply_hi_move_rifle = apply_rifle<Side::Hi, true>;
inline constexpr auto& apply_yo_move_rifle = apply_rifle<Side::Yo, true>;
