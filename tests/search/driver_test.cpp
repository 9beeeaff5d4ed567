// Search driver, sequential search, progress tick and key polls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "app/interrupt.h"
#include "core/program.h"
#include "host/console.h"
#include "moves/line_rules.h"
#include "search/driver.h"
#include "search/line_filters.h"
#include "search/progress.h"
#include "support/fake_game.h"
#include "support/key_pipe.h"
#include "support/text_checks.h"

namespace {

using Path = FakeGame::Path;

// Exercises the search driver through its global settings and a hand-made game tree. A test lays
// out pieces, calls prepare with a stipulation and length, lists the playable moves, then runs the
// code and checks its output or the globals it leaves. Whole searches and keys that may end the
// run go through run_in_child, which hands back the output and exit code; ticks, display keys and
// rule checks run in the test's own process. Loops that build several problems call restart before
// each.
class SearchTest : public SearchFixture {
protected:
    // Held from SetUp to TearDown, so that a pipe is in place even in tests that type nothing;
    // tests with keys of their own open a second KeyPipe for one loop pass.
    std::unique_ptr<KeyPipe> no_keys;
    void SetUp() override {
        SearchFixture::SetUp();
        no_keys = std::make_unique<KeyPipe>("");
        // The keys end the run through the program's own handler, as main binds it.
        interrupt_handler = on_interrupt;
    }
    void TearDown() override {
        // The pipe goes before the base class takes down the rest of the fixture.
        no_keys.reset();
        SearchFixture::TearDown();
    }
    // Mate in 3 (no mate in 1) for an attacker with a silver on 33 and a gold in hand.
    void mate_in_three() {
        game.put(BB_HI, PC_GI, 3, 3);
        game.put(BB_YO, PC_OU, 5, 1);
        game.root.hi_hand[PC_KI] = 1;
    }
    // Lists the one line that mates: silver 33 to 42, king 51 to 61, gold dropped on 62. A search
    // without this call finds no move at the root, which is how the tests get a failing problem
    // from the same board.
    void mate_in_three_moves() {
        MOVE a = board_move(PC_GI, 3, 3, 4, 2), k = board_move(PC_OU, 5, 1, 6, 1);
        game.move_after({}, a);
        game.move_after({a}, k);
        game.mate_after({a, k}, drop_move(PC_KI, 6, 2));
    }
};

// ##3 from 1: the first pass fails, the second starts afresh and finds the mate.
TEST_F(SearchTest, SequentialPassesStartFromAFreshRoot) {
    mate_in_three();
    // The first pass is for 1 move and seq_last_moves ends the series at 3, so exactly the passes
    // 1 and 3 are due. The line of three plies is out of reach of the first.
    prepare(STIP_MATE, 1);
    seq_last_moves = 3;
    mate_in_three_moves();
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "1手検索\n\n")) << r.output;
    EXPECT_TRUE(has(r.output, "3手検索\n\n")) << r.output;
    // The verdict belongs to the whole series, so the failed pass for 1 move must not print it
    // once a later pass mates.
    EXPECT_FALSE(has(r.output, "不詰")) << r.output;
    EXPECT_TRUE(has(r.output, "検出解数：1  ")) << r.output;
    EXPECT_TRUE(has(r.output, "  検討完了\n")) << r.output;
}

TEST_F(SearchTest, SequentialSearchThatNeverMates) {
    mate_in_three();
    prepare(STIP_MATE, 1);
    // No moves are listed here, so both passes fail at the root. The missing text for 5 moves
    // shows that the series stops at its last length even without a solution.
    seq_last_moves = 3;
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_TRUE(has(r.output, "3手検索")) << r.output;
    EXPECT_FALSE(has(r.output, "5手検索")) << r.output;
    EXPECT_TRUE(has(r.output, "不詰\n\n")) << r.output;
    EXPECT_TRUE(has(r.output, "展開局面数：2  ")) << r.output;  // one root per pass
}

// With seq_last_moves left alone there is one search, hence no heading with a pass length. The
// case without a mate expands just the root, which gives the count of 1 position.
TEST_F(SearchTest, VerdictAndMemoryReport) {
    struct Case {
        bool mate;
        std::vector<const char*> present, absent;
    } cases[] = {
        {false, {"不詰\n\n", "展開局面数：1  検出解数：0", "  検討完了\n", "【メモリ使用状況】\nノードデータ：100,000（5MB）\n"},
         {"攻方逃れ局面データ", "手検索"}},
        {true, {"検出解数：1", "  検討完了\n"}, {"不詰"}},
    };
    for (const Case& c : cases) {
        restart();
        mate_in_three();
        prepare(STIP_MATE, 3);
        if (c.mate) mate_in_three_moves();
        ChildRun r = run_in_child([] { run_search(); });
        EXPECT_EQ(r.exit_code, 0);
        for (const char* p : c.present) EXPECT_TRUE(has(r.output, p)) << p << "\n" << r.output;
        for (const char* p : c.absent) EXPECT_FALSE(has(r.output, p)) << p << "\n" << r.output;
    }
}

// Every family has its root now: a helpmate without a line ends with its verdict.
TEST_F(SearchTest, HelpmateWithoutALineEndsWithItsVerdict) {
    // The game has no moves listed, so the attacker is stuck at the root of the helpmate.
    prepare(STIP_HELPMATE, 3);
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "不詰\n\n")) << r.output;
    EXPECT_TRUE(has(r.output, "  全検完了\n")) << r.output;
}

// The side that makes the last move fixes who starts. In # the attacker ends, so 3 starts with the
// attacker and 2 with the defender; in a selfmate the defender ends and the parity turns round. In
// the series kinds only the last move changes sides: SH of 2 is defender then attacker, while SS
// of 1 is the defender's single move.
TEST_F(SearchTest, SideToMoveFirst) {
    struct Case {
        uint32_t stip;
        unsigned n;
        bool attacker;
    } cases[] = {
        {STIP_MATE, 3, true}, {STIP_MATE, 2, false}, {STIP_SELFMATE, 2, true}, {STIP_SELFMATE, 3, false},
        {STIP_SH, 1, true},   {STIP_SH, 2, false},   {STIP_SER, 1, true},      {STIP_SS, 1, false},
    };
    for (const Case& c : cases) {
        stip_flags = c.stip;
        EXPECT_EQ(attacker_moves_first(c.n), c.attacker) << std::hex << c.stip << " " << c.n;
    }
}

// ---- keys ----

TEST_F(SearchTest, InterruptKeysEndTheRun) {
    // An ordinary key before ^C is passed over. ^C ends as signal 2 and ^Q as signal 3, both with
    // exit code 9, while a signal that is already pending ends the run without echoing a key. The
    // keys c, m and d do not stop poll_interrupt_keys from reaching a ^C behind them, and without
    // one it returns normally with exit code 0.
    struct Case {
        const char* keys;
        bool between_passes;  // poll_interrupt_keys instead of the search's poll
        bool signal;
        int counted;
        int exit_code;
        std::vector<const char*> present, absent;
    } cases[] = {
        {"a\x03", false, false, 5, 9, {"^C\n", "\n中断\n\n", "最終検索手順 (0)：", "シグナル受信 - 2\n"}, {"^Q"}},
        {"\x11", false, false, 5, 9, {"^Q\n", "中断", "【メモリ使用状況】", "シグナル受信 - 3\n"}, {}},
        {"\x03", false, false, 0, 9, {"シグナル受信 - 2\n"}, {"中断"}},
        {"", false, true, 5, 9, {"中断", "シグナル受信 - 2\n"}, {"^C"}},
        {"cmd\x03", true, false, 5, 9, {"^C\n", "中断"}, {}},
        {"cmdx", true, false, 5, 0, {}, {"中断"}},
    };
    for (const Case& c : cases) {
        restart();
        prepare(STIP_MATE, 3);
        // Ends the current line at its first position, so the report shows a last line of 0 moves.
        stack[1]->phase_flags = PF_LINE_END;
        start_time = clock_seconds();
        // The count decides whether there is anything to report: with 0 positions the run still
        // ends by signal, but without the interruption text.
        phase_count = c.counted;
        KeyPipe typed(c.keys);
        interrupt_signal_pending = c.signal;
        bool between = c.between_passes;
        ChildRun r = run_in_child([between] {
            if (between) poll_interrupt_keys();
            else poll_search_keys();
        });
        // Cleared after each case, so that in the next one only the typed keys can end the run.
        interrupt_signal_pending = 0;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.keys << r.output;
        for (const char* p : c.present) EXPECT_TRUE(has(r.output, p)) << p << "\n" << r.output;
        for (const char* p : c.absent) EXPECT_FALSE(has(r.output, p)) << p << "\n" << r.output;
    }
}

// A request by c or M also switches the periodic display on and sets the count to 5, which makes
// the display due at the next tick. The key d toggles: from off it turns on with the count at 5,
// from on it turns off and leaves the count alone.
TEST_F(SearchTest, DisplayKeys) {
    struct Case {
        const char* keys;
        uint8_t progress_before;
        uint8_t line_once, mate_once, progress;
        int display_count;
    } cases[] = {
        {"c", 0, 0xff, 0, 0xff, 5},
        {"M", 0, 0, 0xff, 0xff, 5},
        {"d", 0, 0, 0, 0xff, 5},
        {"D", 0xff, 0, 0, 0, 1},
        {"z", 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        show_line_once = show_mate_once = 0;
        show_progress = c.progress_before;
        // Starting from 1 tells a count left untouched from one set to 5.
        progress_display_count = 1;
        KeyPipe typed(c.keys);
        poll_search_keys();
        EXPECT_EQ(show_line_once, c.line_once) << c.keys;
        EXPECT_EQ(show_mate_once, c.mate_once) << c.keys;
        EXPECT_EQ(show_progress, c.progress) << c.keys;
        EXPECT_EQ(progress_display_count, c.display_count) << c.keys;
    }
    show_progress = 0;
}

// ---- the progress tick ----

// Runs the tick with stdout out of the way.
void quiet_tick() { capture_stdout(tick_progress); }

// The interval aims at about two seconds between ticks and moves in steps of 100000: a gap of 3
// seconds takes one step off, 0 or 1 adds one, and 2 keeps it. The next tick is then the old mark
// plus the new interval, so a gap of 1 second gives 500000 + 200000 = 700000.
TEST_F(SearchTest, TickAdaptsItsInterval) {
    struct Case {
        int seconds_since_last;
        int interval;
    } cases[] = {{3, 0}, {1, 200000}, {2, 100000}, {0, 200000}};
    prepare(STIP_MATE, 3);
    for (const Case& c : cases) {
        progress_interval = 100000;
        progress_next = 500000;
        // Puts the elapsed time at 100 seconds, so that a last report at 100 - 3 = 97 reads as a
        // gap of 3.
        start_time = clock_seconds() - 100;
        last_stats_time = 100 - c.seconds_since_last;
        quiet_tick();
        EXPECT_EQ(progress_interval, c.interval) << c.seconds_since_last;
        EXPECT_EQ(progress_next, 600000 + (c.interval - 100000)) << c.seconds_since_last;
        EXPECT_EQ(last_stats_time, elapsed_time);
    }
}

// A key asks for the display at the next tick: it runs once (the count starts
// again) and the request and the periodic display end. Under # nothing is shown.
TEST_F(SearchTest, RequestedLineDisplayRunsAtTheNextTick) {
    for (uint32_t stip : {STIP_HELPMATE, STIP_MATE}) {
        restart();
        prepare(stip, 3);
        stack[1]->phase_flags = PF_LINE_END;
        start_time = clock_seconds();
        KeyPipe typed("c");
        poll_search_keys();
        quiet_tick();
        // The key set the count to 5. The helpmate's tick shows the line and starts again from 0;
        // under # the count stays at 5, although the request flags are cleared all the same.
        EXPECT_EQ(progress_display_count, stip == STIP_HELPMATE ? 0 : 5);
        EXPECT_EQ(show_line_once, 0);
        EXPECT_EQ(show_progress, 0);
    }
}

// The statistics line carries whole millions of positions; the tick counter
// follows the positions only where they drive it.
TEST_F(SearchTest, MillionsCarry) {
    // Of 2500000 positions, 2 million move to the millions counter, 1 + 2 = 3, and 500000 remain.
    // In the helpmate the next tick must drop by the same 2 million, or it would lie 2100000
    // positions ahead instead of 100000.
    for (uint32_t stip : {STIP_MATE, STIP_HELPMATE}) {
        stip_flags = stip;
        phase_count = 2500000;
        phase_count_millions = 1;
        progress_next = 2600000;
        // The text itself is not checked; a temporary file takes it and disappears when closed.
        FILE* sink = tmpfile();
        print_stats_line(sink, -1);
        fclose(sink);
        EXPECT_EQ(phase_count, 500000);
        EXPECT_EQ(phase_count_millions, 3);
        EXPECT_EQ(progress_next, stip == STIP_MATE ? 2600000 : 600000) << std::hex << stip;
    }
}

// ---- goal, drop-mate rule, given moves, root comparisons ----

TEST_F(SearchTest, GoalTest) {
    const uint8_t sq11 = static_cast<uint8_t>(square_index(1, 1));
    struct Case {
        const char* name;
        uint32_t scond, stip;
        MOVE move;
        int ply;
        int result;
        bool no_escape;
        // A plain function pointer, so the lambdas in the table capture nothing and work out
        // square 11 again instead of using sq11.
        void (*adjust)(PHASE*);
    } cases[] = {
        {"gold drop", 0, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 1, false, nullptr},
        {"pawn drop", 0, STIP_MATE, drop_move(PC_FU, 5, 2), 3, 0, true, nullptr},
        {"pawn push", 0, STIP_MATE, board_move(PC_FU, 5, 3, 5, 2), 3, 1, false, nullptr},
        {"打歩: board move", SC_DROP_MATE, STIP_MATE, board_move(PC_FU, 5, 3, 5, 2), 3, 0, true, nullptr},
        {"打歩: pawn drop", SC_DROP_MATE, STIP_MATE, drop_move(PC_FU, 5, 2), 3, 1, false, nullptr},
        {"打歩可: pawn drop", SC_DROP_MATE_OK, STIP_MATE, drop_move(PC_FU, 5, 2), 3, 1, false, nullptr},
        {"stalemate goal", 0, STIP_HELPSTALE, drop_move(PC_FU, 5, 2), 3, 1, false, nullptr},
        {"ply 0", 0, STIP_MATE, drop_move(PC_KI, 5, 2), 0, 0, false, nullptr},
        {"exact, short", SC_EXACT, STIP_MATE, drop_move(PC_KI, 5, 2), 1, 0, false, nullptr},
        {"exact", SC_EXACT, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 1, false, nullptr},
        {"leftover", SC_NO_LEFTOVER, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 0, false,
         [](PHASE* p) { p->hi_hand[PC_FU] = 1; }},
        {"no leftover", SC_NO_LEFTOVER, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 1, false, nullptr},
        {"king on 11", SC_KING_POS, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 1, false,
         [](PHASE* p) { p->yo_ou_pos = static_cast<uint8_t>(square_index(1, 1)); }},
        {"king elsewhere", SC_KING_POS, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 0, false,
         [](PHASE* p) { p->yo_ou_pos = static_cast<uint8_t>(square_index(1, 2)); }},
        {"smoke, three pieces", SC_SMOKE, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 1, false,
         [](PHASE* p) { p->board[0] = p->board[1] = p->board[2] = BB_YO | PC_FU; }},
        {"smoke, four pieces", SC_SMOKE, STIP_MATE, drop_move(PC_KI, 5, 2), 3, 0, false,
         [](PHASE* p) { p->board[0] = p->board[1] = p->board[2] = p->board[3] = BB_YO | PC_FU; }},
    };
    // The drop-mate attribute is what makes the pawn's drop fail as a goal; the gold, left without
    // it, mates by a drop.
    set_attr(PC_FU, B_PA_NO_DROP_MATE | B_PA_PROMOTABLE);
    king_goal_sq[0] = sq11;
    // NOP after square 11 leaves it the one goal square, so a king on 12 misses the goal.
    king_goal_sq[1] = NOP;
    // Under the exact condition a mate at ply 1 is short of this limit and does not count, while
    // one at ply 3 does.
    move_limit = 3;
    for (const Case& c : cases) {
        scond_flags = c.scond;
        stip_flags = c.stip;
        PHASE p = phase_template;
        p.move = c.move;
        p.depth = static_cast<uint16_t>(c.ply);
        p.phase_flags = PF_YO_TO_MOVE;
        p.yo_ou_pos = NOP;
        // Runs last, so that a case can override the common setup, such as the king's square.
        if (c.adjust) c.adjust(&p);
        EXPECT_EQ(test_goal(&p), c.result) << c.name;
        // test_goal writes into the position's move: a mate refused by the drop-mate rule is
        // marked as having no escape, while one refused for length, leftover pieces, king square
        // or smoke is not. Each case therefore needs its own copy of the template.
        EXPECT_EQ((p.move.flag & MV_NO_ESCAPE) != 0, c.no_escape) << c.name;
    }
}

// A result of 1 lets the mate stand. By default only the pawn's drop is refused; SC_DROP_MATE
// turns this round and refuses the pawn's board move, and the other two conditions let the pawn's
// drop pass.
TEST_F(SearchTest, DropMateRuleTest) {
    struct Case {
        uint32_t scond;
        MOVE move;
        int result;
    } cases[] = {
        {0, drop_move(PC_FU, 5, 2), 0},
        {0, drop_move(PC_KI, 5, 2), 1},
        {SC_DROP_MATE, drop_move(PC_FU, 5, 2), 1},
        {SC_DROP_MATE, board_move(PC_FU, 5, 3, 5, 2), 0},
        {SC_DROP_MATE_OK, drop_move(PC_FU, 5, 2), 1},
        {SC_SIMPLE_DROP_MATE, drop_move(PC_FU, 5, 2), 1},
        {SC_SIMPLE_DROP_MATE, drop_move(PC_KI, 5, 2), 1},
    };
    set_attr(PC_FU, B_PA_NO_DROP_MATE);
    for (const Case& c : cases) {
        scond_flags = c.scond;
        PHASE p = phase_template;
        p.move = c.move;
        EXPECT_EQ(test_drop_mate_rule(&p), c.result) << c.scond << " " << int(c.move.pc);
    }
}

// Fields left at NO_PIECE or NOP match anything. A target of 103 stands for the whole of rank 3
// and an origin of 95 for the whole of file 5, which a drop cannot match because it has no origin.
// The wish to stay unpromoted fits only where promotion was possible: 54 to 53 does, 56 to 55 does
// not.
TEST_F(SearchTest, GivenMovePatterns) {
    auto pattern = [](uint8_t pc, uint8_t from, uint8_t to, uint16_t flag) {
        MOVE m = empty_move;
        m.pc = pc;
        m.from = from;
        m.to = to;
        m.flag = flag;
        return m;
    };
    auto sq = [](int f, int r) { return static_cast<uint8_t>(square_index(f, r)); };
    struct Case {
        const char* name;
        MOVE pattern, move;
        int fits;
    } cases[] = {
        {"any file of rank 3", pattern(NO_PIECE, NOP, 103, 0), board_move(PC_GI, 4, 4, 4, 3), 1},
        {"not rank 3", pattern(NO_PIECE, NOP, 103, 0), board_move(PC_GI, 4, 5, 4, 4), 0},
        {"from file 5", pattern(NO_PIECE, 95, NOP, 0), board_move(PC_GI, 5, 7, 4, 6), 1},
        {"not from file 5", pattern(NO_PIECE, 95, NOP, 0), board_move(PC_GI, 6, 7, 5, 6), 0},
        {"from file 5, a drop", pattern(NO_PIECE, 95, NOP, 0), drop_move(PC_GI, 5, 6), 0},
        {"同", pattern(NO_PIECE, NOP, NOP, GM_SAME), board_move(PC_GI, 4, 6, 5, 5), 1},
        {"not 同", pattern(NO_PIECE, NOP, NOP, GM_SAME), board_move(PC_GI, 4, 6, 4, 5), 0},
        {"drop", pattern(NO_PIECE, NOP, sq(5, 2), GM_DROP), drop_move(PC_KI, 5, 2), 1},
        {"drop wanted", pattern(NO_PIECE, NOP, sq(5, 2), GM_DROP), board_move(PC_KI, 5, 3, 5, 2), 0},
        {"wrong piece", pattern(PC_FU, NOP, NOP, 0), drop_move(PC_KI, 5, 2), 0},
        {"promotes", pattern(NO_PIECE, NOP, NOP, GM_PROMOTE), board_move(PC_FU, 5, 4, 5, 3), 0},
        {"stays unpromoted in the zone", pattern(NO_PIECE, NOP, NOP, GM_NO_PROMOTE), board_move(PC_FU, 5, 4, 5, 3), 1},
        {"unpromoted outside the zone", pattern(NO_PIECE, NOP, NOP, GM_NO_PROMOTE), board_move(PC_FU, 5, 6, 5, 5), 0},
    };
    set_attr(PC_FU, B_PA_PROMOTABLE);
    PHASE before = phase_template;
    // The move before went to 55, so 同 fits a move to 55 and not one to 45.
    before.move = board_move(PC_GI, 6, 6, 5, 5);
    static PHASE* line[3];
    line[0] = line[1] = &before;
    line[2] = nullptr;
    phase_stack = line;
    MOVE patterns[3];
    given_moves = patterns;
    for (const Case& c : cases) {
        // Patterns are looked up by the ply of the position tested, here 2, and the move before it
        // is found at ply 1 of the line.
        patterns[2] = c.pattern;
        PHASE p = phase_template;
        p.depth = 2;
        p.move = c.move;
        p.phase_flags = PF_YO_TO_MOVE;  // the attacker moved
        EXPECT_EQ(match_move_pattern(&p), c.fits) << c.name;
    }
    // The array is local to this test, so the global must not keep pointing at it.
    given_moves = nullptr;
}

// Each root square that has changed needs a move of its own to be restored. Squares 51 and 55 were
// emptied, and at ply 2 of 3 one move is left, too few for two squares; at ply 1 two are left and
// the root stays within reach.
TEST_F(SearchTest, RootComparisons) {
    PHASE root = phase_template;
    root.board[square_index(5, 1)] = BB_YO | PC_OU;
    root.board[square_index(5, 5)] = BB_HI | PC_GI;
    static PHASE* line[1];
    line[0] = &root;
    phase_stack = line;
    move_limit = 3;
    EXPECT_EQ(is_root_unreachable(&root), 0);
    PHASE p = root;
    p.depth = 2;
    p.board[square_index(5, 1)] = 0;
    p.board[square_index(5, 5)] = 0;
    p.board[square_index(4, 4)] = BB_HI | PC_GI;
    // Square 44 was empty at the root, so it counts among the 3 changed squares but not among the
    // 2 that must be filled again.
    EXPECT_EQ(count_changed_squares(&p), 3);
    EXPECT_EQ(is_root_unreachable(&p), 1);  // two root squares changed, one move left
    p.depth = 1;
    EXPECT_EQ(is_root_unreachable(&p), 0);
}

}  // namespace
