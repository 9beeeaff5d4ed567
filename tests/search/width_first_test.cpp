// Width-first search: the level tables, the levels of the helpmate, help-self
// and series families on hand-made trees, transpositions, the stop after the
// first ply with a solution, the series probes and the solution limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/help_search_fixture.h"
#include "support/program_run.h"

namespace {

using Lines = std::vector<std::string>;

class Wfs : public HelpSearchFixture {
protected:
    void SetUp() override {
        HelpSearchFixture::SetUp();
        search_opts = SO_WFS;
    }
};

TEST_F(Wfs, LevelTables) {
    // Keys 7/1 and 6/0 share a bucket.
    NODE* first = keyed_node(7, 1, 3);
    NODE* twin = keyed_node(7, 1, 3);
    NODE* neighbour = keyed_node(6, 0, 3);
    EXPECT_EQ(wfs_insert_hi(first), 0);
    EXPECT_EQ(wfs_insert_hi(twin), -1);
    EXPECT_TRUE(twin->status & NS_LINKED);
    EXPECT_EQ(twin->PR_NO, node_index(first));
    EXPECT_EQ(wfs_insert_hi(keyed_node(7, 1, 5)), -2);
    EXPECT_EQ(wfs_insert_hi(neighbour), 0);
    EXPECT_EQ(wfs_insert_yo(keyed_node(7, 1, 5)), 0);  // the other table knows nothing of first

    wfs_unlink_hi(neighbour);
    EXPECT_EQ(wfs_insert_hi(keyed_node(6, 0, 5)), 0);   // neighbour is gone
    EXPECT_EQ(wfs_insert_hi(keyed_node(7, 1, 3)), -1);  // first is still found behind the new head

    // Freeing the level of first and twin takes first out; the rest stays.
    first->sibling = node_index(twin);
    wfs_free_level_hi(first);
    EXPECT_EQ(wfs_insert_hi(keyed_node(7, 1, 9)), 0);
    EXPECT_EQ(wfs_insert_hi(keyed_node(6, 0, 9)), -2);
}

TEST_F(Wfs, HelpmatePrintsTheMatesOfTheLastLevel) {
    helpmate_in_three();
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solution_ends(out), (Lines{"13金打 まで 3手", "22金打 まで 3手"})) << out;
    EXPECT_EQ(solution_count, 2);
    EXPECT_EQ(run_phase, 0);
    expect_clean();
}

// At the limit the level returns at once and frees what it had built.
TEST_F(Wfs, LimitStopsInTheMiddleOfALevel) {
    helpmate_in_three();
    solution_limit = 1;
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solution_ends(out), (Lines{"13金打 まで 3手"})) << out;
    expect_clean();
}

// One position reached at ply 3 by two move orders is expanded once.
TEST_F(Wfs, TranspositionAtTheSamePlyIsSearchedOnce) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 3;
    prepare_search(STIP_HELPMATE, 5);
    const MOVE g32 = gold_drop(3, 2), g33 = gold_drop(3, 3), k = king_move(2, 1, 1, 1);
    add({}, g32, YO_CHECK);
    add({}, g33, YO_CHECK);
    add({g32}, k, QUIET);
    add({g33}, k, QUIET);
    add({g32, k}, g33, YO_CHECK);
    add({g33, k}, g32, YO_CHECK);
    run(solve_hi_help);
    EXPECT_EQ(gen_calls[3], 1);
    expect_clean();
}

// The position of ply 1 reached again at ply 5 is dropped.
TEST_F(Wfs, PositionOfAnEarlierPlyIsDropped) {
    return_to_ply1();
    std::string out = run(solve_hi_help);
    EXPECT_TRUE(solutions(out).empty()) << out;
    expect_clean();
}

// A mate at ply 1 settles the search: no longer line is printed after it.
TEST_F(Wfs, NoDeeperThanTheFirstSolution) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 3;
    prepare_search(STIP_HELPMATE, 3);
    const MOVE A = gold_drop(3, 2), E = gold_drop(2, 2), a1 = king_move(2, 1, 1, 1);
    add({}, A, YO_CHECK);
    add({}, E, YO_CHECK, true);
    add({A}, a1, QUIET);
    add({A, a1}, gold_drop(2, 2), YO_CHECK, true);
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solution_ends(out), (Lines{"22金打 まで 1手"})) << out;
    EXPECT_EQ(gen_calls[2], 0);
    expect_clean();
}

// A mate before the last ply that misses the goal (a pawn drop) is no solution,
// and its node leaves the level table although its key was changed.
TEST_F(Wfs, MateThatMissesTheGoal) {
    game.put(BB_YO, PC_OU, 2, 1);
    game.root.hi_hand[PC_KI] = 3;
    game.root.hi_hand[PC_FU] = 1;
    prepare_search(STIP_HELPMATE, 3);
    const MOVE A = gold_drop(3, 2), P = drop_move(PC_FU, 2, 2), a1 = king_move(2, 1, 1, 1);
    add({}, A, YO_CHECK);
    add({}, P, YO_CHECK, true);
    add({A}, a1, QUIET);
    add({A, a1}, gold_drop(2, 2), YO_CHECK, true);
    std::string out = run(solve_hi_help);
    EXPECT_EQ(solution_ends(out), (Lines{"22金打 まで 3手"})) << out;
    expect_clean();
}

// Ser-#: the checks of a level are tried at once as short mates; a short mate
// stops the quiet moves of the same level.
TEST_F(Wfs, SeriesMateChecksAreShortSearches) {
    struct Case {
        uint32_t hints;
        Lines ends;
    } cases[] = {
        {0, {"32金打 まで 0+1手"}},
        {HINT_NSMT, {"22金打 まで 2+1手"}},
    };
    for (const Case& c : cases) {
        restart();
        search_opts = SO_WFS;
        series_mate_in_three(c.hints);
        std::string out = run(solve_hi_series);
        SCOPED_TRACE(c.hints);
        EXPECT_EQ(solution_ends(out), c.ends) << out;
        if (c.hints == 0) {
            EXPECT_TRUE(has(out, "早詰\n")) << out;
        }
        expect_full_limit(3);
        expect_clean();
    }
}

// SH#: the attacker's immediate mate is tried first on the whole level; when it
// prints, the defender's series goes no further. A check on the attacker ends it.
TEST_F(Wfs, SeriesHelpmateProbe) {
    for (bool short_mate : {true, false}) {
        restart();
        search_opts = SO_WFS;
        series_helpmate_in_three(short_mate);
        std::string out = run(solve_yo_series);
        SCOPED_TRACE(short_mate);
        Lines expected = short_mate ? Lines{"22金打 まで 1+1手"} : Lines{"24金打 まで 2+1手", "13金打 まで 2+1手"};
        EXPECT_EQ(solution_ends(out), expected) << out;
        expect_clean();
    }
}

// SS# wants every defender reply to mate, SHS# one.
TEST_F(Wfs, SeriesSelfmateReplies) {
    for (const SeriesSelfCase& c : series_self_cases()) {
        for (uint32_t stip : {STIP_SS, STIP_SHS}) {
            restart();
            search_opts = SO_WFS;
            series_self_tree(stip, c);
            std::string out = run(solve_hi_series_self);
            SCOPED_TRACE(std::string(c.name) + (stip == STIP_SS ? " SS#" : " SHS#"));
            EXPECT_EQ(solutions(out).size(), stip == STIP_SS ? c.ss : c.shs) << out;
            expect_clean();
        }
    }
}

// HS# with the defender first: YMSPA keeps the replies of the root, which has no
// last move; a defender node without moves is no goal, whatever the attacker's
// position would be.
TEST_F(Wfs, HelpSelfmateDefenderLevels) {
    struct Case {
        const char* name;
        uint32_t stip, hints;
        bool reply;
        size_t lines;
    } cases[] = {
        {"YMSPA at the root", STIP_HELPSELFMATE, HINT_YMSPA, true, 1},
        {"no defender move", STIP_HELPSELFSTALE, 0, false, 0},
    };
    for (const Case& c : cases) {
        restart();
        search_opts = SO_WFS;
        game.put(BB_YO, PC_OU, 2, 1);
        game.put(BB_HI, PC_OU, 9, 9);
        prepare_search(c.stip, 1, true);
        hint_flags = c.hints;
        if (c.reply) add({}, king_move(2, 1, 1, 1), HI_CHECK, true);
        else game.at({}).stalemated = true;
        std::string out = run(solve_yo_helpself);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solutions(out).size(), c.lines) << out;
        expect_clean();
    }
}

TEST(WfsSolve, HelpmateThroughTheProgram) {
    PtyResult r = run_zorp({problem_file("help3_wfs.txt")});
    std::string out = lf_text(r.output);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << out;
    EXPECT_TRUE(has(out, "32金<42 11玉<21 22金打 まで 3手")) << out;
    EXPECT_TRUE(has(out, "検出解数：1")) << out;
    EXPECT_TRUE(has(out, "  全検完了\n")) << out;
    EXPECT_FALSE(has(out, "攻方逃れ局面データ")) << out;
}

}  // namespace
