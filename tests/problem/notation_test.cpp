// Move notation, retractions, rebirth parts, counts with separators and the
// one-line problem writer with its round trip through the reader.
#include <gtest/gtest.h>

#include <string>

#include "core/dispatch_table.h"
#include "support/reader_fixture.h"

namespace {

// The return converts buf to a std::string, so the text outlives the local array. A caller that
// passes length also gets the raw result of format_move, which the tests below expect to be the
// byte count, 0 for an empty move, or -1 for a record that can't be written as a move.
std::string move_text(const PHASE& p, int* length = nullptr) {
    char buf[NOTATION_SIZE];
    int n = format_move(&p, buf);
    if (length != nullptr) *length = n;
    return buf;
}

// The line is built from the global work_phase and the rule globals, so read_text has to run
// first; otherwise the line describes whatever the previous test left behind.
std::string one_line() {
    char buf[PROBLEM_LINE_SIZE];
    return write_problem_line(&work_phase, buf);
}

}  // namespace

TEST(FormatMove, NotationForms) {
    reset_problem_state();
    struct Case {
        const char* expected;
        MOVE move;
        bool by_attacker;
        // Rows that leave out the last fields get a helpmate at depth 1 of 3, which keeps them
        // clear of the series rule tested by the final rows.
        uint32_t stip = STIP_HELPMATE;
        uint16_t depth = 1, limit = 3;
    };
    // 生 marks a move that could have promoted but did not. 銀 from 43 to 32 gets it for the
    // attacker, who promotes on ranks 1 to 3, but not for the defender, who gets it for 66 to 77.
    // The already promoted 龍 and と carry no mark. The king is 王 for the attacker and 玉 for the
    // defender.
    const Case cases[] = {
        {"76歩<77", make_move(PC_FU, sq(77), sq(76)), true},
        {"52銀打", make_move(PC_GI, NOP, sq(52)), true},
        {"23飛成<28", make_move(PC_HI, sq(28), sq(23), MV_PROMOTE), true},
        {"同歩<77", make_move(PC_FU, sq(77), sq(76), MV_SAME), true},
        {"32銀生<43", make_move(PC_GI, sq(43), sq(32)), true},
        {"45銀<56", make_move(PC_GI, sq(56), sq(45)), true},
        {"77銀生<66", make_move(PC_GI, sq(66), sq(77)), false},
        {"32銀<43", make_move(PC_GI, sq(43), sq(32)), false},
        {"23龍<28", make_move(PC_RY, sq(28), sq(23)), true},
        {"42と<43", make_move(PC_TO, sq(43), sq(42)), true},
        {"52玉<51", make_move(PC_OU, sq(51), sq(52)), false},
        {"58王<59", make_move(PC_OU, sq(59), sq(58)), true},
        {"44-45飛<46", [] {
             // make_move gets the origin 46 and the final square 45. The stop at 44 goes into via
             // and is printed first, which gives 44-45飛<46.
             MOVE m = make_move(PC_HI, sq(46), sq(45));
             m.via = sq(44);
             return m;
         }(), true},
        // Series: 同 only on the last move; never under Ser-#.
        {"76歩<77", make_move(PC_FU, sq(77), sq(76), MV_SAME), true, STIP_SH, 2, 4},
        {"同歩<77", make_move(PC_FU, sq(77), sq(76), MV_SAME), true, STIP_SH, 4, 4},
        {"76歩<77", make_move(PC_FU, sq(77), sq(76), MV_SAME), true, STIP_SER, 3, 3},
    };
    for (const Case& c : cases) {
        // The formatter weighs these globals against the depth of the move, so they must be set
        // before the call. With MV_SAME under STIP_SH, depth 2 of 4 gives 76歩 and depth 4 of 4
        // gives 同歩.
        stip_flags = c.stip;
        move_limit = c.limit;
        int n = 0;
        std::string text = move_text(position_after(c.move, c.by_attacker, c.depth), &n);
        EXPECT_EQ(text, c.expected);
        // size() counts bytes, not characters, so a kanji adds more than one to the length that
        // format_move must return.
        EXPECT_EQ(n, static_cast<int>(text.size())) << c.expected;
    }
}

TEST(FormatMove, EmptyAndInconsistentRecords) {
    reset_problem_state();
    // -2 is neither of the results expected here, so a 0 or -1 seen later must have come from the
    // call.
    int n = -2;
    EXPECT_EQ(move_text(position_after(empty_move, true), &n), "");
    EXPECT_EQ(n, 0);
    MOVE no_record = make_move(23, sq(77), sq(76));  // a code without a piece record
    // The 81 squares have the indices 0 to 80, so 90 lies past the board.
    MOVE off_board = make_move(PC_FU, sq(77), 90);
    for (const MOVE& m : {no_record, off_board}) {
        EXPECT_EQ(move_text(position_after(m, true), &n), "★手順データ異常発生...");
        EXPECT_EQ(n, -1);
    }
    n = -2;
    char buf[NOTATION_SIZE];
    PHASE p = position_after(off_board, true);
    EXPECT_EQ(format_retro_move(&p, buf), -1);
}

TEST(FormatMove, RebirthParts) {
    reset_problem_state();
    struct Case {
        FormatRebirthOp op;
        uint32_t fcond;
        MOVE move;
        bool by_attacker;
        const char* expected;
    };
    // The move is taken by value, so the lambda returns a changed copy. MV_RELOC has to be set
    // along with reloc to mark the move as one with a rebirth.
    auto reborn = [](MOVE m, uint8_t cap, int reloc) {
        m.cap = cap;
        m.reloc = static_cast<uint8_t>(reloc);
        m.flag |= MV_RELOC;
        return m;
    };
    // Circe brings the captured piece back unpromoted, so と returns on 17 as 歩, while PWC keeps it
    // as と and puts it on 77, the square the mover left. Anticirce moves the capturing piece
    // instead, as 龍 once it has promoted. The Messigny row is a swap, so it names two squares and
    // no origin.
    const Case cases[] = {
        {format_rebirth_circe, FC_CIRCE, reborn(make_move(PC_FU, sq(77), sq(76)), PC_TO, sq(17)), true, "76歩<77/17歩"},
        {format_rebirth_anticirce, FC_ANTICIRCE, reborn(make_move(PC_HI, sq(28), sq(23), MV_PROMOTE), PC_KI, sq(29)),
         true, "23飛成<28/29龍"},
        {format_rebirth_anticirce, FC_ANTICIRCE, reborn(make_move(PC_OU, sq(51), sq(52)), PC_KI, sq(59)), false,
         "52玉<51/59玉"},
        {format_rebirth_pwc, FC_PWC, reborn(make_move(PC_FU, sq(77), sq(76)), PC_TO, sq(77)), true, "76歩<77/77と"},
        {format_rebirth_messigny, FC_MESSIGNY, make_move(PC_OU, sq(59), sq(51), MV_SWAP), true, "51王/59玉"},
        // A condition without a rebirth writer keeps the plain origin.
        {nullptr, FC_ANDERNACH, reborn(make_move(PC_FU, sq(77), sq(76)), PC_KI, sq(17)), true, "76歩<77"},
    };
    for (const Case& c : cases) {
        // The writer and the condition flag are separate globals and have to be set as a pair for
        // each row.
        dispatch.op_format_rebirth = c.op;
        fcond_flags = c.fcond;
        EXPECT_EQ(move_text(position_after(c.move, c.by_attacker)), c.expected);
    }
    // Both globals are cleared so that later tests don't inherit a rebirth writer or a fairy
    // condition.
    dispatch.op_format_rebirth = nullptr;
    fcond_flags = 0;
}

TEST(FormatRetroMove, Forms) {
    reset_problem_state();
    struct Case {
        MOVE move;
        bool yo_to_move;
        uint32_t fcond;
        const char* expected;
    };
    auto with_cap = [](MOVE m, uint8_t cap) {
        m.cap = cap;
        return m;
    };
    // A retraction names the square the piece goes back to first, so 77 to 76 reads 77歩<76. A drop
    // goes back to the hand as 歩持, a promotion is undone as 生, and a captured piece is put back as
    // (+金) except under PWC. The flag gives the side to move, so true yields 玉 here, where it
    // yields 王 in a forward move.
    const Case cases[] = {
        {make_move(PC_FU, sq(77), sq(76)), true, 0, "77歩<76"},
        {with_cap(make_move(PC_FU, sq(77), sq(76)), PC_KI), true, 0, "77歩<76(+金)"},
        {with_cap(make_move(PC_FU, sq(77), sq(76)), PC_KI), true, FC_PWC, "77歩<76"},
        {make_move(PC_FU, NOP, sq(52)), true, 0, "歩持<52"},
        {make_move(PC_HI, sq(28), sq(23), MV_PROMOTE), true, 0, "28飛生<23"},
        {make_move(PC_OU, sq(51), sq(52)), true, 0, "51玉<52"},
        {make_move(PC_OU, sq(59), sq(58)), false, 0, "59王<58"},
    };
    for (const Case& c : cases) {
        fcond_flags = c.fcond;
        PHASE p = position_after(c.move, c.yo_to_move);
        char buf[NOTATION_SIZE];
        format_retro_move(&p, buf);
        EXPECT_STREQ(buf, c.expected);
    }
    fcond_flags = 0;
}

TEST(FormatCount, ThousandsSeparators) {
    char buf[COUNT_TEXT_SIZE];
    const struct {
        uint64_t n;
        const char* text;
    } plain[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}};
    for (const auto& c : plain) EXPECT_STREQ(format_count(buf, c.n), c.text);
    // This overload takes the count in two parts, the first in millions: 12 and 3456 give
    // 12,003,456, with the low part padded to six digits. A high part of 0 is dropped together
    // with the padding.
    EXPECT_STREQ(format_count(12, 3456, buf), "12,003,456");
    EXPECT_STREQ(format_count(0, 999, buf), "999");
}

TEST(WriteProblemLine, Texts) {
    // In a hand the number follows its piece and a single piece has none, so HI2KAKI4 becomes
    // 飛2角金4. An empty defender's hand leaves a bare +. The pyramid 43PD moves behind the
    // defender's pieces as 43◆. A range of lengths gets a second #, as in ##3-7.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"最善\n53GI96KA +GI, 61GI51OU41GI +HI2KAKI4KE4KY4FU18\n#3\n",
         "最善詰 53銀96角 +銀, 41銀51玉61銀 +飛2角金4桂4香4歩18 #3\n"},
        {"H#3\n+KI,11OU+0.\n", "協力詰 +金, 11玉 + #3\n"},
        {"H#3\n55FU43PD,11OU+HI.\n", "協力詰 55歩, 11玉 43◆ +飛 #3\n"},
        {"SH#5+1\n55FU,11OU+0.\n", "連続協力詰 55歩, 11玉 + #5+1\n"},
        {"H#3-7\n55FU,11OU+0.\n", "協力詰 55歩, 11玉 + ##3-7\n"},
        {"H#\n55FU,11OU+0##7\n", "協力詰 55歩, 11玉 + ##1-7\n"},  // from the start value
        {"SH#\n55FU,11OU+0##3-5+1\n", "連続協力詰 55歩, 11玉 + ##3-5+1\n"},
        {"HR/H#\n55FU,11OU+0#-2+2\n", "協力逆算／協力詰 55歩, 11玉 + #-2+2\n"},
        {"#4\n55FU,11OU+0.\n", "最善詰 55歩, 11玉 + #4\n"},
    };
    // The batch parent writes the problems it reads as one line each.
    for (const auto& c : cases) {
        ReadResult r = read_text(c.text, BATCH_PARENT_READ);
        ASSERT_EQ(r.result, 0) << c.text << r.err;
        EXPECT_EQ(one_line(), c.line) << c.text;
    }
}

TEST(WriteProblemLine, SequentialCountsDuringTheSearch) {
    ReadResult r = read_text("H#3-7\n55FU,11OU+0.\n");
    ASSERT_EQ(r.result, 0);
    const struct {
        uint16_t current, full;
        const char* tail;
    } cases[] = {
        {3, 0, "##3-7\n"},  // first pass
        {5, 0, "##5-7\n"},  // a later pass resumes there
        {7, 0, "##3-7\n"},  // last pass: the range of the problem
        {3, 5, "##5-7\n"},  // a shortened search prints the pass count
    };
    for (const auto& c : cases) {
        // The range 3 to 7 stays as read, and these two assignments stand in for the progress of a
        // search.
        move_limit = c.current;
        full_move_limit = c.full;
        std::string line = one_line();
        // The comparison covers just the tail, because the rest of the line is the same in each
        // case. A line shorter than the tail would make the subtraction wrap and substr throw.
        EXPECT_EQ(line.substr(line.size() - std::string(c.tail).size()), c.tail) << c.current << "/" << c.full;
    }
    full_move_limit = 0;
}

TEST(WriteProblemLine, ReadsBackToTheSameProblem) {
    const char* texts[] = {
        "『題』\n最善\n53GI96KA +GI, 61GI51OU41GI +HI2KAKI4KE4KY4FU18\n#3\n",
        "SH#5+1\n55FU,11OU.\n",
        "H#3-7\n55FU66KI+HI,51OU.\n",
        "H#\n55FU,11OU##7\n",
        "SH#\n55FU,11OU##3-5+1\n",
        "受先HR/H#\n55FU,11OU#-2+2\n",
        "レトロ-2+3詰\n55FU,11OU.\n",
        "#4\n55FU,11OU+KI.\n",
        "H#3\n55FU,11OU+0.\n",
        "H#3\n+KI,11OU.\n",
        "H#3!IK!TA\n55FU,11OU.\n",
        "H#3\n55FU43PD,11OU 22RK.\n",
    };
    // A sequential search without a first count starts where the set-up puts
    // move_limit; a written start value reads back as the same search.
    auto first_count = [] { return seq_first_moves != 0 || seq_last_moves == 0 ? seq_first_moves : move_limit; };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ReadResult r = read_text(text, BATCH_PARENT_READ);
        ASSERT_EQ(r.result, 0) << r.err;
        // The second read overwrites these globals, so everything to be compared is copied before
        // the line is written and read again.
        const std::string title = problem_title;
        const std::string header = header_text();
        const uint32_t s = stip_flags, f = fcond_flags, c = scond_flags;
        const uint16_t limit = move_limit, first = first_count(), last = seq_last_moves, retro = retro_moves;
        const PHASE before = work_phase;
        std::string again = one_line();
        // The problem line carries no title, so the title is put back in front in its 『』 brackets
        // to give the reader the same input.
        if (!title.empty()) again = "『" + title + "』\n" + again;

        ReadResult back = read_text(again, BATCH_PARENT_READ);
        ASSERT_EQ(back.result, 0) << again << back.err;
        EXPECT_EQ(header_text(), header) << again;
        EXPECT_EQ(stip_flags, s) << again;
        EXPECT_EQ(fcond_flags, f) << again;
        EXPECT_EQ(scond_flags, c) << again;
        EXPECT_EQ(move_limit, limit) << again;
        EXPECT_EQ(first_count(), first) << again;
        EXPECT_EQ(seq_last_moves, last) << again;
        EXPECT_EQ(retro_moves, retro) << again;
        EXPECT_EQ(std::memcmp(work_phase.board, before.board, BOARD_SIZE), 0) << again;
        EXPECT_EQ(std::memcmp(work_phase.hi_hand, before.hi_hand, sizeof before.hi_hand), 0) << again;
        EXPECT_EQ(std::memcmp(work_phase.yo_hand, before.yo_hand, sizeof before.yo_hand), 0) << again;
    }
}

TEST(RuleCode, RangeEndedByACountReadsBack) {
    // The header asks for 3 to 7, but the #7 after the position replaces the range, so the rule
    // code has a single count.
    ReadResult r = read_text("H#3-7\n55FU,11OU#7\n");
    ASSERT_EQ(r.result, 0);
    char code[256];
    EXPECT_STREQ(format_rule_code(code, sizeof code), "H#7");
}
