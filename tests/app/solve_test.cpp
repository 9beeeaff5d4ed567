// End to end: # and S# problems solved from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace {

struct SolveCase {
    const char* file;
    int exit_code;
    std::vector<std::string> present, absent;
    const char* solution;  // the closing text of the printed solution, or null
};

const SolveCase solve_cases[] = {
    {"drop_mate1.txt", 0, {"検出解数：1  検討完了\n", "【メモリ使用状況】"}, {"不詰"}, "まで 1手"},
    {"no_check.txt", 0, {"不詰\n\n", "展開局面数：1  検出解数：0", "  検討完了\n"}, {"まで"}, nullptr},
    {"pawn_drop_mate.txt", 0, {"不詰\n\n", "検出解数：0  検討完了\n"}, {"まで"}, nullptr},
    {"mate3_sequential.txt", 0, {"1手検索\n\n", "3手検索\n\n", "検出解数：1  検討完了\n"}, {"5手検索", "不詰"},
     "まで 3手"},
    {"selfmate2.txt", 0, {"最善自玉詰 2手\n", "\n24金打 同玉<14 まで 2手\n", "検出解数：1  検討完了\n"},
     {"（受先）", "15金打", "25金打", "余詰〔", "不詰"}, "まで 2手"},
    {"defender_first2.txt", 0, {"最善詰（受先） 2手\n", "\n13歩<12 12香打 まで 2手\n", "検出解数：1  検討完了\n"},
     {"余詰〔", "不詰"}, "まで 2手"},
};

std::string solve(const SolveCase& c, PtyResult& r) {
    r = run_zorp({problem_file(c.file)});
    return lf_text(r.output);
}

TEST(Solve, VerdictsOfMatesAndEscapes) {
    for (const SolveCase& c : solve_cases) {
        PtyResult r;
        std::string out = solve(c, r);
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << out;
        EXPECT_TRUE(r.mode_restored);
        expect_parts(out, c.present, c.absent);
    }
}

TEST(Solve, SolutionsEndWithTheirLength) {
    for (const SolveCase& c : solve_cases) {
        if (!c.solution) continue;
        PtyResult r;
        std::string out = solve(c, r);
        EXPECT_TRUE(has(out, c.solution)) << c.file << "\n" << out;
    }
}

// Ctrl+C and Ctrl+Q typed during a long search.
TEST(Solve, InterruptKeys) {
    struct Case {
        const char* key;
        const char* echo;
        const char* signal_line;
    } cases[] = {{"\x03", "^C", "シグナル受信 - 2"}, {"\x11", "^Q", "シグナル受信 - 3"}};
    for (const Case& c : cases) {
        PtyOptions opts;
        opts.args = {problem_file("long_search.txt")};
        opts.input = {{c.key, "解析時間", 500}};
        opts.timeout_ms = 60000;
        PtyResult r = run_pty(ZORP_BINARY, opts);
        std::string out = lf_text(r.output);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 9) << out;
        EXPECT_TRUE(r.mode_restored);
        EXPECT_TRUE(has(out, c.echo)) << out;
        EXPECT_TRUE(has(out, "\n中断\n\n最終検索手順 (")) << out;
        EXPECT_TRUE(has(out, "【メモリ使用状況】")) << out;
        EXPECT_TRUE(has(out, c.signal_line)) << out;
    }
}

// Between the progress ticks the search looks at the keys often, and after
// every printed solution: Ctrl+C in a help search that prints a solution every
// few positions answers (here with the save-file question) within a quarter
// second, not after the hundreds of solutions of one poll interval.
TEST(Solve, InterruptAnswersQuickly) {
    const std::string dir = temp_dir("interrupt");
    write_file(dir + "/help.txt", "/L10000000\n協力詰 53KI63GI45KA22KA77HI +HIKIGIKEKYFU2, 51OU41FU61FU +0 #11\n");
    PtyOptions opts;
    opts.args = {"help.txt"};
    opts.cwd = dir;
    opts.input = {{"\x03", "検出解数", 1000}, {"n", "[Y/n]", 0}};
    opts.timeout_ms = 60000;
    PtyResult r = run_pty(ZORP_BINARY, opts);
    const std::string out = lf_text(r.output);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 9) << out;
    ASSERT_EQ(r.typed_at_ms.size(), 2u) << out;
    EXPECT_LT(r.typed_at_ms[1] - r.typed_at_ms[0], 250) << out;
}

}  // namespace
