// Problem runs without a search (/L0): the header and the board on the console
// and in the output file, and the refusals with exit code 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/program.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace {

const std::string banner = std::string("zorp ") + VERSION_TEXT + " - " + NOTICE_TEXT + "\n\n";

// Terminal output without its control sequences.
std::string plain_text(const std::string& s) {
    return std::regex_replace(lf_text(s), std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "");
}

const std::string empty_row = "| ・ ・ ・ ・ ・ ・ ・ ・ ・|";
const std::string plain_board =
    "持駒：飛2角2金3銀4桂4香4歩18\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
    "+---------------------------+\n"
    "| ・ ・ ・ ・~玉 ・ ・ ・ ・|一\n" +
    empty_row + "二\n" +
    "| ・ ・ ・ ・ 金 ・ ・ ・ ・|三\n" +
    empty_row + "四\n" + empty_row + "五\n" + empty_row + "六\n" + empty_row + "七\n" + empty_row + "八\n" +
    empty_row + "九\n" +
    "+---------------------------+\n"
    "持駒：なし\n"
    "\n";
const std::string plain_header = "/L0\n\n協力詰 3手\n\n" + plain_board;

}  // namespace

TEST(SetupRun, HeaderAndBoardWithoutSearch) {
    const std::string dir = temp_dir("run");
    PtyResult r = run_zorp({problem_file("setup_plain.txt"), "/L0", "/Oout.zro"}, dir);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(plain_text(r.output), banner + plain_header);
    // The output file: program line with the date (its own line end, then the
    // format's), the same header, and the closing mark.
    const std::string file = std::regex_replace(read_file(dir + "/out.zro"),
                                                std::regex("^zorp [^\n]* - [^\n]*\n"), "zorp - DATE\n");
    EXPECT_EQ(file, "zorp - DATE\n\n" + plain_header + "以上\n\n");
}

TEST(SetupRun, RefusalsEndWithCodeOne) {
    struct Case {
        const char* file;
        const char* message;  // nullptr: accepted
        bool after_header;
    } cases[] = {
        {"setup_no_king.txt", "受方王属性駒なし", false},
        {"setup_pawns19.txt", "駒数非標準", false},
        {"setup_pawns19_plus0.txt", nullptr, true},
        {"setup_two_pawns.txt", "二歩", false},
        {"setup_dead_piece.txt", "行き処のない駒", false},
        {"setup_in_check.txt", "攻方開始：受方玉既王手", true},
    };
    const std::string dir = temp_dir("run");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PtyResult r = run_zorp({problem_file(c.file), "/L0"}, dir);
        const std::string out = plain_text(r.output);
        EXPECT_EQ(r.exit_code, c.message ? 1 : 0);
        if (c.message) {
            const std::string refusal = std::string("？？？　") + c.message + "...\n";
            ASSERT_GE(out.size(), refusal.size());
            EXPECT_EQ(out.substr(out.size() - refusal.size()), refusal);
        }
        // A refusal of the validation comes before the header; the side checks after it.
        EXPECT_EQ(out.find("/L0\n") != std::string::npos, c.after_header) << out;
    }
}

TEST(SetupRun, SequentialSearchStartValues) {
    const std::string dir = temp_dir("run");
    for (auto [file, range] : {std::pair{"setup_seq7.txt", "（順次検索：1-7）"}, {"setup_seq8.txt", "（順次検索：2-8）"}}) {
        SCOPED_TRACE(file);
        PtyResult r = run_zorp({problem_file(file), "/L0"}, dir);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_NE(plain_text(r.output).find(range), std::string::npos);
    }
}
