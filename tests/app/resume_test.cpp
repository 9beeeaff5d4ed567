// Resuming from a save file: the statistics line, the refusals, a save file
// written from a search state and resumed, and interrupting and resuming a
// search end to end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/resume.h"
#include "app/save_file.h"
#include "problem/notation.h"
#include "search/position_tables.h"
#include "search/setup.h"
#include "support/fake_game.h"
#include "support/program_run.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace {

// problem written to dir/help.txt and run with args; Ctrl+C delay_ms after
// wait_for has appeared, and the offer of the save file accepted.
PtyResult interrupt_and_save(const std::string& dir, const char* problem, const std::vector<std::string>& args,
                             const char* wait_for, int delay_ms) {
    write_file(dir + "/help.txt", problem);
    PtyOptions opts;
    opts.args = {"help.txt"};
    opts.args.insert(opts.args.end(), args.begin(), args.end());
    opts.cwd = dir;
    opts.input = {{"\x03", wait_for, delay_ms}, {"y", "[Y/n] "}};
    opts.timeout_ms = 60000;
    return run_pty(ZORP_BINARY, opts);
}

const char HELP9[] = "協力詰 +HIKA, 55OU +HIKA4KI4GI4KE4KY3FU18 #9\n";

}  // namespace

TEST(ResumeStats, StatisticsLineAddsTimePositionsAndSolutions) {
    struct Case {
        const char* line;
        int64_t time_before;
        int millions_before, count_before, solutions_before;
        int64_t time;
        int millions, count, solutions;
    } cases[] = {
        {"解析時間：1:02:03  解析局面数：1,234,567  検出解数：2  55MB\n", 0, 0, 0, 0, 3723, 1, 234567, 2},
        {"解析時間：1分  1秒  展開局面数：12  検出解数：0\n", 0, 0, 0, 0, 61, 0, 12, 0},
        {"解析時間：59秒  解析局面数：999,999  検出解数：3", 0, 0, 0, 0, 59, 0, 999999, 3},
        {"解析時間：10分 59秒  解析局面数：600,000  検出解数：1", 5, 2, 500000, 1, 664, 3, 100000, 2},
        {"解析時間：12:00:00  解析局面数：2,000,000,000  検出解数：0", 0, 0, 0, 0, 43200, 2000, 0, 0},
        {"解析時間：5秒", 0, 0, 0, 0, 5, 0, 0, 0},
        {"解析時間：秒", 7, 0, 0, 0, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        elapsed_time = c.time_before;
        last_stats_time = 0;
        phase_count_millions = c.millions_before;
        phase_count = c.count_before;
        solution_count = c.solutions_before;
        parse_stats_line(c.line);
        EXPECT_EQ(elapsed_time, c.time);
        EXPECT_EQ(last_stats_time, c.time == c.time_before ? 0 : c.time);
        EXPECT_EQ(phase_count_millions, c.millions);
        EXPECT_EQ(phase_count, c.count);
        EXPECT_EQ(solution_count, c.solutions);
    }
    elapsed_time = last_stats_time = 0;
    phase_count = phase_count_millions = solution_count = 0;
}

namespace {

const char HELP3[] = "協力詰 53GI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #3\n";
const char MATE1[] = "最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n";
const char STATS[] = "解析時間：1秒  解析局面数：5  検出解数：0\n";

}  // namespace

// Save files the program refuses to resume from, each with its message.
TEST(ResumeRun, RefusedSaveFiles) {
    const std::string dir = temp_dir("resume");
    const std::string text_end = std::string("\n\x1a", 2);
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    } cases[] = {
        {"a mate", std::string(";saved\n") + MATE1 + STATS + "最終検索手順：\n" + text_end,
         "協力系、連続系、逆算系以外では再開不可...\n"},
        {"width-first", std::string("/EWFS\n") + HELP3 + STATS + "最終検索手順：\n" + text_end,
         "幅優先探索では再開不可...\n"},
        {"no statistics line", std::string(HELP3) + "最終検索手順：\n" + text_end, "退避ファイルエラー（解析時間）...\n"},
        {"no last line", std::string(HELP3) + STATS + "\n" + text_end, "退避ファイルエラー（最終検索手順）...\n"},
        {"no binary part", std::string(HELP3) + STATS + "最終検索手順：\n\n",
         "退避ファイルエラー（最終検索手順復元前）...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir + "/saved.zrs", c.file);
        PtyResult r = run_zorp({"/Rsaved.zrs"}, dir);
        std::string out = lf_text(r.output);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1) << out;
        EXPECT_TRUE(r.mode_restored);
        EXPECT_TRUE(has(out, c.message)) << out;
    }
}

namespace {

template <typename T>
T* zeroed(size_t n) {
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

// mate_text is an array or an area of the set-up.
template <typename T>
void supply_mate_text(T& text) {
    if constexpr (std::is_pointer_v<T>) {
        text = zeroed<char>(1024);
        mate_text_size = 1024;
    }
}

}  // namespace

// A helpmate state written as a save file (text head and sections) and resumed:
// the problem, the statistics, the line, the last mate and the escape table
// come back. Runs in a child: the reader sets the whole problem state.
TEST(ResumeRun, SavedStateComesBack) {
    const std::string dir = temp_dir("resume");
    write_file(dir + "/help3.txt", HELP3);
    ChildRun r = run_in_child([&] {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        if (chdir(dir.c_str()) != 0) return;
        auto report = [](const char* what) { std::printf("RESULT %s\n", what); };
        init_phase_template();
        init_pieces();
        reset_pools();
        memory_limit = 0x7fffffff;
        std::strcpy(input_file_name, "help3.txt");
        FILE* in = std::fopen("help3.txt", "r");
        run_phase = 0;
        if (read_problem(in) != 0) return report("problem not read");
        std::fclose(in);
        char problem_line[PROBLEM_LINE_SIZE];
        write_problem_line(&work_phase, problem_line);

        // The state of a search along three plies with one escape entry.
        const int plies = move_limit + 30;
        phase_stack = zeroed<PHASE*>(plies);
        for (int i = 0; i < plies; ++i) phase_stack[i] = zeroed<PHASE>(1);
        *phase_stack[0] = work_phase;
        const MOVE line[3] = {board_move(PC_GI, 5, 3, 4, 2), board_move(PC_OU, 5, 1, 6, 1), drop_move(PC_KI, 5, 1)};
        apply_hi_move_board(phase_stack[0], &line[0], phase_stack[1]);
        apply_yo_move_board(phase_stack[1], &line[1], phase_stack[2]);
        apply_hi_move_board(phase_stack[2], &line[2], phase_stack[3]);
        phase_stack[4]->phase_flags = PF_LINE_END;
        last_line_moves = zeroed<MOVE>(plies);
        supply_mate_text(mate_text);
        last_mate_phase = *phase_stack[3];
        std::strcpy(mate_text, "42銀生 61玉 51金打");
        search_opts |= SO_MHE;
        mhe_bucket_count = 16;
        mhe_buckets = zeroed<uint32_t>(16);
        uint32_t e = alloc_hash_pos_block(1);
        *hash_pos_at(e) = HASH_POS{0, 0x1122334455667788ull, 0x99aabbcc, 2, 4, 0};
        mhe_buckets[9] = e;
        elapsed_time = 3723;
        phase_count_millions = 1;
        phase_count = 234567;
        solution_count = 2;
        run_phase = 2;
        std::strcpy(save_file_name, "ZR000.zrs");
        FILE* out = std::fopen(save_file_name, "w");
        write_save_head(out);
        std::fclose(out);
        out = std::fopen(save_file_name, "ab");
        write_save_sections(out);
        std::fclose(out);
        const PHASE mate = last_mate_phase;

        // Nothing of it left, then the resume.
        elapsed_time = last_stats_time = 0;
        phase_count = phase_count_millions = solution_count = 0;
        std::memset(last_line_moves, 0, sizeof(MOVE) * plies);
        std::memset(&last_mate_phase, 0, sizeof last_mate_phase);
        mate_text[0] = '\0';
        mhe_buckets[9] = 0;
        mhe_free = alloc_hash_pos_block(4);
        std::memset(mhe_ref_hist, 0, sizeof mhe_ref_hist);
        run_phase = 7;
        resume_file = std::fopen(save_file_name, "r");
        if (resume_from_save_file() != 0) return report("resume failed");
        report(resume_file == nullptr ? "file closed" : "file open");
        char again[PROBLEM_LINE_SIZE];
        write_problem_line(&work_phase, again);
        report(std::strcmp(again, problem_line) == 0 ? "same problem" : again);
        std::printf("RESULT time %lld %lld\n", static_cast<long long>(elapsed_time),
                    static_cast<long long>(last_stats_time));
        std::printf("RESULT positions %d %d solutions %d\n", phase_count_millions, phase_count, solution_count);
        bool same_line = moves_equal(last_line_moves[0], empty_move);
        for (int j = 1; j <= 3; ++j) same_line &= moves_equal(last_line_moves[j], line[j - 1]);
        for (int j = 4; j <= move_limit + 1; ++j) same_line &= moves_equal(last_line_moves[j], empty_move);
        report(same_line ? "same line" : "other line");
        report(std::memcmp(&mate, &last_mate_phase, sizeof mate) == 0 ? "same mate" : "other mate");
        report(mate_text);
        const HASH_POS* restored = mhe_buckets[9] ? hash_pos_at(mhe_buckets[9]) : nullptr;
        report(restored && restored->board_key == 0x1122334455667788ull && restored->hand_key == 0x99aabbcc &&
                       restored->rest_len == 2 && restored->ref_count == 4 && mhe_ref_hist[4] == 1
                   ? "same escape"
                   : "other escape");
    });
    EXPECT_EQ(r.exit_code, 0) << r.output;
    for (const char* line :
         {"RESULT file closed\n", "RESULT same problem\n", "RESULT time 3723 3723\n",
          "RESULT positions 1 234567 solutions 2\n", "RESULT same line\n", "RESULT same mate\n",
          "RESULT 42銀生 61玉 51金打\n", "RESULT same escape\n"})
        EXPECT_TRUE(has(r.output, line)) << line << "\n" << r.output;
}

// Ctrl+C early in a helpmate search of a few seconds, the save file accepted,
// then the search resumed from it and run to its end (100 solutions, /L100).
TEST(ResumeRun, InterruptSaveAndResume) {
    const std::string dir = temp_dir("resume");
    PtyResult r1 = interrupt_and_save(dir, HELP9, {"/L100", "/Ores.zro"}, "解析時間", 200);
    std::string out1 = lf_text(r1.output);
    ASSERT_EQ(r1.exit_code, 9) << "the search ended before the interrupt was seen\n" << out1;
    EXPECT_TRUE(has(out1, "\n中断\n\n最終検索手順 (")) << out1;
    EXPECT_TRUE(has(out1, "待避ファイル：ZR000.zrs\n\n")) << out1;
    EXPECT_EQ(access((dir + "/ZR000.zrs").c_str(), F_OK), 0);

    PtyResult r2 = run_zorp({"/RZR000.zrs"}, dir, 600000);
    std::string out2 = lf_text(r2.output);
    EXPECT_FALSE(r2.timed_out);
    EXPECT_EQ(r2.exit_code, 0) << out2;
    EXPECT_TRUE(r2.mode_restored);
    EXPECT_TRUE(has(out2, "再開（ZR000.zrs）\n\n")) << out2;
    EXPECT_TRUE(has(out2, "余詰打切\n") || has(out2, "全検完了\n")) << out2;
}

// A save whose line is no line of the problem's tree (here its first move
// damaged) is refused, never resumed to a search that skipped everything.
TEST(ResumeRun, SaveWhoseLineCannotBeFollowedIsRefused) {
    const std::string dir = temp_dir("resume");
    PtyResult r1 = interrupt_and_save(dir, HELP9, {"/L100"}, "解析時間", 200);
    ASSERT_EQ(r1.exit_code, 9) << lf_text(r1.output);
    std::string save = read_file(dir + "/ZR000.zrs");
    const size_t text_end = save.find('\x1a');
    ASSERT_NE(text_end, std::string::npos);
    // The moves' tag and count, then the first move: pc, eff_pc, from, to.
    const size_t to = text_end + 1 + 4 + 2 + 3;
    ASSERT_LT(to, save.size());
    save[to] = static_cast<char>(save[to] == 0 ? 1 : 0);
    write_file(dir + "/ZR000.zrs", save);

    PtyResult r2 = run_zorp({"/RZR000.zrs"}, dir, 600000);
    const std::string out2 = lf_text(r2.output);
    EXPECT_EQ(r2.exit_code, 1) << out2;
    EXPECT_TRUE(has(out2, "退避ファイルエラー（最終検索手順照合中）")) << out2;
    EXPECT_FALSE(has(out2, "全検完了")) << out2;
}

// A sequential search saved in a pass resumes at that pass, the last one too.
TEST(ResumeRun, SequentialSearchResumesAtItsPass) {
    const std::string dir = temp_dir("resume");
    PtyResult r1 = interrupt_and_save(dir, "協力詰 +HIKA, 55OU +HIKA4KI4GI4KE4KY3FU18 ##7\n", {"/L100000"}, "7手検索", 500);
    ASSERT_EQ(r1.exit_code, 9) << lf_text(r1.output);
    const std::string save = read_file(dir + "/ZR000.zrs");
    EXPECT_TRUE(has(save, " #7\n")) << save.substr(0, 400);

    PtyResult r2 = run_zorp({"/RZR000.zrs"}, dir, 600000);
    const std::string out2 = lf_text(r2.output);
    EXPECT_EQ(r2.exit_code, 0) << out2;
    EXPECT_TRUE(has(out2, "再開（ZR000.zrs）\n\n")) << out2;
    EXPECT_FALSE(has(out2, "退避ファイルエラー")) << out2;
}
