// Dispatch set-up: binds every operation slot and the operation fields of every
// bound piece to the members the stipulation, the conditions, the options and
// the special pieces of the problem require. Later steps may overwrite earlier ones.
#include "moves/dispatch.h"

#include <initializer_list>

#include "moves/analysis.h"
#include "moves/attacker_moves.h"
#include "moves/borrowed_powers.h"
#include "moves/condition_moves.h"
#include "moves/defender_moves.h"
#include "moves/gives_check.h"
#include "moves/keys.h"
#include "moves/kind_analysis.h"
#include "moves/kind_moves.h"
#include "moves/kind_trials.h"
#include "moves/make_move.h"
#include "moves/mate_scans.h"
#include "moves/mirror.h"
#include "moves/mobility.h"
#include "moves/placement.h"
#include "moves/power_maps.h"
#include "moves/replay.h"
#include "moves/restrictions.h"
#include "moves/retractions.h"
#include "moves/trials.h"
#include "problem/notation.h"
#include "problem/pieces.h"
#include "problem/validation.h"

namespace {

// Condition words, by their role in the selection rules.
constexpr uint32_t FC_CIRCE_ANTI = FC_CIRCE | FC_ANTICIRCE;
// Either bit makes init_dispatch bind the final-drop slots. The exhaustive drop trials and the
// drop-mate trial sinks test SC_DROP_MATE alone, so SC_SIMPLE_DROP_MATE by itself does not reach
// them.
constexpr uint32_t SC_DROP_MATE_RULES = SC_DROP_MATE | SC_SIMPLE_DROP_MATE;
// Either bit sends the attacker back to the general adders after bind_drops and bind_adders have
// run.
constexpr uint32_t SC_NON_CHECK_RULES = SC_NON_CHECK | SC_CHECK_OPTIONAL;
// Seven adjacent bits, 0x020 to 0x800. The later mask 0xfc0 is the same range without its lowest
// bit, and by_transformation serves only six conditions, so the seventh has to be dealt with
// before it is called.
constexpr uint32_t SC_TRANSFORM = 0xfe0;  // 安南 .. 点鏡
// Kinds: Mao, the hoppers, birds and equihoppers (not rose, rose lion, lion, step, ride).
constexpr uint32_t MK_HOPPER_KINDS = 0x047ffc00;

// 0xff in one of these code variables means that the problem has no such piece. Both pieces share
// one set of members, so the binders ask for them together.
bool orphan_or_friend() { return orphan_pc != 0xff || friend_pc != 0xff; }

// One of the four special codes is enough. Through general_trigger this rules out the prefilter
// and interpose-only drop members.
bool special_codes_in_use() { return orphan_or_friend() || chameleon_pc != 0xff || imitator_pc != 0xff; }

// True when something in the problem rules out the shortcuts that bind_drops, bind_adders and
// bind_final_drops would otherwise take. One reason suffices. The Isardam family counts only
// together with FC_CHECK_BY_MOVE; without that bit it can still reach the general members through
// the masks of the individual binders.
bool general_trigger() {
    return (search_opts & SO_XA) || (stip_flags & STIP_SERIES) ||
           ((fcond_flags & FC_ISARDAM_FAMILY) && (fcond_flags & FC_CHECK_BY_MOVE)) ||
           (fairy_kinds_used & MK_HOPPER_KINDS) || special_codes_in_use();
}

// Needs an Imitator, the top bit of imitator_pretest and the agreement of imitator_pretest_rules,
// asked in that order. Since an Imitator also makes general_trigger true, a true result here
// always comes with the general case in bind_drops and bind_adders.
bool imitator_pretest_holds() {
    return imitator_pc != 0xff && (imitator_pretest & 0x80000000u) && imitator_pretest_rules();
}

// The first of the six transformation conditions that binds a per-condition member.
template <typename F>
F by_transformation(F annan, F anhoku, F taimen, F haimen, F nekosen, F nekonekosen) {
    // The order is a precedence: with both SC_ANNAN and SC_TAIMEN set, the annan member is
    // returned and the later bit is not looked at.
    if (scond_flags & SC_ANNAN) return annan;
    if (scond_flags & SC_ANHOKU) return anhoku;
    if (scond_flags & SC_TAIMEN) return taimen;
    if (scond_flags & SC_HAIMEN) return haimen;
    if (scond_flags & SC_NEKOSEN) return nekosen;
    // This is also the result when none of the five tested bits is set, so the caller must already
    // know that one of the six conditions holds. A condition added to the range needs its own test
    // above, or it silently gets the nekonekosen member.
    return nekonekosen;
}

// Called only under the drop-mate rules; otherwise both slots keep the value that the reset in
// init_dispatch gave them. The flag picks between trying every final drop and the prefiltered
// generator, and it applies to both sides alike.
void bind_final_drops(bool general) {
    // Both sides: the searches that end on the attacker's move (H#, SH#, Ser-#,
    // H@ ...) and those that end on the defender's (HS#, SS# ...) each reach
    // their own side's slot, so neither may stay empty.
    dispatch.op_gen_hi_final_drops = general ? &gen_hi_final_drops : &gen_hi_final_drops_prefilter;
    dispatch.op_gen_yo_final_drops = general ? &gen_yo_final_drops : &gen_yo_final_drops_prefilter;
}

// Exactly one rule set supplies the generators, and the first match wins: a problem with both
// Messigny and Take&Make flags gets the Messigny pair. bind_mate_tests repeats this chain in the
// same order, so a change of order here must be made there too, or the mate tests would judge by
// other rules than the generators play.
void bind_move_generation() {
    DispatchTable& d = dispatch;
    if (scond_flags & SC_TENJIKU) {
        d.op_gen_yo_moves = &gen_yo_moves_tenjiku, d.op_gen_hi_moves = &gen_hi_moves_tenjiku;
    } else if (orphan_or_friend()) {
        d.op_gen_yo_moves = &gen_yo_moves_orphan, d.op_gen_hi_moves = &gen_hi_moves_orphan;
    } else if (fcond_flags & FC_MESSIGNY_FAMILY) {
        d.op_gen_yo_moves = &gen_yo_moves_messigny, d.op_gen_hi_moves = &gen_hi_moves_messigny;
    } else if (fcond_flags & FC_TAKE_MAKE_FAMILY) {
        d.op_gen_yo_moves = &gen_yo_moves_takemake, d.op_gen_hi_moves = &gen_hi_moves_takemake;
    } else if (fcond_flags & FC_ALL_IN_SHOGI) {
        d.op_gen_yo_moves = &gen_yo_moves_allin, d.op_gen_hi_moves = &gen_hi_moves_allin;
    } else {
        d.op_gen_yo_moves = &gen_yo_moves, d.op_gen_hi_moves = &gen_hi_moves;
    }
}

// SC_ABSTINENT is asked before SC_GREEDY, so with both set the abstinent pair is bound. No trigger
// or pretest enters the choice, unlike for drops and adders.
void bind_retractions() {
    DispatchTable& d = dispatch;
    if (scond_flags & SC_ABSTINENT) {
        d.op_gen_yo_retractions = &gen_yo_retractions_abstinent;
        d.op_gen_hi_retractions = &gen_hi_retractions_abstinent;
    } else if (scond_flags & SC_GREEDY) {
        d.op_gen_yo_retractions = &gen_yo_retractions_greedy;
        d.op_gen_hi_retractions = &gen_hi_retractions_greedy;
    } else {
        d.op_gen_yo_retractions = &gen_yo_retractions;
        d.op_gen_hi_retractions = &gen_hi_retractions;
    }
}

// Chooses generator, adder and mate-trial members for drops as one set, because a generator that
// restricts squares and an adder that filters moves must agree on what can be skipped. The
// branches go from no shortcut at all, through transformation and Madrasi, to the narrowest set
// for plain problems.
void bind_drops(bool general_trig, bool pretest) {
    DispatchTable& d = dispatch;
    const bool transform = scond_flags & SC_TRANSFORM;
    const bool madrasi = fcond_flags & FC_MADRASI_FAMILY;
    // The masks list conditions that cannot use a shortcut for drops. 0x3000002c holds 0x20, the
    // lowest bit of SC_TRANSFORM, so that transformation leaves through the general branch and
    // by_transformation below is reached only with one of the upper six bits set. A transformation
    // combined with Madrasi is general as well, since there is no drop adder for the pair.
    const bool general = general_trig || (fcond_flags & 0x103f8) || (scond_flags & 0x3000002c) ||
                         (transform && madrasi);
    if (general) {
        d.op_gen_hi_drops = &gen_hi_drops;
        d.op_add_hi_drop = &add_hi_drop;
        d.op_gen_yo_drops = &gen_yo_drops;
        d.op_add_yo_drop = &add_yo_drop;
        // In the general case the checking slot gets the ordinary adder, so no drop is discarded
        // before it is made.
        d.op_add_yo_checking_drop = &add_yo_drop;
        d.op_try_hi_mate_drops = &try_hi_drops;
        d.op_try_yo_mate_drops = &try_yo_drops;
        // Only the attacker's adder and generator and the defender's generator change for the
        // Imitator. The defender's adders and both mate trials stay general. No other branch needs
        // this step, because a pretest implies the general trigger.
        if (pretest) {
            d.op_add_hi_drop = &add_hi_drop_prefilter;
            d.op_gen_hi_drops = &gen_hi_drops_prefilter;
            d.op_gen_yo_drops = &gen_yo_drops_imitator;
        }
    } else if (transform) {
        // 対面, 背面 and ネコネコ鮮 can change a piece's power by a drop next to it.
        const bool near_change = scond_flags & (SC_TAIMEN | SC_HAIMEN | SC_NEKONEKOSEN);
        // The attacker's generator still visits its drops in full here; the saving for the
        // attacker comes from the adder, which is specific to the condition.
        d.op_gen_hi_drops = &gen_hi_drops;
        d.op_add_hi_drop = by_transformation<NodeMoveOp>(&add_hi_drop_annan, &add_hi_drop_anhoku, &add_hi_drop_taimen,
                                                         &add_hi_drop_haimen, &add_hi_drop_nekosen,
                                                         &add_hi_drop_nekonekosen);
        // near_change is read apart from the adder's precedence: with SC_ANNAN and SC_TAIMEN both
        // set, the adder is the annan one but the generator is the transform one. The wider
        // generator is the one to take whenever one of the three bits is present, since a reply
        // may then work by altering a neighbour rather than by blocking a line.
        d.op_gen_yo_drops = near_change ? &gen_yo_interpose_drops_transform : &gen_yo_interpose_drops;
        d.op_add_yo_drop = &add_yo_drop;
        d.op_add_yo_checking_drop = by_transformation<NodeMoveOp>(
            &add_yo_drop_annan, &add_yo_drop_anhoku, &add_yo_drop_taimen, &add_yo_drop_haimen,
            &add_yo_drop_nekosen, &add_yo_drop_nekonekosen);
        // The mate trials must cover the same kinds of reply as the defender's generator above. If
        // they looked at interpositions only while near_change holds, a mate could be reported
        // although a drop answers the check.
        d.op_try_hi_mate_drops = near_change ? &try_hi_interpose_drops_transform : &try_hi_interpose_drops;
        d.op_try_yo_mate_drops = near_change ? &try_yo_interpose_drops_transform : &try_yo_interpose_drops;
    } else if (madrasi) {
        // Reached only without a transformation. Madrasi uses the wider transform generators as
        // well, because a dropped piece can take away the power of the checking piece without
        // standing on its line.
        d.op_gen_hi_drops = &gen_hi_drops;
        d.op_add_hi_drop = &add_hi_drop_madrasi;
        d.op_gen_yo_drops = &gen_yo_interpose_drops_transform;
        d.op_add_yo_drop = &add_yo_drop;
        d.op_add_yo_checking_drop = &add_yo_drop_madrasi;
        d.op_try_hi_mate_drops = &try_hi_interpose_drops_transform;
        d.op_try_yo_mate_drops = &try_yo_interpose_drops_transform;
    } else {
        // Plain problems: the attacker's generator and adder are both prefiltered, and the
        // defender answers a check only with interposing drops. Of the two defender adders, only
        // the one for checking drops filters.
        d.op_gen_hi_drops = &gen_hi_drops_prefilter;
        d.op_add_hi_drop = &add_hi_drop_prefilter;
        d.op_gen_yo_drops = &gen_yo_interpose_drops;
        d.op_add_yo_drop = &add_yo_drop;
        d.op_add_yo_checking_drop = &add_yo_drop_prefilter;
        d.op_try_hi_mate_drops = &try_hi_interpose_drops;
        d.op_try_yo_mate_drops = &try_yo_interpose_drops;
    }
}

// Chooses the members that turn a candidate move into a child node. Circe and AntiCirce have
// members of their own, because a capture there also involves a rebirth, so they are asked before
// the plain cases.
void bind_adders(bool general_trig, bool pretest) {
    DispatchTable& d = dispatch;
    // Wider than the test in bind_drops: 0xfec covers the whole transformation range 0xfe0, so a
    // transformation always gets general move adders although its drops may be filtered. In the
    // same way 0xc103f8 is the 0x103f8 of the drops plus two higher bits.
    const bool general = general_trig || (fcond_flags & 0xc103f8) || (scond_flags & 0x30000fec);
    // The filtered Circe adders need FC_CIRCE itself and no general reason. Circe with a general
    // reason, and AntiCirce in either case, fall to the next branch.
    if (!general && (fcond_flags & FC_CIRCE)) {
        d.op_add_hi_move = &add_hi_move_prefilter_circe;
        d.op_add_yo_move = &add_yo_move_circe;
        d.op_add_yo_checking_move = &add_yo_move_prefilter_circe;
    } else if (fcond_flags & FC_CIRCE_ANTI) {
        // The prefilter branch takes the general members under AntiCirce.
        d.op_add_hi_move = &add_hi_move_circe;
        d.op_add_yo_move = &add_yo_move_circe;
        d.op_add_yo_checking_move = &add_yo_move_circe;
    } else if (!general) {
        // Here only the attacker's adder and the defender's checking adder are filtered. Ordinary
        // defender moves go through the full adder, because they do not have to give check.
        d.op_add_hi_move = &add_hi_move_prefilter;
        d.op_add_yo_move = &add_yo_move;
        d.op_add_yo_checking_move = &add_yo_move_prefilter;
    } else {
        d.op_add_hi_move = &add_hi_move;
        // The Imitator adder can be bound only here. With Circe or AntiCirce the branch above has
        // already been taken, and the pretest then has no effect on moves.
        d.op_add_yo_move = pretest ? &add_yo_move_imitator : &add_yo_move;
        d.op_add_yo_checking_move = &add_yo_move;
    }
}

// Binds stalemate and mate tests for both sides from the same rule set as the generators, with the
// conditions in the same order as in bind_move_generation. Each branch fills all four slots.
void bind_mate_tests() {
    DispatchTable& d = dispatch;
    if (scond_flags & SC_TENJIKU) {
        d.op_is_yo_stalemated = &is_yo_stalemated_tenjiku, d.op_is_yo_mated = &is_yo_mated_tenjiku;
        d.op_is_hi_stalemated = &is_hi_stalemated_tenjiku, d.op_is_hi_mated = &is_hi_mated_tenjiku;
    } else if (orphan_or_friend()) {
        d.op_is_yo_stalemated = &is_yo_stalemated_orphan, d.op_is_yo_mated = &is_yo_mated_orphan;
        d.op_is_hi_stalemated = &is_hi_stalemated_orphan, d.op_is_hi_mated = &is_hi_mated_orphan;
    } else if (fcond_flags & FC_MESSIGNY_FAMILY) {
        // An exchange is a legal move: a side with only exchanges left is not stalemated.
        d.op_is_yo_stalemated = &is_yo_stalemated_messigny, d.op_is_yo_mated = &is_yo_mated_messigny;
        d.op_is_hi_stalemated = &is_hi_stalemated_messigny, d.op_is_hi_mated = &is_hi_mated_messigny;
    } else if (fcond_flags & FC_TAKE_MAKE_FAMILY) {
        d.op_is_yo_stalemated = &is_yo_stalemated_takemake, d.op_is_yo_mated = &is_yo_mated_takemake;
        d.op_is_hi_stalemated = &is_hi_stalemated_takemake, d.op_is_hi_mated = &is_hi_mated_takemake;
    } else if (fcond_flags & FC_ALL_IN_SHOGI) {
        d.op_is_yo_stalemated = &is_yo_stalemated_allin, d.op_is_yo_mated = &is_yo_mated_allin;
        d.op_is_hi_stalemated = &is_hi_stalemated_allin, d.op_is_hi_mated = &is_hi_mated_allin;
    } else {
        d.op_is_yo_stalemated = &is_yo_stalemated, d.op_is_yo_mated = &is_yo_mated;
        d.op_is_hi_stalemated = &is_hi_stalemated, d.op_is_hi_mated = &is_hi_mated;
    }
}

// Selects what a trial generator does with each candidate move. The drop-mate rule comes first, so
// with Circe or a STIP_DEVIL_FAMILY stipulation present as well its members still win; only its
// combination with Messigny has a pair of its own.
void bind_trial_sinks() {
    DispatchTable& d = dispatch;
    if ((scond_flags & SC_DROP_MATE) && (fcond_flags & FC_MESSIGNY_FAMILY)) {
        d.op_try_yo_move = &try_yo_move_dropmate_messigny, d.op_try_hi_move = &try_hi_move_dropmate_messigny;
    } else if (scond_flags & SC_DROP_MATE) {
        d.op_try_yo_move = &try_yo_move_dropmate, d.op_try_hi_move = &try_hi_move_dropmate;
    } else if (stip_flags & STIP_DEVIL_FAMILY) {
        d.op_try_yo_move = &try_yo_move_devil, d.op_try_hi_move = &try_hi_move_devil;
    } else if (fcond_flags & FC_CIRCE_ANTI) {
        d.op_try_yo_move = &try_yo_move_circe, d.op_try_hi_move = &try_hi_move_circe;
    } else {
        d.op_try_yo_move = &try_yo_move, d.op_try_hi_move = &try_hi_move;
    }
}

// Replaces trial and real make for both sides together. Changing only some of the four would let a
// trial accept a move that the real make treats differently.
void bind_restricted_makes() {
    DispatchTable& d = dispatch;
    d.op_make_yo_trial = &make_yo_trial_restricted, d.op_make_yo_move = &make_yo_move_restricted;
    d.op_make_hi_trial = &make_hi_trial_restricted, d.op_make_hi_move = &make_hi_move_restricted;
}

// Looks only at the codes from PC_F1 to PC_F9 and their promoted forms. is_defined is asked before
// PIECE is read, so unused codes are passed over, and the first piece with the attribute ends the
// search.
bool indestructible_fairy_bound() {
    for (int pc = PC_F1; pc <= PC_F9; ++pc)
        for (int code : {pc, static_cast<int>(promoted_code(static_cast<uint8_t>(pc)))})
            if (is_defined(code) && (PIECE(code).attr & B_PA_INDESTRUCTIBLE)) return true;
    return false;
}

// Decides which test is applied to a move and which make members are used. The if chain first
// gives all six slots a value; the Imitator, indestructible pieces and the mimic family then
// tighten that choice. These later steps must stay below the chain, which would otherwise
// overwrite them.
void bind_move_tests() {
    DispatchTable& d = dispatch;
    // These conditions bind no test for the move itself and rely on the restricted make members
    // instead. They take precedence over the KOKO and K_TAKE_MAKE case, which uses the same makes
    // but adds the test.
    if (fcond_flags & (FC_LORTAP_FAMILY | FC_ALL_IN_SHOGI)) {
        d.op_test_yo_move = &test_yo_move_none, d.op_test_hi_move = &test_hi_move_none;
        bind_restricted_makes();
    } else {
        if (fcond_flags & (FC_KOKO | FC_K_TAKE_MAKE)) {
            d.op_test_yo_move = &test_yo_move, d.op_test_hi_move = &test_hi_move;
            bind_restricted_makes();
        } else {
            // The Isardam test is needed only when FC_CHECK_BY_MOVE is also set. Otherwise the
            // family is treated like other conditions here: the common test under SC_R2F, or none.
            if ((fcond_flags & FC_ISARDAM_FAMILY) && (fcond_flags & FC_CHECK_BY_MOVE)) {
                d.op_test_yo_move = &test_yo_move_isardam, d.op_test_hi_move = &test_hi_move_isardam;
            } else if (scond_flags & SC_R2F) {
                d.op_test_yo_move = &test_yo_move, d.op_test_hi_move = &test_hi_move;
            } else {
                d.op_test_yo_move = &test_yo_move_none, d.op_test_hi_move = &test_hi_move_none;
            }
            d.op_make_yo_trial = &make_yo_trial, d.op_make_yo_move = &make_yo_move;
            d.op_make_hi_trial = &make_hi_trial, d.op_make_hi_move = &make_hi_move;
        }
    }
    // An Imitator always needs restricted makes, whatever the chain chose.
    if (imitator_pc != 0xff) {
        bind_restricted_makes();
        // Only an absent test is replaced. An Isardam test chosen above is kept, whereas a Lortap
        // problem with an Imitator changes from no test to the common one.
        if (d.op_test_yo_move == &test_yo_move_none) d.op_test_yo_move = &test_yo_move;
        if (d.op_test_hi_move == &test_hi_move_none) d.op_test_hi_move = &test_hi_move;
    }
    // This and the next step change the make members only; the move tests keep what was chosen
    // above. Repeating the binding is harmless, as it stores the same four pointers.
    if (indestructible_fairy_bound()) bind_restricted_makes();
    if (scond_flags & SC_MIMIC_FAMILY) bind_restricted_makes();
}

// Binds everything that depends on what becomes of a captured or moving piece: applying a move,
// applying a trial, hashing the capture and writing the rebirth. These must come from one rule, or
// the hash key would no longer match the board. Defaults are stored first and overridden by the
// first matching condition; the check on the goal comes last so that it can switch off mirror
// handling whichever rule was chosen.
void bind_capture_rule() {
    DispatchTable& d = dispatch;
    const uint32_t fc = fcond_flags;
    // Stays null for the Andernach family and for ordinary captures, which bind no rebirth text,
    // so the slot has to be tested before it is called.
    d.op_format_rebirth = nullptr;
    d.op_is_mover_kept = &is_mover_kept_always;
    d.op_filter_mirror_move = &filter_mirror_move;
    d.op_test_mirror = &test_mirror;
    // Circe comes first and, like AntiCirce, switches off both mirror members together. The other
    // capture rules keep the mirror defaults set above.
    if (fc & FC_CIRCE) {
        d.op_apply_hi_move = &apply_hi_move_circe, d.op_apply_yo_move = &apply_yo_move_circe;
        d.op_apply_hi_trial = &apply_hi_trial_circe, d.op_apply_yo_trial = &apply_yo_trial_circe;
        d.op_format_rebirth = &format_rebirth_circe;
        d.op_hash_hi_capture = &hash_hi_capture_circe, d.op_hash_yo_capture = &hash_yo_capture_circe;
        d.op_filter_mirror_move = &filter_mirror_move_none, d.op_test_mirror = &test_mirror_none;
    } else if (fc & FC_PWC) {
        d.op_apply_hi_move = &apply_hi_move_pwc, d.op_apply_yo_move = &apply_yo_move_pwc;
        d.op_apply_hi_trial = &apply_hi_trial_pwc, d.op_apply_yo_trial = &apply_yo_trial_pwc;
        d.op_format_rebirth = &format_rebirth_pwc;
        d.op_hash_hi_capture = &hash_hi_capture_pwc, d.op_hash_yo_capture = &hash_yo_capture_pwc;
    } else if (fc & FC_ANTICIRCE) {
        d.op_apply_hi_move = &apply_hi_move_anticirce, d.op_apply_yo_move = &apply_yo_move_anticirce;
        d.op_apply_hi_trial = &apply_hi_trial_anticirce, d.op_apply_yo_trial = &apply_yo_trial_anticirce;
        d.op_format_rebirth = &format_rebirth_anticirce;
        d.op_hash_hi_capture = &hash_hi_capture_anticirce, d.op_hash_yo_capture = &hash_yo_capture_anticirce;
        // The same member also serves FC_ANDERNACH: in both conditions it is the capture that
        // keeps the mover from simply staying as it is on its arrival square.
        d.op_is_mover_kept = &is_mover_kept_quiet;
        d.op_filter_mirror_move = &filter_mirror_move_none, d.op_test_mirror = &test_mirror_none;
    } else if (fc & FC_ANDERNACH_FAMILY) {
        d.op_apply_hi_move = &apply_hi_move_andernach, d.op_apply_yo_move = &apply_yo_move_andernach;
        d.op_apply_hi_trial = &apply_hi_trial_andernach, d.op_apply_yo_trial = &apply_yo_trial_andernach;
        d.op_hash_hi_capture = &hash_hi_capture_andernach, d.op_hash_yo_capture = &hash_yo_capture_andernach;
        // Under 全Andernach every piece but a royal one changes side when it moves.
        d.op_is_mover_kept = (fc & FC_ANDERNACH)       ? &is_mover_kept_quiet
                             : (fc & FC_ANTIANDERNACH) ? &is_mover_kept_capture
                                                       : &is_mover_kept_royal;
    } else if (fc & FC_MESSIGNY_FAMILY) {
        d.op_apply_hi_move = &apply_hi_move_messigny, d.op_apply_yo_move = &apply_yo_move_messigny;
        d.op_apply_hi_trial = &apply_hi_trial_messigny, d.op_apply_yo_trial = &apply_yo_trial_messigny;
        d.op_format_rebirth = &format_rebirth_messigny;
        d.op_hash_hi_capture = &hash_hi_capture_messigny, d.op_hash_yo_capture = &hash_yo_capture_messigny;
    } else if (fc & FC_RIFLE) {
        d.op_apply_hi_move = &apply_hi_move_rifle, d.op_apply_yo_move = &apply_yo_move_rifle;
        d.op_apply_hi_trial = &apply_hi_trial_rifle, d.op_apply_yo_trial = &apply_yo_trial_rifle;
        d.op_format_rebirth = &format_rebirth_rifle;
        d.op_hash_hi_capture = &hash_hi_capture_rifle, d.op_hash_yo_capture = &hash_yo_capture_rifle;
    } else {
        d.op_apply_hi_move = &apply_hi_move, d.op_apply_yo_move = &apply_yo_move;
        d.op_apply_hi_trial = &apply_hi_trial, d.op_apply_yo_trial = &apply_yo_trial;
        d.op_hash_hi_capture = &hash_hi_capture_plain, d.op_hash_yo_capture = &hash_yo_capture_plain;
    }
    // Mirrored lines are not equivalent when the goal names squares or moves.
    if (goal_depends_on_file()) d.op_filter_mirror_move = &filter_mirror_move_none, d.op_test_mirror = &test_mirror_none;
}

// Selects how checks are found and how a position is analysed; both slots come from the same
// condition on each path. op_count_hi_mobile is null where there is no matching counter, so it
// must be tested before use.
void bind_analysis() {
    DispatchTable& d = dispatch;
    const bool transform = scond_flags & SC_TRANSFORM;
    const uint32_t fc = fcond_flags;
    // A transformation alone is asked for before Tenjiku and the orphan pieces. Joined with
    // Madrasi or Isardam it is passed on, because those families have combined members further
    // down; Tenjiku, an orphan or friend piece, or Lortap is then met first and wins.
    if (transform && !(fc & (FC_MADRASI_FAMILY | FC_ISARDAM_FAMILY))) {
        d.op_test_checks = &test_checks_transform, d.op_analyze_position = &analyze_position_transform;
        d.op_count_hi_mobile = &count_hi_mobile_transform;
    } else if (scond_flags & SC_TENJIKU) {
        d.op_test_checks = &test_checks_tenjiku, d.op_analyze_position = &analyze_position_tenjiku;
        d.op_count_hi_mobile = nullptr;
    } else if (orphan_or_friend()) {
        d.op_test_checks = &test_checks_orphan, d.op_analyze_position = &analyze_position_orphan;
        d.op_count_hi_mobile = nullptr;
    } else if (fc & FC_LORTAP_FAMILY) {
        d.op_test_checks = &test_checks_lortap, d.op_analyze_position = &analyze_position_lortap;
        d.op_count_hi_mobile = nullptr;
    } else if (fc & FC_MADRASI_FAMILY) {
        // Madrasi has no mobility counter with or without a transformation, while Isardam below
        // keeps one and only switches its variant.
        d.op_test_checks = transform ? &test_checks_madrasi_transform : &test_checks_madrasi;
        d.op_analyze_position = transform ? &analyze_position_madrasi_transform : &analyze_position_madrasi;
        d.op_count_hi_mobile = nullptr;
    } else if (fc & FC_ISARDAM_FAMILY) {
        d.op_test_checks = transform ? &test_checks_isardam_transform : &test_checks_isardam;
        d.op_analyze_position = transform ? &analyze_position_isardam_transform : &analyze_position_isardam;
        d.op_count_hi_mobile = transform ? &count_hi_mobile_transform : &count_hi_mobile;
    } else if (scond_flags & SC_MIMIC_FAMILY) {
        d.op_test_checks = &test_checks_nomimic, d.op_analyze_position = &analyze_position_nomimic;
        d.op_count_hi_mobile = nullptr;
    } else {
        d.op_test_checks = &test_checks, d.op_analyze_position = &analyze_position;
        d.op_count_hi_mobile = &count_hi_mobile;
    }
    // Separate from the chain above, since a power map is needed for a transformation whichever
    // analysis was bound. Without one the slot keeps its value from the reset.
    if (transform) {
        // Tenkyo is not among the six members of by_transformation, which would answer with
        // nekonekosen for it. It is therefore picked here, and only when none of the six upper
        // bits 0xfc0 is set; with SC_ANNAN also set, for example, the annan map is bound.
        d.op_set_power_map = (scond_flags & SC_TENKYO) && !(scond_flags & 0xfc0)
                                 ? &set_power_map_tenkyo
                                 : by_transformation<PhaseVoidOp>(&set_power_map_annan, &set_power_map_anhoku,
                                                                  &set_power_map_taimen, &set_power_map_haimen,
                                                                  &set_power_map_nekosen, &set_power_map_nekonekosen);
    }
}

// ---- per-piece operation fields ----

// The seven roles of one component, attacker and defender.
struct Component {
    // The tables below fill these fields by position, and many neighbours share a type. Two
    // swapped entries of the same type compile without complaint, so the order attacker then
    // defender, role by role, must be kept in each initializer.
    PieceSquareOp analyze_hi, analyze_yo, test_hi, test_yo, has_hi, has_yo;
    PieceMoveOp quiet_hi, quiet_yo;
    PieceNodeOp gen_hi, gen_yo, retract_hi, retract_yo;
    PieceSquareOp try_hi, try_yo;
};

// Which analyze and gives-check members the leap and ride kinds take.
enum class Variant { Plain, Orphan, Cond };

// The conditional variant outranks the orphan one: with an orphan piece and an Imitator in the
// same problem, leapers and riders take the Cond members. The result depends only on problem-wide
// settings, so one value serves all pieces.
Variant role_variant() {
    if ((fcond_flags & 0xcf03c0) || (scond_flags & 0x341) || imitator_pc != 0xff) return Variant::Cond;
    if (orphan_or_friend()) return Variant::Orphan;
    return Variant::Plain;
}

// Used for the half of a piece that has no leaper or no rider kind. It holds real functions rather
// than null pointers, so both halves can be called without a test.
constexpr Component none_component = {&analyze_none,         &analyze_none,         &test_check_none,
                                      &test_check_none,      &has_move_none,        &has_move_none,
                                      &has_hi_quiet_move_none, &has_yo_quiet_move_none, &gen_moves_none,
                                      &gen_moves_none,       &gen_moves_none,       &gen_moves_none,
                                      &try_hi_moves_none,    &try_yo_moves_none};

// Maps the kind bits to the leaper half of a piece. The first matching bit wins, so a kind word
// with both B_MK_LEAP and B_MK_STEP is served as a leap only. The variant matters for B_MK_LEAP
// alone.
Component leaper_component(uint32_t mk, Variant v) {
    if (mk & B_MK_LEAP) {
        Component c = {&analyze_hi_leap,        &analyze_yo_leap,        &test_hi_check_leap,
                       &test_yo_check_leap,     &has_hi_move_leap,       &has_yo_move_leap,
                       &has_hi_quiet_move_leap, &has_yo_quiet_move_leap, &gen_hi_moves_leap,
                       &gen_yo_moves_leap,      &gen_hi_retractions_leap, &gen_yo_retractions_leap,
                       &try_hi_moves_leap,      &try_yo_moves_leap};
        // Only analysis and check test differ between the variants. Generation, retraction,
        // has-move and trial members stay those of the plain leap.
        if (v == Variant::Orphan) {
            c.analyze_hi = &analyze_hi_leap_orphan, c.analyze_yo = &analyze_yo_leap_orphan;
            c.test_hi = &test_hi_check_leap_orphan, c.test_yo = &test_yo_check_leap_orphan;
        } else if (v == Variant::Cond) {
            c.analyze_hi = &analyze_hi_leap_cond, c.analyze_yo = &analyze_yo_leap_cond;
            c.test_hi = &test_hi_check_leap_cond, c.test_yo = &test_yo_check_leap_cond;
        }
        return c;
    }
    // The lion borrows the conditional leap members for analysis and checks, whatever the variant.
    // It has its own generators and trials, but no quiet-move test and no retractions.
    if (mk & B_MK_LION)
        return {&analyze_hi_leap_cond,   &analyze_yo_leap_cond,   &test_hi_check_leap_cond,
                &test_yo_check_leap_cond, &has_hi_move_leap,      &has_move_none,
                &has_hi_quiet_move_none, &has_yo_quiet_move_none, &gen_hi_moves_lion,
                &gen_yo_moves_lion,      &gen_moves_none,         &gen_moves_none,
                &try_hi_moves_lion,      &try_yo_moves_lion};
    // Steps and Maos have members of their own for nearly every role. Like the lion they bind no
    // retractions, and the defender's has-move is the none member.
    if (mk & B_MK_STEP)
        return {&analyze_hi_step,        &analyze_yo_step,        &test_hi_check_step,
                &test_yo_check_step,     &has_hi_move_step,       &has_move_none,
                &has_hi_quiet_move_step, &has_yo_quiet_move_step, &gen_hi_moves_step,
                &gen_yo_moves_step,      &gen_moves_none,         &gen_moves_none,
                &try_hi_moves_step,      &try_yo_moves_step};
    if (mk & B_MK_MAO)
        return {&analyze_hi_mao,        &analyze_yo_mao,        &test_hi_check_mao,
                &test_yo_check_mao,     &has_hi_move_mao,       &has_move_none,
                &has_hi_quiet_move_mao, &has_yo_quiet_move_mao, &gen_hi_moves_mao,
                &gen_yo_moves_mao,      &gen_moves_none,        &gen_moves_none,
                &try_hi_moves_mao,      &try_yo_moves_mao};
    return none_component;
}

// A hopper-like rider kind: its own analyze, test, has-move, quiet, generator,
// retraction and try members, the defender has-move always has_move_none.
Component rider(PieceSquareOp ah, PieceSquareOp ay, PieceSquareOp th, PieceSquareOp ty, PieceSquareOp hh,
                PieceMoveOp qh, PieceMoveOp qy, PieceNodeOp gh, PieceNodeOp gy, PieceNodeOp rh, PieceNodeOp ry,
                PieceSquareOp yh, PieceSquareOp yy) {
    // Thirteen arguments fill fourteen fields: the defender's has-move is inserted after the
    // attacker's. The remaining arguments must follow the field order of Component.
    return {ah, ay, th, ty, hh, &has_move_none, qh, qy, gh, gy, rh, ry, yh, yy};
}

// Maps the kind bits to the rider half, independently of the leaper half, so a piece with both
// B_MK_LEAP and B_MK_RIDE gets a full set from each function. Within this function the first match
// wins.
Component rider_component(uint32_t mk, Variant v) {
    if (mk & B_MK_RIDE) {
        Component c = {&analyze_hi_ride,        &analyze_yo_ride,        &test_hi_check_ride,
                       &test_yo_check_ride,     &has_hi_move_ride,       &has_yo_move_ride,
                       &has_hi_quiet_move_ride, &has_yo_quiet_move_ride, &gen_hi_moves_ride,
                       &gen_yo_moves_ride,      &gen_hi_retractions_ride, &gen_yo_retractions_ride,
                       &try_hi_moves_ride,      &try_yo_moves_ride};
        // As for leaps, the variant exchanges only the four analysis and check members.
        if (v == Variant::Orphan) {
            c.analyze_hi = &analyze_hi_ride_orphan, c.analyze_yo = &analyze_yo_ride_orphan;
            c.test_hi = &test_hi_check_ride_orphan, c.test_yo = &test_yo_check_ride_orphan;
        } else if (v == Variant::Cond) {
            c.analyze_hi = &analyze_hi_ride_cond, c.analyze_yo = &analyze_yo_ride_cond;
            c.test_hi = &test_hi_check_ride_cond, c.test_yo = &test_yo_check_ride_cond;
        }
        return c;
    }
    // A rose shares has-move, quiet-move and trial members with ordinary riders and differs in its
    // generators. Its analysis and check members are the conditional ones in every problem.
    if (mk & B_MK_ROSE)
        return rider(&analyze_hi_ride_cond, &analyze_yo_ride_cond, &test_hi_check_ride_cond, &test_yo_check_ride_cond,
                     &has_hi_move_ride, &has_hi_quiet_move_ride, &has_yo_quiet_move_ride, &gen_hi_moves_rose,
                     &gen_yo_moves_rose, &gen_moves_none, &gen_moves_none, &try_hi_moves_ride, &try_yo_moves_ride);
    if (mk & B_MK_GRASSHOPPER)
        return rider(&analyze_hi_grasshopper, &analyze_yo_grasshopper, &test_hi_check_grasshopper,
                     &test_yo_check_grasshopper, &has_hi_move_grasshopper, &has_hi_quiet_move_grasshopper,
                     &has_yo_quiet_move_grasshopper, &gen_hi_moves_grasshopper, &gen_yo_moves_grasshopper,
                     &gen_moves_none, &gen_moves_none, &try_hi_moves_grasshopper, &try_yo_moves_grasshopper);
    // A locust moves only by capturing the piece it hops over, so its quiet-move members are the
    // none ones.
    if (mk & B_MK_LOCUST)
        return rider(&analyze_hi_locust, &analyze_yo_locust, &test_hi_check_locust, &test_yo_check_locust,
                     &has_hi_move_locust, &has_hi_quiet_move_none, &has_yo_quiet_move_none, &gen_hi_moves_locust,
                     &gen_yo_moves_locust, &gen_moves_none, &gen_moves_none, &try_hi_moves_locust,
                     &try_yo_moves_locust);
    if (mk & B_MK_KANGAROO)
        return rider(&analyze_hi_kangaroo, &analyze_yo_kangaroo, &test_hi_check_kangaroo, &test_yo_check_kangaroo,
                     &has_hi_move_kangaroo, &has_hi_quiet_move_kangaroo, &has_yo_quiet_move_kangaroo,
                     &gen_hi_moves_kangaroo, &gen_yo_moves_kangaroo, &gen_moves_none, &gen_moves_none,
                     &try_hi_moves_kangaroo, &try_yo_moves_kangaroo);
    if (mk & B_MK_DOLPHIN)
        return rider(&analyze_hi_dolphin, &analyze_yo_dolphin, &test_hi_check_dolphin, &test_yo_check_dolphin,
                     &has_hi_move_dolphin, &has_hi_quiet_move_dolphin, &has_yo_quiet_move_dolphin,
                     &gen_hi_moves_dolphin, &gen_yo_moves_dolphin, &gen_moves_none, &gen_moves_none,
                     &try_hi_moves_dolphin, &try_yo_moves_dolphin);
    // Apart from plain rides, this is the only rider kind with retraction members.
    if (mk & B_MK_BIRD_FAMILY)
        return rider(&analyze_hi_bird, &analyze_yo_bird, &test_hi_check_bird, &test_yo_check_bird,
                     &has_hi_move_bird, &has_hi_quiet_move_bird, &has_yo_quiet_move_bird, &gen_hi_moves_bird,
                     &gen_yo_moves_bird, &gen_hi_retractions_bird, &gen_yo_retractions_bird, &try_hi_moves_bird,
                     &try_yo_moves_bird);
    // A Pao captures over a hurdle but moves without capture like a rider, hence the ride members
    // for quiet moves beside its own for the rest.
    if (mk & B_MK_PAO)
        return rider(&analyze_hi_pao, &analyze_yo_pao, &test_hi_check_pao, &test_yo_check_pao, &has_hi_move_pao,
                     &has_hi_quiet_move_ride, &has_yo_quiet_move_ride, &gen_hi_moves_pao, &gen_yo_moves_pao,
                     &gen_moves_none, &gen_moves_none, &try_hi_moves_pao, &try_yo_moves_pao);
    // Analysis and check test come from the Pao, since both give check over a hurdle along a line.
    // Moves need separate members, because here the quiet moves also need the hurdle.
    if (mk & (B_MK_LIONHOP | B_MK_ROSELION))
        return rider(&analyze_hi_pao, &analyze_yo_pao, &test_hi_check_pao, &test_yo_check_pao,
                     &has_hi_move_lionhop, &has_hi_quiet_move_lionhop, &has_yo_quiet_move_lionhop,
                     &gen_hi_moves_lionhop, &gen_yo_moves_lionhop, &gen_moves_none, &gen_moves_none,
                     &try_hi_moves_lionhop, &try_yo_moves_lionhop);
    if (mk & B_MK_EQUIHOP_FAMILY)
        return rider(&analyze_hi_equihop, &analyze_yo_equihop, &test_hi_check_equihop, &test_yo_check_equihop,
                     &has_hi_move_equihop, &has_hi_quiet_move_equihop, &has_yo_quiet_move_equihop,
                     &gen_hi_moves_equihop, &gen_yo_moves_equihop, &gen_moves_none, &gen_moves_none,
                     &try_hi_moves_equihop, &try_yo_moves_equihop);
    // A siren captures like a locust and otherwise moves like a rider, so checks come from the
    // locust members and quiet moves from the ride members. Only has-move, generation and trials
    // are its own.
    if (mk & B_MK_SIREN)
        return rider(&analyze_hi_locust, &analyze_yo_locust, &test_hi_check_locust, &test_yo_check_locust,
                     &has_hi_move_siren, &has_hi_quiet_move_ride, &has_yo_quiet_move_ride, &gen_hi_moves_siren,
                     &gen_yo_moves_siren, &gen_moves_none, &gen_moves_none, &try_hi_moves_siren,
                     &try_yo_moves_siren);
    return none_component;
}

// Codes whose fields are bound: bound real pieces, the Pyramid and the Rock.
bool has_bound_fields(int pc) {
    // Must come first, so that the attributes are read only for a defined code.
    if (!is_defined(pc)) return false;
    // PC_PD and PC_RK are admitted by code, so they get their fields even without the B_PA_PIECE
    // attribute.
    return (PIECE(pc).attr & B_PA_PIECE) || pc == PC_PD || pc == PC_RK;
}

// Writes both halves of every role into each bound piece. The kind bits p.mk must be final by now,
// as the members are chosen from them once and not looked up again during the search.
void bind_piece_fields() {
    const Variant v = role_variant();
    // The list ends at the code 0xff, which therefore cannot stand for a piece.
    for (const uint8_t* c = table_pcs; *c != 0xff; ++c) {
        // Skipped codes keep whatever their fields held before; nothing is cleared here.
        if (!has_bound_fields(*c)) continue;
        PIECE_INFO& p = PIECE(*c);
        // Both halves are always computed. A pure rider gets the none members in its leaper
        // fields, and a piece without either kind gets them in both.
        const Component l = leaper_component(p.mk, v);
        const Component r = rider_component(p.mk, v);
        p.analyze_hi_leaper = l.analyze_hi, p.analyze_hi_rider = r.analyze_hi;
        p.analyze_yo_leaper = l.analyze_yo, p.analyze_yo_rider = r.analyze_yo;
        p.test_hi_check_leaper = l.test_hi, p.test_hi_check_rider = r.test_hi;
        p.test_yo_check_leaper = l.test_yo, p.test_yo_check_rider = r.test_yo;
        p.has_hi_move_leaper = l.has_hi, p.has_hi_move_rider = r.has_hi;
        p.has_yo_move_leaper = l.has_yo, p.has_yo_move_rider = r.has_yo;
        p.has_hi_quiet_move_leaper = l.quiet_hi, p.has_hi_quiet_move_rider = r.quiet_hi;
        p.has_yo_quiet_move_leaper = l.quiet_yo, p.has_yo_quiet_move_rider = r.quiet_yo;
        p.gen_hi_moves_leaper = l.gen_hi, p.gen_hi_moves_rider = r.gen_hi;
        p.gen_yo_moves_leaper = l.gen_yo, p.gen_yo_moves_rider = r.gen_yo;
        p.gen_hi_retractions_leaper = l.retract_hi, p.gen_hi_retractions_rider = r.retract_hi;
        p.gen_yo_retractions_leaper = l.retract_yo, p.gen_yo_retractions_rider = r.retract_yo;
        p.try_hi_moves_leaper = l.try_hi, p.try_hi_moves_rider = r.try_hi;
        p.try_yo_moves_leaper = l.try_yo, p.try_yo_moves_rider = r.try_yo;
    }
}

}  // namespace

// Must run after the flags, special codes and piece definitions of the problem are set, and again
// when they change, because each binder reads them once. Several slots are written twice, so the
// order of the steps is part of the rules: the drop-mate and non-check overrides work only after
// bind_drops and bind_adders.
void init_dispatch() {
    // Clears what an earlier problem bound. Slots that are filled only under some conditions, such
    // as the final drops and the power map, would otherwise keep members from that problem.
    dispatch = DispatchTable{};
    const bool trig = general_trigger();
    const bool pretest = imitator_pretest_holds();
    // The masks name conditions under which final drops cannot be prefiltered. 0x18fec contains
    // all of 0xfe0, so each transformation takes the full generators here.
    if (scond_flags & SC_DROP_MATE_RULES)
        bind_final_drops(trig || (fcond_flags & 0xc10008) || (scond_flags & 0x18fec));
    bind_move_generation();
    bind_retractions();
    bind_drops(trig, pretest);
    // Overrides both mate-trial slots, which bind_drops writes in each of its branches; placed
    // before that call it would have no effect.
    if (scond_flags & SC_DROP_MATE) {
        dispatch.op_try_hi_mate_drops = &try_hi_drops_dropmate;
        dispatch.op_try_yo_mate_drops = &try_yo_drops_dropmate;
    }
    bind_adders(trig, pretest);
    // The attacker's moves need not all give check under these rules, so the filtered adders are
    // taken out again for the attacker. A plain problem, for example, goes from
    // gen_hi_drops_prefilter back to gen_hi_drops. The defender's slots are left as they are.
    if (scond_flags & SC_NON_CHECK_RULES) {
        dispatch.op_gen_hi_drops = &gen_hi_drops;
        dispatch.op_add_hi_drop = &add_hi_drop;
        // Circe and AntiCirce must keep an adder that handles the rebirth, so the general member
        // is chosen by condition.
        dispatch.op_add_hi_move = (fcond_flags & FC_CIRCE_ANTI) ? &add_hi_move_circe : &add_hi_move;
    }
    if (stip_flags & (STIP_HELPSTALE | STIP_SS_STALE | STIP_SHS_STALE)) {
        dispatch.op_gen_hi_drops = &gen_hi_drops;
        dispatch.op_add_hi_drop = &add_hi_drop;
        dispatch.op_add_hi_move = &add_hi_move;
    }
    bind_mate_tests();
    bind_trial_sinks();
    bind_move_tests();
    bind_capture_rule();
    bind_analysis();
    bind_piece_fields();
    // Comes last, when both the table and the piece fields have been filled.
    note_roles_bound();
}

