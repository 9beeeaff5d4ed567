// Perpetual checks, devil repetitions, the drop-mate rule and the goal test.
#include "moves/line_rules.h"

#include "core/dispatch_table.h"
#include "core/program.h"
#include "core/side.h"
#include "moves/keys.h"
#include "problem/pieces.h"
#include "problem/validation.h"

namespace {

// Counts earlier positions with the same board and hand keys, going back two plies at a time so
// that the same side has moved. The first position without a check by S ends the walk, so only an
// unbroken run of checks counts. With repetition_limit 3, the fourth earlier match returns 1.
template <Side S>
int is_perpetual_check(const PHASE* php) {
    constexpr uint8_t gave_check = SideTraits<S>::enemy_checked_bit;
    if (php->depth <= 1) return 0;
    int repeats = 0;
    for (int ply = php->depth - 2; ply >= 0; ply -= 2) {
        const PHASE* earlier = phase_stack[ply];
        if (earlier == nullptr || !(earlier->chk & gave_check)) break;
        if (earlier->board_key == php->board_key && earlier->hand_key == php->hand_key && ++repeats > repetition_limit)
            return 1;
    }
    return 0;
}

// Takes its count from the nearest equal position instead of counting them all: that node's
// rep_count plus one goes into ndp. If that count has already reached repetition_limit the result
// is 1 and ndp is left as it was; it is also untouched when no equal position is found.
template <Side S>
int count_perpetual_check(const PHASE* php, NODE* ndp) {
    constexpr uint8_t gave_check = SideTraits<S>::enemy_checked_bit;
    for (int ply = php->depth - 2; ply >= 0; ply -= 2) {
        const PHASE* earlier = phase_stack[ply];
        if (earlier == nullptr || !(earlier->chk & gave_check)) break;
        if (earlier->board_key != php->board_key || earlier->hand_key != php->hand_key) continue;
        int b = node_stack[ply] ? node_stack[ply]->rep_count : 0;
        if (b >= repetition_limit) return 1;
        ndp->rep_count = static_cast<uint16_t>(b + 1);
        return 0;
    }
    return 0;
}

template <Side S>
int test_drop_mate(PHASE* parent, MOVE* mv) {
    using ST = SideTraits<S>;
    PHASE scratch;
    constexpr bool hi = S == Side::Hi;
    if ((hi ? dispatch.op_make_hi_move : dispatch.op_make_yo_move)(parent, mv, &scratch) != 0) return 0;
    if (dispatch.op_analyze_position(&scratch) != 0) return 0;
    if (scond_flags & SC_MULTI_KING) count_board_royals(&scratch);
    // A side left in check may not play the drop, unless the multi-king condition holds and it has
    // two or more royals.
    if (scratch.chk & ST::checked_bit) {
        int16_t royals = hi ? hi_royal_total : yo_royal_total;
        if (!(scond_flags & SC_MULTI_KING) || royals < 2) return 0;
    }
    // A drop that gives no check cannot mate, so it is accepted before the costly mate test.
    if (!(scratch.chk & ST::enemy_checked_bit)) return 1;
    // The perpetual-check test compares keys, so scratch must have its own before that call.
    if constexpr (hi) hash_hi_move(parent, &scratch);
    else hash_yo_move(parent, &scratch);
    if (is_perpetual_check<S>(&scratch)) return 0;
    count_trial_position();
    int ply = parent->depth;
    // The mate test runs with parent on the stack at its own ply and nothing above it. Both slots
    // are put back afterwards, since the line being searched still uses them.
    PHASE* saved_here = phase_stack[ply];
    PHASE* saved_next = phase_stack[ply + 1];
    phase_stack[ply] = parent;
    phase_stack[ply + 1] = nullptr;
    int mated = (hi ? dispatch.op_is_yo_mated : dispatch.op_is_hi_mated)(&scratch);
    int ok = !mated || test_drop_mate_rule(&scratch);
    phase_stack[ply] = saved_here;
    phase_stack[ply + 1] = saved_next;
    return ok;
}

}  // namespace

int is_hi_perpetual_check(const PHASE* php) { return is_perpetual_check<Side::Hi>(php); }
int is_yo_perpetual_check(const PHASE* php) { return is_perpetual_check<Side::Yo>(php); }
int count_hi_perpetual_check(const PHASE* php, NODE* ndp) { return count_perpetual_check<Side::Hi>(php, ndp); }
int count_yo_perpetual_check(const PHASE* php, NODE* ndp) { return count_perpetual_check<Side::Yo>(php, ndp); }
int test_hi_drop_mate(PHASE* parent, MOVE* mv) { return test_drop_mate<Side::Hi>(parent, mv); }
int test_yo_drop_mate(PHASE* parent, MOVE* mv) { return test_drop_mate<Side::Yo>(parent, mv); }

// A limit of 0x7fffffff switches the test off. The walk reads phase_stack without a null test, so
// the entries below the current depth must be filled.
int test_devil_repetition(const PHASE* php, uint8_t side_mask) {
    if (devil_repeat_limit == 0x7fffffff || php->depth <= 1) return 0;
    for (int ply = php->depth - 2; ply >= 0 && (phase_stack[ply]->chk & side_mask); ply -= 2) {
        const PHASE* earlier = phase_stack[ply];
        if (earlier->board_key == php->board_key && earlier->hand_key == php->hand_key &&
            node_stack[ply]->rep_count >= devil_repeat_limit)
            return -1;
    }
    return 0;
}

int test_goal(PHASE* php) {
    if (scond_flags & SC_KING_POS) {
        bool yo_to_move = (php->phase_flags & PF_YO_TO_MOVE) != 0;
        uint8_t mover_royal = yo_to_move ? php->yo_ou_pos : php->hi_ou_pos;
        uint8_t other_royal = yo_to_move ? php->hi_ou_pos : php->yo_ou_pos;
        // Slot 0 belongs to the side to move and slot 1 to the other side; a value of BOARD_SIZE
        // or more sets no condition.
        if (king_goal_sq[0] < BOARD_SIZE && mover_royal != king_goal_sq[0]) return 0;
        if (king_goal_sq[1] < BOARD_SIZE && other_royal != king_goal_sq[1]) return 0;
    }
    if ((scond_flags & SC_EXACT) && php->depth != move_limit) return 0;
    if (scond_flags & SC_NO_LEFTOVER) {
        for (int pc = 1; pc <= 21; ++pc)
            if (php->hi_hand[pc] != 0) return 0;
    }
    if ((scond_flags & SC_SMOKE) && count_side_pieces(php, BB_HI | BB_YO) > 3) return 0;
    constexpr uint32_t STALE_GOALS = 0x05005500;
    bool drop_rule = (scond_flags & (SC_DROP_MATE | SC_SIMPLE_DROP_MATE)) != 0;
    if ((scond_flags & SC_DROP_MATE_OK) || ((stip_flags & STALE_GOALS) && !drop_rule)) return 1;
    // From here on the last move decides, and a position at depth 0 has none.
    if (php->depth == 0) return 0;
    bool restricted = is_restricted_drop(php->move);
    // Under a drop-mate rule the last move must be a restricted drop; without one it must not be.
    bool ok = drop_rule ? restricted && move_limit != 0 : !restricted;
    if (!ok) {
        php->move.flag |= MV_NO_ESCAPE;
        return 0;
    }
    return 1;
}

// SC_DROP_MATE is tested first and so wins over the other two flags, which accept either kind of
// move.
int test_drop_mate_rule(const PHASE* php) {
    bool restricted = is_restricted_drop(php->move);
    if (scond_flags & SC_DROP_MATE) return restricted;
    if (!(scond_flags & (SC_DROP_MATE_OK | SC_SIMPLE_DROP_MATE))) return !restricted;
    return 1;
}
