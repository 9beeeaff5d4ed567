// Option parsers and the option lines in file form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/records.h"
#include "core/text.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "support/capture.h"
#include "support/text_checks.h"

namespace {

// Puts the option globals, with their run-wide _default copies, at a known start. A new option
// needs a line here too, or its value leaks from one case into the next. The expected values of
// untouched options in the tables below rely on these numbers.
void reset_options() {
    brief_output = brief_output_default = 0;
    no_board_diagrams = no_board_diagrams_default = 0;
    solution_limit = solution_limit_default = 10;
    solution_limit_shown = SOLUTION_LIMIT_NONE;
    search_opts = search_opts_default = 0;
    hint_flags = hint_flags_default = 0;
    hmpc_margin = hmpc_margin_default = hpc_margin = hpc_margin_default = 2;
    hmpc_window = hmpc_window_default = hpc_window = hpc_window_default = 0;
    hmpc2_margin = hmpc2_margin_default = hmpc2_window = hmpc2_window_default = 0;
    ympc2_margin = ympc2_margin_default = ympc2_window = ympc2_window_default = 0;
    dsqc_margin = dsqc_margin_default = 0;
    dsqc_td = dsqc_td_default = 8;
    hcpa_min_ply = hcpa_min_ply_default = 0;
    memory_reserve = 0x10000000;
    memory_reserve_unit = ' ';
    mhe_bucket_count = mye_bucket_count = 0x100000;
    extra_cook_depth = extra_cook_depth_default = 0;
    variation_check_depth = variation_check_depth_default = 0xffff;
    pl_enabled = pl_enabled_default = no_cook_search = no_cook_search_default = 0;
    pyramid_count = rock_count = pit_count = 0;
    std::memset(square_objects, 0, sizeof square_objects);
    batch_mode = 0;
    // Resetting the count empties the move list, but its allocation and capacity stay and are used
    // again by the next list.
    given_moves_count = 0;
    mhe_entry_count = mye_entry_count = ye2_entry_count = 1000000;
    mhe_requested = mye_requested = ye2_requested = 0;
    trace_level = 0;
    trace_all = 0;
    continue_on_error = show_progress = show_progress_default = 0;
    xo_enabled = xs_enabled = show_lines_before_pruning = 0;
    repetition_limit = 0;
    // -1 stands for no limit given, which is also what a bare L in the /X option restores.
    repetition_limit_given = -1;
    probe_depth_limit = 0;
    verbosity = verbosity_default = debug_flags = 0;
    stip_flags = 0;
    run_phase = 0;
    e_option_text = nullptr;
}

// Applies one option line ("/E...") as a problem file's option line does.
int apply_line(const std::string& line) {
    std::string typed = line.substr(2);
    // The upcasing works in place, so it gets its own writable, terminated copy, while typed keeps
    // the text as it was entered.
    std::vector<char> value(typed.begin(), typed.end());
    value.push_back('\0');
    upcase_outside_quotes(value.data());
    switch (line[1]) {
        case 'B': parse_b_option(value.data(), 0); return 0;
        case 'E':
            e_option_text = typed.c_str();
            // MOVES is looked for before the ordinary /E keys because it has its own parser, which
            // takes both the upcased and the typed text.
            if (std::strstr(value.data(), "MOVES") != nullptr) return parse_moves_option(value.data(), typed.c_str());
            return parse_e_option(value.data(), 0);
        case 'H': parse_h_option(value.data(), 0); return 0;
        case 'L': parse_l_option(value.data(), 0); return 0;
        case 'M': parse_m_option(value.data()); return 0;
        case 'T': return parse_t_option(value.data());
        case 'X': return parse_x_option(value.data(), 0);
    }
    // An option letter without a case is reported as -1, the same result a parser gives for a
    // wrong value. The B, H, L and M branches return 0 whatever their parser makes of the text.
    return -1;
}

// make_tuple copies the values, so a snapshot survives the next reset. Just the variables listed
// take part in the comparison, so a new option has to be added here before the round trip can
// notice a difference in it.
auto snapshot() {
    return std::make_tuple(
        no_board_diagrams, solution_limit, solution_limit_shown, search_opts, hint_flags, hmpc_margin, hmpc_window,
        hmpc2_margin, hmpc2_window, hpc_margin, hpc_window, ympc2_margin, ympc2_window, dsqc_margin, dsqc_td,
        hcpa_min_ply, mhe_bucket_count, mye_bucket_count, extra_cook_depth, variation_check_depth, pl_enabled,
        no_cook_search, mhe_entry_count, mye_entry_count, mhe_requested, mye_requested, continue_on_error,
        show_progress, xo_enabled, xs_enabled, show_lines_before_pruning, repetition_limit, repetition_limit_given,
        probe_depth_limit, verbosity, debug_flags);
}

std::string written_lines() {
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates text itself and updates text and size on a flush or close. They must
    // not be read before fclose, and the buffer then belongs to this function, which copies it
    // into lines before freeing it.
    FILE* out = open_memstream(&text, &size);
    format_m_options(out);
    format_e_options(out);
    format_h_options(out);
    format_l_option(out);
    format_bm_option(out);
    format_x_options(out);
    std::fclose(out);
    std::string lines(text, size);
    std::free(text);
    return lines;
}

TEST(OptionLines, WrittenOptionsReadBackToTheSameValues) {
    // The lines of an inner list are applied together as one case, so options that act on the same
    // table, such as its entries and its buckets, are also written together.
    const std::vector<std::vector<std::string>> cases = {
        {"/MHE=5000000", "/EMHEH=1024"},
        {"/MHE,YE=2000000,HAS", "/EMYEH=4096"},
        {"/MHE=1000000"},
        {"/M9=3000000,YAS"},
        {"/ETD=6,XXD=5,PL,NSAM,WFS"},
        {"/HHPPA,HMPC=3:4,HPC,YMSPA,YCPA,YWCPA,DSQC=2,DSQC_TD=6,HRPA,YMPC2=1:5,HCPA:3,NSMT,HHPC,YHPC"},
        {"/HHMPC2=4:7,HCPA"},
        {"/HZR_TMMP=5"},
        {"/L3"},
        {"/L0"},
        {"/L-1"},
        {"/BM"},
        {"/XA,C,D,L2,O,P12,S,T,V3,X0A"},
        {"/XL*V"},
        {"/XL0P"},
    };
    for (const auto& lines : cases) {
        reset_options();
        for (const std::string& line : lines) ASSERT_EQ(apply_line(line), 0) << line;
        auto before = snapshot();
        std::string written = written_lines();
        // Without this second reset the old values would still be in place, and the comparison
        // would pass even if the writers had produced nothing.
        reset_options();
        for (const std::string& line : lines_of(written)) ASSERT_EQ(apply_line(line), 0) << written;
        EXPECT_TRUE(snapshot() == before) << lines[0] << " wrote:\n" << written;
    }
}

TEST(OptionLines, NothingInForceWritesNothing) {
    reset_options();
    // The reset values count as the defaults here, so a value changed in reset_options can make a
    // line appear and fail this test.
    EXPECT_EQ(written_lines(), "");
}

// The line builder of the file, editor, summary and batch writers: items joined
// with ',', a window only when set, and a line cut at its buffer.
TEST(OptionLines, ItemsJoinedWithinTheBuffer) {
    // The size includes the terminating null: 8 leaves room for the seven characters of /HHPPA,
    // and 3 just for /H.
    struct Case {
        size_t size;
        const char* text;
    } cases[] = {{32, "/HHPPA,HMPC=3,HPC=2:5"}, {8, "/HHPPA,"}, {3, "/H"}};
    for (const Case& c : cases) {
        char buffer[32];
        ItemLine line(buffer, c.size, "/H");
        line.item("HPPA");
        margin_item(line, "HMPC", 3, 0);
        // The third argument is the margin and the fourth the window, so this gives HPC=2:5, while
        // the window of 0 above leaves HMPC=3.
        margin_item(line, "HPC", 2, 5);
        EXPECT_STREQ(line.text(), c.text) << c.size;
        // The item count goes on rising after the text has been cut, so it shows how many items
        // were offered, not how many fitted.
        EXPECT_EQ(line.items, 3);
    }
}

// The file's /H line and the editor's option screen list the hints in their
// own orders; the screen shows no YHPC.
TEST(OptionLines, HintItemsInFileAndScreenOrder) {
    reset_options();
    hint_flags = HINT_DSQC | HINT_NSMT | HINT_HHPC | HINT_YHPC;
    dsqc_margin = 2;
    for (bool screen : {false, true}) {
        char buffer[80];
        ItemLine line(buffer, sizeof buffer, "/H");
        add_hint_items(line, screen);
        // The margin set above appears as DSQC=2 in both orders. On the screen DSQC comes last, in
        // the file first.
        EXPECT_STREQ(line.text(), screen ? "/HNSMT,HHPC,DSQC=2" : "/HDSQC=2,NSMT,HHPC,YHPC");
    }
    reset_options();
}

TEST(EOption, SquareObjects) {
    reset_options();
    apply_line("/EPRMD=55,56");
    // The plus sign may stand before or after the equals sign. Both forms add to the list, so the
    // count goes from 2 to 3 here and to 4 with the next line.
    apply_line("/EPRMD+=57");
    EXPECT_EQ(pyramid_count, 3);
    apply_line("/EPRMD=+58");
    EXPECT_EQ(pyramid_count, 4);
    for (int sq : {square_index(5, 5), square_index(5, 6), square_index(5, 7), square_index(5, 8)})
        EXPECT_EQ(square_objects[sq], PC_PD) << sq;

    // Without a plus the new list replaces the old one, and the squares of the old pyramids are
    // cleared from the board as well. The long key name, the brackets and the space are accepted
    // too.
    apply_line("/EPYRAMID=(12 13)");
    EXPECT_EQ(pyramid_count, 2);
    EXPECT_EQ(square_objects[square_index(5, 5)], 0);
    EXPECT_EQ(square_objects[square_index(1, 3)], PC_PD);

    // Digits that name no square are passed over, never written outside the board.
    apply_line("/EROCK=10,01,99");
    // 10 and 01 each contain a zero, which is no file or rank, so 99 remains, and that is the last
    // index, 80.
    EXPECT_EQ(rock_count, 1);
    EXPECT_EQ(square_objects[80], PC_RK);

    // The list of squares ends where the next key begins, so TD=4 is still read as an option of
    // its own.
    apply_line("/EPIT=33,TD=4");
    EXPECT_EQ(pit_count, 1);
    EXPECT_EQ(variation_check_depth, 4);
    // A trailing minus empties the list and also takes the object off its square.
    apply_line("/EPIT-");
    EXPECT_EQ(pit_count, 0);
    EXPECT_EQ(square_objects[square_index(3, 3)], 0);
}

TEST(EOption, NumericKeys) {
    const struct {
        const char* line;
        uint32_t reserve;
        char unit;
        int mhe_buckets;
        uint16_t cook_depth;
    } cases[] = {
        {"/ESM=1000", 1000, ' ', 0x100000, 0},
        {"/ESM=100M", 100u << 20, 'M', 0x100000, 0},
        {"/ESM=3G", 3u << 30, 'G', 0x100000, 0},
        {"/ESM=4G", 0xffffffffu, 'G', 0x100000, 0},
        {"/ESM=99999999999999999999", 0xffffffffu, ' ', 0x100000, 0},
        {"/EMHEH=1000", 0x10000000, ' ', 1024, 0},
        {"/EMHEH=1024", 0x10000000, ' ', 1024, 0},
        {"/EM9H=0", 0x10000000, ' ', 1, 0},
        {"/EXXD=7", 0x10000000, ' ', 0x100000, 6},
    };
    for (const auto& c : cases) {
        reset_options();
        apply_line(c.line);
        EXPECT_EQ(memory_reserve, c.reserve) << c.line;
        EXPECT_EQ(memory_reserve_unit, c.unit) << c.line;
        EXPECT_EQ(mhe_bucket_count, c.mhe_buckets) << c.line;
        EXPECT_EQ(extra_cook_depth, c.cook_depth) << c.line;
    }
}

TEST(EOption, SwitchesAndRunWideCopies) {
    reset_options();
    // A second argument of 0xff also stores the values in the _default copies. apply_line passes
    // 0, so this test calls the parser directly.
    parse_e_option("PL,NSAM,WFS,TD=9", 0xff);
    EXPECT_EQ(pl_enabled_default, 0xff);
    EXPECT_EQ(no_cook_search_default, 0xff);
    EXPECT_EQ(search_opts_default & SO_WFS, SO_WFS);
    EXPECT_EQ(variation_check_depth_default, 9);
    parse_e_option("PL-,WFS-", 0);
    EXPECT_EQ(pl_enabled, 0);
    EXPECT_EQ(search_opts & SO_WFS, 0u);
    // The minus forms above ran with 0, so they switched off the current value and left the
    // run-wide copy alone.
    EXPECT_EQ(pl_enabled_default, 0xff);
}

TEST(EOption, FairyDefinitionTakesTheWholeOption) {
    init_pieces();
    reset_options();
    EXPECT_EQ(apply_line("/EF1=KN,TD=5"), 0);
    // The definition of F1 swallows the rest of the text, so TD=5 is not taken as a key and the
    // depth keeps its reset value.
    EXPECT_EQ(variation_check_depth, 0xffff);
}

TEST(EOption, NdEndsABatchChild) {
    reset_options();
    // The parser can end the process here, so it runs in a child to keep the test program alive.
    // The two calls differ only in BATCH: with it the exit code is 0, without it 100.
    ChildResult r = run_in_child_stderr([] { parse_e_option("BATCH,ND", 0); });
    EXPECT_EQ(r.exit_code, 0);
    r = run_in_child_stderr([] { parse_e_option("ND", 0); });
    EXPECT_EQ(r.exit_code, 100);
}

TEST(MOption, Items) {
    const struct {
        const char* line;
        int mhe_entries;
        uint8_t mhe_requested;
        uint32_t opts;
    } cases[] = {
        {"/MHE=100MB", 5242880, 0xff, SO_MHE_STORE | SO_MHE},
        {"/MHE=10", 1000000, 0xff, SO_MHE_STORE | SO_MHE},
        {"/M9=90000000", 80000000, 0xff, SO_MHE_STORE | SO_MHE},
        {"/MHE=5000MB", 80000000, 0xff, SO_MHE_STORE | SO_MHE},
        {"/MHE,HE-", 1000000, 0, SO_MHE_STORE},
        {"/MHE,YE,-", 1000000, 0, SO_MHE_STORE | SO_MYE_STORE},
        {"/M-1,-2", 1000000, 0, SO_HAS | SO_YAS},
    };
    for (const auto& c : cases) {
        reset_options();
        apply_line(c.line);
        EXPECT_EQ(mhe_entry_count, c.mhe_entries) << c.line;
        EXPECT_EQ(mhe_requested, c.mhe_requested) << c.line;
        EXPECT_EQ(search_opts, c.opts) << c.line;
    }
}

TEST(HOption, Keys) {
    reset_options();
    apply_line("/HHMPC=3:4");
    EXPECT_EQ(hint_flags, HINT_HMPC);
    EXPECT_EQ(hmpc_margin, 3);
    // The window is not kept as typed: 4 is stored as 3, and further down 0 and 2 are both stored
    // as 1.
    EXPECT_EQ(hmpc_window, 3);

    reset_options();
    apply_line("/HHMPC2");
    // HMPC2 needs a margin, and without one the key sets no flag.
    EXPECT_EQ(hint_flags, 0u);

    reset_options();
    apply_line("/HHMPC2=2,HMPC");
    // Once HMPC2 is set, the plain HMPC that follows does not add its own flag.
    EXPECT_EQ(hint_flags, HINT_HMPC2);

    reset_options();
    apply_line("/HHPC:0,YHPC,DSQC,DSQC_TD=7");
    // DSQC without a margin sets no flag either, while DSQC_TD takes effect without it and stores
    // 7 as 6.
    EXPECT_EQ(hint_flags, HINT_HPC | HINT_YHPC);
    EXPECT_EQ(hpc_window, 1);
    EXPECT_EQ(dsqc_td, 6);
    // No reset comes before this line, because it must undo what the previous one set. YHPC is not
    // named and stays, and DSQC_TD goes back to 8.
    apply_line("/HHPC-,DSQC_TD-");
    EXPECT_EQ(hint_flags, HINT_YHPC);
    EXPECT_EQ(dsqc_td, 8);

    reset_options();
    parse_h_option("YMPC2=3:2", 0xff);
    EXPECT_EQ(hint_flags_default, HINT_YMPC2);
    EXPECT_EQ(ympc2_margin_default, 3);
    EXPECT_EQ(ympc2_window_default, 1);
}

TEST(LOption, LastItemCounts) {
    const struct {
        const char* value;
        int limit;
    } cases[] = {{"3,5", 5}, {"0", 0}, {"-2", -2}, {"X", 0}, {"12", 12}};
    // The reset puts the limit at 10, so the 0 expected for X shows that text which is no number
    // is stored as 0 and not ignored.
    for (const auto& c : cases) {
        reset_options();
        parse_l_option(c.value, 0xff);
        EXPECT_EQ(solution_limit, c.limit) << c.value;
        EXPECT_EQ(solution_limit_shown, c.limit) << c.value;
        EXPECT_EQ(solution_limit_default, c.limit) << c.value;
    }
}

TEST(TOption, Values) {
    const struct {
        const char* value;
        int result;
        uint16_t level;
        uint8_t all;
    } cases[] = {{"", 0, 2, 0}, {"-", 0, 0, 0}, {"A", 0, 2, 0xff}, {"5", 0, 5, 0}, {"12A", 0, 12, 0xff},
                 {"Q", -1, 7, 0}, {"3Z", -1, 7, 0}};
    for (const auto& c : cases) {
        reset_options();
        // Set after the reset so that a refused value can be told apart: Q and 3Z must leave the 7
        // untouched, and the 3 in front of the Z is not taken over.
        trace_level = 7;
        EXPECT_EQ(parse_t_option(c.value), c.result) << c.value;
        EXPECT_EQ(trace_level, c.level) << c.value;
        EXPECT_EQ(trace_all, c.all) << c.value;
    }
}

TEST(XOption, Letters) {
    reset_options();
    EXPECT_EQ(parse_x_option("P12", 0), 0);
    EXPECT_EQ(probe_depth_limit, 12);
    parse_x_option("P", 0);
    // A bare P means 2 and replaces the earlier 12.
    EXPECT_EQ(probe_depth_limit, 2);

    reset_options();
    parse_x_option("V0", 0xff);
    // V0 is raised to 1, the lowest level the letter V can set.
    EXPECT_EQ(verbosity, 1);
    EXPECT_EQ(verbosity_default, 1);

    reset_options();
    // Lower case is accepted. X takes two hex digits, so 0a becomes the debug flags and the d
    // after it is a letter of its own, which turns on show_progress.
    parse_x_option("x0ad", 0);
    EXPECT_EQ(debug_flags, 0x0a);
    EXPECT_EQ(show_progress, 0xff);

    reset_options();
    parse_x_option("L*", 0);
    EXPECT_EQ(repetition_limit_given, 0x7fffffff);
    parse_x_option("L", 0);
    EXPECT_EQ(repetition_limit_given, -1);

    reset_options();
    auto untouched = snapshot();
    EXPECT_EQ(parse_x_option(" ", 0), 0);
    EXPECT_TRUE(snapshot() == untouched);

    int result = 0;
    // capture_stderr hands back the printed text, so the parser's result is passed out through the
    // captured reference.
    std::string err = capture_stderr([&] { result = parse_x_option("XZ1", 0); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "zorp: /XXxxオプションの値が誤っています...\n");
}

TEST(MovesOption, Patterns) {
    init_pieces();
    auto square = [](int file, int rank) { return static_cast<uint8_t>(square_index(file, rank)); };
    const struct {
        const char* token;
        uint8_t pc, from, to, via;
        uint16_t flag;
    } cases[] = {
        {"76歩", PC_FU, NOP, square(7, 6), NOP, 0},
        {"同歩", PC_FU, NOP, NOP, NOP, GM_SAME},
        {"52銀打", PC_GI, NOP, square(5, 2), NOP, GM_DROP},
        {"23飛成<28", PC_HI, square(2, 8), square(2, 3), NOP, GM_PROMOTE},
        {"*3角生<**", PC_KA, NOP, GM_RANK_BASE + 3, NOP, GM_NO_PROMOTE | GM_ANY_ORIGIN},
        {"5*v○", NO_PIECE, NOP, GM_FILE_BASE + 5, NOP, GM_OTHER_SIDE | GM_ANY_PIECE},
        {"44-55金居", PC_KI, NOP, square(5, 5), square(4, 4), GM_STAY},
        {"**-同", NO_PIECE, NOP, NOP, NOP, GM_ANY_VIA | GM_SAME},
        {"同-33歩転", PC_FU, NOP, square(3, 3), NOP, GM_VIA_SAME | GM_TURN},
        {"55歩/56金[I23]", PC_FU, NOP, square(5, 5), NOP, 0},
        {"**", NO_PIECE, NOP, NOP, NOP, 0},
    };
    for (const auto& c : cases) {
        reset_options();
        std::string line = std::string("/EMOVES=") + c.token;
        ASSERT_EQ(apply_line(line), 0);
        ASSERT_EQ(given_moves_count, 1) << c.token;
        // Moves are stored from index 1. Slot 0 holds empty_move, which is checked at the end of
        // the loop.
        const MOVE& m = given_moves[1];
        EXPECT_EQ(m.pc, c.pc) << c.token;
        EXPECT_EQ(m.from, c.from) << c.token;
        EXPECT_EQ(m.to, c.to) << c.token;
        EXPECT_EQ(m.via, c.via) << c.token;
        EXPECT_EQ(m.flag, c.flag) << c.token;
        EXPECT_TRUE(moves_equal(given_moves[0], empty_move));
    }
}

TEST(MovesOption, ListsGrowAndAppend) {
    init_pieces();
    reset_options();
    apply_line("/EMOVES=--3 76歩");
    // --3 stands for three empty moves, so 76歩 lands at index 4.
    ASSERT_EQ(given_moves_count, 4);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(moves_equal(given_moves[i], empty_move)) << i;
    EXPECT_EQ(given_moves[4].to, square_index(7, 6));
    EXPECT_EQ(given_moves[4].pc, PC_FU);

    apply_line("/EMOVES+=同歩,--");
    // += keeps the four moves, 同歩 becomes the fifth, and a bare -- adds one empty move.
    ASSERT_EQ(given_moves_count, 6);
    EXPECT_EQ(given_moves[5].flag, GM_SAME);

    // Past the first allocation the list doubles and keeps what it held.
    apply_line("/EMOVES=--150 55金;76歩");
    // The semicolon ends the list, so 76歩 is not counted: 150 empty moves and 55金 make 151. With
    // slot 0 that needs room for 152.
    ASSERT_EQ(given_moves_count, 151);
    EXPECT_GE(given_moves_capacity, 152);
    EXPECT_TRUE(moves_equal(given_moves[150], empty_move));
    EXPECT_EQ(given_moves[151].pc, PC_KI);
}

TEST(MovesOption, AppendBeforeAnyListStartsOne) {
    init_pieces();
    reset_options();
    // The child has its own copy of the globals, so freeing the list there leaves the list of the
    // other tests intact.
    ChildResult r = run_in_child_stderr([] {
        // A fresh process has no list yet.
        std::free(given_moves);
        given_moves = nullptr;
        given_moves_capacity = 0;
        parse_moves_option("MOVES+=76歩", "MOVES+=76歩");
        // A failed expectation in the child would not reach the parent, so the result travels as
        // the exit code.
        std::exit(given_moves_count == 1 && given_moves[1].pc == PC_FU ? 0 : 1);
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
