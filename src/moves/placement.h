// Placement rules: dead squares, two (二歩) and three (三燕) of a family on a
// file; whether the mover stays on its destination; taking a move back.
//
// Placement tests return 0 when the placement is allowed, 1 for a dead square
// or a third piece of a family, -1 for a second piece under the two-piece rule.
#pragma once

#include "core/side.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

// The attributes whose pieces are subject to the placement rules.
constexpr uint32_t PLACEMENT_ATTRS = B_PA_DEAD_SQ | B_PA_NO_TWO | B_PA_NO_THREE;

// Catalogue family of a code: the origin row of its bound row, or the row itself.
inline int piece_family(int pc) {
    int row = PIECE(pc).fp_id;
    int origin = fp_info[row].origin_id;
    return origin < 0 ? row : origin;
}

// One piece of code pc with side bits `bits` placed on target; the piece on
// `excluded` is leaving and does not count.
template <Side S>
int test_placement(const PHASE* php, int pc, uint8_t bits, int excluded, int target);
// The moving piece on to (promoted code when the move promotes), from excluded.
template <Side S>
int test_move_placement(const PHASE* php, const MOVE* mv);
// The piece standing on sq placed on target, sq excluded.
template <Side S>
int test_square_placement(const PHASE* php, int sq, int target);
// The same with the piece's unpromoted code (a piece reborn by Circe).
template <Side S>
int test_square_placement_base(const PHASE* php, int sq, int target);
// A mover of side S that becomes a piece of the other side on to.
template <Side S>
int test_recoloured_placement(const PHASE* php, const MOVE* mv);
// A retraction of side S: the piece restored on to (cap) belongs to the other side.
template <Side S>
int test_retraction_placement(const PHASE* php, const MOVE* mv);

inline constexpr auto& test_hi_placement = test_placement<Side::Hi>;
inline constexpr auto& test_yo_placement = test_placement<Side::Yo>;
inline constexpr auto& test_hi_move_placement = test_move_placement<Side::Hi>;
inline constexpr auto& test_yo_move_placement = test_move_placement<Side::Yo>;
inline constexpr auto& test_hi_square_placement = test_square_placement<Side::Hi>;
inline constexpr auto& test_yo_square_placement = test_square_placement<Side::Yo>;
inline constexpr auto& test_hi_square_placement_base = test_square_placement_base<Side::Hi>;
inline constexpr auto& test_yo_square_placement_base = test_square_placement_base<Side::Yo>;
inline constexpr auto& test_hi_recoloured_placement = test_recoloured_placement<Side::Hi>;
inline constexpr auto& test_yo_recoloured_placement = test_recoloured_placement<Side::Yo>;
inline constexpr auto& test_hi_retraction_placement = test_retraction_placement<Side::Hi>;
inline constexpr auto& test_yo_retraction_placement = test_retraction_placement<Side::Yo>;

// op_is_mover_kept members: 1 when the mover stays on to with its own side.
int is_mover_kept_always(const PHASE* php, const MOVE* mv);
// Only a move that captures nothing (AntiCirce, Andernach).
int is_mover_kept_quiet(const PHASE* php, const MOVE* mv);
// Only a move that captures (AntiAndernach).
int is_mover_kept_capture(const PHASE* php, const MOVE* mv);
// Only a royal mover (全Andernach: every other piece changes side).
int is_mover_kept_royal(const PHASE* php, const MOVE* mv);

// Fills out with the position before the last move of php, analyses it and
// returns the result of the take-back key update.
int take_back_move(const PHASE* php, PHASE* out);
