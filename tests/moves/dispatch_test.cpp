// Dispatch set-up: which member each slot and each piece field gets under the
// stipulations, conditions, options and special pieces.
#include <gtest/gtest.h>

#include <functional>

#include "moves/analysis.h"
#include "moves/attacker_moves.h"
#include "moves/borrowed_powers.h"
#include "moves/condition_moves.h"
#include "moves/defender_moves.h"
#include "moves/dispatch.h"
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
#include "support/piece_fixture.h"

namespace {

// Fixture for tests that compare the function addresses init_dispatch stores with the expected
// members. The rules reach init_dispatch through globals, not arguments, so the tests set flags or
// bind pieces first, then call it, then look at the table. The tests with case tables also call
// SetUp by hand between cases.
class Dispatch : public PieceModel {
protected:
    // Must be enough to undo a case's rules without TearDown, because the loops below run many
    // cases inside one test. A new global that a case changes has to be reset here, or its value
    // leaks into the cases after it.
    void SetUp() override {
        PieceModel::SetUp();
        fairy_kinds_used = 0;
        // A plain mate problem is the baseline. Cases that name another stipulation assign
        // stip_flags rather than adding a bit, so STIP_MATE is gone in them.
        stip_flags = STIP_MATE;
        fcond_flags = scond_flags = 0;
        search_opts = hint_flags = 0;
        imitator_pretest = 0;
        // A nonzero count turns the mirror filter off, as the last case of SlotsByCondition shows,
        // so a leftover value would upset the expectations that want it on.
        given_moves_count = 0;
        // Index 0 is a real board square, so zeroing these would name a goal square; NOP stands
        // for none.
        king_goal_sq[0] = king_goal_sq[1] = NOP;
    }
    // A fairy code bound by hand with the given move kinds.
    static void bind_kinds(int pc, uint32_t mk) {
        // Assigns the attributes whole, dropping earlier bits. An extra attribute must therefore
        // be ORed in after this call, as the indestructible case does with B_PA_INDESTRUCTIBLE.
        PIECE(pc).attr = B_PA_DEFINED | B_PA_PIECE;
        PIECE(pc).mk = mk;
    }
};

// A reference, not a copy: it shows whatever the latest init_dispatch stored. Having namespace
// scope, it can be used in the case lambdas without a capture.
const DispatchTable& d = dispatch;

}  // namespace

// The baseline against which the condition cases read. The two sides differ: the attacker's
// ordinary adders are the prefilter ones, while the defender's ordinary adders are general and the
// prefilter sits in the separate checking slots. A defender may answer with a move that gives no
// check, so filtering its ordinary slots would lose legal replies.
TEST_F(Dispatch, PlainProblem) {
    init_dispatch();
    EXPECT_EQ(d.op_gen_hi_drops, &gen_hi_drops_prefilter);
    EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop_prefilter);
    EXPECT_EQ(d.op_gen_yo_drops, &gen_yo_interpose_drops);
    EXPECT_EQ(d.op_add_yo_drop, &add_yo_drop);
    EXPECT_EQ(d.op_add_yo_checking_drop, &add_yo_drop_prefilter);
    EXPECT_EQ(d.op_try_hi_mate_drops, &try_hi_interpose_drops);
    EXPECT_EQ(d.op_try_yo_mate_drops, &try_yo_interpose_drops);
    EXPECT_EQ(d.op_add_hi_move, &add_hi_move_prefilter);
    EXPECT_EQ(d.op_add_yo_move, &add_yo_move);
    EXPECT_EQ(d.op_add_yo_checking_move, &add_yo_move_prefilter);
    EXPECT_EQ(d.op_gen_hi_moves, &gen_hi_moves);
    EXPECT_EQ(d.op_gen_yo_moves, &gen_yo_moves);
    EXPECT_EQ(d.op_gen_hi_retractions, &gen_hi_retractions);
    EXPECT_EQ(d.op_is_yo_mated, &is_yo_mated);
    EXPECT_EQ(d.op_is_hi_stalemated, &is_hi_stalemated);
    EXPECT_EQ(d.op_try_yo_move, &try_yo_move);
    // A slot with nothing to do can hold a real function like this one, which callers may call
    // blindly, or nullptr like op_format_rebirth below, which they may not. Swapping one form for
    // the other changes what callers must test.
    EXPECT_EQ(d.op_test_yo_move, &test_yo_move_none);
    EXPECT_EQ(d.op_make_hi_move, &make_hi_move);
    EXPECT_EQ(d.op_make_yo_trial, &make_yo_trial);
    EXPECT_EQ(d.op_apply_hi_move, &apply_hi_move);
    EXPECT_EQ(d.op_apply_yo_trial, &apply_yo_trial);
    EXPECT_EQ(d.op_hash_hi_capture, &hash_hi_capture_plain);
    EXPECT_EQ(d.op_is_mover_kept, &is_mover_kept_always);
    EXPECT_EQ(d.op_format_rebirth, nullptr);
    EXPECT_EQ(d.op_test_checks, &test_checks);
    EXPECT_EQ(d.op_analyze_position, &analyze_position);
    EXPECT_EQ(d.op_count_hi_mobile, &count_hi_mobile);
    EXPECT_EQ(d.op_set_power_map, nullptr);
    EXPECT_EQ(d.op_test_mirror, &test_mirror);
    EXPECT_EQ(d.op_filter_mirror_move, &filter_mirror_move);
    EXPECT_EQ(d.op_gen_hi_final_drops, nullptr);
    EXPECT_EQ(d.op_gen_yo_final_drops, nullptr);
}

// Each case names the rules and the slots they decide.
TEST_F(Dispatch, SlotsByCondition) {
    // One row of the table: rules changes the globals from the baseline, and expect looks at the
    // slots those rules decide. Slots a row does not list are simply not checked by it.
    struct Case {
        const char* name;
        // An ASSERT that fails inside this lambda returns from the lambda alone; the loop still
        // goes on to init_dispatch and expect, so one bad definition can show up as several
        // failures.
        std::function<void()> rules;
        std::function<void()> expect;
    } cases[] = {
        {"grasshopper bound: general drops and adders", [] { ASSERT_EQ(define("F1=GH"), 0); },
         [] {
             // A grasshopper needs a piece to hop over, so a drop of any kind can give check by
             // becoming that hurdle. A filter that looks at the dropped piece's own reach would
             // miss it, hence the general members for both sides.
             EXPECT_EQ(d.op_gen_hi_drops, &gen_hi_drops);
             EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop);
             EXPECT_EQ(d.op_gen_yo_drops, &gen_yo_drops);
             // The checking slot falls back to the same adder as the ordinary slot, so here the
             // defender has no separate filtered path.
             EXPECT_EQ(d.op_add_yo_checking_drop, &add_yo_drop);
             EXPECT_EQ(d.op_try_hi_mate_drops, &try_hi_drops);
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move);
             EXPECT_EQ(d.op_add_yo_checking_move, &add_yo_move);
         }},
        {"/X A: general", [] { search_opts = SO_XA; },
         [] {
             EXPECT_EQ(d.op_gen_hi_drops, &gen_hi_drops);
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move);
         }},
        {"series: general", [] { stip_flags = STIP_SER; },
         [] {
             EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop);
             EXPECT_EQ(d.op_add_yo_checking_move, &add_yo_move);
         }},
        {"Orphan", [] { ASSERT_EQ(define("F1=OR"), 0); },
         [] {
             EXPECT_EQ(d.op_gen_hi_moves, &gen_hi_moves_orphan);
             EXPECT_EQ(d.op_is_yo_mated, &is_yo_mated_orphan);
             EXPECT_EQ(d.op_analyze_position, &analyze_position_orphan);
             // Null here, although the plain problem has a counter; Madrasi and 駒全マネ禁 below leave
             // it null as well.
             EXPECT_EQ(d.op_count_hi_mobile, nullptr);
             // Ordinary pieces get the Orphan members too, though F1 is the one Orphan kind
             // defined: an Orphan borrows from the pieces around it, so the pawn's and the rook's
             // attacks have to be handled as possible sources of power.
             EXPECT_EQ(PIECE(PC_FU).analyze_hi_leaper, &analyze_hi_leap_orphan);
             EXPECT_EQ(PIECE(PC_HI).test_yo_check_rider, &test_yo_check_ride_orphan);
         }},
        {"点鏡 always takes the general drops", [] { scond_flags = SC_TENKYO; },
         [] {
             EXPECT_EQ(d.op_gen_yo_drops, &gen_yo_drops);
             EXPECT_EQ(d.op_set_power_map, &set_power_map_tenkyo);
             EXPECT_EQ(d.op_test_checks, &test_checks_transform);
             EXPECT_EQ(d.op_count_hi_mobile, &count_hi_mobile_transform);
         }},
        {"安南 alone: the transformation drops", [] { scond_flags = SC_ANNAN; },
         [] {
             // The sides part here. In 安南 a piece takes the power of the friendly piece behind it,
             // so a defender's drop cannot alter an attacking piece, and plain interposition still
             // covers the answers to a check. The attacker's drop can give check by lending its
             // power to the piece in front, so it gets the wide generator and an adder of its own.
             EXPECT_EQ(d.op_gen_hi_drops, &gen_hi_drops);
             EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop_annan);
             EXPECT_EQ(d.op_gen_yo_drops, &gen_yo_interpose_drops);
             EXPECT_EQ(d.op_add_yo_drop, &add_yo_drop);
             EXPECT_EQ(d.op_add_yo_checking_drop, &add_yo_drop_annan);
             EXPECT_EQ(d.op_try_yo_mate_drops, &try_yo_interpose_drops);
             EXPECT_EQ(d.op_set_power_map, &set_power_map_annan);
             // A moving piece may also lend power on arrival, so the attacker's moves lose the
             // prefilter.
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move);
         }},
        {"対面: drops next to a piece change powers", [] { scond_flags = SC_TAIMEN; },
         [] {
             EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop_taimen);
             // Facing pieces of opposite sides exchange powers, so a defender's drop in front of a
             // checking piece can change that piece's attack without standing on the line. The
             // transform generator offers such squares besides the interpositions.
             EXPECT_EQ(d.op_gen_yo_drops, &gen_yo_interpose_drops_transform);
             EXPECT_EQ(d.op_try_hi_mate_drops, &try_hi_interpose_drops_transform);
             EXPECT_EQ(PIECE(PC_FU).analyze_yo_leaper, &analyze_yo_leap_cond);
         }},
        {"Madrasi", [] { fcond_flags = FC_MADRASI; },
         [] {
             EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop_madrasi);
             // Like pieces that attack each other are paralysed, so a drop can answer a check by
             // freezing the checker from a square off its line. That calls for the same generator
             // as 対面.
             EXPECT_EQ(d.op_gen_yo_drops, &gen_yo_interpose_drops_transform);
             EXPECT_EQ(d.op_add_yo_checking_drop, &add_yo_drop_madrasi);
             EXPECT_EQ(d.op_analyze_position, &analyze_position_madrasi);
             EXPECT_EQ(d.op_count_hi_mobile, nullptr);
             EXPECT_EQ(PIECE(PC_KA).analyze_hi_rider, &analyze_hi_ride_cond);
         }},
        {"Madrasi with a transformation", [] { fcond_flags = FC_MADRASI, scond_flags = SC_ANNAN; },
         [] {
             EXPECT_EQ(d.op_gen_hi_drops, &gen_hi_drops);
             // The pair gets a check test of its own, not that of either rule, while the power map
             // stays the one 安南 uses alone.
             EXPECT_EQ(d.op_test_checks, &test_checks_madrasi_transform);
             EXPECT_EQ(d.op_set_power_map, &set_power_map_annan);
         }},
        {"Circe", [] { fcond_flags = FC_CIRCE; },
         [] {
             // Circe has three adders in play: filtered for the attacker, general for the
             // defender's ordinary moves, filtered again for the defender's checking moves. The
             // filter thus survives Circe, in a variant made for it.
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move_prefilter_circe);
             EXPECT_EQ(d.op_add_yo_move, &add_yo_move_circe);
             EXPECT_EQ(d.op_add_yo_checking_move, &add_yo_move_prefilter_circe);
             EXPECT_EQ(d.op_apply_yo_move, &apply_yo_move_circe);
             EXPECT_EQ(d.op_format_rebirth, &format_rebirth_circe);
             EXPECT_EQ(d.op_hash_yo_capture, &hash_yo_capture_circe);
             EXPECT_EQ(d.op_try_hi_move, &try_hi_move_circe);
             // Captured pieces return to starting squares, and those of the shogi rook and bishop
             // are not left-right images of each other. A mirrored position can therefore play out
             // differently, and the mirror slots get the none members.
             EXPECT_EQ(d.op_test_mirror, &test_mirror_none);
             EXPECT_EQ(d.op_filter_mirror_move, &filter_mirror_move_none);
         }},
        {"AntiCirce takes the general adders", [] { fcond_flags = FC_ANTICIRCE; },
         [] {
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move_circe);
             EXPECT_EQ(d.op_add_yo_checking_move, &add_yo_move_circe);
             // Shared with Andernach below. In both rules a capture is what disturbs the mover:
             // here it is reborn elsewhere, there it changes sides. AntiAndernach turns this round
             // and takes is_mover_kept_capture.
             EXPECT_EQ(d.op_is_mover_kept, &is_mover_kept_quiet);
             EXPECT_EQ(d.op_test_mirror, &test_mirror_none);
         }},
        {"PWC keeps the mirror test", [] { fcond_flags = FC_PWC; },
         [] {
             EXPECT_EQ(d.op_apply_hi_trial, &apply_hi_trial_pwc);
             EXPECT_EQ(d.op_format_rebirth, &format_rebirth_pwc);
             // In PWC the captured piece goes to the square the capturer left. That depends on the
             // move alone and mirrors with it, so unlike Circe the mirror test can stay.
             EXPECT_EQ(d.op_test_mirror, &test_mirror);
             EXPECT_EQ(d.op_filter_mirror_move, &filter_mirror_move);
         }},
        {"非王手 with Circe", [] { fcond_flags = FC_CIRCE, scond_flags = SC_NON_CHECK; },
         [] {
             // The Circe variant stays and the filter goes: compare add_hi_move_prefilter_circe
             // under Circe alone.
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move_circe);
             EXPECT_EQ(d.op_gen_hi_drops, &gen_hi_drops);
             EXPECT_EQ(d.op_add_hi_drop, &add_hi_drop);
         }},
        {"H= with Circe", [] { stip_flags = STIP_HELPSTALE, fcond_flags = FC_CIRCE; },
         [] { EXPECT_EQ(d.op_add_hi_move, &add_hi_move); }},
        {"Lortap with KoKo: the none move tests come first",
         [] { fcond_flags = FC_LORTAP | FC_KOKO | FC_CHECK_BY_MOVE; },
         [] {
             // Both rules claim this slot and Lortap wins, while the restricted make step comes
             // along from KoKo. The order in which init_dispatch tests the rules decides this, so
             // reordering it can break the pair even when each rule alone still passes.
             EXPECT_EQ(d.op_test_hi_move, &test_hi_move_none);
             EXPECT_EQ(d.op_make_hi_move, &make_hi_move_restricted);
             EXPECT_EQ(d.op_analyze_position, &analyze_position_lortap);
         }},
        {"KoKo", [] { fcond_flags = FC_KOKO | FC_CHECK_BY_MOVE; },
         [] {
             EXPECT_EQ(d.op_test_yo_move, &test_yo_move);
             EXPECT_EQ(d.op_make_yo_trial, &make_yo_trial_restricted);
         }},
        {"Isardam", [] { fcond_flags = FC_ISARDAM | FC_CHECK_BY_MOVE; },
         [] {
             EXPECT_EQ(d.op_test_yo_move, &test_yo_move_isardam);
             // Isardam shares FC_CHECK_BY_MOVE with KoKo but keeps the plain make step; its own
             // move test and analysis carry the rule. The flag by itself does not choose the
             // restricted make members.
             EXPECT_EQ(d.op_make_yo_move, &make_yo_move);
             EXPECT_EQ(d.op_analyze_position, &analyze_position_isardam);
             EXPECT_EQ(d.op_count_hi_mobile, &count_hi_mobile);
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move);
         }},
        {"二歩王取無効", [] { fcond_flags = FC_CHECK_BY_MOVE, scond_flags = SC_R2F; },
         [] {
             // The move test and the make step are chosen separately: this rule fills the first
             // and leaves the second plain, whereas the Imitator case below changes both.
             EXPECT_EQ(d.op_test_hi_move, &test_hi_move);
             EXPECT_EQ(d.op_make_hi_trial, &make_hi_trial);
             EXPECT_EQ(PIECE(PC_FU).test_hi_check_leaper, &test_hi_check_leap_cond);
         }},
        {"Imitator", [] { ASSERT_EQ(define("F1=IM"), 0); },
         [] {
             EXPECT_EQ(d.op_test_hi_move, &test_hi_move);
             EXPECT_EQ(d.op_make_hi_move, &make_hi_move_restricted);
             EXPECT_EQ(PIECE(PC_KI).analyze_hi_leaper, &analyze_hi_leap_cond);
         }},
        {"indestructible fairy piece", [] { bind_kinds(PC_F1, B_MK_LEAP), PIECE(PC_F1).attr |= B_PA_INDESTRUCTIBLE; },
         [] { EXPECT_EQ(d.op_make_yo_move, &make_yo_move_restricted); }},
        {"駒全マネ禁", [] { scond_flags = SC_NO_MIMIC; },
         [] {
             EXPECT_EQ(d.op_make_yo_trial, &make_yo_trial_restricted);
             EXPECT_EQ(d.op_analyze_position, &analyze_position_nomimic);
             EXPECT_EQ(d.op_count_hi_mobile, nullptr);
         }},
        {"打歩 in a helpmate", [] { stip_flags = STIP_HELPMATE, scond_flags = SC_DROP_MATE; },
         [] {
             // The filtered final drops go with 打歩, the unfiltered ones with 単純打歩 in the next
             // case. The defender's tests show the gap: with the king on 51 out of check and a
             // pawn in hand, gen_yo_final_drops offers all 80 empty squares and the prefilter
             // version none.
             EXPECT_EQ(d.op_gen_hi_final_drops, &gen_hi_final_drops_prefilter);
             EXPECT_EQ(d.op_gen_yo_final_drops, &gen_yo_final_drops_prefilter);
             EXPECT_EQ(d.op_try_hi_mate_drops, &try_hi_drops_dropmate);
             EXPECT_EQ(d.op_try_yo_move, &try_yo_move_dropmate);
         }},
        // The series helpmate ends on the attacker's drop as well.
        {"単純打歩 in a series helpmate", [] { stip_flags = STIP_SH, scond_flags = SC_SIMPLE_DROP_MATE; },
         [] {
             EXPECT_EQ(d.op_gen_hi_final_drops, &gen_hi_final_drops);
             EXPECT_EQ(d.op_gen_yo_final_drops, &gen_yo_final_drops);
             EXPECT_EQ(d.op_try_hi_move, &try_hi_move);
         }},
        {"打歩 with Messigny", [] { fcond_flags = FC_MESSIGNY, scond_flags = SC_DROP_MATE; },
         [] {
             // Two rules meet in one slot, so a combined member is needed; binding either rule's
             // own trial would lose the other rule.
             EXPECT_EQ(d.op_try_hi_move, &try_hi_move_dropmate_messigny);
             EXPECT_EQ(d.op_gen_yo_moves, &gen_yo_moves_messigny);
             EXPECT_EQ(d.op_is_yo_mated, &is_yo_mated_messigny);
             EXPECT_EQ(d.op_is_yo_stalemated, &is_yo_stalemated_messigny);
             EXPECT_EQ(d.op_is_hi_stalemated, &is_hi_stalemated_messigny);
             EXPECT_EQ(d.op_format_rebirth, &format_rebirth_messigny);
         }},
        {"devil", [] { stip_flags = STIP_DEVIL; }, [] { EXPECT_EQ(d.op_try_yo_move, &try_yo_move_devil); }},
        {"禁欲", [] { scond_flags = SC_ABSTINENT; },
         [] { EXPECT_EQ(d.op_gen_yo_retractions, &gen_yo_retractions_abstinent); }},
        {"強欲", [] { scond_flags = SC_GREEDY; }, [] { EXPECT_EQ(d.op_gen_hi_retractions, &gen_hi_retractions_greedy); }},
        {"Andernach", [] { fcond_flags = FC_ANDERNACH; },
         [] {
             EXPECT_EQ(d.op_apply_hi_move, &apply_hi_move_andernach);
             EXPECT_EQ(d.op_is_mover_kept, &is_mover_kept_quiet);
             EXPECT_EQ(d.op_format_rebirth, nullptr);
         }},
        {"AntiAndernach", [] { fcond_flags = FC_ANTIANDERNACH; },
         [] { EXPECT_EQ(d.op_is_mover_kept, &is_mover_kept_capture); }},
        {"全Andernach: only a royal mover keeps its side", [] { fcond_flags = FC_ALLANDERNACH; },
         [] { EXPECT_EQ(d.op_is_mover_kept, &is_mover_kept_royal); }},
        {"rifle", [] { fcond_flags = FC_RIFLE; },
         [] {
             // A rifle capturer stays on its square, so both placing the pieces and updating the
             // hash for a capture differ from the plain members.
             EXPECT_EQ(d.op_apply_yo_trial, &apply_yo_trial_rifle);
             EXPECT_EQ(d.op_hash_hi_capture, &hash_hi_capture_rifle);
         }},
        {"Take&Make", [] { fcond_flags = FC_TAKE_MAKE; },
         [] {
             EXPECT_EQ(d.op_gen_hi_moves, &gen_hi_moves_takemake);
             EXPECT_EQ(d.op_is_hi_mated, &is_hi_mated_takemake);
             // A capturing piece travels on with the captured piece's powers before it comes to
             // rest, so a filter on the first leg could not tell whether the finished move checks.
             EXPECT_EQ(d.op_add_hi_move, &add_hi_move);
         }},
        {"All-in-Shogi", [] { fcond_flags = FC_ALL_IN_SHOGI; },
         [] {
             // The adder slots are left out of this case because the generator rebinds them itself
             // when it runs, to the set for the side to move. After such a run the table no longer
             // holds just what init_dispatch stored.
             EXPECT_EQ(d.op_gen_yo_moves, &gen_yo_moves_allin);
             EXPECT_EQ(d.op_is_yo_stalemated, &is_yo_stalemated_allin);
             EXPECT_EQ(d.op_test_yo_move, &test_yo_move_none);
             EXPECT_EQ(d.op_make_yo_move, &make_yo_move_restricted);
         }},
        {"天竺", [] { scond_flags = SC_TENJIKU; },
         [] {
             EXPECT_EQ(d.op_gen_hi_moves, &gen_hi_moves_tenjiku);
             EXPECT_EQ(d.op_is_hi_mated, &is_hi_mated_tenjiku);
             EXPECT_EQ(d.op_test_checks, &test_checks_tenjiku);
             // The royal borrows the powers of the pieces checking it, which the 天竺 check test and
             // generators deal with, so there is no board-wide power map to set.
             EXPECT_EQ(d.op_set_power_map, nullptr);
         }},
        {"royal goal on file 6: no mirror pruning",
         [] { scond_flags = SC_KING_POS, king_goal_sq[0] = square_index(6, 1); },
         [] {
             // The mirror runs across file 5. A goal on file 6 would land on file 4 (10 - 6), a
             // different goal, so mirrored lines are not equal. A goal on file 5 maps to itself,
             // which is why the next case keeps the test.
             EXPECT_EQ(d.op_test_mirror, &test_mirror_none);
             EXPECT_EQ(d.op_filter_mirror_move, &filter_mirror_move_none);
         }},
        {"royal goal on the centre file", [] { scond_flags = SC_KING_POS, king_goal_sq[0] = square_index(5, 1); },
         [] { EXPECT_EQ(d.op_test_mirror, &test_mirror); }},
        {"given move sequence: no mirror pruning", [] { given_moves_count = 1; },
         [] { EXPECT_EQ(d.op_filter_mirror_move, &filter_mirror_move_none); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's flags and pieces; without it rules would pile up and a later
        // row would test a mixture.
        SetUp();
        // Runs the rules and discards whatever they print to stderr. The call has to come before
        // init_dispatch, which reads the flags and piece data they set.
        stderr_of(c.rules);
        init_dispatch();
        c.expect();
    }
}

// Checks the members stored in the pieces themselves: built-in pieces first, then fairy codes
// bound by move kind. A piece has a leaper part and a rider part, filled independently.
TEST_F(Dispatch, PieceFieldsByMoveKind) {
    init_dispatch();
    const PIECE_INFO& fu = PIECE(PC_FU);  // a leaper
    EXPECT_EQ(fu.analyze_hi_leaper, &analyze_hi_leap);
    EXPECT_EQ(fu.test_yo_check_leaper, &test_yo_check_leap);
    EXPECT_EQ(fu.has_yo_move_leaper, &has_yo_move_leap);
    EXPECT_EQ(fu.gen_hi_retractions_leaper, &gen_hi_retractions_leap);
    // The unused half of a defined piece gets none functions rather than null pointers, so a loop
    // can call both parts without asking which kind it has.
    EXPECT_EQ(fu.analyze_hi_rider, &analyze_none);
    EXPECT_EQ(fu.test_hi_check_rider, &test_check_none);
    EXPECT_EQ(fu.has_yo_move_rider, &has_move_none);
    EXPECT_EQ(fu.has_hi_quiet_move_rider, &has_hi_quiet_move_none);
    EXPECT_EQ(fu.gen_yo_moves_rider, &gen_moves_none);
    EXPECT_EQ(fu.try_yo_moves_rider, &try_yo_moves_none);
    const PIECE_INFO& um = PIECE(PC_UM);  // both parts
    EXPECT_EQ(um.gen_hi_moves_leaper, &gen_hi_moves_leap);
    EXPECT_EQ(um.gen_hi_moves_rider, &gen_hi_moves_ride);
    EXPECT_EQ(um.has_yo_move_rider, &has_yo_move_ride);
    EXPECT_EQ(um.gen_yo_retractions_rider, &gen_yo_retractions_ride);
    // These two built-in codes look alike in having no analysis but differ in form: calling the
    // Pyramid's member is harmless, while the Pit's is null and must not be called.
    EXPECT_EQ(PIECE(PC_PD).analyze_hi_leaper, &analyze_none);  // the Pyramid gets the none members
    EXPECT_EQ(PIECE(PC_PT).analyze_hi_leaper, nullptr);         // the Pit none at all

    // The eight rows show that members are picked per operation, not as one set per kind. A siren
    // is analysed as a locust, because it captures like one, but takes the rider's quiet-move
    // test, because without a capture it slides. A locust moves by capturing, so its quiet test is
    // the none member.
    struct Case {
        const char* name;
        uint32_t mk;
        // In these rows has_yo_rider is the none member throughout and has_yo_leaper is a real one
        // just for the row with a plain leap, while the generators are still bound. A none member
        // in this field therefore does not mean the piece cannot move.
        PieceSquareOp analyze_leaper, analyze_rider, has_yo_leaper, has_yo_rider, try_hi_rider;
        PieceMoveOp quiet_hi_rider;
        // Retractions are narrower than forward moves: beyond the plain leap, the eagle is the one
        // kind here with a retraction member.
        PieceNodeOp gen_yo_rider, retract_hi_leaper, retract_hi_rider;
    } cases[] = {
        {"leap and grasshopper", B_MK_LEAP | B_MK_GRASSHOPPER, &analyze_hi_leap, &analyze_hi_grasshopper,
         &has_yo_move_leap, &has_move_none, &try_hi_moves_grasshopper, &has_hi_quiet_move_grasshopper,
         &gen_yo_moves_grasshopper, &gen_hi_retractions_leap, &gen_moves_none},
        {"lion", B_MK_LION, &analyze_hi_leap_cond, &analyze_none, &has_move_none, &has_move_none,
         &try_hi_moves_none, &has_hi_quiet_move_none, &gen_moves_none, &gen_moves_none, &gen_moves_none},
        {"rose", B_MK_ROSE, &analyze_none, &analyze_hi_ride_cond, &has_move_none, &has_move_none, &try_hi_moves_ride,
         &has_hi_quiet_move_ride, &gen_yo_moves_rose, &gen_moves_none, &gen_moves_none},
        {"locust", B_MK_LOCUST, &analyze_none, &analyze_hi_locust, &has_move_none, &has_move_none,
         &try_hi_moves_locust, &has_hi_quiet_move_none, &gen_yo_moves_locust, &gen_moves_none, &gen_moves_none},
        {"eagle", B_MK_EAGLE, &analyze_none, &analyze_hi_bird, &has_move_none, &has_move_none, &try_hi_moves_bird,
         &has_hi_quiet_move_bird, &gen_yo_moves_bird, &gen_moves_none, &gen_hi_retractions_bird},
        {"rose lion", B_MK_ROSELION, &analyze_none, &analyze_hi_pao, &has_move_none, &has_move_none,
         &try_hi_moves_lionhop, &has_hi_quiet_move_lionhop, &gen_yo_moves_lionhop, &gen_moves_none,
         &gen_moves_none},
        {"siren", B_MK_SIREN, &analyze_none, &analyze_hi_locust, &has_move_none, &has_move_none, &try_hi_moves_siren,
         &has_hi_quiet_move_ride, &gen_yo_moves_siren, &gen_moves_none, &gen_moves_none},
        {"Mao and equihopper", B_MK_MAO | B_MK_NONSTOP_EQUIHOP, &analyze_hi_mao, &analyze_hi_equihop, &has_move_none,
         &has_move_none, &try_hi_moves_equihop, &has_hi_quiet_move_equihop, &gen_yo_moves_equihop, &gen_moves_none,
         &gen_moves_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Binding has to precede init_dispatch, which turns the move kinds into members. F3 is
        // used so that F2 stays free for the unbound check at the end of the loop.
        bind_kinds(PC_F3, c.mk);
        init_dispatch();
        const PIECE_INFO& p = PIECE(PC_F3);
        EXPECT_EQ(p.analyze_hi_leaper, c.analyze_leaper);
        EXPECT_EQ(p.analyze_hi_rider, c.analyze_rider);
        EXPECT_EQ(p.has_yo_move_leaper, c.has_yo_leaper);
        EXPECT_EQ(p.has_yo_move_rider, c.has_yo_rider);
        EXPECT_EQ(p.try_hi_moves_rider, c.try_hi_rider);
        EXPECT_EQ(p.has_hi_quiet_move_rider, c.quiet_hi_rider);
        EXPECT_EQ(p.gen_yo_moves_rider, c.gen_yo_rider);
        EXPECT_EQ(p.gen_hi_retractions_leaper, c.retract_hi_leaper);
        EXPECT_EQ(p.gen_hi_retractions_rider, c.retract_hi_rider);
        // An undefined code keeps null pointers, not none functions, so a walk over the pieces
        // must skip undefined codes before calling their members.
        EXPECT_EQ(PIECE(PC_F2).analyze_hi_leaper, nullptr);  // an unbound code keeps no members
    }
}

// The result depends on the defined fairy pieces alone, so init_dispatch is not called. The length
// of a leap does not matter, but the step of a ride does: a ride by (2,2) gives 0 and one by (3,0)
// gives 1.
TEST_F(Dispatch, SpecialFairyKinds) {
    struct Case {
        const char* definition;
        int special;
    } cases[] = {
        {nullptr, 0},
        {"F1=KN", 0},          // a (1,2) leap
        {"F1=F*{+3+1}", 0},    // a long leap is not special
        {"F1=F*{+2+2R}", 0},   // rides within two squares
        {"F1=F*{+3+0R}", 1},   // a long ride
        {"F1=MA", 1},          // Mao
        {"F1=GH", 1},          // grasshopper
        {"F1=RS", 1},          // rose
        {"F1=OR", 1},          // Orphan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition ? c.definition : "none");
        // Removes the piece defined by the previous row; otherwise one special kind would make the
        // rows after it return 1 as well.
        SetUp();
        if (c.definition) {
            // Two checks in one: the inner one wants the definition accepted, the outer one wants
            // nothing printed. A definition that was refused would leave no fairy piece and let a
            // row expecting 0 pass for the wrong reason.
            ASSERT_EQ(stderr_of([&] { ASSERT_EQ(define(c.definition), 0); }), "");
        }
        EXPECT_EQ(has_special_fairy(), c.special);
    }
}

