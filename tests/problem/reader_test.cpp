// Problem-text reader: input errors with their columns, the pieces, hands and
// counts it stores, titles, option lines and the deferred MOVES= lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/text.h"
#include "problem/input_errors.h"
#include "search/setup.h"
#include "support/reader_fixture.h"
#include "support/test_files.h"

namespace {

// Builds the expected report for an error tied to a place in the line: message, the line itself,
// then a star under the offending byte. The column is 1-based, so column 5 puts four blanks before
// the star; column 0 is not allowed, because the blank count would wrap to a huge size. Two ASCII
// blanks follow the question marks here.
std::string error_at(const std::string& message, const std::string& line, int column) {
    return "？？？  " + message + "...\n" + line + "\n" + std::string(column - 1, ' ') + "*\n";
}

// Expected report for an error without a column. The question marks are followed by one full-width
// space instead of the two ASCII blanks used by error_at, and the comparison is exact, so the two
// prefixes must not be merged.
std::string error_of(const std::string& message) { return "？？？　" + message + "...\n"; }

}  // namespace

TEST(ReadProblem, InputErrors) {
    // Four characters and 145 blanks put the bad square 10FU at offset 149, column 150. The report
    // cuts the line into pieces of 74, so the third starts at offset 148 and the star stands after
    // one blank (149 - 148).
    const std::string long_line = "55FU" + std::string(145, ' ') + "10FU,11OU.";
    const struct {
        const char* name;
        std::string text;
        std::string err;
    } cases[] = {
        {"file 1 rank 0", "H#3\n10FU,55OU.\n", error_at("駒位置指定エラー", "10FU,55OU.", 1)},
        {"file 0", "H#3\n55FU00KI,55OU.\n", error_at("駒位置指定エラー", "55FU00KI,55OU.", 5)},
        {"rank a letter", "H#3\n1AFU,55OU.\n", error_at("駒位置指定エラー", "1AFU,55OU.", 1)},
        {"square cut by the line end", "H#3\n55FU,5\n", error_at("駒位置指定エラー", "55FU,5", 6)},
        {"square twice", "H#3 55FU,55OU.\n", error_at("駒位置重複", "H#3 55FU,55OU.", 10)},
        {"unknown face", "H#3\n55ZZ,11OU.\n", error_at("盤駒エラー（駒字／面）", "55ZZ,11OU.", 3)},
        {"empty square as a piece", "H#3\n55・,11OU.\n", error_at("盤駒エラー（駒字／面）", "55・,11OU.", 3)},
        {"promoted piece in hand", "H#3\n55FU+TO,11OU.\n", error_at("持駒エラー（成駒）", "55FU+TO,11OU.", 6)},
        {"king in hand", "H#3\n55FU+OU,11OU.\n", error_at("持駒エラー（持駒属性なし）", "55FU+OU,11OU.", 6)},
        {"unknown hand piece", "H#3\n55FU+ZZ,11OU.\n", error_at("持駒エラー（駒字／面）", "55FU+ZZ,11OU.", 6)},
        {"hand count too large", "H#3\n55FU+FU1000,11OU.\n",
         error_at("持駒エラー（枚数過大）", "55FU+FU1000,11OU.", 6)},
        {"hand counts adding up too far", "H#3\n55FU+FU999FU,11OU.\n",
         error_at("持駒エラー（枚数過大）", "55FU+FU999FU,11OU.", 11)},
        {"unknown defender hand", "H#3\n55FU,11OU+ZZ.\n", error_at("持駒エラー（駒字／面）", "55FU,11OU+ZZ.", 11)},
        {"square object in the defender hand", "H#3\n55FU,11OU+PD.\n",
         error_at("持駒エラー（指定不可）", "55FU,11OU+PD.", 11)},
        {"no end mark", "H#3\n55FU,11OU\n", error_of("入力データ未完了（末尾に「.」と「#手数」のどちらもない）")},
        {"'.' without a count", "H#\n55FU,11OU.\n", error_of("詰手数未指定")},
        {"H@ with an odd count", "H@\n55FU,11OU#3\n", error_of("協力千日手奇数手数")},
        {"#5 for SH#", "SH#\n55FU,11OU#5\n", error_of("連続系で「+1」指定なし")},
        {"##5-3", "H#\n55FU,11OU##5-3\n", error_of("順次検索指定エラー")},
        {"##5-5", "H#\n55FU,11OU##5-5\n", error_of("順次検索指定エラー")},
        {"count above 60000", "H#\n55FU,11OU#60001\n", error_of("詰手数大き過ぎ")},
        {"negative count", "H#\n55FU,11OU#-5\n", error_of("詰手数指定エラー")},
        {"negative last count", "H#\n55FU,11OU##3--5\n", error_of("詰手数指定エラー")},
        {"retro count without '-'", "HR/H#\n55FU,11OU#2+3\n", error_of("逆算指定手数異常")},
        {"retro count without '+'", "HR/H#\n55FU,11OU#-2\n", error_of("逆算指定手数異常")},
        {"negative retro part", "HR/H#\n55FU,11OU#-2+-3\n", error_of("逆算指定手数異常")},
        {"retro part above 10000", "HR/H#\n55FU,11OU#-10001+1\n", error_of("逆算手数大き過ぎ")},
        {"retro total above 60000", "HR/H#\n55FU,11OU#-2+59999\n", error_of("詰手数大き過ぎ")},
        {"conditions only", "キルケ\n55FU,11OU#3\n", error_of("詰条件未指定")},
        {"refused rule", "!NP!ANP#3\n55FU,11OU.\n", error_of("成禁／絶対成禁：排他")},
        {"error at column 150", "H#3\n" + long_line + "\n",
         "？？？  駒位置指定エラー...\n" + long_line.substr(0, 74) + "\n" + long_line.substr(74, 74) + "\n" +
             long_line.substr(148) + "\n *\n"},
    };
    for (const auto& c : cases) {
        // Each text must be refused with -1 and with exactly the listed report, so an additional
        // message on stderr fails the case as well.
        ReadResult r = read_text(c.text);
        EXPECT_EQ(r.result, -1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

TEST(ReadProblem, BoardHandsAndCounts) {
    // The defender's hand in the template serves as the full set. Expected remainders are computed
    // from it, so the cases do not depend on the actual piece counts.
    const int16_t* full = phase_template.yo_hand;
    const struct {
        const char* name;
        std::string text;
        // Runs after the read and inspects the global state it left behind. Lambdas that use the
        // full set capture by reference, which works because they are called before this test
        // returns.
        std::function<void()> check;
        int mode = SOLVING_READ;  // retro problems cannot be set up for solving yet
    } cases[] = {
        {"pieces line after the rule line", "H#\n11OU22FU,55OU+HI#3\n",
         [] {
             EXPECT_EQ(stip_flags, STIP_HELPMATE);
             // Pieces before the comma belong to the attacker and those after it to the defender,
             // which is why the two kings carry different side bits.
             EXPECT_EQ(work_phase.board[sq(11)], BB_HI | PC_OU);
             EXPECT_EQ(work_phase.board[sq(22)], BB_HI | PC_FU);
             EXPECT_EQ(work_phase.board[sq(55)], BB_YO | PC_OU);
             EXPECT_EQ(work_phase.hi_ou_pos, sq(11));
             EXPECT_EQ(work_phase.yo_ou_pos, sq(55));
             // A written defender hand replaces the default remainder: only the rook is named, so
             // the other six kinds must be zero.
             for (int pc = PC_FU; pc <= PC_HI; ++pc) EXPECT_EQ(work_phase.yo_hand[pc], pc == PC_HI ? 1 : 0);
             EXPECT_EQ(move_limit, 3);
         }},
        {"defender keeps the rest of the set", "H#3\n55FU+KI2,11OU.\n",
         [&] {
             EXPECT_EQ(work_phase.hi_hand[PC_KI], 2);
             // The defender receives what the attacker does not use, whether on the board or in
             // hand: two golds held leave full - 2, and the pawn on 55 leaves full - 1.
             EXPECT_EQ(work_phase.yo_hand[PC_KI], full[PC_KI] - 2);
             EXPECT_EQ(work_phase.yo_hand[PC_FU], full[PC_FU] - 1);
             EXPECT_EQ(work_phase.yo_hand[PC_HI], full[PC_HI]);
             // Zero means that the text gave no defender hand and the remainder was worked out by
             // default.
             EXPECT_EQ(yo_hand_written, 0);
         }},
        {"+* keeps the rest, written out", "H#3\n55FU,11OU+*.\n",
         [&] {
             EXPECT_EQ(work_phase.yo_hand[PC_HI], full[PC_HI]);
             // The counts are the same as without a hand entry; only this flag tells a written +*
             // from the default.
             EXPECT_EQ(yo_hand_written, 0xff);
         }},
        {"+0 empties the defender hand", "H#3\n55FU,11OU+0.\n",
         [] {
             // Unlike a missing entry, +0 is an explicit empty hand, so the remainder must not be
             // filled in.
             for (int pc = PC_FU; pc <= PC_HI; ++pc) EXPECT_EQ(work_phase.yo_hand[pc], 0);
             EXPECT_EQ(yo_hand_written, 0xff);
         }},
        {"+ and a blank empty it", "H#3\n55FU,11OU + .\n",
         [] {
             for (int pc = PC_FU; pc <= PC_HI; ++pc) EXPECT_EQ(work_phase.yo_hand[pc], 0);
         }},
        {"+ at the line end empties it", "H#3\n55FU,11OU+\n.\n",
         [] {
             for (int pc = PC_FU; pc <= PC_HI; ++pc) EXPECT_EQ(work_phase.yo_hand[pc], 0);
         }},
        {"a second entry replaces the first", "H#3\n55FU,11OU+KA2KA.\n",
         [] { EXPECT_EQ(work_phase.yo_hand[PC_KA], 1); }},
        {"square objects", "H#3\n55FU43PD,11OU 22RK.\n",
         [] {
             // Square objects are stored without a side bit, whichever side of the comma they are
             // written on: 43PD stands before it and 22RK after it.
             EXPECT_EQ(work_phase.board[sq(43)], PC_PD);
             EXPECT_EQ(work_phase.board[sq(22)], PC_RK);
             // The object is recorded both on the board and in square_objects, and both must
             // agree.
             EXPECT_EQ(square_objects[sq(43)], PC_PD);
             EXPECT_EQ(pyramid_count, 1);
             EXPECT_EQ(rock_count, 1);
         }},
        {"#5+1 for SH#", "SH#\n55FU,11OU#5+1\n", [] { EXPECT_EQ(move_limit, 6); }},
        // The set-up starts a sequential search at its first count.
        {"##7", "H#\n55FU,11OU##7\n",
         [] {
             // With only an upper count the stored first count stays 0, yet the search itself
             // starts at 1.
             EXPECT_EQ(move_limit, 1);
             EXPECT_EQ(seq_first_moves, 0);
             EXPECT_EQ(seq_last_moves, 7);
         }},
        {"##3-7", "H#\n55FU,11OU##3-7\n",
         [] {
             EXPECT_EQ(move_limit, 3);
             EXPECT_EQ(seq_first_moves, 3);
             EXPECT_EQ(seq_last_moves, 7);
         }},
        {"##3-5+1 for SH#", "SH#\n55FU,11OU##3-5+1\n",
         [] {
             // The +1 is added to both ends of the range: 3-5 becomes 4-6, and the search starts
             // at 4.
             EXPECT_EQ(move_limit, 4);
             EXPECT_EQ(seq_first_moves, 4);
             EXPECT_EQ(seq_last_moves, 6);
         }},
        {"rule range ended by '.'", "H#3-7\n55FU,11OU.\n",
         [] {
             // The closing '.' carries no count, so the range from the rule line stays in force.
             EXPECT_EQ(seq_first_moves, 3);
             EXPECT_EQ(seq_last_moves, 7);
         }},
        {"rule range ended by #7", "H#3-7\n55FU,11OU#7\n",
         [] {
             // A count at the end mark overrides the range of the rule line: the limit becomes 7
             // and the last count returns to 0, which leaves no sequential search.
             EXPECT_EQ(move_limit, 7);
             EXPECT_EQ(seq_last_moves, 0);
         }},
        {"retro count", "HR/H#\n55FU,11OU#-2+3\n",
         [] {
             // The limit is the total of both parts, 2 + 3 = 5, while retro_moves keeps the first
             // part alone.
             EXPECT_EQ(retro_moves, 2);
             EXPECT_EQ(move_limit, 5);
         },
         BATCH_PARENT_READ},
        {"stops after the end mark", "H#3\n55FU,11OU.\n55KI\n", [] { EXPECT_EQ(work_phase.board[sq(55)], BB_HI | PC_FU); }},
        // HS#1 needs no defender king, so the set-up accepts what is left.
        {"pieces past offset 512 are ignored", "HS#1\n55FU" + std::string(508, ' ') + "66KI,11OU.\n.\n",
         [] {
             // 55FU and 508 blanks fill offsets 0 to 511, so 66KI begins at offset 512. Neither it
             // nor the king after it may reach the board, and the '.' on the next line still ends
             // the problem.
             EXPECT_EQ(work_phase.board[sq(66)], 0);
             EXPECT_EQ(work_phase.board[sq(11)], 0);
         }},
    };
    for (const auto& c : cases) {
        // The checks are shared lambdas without a case name, so the trace is what identifies a
        // failing case.
        SCOPED_TRACE(c.name);
        ReadResult r = read_text(c.text, c.mode);
        // Stops here on a refused text, since the checks would otherwise compare state from an
        // unfinished read.
        ASSERT_EQ(r.result, 0) << r.err;
        EXPECT_EQ(r.err, "");
        c.check();
    }
}

TEST(ReadProblem, Titles) {
    // Longer than the 255 bytes a title may hold, so the title is expected to be cut.
    const std::string long_ascii(300, 'a');
    std::string long_wide;
    // Each character takes two bytes, 300 in all. The cut falls at 254 bytes, or 127 characters,
    // because 255 would split a character in half.
    for (int i = 0; i < 150; ++i) long_wide += "あ";
    const struct {
        std::string text;
        std::string title;
    } cases[] = {
        {"『題』\nH#3\n55FU,11OU.\n", "題"},
        {"「題」H#3 55FU,11OU.\n", "題"},
        {"\"Mixed Case\" h#3 55fu,11ou.\n", "Mixed Case"},
        {"\x07\x07題\x07\x07H#3 55FU,11OU.\n", "題"},
        {"H#3\n「後」\n55FU,11OU.\n", "後"},
        {"「開いたまま H#3 55FU,11OU.\n", "開いたまま"},
        {"「　 」H#3 55FU,11OU.\n", ""},
        {"『" + long_ascii + "』\nH#3\n55FU,11OU.\n", long_ascii.substr(0, 255)},
        {"『" + long_wide + "』\nH#3\n55FU,11OU.\n", long_wide.substr(0, 254)},
    };
    // Beyond the title itself, the rule and the first piece are checked, which shows that the
    // title text was removed without swallowing what follows it, even when its bracket is never
    // closed.
    for (const auto& c : cases) {
        ReadResult r = read_text(c.text);
        ASSERT_EQ(r.result, 0) << c.text << r.err;
        // Quoted titles keep their letter case, although the rule and pieces on the same line may
        // be written in lower case.
        EXPECT_EQ(problem_title, c.title) << c.text;
        EXPECT_EQ(stip_flags, STIP_HELPMATE) << c.text;
        EXPECT_EQ(work_phase.board[sq(55)], BB_HI | PC_FU) << c.text;
    }
}

TEST(ReadProblem, OptionLines) {
    const std::string dir = temp_dir("reader");
    // The blank and the mixed case are deliberate: the name must come through option reading
    // neither cut nor upper-cased.
    const std::string out_name = dir + "/Out File.zro";
    const struct {
        std::string lines;
        int result;
        std::string err;
        std::function<void()> check;
    } cases[] = {
        {"/L3\n/B2\n", 0, "", [] {
             EXPECT_EQ(solution_limit, 3);
             EXPECT_EQ(brief_output, 2);
             // An option inside the problem text changes the current value only; the default stays
             // at 0.
             EXPECT_EQ(brief_output_default, 0);
         }},
        {"//P\n/IPASSED.TXT\n/RPASSED\n", 0, "", [] {
             // With a double slash the option sets the default along with the current value.
             EXPECT_EQ(pause_at_exit, 0xff);
             EXPECT_EQ(pause_at_exit_default, 0xff);
         }},
        {"  /O" + out_name + "\n", 0, "", [&] {
             EXPECT_NE(output_file, nullptr);
             EXPECT_EQ(std::string(output_file_name), out_name);
         }},
        {"/O" + dir + "/no/such/dir\n", -1, "zorp: 出力ファイル " + dir + "/no/such/dir オープンエラー...\n\n",
         [] {}},
        {"/XXZZ\n", -1, "zorp: /XXxxオプションの値が誤っています...\n", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The same valid problem follows every set of options, so a failure can come only from the
        // option lines.
        ReadResult r = read_text(c.lines + "H#3\n55FU,11OU.\n");
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.err, c.err);
        c.check();
        // An opened output file has to be closed here, before the next case may open another and
        // before the file is removed below.
        if (output_file != nullptr) std::fclose(output_file);
        output_file = nullptr;
        // Option values are globals that outlive the read; both current and default values go back
        // so that later cases and tests start from 10 solutions and no pause.
        solution_limit = solution_limit_default = 10;
        pause_at_exit = pause_at_exit_default = 0;
    }
    // The file goes first because rmdir removes only an empty directory.
    std::remove(out_name.c_str());
    rmdir(dir.c_str());
}

// The moves are written before the pieces they refer to, so they can be resolved only once the
// board has been read. The test calls read_problem on its own stream to see where reading stops.
TEST(ReadProblem, DeferredMovesLinesAndStreamPosition) {
    reset_problem_state();
    FILE* in = text_stream(
        "/EMOVES=76歩\n"
        "   /EMOVES+=同歩 55金\n"
        "; between the options\n"
        "\n"
        "/L4\n"
        "H#3\n55FU,11OU.\n"
        "NEXT\n");
    int result = 0;
    std::string err;
    capture_stdout([&] { err = capture_stderr([&] { result = read_problem(in); }); });
    EXPECT_EQ(result, 0) << err;
    // One move comes from the first line and two from the += line; the comment and blank lines
    // between them do not break the chain.
    EXPECT_EQ(given_moves_count, 3);
    // The list is used from index 1, so entry 1 is the first move and entry 3 the last.
    EXPECT_EQ(given_moves[1].to, sq(76));
    EXPECT_EQ(given_moves[3].pc, PC_KI);
    EXPECT_EQ(solution_limit, 4);
    char line[64];
    // The reader must leave the stream just after the line with the end mark, so that the next
    // problem in the same file can be read from there.
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "NEXT\n");
    std::fclose(in);
    solution_limit = solution_limit_default = 10;
}

// InputErrors shows the same unfinished text being refused with a message. In batch mode it must
// instead give exit code 0 and a silent stderr. The child process keeps batch_mode and a possible
// exit away from the other tests.
TEST(ReadProblem, UnfinishedTextEndsQuietlyInBatchMode) {
    ChildResult r = run_in_child_stderr([] {
        reset_problem_state();
        batch_mode = 0xff;
        FILE* in = text_stream("H#3\n55FU,11OU\n");
        read_problem(in);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
}

TEST(ReportInputError, ColumnsAndSlices) {
    const std::string line(160, 'x');
    // The position passed to report_input_error is a pointer into this global buffer, so the text
    // must be placed there rather than in a local string.
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    const struct {
        int offset;
        std::string err;
    } cases[] = {
        {0, "？？？  m...\n" + line + "\n*\n"},
        {73, "？？？  m...\n" + line + "\n" + std::string(73, ' ') + "*\n"},
        {74, "？？？  m...\n" + line.substr(0, 74) + "\n" + line.substr(74) + "\n*\n"},
        {159, "？？？  m...\n" + line.substr(0, 74) + "\n" + line.substr(74, 74) + "\n" + line.substr(148) + "\n" +
                  std::string(11, ' ') + "*\n"},
    };
    // Offsets up to 73 print the line whole. From 74 on, it is cut into pieces of 74 and printed
    // up to the piece with the error: 159 falls in the third, at 159 - 148 = 11.
    for (const auto& c : cases) {
        std::string err = capture_stderr([&] { report_input_error("m", input_line + c.offset); });
        EXPECT_EQ(err, c.err) << c.offset;
    }
    // A null position means no column is known, so only the message is printed, with the
    // full-width space.
    EXPECT_EQ(capture_stderr([] { report_input_error("m", nullptr); }), "？？？　m...\n");
}

TEST(TextRoutines, SquaresBlanksAndCase) {
    const char* digits = "55";
    const char* cursor = digits;
    EXPECT_EQ(parse_square(cursor), sq(55));
    EXPECT_EQ(cursor, digits + 2);
    const char* short_text = "5";
    cursor = short_text;
    // A square cut short gives -1, and the cursor has moved past the single digit to the
    // terminator but not beyond it.
    EXPECT_EQ(parse_square(cursor), -1);
    EXPECT_EQ(*cursor, '\0');

    // Full-width space counts as a blank; a double-byte character is stepped over whole.
    const char* wide = "　 \x81x";
    // Two bytes for the full-width space and one for the ASCII blank make 3; the following lead
    // byte 0x81 is not a blank although the full-width space begins with the same byte.
    EXPECT_EQ(skip_blanks(wide), wide + 3);
    const char* lead_last = "\x81";
    // A lead byte right before the terminator has no second byte, so stepping by two would run
    // past the end of the string.
    EXPECT_EQ(skip_to_blank(lead_last), lead_last + 1);
    const char* single_a0 = "\xa0 x";
    // 0xa0 is a single byte, not a lead byte; taking it as one would swallow the blank after it
    // and miss the stop.
    EXPECT_EQ(skip_to_blank(single_a0), single_a0 + 1);

    char text[] = "ab\"cd\"ef\x83\x61";  // ends with the double-byte ワ-like pair 0x83 0x61
    // The second byte 0x61 equals ASCII 'a'. It must stay as it is, because upper-casing it would
    // turn the pair into another character.
    upcase_outside_quotes(text);
    EXPECT_STREQ(text, "AB\"cd\"EF\x83\x61");
}
