// Header, option summary, rule line, fairy-piece list, boards, hands, the given
// move sequence and messages; zorp with a problem file end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "problem/pieces.h"
#include "report/verdict.h"
#include "support/pty_runner.h"
#include "support/reader_fixture.h"
#include "support/test_files.h"

namespace {

// Rows two to four, identical in both expected boards of this file. It must stay above
// small_board, whose initializer reads it: globals in one source file are initialized in order of
// declaration.
const std::string empty_rows =
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n";

// The board part of the header of "55FU,51OU+0" with an attacker silver in hand.
const std::string small_board =
    "持駒：なし\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
    "+---------------------------+\n"
    "| ・ ・ ・ ・~玉 ・ ・ ・ ・|一\n" +
    empty_rows +
    "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\n"
    "+---------------------------+\n"
    "持駒：銀\n\n";

// Changes the first match only. When from does not occur, the text comes back as it was, so a row
// that no longer fits the board shows up as a failed comparison instead of an exception.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Removes sequences of the form ESC [ parameters letter, which the terminal runs put between the
// printed text. Other kinds of escape are left in and would make the comparison fail.
std::string without_escapes(const std::string& s) { return std::regex_replace(s, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), ""); }

}  // namespace

// Each case is read from text, adjusted by its settings and then printed, and the whole header is
// compared byte for byte. That also pins the blank lines: option lines end with one blank line,
// while a header without options starts directly with the rule line.
TEST(PrintHeader, Forms) {
    const struct {
        const char* name;
        std::string text;
        std::function<void()> settings;
        std::string header;
    } cases[] = {
        {"no options: no option lines, no blank line", "H#3\n55FU+GI,51OU+0.\n", [] {},
         "協力詰 3手\n\n" + small_board},
        {"title", "「題名」H#3 55FU+GI,51OU+0.\n", [] {}, "題名\n\n協力詰 3手\n\n" + small_board},
        {"options", "/L5\n/XA\nH#3\n55FU+GI,51OU+0.\n", [] {}, "/L5\n/XA\n\n協力詰 3手\n\n" + small_board},
        {"resume", "H#3\n55FU+GI,51OU+0.\n", [] { std::snprintf(save_file_name, sizeof save_file_name, "ZR000.zrs"); },
         "再開（ZR000.zrs）\n\n協力詰 3手\n\n" + small_board},
        {"square objects", "H#3\n55FU+GI,51OU 43PD+0.\n", [] {},
         "協力詰 3手\n◆: Pyramid（不動、不滅駒） [1]\n\n" +
             replaced(small_board, "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三", "| ・ ・ ・ ・ ・ ◆ ・ ・ ・|三")},
        {"given moves", "/EMOVES=52銀打\nH#3\n55FU+GI,51OU+0.\n", [] {},
         "協力詰 3手\n\n" + small_board + "指定手順：52銀打 \n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = read_text(c.text);
        ASSERT_EQ(r.result, 0) << r.err;
        // Applied after the read, so nothing the reader sets up can overwrite the save file name
        // before the header is printed.
        c.settings();
        // The resume form is chosen by the case's name, so renaming that case would pass 0 and
        // lose the expected 再開 line.
        const bool resume = std::string(c.name) == "resume";
        EXPECT_EQ(written_text([&](FILE* f) { print_header(f, resume ? 0xff : 0); }), c.header);
    }
    // The limits and search flags are globals, and the options case reads /L5 and /XA into them.
    // They go back to 10 and 0 so that later headers start without option lines.
    solution_limit = solution_limit_default = 10;
    search_opts = 0;
}

// The header is built from the parsed problem and not from its source text, so spelling must leave
// no trace. The texts vary the title quotes, letter case, kanji against letter codes, OU against
// GY, CRLF line ends, comments, full-width spaces, the order of the pieces and the place of the
// move count.
TEST(PrintHeader, EquivalentTextsGiveTheSameHeader) {
    const std::string header =
        "題\n\n協力詰 3手\n\n"
        "持駒：角\n"
        "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
        "+---------------------------+\n"
        "| ・ ・ ・ ・~玉 ・ ・ ・ ・|一\n" +
        empty_rows +
        "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五\n"
        "| ・ ・ ・ 金 ・ ・ ・ ・ ・|六\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
        "| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\n"
        "+---------------------------+\n"
        "持駒：飛\n\n";
    // In each text the hand before the comma belongs to the attacker and the one after it to the
    // defender. That is why 飛 is expected below the board and 角 above it.
    const char* texts[] = {
        "「題」H#3 55FU66KI+HI,51OU+KA.\n",
        "『題』\nH#3\n55歩66金+飛,51玉+角.\n",
        "\"題\" h#3 55fu66ki+hi,51ou+ka.\n",
        "; comment\r\n\r\n  ; indented comment\r\n『題』\r\n協力3\r\n55FU 66KI\r\n+HI\r\n,51OU\r\n+KA\r\n.\r\n",
        "「題」H#3\n55FU　66KI　+HI,　51GY　+KA.\n",
        "「題」H#\n66KI 55FU +HI, 51OU +KA #3\n",
    };
    for (const char* text : texts) {
        ReadResult r = read_text(text);
        ASSERT_EQ(r.result, 0) << text << r.err;
        EXPECT_EQ(header_text(), header) << text;
    }
}

// The program line depends on the stream being the current output file. The same problem printed
// by the Forms test, where output_file is not set to the stream, gives a header without it.
TEST(PrintHeader, OutputFileGetsTheProgramLine) {
    ReadResult r = read_text("H#3\n55FU+GI,51OU+0.\n");
    ASSERT_EQ(r.result, 0);
    std::string text = written_text([](FILE* f) {
        // Set only for the duration of the call and cleared inside the lambda, so the global does
        // not keep pointing to a stream that belongs to written_text.
        output_file = f;
        print_header(f, 0);
        output_file = nullptr;
    });
    // The time stamp has a fixed width: 3+1+3+1+2+1+8+1+4 = 24 characters, with the day padded by
    // a space. The end-to-end test relies on the same 24. The match refers into text, which
    // therefore has to be a named string that outlives it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("^zorp 0\\.1 \\(dev\\) - [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d "
                                                      "\\d\\d:\\d\\d:\\d\\d \\d{4}\n\n")))
        << text;
    EXPECT_EQ(text.substr(m.length()), "協力詰 3手\n\n" + small_board);
}

// Every case switches on one group of settings over a reset state and expects exactly one line,
// with a return value of 1 to match. Only the first entry of a line carries the slash; the others
// follow after commas.
TEST(PrintOptionSummary, Lines) {
    // One case lowers the memory limit to show it in the output, and the real value is put back at
    // the end of the test.
    const uint32_t saved_limit = memory_limit;
    const struct {
        const char* name;
        std::function<void()> set;
        std::string lines;
    } cases[] = {
        {"tables in force", [] {
             // Counts are printed with thousands separators: the bucket count 0x100000 appears as
             // 1,048,576. The table is shown with its sizes because SO_MHE is set as well as the
             // request.
             mhe_requested = 0xff;
             mhe_entry_count = 1000000;
             mhe_bucket_count = 0x100000;
             search_opts = SO_MHE | SO_HAS;
         }, "/MHE=1,000,000(20MB)/1,048,576,HAS\n"},
        {"tables requested but off", [] {
             // The requests are set but the matching search flags are not, so each table is listed
             // with a minus sign instead of its sizes.
             mhe_requested = mye_requested = 0xff;
         }, "/MHE-,YE-\n"},
        {"/E values", [] {
             variation_check_depth = 5;
             no_cook_search = 0xff;
             search_opts = SO_WFS;
         }, "/ETD=5,NSAM,WFS\n"},
        {"memory reserve", [] {
             // The reserve is one byte above 1 GB and is shown as 2GB, so the amount is rounded up
             // to the unit. The limit 0x10000000 is 256 MB and appears in brackets.
             memory_reserve_unit = 'G';
             memory_reserve = 0x40000001;
             memory_limit = 0x10000000;
         }, "/ESM=2GB (256MB)\n"},
        {"hints", [] {
             hint_flags = HINT_HPPA | HINT_DSQC;
             dsqc_margin = 3;
             dsqc_td = 4;
         }, "/HHPPA,DSQC=3,DSQC_TD=4\n"},
        {"repetition limit", [] {
             repetition_limit_given = repetition_limit = 1;
             xs_enabled = 0xff;
         }, "/XL1,S\n"},
        {"devil repetition limit", [] {
             // With the devil stipulation the largest given limit, 0x7fffffff, is written as a
             // star and not as a number.
             stip_flags = STIP_DEVIL;
             repetition_limit_given = 0x7fffffff;
         }, "/XL*\n"},
        {"solution limit", [] { solution_limit_shown = 0; }, "/L0\n"},
    };
    for (const auto& c : cases) {
        reset_problem_state();
        c.set();
        // Filled inside the lambda, because written_text hands back the text and not the return
        // value of the printing function.
        int n = 0;
        EXPECT_EQ(written_text([&](FILE* f) { n = print_option_summary(f); }), c.lines) << c.name;
        EXPECT_EQ(n, 1) << c.name;
        // Put back by hand after each case. A setting left standing would add its own entry to the
        // next case's output and break the one-line expectation; with these values the later cases
        // print nothing about them.
        mhe_requested = mye_requested = 0;
        variation_check_depth = 0xffff;
        no_cook_search = 0;
        memory_reserve_unit = ' ';
        memory_reserve = 0x10000000;
        dsqc_margin = 0;
        dsqc_td = 8;
        xs_enabled = 0;
    }
    memory_limit = saved_limit;
}

// An even move count adds 受先 to the rule name and an odd one does not. So ##9 starts at 1 and
// gives 1-9, while ##8 starts at 2, gives 2-8 and carries 受先. Counts from a thousand up get a
// comma, as in 12,000手.
TEST(PrintRuleLine, CountsAndRanges) {
    const struct {
        std::string text;
        std::string line;
        int mode = SOLVING_READ;  // retro problems cannot be set up for solving yet
    } cases[] = {
        {"SH#6+1\n55FU,51OU.\n", "連続協力詰 6+1手\n\n"},
        // The set-up starts a sequential search at its first count.
        {"H#\n55FU,51OU##9\n", "協力詰 1手（順次検索：1-9）\n\n"},
        {"H#\n55FU,51OU##8\n", "協力詰（受先） 2手（順次検索：2-8）\n\n"},
        {"H#3-7\n55FU,51OU.\n", "協力詰 3手（順次検索：3-7）\n\n"},
        {"HR/H#\n55FU,51OU#-2+3\n", "協力逆算 2手／協力詰 3手\n\n", BATCH_PARENT_READ},
        {"レトロ-2+3詰\n55FU,51OU.\n", "レトロ協力詰 -2+3手\n\n", BATCH_PARENT_READ},
        {"H#\n55FU,51OU#12000\n", "協力詰（受先） 12,000手\n\n"},
    };
    for (const auto& c : cases) {
        // The two texts with a -2+3 count are read in batch mode, and the rest with the default of
        // the struct. HR/H# splits that count into two rules of 2 and 3 moves, while the retro
        // rule keeps it as -2+3.
        ReadResult r = read_text(c.text, c.mode);
        ASSERT_EQ(r.result, 0) << c.text << r.err;
        EXPECT_EQ(written_text([](FILE* f) { print_rule_line(f); }), c.line) << c.text;
    }
}

// One fairy piece, slot 1, is redefined for each case and listed. [1+2] is the attacker's count
// followed by the defender's.
TEST(PrintFairyPieceList, Lines) {
    reset_problem_state();
    // Taken as copies, because the loop writes straight into the shared piece table.
    const PIECE_INFO saved = PIECE(PC_F1), saved_promoted = PIECE(PC_P1);
    const char* saved_texts[2] = {pc_text[PC_F1], pc_text[PC_P1]};
    const uint32_t piece = B_PA_DEFINED | B_PA_PIECE;
    // A royal piece gets 王 after its name, but in front of a description in full-width brackets.
    // The move text follows in braces unless it is empty, starts with an equals sign or the name
    // already has its bracketed description. A piece that is neither royal nor allowed in hand is
    // marked 取捨て.
    const struct {
        const char* name;
        uint32_t attr;
        const char* moves;
        const char* line;
    } cases[] = {
        {"フェアリー駒１", piece | B_PA_HAND, "(0,1)", "壱: フェアリー駒１ {(0,1)} [1+2]\n"},
        {"Zebra［(2,3)-Leaper］", piece | B_PA_ROYAL, "(2,3)", "壱: Zebra王［(2,3)-Leaper］[1+2]\n"},
        {"Dabbaba", piece | B_PA_ROYAL, "(0,2)", "壱: Dabbaba王 {(0,2)} [1+2]\n"},
        {"王の友", piece | B_PA_INDESTRUCTIBLE | B_PA_HAND, "=王", "壱: 王の友 [1+2], 不滅\n"},
        {"捨て駒", piece, "", "壱: 捨て駒 [1+2], 取捨て\n"},
        {"成る駒", piece | B_PA_HAND | B_PA_PROMOTABLE, "(0,1)",
         "壱: 成る駒 {(0,1)} >> ①: 成った駒 {(1,1)} [1+2]\n"},
    };
    pc_text[PC_F1] = "壱";
    pc_text[PC_P1] = "①";
    PIECE(PC_P1).name = "成った駒";
    // The promoted side stays the same throughout and is listed only in the case whose piece has
    // the promotable flag.
    PIECE(PC_P1).attr = piece | B_PA_PROMOTED;
    std::snprintf(promoted_move_texts[1], MOVE_TEXT_SIZE, "(1,1)");
    hi_pc_count[PC_F1] = 1;
    yo_pc_count[PC_F1] = 2;
    for (const auto& c : cases) {
        PIECE(PC_F1).name = c.name;
        PIECE(PC_F1).attr = c.attr;
        std::snprintf(fairy_move_texts[1], MOVE_TEXT_SIZE, "%s", c.moves);
        EXPECT_EQ(written_text([](FILE* f) { print_fairy_piece_list(f); }), c.line) << c.name;
    }
    // The table entries now point to names from the cases, so they are restored before those go
    // out of use. For the move texts an end mark in the first byte is enough to empty them.
    PIECE(PC_F1) = saved;
    PIECE(PC_P1) = saved_promoted;
    pc_text[PC_F1] = saved_texts[0];
    pc_text[PC_P1] = saved_texts[1];
    fairy_move_texts[1][0] = promoted_move_texts[1][0] = '\0';
    hi_pc_count[PC_F1] = yo_pc_count[PC_F1] = 0;
}

// The second hand starts at column 39, where a full-width character counts as two columns. 持駒：飛2歩
// takes 6+2+1+2 = 11 columns, hence 28 spaces of padding; 持駒：なし takes 10, hence 29. A nonzero
// attacker flag adds a blank line after the hand.
TEST(PrintHand, SingleAndSideBySide) {
    reset_problem_state();
    int16_t none[HAND_SIZE] = {};
    int16_t some[HAND_SIZE] = {};
    some[PC_HI] = 2;
    some[PC_FU] = 1;
    int16_t many[HAND_SIZE] = {};
    // Seven kinds of 100 pieces each. Six of them fill 6 + 6×5 = 36 columns and the seventh would
    // reach 41, past column 39, so the pawns go to a second line indented by six.
    for (int pc = PC_FU; pc <= PC_HI; ++pc) many[pc] = 100;
    const std::string long_first = "持駒：飛100角100金100銀100桂100香100";  // 36 bytes, cut before 歩
    const struct {
        const char* name;
        const int16_t* hand;
        const int16_t* other;
        uint8_t attacker;
        std::string text;
    } cases[] = {
        {"empty", none, nullptr, 0, "持駒：なし\n"},
        {"counts above one", some, nullptr, 0xff, "持駒：飛2歩\n\n"},
        {"pair", some, none, 0, "持駒：飛2歩" + std::string(39 - 11, ' ') + "持駒：なし\n"},
        {"pair with a cut", many, some, 0xff,
         long_first + "   持駒：飛2歩\n      歩100" + std::string(39 - 11, ' ') + "\n\n"},
        {"cut second hand", none, many, 0,
         "持駒：なし" + std::string(39 - 10, ' ') + long_first + "\n" + std::string(39, ' ') + "      歩100\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written_text([&](FILE* f) { print_hand(f, c.hand, c.other, c.attacker); }), c.text) << c.name;
}

// Prints the start position with the final one beside it. The final position is made by hand: the
// pawn leaves 55 and the silver moves from the hand to 52, which makes rows 二 and 五 and the lower
// hand differ between the two sides.
TEST(PrintBoard, PairWithTheFinalPosition) {
    ReadResult r = read_text("H#3\n55FU+GI,51OU+0.\n");
    ASSERT_EQ(r.result, 0);
    PHASE final_position = work_phase;
    final_position.board[sq(55)] = 0;
    final_position.board[sq(52)] = BB_HI | PC_GI;
    final_position.hi_hand[PC_GI] = 0;
    // Switches print_board to drawing solution_phase next to the position it is given. It is
    // cleared right after the call so that other tests get single boards again.
    board_pair_mode = 0xff;
    solution_phase = final_position;
    const std::string text = written_text([](FILE* f) { print_board(&work_phase, f); });
    board_pair_mode = 0;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) got.push_back(line);
    ASSERT_GE(got.size(), 14u);
    EXPECT_EQ(got[0], "持駒：なし" + std::string(29, ' ') + "持駒：なし");
    EXPECT_EQ(got[1], "  ９ ８ ７ ６ ５ ４ ３ ２ １             ９ ８ ７ ６ ５ ４ ３ ２ １");
    EXPECT_EQ(got[2], "+---------------------------+          +---------------------------+");
    EXPECT_EQ(got[4], "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二        | ・ ・ ・ ・ 銀 ・ ・ ・ ・|二");
    EXPECT_EQ(got[7], "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五        | ・ ・ ・ ・ ・ ・ ・ ・ ・|五");
    EXPECT_EQ(got[13], "持駒：銀" + std::string(31, ' ') + "持駒：なし");
}

// Nine patterns, one more than a line holds, so the ninth shows the break in both forms. Mode 0 is
// the headed list of the header, and mode 1 writes option lines, the second with += to continue
// the first. 玉 in the input is printed as 王.
TEST(PrintGivenMoves, PatternsAndLineBreaks) {
    reset_problem_state();
    const char* list = "MOVES=-- 76歩<77 同歩 **-55v○ 5*金打 *3飛成<28 同-34角<** 55玉居 12香生転";
    ASSERT_EQ(parse_moves_option(list, list), 0);
    ASSERT_EQ(given_moves_count, 9);
    const std::string eight = "-- 76歩<77 同歩 **-55v○ 5*金打 *3飛成<28 同-34角<** 55王居 ";
    EXPECT_EQ(written_text([](FILE* f) { print_given_moves(f, 0); }), "指定手順：\n" + eight + "\n12香生転 \n\n");
    EXPECT_EQ(written_text([](FILE* f) { print_given_moves(f, 1); }), "/EMOVES=" + eight + "\n/EMOVES+=12香生転 \n");

    // The file form reads back to the same patterns.
    std::vector<MOVE> before(given_moves + 1, given_moves + 10);
    const std::string file = written_text([](FILE* f) { print_given_moves(f, 1); });
    std::istringstream lines(file);
    // Skips the two characters /E, since the parser expects the text to begin with MOVES. The
    // first line replaces the old list and the second extends it, which is why the count is 9
    // again and not 18.
    for (std::string line; std::getline(lines, line);) parse_moves_option(line.c_str() + 2, line.c_str() + 2);
    ASSERT_EQ(given_moves_count, 9);
    for (int i = 1; i <= 9; ++i) {
        const MOVE& m = given_moves[i];
        // The saved copy counts from 0, while given_moves counts from 1.
        const MOVE& b = before[i - 1];
        EXPECT_TRUE(m.to == b.to && m.from == b.from && m.via == b.via && m.pc == b.pc) << i;
    }
    // An empty list keeps the 指定手順 line out of the headers printed by later tests.
    given_moves_count = 0;
}

// Mode 1 puts the statistics line before the message on both outputs, and mode 9 on the console
// alone. The copy to the output file is dropped when copy is 0 or brief_output is 2.
TEST(EmitMessage, ConsoleAndOutputFile) {
    reset_problem_state();
    FILE* file = std::tmpfile();
    output_file = file;
    const struct {
        int clear, mode, copy;
        uint8_t brief;
        std::string console, copied;
    } cases[] = {
        {0, 0, 1, 0, "a\n", "a\n"},
        {0, 0, 0, 0, "a\n", ""},
        {0, 0, 1, 2, "a\n", ""},
        {0, 1, 1, 0, "S\n\na\n", "S\n\na\n"},
        {0, 9, 1, 0, "S\n\na\n", "a\n"},
    };
    // "S" stands for the final statistics line.
    const std::string stats = written_text([](FILE* f) { print_stats_line(f, -1); });
    auto with_stats = [&](std::string text) {
        if (!text.empty() && text[0] == 'S') text.replace(0, 1, stats);
        return text;
    };
    for (const auto& c : cases) {
        brief_output = c.brief;
        // The same temporary file serves every case, so it is rewound and cut to length 0 before
        // each message.
        std::rewind(file);
        ftruncate(fileno(file), 0);
        EXPECT_EQ(capture_stdout([&] { emit_message("a\n", c.clear, c.mode, c.copy); }), with_stats(c.console))
            << c.mode;
        // A C stream needs a flush or a reposition between writing and reading.
        std::fflush(file);
        std::rewind(file);
        std::string copied;
        for (int ch; (ch = std::fgetc(file)) != EOF;) copied += static_cast<char>(ch);
        EXPECT_EQ(copied, with_stats(c.copied)) << c.mode << " " << c.copy << " " << int(c.brief);
    }
    output_file = nullptr;
    brief_output = 0;
    std::fclose(file);

    // Passing the shared work buffer itself as the message ends the program with an error, so it
    // is tried in a child process. The pattern accepts any line number in the error text.
    ChildResult r = run_in_child_stderr([] {
        std::snprintf(print_work, sizeof print_work, "x");
        emit_message(print_work, 0, 1, 0);
    });
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_TRUE(std::regex_match(r.err, std::regex("\nprint\\(\\d+\\): timeq == NIL \\|\\| msg != work\n"))) << r.err;
}

// Runs the real program on a pseudo-terminal three times: a header without a search, a search that
// finds no mate, and a faulty position. What reaches the screen and what reaches the output file
// are checked apart, since 以上 closes only the file.
TEST(EndToEnd, ProblemFilePrintsHeaderAndBoard) {
    const std::string dir = temp_dir("print");
    {
        // Each stream is a temporary that is closed at the end of its statement, so the files are
        // complete before the program starts.
        std::ofstream(dir + "/p.txt") << "; a comment\r\n『題』\r\nH#3\r\n55FU+GI,51OU+0.\r\n";
        std::ofstream(dir + "/bad.txt") << "H#3\n55FU,5AOU.\n";
        std::ofstream(dir + "/mate.txt") << "『題』\n#1\n55FU+GI,51OU+0.\n";
    }
    const std::string banner = "zorp 0.1 (dev) - 詰将棋・フェアリー詰将棋解図プログラム\n\n";
    const std::string header = "題\n\n協力詰 3手\n\n" + small_board;

    PtyOptions opts;
    opts.cwd = dir;
    opts.args = {"p.txt", "/Oout.zro", "/L0"};
    PtyResult r = run_pty(ZORP_BINARY, opts);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(without_escapes(lf_text(r.output)), banner + "/L0\n\n" + header);
    const std::string file = read_file(dir + "/out.zro");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(file, m, std::regex("^zorp 0\\.1 \\(dev\\) - [^\n]{24}\n\n"))) << file;
    EXPECT_EQ(file.substr(m.length()), "/L0\n\n" + header + "以上\n\n");

    // Without /L0 the problem is searched: the verdict and its statistics line
    // follow the header in the output file, before the closing mark.
    std::remove((dir + "/out.zro").c_str());
    opts.args = {"mate.txt", "/Oout.zro"};
    r = run_pty(ZORP_BINARY, opts);
    EXPECT_EQ(r.exit_code, 0);
    const std::string solved = read_file(dir + "/out.zro");
    ASSERT_TRUE(std::regex_search(solved, m, std::regex("^zorp 0\\.1 \\(dev\\) - [^\n]{24}\n\n"))) << solved;
    // The position count and the time vary from run to run, so both are replaced by fixed letters
    // before the comparison.
    std::string stats = std::regex_replace(solved.substr(m.length()), std::regex("展開局面数：[0-9,]+"), "展開局面数：N");
    stats = std::regex_replace(stats, std::regex("解析時間：[^ ]*秒"), "解析時間：T");
    EXPECT_EQ(stats, "題\n\n最善詰 1手\n\n" + small_board + "不詰\n\n解析時間：T  展開局面数：N  検出解数：0  検討完了\n\n以上\n\n");

    opts.args = {"bad.txt"};
    r = run_pty(ZORP_BINARY, opts);
    EXPECT_EQ(r.exit_code, 1);
    // The star stands below the start of the faulty item: 55FU and the comma take columns 0 to 4,
    // and 5AOU begins at 5. The header is not printed and the exit code is 1.
    EXPECT_EQ(without_escapes(lf_text(r.output)), banner + "？？？  駒位置指定エラー...\n55FU,5AOU.\n     *\n");

    // The files go first, because rmdir removes only an empty directory.
    std::remove((dir + "/p.txt").c_str());
    std::remove((dir + "/bad.txt").c_str());
    std::remove((dir + "/mate.txt").c_str());
    std::remove((dir + "/out.zro").c_str());
    rmdir(dir.c_str());
}
