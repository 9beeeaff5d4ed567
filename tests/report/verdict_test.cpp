// Statistics line, verdict and last searched line.
#include <gtest/gtest.h>

#include <string>

#include "core/pools.h"
#include "core/program.h"
#include "problem/notation.h"
#include "problem/pieces.h"
#include "report/verdict.h"
#include "support/fake_game.h"

namespace {

// What fn writes to a stream of its own.
template <typename F>
std::string written(F fn) {
    // The stream must be rewound between writing and reading. The temporary file goes away when it
    // is closed, so fn must not keep the pointer.
    FILE* f = tmpfile();
    fn(f);
    std::string text;
    rewind(f);
    // c is an int so that EOF stays distinct from each byte value, including those of the Japanese
    // text.
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    fclose(f);
    return text;
}

// Runs the report functions on global counters set by hand, with no search behind them, and
// compares the text they write. The block counters are among those globals, so the real values are
// kept in SetUp() and put back in TearDown().
class ReportTest : public SearchFixture {
protected:
    uint32_t saved_phase_blocks = 0, saved_node_blocks = 0;
    void SetUp() override {
        SearchFixture::SetUp();
        init_pieces();  // notation needs the standard pieces bound
        saved_phase_blocks = phase_blocks;
        saved_node_blocks = node_blocks;
        // Zero table sizes keep the escape tables out of the memory figures until a test sets
        // them.
        mhe_bucket_count = mye_bucket_count = mhe_entry_count = mye_entry_count = 0;
        mhe_requested = mye_requested = 0;
    }
    void TearDown() override {
        // The counts go back before the base class cleans up, so that it sees the real number of
        // blocks and not the figures a test made up.
        phase_blocks = saved_phase_blocks;
        node_blocks = saved_node_blocks;
        SearchFixture::TearDown();
    }
};

TEST_F(ReportTest, StatisticsLine) {
    struct Case {
        uint32_t stip;
        int run;
        uint32_t opts;
        int64_t seconds;
        int positions;
        // The time changes form at a minute and at an hour: 59 seconds, 1 minute 1 second,
        // 1:01:01. Run 0 prints no memory, and a width-first search gives its depth in place of
        // the solution count.
        const char* text;
    } cases[] = {
        {STIP_MATE, 2, 0, 59, 12, "解析時間：59秒  展開局面数：12  検出解数：2  9MB"},
        {STIP_MATE, 2, 0, 61, 1234567, "解析時間：1分  1秒  展開局面数：1,234,567  検出解数：2  9MB"},
        {STIP_MATE, 0, 0, 3661, 5, "解析時間：1:01:01  展開局面数：5  検出解数：2"},
        {STIP_HELPMATE, 2, 0, 0, 5, "解析時間：0秒  解析局面数：5  検出解数：2  55MB"},
        {STIP_HELPMATE, 2, SO_WFS, 0, 5, "解析時間：0秒  解析局面数：5  解析深度：7  9MB"},
    };
    phase_blocks = node_blocks = 1;  // 3,720,000 + 5,200,000 bytes
    // The tables are filled for every case but enter the memory figure only for the helpmate
    // without SO_WFS, 55MB against 9MB.
    mhe_bucket_count = mye_bucket_count = 1 << 20;
    mhe_entry_count = mye_entry_count = 1000000;
    solution_count = 2;
    wfs_depth = 7;
    for (const Case& c : cases) {
        stip_flags = c.stip;
        run_phase = c.run;
        search_opts = c.opts;
        elapsed_time = c.seconds;
        phase_count = c.positions;
        phase_count_millions = 0;
        // A minimum of -1 prints at once and does not measure the time, so the elapsed_time set
        // above is what appears.
        EXPECT_EQ(written([](FILE* f) { print_stats_line(f, -1); }), c.text);
        EXPECT_EQ(last_stats_time, c.seconds);
    }
    wfs_depth = 0;
}

// With a minimum the time is measured first; too soon, nothing is printed but
// the time of the line is still taken.
TEST_F(ReportTest, StatisticsLineMinimumSeconds) {
    start_time = clock_seconds() - 10;
    // About ten seconds have passed and the last line is put at second 10, so less than the
    // minimum of one second lies between them.
    last_stats_time = 10;
    EXPECT_EQ(written([](FILE* f) { print_stats_line(f, 1); }), "");
    // Not an equality, because the clock may move on during the test.
    EXPECT_GE(last_stats_time, 10);
    // Now ten seconds lie between the lines, and the same call prints.
    last_stats_time = 0;
    EXPECT_NE(written([](FILE* f) { print_stats_line(f, 1); }), "");
}

TEST_F(ReportTest, Verdict) {
    struct Case {
        uint32_t stip;
        // A negative limit carries the reason for stopping: -2 gives 早詰打切 and -1 gives 駒余打切. A
        // positive one is a count, and reaching it, as 10 of 10 does, gives 余詰打切.
        int solutions, limit, cooks;
        const char* console;  // after the statistics line
        bool none;
    } cases[] = {
        {STIP_MATE, 0, 10, 0, "  検討完了\n", true},
        {STIP_MATE, 1, 10, 0, "  検討完了\n", false},
        {STIP_MATE, 1, 1, 1, "  余詰打切\n", false},
        {STIP_MATE, 1, 10, 1, "  検討完了\n", false},
        {STIP_HELPMATE, 3, -2, 0, "  早詰打切\n", false},
        {STIP_HELPMATE, 0, -1, 0, "  駒余打切\n", true},
        {STIP_HELPMATE, 10, 10, 0, "  余詰打切\n", false},
        {STIP_HELPMATE, 4, 10, 0, "  全検完了\n", false},
    };
    move_limit = 3;
    for (const Case& c : cases) {
        stip_flags = c.stip;
        solution_count = c.solutions;
        solution_limit = c.limit;
        pass_count = c.cooks;
        elapsed_time = 0;
        phase_count = 9;
        std::string file = written([](FILE* f) {
            // output_file is borrowed for the call only. written() closes the stream afterwards,
            // so the global must not keep it.
            output_file = f;
            print_verdict();
            output_file = nullptr;
        });
        std::string counts = c.stip == STIP_MATE ? "展開局面数：9  検出解数：" : "解析局面数：9  検出解数：";
        std::string line = "解析時間：0秒  " + counts + std::to_string(c.solutions) + c.console;
        // With no solution the file has 不詰 and a blank line ahead of the statistics line. The
        // closing text ends with its own newline, so the extra one here leaves a blank line.
        EXPECT_EQ(file, (c.none ? std::string("不詰\n\n") : std::string()) + line + "\n") << c.console;
    }
}

TEST_F(ReportTest, NoMoveCountNoReason) {
    // With a move limit of 0 the verdict stands alone, without statistics or a reason.
    move_limit = 0;
    solution_count = 0;
    std::string file = written([](FILE* f) {
        output_file = f;
        print_verdict();
        output_file = nullptr;
    });
    EXPECT_EQ(file, "不詰\n\n");
}

// Eight moves fill a line; the ninth starts the next one.
TEST_F(ReportTest, LastLine) {
    prepare(STIP_MATE, 11);
    std::string expected_moves;
    for (int j = 1; j <= 9; ++j) {
        // j = 1 to 8 gives files 2 to 9 on rank 1, and j = 9 gives file 1 on rank 2, so the nine
        // moves all differ.
        stack[j]->move = drop_move(PC_KI, 1 + j % 9, 1 + j / 9);
        // A line-end flag left on one of these plies could end the line early; the end is set on
        // ply 10 below, after the nine moves.
        stack[j]->phase_flags = 0;
        char text[64];
        format_move(stack[j], text);
        expected_moves += text;
        expected_moves += j == 8 ? "\n" : j == 9 ? "\n" : " ";
    }
    stack[10]->phase_flags = PF_LINE_END;
    // Mode 0 writes a title with the move count and a blank line, mode 2 a title without the
    // count, and mode 1 the moves alone.
    EXPECT_EQ(written([](FILE* f) { print_last_line(0, f); }), "最終検索手順 (9)：\n\n" + expected_moves);
    EXPECT_EQ(written([](FILE* f) { print_last_line(2, f); }), "最終検索手順：\n" + expected_moves);
    EXPECT_EQ(written([](FILE* f) { print_last_line(1, f); }), expected_moves);
}

TEST_F(ReportTest, MemoryReport) {
    phase_blocks = 2;
    node_blocks = 3;
    mhe_entry_count = 1000000;
    mhe_bucket_count = 0x100000;
    mye_entry_count = 2000000;
    mye_bucket_count = 0x40000;
    struct Case {
        uint32_t stip;
        uint32_t opts;
        bool tables;
    } cases[] = {{STIP_MATE, 0, false}, {STIP_HELPMATE, SO_WFS, false}, {STIP_HELPMATE, 0, true}};
    for (const Case& c : cases) {
        stip_flags = c.stip;
        search_opts = c.opts;
        // The report goes to standard output, which is collected from a child process.
        ChildRun r = run_in_child([] { print_memory_report(); });
        // Three node blocks hold 300,000 nodes and two phase blocks 20,000 positions. Sizes are
        // rounded up to whole units of 1,048,576 bytes: two phase blocks of 3,720,000 bytes make
        // 7.1 and are printed as 8MB.
        std::string want = "【メモリ使用状況】\nノードデータ：300,000（15MB）\n　局面データ：20,000（8MB）\n";
        if (c.tables)
            want += "攻方逃れ局面データ：1,000,000（20MB）／ヘッダ：0x100000（4MB）\n"
                    "受方逃れ局面データ：2,000,000（39MB）／ヘッダ：0x40000（1MB）\n";
        EXPECT_EQ(r.output, want + "\n") << c.stip;
    }
}

}  // namespace
