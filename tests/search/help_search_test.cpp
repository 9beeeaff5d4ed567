// Exhaustive depth-first search of the help, help-self, help-repetition and
// series families on hand-made game trees: the lines reported, the limit, the
// skip rules, the in-sequence table, the shortened series searches, the filters,
// the hints and the resumed walk; and helpmates solved through the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/console.h"
#include "search/help_search_fixture.h"
#include "support/key_pipe.h"
#include "support/program_run.h"

namespace {

using Lines = std::vector<std::string>;

using HelpSearch = HelpSearchFixture;

// Children are walked in list order, newest generated first.
TEST_F(HelpSearch, HelpmateReportsEveryLineThatMates) {
    helpmate_in_three();
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solutions(out), (Lines{"32金打 12玉<21 13金打 まで 3手", "32金打 11玉<21 22金打 まで 3手"})) << out;
    EXPECT_EQ(solution_count, 2);
    EXPECT_EQ(run_phase, 0);
    expect_clean();
}

// Once the limit is reached the walk returns through every level: the sibling
// 11玉 is not searched any more.
TEST_F(HelpSearch, LimitStopsTheWalk) {
    struct Case {
        int limit;
        size_t lines;
        int generated_at_ply2;
    } cases[] = {{1, 1, 2}, {2, 2, 3}, {10, 2, 3}};
    for (const Case& c : cases) {
        restart();
        helpmate_in_three();
        solution_limit = c.limit;
        std::string out = run(solve_hi_help);
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(solutions(out).size(), c.lines) << out;
        EXPECT_EQ(gen_calls[2], c.generated_at_ply2);
        expect_clean();
    }
}

// Without a defender royal a helpmate node ends before generating, unless a rule
// lets the attacker play without check.
TEST_F(HelpSearch, NoDefenderRoyal) {
    struct Case {
        uint32_t scond;
        int generated;
    } cases[] = {{0, 0}, {SC_NON_CHECK, 1}, {SC_CHECK_OPTIONAL, 1}};
    for (const Case& c : cases) {
        restart();
        game.root.hi_hand[PC_KI] = 1;
        prepare_search(STIP_HELPMATE, 3);
        scond_flags = c.scond;
        add({}, A, QUIET);
        std::string out = run(solve_hi_help);
        EXPECT_EQ(gen_calls[0], c.generated) << std::hex << c.scond;
        EXPECT_TRUE(solutions(out).empty());
        expect_clean();
    }
}

// H=: a quiet move before the last is walked only when it stalemates at once
// (then it is a short solution); the last move may be quiet.
TEST_F(HelpSearch, HelpStalemate) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 3;
    prepare_search(STIP_HELPSTALE, 3);
    const MOVE C = gold_drop(3, 2), S = gold_drop(5, 5), T = gold_drop(6, 6), c1 = king_move(2, 1, 1, 1);
    add({}, C, YO_CHECK);
    add({}, S, QUIET, false, true);
    add({}, T, QUIET);
    add({C}, c1, QUIET);
    add({C, c1}, gold_drop(3, 1), QUIET, false, true);
    add({C, c1}, gold_drop(2, 2), YO_CHECK, false, true);  // stalemated but in check
    add({T}, c1, QUIET);
    add({T, c1}, gold_drop(4, 4), QUIET, false, true);
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solutions(out), (Lines{"55金打 まで 1手", "32金打 11玉<21 31金打 まで 3手"})) << out;
    EXPECT_TRUE(has(out, "早詰\n55金打")) << out;
    expect_clean();
}

// 非王手: a check before the last move is never walked; one that mates at once is
// a short solution.
TEST_F(HelpSearch, NonCheckWalksOnlyQuietMovesBeforeTheLast) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 3;
    prepare_search(STIP_HELPMATE, 3);
    scond_flags = SC_NON_CHECK;
    const MOVE K = gold_drop(3, 2), E = gold_drop(2, 2), P = gold_drop(5, 5);
    add({}, K, YO_CHECK);
    add({}, E, YO_CHECK, true);
    add({}, P, QUIET);
    add({K}, a1, QUIET);
    add({K, a1}, gold_drop(1, 2), YO_CHECK, true);
    add({P}, a1, QUIET);
    add({P, a1}, gold_drop(2, 2), YO_CHECK, true);
    add({P, a1}, gold_drop(6, 6), QUIET);
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solutions(out), (Lines{"22金打 まで 1手", "55金打 11玉<21 22金打 まで 3手"})) << out;
    expect_clean();
}

// A position already on the line is dropped through the in-sequence table.
TEST_F(HelpSearch, RepetitionOnTheLineIsDropped) {
    struct Case {
        uint32_t opts;
        size_t lines;
    } cases[] = {{SO_MHE_STORE | SO_MYE_STORE, 0}, {0, 1}};
    for (const Case& c : cases) {
        restart();
        return_to_ply1();
        search_opts = c.opts;
        std::string out = run(solve_hi_help);
        SCOPED_TRACE(c.opts);
        EXPECT_EQ(solutions(out).size(), c.lines) << out;
        expect_clean();
    }
}

// HS#: the defender's last move is made with the checking adders (only checks can
// mate the attacker); under ヘルプセルフ every reply is generated and must mate.
TEST_F(HelpSearch, HelpSelfmateLastDefenderMove) {
    struct Case {
        uint32_t fcond;
        size_t lines;
        int positions;
    } cases[] = {{0, 1, 3}, {FC_HELPSELF, 0, 4}};
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.put(BB_HI, PC_OU, 9, 9);
        game.root.hi_hand[PC_KI] = 1;
        prepare_search(STIP_HELPSELFMATE, 2);
        fcond_flags = c.fcond;
        add({}, A, YO_CHECK);
        add({A}, a1, HI_CHECK, true);
        add({A}, b1, QUIET);
        std::string out = run(solve_hi_helpself);
        SCOPED_TRACE(c.fcond);
        EXPECT_EQ(solutions(out).size(), c.lines) << out;
        EXPECT_EQ(phase_count, c.positions);
        expect_clean();
    }
    EXPECT_EQ(fcond_flags, FC_HELPSELF);
}

// SS# wants every defender reply to mate and reports each; SHS# reports the
// replies that mate. A reply without check refutes SS# as well.
TEST_F(HelpSearch, SeriesSelfmateReplies) {
    for (const SeriesSelfCase& c : series_self_cases()) {
        for (uint32_t stip : {STIP_SS, STIP_SHS}) {
            restart();
            series_self_tree(stip, c);
            std::string out = run(solve_hi_series_self);
            SCOPED_TRACE(std::string(c.name) + (stip == STIP_SS ? " SS#" : " SHS#"));
            Lines lines = solutions(out);
            EXPECT_EQ(lines.size(), stip == STIP_SS ? c.ss : c.shs) << out;
            if (!lines.empty()) {
                EXPECT_EQ(lines.back(), "55金打 66金打 11玉<21 まで 2+1手");
            }
            expect_clean();
        }
    }
}

// Ser-#: a check before the last move ends the series; it is a short solution
// when it mates at once (not searched under NSMT).
TEST_F(HelpSearch, SeriesMateChecksEndTheSeries) {
    struct Case {
        uint32_t hints;
        Lines lines;
    } cases[] = {
        {0, {"55金打 66金打 22金打 まで 2+1手", "32金打 まで 0+1手"}},
        {HINT_NSMT, {"55金打 66金打 22金打 まで 2+1手"}},
    };
    for (const Case& c : cases) {
        restart();
        series_mate_in_three(c.hints);
        add({sc2}, sq2, QUIET);
        add({sc2, sq2}, gold_drop(1, 2), YO_CHECK, true);  // behind a check: never reached
        std::string out = run(solve_hi_series);
        SCOPED_TRACE(c.hints);
        EXPECT_EQ(solutions(out), c.lines) << out;
        if (c.hints == 0) {
            EXPECT_TRUE(has(out, "早詰\n32金打")) << out;
        }
        expect_full_limit(3);
        expect_clean();
    }
}

// SH#: before each defender move is continued, a shortened search asks whether
// the attacker mates at once; a defender move that checks ends the series.
TEST_F(HelpSearch, SeriesHelpmateProbesEachDefenderMove) {
    // The mates behind d1 (already mated) and d2 (a check) are never reached.
    series_helpmate_in_three(true);
    std::string out = run(solve_yo_series);
    EXPECT_EQ(solutions(out), (Lines{"22玉<21 23玉<22 24金打 まで 2+1手", "11玉<21 22金打 まで 1+1手"})) << out;
    EXPECT_TRUE(has(out, "早詰\n11玉<21")) << out;
    expect_clean();
}

// H@: a return to the root position before the last ply is a solution that ends
// its line.
TEST_F(HelpSearch, HelpRepetitionReturnsEarly) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.put(BB_HI, PC_KI, 4, 2);
    prepare_search(STIP_HELPREP, 6);
    const MOVE g1 = board_move(PC_KI, 4, 2, 3, 2), k1 = king_move(2, 1, 1, 1);
    const MOVE g2 = board_move(PC_KI, 3, 2, 4, 2), k2 = king_move(1, 1, 2, 1);
    add({}, g1, YO_CHECK);
    add({g1}, k1, QUIET);
    add({g1, k1}, g2, YO_CHECK);
    add({g1, k1, g2}, k2, QUIET);
    std::string out = run(solve_hi_helpself);
    EXPECT_EQ(solutions(out), (Lines{"32金<42 11玉<21 42金<32 21玉<11 まで 4手"})) << out;
    EXPECT_EQ(gen_calls[4], 0);
    expect_clean();
}

// 煙: with two attacker moves left the defender may keep three board pieces,
// not four.
TEST_F(HelpSearch, SmokeDropsLinesWithTooManyDefenderPieces) {
    struct Case {
        int pawns;
        int walked;
    } cases[] = {{2, 1}, {3, 0}};
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        for (int i = 0; i < c.pawns; ++i) game.put(BB_YO, PC_FU, 9 - i, 3);
        game.root.hi_hand[PC_KI] = 1;
        prepare_search(STIP_HELPMATE, 5);
        scond_flags = SC_SMOKE;
        add({}, A, YO_CHECK);
        run(solve_hi_help);
        EXPECT_EQ(gen_calls[1], c.walked) << c.pawns;
        expect_clean();
    }
}

// 打歩: two plies before the end the attacker must still hold a pawn (or have just
// dropped one), and no other move may mate.
TEST_F(HelpSearch, DropMateRuleTwoPliesBeforeTheEnd) {
    struct Case {
        const char* name;
        int golds, pawns;
        MOVE move;
        bool mates;
        int walked;
    } cases[] = {
        {"a pawn kept", 1, 1, gold_drop(3, 2), false, 1},
        {"no pawn left", 1, 0, gold_drop(3, 2), false, 0},
        {"the pawn dropped", 0, 1, drop_move(PC_FU, 2, 2), false, 1},
        {"a gold mates", 1, 1, gold_drop(3, 2), true, 0},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = static_cast<int16_t>(c.golds);
        game.root.hi_hand[PC_FU] = static_cast<int16_t>(c.pawns);
        prepare_search(STIP_HELPMATE, 3);
        scond_flags = SC_DROP_MATE;
        add({}, c.move, YO_CHECK, c.mates);
        run(solve_hi_help);
        EXPECT_EQ(gen_calls[1], c.walked) << c.name;
        expect_clean();
    }
}

// HPC prunes at every ply without a window, only near the end with one.
TEST_F(HelpSearch, HpcWindow) {
    struct Case {
        uint16_t window;
        int walked;
        uint64_t cut;
    } cases[] = {{0, 0, 1}, {1, 1, 0}};
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.put(BB_HI, PC_OU, 9, 9);
        game.put(BB_HI, PC_KI, 5, 5);
        game.put(BB_HI, PC_KI, 6, 6);
        game.root.hi_hand[PC_KI] = 1;
        prepare_search(STIP_HELPSELFMATE, 4);
        hint_flags = HINT_HPC;
        hpc_margin = 0;
        hpc_window = c.window;
        add({}, A, YO_CHECK);
        add({A}, a1, QUIET);
        run(solve_hi_helpself);
        EXPECT_EQ(gen_calls[2], c.walked) << c.window;
        EXPECT_EQ(hpc_fail_count, c.cut);
        expect_clean();
    }
}

// HHPC: more golds in hand than attacker moves left; DSQC: more squares changed
// than moves left, checked at the defender's node.
TEST_F(HelpSearch, HandAndChangedSquareHints) {
    struct Case {
        const char* name;
        uint32_t hint;
        int golds;
        uint16_t td;
        int ply;
        int walked;
        uint64_t* counter;
    } cases[] = {
        {"HHPC, three golds", HINT_HHPC, 3, 0, 1, 0, &hhpc_fail_count},
        {"HHPC, two golds", HINT_HHPC, 2, 0, 1, 1, &hhpc_fail_count},
        {"DSQC in reach", HINT_DSQC, 3, 2, 3, 0, &dsqc_fail_count},
        {"DSQC out of reach", HINT_DSQC, 3, 1, 3, 1, &dsqc_fail_count},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = static_cast<int16_t>(c.golds);
        prepare_search(STIP_HELPMATE, c.ply == 1 ? 3 : 5);
        hint_flags = c.hint;
        dsqc_margin = 0;
        dsqc_td = c.td;
        add({}, A, YO_CHECK);
        add({A}, a1, QUIET);
        add({A, a1}, gold_drop(2, 2), YO_CHECK);
        run(solve_hi_help);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gen_calls[c.ply], c.walked);
        EXPECT_EQ(*c.counter, static_cast<uint64_t>(1 - c.walked));
        expect_clean();
    }
}

// A resumed walk follows the saved line, then goes on with the siblings after it;
// those before it were searched before the interruption.
TEST_F(HelpSearch, ResumedWalkFollowsTheSavedLine) {
    helpmate_in_three();
    resume_requested = 0xff;
    line_moves[1] = A;
    line_moves[2] = a1;
    line_moves[3] = empty_move;
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solutions(out), (Lines{"32金打 11玉<21 22金打 まで 3手"})) << out;
    EXPECT_EQ(resume_requested, 0);
    EXPECT_EQ(gen_calls[2], 1);
    expect_clean();
}

// ヘルプセルフ in H#1: the attacker's every move must mate; a quiet move is never
// a mate, whatever the mate scan says of the defender.
TEST_F(HelpSearch, HelpSelfNeedsEveryAttackerMoveToMate) {
    const MOVE m1 = gold_drop(3, 2), m2 = gold_drop(2, 2), miss = gold_drop(1, 2), quiet = gold_drop(5, 5);
    struct Case {
        const char* name;
        std::vector<ChildMove> extra;
        size_t lines;
    } cases[] = {
        {"both checks mate", {}, 2},
        {"a quiet move does not", {{quiet, QUIET, false}}, 0},
        {"a check does not", {{miss, YO_CHECK, false}}, 0},
        {"a quiet move leaves no reply", {{quiet, QUIET, true}}, 0},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = 1;
        prepare_search(STIP_HELPMATE, 1);
        fcond_flags = FC_HELPSELF;
        add({}, m1, YO_CHECK, true);
        add({}, m2, YO_CHECK, true);
        for (const ChildMove& e : c.extra) add({}, e.move, e.chk, e.mated);
        std::string out = run(solve_hi_help);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solutions(out).size(), c.lines) << out;
        EXPECT_EQ(fcond_flags, FC_HELPSELF);
        expect_clean();
    }
}

// SH=: the attacker's single move stalemates, so it gives no check.
TEST_F(HelpSearch, SeriesHelpStalemateEndsWithAQuietMove) {
    for (uint32_t opts : {SO_MHE_STORE | SO_MYE_STORE, SO_WFS}) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = 1;
        prepare_search(STIP_SH_STALE, 2, true);
        search_opts = opts;
        game.sides = "yh";
        const MOVE d = king_move(2, 1, 1, 1);
        add({}, d, QUIET);
        add({d}, gold_drop(3, 3), QUIET, false, true);
        std::string out = run(solve_yo_series);
        SCOPED_TRACE(opts);
        EXPECT_EQ(solution_ends(out), (Lines{"33金打 まで 1+1手"})) << out;
        expect_clean();
    }
}

// A filter's mate scan runs with the child on the line, for every child.
TEST_F(HelpSearch, FilterScansSeeTheirChildOnTheLine) {
    static int scans, misplaced;
    scans = misplaced = 0;
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 2;
    game.root.hi_hand[PC_FU] = 1;
    prepare_search(STIP_HELPMATE, 3);
    scond_flags = SC_DROP_MATE;
    dispatch.op_is_yo_mated = [](PHASE* p) {
        ++scans;
        if (phase_stack[p->depth] != p || phase_stack[p->depth + 1] != nullptr) ++misplaced;
        return 0;
    };
    add({}, gold_drop(3, 2), YO_CHECK);
    add({}, gold_drop(2, 2), YO_CHECK);
    run(solve_hi_help);
    EXPECT_GE(scans, 2);
    EXPECT_EQ(misplaced, 0);
    expect_clean();
}

// Reports of several replies at once stop at the limit too.
TEST_F(HelpSearch, SeriesSelfmateRepliesStopAtTheLimit) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.put(BB_HI, PC_OU, 9, 9);
    game.root.hi_hand[PC_KI] = 1;
    prepare_search(STIP_SS, 2);
    solution_limit = 1;
    game.sides = "hy";
    const MOVE q = gold_drop(5, 5);
    add({}, q, QUIET);
    add({q}, king_move(2, 1, 1, 1), HI_CHECK, true);
    add({q}, king_move(2, 1, 1, 2), HI_CHECK, true);
    std::string out = run(solve_hi_series_self);
    EXPECT_EQ(solutions(out).size(), 1u) << out;
    expect_clean();
}

// ヘルプセルフ: an early stalemate is reported once, by the help-self step.
TEST_F(HelpSearch, HelpSelfEarlyGoalReportedOnce) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 1;
    prepare_search(STIP_HELPSTALE, 3);
    fcond_flags = FC_HELPSELF;
    add({}, gold_drop(5, 5), QUIET, false, true);
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solutions(out), (Lines{"55金打 まで 1手"})) << out;
    expect_clean();
}

// Republican: a royal already on the board is not placed again, and the
// position keeps it.
TEST_F(HelpSearch, RepublicanPlacesOnlyAMissingRoyal) {
    game.put(BB_YO, PC_OU, 2, 1);
    prepare_search(STIP_HELPMATE, 1);
    fcond_flags = FC_REPUBLICAN;
    PHASE before = *phase_stack[0];
    EXPECT_EQ(test_republican_yo_goal(phase_stack[0]), 0);
    EXPECT_EQ(phase_stack[0]->yo_ou_pos, square_index(2, 1));
    EXPECT_EQ(std::memcmp(phase_stack[0]->board, before.board, BOARD_SIZE), 0);
    EXPECT_EQ(solution_count, 0);
}

// Under the drop-mate rules the last attacker move is generated as drops only,
// except under 強欲 or 禁欲, whose filters must see every move.
TEST_F(HelpSearch, LastMoveDropsUnderTheDropMateRules) {
    struct Case {
        uint32_t scond, opts;
        int final_drops;
    } cases[] = {
        {SC_DROP_MATE, SO_MHE_STORE | SO_MYE_STORE, 1},
        {SC_DROP_MATE | SC_GREEDY, SO_MHE_STORE | SO_MYE_STORE, 0},
        {SC_DROP_MATE, SO_WFS, 1},
        {SC_DROP_MATE | SC_GREEDY, SO_WFS, 0},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_FU] = 1;
        prepare_search(STIP_HELPMATE, 1);
        scond_flags = c.scond;
        search_opts = c.opts;
        add({}, drop_move(PC_FU, 2, 2), YO_CHECK, true);
        run(solve_hi_help);
        EXPECT_EQ(final_drop_calls, c.final_drops) << std::hex << c.scond << " " << c.opts;
        expect_clean();
    }
}

// ##3 through the search driver: the pass with one move finds nothing, the pass
// with three starts again from the root and finds the mate.
TEST_F(HelpSearch, SequentialPassesThroughTheDriver) {
    KeyPipe no_keys;  // nothing typed
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 3;
    prepare_search(STIP_HELPMATE, 1);
    seq_first_moves = 1;
    seq_last_moves = 5;
    add({}, A, YO_CHECK);
    add({A}, a1, QUIET);
    add({A, a1}, gold_drop(2, 2), YO_CHECK, true);
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "1手検索\n\n")) << r.output;
    EXPECT_TRUE(has(r.output, "3手検索\n\n")) << r.output;
    EXPECT_FALSE(has(r.output, "5手検索")) << r.output;
    EXPECT_TRUE(has(r.output, "32金打 11玉<21 22金打 まで 3手")) << r.output;
    EXPECT_TRUE(has(r.output, "  全検完了\n")) << r.output;
}

// ---- through the program ----

struct ProgramCase {
    const char* file;
    std::vector<std::string> present, absent;
};

void run_program_cases(const std::vector<ProgramCase>& cases) {
    for (const ProgramCase& c : cases) {
        PtyResult r = run_zorp({problem_file(c.file)});
        std::string out = lf_text(r.output);
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << out;
        expect_parts(out, c.present, c.absent);
    }
}

TEST(HelpSolve, HelpmatesThroughTheProgram) {
    run_program_cases({
        {"help1.txt", {"22金打 まで 1手", "検出解数：1", "  全検完了\n"}, {"不詰"}},
        {"help1_two.txt", {"12金打 まで 1手", "22金打 まで 1手", "検出解数：2", "  全検完了\n"}, {"不詰"}},
        {"help1_limit.txt", {"検出解数：1", "  余詰打切\n", "解数が指定された上限に達しました"}, {"検出解数：2"}},
        {"help3.txt", {"32金<42 11玉<21 22金打 まで 3手", "検出解数：1", "  全検完了\n"}, {"不詰"}},
        {"help3_sequential.txt", {"1手検索\n\n", "3手検索\n\n", "32金<42 11玉<21 22金打 まで 3手", "  全検完了\n"},
         {"5手検索"}},
        {"help3_no_mate_in_one.txt", {"不詰\n\n", "  全検完了\n"}, {"まで"}},
    });
}

}  // namespace
