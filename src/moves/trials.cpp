// Move trials.
#include "moves/trials.h"

#include "core/dispatch_table.h"
#include "moves/analysis.h"
#include "moves/attacker_moves.h"
#include "moves/keys.h"
#include "moves/line_rules.h"
#include "problem/validation.h"

namespace {

enum Verdict { LEGAL, ILLEGAL, REPEATED };

template <Side S>
inline MakeOp trial_chain() {
    return S == Side::Hi ? dispatch.op_make_hi_trial : dispatch.op_make_yo_trial;
}

// One attempt: make into the scratch position and set its check bits. With
// RoyalOnly (the defender's move under plain rules) only the defender's royal
// is tested, by the attacker's pieces.
template <Side S, bool RoyalOnly = false>
inline bool attempt(PHASE* php, MOVE* mv, PHASE* scratch) {
    if (trial_chain<S>()(php, mv, scratch) != 0) return false;
    if constexpr (S == Side::Yo) {
        if (yo_child_stays_checked(php, scratch)) {
            // Refused by the judgement that follows; counted as tested.
            ++check_test_count;
            scratch->chk = CHK_YO_CHECKED;
            return true;
        }
        if constexpr (RoyalOnly) {
            test_yo_checked(scratch);
            return true;
        }
    }
    return dispatch.op_test_checks(scratch) == 0;
}

inline int16_t royal_total(Side s) { return s == Side::Hi ? hi_royal_total : yo_royal_total; }

// The mover's royal in check after a successful attempt: legal only under 複玉
// while the mover keeps two or more royal pieces.
inline bool multi_king_rescue(const PHASE* scratch, Side mover) {
    if (!(scond_flags & SC_MULTI_KING)) return false;
    count_board_royals(scratch);
    return royal_total(mover) >= 2;
}

// Judges a successful attempt of the default and Circe sinks.
template <Side S>
Verdict judge(PHASE* php, PHASE* scratch) {
    using T = SideTraits<S>;
    if (scratch->chk & T::checked_bit) return multi_king_rescue(scratch, S) ? LEGAL : ILLEGAL;
    constexpr uint32_t option = S == Side::Hi ? SO_HAS : SO_YAS;
    if ((search_opts & option) && scratch->depth >= 2 && (scratch->chk & T::enemy_checked_bit)) {
        if constexpr (S == Side::Hi) {
            hash_hi_move(php, scratch);
            if (is_hi_perpetual_check(scratch)) return REPEATED;
        } else {
            hash_yo_move(php, scratch);
            if (is_yo_perpetual_check(scratch)) return REPEATED;
        }
    }
    return LEGAL;
}

// One form of the move with its flag word; with `alternative` the second
// rebirth square is tried when the first outcome is not legal and exists.
// The judgement reads only the mover's check bit unless the defender's
// perpetual checks are tested; then the defender's check test need not look
// at the defender's pieces.
template <Side S>
inline bool judged_attempt(PHASE* php, MOVE* mv, PHASE* scratch) {
    bool made;
    if (S == Side::Yo && !(search_opts & SO_YAS) && plain_check_rules()) made = attempt<S, true>(php, mv, scratch);
    else made = attempt<S>(php, mv, scratch);
    return made && judge<S>(php, scratch) == LEGAL;
}

template <Side S>
bool legal_form(PHASE* php, MOVE* mv, uint16_t flag, bool alternative) {
    PHASE scratch;
    mv->flag = flag;
    if (judged_attempt<S>(php, mv, &scratch)) return true;
    if (!alternative || !(mv->flag & MV_ALT)) return false;
    mv->flag = static_cast<uint16_t>(flag | MV_ALT);
    return judged_attempt<S>(php, mv, &scratch);
}

template <Side S>
int drop_mate_test(PHASE* php, MOVE* mv) {
    return S == Side::Hi ? test_hi_drop_mate(php, mv) : test_yo_drop_mate(php, mv);
}

}  // namespace

// A form rejected by the repetition test does not end the trial: the other
// form may not give check and so be legal.
template <Side S>
int try_move(PHASE* php, MOVE* mv) {
    uint16_t base = mv->flag & static_cast<uint16_t>(~MV_PROMOTE);
    if (promotion_applies<S>(mv) && legal_form<S>(php, mv, base | MV_PROMOTE, false)) return 0;
    return legal_form<S>(php, mv, base, false) ? 0 : 1;
}

template <Side S>
int try_move_circe(PHASE* php, MOVE* mv) {
    uint16_t base = mv->flag & static_cast<uint16_t>(~(MV_PROMOTE | MV_ALT));
    if (promotion_applies<S>(mv) && legal_form<S>(php, mv, base | MV_PROMOTE, true)) return 0;
    return legal_form<S>(php, mv, base, true) ? 0 : 1;
}

template <Side S>
int try_move_devil(PHASE* php, MOVE* mv) {
    using T = SideTraits<S>;
    uint16_t base = mv->flag & static_cast<uint16_t>(~MV_PROMOTE);
    bool promote = promotion_applies<S>(mv);
    for (int form = promote ? 0 : 1; form < 2; ++form) {
        PHASE scratch;
        mv->flag = form == 0 ? static_cast<uint16_t>(base | MV_PROMOTE) : base;
        if (!attempt<S>(php, mv, &scratch) || (scratch.chk & T::checked_bit)) continue;
        if constexpr (S == Side::Hi)
            hash_hi_move(php, &scratch);
        else
            hash_yo_move(php, &scratch);
        if ((scratch.chk & T::enemy_checked_bit) && test_devil_repetition(&scratch, T::enemy_checked_bit))
            continue;
        return 0;
    }
    return 1;
}

template <Side S>
int try_move_dropmate(PHASE* php, MOVE* mv) {
    uint32_t saved = scond_flags;
    scond_flags &= ~(S == Side::Hi ? SC_NO_CAPTURE | SC_HI_NO_CAPTURE : SC_NO_CAPTURE);
    int result = 1;
    uint16_t base = mv->flag & static_cast<uint16_t>(~MV_PROMOTE);
    if (promotion_applies<S>(mv)) {
        mv->flag = base | MV_PROMOTE;
        if (drop_mate_test<S>(php, mv)) result = 0;
    }
    if (result) {
        mv->flag = base;
        result = drop_mate_test<S>(php, mv) ? 0 : 1;
    }
    scond_flags = saved;
    return result;
}

// The exchange that repeats the side's exchange of two plies before is still
// tried: an exchange that was legal then may leave the royal in check now.
template <Side S>
int try_move_dropmate_messigny(PHASE* php, MOVE* mv) {
    if (php->depth >= 3 && (mv->flag & MV_SWAP) && phase_stack && phase_stack[php->depth - 2]) {
        const MOVE& before = phase_stack[php->depth - 2]->move;
        if ((before.flag & MV_SWAP) && before.pc == mv->pc && before.from == mv->from && before.to == mv->to)
            return try_move<S>(php, mv);
    }
    return try_move_dropmate<S>(php, mv);
}

template <Side S>
int try_move_by_other(PHASE* php, MOVE* mv) {
    constexpr Side O = SideTraits<S>::other;
    if (php->board[mv->to] == (SideTraits<O>::own_bit | PC_OU)) return 1;
    uint16_t base = static_cast<uint16_t>((mv->flag | MV_OTHER_SIDE) & ~MV_PROMOTE);
    bool promote = promotion_applies<S>(mv);
    for (int form = promote ? 0 : 1; form < 2; ++form) {
        PHASE scratch;
        mv->flag = form == 0 ? static_cast<uint16_t>(base | MV_PROMOTE) : base;
        if (!attempt<S>(php, mv, &scratch)) continue;
        if (!(scratch.chk & SideTraits<O>::checked_bit) || multi_king_rescue(&scratch, O)) return 0;
    }
    return 1;
}

#define INSTANTIATE_SINK(f)                  \
    template int f<Side::Hi>(PHASE*, MOVE*); \
    template int f<Side::Yo>(PHASE*, MOVE*);
INSTANTIATE_SINK(try_move)
INSTANTIATE_SINK(try_move_circe)
INSTANTIATE_SINK(try_move_devil)
INSTANTIATE_SINK(try_move_dropmate)
INSTANTIATE_SINK(try_move_dropmate_messigny)
INSTANTIATE_SINK(try_move_by_other)
#undef INSTANTIATE_SINK
