// Batch mode: batch lines and titles, option slots, the run-wide values, the
// end test, and whole batch runs with a stand-in child and with the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "core/records.h"
#include "host/process.h"
#include "support/capture.h"
#include "support/kept_areas.h"
#include "support/program_run.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace {

// Zeroed slots read as empty strings. parse_batch_option_line adds to what a slot already holds,
// so a test clears both sets before each case, and once more at its end so that no option text is
// left in these globals for a later test.
void clear_slots() {
    std::memset(&batch_sticky, 0, sizeof batch_sticky);
    std::memset(&batch_problem, 0, sizeof batch_problem);
}

}  // namespace

// Blank lines and lines holding only a comment come back as length 0, which keeps them apart from
// the -1 that marks the end of the stream. The 1500-byte line is cut to 1023 bytes and its other
// 477 are dropped: the next read has to give the last line, not the remainder.
TEST(BatchLines, LinesLoseLineEndsCommentsAndBlanks) {
    const std::string long_line = std::string(1500, 'a');
    FILE* f = text_stream("  /L3 ; three solutions\n\t最善詰 53KI \t\r\n;only a comment\n\n" + long_line +
                          "\nlast line without end");
    const std::vector<std::string> expected = {"/L3", "最善詰 53KI", "", "", std::string(1023, 'a'),
                                               "last line without end"};
    char buf[BATCH_LINE_SIZE];
    for (const std::string& e : expected) {
        int n = read_batch_line(buf, sizeof buf, f);
        // The count is in bytes, not characters: "最善詰 53KI" is three double-byte characters, a
        // blank and four single bytes, so 11.
        EXPECT_EQ(n, static_cast<int>(e.size()));
        EXPECT_EQ(std::string(buf), e);
    }
    EXPECT_EQ(read_batch_line(buf, sizeof buf, f), -1);  // and the stream is closed
}

TEST(BatchLines, CutNeverKeepsHalfACharacter) {
    // 1022 single bytes, then a double-byte character across the 1023-byte limit.
    FILE* f = text_stream(std::string(1022, 'a') + "金\n");
    char buf[BATCH_LINE_SIZE];
    // One more byte would fit, but it would be the lead byte of 金 without its second byte, so the
    // result is 1022 and not 1023. The next read gives -1, which shows that the cut character and
    // the line end were consumed as well.
    EXPECT_EQ(read_batch_line(buf, sizeof buf, f), 1022);
    EXPECT_EQ(read_batch_line(buf, sizeof buf, f), -1);
}

// A title counts only when the line begins with an opening quote that is closed later; otherwise
// the title stays as it was and the whole line comes back. An overlong title is cut, yet the text
// after its closing quote is still found, so the rest is empty and holds no title bytes.
TEST(BatchLines, Titles) {
    const std::string long_title = std::string(254, 'x') + "題";  // 256 bytes: the character is cut whole
    struct Case {
        std::string line, title, rest;
    } cases[] = {
        {"「第一問」 最善詰 53KI", "第一問", "最善詰 53KI"},
        {"\"Quoted\"", "Quoted", ""},
        {"『二重』\t/L3", "二重", "/L3"},
        {"「閉じない 53KI", "(kept)", "「閉じない 53KI"},
        {"最善詰 「題」", "(kept)", "最善詰 「題」"},
        {"「" + long_title + "」", std::string(254, 'x'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The marker text shows whether the call wrote to the title: a line without a title has to
        // leave "(kept)" in place, which an empty start value could not tell from a title set to
        // nothing.
        std::strcpy(problem_title, "(kept)");
        char buf[BATCH_LINE_SIZE];
        std::snprintf(buf, sizeof buf, "%s", c.line.c_str());
        EXPECT_EQ(std::string(read_batch_title(buf)), c.rest);
        EXPECT_EQ(std::string(problem_title), c.title);
    }
    problem_title[0] = '\0';
}

// Commas separate the items of an /E line, so those inside backquotes or braces become byte 0x07
// before the line is split. Backquoted text keeps its case, while text in braces is raised:
// `a,b`{x,y} keeps "a" and "b" but gets "X" and "Y". Commas in double quotes stay commas, though
// the case there is kept too. An unclosed backquote or brace protects everything up to the end of
// the text.
TEST(BatchOptions, ProtectQuotedCommas) {
    struct Case {
        const char* in;
        // Some expected strings are split after \x07 because a hex escape takes in every hex digit
        // that follows: "\x07b" would be the single byte 0x7b, and "\x07END" would swallow the E.
        const char* out;
    } cases[] = {
        {"/ef1=ab,f2=cd", "/EF1=AB,F2=CD"},
        {"/EF1=`a,b`{x,y},F2", "/EF1=`a\x07" "b`{X\x07Y},F2"},
        {"/e\"q,r\",s", "/E\"q,r\",S"},
        {"/EF1=`open,to end", "/EF1=`open\x07to end"},
        {"/EF1={open,to,end", "/EF1={OPEN\x07TO\x07" "END"},
        {"/e金,x", "/E金,X"},
    };
    for (const Case& c : cases) {
        // The text is changed in place and keeps its length, since a comma is swapped for one
        // other byte; the buffer only has to hold the input.
        char buf[64];
        std::strcpy(buf, c.in);
        protect_quoted_commas(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

// This is the way back from the comma protection: 0x07 turns into ',' again once the items have
// been split.
TEST(BatchOptions, ReplaceCharNeedsTwoBytes) {
    char text[] = "a\x07" "b\x07";
    replace_char(text, 0x07, ',');
    EXPECT_STREQ(text, "a,b,");
    // Equal bytes end the process with code 255, so the call is made in a child to keep the test
    // program alive. The two output checks leave out the text between "batch(" and "): a != b",
    // whatever it is.
    ChildRun r = run_in_child([] {
        char same[] = "aa";
        replace_char(same, 'a', 'a');
    });
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_TRUE(has(r.output, "\nbatch(")) << r.output;
    EXPECT_TRUE(has(r.output, "): a != b\n")) << r.output;
}

// Option lines in order, then the slot a case looks at.
TEST(BatchOptions, LinesFillTheirSlots) {
    using Slot = std::function<const char*()>;
    // Slots are reached through functions so that the case table can be built first and each slot
    // read later, after the lines of its case have been parsed.
    const Slot sticky_l = [] { return batch_sticky.l; }, problem_l = [] { return batch_problem.l; };
    const Slot sticky_x = [] { return batch_sticky.x; }, problem_o = [] { return batch_problem.o; };
    const Slot problem_m = [] { return batch_problem.m; }, sticky_h = [] { return batch_sticky.h; };
    const Slot problem_e = [] { return batch_problem.e; }, sticky_e = [] { return batch_sticky.e; };
    const Slot problem_cx = [] { return batch_problem.cx; };
    const Slot sticky_cx = [] { return batch_sticky.cx; };
    const Slot pyramid = [] { return batch_problem.pyramid; }, rock = [] { return batch_problem.rock; };
    // The index is the number written in the option. One line can feed several slots:
    // "/EF1=KI,P1=GI,TD=4" puts "/EF1=KI" in ef[1], "/EP1=GI" in ep[1] and "/ETD=4" in e, each
    // item regaining the "/E" that only the first one had. "/EFP=KI", which has no number, also
    // lands in ef[1].
    const auto ef = [](int n) -> Slot { return [n] { return batch_problem.ef[n]; }; };
    const auto ep = [](int n) -> Slot { return [n] { return batch_problem.ep[n]; }; };
    const auto sticky_ef = [](int n) -> Slot { return [n] { return batch_sticky.ef[n]; }; };
    // Rules that the table fixes: "//L3" fills the sticky and the problem slot, "/L1" the problem
    // slot only. A trailing '-' empties a slot, though for the pyramid slot it leaves "/EPYRAMID-"
    // behind. Repeated /M, /H and /E lines are joined by a newline, while a second /EROCK or
    // /EPRMD item extends the list: "/EPRMD=55,56" and then "/EPRMD+=57" give
    // "/EPYRAMID=55,56,57".
    struct Case {
        // Order matters here: "//L3" followed by "/L-" leaves the problem slot empty while the
        // sticky one still holds "/L3".
        std::vector<std::string> lines;
        Slot slot;
        // The stored form differs from the input: the sticky l, x, h, ef and cx slots drop one of
        // the two slashes, but the sticky e slot keeps the line as typed, so "//Epl" stays
        // "//Epl". Option letters are raised elsewhere, except in file names and in the /Emoves
        // text.
        std::string expected;
    } cases[] = {
        {{"//L3"}, sticky_l, "/L3"},
        {{"//L3"}, problem_l, "/L3"},
        {{"/L1"}, problem_l, "/L1"},
        {{"/L1"}, sticky_l, ""},
        {{"//L3", "/L-"}, problem_l, ""},
        {{"//L3", "/L-"}, sticky_l, "/L3"},
        {{"//XD", "//X-"}, sticky_x, ""},
        {{"/oOut/Res.txt"}, problem_o, "/oOut/Res.txt"},
        {{"/mHE=2000000", "/MYE"}, problem_m, "/MHE=2000000\n/MYE"},
        {{"/MHE", "/M-"}, problem_m, ""},
        {{"//hhmpc=2", "//HNSMT"}, sticky_h, "/HHMPC=2\n/HNSMT"},
        {{"/EF1=`Aa`{x,y},F2=KA"}, ef(1), "/EF1=`Aa`{X,Y}"},
        {{"/EF1=`Aa`{x,y},F2=KA"}, ef(2), "/EF2=KA"},
        {{"/EF2=KA,F1=HI"}, ef(1), "/EF1=HI"},
        {{"/EF2=KA,F1=HI"}, ef(2), "/EF2=KA"},
        {{"/EFP=KI"}, ef(1), "/EFP=KI"},
        {{"/EF1=KI,P1=GI,TD=4"}, ep(1), "/EP1=GI"},
        {{"/EF1=KI,P1=GI,TD=4"}, problem_e, "/ETD=4"},
        {{"/EP3=`x`"}, ep(3), "/EP3=`x`"},
        {{"/EF3=KI", "/EFP-"}, ef(3), ""},
        {{"//EF2=KA"}, sticky_ef(2), "/EF2=KA"},
        {{"//EF2=KA", "//EFP-"}, sticky_ef(2), ""},
        {{"//EF2=KA"}, problem_e, ""},
        {{"/Epl"}, problem_e, "/EPL"},
        {{"/ECX=CX1:X{=F1>F2}"}, problem_cx, "/ECX=CX1:X{=F1>F2}"},
        {{"/ECX=CX1:X{=F1>F2}", "/ECX-"}, problem_cx, ""},
        {{"/EPRMD=55,56"}, pyramid, "/EPYRAMID=55,56"},
        {{"/EPRMD=55,56", "/EPRMD+=57"}, pyramid, "/EPYRAMID=55,56,57"},
        {{"/EPYRAMID+=57"}, pyramid, "/EPYRAMID=+57"},
        {{"/EPYRAMID=55", "/EPRMD-"}, pyramid, "/EPYRAMID-"},
        {{"/EPYRAMID-", "/EPRMD=+57"}, pyramid, "/EPYRAMID-\n/EPYRAMID=+57"},
        {{"/EROCK=11"}, rock, "/EROCK=11"},
        {{"/EROCK=11", "/EROCK=+12"}, rock, "/EROCK=11,12"},
        {{"/Emoves=76fu v34fu"}, problem_e, "/Emoves=76fu v34fu"},
        {{"/Etd=2", "/EXXD=2"}, problem_e, "/ETD=2\n/EXXD=2"},
        {{"/ETD=2", "/E-"}, problem_e, ""},
        {{"//Epl", "//ETD=3"}, sticky_e, "//Epl\n//ETD=3"},
        {{"//EPYRAMID=55"}, sticky_e, "//EPYRAMID=55"},
        {{"//ETD=3", "//E-"}, sticky_e, ""},
        {{"//ECX=CX1:X{=F1>F2}"}, sticky_cx, "/ECX=CX1:X{=F1>F2}"},
        {{"//ECX=CX1:X{=F1>F2}", "//ECX-"}, sticky_cx, ""},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& l : c.lines) trace += l + " | ";
        SCOPED_TRACE(trace);
        // Without this, the joining rules would mix the cases: an /M line left from one case would
        // stand before the /M text of the next.
        clear_slots();
        for (const std::string& l : c.lines) parse_batch_option_line(l.c_str());
        EXPECT_EQ(std::string(c.slot()), c.expected);
    }
    clear_slots();
}

// A value that does not fit must end the run with code 1 and a message instead of being cut. The
// last two cases repeat one option so that the joined text counts: six /ETD lines of 205 bytes
// make 1230 bytes, and two /H lines of 202 make 404.
TEST(BatchOptions, OverlongValuesAreRefused) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{"/O" + std::string(260, 'a')}, "zorp: バッチ処理オプション行長エラー...\n"},
        {{"/L" + std::string(40, '1')}, "zorp: /Lオプションデータ長エラー...\n"},
        {{"/EF1=`" + std::string(140, 'n') + "`"}, "zorp: /Eオプションデータ長エラー...\n"},
        {std::vector<std::string>(6, "/ETD=" + std::string(200, '2')), "zorp: /Eオプションデータ長エラー...\n"},
        {std::vector<std::string>(2, "/H" + std::string(200, 'A')), "zorp: /Hオプションデータ長エラー...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        clear_slots();
        // The refusal ends the process, so the lines are parsed in a child. The parent's own slots
        // are not touched by it.
        ChildRun r = run_in_child([&] {
            for (const std::string& l : c.lines) parse_batch_option_line(l.c_str());
        });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, c.message);
    }
    clear_slots();
}

namespace {

// The run-wide option values that the sticky slots are made from.
struct RunWideValues : KeptAreas {
    // The list covers every global that set_plain_run_values writes. A value added there, or set
    // by a case of the sticky test, has to be added here as well, or the test would leave it
    // changed.
    RunWideValues()
        : KeptAreas(output_file_name_default, no_board_diagrams_default, pl_enabled_default, no_cook_search,
                    show_progress_default, verbosity_default, xo_enabled, trace_all, solution_limit_default,
                    repetition_limit_given, repetition_limit, mhe_bucket_count, mye_bucket_count, mhe_entry_count,
                    mye_entry_count, variation_check_depth_default, extra_cook_depth_default, probe_depth_limit,
                    trace_level, search_opts_default, hint_flags_default, hint_flags, hmpc_margin_default,
                    hmpc_window_default) {}
};

// The baseline from which a case changes only what it is about. Not all neutral values are zero: a
// solution limit of 0 is a real choice (/L0), so 10 stands for the default, and a depth of 0xffff
// writes no TD item. The batch runs call this too, inside their child process, where nothing needs
// to be put back.
void set_plain_run_values() {
    output_file_name_default[0] = '\0';
    no_board_diagrams_default = pl_enabled_default = no_cook_search = 0;
    show_progress_default = verbosity_default = xo_enabled = trace_all = 0;
    // -1 says that no repetition limit was given. It cannot be 0x7fffffff, which is written out as
    // "L*".
    solution_limit_default = 10, repetition_limit_given = -1, repetition_limit = 0;
    mhe_bucket_count = mye_bucket_count = 0x100000;
    mhe_entry_count = mye_entry_count = 1000000;
    variation_check_depth_default = 0xffff, extra_cook_depth_default = 0, probe_depth_limit = 0;
    trace_level = 0, search_opts_default = 0, hint_flags_default = 0, hint_flags = 0;
    hmpc_margin_default = 2, hmpc_window_default = 0;
}

}  // namespace

TEST(BatchSticky, RunWideValuesBecomeStickyLines) {
    // Has to be constructed before the first call of set_plain_run_values, while the globals still
    // hold their old values.
    RunWideValues saved;
    using Setter = std::function<void()>;
    using Slot = std::function<const char*()>;
    const Slot o = [] { return batch_sticky.o; }, b = [] { return batch_sticky.b; }, l = [] { return batch_sticky.l; };
    const Slot e = [] { return batch_sticky.e; }, h = [] { return batch_sticky.h; }, t = [] { return batch_sticky.t; };
    const Slot x = [] { return batch_sticky.x; }, m = [] { return batch_sticky.m; };
    // What the table pins down: a bucket count alone writes no /E line, but joins one that another
    // item has started, so 64 gives "" alone and "MHEH=64" at the end of a longer line. The O item
    // of /X behaves the same way. Later items drop the option letter: both entry counts give
    // "/MHE=2000000,YE=3000000", while the second alone gives "/MYE=3000000". Verbosity 1 is
    // written as a bare V, 2 as V2.
    struct Case {
        const char* name;
        Setter set;
        Slot slot;
        const char* expected;
    } cases[] = {
        {"nothing given", [] {}, o, ""},
        {"output file", [] { std::strcpy(output_file_name_default, "Out.zro"); }, o, "/OOut.zro"},
        {"no boards", [] { no_board_diagrams_default = 0xff; }, b, "/BM"},
        {"limit 10 is the default", [] {}, l, ""},
        {"limit", [] { solution_limit_default = 3; }, l, "/L3"},
        {"no E items", [] { mhe_bucket_count = 64; }, e, ""},
        {"E items", [] { variation_check_depth_default = 6; pl_enabled_default = 0xff; mhe_bucket_count = 64; },
         e, "/ETD=6,XXD=0,PL,MHEH=64"},
        {"E items", [] { no_cook_search = 0xff; search_opts_default = SO_WFS; mye_bucket_count = 8; }, e,
         "/EXXD=0,NSAM,WFS,MYEH=8"},
        {"hints", [] { hint_flags_default = HINT_HMPC; hmpc_margin_default = 4; hint_flags = 0; }, h,
         "/HHMPC=4"},
        {"trace", [] { trace_level = 3; trace_all = 0xff; }, t, "/T3A"},
        {"X items", [] { show_progress_default = 0xff; repetition_limit_given = repetition_limit = 1; xo_enabled = 0xff;
                         probe_depth_limit = 4; verbosity_default = 2; }, x, "/XD,L1,O,P4,V2"},
        {"X no repetition limit", [] { repetition_limit_given = 0x7fffffff; verbosity_default = 1; }, x, "/XL*,V"},
        {"X only O", [] { xo_enabled = 0xff; }, x, ""},
        {"escape tables", [] { mye_entry_count = 3000000; }, m, "/MYE=3000000"},
        {"escape tables", [] { mhe_entry_count = 2000000; mye_entry_count = 3000000; }, m, "/MHE=2000000,YE=3000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Baseline, change, fill: the order is fixed. There is no clear_slots between cases, so a
        // fill has to replace old text; "X only O" expects an empty slot right after another case
        // has put "/XL*,V" there.
        set_plain_run_values();
        c.set();
        fill_sticky_slots();
        EXPECT_EQ(std::string(c.slot()), c.expected);
    }
    // The hint values in force are not changed by writing the run-wide ones.
    set_plain_run_values();
    // The two hint values differ on purpose. The slot must show the run-wide one, and the one in
    // force must come through the fill as it was.
    hint_flags_default = HINT_NSMT;
    hint_flags = HINT_HPPA;
    fill_sticky_slots();
    EXPECT_STREQ(batch_sticky.h, "/HNSMT");
    EXPECT_EQ(hint_flags, HINT_HPPA);
    clear_slots();
}

// The batch reader joins lines until this test says that the text has its move count, a number
// after '#', '=' or '@'. A sign may stand before the number after '#' and '=', but not after '@'.
// In "51OU #3 #" the last '#' has nothing behind it, so the 3 before it does not help; in "a=b =5"
// the first '=' is followed by a letter.
TEST(BatchEnd, ProblemTextCarriesItsCount) {
    struct Case {
        const char* line;
        // In the full-width space case a plain byte search would see "@3", because that space is
        // 0x81 0x40, and would end the problem too early.
        int complete;
    } cases[] = {
        {"最善詰 53KI +KI, 51OU #1", 1},
        {"最善詰 53KI +KI, 51OU", 0},
        {"51OU ##3-5", 1},
        {"51OU #-3+2", 1},
        {"51OU #3 #", 0},        // the last '#' counts
        {"協力ステイルメイト =5", 1},
        {"a=b =5", 0},           // the first '=' counts
        {"51OU =-2", 1},
        {"協力千日手 @4", 1},
        {"51OU @-4", 0},
        {"51OU #", 0},
        {"51OU　3", 0},          // the full-width space ends in the byte of '@'
        {"51OU　@3", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(is_problem_text_complete(c.line), c.complete) << c.line;
}

namespace {

// A stand-in for the program: keeps a copy of each problem file it is given.
std::string write_copying_child(const std::string& dir) {
    // The copy is named by the number of got_ files already there, so the first problem becomes
    // got_0. With none yet, ls fails quietly and wc still prints 0. Copies are needed because each
    // problem is written to the same input file. The exit code 3 shows that a batch goes on after
    // a child that reports failure.
    const std::string path = dir + "/child.sh";
    write_file(path,
               "#!/bin/sh\n"
               "n=$(ls \"" + dir + "\"/got_* 2>/dev/null | wc -l)\n"
               "cp \"$1\" \"" + dir + "/got_$n\"\n"
               "echo \"$1\" >> \"" + dir + "/args\"\n"
               "exit 3\n");
    // The script is started as a program in its own right, so it needs the execute bit.
    chmod(path.c_str(), 0755);
    return path;
}

// run_batch on text in dir with the stand-in child; the run-wide limit is 2.
ChildRun run_batch_in(const std::string& dir, const std::string& text, const std::string& child) {
    write_file(dir + "/batch.txt", text);
    // The working directory, the program path and the run-wide values are all process-wide.
    // Setting them in a child keeps them away from the other tests.
    return run_in_child([&] {
        // Unbuffered output leaves nothing pending in this process when the batch starts its own
        // children, so the captured text keeps its order.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        if (chdir(dir.c_str()) != 0) return;
        std::snprintf(program_path, sizeof program_path, "%s", child.c_str());
        set_plain_run_values();
        // A limit other than the default 10 makes the sticky line "/L2" appear in the problem
        // files, which shows whether a run-wide value or one from the batch file was used.
        solution_limit_default = 2;
        run_batch(std::fopen("batch.txt", "r"));
    });
}

}  // namespace

TEST(BatchRun, ProblemsGetTheirOptionsTitlesAndLines) {
    const std::string dir = temp_dir("batch");
    // The lines exercise, in order: sticky options, a title on its own line, a line continued by a
    // backslash, options for one problem, a problem that runs on because its count is still
    // missing, a cleared sticky option, a title in front of its problem, and an end line with a
    // problem after it.
    const std::string text =
        "; a batch of four problems\n"
        "//L3\n"
        "//EF1=`Fa`KI\n"
        "「第一問」\n"
        "最善詰 53KI +KI, \\\n"
        "  51OU #1\n"
        "/L1\n"
        "/EF1=KA,F2=HI\n"
        "最善詰 53GI, 51OU #3\n"
        "最善詰 53GI,\n"
        "51OU 41GI #3\n"
        "//L-\n"
        "\"最後\" 協力詰 53KI, 51OU #1\n"
        "/end\n"
        "最善詰 53KI, 51OU #1\n";
    ChildRun r = run_batch_in(dir, text, write_copying_child(dir));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "バッチモード実行を開始します。\n\n");
    // The sticky /L3 has replaced the run-wide /L2. The backslash has become a blank, hence the
    // two blanks at the line's end, and the indent of the continued line is gone.
    EXPECT_EQ(read_file(dir + "/got_0"),
              "\"第一問\"\n/L3\n/EF1=`Fa`KI\n最善詰 53KI +KI,  \n51OU #1\n");
    // Options with one slash replace the sticky ones for this problem only: /L1 stands instead of
    // /L3, and the sticky /EF1 gives way to the new one.
    EXPECT_EQ(read_file(dir + "/got_1"), "/L1\n/EF1=KA\n/EF2=HI\n最善詰 53GI, 51OU #3\n");
    // The sticky /L3 and /EF1 are back. The first line had no count, so the reader went on to the
    // next line without needing a backslash.
    EXPECT_EQ(read_file(dir + "/got_2"), "/L3\n/EF1=`Fa`KI\n最善詰 53GI,\n51OU 41GI #3\n");
    // "//L-" clears the sticky limit; the run-wide /L2 it replaced is gone too.
    EXPECT_EQ(read_file(dir + "/got_3"), "\"最後\"\n/EF1=`Fa`KI\n協力詰 53KI, 51OU #1\n");
    // "/end" stops the batch in lower case too, so the fifth problem never reaches a child.
    EXPECT_FALSE(access((dir + "/got_4").c_str(), F_OK) == 0);
    EXPECT_EQ(read_file(dir + "/args"), "zorp_in.txt\nzorp_in.txt\nzorp_in.txt\nzorp_in.txt\n");
}

// Each problem's text goes whole to its child: "ソ" ends in the byte of '\' but
// does not continue its line; only a line that begins with '/' is an option
// line, so the retro rule texts with one in them stay problem text.
TEST(BatchRun, ProblemTextGoesToItsChild) {
    const struct {
        const char* what;
        const char* text;
        // Each case holds two problems because a wrong join would show at once: got_0 would then
        // contain both lines.
        const char* first;
        const char* second;
    } cases[] = {
        {"second byte of a character", "最善詰 53KI, 51OU #1 ソ\n最善詰 53GI, 51OU #1\n",
         "/L2\n最善詰 53KI, 51OU #1 ソ\n", "/L2\n最善詰 53GI, 51OU #1\n"},
        {"retro rule texts", "HR/H# 13FU33KI, 11OU #-1+1\nFHR/H# 13FU33KI, 11OU #-1+1\n",
         "/L2\nHR/H# 13FU33KI, 11OU #-1+1\n", "/L2\nFHR/H# 13FU33KI, 11OU #-1+1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = temp_dir("batch");
        ChildRun r = run_batch_in(dir, c.text, write_copying_child(dir));
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_file(dir + "/got_0"), c.first);
        EXPECT_EQ(read_file(dir + "/got_1"), c.second);
    }
}

TEST(BatchRun, EndOfFileInsideAProblemEndsTheRun) {
    const std::string dir = temp_dir("batch");
    const std::string child = write_copying_child(dir);
    // The first text never gets a count and the second ends on a continuation. In the third, "/END
    // #1" would complete the problem if it were taken as continued text, so the missing copy shows
    // that it ends the batch there as well.
    for (const char* text : {"最善詰 53KI,\n51OU\n", "最善詰 53KI, \\\n", "最善詰 53KI, \\\n/END #1\n"}) {
        SCOPED_TRACE(text);
        // A copy left by an earlier text would make the access check below fail for the wrong
        // text.
        unlink((dir + "/got_0").c_str());
        ChildRun r = run_batch_in(dir, text, child);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_FALSE(access((dir + "/got_0").c_str(), F_OK) == 0);
    }
}

TEST(BatchRun, FailuresEndTheRun) {
    const std::string dir = temp_dir("batch");
    // A child that cannot be started, with and without /X C: the system names the error.
    for (uint8_t keep_going : {uint8_t{0}, uint8_t{0xff}}) {
        // Two problems, but the expected output has the start error once: the first failure ends
        // the run, even with continue_on_error set. The [2] in the message is the system's number
        // for a missing file.
        write_file(dir + "/batch.txt", "最善詰 53KI, 51OU #1\n最善詰 53KI, 51OU #1\n");
        ChildRun r = run_in_child([&] {
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            if (chdir(dir.c_str()) != 0) return;
            std::strcpy(program_path, "/no/such/zorp");
            set_plain_run_values();
            continue_on_error = keep_going;
            run_batch(std::fopen("batch.txt", "r"));
        });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, "バッチモード実行を開始します。\n\nzorp: /no/such/zorp 起動時エラー... [2]\n\n");
    }
    // The problem file cannot be made.
    const std::string blocked = temp_dir("batch");
    // A directory under the input file's name makes opening that file for writing fail, whatever
    // the rights of the user who runs the test.
    mkdir((blocked + "/" + BATCH_INPUT_FILE).c_str(), 0755);
    ChildRun r = run_batch_in(blocked, "最善詰 53KI, 51OU #1\n", write_copying_child(blocked));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(has(r.output, "zorp: バッチ処理用入力ファイル ZORP_IN.TXT オープンエラー...\n")) << r.output;
}

// The program itself runs each problem of the batch file; /L0 needs no search.
TEST(BatchRun, ProgramRunsEachProblem) {
    const std::string dir = temp_dir("batch");
    write_file(dir + "/batch.txt",
               "//L0\n"
               "「一」\n"
               "最善詰 53GI96KA +GI, 61GI51OU41GI +HI2KAKI4KE4KY4FU18 #3\n"
               "「二」\n"
               "最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n");
    PtyResult r = run_zorp({"batch.txt", "/EBATCH"}, dir);
    std::string out = lf_text(r.output);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << out;
    EXPECT_TRUE(r.mode_restored);
    size_t start = out.find("バッチモード実行を開始します。\n\n");
    size_t first = out.find("一\n\n最善詰 3手\n");
    size_t second = out.find("二\n\n最善詰 1手\n");
    // Both positions have to be checked against npos before they are compared, because npos is the
    // largest size_t and would pass as "later".
    EXPECT_NE(start, std::string::npos) << out;
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_LT(start, first);
    EXPECT_LT(first, second);
    // The input file stays after the run and holds the last problem. Its title was given in 「」 but
    // is written in double quotes, and the sticky //L0 has become a plain /L0.
    EXPECT_EQ(read_file(dir + "/zorp_in.txt"), "\"二\"\n/L0\n最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n");
}

// The program starts its children from any path, a long one too.
TEST(BatchRun, ChildStartsFromALongPath) {
    std::string dir = temp_dir("batch");
    // Six levels of 61 bytes add 366 to the path, while each name stays short enough for the file
    // system. mkdir makes one level at a time, so it is called for each.
    for (int i = 0; i < 6; ++i) {
        dir += "/" + std::string(60, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
    }
    ASSERT_GT(dir.size(), 300u);
    {
        // The inner block closes the copy before it is run; Linux refuses to start a program file
        // that is still open for writing.
        std::ifstream from(ZORP_BINARY, std::ios::binary);
        std::ofstream to(dir + "/zorp", std::ios::binary);
        to << from.rdbuf();
    }
    // Copying through streams carries over the bytes but not the execute bit.
    ASSERT_EQ(chmod((dir + "/zorp").c_str(), 0755), 0);
    write_file(dir + "/batch.txt", "最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n");
    PtyOptions opts;
    opts.args = {"batch.txt", "/EBATCH"};
    opts.cwd = dir;
    opts.timeout_ms = 60000;
    PtyResult r = run_pty(dir + "/zorp", opts);
    const std::string out = lf_text(r.output);
    EXPECT_EQ(r.exit_code, 0) << out;
    EXPECT_TRUE(has(out, "52金打 まで 1手")) << out;
    EXPECT_FALSE(has(out, "起動時エラー")) << out;
}

// Each problem is searched by a child run and its solution printed.
TEST(BatchRun, ProgramSolvesEachProblem) {
    const std::string dir = temp_dir("batch");
    write_file(dir + "/batch.txt",
               "最善詰 53GI96KA +GI, 61GI51OU41GI +HI2KAKI4KE4KY4FU18 #3\n"
               "最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n");
    PtyResult r = run_zorp({"batch.txt", "/EBATCH"}, dir);
    std::string out = lf_text(r.output);
    EXPECT_EQ(r.exit_code, 0) << out;
    // The two problems have different lengths, 3 and 1, so each text can only come from its own
    // solution and the order of the runs can be compared.
    size_t first = out.find("まで 3手");
    size_t second = out.find("まで 1手");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second);
}

// A problem file that cannot be written whole (a full disk: a file-size limit of
// 0, or the file being /dev/full) ends the batch before any child runs.
TEST(BatchRun, ProblemFileThatCannotBeWrittenEndsTheBatch) {
    struct Case {
        const char* name;
        bool limited;  // file-size limit 0, else the problem file is a link to /dev/full
    } cases[] = {{"file-size limit", true}, {"device", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = temp_dir("batch");
        write_file(dir + "/batch.txt",
                   "最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n"
                   "最善詰 53KI +KI, 51OU +HI2KA2KI2GI4KE4KY4FU18 #1\n");
        PtyOptions opts;
        opts.args = {"batch.txt", "/EBATCH"};
        opts.cwd = dir;
        opts.timeout_ms = 20000;
        if (c.limited) {
            // The limit holds for regular files only, so the messages still reach the terminal.
            // The batch file itself is written before the limit applies.
            opts.limits = {{RLIMIT_FSIZE, 0}};
            // By default SIGXFSZ kills the process. When it is ignored, the write returns an error
            // instead, and the program can print its message and exit with 1.
            opts.ignored_signals = {SIGXFSZ};
        } else {
            // Opening the link succeeds and only writing to it fails, which leads to the write
            // error and not to the open error tested above.
            ASSERT_EQ(symlink("/dev/full", (dir + "/" + BATCH_INPUT_FILE).c_str()), 0);
        }
        PtyResult r = run_pty(ZORP_BINARY, opts);
        const std::string out = lf_text(r.output);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1) << out;
        EXPECT_TRUE(has(out, "バッチモード実行を開始します。\n\nzorp: バッチ処理用入力ファイル ZORP_IN.TXT 書込みエラー...\n"))
            << out;
        // No child ran: the banner stands once.
        EXPECT_EQ(out.find("zorp 0.1"), out.rfind("zorp 0.1")) << out;
        EXPECT_TRUE(r.mode_restored);
    }
}

// SIGTERM or SIGHUP to the batch parent while a child solves: the signal goes on
// to the child, and the parent ends by it once the child has ended.
TEST(BatchRun, EndingSignalReachesTheRunningChild) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const std::string dir = temp_dir("batch");
        // Only the second line of the problem file is used, the one with the problem. It needs a
        // long search so that the child is still at work when the signal comes.
        write_file(dir + "/batch.txt", lines_of(read_file(problem_file("long_search.txt")))[1] + "\n");
        PtyOptions opts;
        opts.args = {"batch.txt", "/EBATCH"};
        opts.cwd = dir;
        opts.timeout_ms = 30000;
        PtyInput signal;
        // Waiting for this text and then 300 ms puts the signal well inside the run instead of
        // before the search has begun.
        signal.wait_for = "展開局面数";
        signal.delay_ms = 300;
        signal.signal = sig;
        opts.input = {signal};
        PtyResult r = run_pty(ZORP_BINARY, opts);
        EXPECT_FALSE(r.timed_out);
        // The parent has to die by the signal itself, which a caller can tell from an ordinary
        // exit with an error code.
        EXPECT_EQ(r.signal, sig) << lf_text(r.output);
        EXPECT_EQ(r.left_running, 0);
        EXPECT_TRUE(r.mode_restored);
    }
}
