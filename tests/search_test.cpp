// Search driver, sequential search, progress tick and key polls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "console.h"
#include "dfpns.h"
#include "fake_game.h"
#include "search.h"

namespace {

using Path = FakeGame::Path;

// Keys typed into a pipe that stands in for the terminal.
struct TypedKeys {
    // Read end, then write end. The write end stays open for the object's lifetime, so once the
    // keys are used up a reader finds an empty pipe, not end of file.
    int fd[2];
    int saved;
    explicit TypedKeys(const std::string& keys) {
        EXPECT_EQ(pipe(fd), 0);
        saved = console_in;
        console_in = fd[0];
        EXPECT_EQ(write(fd[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Puts back the descriptor found at construction, so nested objects must end in reverse order,
    // as scopes ensure.
    ~TypedKeys() {
        console_in = saved;
        close(fd[0]);
        close(fd[1]);
    }
};

// Keeps an empty pipe under every test so that key polls never touch the real terminal. restart()
// reaches these overrides through virtual calls, so it renews the pipe too.
class SearchTest : public SearchFixture {
protected:
    std::unique_ptr<TypedKeys> no_keys;
    void SetUp() override {
        SearchFixture::SetUp();
        no_keys = std::make_unique<TypedKeys>("");
    }
    void TearDown() override {
        no_keys.reset();
        SearchFixture::TearDown();
    }
    // Mate in 3 (no mate in 1) for an attacker with a silver on 33 and a gold in hand.
    void mate_in_three() {
        // Only the root is filled, with no moves listed, so by itself it leaves the attacker
        // without a move. Call it before prepare, which analyzes and hashes the root.
        game.put(BB_HI, PC_GI, 3, 3);
        game.put(BB_YO, PC_OU, 5, 1);
        game.root.hi_hand[PC_KI] = 1;
    }
    // Silver 33 to 42 with check, king 51 to 61, gold dropped on 62 mates. The generators look the
    // entries up during the search, so this may follow prepare.
    void mate_in_three_moves() {
        MOVE a = board_move(PC_GI, 3, 3, 4, 2), k = board_move(PC_OU, 5, 1, 6, 1);
        game.move_after({}, a);
        game.move_after({a}, k);
        game.mate_after({a, k}, drop_move(PC_KI, 6, 2));
    }
};

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// ##3 from 1: the first pass fails, the second starts afresh and finds the mate.
TEST_F(SearchTest, SequentialPassesStartFromAFreshRoot) {
    mate_in_three();
    prepare(STIP_MATE, 1);
    // With the limit of 1 given to prepare, this yields passes of 1 and 3 moves.
    seq_last_moves = 3;
    mate_in_three_moves();
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "1手検索\n\n")) << r.output;
    EXPECT_TRUE(has(r.output, "3手検索\n\n")) << r.output;
    // The failed first pass must not print a verdict of its own.
    EXPECT_FALSE(has(r.output, "不詰")) << r.output;
    EXPECT_TRUE(has(r.output, "検出解数：1  ")) << r.output;
    EXPECT_TRUE(has(r.output, "  検討完了\n")) << r.output;
}

TEST_F(SearchTest, SequentialSearchThatNeverMates) {
    mate_in_three();
    prepare(STIP_MATE, 1);
    seq_last_moves = 3;
    // No moves are listed, so both passes end at the root.
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_TRUE(has(r.output, "3手検索")) << r.output;
    EXPECT_FALSE(has(r.output, "5手検索")) << r.output;
    EXPECT_TRUE(has(r.output, "不詰\n\n")) << r.output;
    EXPECT_TRUE(has(r.output, "展開局面数：2  ")) << r.output;  // one root per pass
}

TEST_F(SearchTest, VerdictAndMemoryReport) {
    // Both cases use the same board and differ only in whether the mating moves are listed.
    struct Case {
        bool mate;
        std::vector<const char*> present, absent;
    } cases[] = {
        {false, {"不詰\n\n", "展開局面数：1  検出解数：0", "  検討完了\n", "【メモリ使用状況】\nノードデータ：100,000（5MB）\n"},
         {"攻方逃れ局面データ", "手検索"}},
        {true, {"検出解数：1", "  検討完了\n"}, {"不詰"}},
    };
    for (const Case& c : cases) {
        // Also zeroes seq_last_moves, so a single pass runs and its heading must be absent.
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

TEST_F(SearchTest, FamiliesNotBuiltEndWithExitCode1) {
    prepare(STIP_HELPMATE, 3);
    ChildRun r = run_in_child([] { run_search(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(has(r.output, "協力詰・連続詰の解図")) << r.output;
}

TEST_F(SearchTest, SideToMoveFirst) {
    // With n moves in alternation, the side making the last move fixes who starts: mate in 3 ends
    // with the attacker, who therefore starts, while selfmate in 3 ends with the defender.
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
    struct Case {
        const char* keys;
        bool between_passes;  // poll_interrupt_keys instead of the search's poll
        bool signal;
        // Value for phase_count. At 0 the interruption report is left out and only the signal line
        // appears.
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
        // Ends the current line at its first ply, which gives the length 0 expected in the report.
        stack[1]->phase_flags = PF_LINE_END;
        start_time = time(nullptr);
        phase_count = c.counted;
        // Must come after restart(), whose SetUp points console_in at a new empty pipe and would
        // hide these keys.
        TypedKeys typed(c.keys);
        interrupt_signal_pending = c.signal;
        bool between = c.between_passes;
        ChildRun r = run_in_child([between] {
            if (between) poll_interrupt_keys();
            else poll_search_keys();
        });
        // The child worked on its own copy of the flag, so the parent has to clear it before the
        // next case.
        interrupt_signal_pending = 0;
        // Exit code 0 means that the poll returned instead of ending the process.
        EXPECT_EQ(r.exit_code, c.exit_code) << c.keys << r.output;
        for (const char* p : c.present) EXPECT_TRUE(has(r.output, p)) << p << "\n" << r.output;
        for (const char* p : c.absent) EXPECT_FALSE(has(r.output, p)) << p << "\n" << r.output;
    }
}

TEST_F(SearchTest, DisplayKeys) {
    // Both request keys also switch progress on and set the count to 5. The d key toggles
    // progress, in either letter case: from 0 it gives 0xff and 5, from 0xff it gives 0 and leaves
    // the count alone.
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
        // A start value other than 5 shows whether the key touched the count.
        progress_display_count = 1;
        TypedKeys typed(c.keys);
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
void quiet_tick() {
    // Text already buffered must reach the real stdout before the descriptor is switched. The
    // second flush likewise sends the tick's text to the sink before the switch back.
    fflush(stdout);
    int saved = dup(1);
    FILE* sink = tmpfile();
    dup2(fileno(sink), 1);
    tick_progress();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(sink);
}

TEST_F(SearchTest, TickAdaptsItsInterval) {
    // A gap of two seconds keeps the interval, a shorter one adds 100000 and three seconds take
    // 100000 off.
    struct Case {
        int seconds_since_last;
        int interval;
    } cases[] = {{3, 0}, {1, 200000}, {2, 100000}, {0, 200000}};
    prepare(STIP_MATE, 3);
    for (const Case& c : cases) {
        progress_interval = 100000;
        progress_next = 500000;
        // Makes the elapsed time 100 seconds, so that the next line sets the gap since the last
        // statistics.
        start_time = time(nullptr) - 100;
        last_stats_time = 100 - c.seconds_since_last;
        quiet_tick();
        EXPECT_EQ(progress_interval, c.interval) << c.seconds_since_last;
        // The new interval is the one added: 500000 becomes 700000 after a one-second gap and
        // stays 500000 after three seconds.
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
        start_time = time(nullptr);
        TypedKeys typed("c");
        poll_search_keys();
        quiet_tick();
        // The key set the count to 5. The display brings it to 0, and where nothing is shown it
        // stays 5, though the request is cleared in both cases.
        EXPECT_EQ(progress_display_count, stip == STIP_HELPMATE ? 0 : 5);
        EXPECT_EQ(show_line_once, 0);
        EXPECT_EQ(show_progress, 0);
    }
}

// The statistics line carries whole millions of positions; the tick counter
// follows the positions only where they drive it.
TEST_F(SearchTest, MillionsCarry) {
    for (uint32_t stip : {STIP_MATE, STIP_HELPMATE}) {
        stip_flags = stip;
        // Two whole millions move over: 2500000 leaves 500000, and the millions go from 1 to 3.
        phase_count = 2500000;
        phase_count_millions = 1;
        progress_next = 2600000;
        FILE* sink = tmpfile();
        print_stats_line(sink, -1);
        fclose(sink);
        EXPECT_EQ(phase_count, 500000);
        EXPECT_EQ(phase_count_millions, 3);
        // For helpmate the threshold drops by the same 2000000, so the next tick is still 100000
        // positions away. For mate it must stay as it was.
        EXPECT_EQ(progress_next, stip == STIP_MATE ? 2600000 : 600000) << std::hex << stip;
    }
}

}  // namespace
