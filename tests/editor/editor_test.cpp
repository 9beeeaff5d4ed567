// The console problem editor: its pure parts (screen places, snapshots, the
// line editor, board shifts, option lines, the help file, the problem writer)
// called directly, and what a user sees when typing keys into the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/console.h"
#include "editor/editor.h"
#include "editor/problem_files.h"
#include "editor/entry_screens.h"
#include "host/process.h"
#include "problem/options.h"
#include "editor/help_and_input.h"
#include "problem/pieces.h"
#include "support/capture.h"
#include "support/pty_runner.h"
#include "editor/screen_model.h"
#include "support/test_files.h"
#include "core/text.h"
#include "support/text_checks.h"
#include "core/records.h"
#include "search/setup.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// In-process helpers
// ---------------------------------------------------------------------------

// Standard output goes nowhere while one lives (the editor draws as it works).
struct QuietStdout {
    // A duplicate of the descriptor that was standard output on construction. Because each
    // instance keeps what it found, instances can be nested and the inner one gives back the outer
    // one's redirection.
    int saved;
    QuietStdout() {
        // Text still buffered in stdio belongs to the time before the redirection; without this
        // flush it would come out later, into /dev/null.
        std::fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        // The flush must come before dup2: text printed during the object's life may still be in
        // the stdio buffer and would otherwise appear on the restored output.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// Keys waiting on standard input while one lives; the writing end stays open,
// so that a lone ESC is told apart by its pause as on a terminal.
struct TypedKeys {
    // saved is the former standard input and writer the pipe's writing end. Both belong to the
    // object and are closed in the destructor.
    int saved, writer;
    // The keys are written in full before anything reads them, so they must fit into the pipe's
    // buffer; a longer string would block here. An empty string is allowed and leaves a reader
    // waiting, because the open writing end prevents an end of file.
    explicit TypedKeys(const std::string& keys) {
        int p[2];
        EXPECT_EQ(pipe(p), 0);
        EXPECT_EQ(write(p[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        writer = p[1];
        saved = dup(0);
        dup2(p[0], 0);
        close(p[0]);
    }
    ~TypedKeys() {
        // Putting the old descriptor back closes the last reading end of the pipe, so keys that
        // the tested code left unread vanish with it and do not reach the next test.
        dup2(saved, 0);
        close(saved);
        close(writer);
    }
};

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/zorp_editor_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        // The overload with an error code does not report file system errors by exception, which
        // matters in a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const { write_file(file(name), text); }
    std::string read(const std::string& name) const { return read_file(file(name)); }
};

// A fresh editor state: standard pieces, the empty problem, snapshot 0.
class EditorState : public ::testing::Test {
protected:
    // The order counts: the tables are built first, then the pieces and the problem are reset, and
    // make_base_snapshot comes after the resets so that snapshot 0 holds the empty problem. These
    // are globals shared by the whole test program, so each test has to start from here.
    void SetUp() override {
        init_phase_template();
        init_pieces();
        build_fairy_texts();
        run_phase = 9;
        std::memset(square_objects, 0, sizeof square_objects);
        output_file_name[0] = '\0';
        tab_direction = 0;
        reset_standard_pieces();
        editor_resets::reset_fairy_pieces();
        editor_resets::reset_problem_state();
        make_base_snapshot();
        std::memset(input_line, 0, sizeof input_line);
    }
    void TearDown() override { run_phase = 0; }

    // An /E value as an option line gives it.
    static int define(const char* value) {
        char v[256];
        // Two forms of the value are handed over: parse_e_option gets a copy in upper case except
        // for quoted parts, while e_option_text points to the text as typed. The pointer is
        // cleared after the call because it refers to the caller's string. The tests take a return
        // value of 0 as success.
        std::snprintf(v, sizeof v, "%s", value);
        upcase_outside_quotes(v);
        e_option_text = value;
        const int r = parse_e_option(v, 0);
        e_option_text = nullptr;
        return r;
    }
    // Writes the board byte alone. The hands are left as they are, so a test that looks at the
    // defender's stock has to take the piece out of it itself.
    static void put(int file, int rank, uint8_t byte) { work_phase.board[square_index(file, rank)] = byte; }
    static uint8_t at(int file, int rank) { return work_phase.board[square_index(file, rank)]; }
};

// ---------------------------------------------------------------------------
// Screen places and cursor steps
// ---------------------------------------------------------------------------

TEST(EditorScreenPlaces, SquaresAndTheirScreenPositions) {
    struct Case {
        int row, column, square;
    };
    // A square's row is rank + 7 and its column 30 - 3 * file: file 3, rank 4 is at row 11, column
    // 21. The last four places are the rows just above and below the board, a column between two
    // files, and a place in the defender's hand row; they give -1.
    const Case cases[] = {
        {8, 27, square_index(1, 1)},  {8, 3, square_index(9, 1)},  {16, 27, square_index(1, 9)},
        {11, 21, square_index(3, 4)}, {12, 15, square_index(5, 5)}, {16, 3, square_index(9, 9)},
        {7, 15, -1},                  {17, 15, -1},                 {12, 28, -1},
        {5, 7, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(square_at(c.row, c.column), c.square) << c.row << "," << c.column;
    // The round trip over the whole board ties the two functions together: changing the layout in
    // one of them without the other fails here.
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        int row, column;
        square_position(sq, &row, &column);
        EXPECT_EQ(square_at(row, column), sq);
    }
}

TEST_F(EditorState, HandEntryWidthsFollowTheHandLine) {
    ASSERT_EQ(define("F1=KN@HN"), 0);  // a neutral piece: its face is one column wider
    struct Case {
        int kind, count, width;
    };
    // The width is the face plus the digits of the count, and a count of 1 shows no digits. A pawn
    // takes 2 columns, so 10 pawns take 2 + 2 = 4; the neutral face takes 3, so 100 of them take 3
    // + 3 = 6. A count of zero or less has no entry and no width.
    const Case cases[] = {
        {PC_FU, 0, 0}, {PC_FU, -1, 0}, {PC_FU, 1, 2},  {PC_FU, 2, 3},  {PC_FU, 9, 3},   {PC_FU, 10, 4},
        {PC_FU, 99, 4}, {PC_FU, 100, 5}, {PC_F1, 1, 3}, {PC_F1, 10, 5}, {PC_F1, 100, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(hand_entry_width(c.kind, c.count), c.width) << c.kind << " " << c.count;
}

TEST(EditorCursor, AdvanceByTabDirection) {
    struct Case {
        int direction, file, rank;
        int to_file, to_rank;  // 0: the cursor stays
    };
    // Directions 1 to 4 are right, down, left and up, and 0 stands still. At an edge the cursor
    // goes on in the next line of travel: direction 1 from file 1, rank 3 continues at file 9,
    // rank 4. The corner where the travel ends, such as file 1, rank 9 for direction 1, has no
    // next square, so the cursor stays.
    const Case cases[] = {
        {0, 5, 5, 0, 0}, {1, 5, 5, 4, 5}, {1, 1, 3, 9, 4}, {1, 1, 9, 0, 0}, {2, 5, 5, 5, 6}, {2, 4, 9, 5, 1},
        {2, 9, 9, 0, 0}, {3, 5, 5, 6, 5}, {3, 9, 3, 1, 2}, {3, 9, 1, 0, 0}, {4, 5, 5, 5, 4}, {4, 4, 1, 3, 9},
        {4, 1, 1, 0, 0},
    };
    const int saved = tab_direction;
    for (const Case& c : cases) {
        tab_direction = c.direction;
        int row, column;
        square_position(square_index(c.file, c.rank), &row, &column);
        // The cursor is put on the starting square first, since the test reads the cursor's place
        // back afterwards. For a refused step that place must still be the starting square.
        locate_win32(console_out, row, column);
        const bool moved = advance_cursor(square_index(c.file, c.rank));
        int r, col;
        get_cursor_position_win32(console_out, &r, &col);
        EXPECT_EQ(moved, c.to_file != 0) << c.direction << " " << c.file << c.rank;
        // The return value and the cursor are checked apart: false has to go with an unmoved
        // cursor, which the callers see as the end of the board.
        const int expected = c.to_file != 0 ? square_index(c.to_file, c.to_rank) : square_index(c.file, c.rank);
        EXPECT_EQ(square_at(r, col), expected) << c.direction << " " << c.file << c.rank;
    }
    tab_direction = saved;
}

// ---------------------------------------------------------------------------
// Undo stack
// ---------------------------------------------------------------------------

TEST_F(EditorState, PushingAnUnchangedProblemAddsNothing) {
    push_undo_state();
    // The first push adds snapshot 1 although nothing has been placed since snapshot 0. The
    // comparison with earlier states shows itself from the second push on.
    EXPECT_EQ(undo_count, 1);
    push_undo_state();
    EXPECT_EQ(undo_count, 1);
    put(5, 5, BB_HI | PC_HI);
    push_undo_state();
    EXPECT_EQ(undo_count, 2);
    // Back to the earlier state: the push finds it and moves it to the top.
    put(5, 5, 0);
    // The mark is set on the older snapshot to show that it travels along: after the push, the
    // empty board and its SNAP_READ are at 2, and the state with the piece has moved down to 1.
    undo_stack[1].mark = SNAP_READ;
    push_undo_state();
    EXPECT_EQ(undo_count, 2);
    EXPECT_EQ(undo_stack[2].board[square_index(5, 5)], 0);
    EXPECT_EQ(undo_stack[1].board[square_index(5, 5)], BB_HI | PC_HI);
    EXPECT_EQ(undo_stack[2].mark, SNAP_READ);
    // A mark alone does not make a new state.
    mark_newest_snapshot(SNAP_SOLVED);
    push_undo_state();
    EXPECT_EQ(undo_count, 2);
}

TEST_F(EditorState, RestoreBringsBackTheProblemOfTheSnapshot) {
    push_undo_state();  // 1: the empty problem as the editor starts it
    put(5, 5, BB_HI | PC_HI);
    work_phase.yo_hand[PC_HI] = 1;
    work_phase.hi_hand[PC_FU] = 3;
    std::strcpy(problem_title, "題");
    stip_flags = STIP_HELPMATE;
    move_limit = 5;
    // A special square is held twice, in square_objects and as a byte on the board. The test sets
    // both by hand, and a restore has to bring both back.
    square_objects[square_index(1, 1)] = PC_RK;
    put(1, 1, PC_RK);
    push_undo_state();  // 2
    put(4, 4, BB_YO | PC_KI);
    problem_title[0] = '\0';
    push_undo_state();  // 3

    // undo_position chooses the snapshot and restore_undo_state loads it into the working globals.
    // Going from 3 to 2 must take away the gold at 4,4 and bring back the title that was emptied
    // in between.
    undo_position = 2;
    restore_undo_state();
    EXPECT_EQ(at(5, 5), BB_HI | PC_HI);
    EXPECT_EQ(at(4, 4), 0);
    EXPECT_EQ(at(1, 1), PC_RK);
    EXPECT_EQ(square_objects[square_index(1, 1)], PC_RK);
    EXPECT_EQ(work_phase.hi_hand[PC_FU], 3);
    EXPECT_STREQ(problem_title, "題");
    EXPECT_EQ(stip_flags, STIP_HELPMATE);
    EXPECT_EQ(move_limit, 5);

    // The empty problem of snapshot 0 carries no /X L value.
    undo_position = 0;
    restore_undo_state();
    EXPECT_EQ(at(5, 5), 0);
    // -1 stands for a limit that was not given, the same value that reset_option_values uses.
    EXPECT_EQ(repetition_limit_given, -1);
}

TEST_F(EditorState, RestoreDefinesEveryFairyPieceAgain) {
    ASSERT_EQ(define("F1=KN@H"), 0);
    ASSERT_EQ(define("F2=DA@HP"), 0);
    // P2 defines the promoted form of F2, so F2 has to exist before it. The promoted piece put on
    // 4,4 then depends on two definitions in the snapshot.
    ASSERT_EQ(define("P2=WA"), 0);
    put(5, 5, BB_HI | PC_F1);
    put(4, 4, BB_YO | (PC_F2 | BB_PROMOTED));
    push_undo_state();
    const int snapshot = undo_count;
    // The definitions are taken away and the bare state is pushed, so that the restore cannot
    // succeed by finding the pieces still defined. The ASSERT makes sure the reset really
    // happened.
    editor_resets::reset_fairy_pieces();
    ASSERT_FALSE(is_defined(PC_F1));
    push_undo_state();

    undo_position = snapshot;
    {
        QuietStdout quiet;
        restore_undo_state();
    }
    EXPECT_TRUE(is_defined(PC_F1));
    EXPECT_TRUE(is_defined(PC_F2));
    EXPECT_TRUE(is_defined(PC_F2 | BB_PROMOTED));
    EXPECT_EQ(at(5, 5), BB_HI | PC_F1);
    EXPECT_EQ(at(4, 4), BB_YO | (PC_F2 | BB_PROMOTED));
}

TEST_F(EditorState, TrimmingKeepsTheEmptyProblemAndMarkedSnapshots) {
    // 300 different problems, every tenth marked.
    for (int i = 0; i < UNDO_STACK_SIZE - 1; ++i) {
        work_phase.hi_hand[PC_FU] = static_cast<int16_t>(i);
        push_undo_state();
        if (i % 10 == 0) mark_newest_snapshot(SNAP_WRITTEN);
    }
    // The stack is now full: snapshot 0 and UNDO_STACK_SIZE - 1 pushed states take up each slot.
    // The next push has to make room, and it cuts down to UNDO_TRIM_TO at once instead of dropping
    // a single entry.
    ASSERT_EQ(undo_count, UNDO_STACK_SIZE - 1);
    work_phase.hi_hand[PC_FU] = 999;
    push_undo_state();
    EXPECT_EQ(undo_count, UNDO_TRIM_TO);
    EXPECT_EQ(undo_stack[0].hi_hand[PC_FU], 0);
    EXPECT_EQ(undo_stack[0].mark, 0);
    EXPECT_EQ(undo_stack[undo_count].hi_hand[PC_FU], 999);
    // The oldest unmarked states went; the marked ones among them stay, in order.
    int marked = 0, previous = -1;
    for (int i = 1; i <= undo_count; ++i) {
        // A strict rise from one entry to the next proves two things together: the order is kept
        // and no state appears twice.
        EXPECT_GT(undo_stack[i].hi_hand[PC_FU], previous);
        previous = undo_stack[i].hi_hand[PC_FU];
        if (undo_stack[i].mark) ++marked;
    }
    // Marks were set at i = 0, 10, 20 and so on up to 290, which makes 30, and none of them may be
    // lost.
    EXPECT_EQ(marked, 30);
    EXPECT_EQ(undo_stack[1].hi_hand[PC_FU], 0);
    // Entry 1 holds the value 0 and entry 4 holds 30, so 10 and 20 stand between them: the
    // unmarked states 1 to 9, 11 to 19 and 21 to 29 have been dropped.
    EXPECT_EQ(undo_stack[4].hi_hand[PC_FU], 30);
}

TEST_F(EditorState, AStackOfMarkedSnapshotsStaysWithinItsSize) {
    // Here there are no older unmarked states to drop, so marked ones have to give way. The bound
    // on undo_count is asserted after each push because going past it would mean writing beyond
    // the array.
    for (int i = 0; i < UNDO_STACK_SIZE + 20; ++i) {
        work_phase.hi_hand[PC_FU] = static_cast<int16_t>(i);
        push_undo_state();
        mark_newest_snapshot(SNAP_SOLVED);
        ASSERT_LT(undo_count, UNDO_STACK_SIZE);
    }
    EXPECT_EQ(undo_stack[undo_count].hi_hand[PC_FU], UNDO_STACK_SIZE + 19);
    // The two newest states survive side by side, so what is dropped comes from further down the
    // stack.
    EXPECT_EQ(undo_stack[undo_count - 1].hi_hand[PC_FU], UNDO_STACK_SIZE + 18);
}

// Everything a problem file carries comes back with its snapshot: nine long
// fairy definitions, hints, the given moves, the retro split and /E values.
TEST_F(EditorState, RestoreBringsBackTheWholeProblem) {
    QuietStdout quiet;
    static const char* const codes[] = {"KN", "DA", "WA", "FE", "CM", "TL", "ZE", "GR", "FL"};
    for (int n = 1; n <= 9; ++n) {
        char v[160];
        // The long names make the definition text large, so a snapshot that cut it short would
        // lose pieces or parts of names and fail the comparison of the written text at the end.
        std::snprintf(v, sizeof v, "F%d=%s`a long name for this test piece number %d`", n, codes[n - 1], n);
        ASSERT_EQ(define(v), 0) << v;
    }
    parse_h_option("HPPA,HMPC=3:5", 0);
    ASSERT_EQ(parse_moves_option("MOVES=42GI", "MOVES=42GI"), 0);
    ASSERT_EQ(define("TD=3"), 0);
    stip_flags = STIP_RETRO;
    move_limit = 4;
    retro_moves = 3;
    push_undo_state();
    const int full = undo_count;
    // The text is taken before the reset and serves as the reference for the whole problem,
    // including parts that have no check of their own below, such as the names.
    const std::string written = written_text([](FILE* f) { write_problem_text(f); });

    editor_resets::reset_fairy_pieces();
    editor_resets::reset_problem_state();
    // These two globals are set by hand to values other than the snapshot's 3 and 3, so that the
    // checks after the restore cannot pass on leftovers.
    variation_check_depth = 0xffff;
    retro_moves = 1;
    push_undo_state();
    undo_position = full;
    restore_undo_state();
    EXPECT_EQ(retro_moves, 3);
    EXPECT_EQ(hint_flags, HINT_HPPA | HINT_HMPC);
    // The margin is the number before the colon in HMPC=3:5.
    EXPECT_EQ(hmpc_margin, 3);
    EXPECT_EQ(given_moves_count, 1);
    EXPECT_EQ(variation_check_depth, 3);
    for (int n = 1; n <= 9; ++n) EXPECT_TRUE(is_defined(PC_F1 + n - 1)) << n;
    // The problem as written before and after the round trip, but for the date line.
    auto without_date = [](const std::string& t) { return t.substr(t.find('\n')); };
    EXPECT_EQ(without_date(written_text([](FILE* f) { write_problem_text(f); })), without_date(written));
}

// ---------------------------------------------------------------------------
// Line editor
// ---------------------------------------------------------------------------

TEST(EditorLine, EditingKeys) {
    const std::string a = "あ", i = "い";  // two bytes each
    struct Case {
        const char* name;
        std::string text;
        int position, prompt;
        std::vector<int> keys;
        std::string result;
        int end_position;
    };
    // A double-byte key is one int: the lead byte in bits 8 to 15, the trail byte below it and
    // KEY_DBCS as a flag. The casts to unsigned char matter because a signed char of 0x80 or more
    // would be extended with ones and spoil the upper bits.
    const int dbcs_u = KEY_DBCS | (static_cast<unsigned char>(i[0]) << 8) | static_cast<unsigned char>(i[1]);
    // Positions are byte offsets that include the prompt. In the case with left, BS and a key the
    // text starts at 3 and the cursor at 7: left steps over two bytes to 5, BS removes the first
    // character and goes to 3, and 'z' is put in at 3, which leaves the cursor at 4.
    const std::vector<Case> cases = {
        {"left over a double-byte character", ">> x" + a, 6, 3, {KEY_LEFT}, ">> x" + a, 4},
        {"right over a double-byte character", ">> " + a + "x", 3, 3, {6}, ">> " + a + "x", 5},
        {"BS deletes both bytes", ">> x" + a, 6, 3, {8}, ">> x", 4},
        {"Del deletes both bytes", ">> " + a + "x", 3, 3, {4}, ">> x", 3},
        {"the prompt cannot be edited", ">> x", 3, 3, {8, KEY_LEFT, 2}, ">> x", 3},
        {"home and end", ">> abc", 5, 3, {1}, ">> abc", 3},
        {"end", ">> abc", 3, 3, {KEY_END}, ">> abc", 6},
        {"insertion in the middle", ">> ac", 4, 3, {'b'}, ">> abc", 5},
        {"a double-byte key", ">> x", 4, 3, {dbcs_u}, ">> x" + i, 6},
        {"left, then BS, then a key", ">> " + a + i, 7, 3, {KEY_LEFT, 8, 'z'}, ">> z" + i, 4},
        {"keys that insert nothing", ">> x", 4, 3, {7, KEY_UP, KEY_F1}, ">> x", 4},
    };
    QuietStdout quiet;
    for (const Case& c : cases) {
        // The buffer is zeroed because memcpy brings no terminator; the zeros behind the text end
        // the string.
        char buffer[INPUT_LINE_SIZE] = {};
        std::memcpy(buffer, c.text.data(), c.text.size());
        int p = c.position;
        // edit_line changes the buffer and returns the new position, which has to be passed in
        // with the next key.
        for (int k : c.keys) p = edit_line(k, p, c.prompt, buffer);
        EXPECT_EQ(std::string(buffer), c.result) << c.name;
        EXPECT_EQ(p, c.end_position) << c.name;
    }
}

TEST(EditorLine, AFullBufferTakesNoMoreBytes) {
    char buffer[INPUT_LINE_SIZE] = {};
    // Two bytes are free: one for a character and one for the terminator. 'y' takes index
    // INPUT_LINE_SIZE - 2, after which 'z' is refused and the position stays where it was.
    std::memset(buffer, 'x', INPUT_LINE_SIZE - 2);
    QuietStdout quiet;
    int p = edit_line('y', INPUT_LINE_SIZE - 2, 0, buffer);
    EXPECT_EQ(p, INPUT_LINE_SIZE - 1);
    p = edit_line('z', p, 0, buffer);
    EXPECT_EQ(p, INPUT_LINE_SIZE - 1);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(INPUT_LINE_SIZE - 1));
    EXPECT_EQ(buffer[INPUT_LINE_SIZE - 2], 'y');
}

TEST(EditorLine, ReadLineResults) {
    struct Case {
        const char* name;
        const char* preset;
        std::string keys;
        std::string result;
    };
    // The result tells three endings apart: text, a lone line feed for an entered line that is
    // empty or blank, and an empty string for a cancelled one. The bytes 81 40 are the double-byte
    // blank, which is stripped from the front like an ordinary one.
    const Case cases[] = {
        {"Enter keeps the preset", "H#5", "\r", "H#5"},
        {"typed text follows the preset", "/", "L5\r", "/L5"},
        {"leading blanks go", "", "  \x81\x40 ab\r", "ab"},
        {"an empty line", "", "\r", "\n"},
        {"a line of blanks", "  ", "\n", "\n"},
        {"ESC cancels", "abc", "x\x1b", ""},
        {"^C cancels", "abc", "\x03", ""},
        {"^Q cancels", "abc", "\x11", ""},
    };
    for (const Case& c : cases) {
        // read_line_input takes its preset from input_line and leaves its result in the same
        // buffer.
        std::strcpy(input_line, c.preset);
        {
            // The inner scope puts both descriptors back before the check below, so that a failure
            // message is not swallowed by /dev/null.
            TypedKeys keys(c.keys);
            QuietStdout quiet;
            read_line_input(">> ");
        }
        EXPECT_EQ(std::string(input_line), c.result) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Board shift
// ---------------------------------------------------------------------------

TEST_F(EditorState, BoardShifts) {
    struct Piece {
        int file, rank;
        uint8_t byte;
    };
    struct Case {
        const char* name;
        std::vector<Piece> before;
        const char* text;
        std::vector<Piece> after;  // the whole board afterwards
        int yo_pawns, yo_golds;    // defender's stock afterwards
        bool refused;
    };
    const uint8_t hi_fu = BB_HI | PC_FU, yo_ki = BB_YO | PC_KI, yo_to = BB_YO | PC_TO, ou = BB_YO | PC_OU;
    // In the drop case the pawn on 5,2, the promoted pawn on 4,1 and the king on 3,1 leave the
    // board while the gold goes from 5,3 to 5,1. The stock began at 16 pawns and 3 golds; both
    // pawns return to make 18, the gold stays out, and the king is not counted.
    const std::vector<Case> cases = {
        {"up two", {{5, 3, hi_fu}, {1, 9, yo_ki}}, "U2", {{5, 1, hi_fu}, {1, 7, yo_ki}}, 17, 3, false},
        {"lower case and no distance", {{5, 5, hi_fu}}, "l", {{6, 5, hi_fu}}, 17, 4, false},
        {"a piece would fall off", {{5, 2, hi_fu}}, "U2", {{5, 2, hi_fu}}, 17, 4, true},
        {"a piece would fall off to the right", {{1, 5, ou}}, "R", {{1, 5, ou}}, 18, 4, true},
        {"drop mode: what falls off goes to the defender",
         {{5, 2, hi_fu}, {4, 1, yo_to}, {3, 1, ou}, {5, 3, yo_ki}},
         "$U2",
         {{5, 1, yo_ki}},
         18,
         3,
         false},
        {"distance 0 moves nothing", {{5, 5, hi_fu}}, "D0", {{5, 5, hi_fu}}, 17, 4, false},
        {"no direction", {{5, 5, hi_fu}}, "X1", {{5, 5, hi_fu}}, 17, 4, true},
    };
    for (const Case& c : cases) {
        editor_resets::reset_problem_state();
        for (const Piece& p : c.before) {
            put(p.file, p.rank, p.byte);
            // A promoted piece comes out of the stock of its base kind, so BB_BASE is used as the
            // index. The king is left out because the stock does not hold it.
            if ((p.byte & BB_PC) != PC_OU) --work_phase.yo_hand[p.byte & BB_BASE];
        }
        {
            // A refused shift shows a message and waits for a key, so one is supplied. The other
            // cases get none, and one that stopped to wait by mistake would hang the test.
            TypedKeys key(c.refused ? "k" : "");
            QuietStdout quiet;
            shift_board(c.text);
        }
        // Comparing all squares also catches a piece that was copied to its new square but left
        // behind on the old one.
        uint8_t expected[BOARD_SIZE] = {};
        for (const Piece& p : c.after) expected[square_index(p.file, p.rank)] = p.byte;
        EXPECT_EQ(std::memcmp(work_phase.board, expected, BOARD_SIZE), 0) << c.name;
        EXPECT_EQ(work_phase.yo_hand[PC_FU], c.yo_pawns) << c.name;
        EXPECT_EQ(work_phase.yo_hand[PC_KI], c.yo_golds) << c.name;
    }
}

TEST_F(EditorState, SpecialSquaresAndTheImitatorMoveWithTheBoard) {
    ASSERT_EQ(define("F1=IM"), 0);
    work_phase.imitator_pos = static_cast<uint8_t>(square_index(5, 5));
    square_objects[square_index(2, 2)] = PC_PD;
    put(2, 2, PC_PD);
    square_objects[square_index(9, 5)] = PC_RK;
    put(9, 5, PC_RK);
    {
        QuietStdout quiet;
        // No distance means one file, so 5,5 goes to 6,5 and 2,2 to 3,2. The drop mode is needed
        // because the Rock on file 9 has nowhere to go and would otherwise have the whole shift
        // refused.
        shift_board("$L");
    }
    EXPECT_EQ(work_phase.imitator_pos, square_index(6, 5));
    EXPECT_EQ(at(3, 2), PC_PD);
    EXPECT_EQ(square_objects[square_index(3, 2)], PC_PD);
    EXPECT_EQ(square_objects[square_index(2, 2)], 0);
    // The Rock fell off the board and is no special square any more.
    EXPECT_EQ(std::count(square_objects, square_objects + BOARD_SIZE, PC_RK), 0);
    EXPECT_EQ(std::count(work_phase.board, work_phase.board + BOARD_SIZE, PC_RK), 0);
}

// ---------------------------------------------------------------------------
// Option lines
// ---------------------------------------------------------------------------

void reset_option_values() {
    // The options are globals that the cases below change one after another. They are set back
    // before each case, so that lines of an earlier one do not show up, and once more at the end
    // for the tests that follow.
    solution_limit = 10;
    variation_check_depth = 0xffff;
    extra_cook_depth = 0;
    pl_enabled = no_cook_search = 0;
    search_opts = 0;
    mhe_requested = mye_requested = 0;
    mhe_entry_count = mye_entry_count = 1000000;
    hint_flags = 0;
    no_board_diagrams = 0;
    trace_level = 0;
    trace_all = 0;
    show_progress = xo_enabled = xs_enabled = show_lines_before_pruning = 0;
    repetition_limit_given = -1;
    probe_depth_limit = 0;
    verbosity = 0;
    debug_flags = 0;
}

TEST(EditorOptions, LinesOfTheOptionsInForce) {
    struct Case {
        std::function<void()> set;
        std::vector<std::string> lines;
    };
    // Some cases go through the option parser and others set the globals directly. The lines are
    // in a normal form and need not look like the input: DL2V2X1f, typed without separators, comes
    // back as /XD,L2,V2,X1f.
    const std::vector<Case> cases = {
        {[] {}, {}},
        {[] { parse_l_option("5", 0); }, {"/L5"}},
        {[] {
             variation_check_depth = 3;
             pl_enabled = 0xff;
             no_cook_search = 0xff;
         },
         {"/ETD=3,PL,NSAM"}},
        {[] {
             extra_cook_depth = 4;
             search_opts = SO_WFS;
         },
         {"/EXXD=4", "/EWFS"}},
        {[] { parse_m_option("HE=2000000,YAS"); }, {"/MHE=2000000,YAS"}},
        {[] { parse_h_option("HPPA,HMPC=3:5,DSQC=2", 0); }, {"/HHPPA,HMPC=3:5,DSQC=2"}},
        {[] {
             no_board_diagrams = 0xff;
             parse_t_option("3A");
         },
         {"/BM", "/T3A"}},
        {[] { parse_x_option("DL2V2X1f", 0); }, {"/XD,L2,V2,X1f"}},
        {[] { parse_x_option("AL*", 0); }, {"/XA,L*"}},
    };
    for (const Case& c : cases) {
        reset_option_values();
        c.set();
        char lines[OPTION_LINE_COUNT][OPTION_LINE_SIZE];
        const int n = format_option_lines(lines);
        EXPECT_STREQ(lines[0], "【設定済オプション】");
        std::vector<std::string> got;
        for (int i = 1; i < n; ++i) got.push_back(lines[i]);
        EXPECT_EQ(got, c.lines);
    }
    reset_option_values();
}

// ---------------------------------------------------------------------------
// Help file
// ---------------------------------------------------------------------------

class HelpFile : public ::testing::Test {
protected:
    TempDir dir;
    // The current directory, program_dir and the key help lines are process-wide, so the fixture
    // saves all three and TearDown puts them back. TearDown runs before the members are destroyed,
    // which means that the process has left the directory by the time TempDir deletes it.
    std::string saved_cwd;
    char saved_program_dir[PROGRAM_PATH_MAX + 1];
    char saved_key_help[KEY_HELP_LINE_COUNT][81];
    void SetUp() override {
        saved_cwd = fs::current_path();
        fs::current_path(dir.path);
        std::memcpy(saved_program_dir, program_dir, sizeof program_dir);
        std::snprintf(program_dir, sizeof program_dir, "%s", dir.path.c_str());
        std::memcpy(saved_key_help, key_help_lines, sizeof key_help_lines);
    }
    void TearDown() override {
        fs::current_path(saved_cwd);
        std::memcpy(program_dir, saved_program_dir, sizeof program_dir);
        std::memcpy(key_help_lines, saved_key_help, sizeof key_help_lines);
    }
};

TEST_F(HelpFile, KeyHelpComesFromItsSection) {
    const std::string built_in = key_help_lines[0];
    load_key_help();  // no file: the built-in text stays
    EXPECT_EQ(std::string(key_help_lines[0]), built_in);

    std::string text = "# comment\n[概要]\noverview\n[基本情報] ignored\n";
    // A comment line is slipped in before the third key line. It must not take up a place, or the
    // lines from 3 on would be off by one. The header above is still recognised with text behind
    // its bracket.
    for (int i = 1; i <= 9; ++i) text += (i == 3 ? "# skipped\n" : "") + ("key " + std::to_string(i) + "\n");
    dir.write(HELP_FILE_NAME, text);
    load_key_help();
    for (int i = 0; i < KEY_HELP_LINE_COUNT; ++i) EXPECT_EQ(std::string(key_help_lines[i]), "key " + std::to_string(i + 1));

    // A file without the key help section differs from no file at all: here the lines become
    // empty, while above the built-in text stayed.
    dir.write(HELP_FILE_NAME, "[概要]\nline\n");
    load_key_help();
    for (int i = 0; i < KEY_HELP_LINE_COUNT; ++i) EXPECT_STREQ(key_help_lines[i], "");
}

TEST_F(HelpFile, SectionsOfTheProgramDirectoryFile) {
    // The two-byte character would take bytes 80 and 81. A line holds 80 bytes, so it is cut
    // before the character, at 79, and not in the middle of it.
    const std::string long_line = std::string(79, 'x') + "あ" + "tail";  // a character across byte 80
    dir.write(HELP_FILE_NAME,
              "[概要]\nfirst\n# comment\n[not a header]\n" + long_line +
                  "\r\n[条件情報]\ncondition\n[ユーザ定義情報1]\n");
    struct Case {
        const char* header;
        int count;
        std::vector<std::string> lines;
    };
    // A section that is there but empty gives 0 lines, while a missing one gives HELP_LINE_COUNT
    // empty lines. A line in brackets that is no known header remains ordinary text, and the
    // comment line is not counted.
    const Case cases[] = {
        {"[概要]", 3, {"first", "[not a header]", std::string(79, 'x')}},
        {"[条件情報]", 1, {"condition"}},
        {"[ユーザ定義情報1]", 0, {}},
        {"[ルール情報]", HELP_LINE_COUNT, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load_help_section(c.header), c.count) << c.header;
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(std::string(help_lines[i]), c.lines[i]) << c.header;
    }
    // The help file still lies in the current directory, so the 0 shows that load_help_section
    // does not fall back on that directory when it has no program directory.
    program_dir[0] = '\0';
    EXPECT_EQ(load_help_section("[概要]"), 0);
}

// ---------------------------------------------------------------------------
// Problem text
// ---------------------------------------------------------------------------

TEST_F(EditorState, AWrittenProblemReadsBackUnchanged) {
    TempDir dir;
    const std::string path = dir.file("p.txt");
    dir.write("p.txt", "/L3\n/EF1=KN@H#2\n『題名』\n最善詰 55飛 44騎 +歩2, 51玉 +* #3\n");
    FILE* in = std::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    {
        QuietStdout quiet;
        ASSERT_EQ(read_problem(in), 0);
    }
    std::fclose(in);
    // A copy of the whole structure, so the resets and the second reading below cannot change it.
    const PHASE read_once = work_phase;
    const uint32_t stip = stip_flags;

    FILE* out = std::fopen(dir.file("q.txt").c_str(), "w");
    write_problem_text(out);
    std::fclose(out);
    const std::string written = dir.read("q.txt");
    // rfind with position 0 can match nowhere but at the start, which makes this a test for a
    // prefix.
    EXPECT_EQ(written.rfind(";zorp ", 0), 0u);
    EXPECT_NE(written.find("\n/L3\n"), std::string::npos);
    EXPECT_NE(written.find("『題名』\n"), std::string::npos);
    // The problem ends with an empty line, which separates it from one appended after it.
    EXPECT_EQ(written.substr(written.size() - 2), "\n\n");

    // What the first reading set is cleared before the second, so the matches below come from the
    // written text. solution_limit is set back separately, to a value other than the 3 that /L3
    // has to restore.
    reset_standard_pieces();
    editor_resets::reset_fairy_pieces();
    editor_resets::reset_problem_state();
    solution_limit = 10;
    in = std::fopen(dir.file("q.txt").c_str(), "r");
    {
        QuietStdout quiet;
        ASSERT_EQ(read_problem(in), 0);
    }
    std::fclose(in);
    EXPECT_EQ(std::memcmp(work_phase.board, read_once.board, BOARD_SIZE), 0);
    EXPECT_EQ(std::memcmp(work_phase.hi_hand, read_once.hi_hand, sizeof read_once.hi_hand), 0);
    EXPECT_EQ(std::memcmp(work_phase.yo_hand, read_once.yo_hand, sizeof read_once.yo_hand), 0);
    EXPECT_EQ(stip_flags, stip);
    EXPECT_EQ(move_limit, 3);
    EXPECT_EQ(solution_limit, 3);
    EXPECT_STREQ(problem_title, "題名");
    EXPECT_TRUE(is_defined(PC_F1));
    solution_limit = 10;
    solution_limit_shown = SOLUTION_LIMIT_NONE;
}

TEST_F(EditorState, SolverArguments) {
    TempDir dir;
    const std::string saved_cwd = fs::current_path();
    fs::current_path(dir.path);
    trace_level = 3;
    // The flag adds the letter A to the trace option, so level 3 becomes /T3A. The argument list
    // ends with a null pointer right after it.
    trace_all = 0xff;
    prepare_solver_run();
    EXPECT_STREQ(solver_argv[0], program_path);
    EXPECT_STREQ(solver_argv[1], "zorp_in.txt");
    EXPECT_STREQ(solver_argv[2], "/T3A");
    EXPECT_EQ(solver_argv[3], nullptr);
    // A trace needs no output file.
    EXPECT_STREQ(output_file_name, "");
    trace_level = 0;
    trace_all = 0;
    // Without a trace the list ends after the input file, and an output file is chosen and created
    // by this call. Its name goes into a global, which is emptied again at the end of the test.
    prepare_solver_run();
    EXPECT_EQ(solver_argv[2], nullptr);
    EXPECT_STREQ(output_file_name, "ZR999.zro");
    EXPECT_TRUE(fs::exists(dir.file("ZR999.zro")));
    output_file_name[0] = '\0';
    fs::current_path(saved_cwd);
}

TEST_F(EditorState, FairyKindsLeaveBoardAndHands) {
    ASSERT_EQ(define("F2=DA@HP"), 0);
    ASSERT_EQ(define("P2=WA"), 0);
    put(5, 5, BB_HI | PC_F2);
    put(4, 4, BB_YO | (PC_F2 | BB_PROMOTED));
    put(3, 3, BB_HI | PC_FU);
    work_phase.hi_hand[PC_F2] = 2;
    work_phase.yo_hand[PC_F2] = 1;
    // The argument is the number of the fairy piece and not its piece code. The call covers both
    // sides, the promoted form and both hands, and leaves the ordinary pawn alone.
    clear_fairy_kind(2);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(4, 4), 0);
    EXPECT_EQ(at(3, 3), BB_HI | PC_FU);
    EXPECT_EQ(work_phase.hi_hand[PC_F2], 0);
    EXPECT_EQ(work_phase.yo_hand[PC_F2], 0);

    put(4, 4, BB_YO | (PC_F2 | BB_PROMOTED));
    remove_kind_from_board(2);
    EXPECT_EQ(at(4, 4), 0);
}

// ---------------------------------------------------------------------------
// The program through a terminal
// ---------------------------------------------------------------------------

constexpr int ROWS = 24;
// Part of the editor's title line. Keys are held back until it appears in the output, so they are
// not typed before the editor is ready.
const char TITLE_MARK[] = "問題編集";

// The program copied into a directory of its own, which is its program
// directory and its current directory.
class EditorRun : public ::testing::Test {
protected:
    TempDir dir;
    PtyResult result;
    // A test can change this before it calls run; the screen models below use the same height,
    // since a different one would scroll at another place.
    int rows = ROWS;  // the terminal's height

    void SetUp() override {
        fs::copy_file(ZORP_BINARY, dir.file("zorp"));
        fs::permissions(dir.file("zorp"), fs::perms::owner_all);
    }

    // Types keys once the editor has drawn its screen, in one go, then the
    // further inputs, and ends the program with ^Z.
    void run(const std::string& keys, std::vector<PtyInput> more = {}, bool end = true) {
        PtyOptions opts;
        opts.rows = rows;
        opts.cwd = dir.path;
        opts.input.push_back({keys, TITLE_MARK, 0});
        for (auto& m : more) opts.input.push_back(m);
        // ^Z asks before it leaves unsaved work; a second ^Z answers yes.
        if (end) opts.input.push_back({"\x1a\x1a", "", 100});
        // Each call starts the program afresh and replaces result, so the screens and bell counts
        // refer to the latest run. The directory stays, and files written in one run of a test are
        // still there in the next.
        result = run_pty(dir.file("zorp"), opts);
        ASSERT_FALSE(result.timed_out) << lf_text(result.output);
    }

    // The screen as it was just before the program cleared it to end.
    ScreenModel final_screen() const {
        ScreenModel s(rows);
        // ESC [ J erases the rest of the screen. Its last occurrence is the clearing on exit, and
        // whatever comes before it draws the screen the user saw last. This needs a program that
        // has ended.
        const size_t end = result.output.rfind("\x1b[J");
        s.feed(result.output.substr(0, end));
        return s;
    }
    // The screen right after the n-th appearance (from 1) of marker, or, with
    // whole, after the editor screen drawn from there has been finished.
    ScreenModel screen_at(const std::string& marker, int n = 1, bool whole = false) const {
        ScreenModel s(rows);
        size_t at = 0;
        for (int i = 0; i < n; ++i) {
            at = result.output.find(marker, at);
            if (at == std::string::npos) {
                // A missing marker is recorded as a failure, but the test goes on with an empty
                // screen, so the checks that follow will usually fail as well.
                ADD_FAILURE() << "no " << n << ". " << marker;
                return s;
            }
            at += marker.size();
        }
        // ESC [ ? 25 h makes the cursor visible again, which the editor does once a screen is
        // finished. Stopping right at the marker would show a half-drawn screen, since the title
        // line comes first.
        if (whole) at = result.output.find("\x1b[?25h", at);
        s.feed(result.output.substr(0, at));
        return s;
    }
    ScreenModel drawn_at(const std::string& marker, int n = 1) const { return screen_at(marker, n, true); }
    ScreenModel whole_output_screen() const {
        ScreenModel s(rows);
        s.feed(result.output);
        return s;
    }
    int bells() const {
        ScreenModel s(rows);
        s.feed(result.output);
        return s.bells();
    }
};

// Row of rank r on the screen, and the defender's and the attacker's hand rows.
int rank_row(int r) { return r + 7; }
constexpr int YO_HAND = 5, HI_HAND = 18;
// The board's part of a row (the key panel stands right of it).
std::string board_part(const ScreenModel& s, int row) { return s.row(row).substr(0, row >= 8 && row <= 16 ? 31 : std::string::npos); }

TEST_F(EditorRun, PlacingAndRemovingPieces) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::pair<int, std::string>> rows;
        // A key that is refused rings twice, so the counts here are twice the number of refused
        // keys: 55w55k has two of them and gives 4.
        int bells;
    };
    // Two digits pick a square, a small letter places an attacker's piece and a capital a
    // defender's, and the defender's hand is the stock that pieces come from. In 55a55D the rook
    // goes out and comes back while a gold goes out, which leaves 飛2 and 金3. In 553j the 3 comes
    // after a complete square and is therefore a count.
    const std::vector<Case> cases = {
        {"an attacker rook leaves the defender's stock",
         "55a",
         {{rank_row(5), "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|五"}, {YO_HAND, "持駒：飛角2金4銀4桂4香4歩18"}},
         0},
        {"deleting it gives it back",
         "55a ",
         {{rank_row(5), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五"}, {YO_HAND, "持駒：飛2角2金4銀4桂4香4歩18"}},
         0},
        {"a defender piece replaces an attacker piece",
         "55a55D",
         {{rank_row(5), "| ・ ・ ・ ・v金 ・ ・ ・ ・|五"}, {YO_HAND, "持駒：飛2角2金3銀4桂4香4歩18"}},
         0},
        {"a count places pieces along the TAB direction",
         "1\t553j",
         {{rank_row(5), "| ・ ・ ・ ・ 歩 歩 歩 ・ ・|五"}, {YO_HAND, "持駒：飛2角2金4銀4桂4香4歩15"}},
         0},
        {"without a TAB direction a count places one piece",
         "553j",
         {{rank_row(5), "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五"}},
         0},
        {"promotion, a piece that cannot promote, and demotion",
         "55j+44d+33x-",
         {{rank_row(5), "| ・ ・ ・ ・ と ・ ・ ・ ・|五"},
          {rank_row(4), "| ・ ・ ・ ・ ・ 金 ・ ・ ・|四"},
          {rank_row(3), "| ・ ・ ・ ・ ・ ・ 角 ・ ・|三"}},
         2},
        {"swapping sides", "55a~", {{rank_row(5), "| ・ ・ ・ ・v飛 ・ ・ ・ ・|五"}}, 0},
        {"special squares", "55;44*", {{rank_row(5), "| ・ ・ ・ ・ ◆ ・ ・ ・ ・|五"}, {rank_row(4), "| ・ ・ ・ ・ ・ ● ・ ・ ・|四"}}, 0},
        {"keys without a piece", "55w55k", {{rank_row(5), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五"}}, 4},
        {"the attacker's hand takes pieces from the stock",
         "03js",
         {{HI_HAND, "持駒：角歩3"}, {YO_HAND, "持駒：飛2角金4銀4桂4香4歩15"}},
         0},
        {"removing an attacker's hand entry returns it",
         "03js ",
         {{HI_HAND, "持駒：歩3"}, {YO_HAND, "持駒：飛2角2金4銀4桂4香4歩15"}},
         0},
        {"the defender's hand row: removing an entry empties it", "00 ", {{YO_HAND, "持駒：角2金4銀4桂4香4歩18"}}, 0},
    };
    for (const Case& c : cases) {
        run(c.keys);
        const ScreenModel s = final_screen();
        for (const auto& [row, text] : c.rows) EXPECT_EQ(board_part(s, row), text) << c.name << "\n" << s.all();
        EXPECT_EQ(bells(), c.bells) << c.name;
        EXPECT_EQ(result.exit_code, 0) << c.name;
    }
}

TEST_F(EditorRun, CursorKeys) {
    struct Case {
        const char* name;
        std::string keys;
        int row, column;
    };
    // Going left by 3 from 5,5 leads to file 8 and so to column 30 - 24 = 6. In the hand rows the
    // first entry starts at column 7, behind the heading; a single bishop there is 2 columns wide,
    // so the pawns after it start at 9.
    const Case cases[] = {
        {"two digits go to a square", "34", 11, 21},
        {"^H moves by the count, stopping at file 9", "553\b", 12, 6},
        {"left wraps at file 9", "95\b", 12, 27},
        {"right to the edge", "55\x05", 12, 27},
        {"down by the count", "552\n", 14, 15},
        {"down from rank 9 to the attacker's hand", "59\n", 18, 7},
        {"up from rank 1 to the defender's hand", "51\x0b", 5, 7},
        {"'0' from the board, then '0' again", "5500", 5, 7},
        {"hand entries step by entry", "0js\x0c\x0c", 18, 9},
        {"the last removed entry leaves the cursor on the one before", "0js\x05 ", 18, 7},
        {"... also when that one is wider", "03sj\x05 ", 18, 7},
        {"... and when demoting empties it", "03sj\x05-", 18, 7},
        {"a failed read puts the cursor back", "34<nowhere.txt\rk", 11, 21},
        {"so does writing", "34>p.txt\r", 11, 21},
    };
    for (const Case& c : cases) {
        // The count field is shown after every key, so the cursor is back in place
        // when the last key has been handled: a key that cannot act marks the end.
        run(c.keys + "\x1d");
        // The refused key rings twice in a row, so the first pair of bells marks the moment when
        // the keys before it have been handled and the cursor is where they left it.
        const ScreenModel s = screen_at("\a\a");
        EXPECT_EQ(s.cursor_row(), c.row) << c.name;
        EXPECT_EQ(s.cursor_column(), c.column) << c.name;
    }
}

TEST_F(EditorRun, UndoAndRedo) {
    // Snapshot 1 is the problem as the editor starts, 2 the rook, 3 the bishop too.
    run("55a66s\x10", {{"\x10", "[3/2]", 0}, {"\x10", "[3/1]", 0}, {"\x10\x0e\x0e\x0e", "[3/0]", 0}});
    const ScreenModel one_back = drawn_at("[3/2]");
    EXPECT_EQ(board_part(one_back, rank_row(6)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六");
    EXPECT_EQ(board_part(one_back, rank_row(5)), "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|五");
    const ScreenModel at_start = drawn_at("[3/1]");
    EXPECT_EQ(board_part(at_start, rank_row(5)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五");
    // Snapshot 0 is the empty problem; a further ^P there does nothing.
    const ScreenModel s = final_screen();
    // The title shows the number of snapshots and the one in view. The undo steps went from 3 down
    // to 0, the further ^P changed nothing, and three ^N led back to 3.
    EXPECT_EQ(s.row(1), "■zorp 0.1 (dev) 問題編集 [3/3]");
    EXPECT_EQ(board_part(s, rank_row(6)), "| ・ ・ ・ 角 ・ ・ ・ ・ ・|六");
}

TEST_F(EditorRun, AChangeAfterUndoStartsFromTheRestoredState) {
    run("55a66s\x10" "44g");
    const ScreenModel s = final_screen();
    EXPECT_EQ(board_part(s, rank_row(5)), "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|五");
    EXPECT_EQ(board_part(s, rank_row(6)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六");
    EXPECT_EQ(board_part(s, rank_row(4)), "| ・ ・ ・ ・ ・ 桂 ・ ・ ・|四");
    // Undoing does not throw the later state away: the empty board, the rook, rook and bishop, and
    // now rook and knight make four snapshots. The dash stands in place of a snapshot number after
    // the change.
    EXPECT_EQ(s.row(1), "■zorp 0.1 (dev) 問題編集 [4/-]");
}

TEST_F(EditorRun, WritingAndReadingProblemFiles) {
    // Two copies written, the board cleared, both read back, then the end of the file.
    // The defender king makes the problem one the reader accepts.
    run("#5\r51Q55a>p.txt\r>\r\x03y<p.txt\r",
        {{"<", "", 300}, {"\r", "（前回：p.txt", 0}, {"<", "", 300}, {"\r", "", 0}, {"k", "末尾到達", 0}, {"<", "", 300}});
    const std::vector<std::string> lines = lines_of(dir.read("p.txt"));
    // An ASSERT, because the loop below indexes the lines directly. Two copies with three lines
    // each, a header, the problem and an empty line, make 6: the second write was added to the
    // file.
    ASSERT_EQ(lines.size(), 6u);
    for (int copy = 0; copy < 2; ++copy) {
        EXPECT_EQ(lines[copy * 3].rfind(";zorp 0.1 (dev) - ", 0), 0u);
        EXPECT_EQ(lines[copy * 3 + 1].rfind("協力詰 55飛,", 0), 0u) << lines[copy * 3 + 1];
        EXPECT_EQ(lines[copy * 3 + 2], "");
    }
    // The problem lines are compared and the header lines are not, since those carry the date.
    EXPECT_EQ(lines[1], lines[4]);
    // Both copies were read: the rook is back each time.
    EXPECT_EQ(board_part(drawn_at("（前回：p.txt [ENTERで次問題を読込み]）"), rank_row(5)), "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|五");
    // The third reading finds no further problem and reports the end of the file, and the key 'k'
    // in the input list answers that message.
    EXPECT_NE(result.output.find("*** 読込みファイル p.txt 末尾到達..."), std::string::npos);
    // After the end the last file is forgotten: the last '<' asks without it.
    const ScreenModel s = screen_at("読込みファイル>>", 4);
    EXPECT_EQ(s.row(2), "");
    EXPECT_EQ(s.row(1), "読込みファイル>>");
}

TEST_F(EditorRun, AProblemSurvivesWritingAndReading) {
    // The rule prompt opens with H# already in it. The two backspaces remove that, so that #3
    // alone is entered. The problem is then written and the board cleared, and the checks below
    // see what the reading brought back.
    run("\"題名\r#\b\b#3\r51Q55a0s>p.txt\r\x03y", {{"<p.txt\r", "", 300}});
    const ScreenModel s = final_screen();
    EXPECT_EQ(s.row(3), "題名");
    EXPECT_EQ(s.row(4), "最善詰 3手") << s.all();
    EXPECT_EQ(board_part(s, rank_row(1)), "| ・ ・ ・ ・~玉 ・ ・ ・ ・|一");
    EXPECT_EQ(board_part(s, rank_row(5)), "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|五");
    EXPECT_EQ(s.row(HI_HAND), "持駒：角");
}

TEST_F(EditorRun, FileErrors) {
    // Each error message waits for a key, so a 'k' follows each file name. Without the first one,
    // the '>' would be used up as the answer and the second prompt would not open.
    run("<nowhere.txt\rk>" + std::string("no_dir/x.txt") + "\rk");
    EXPECT_NE(result.output.find("*** 読込みファイル nowhere.txt オープンエラー..."), std::string::npos);
    EXPECT_NE(result.output.find("*** 書込みファイル no_dir/x.txt オープンエラー..."), std::string::npos);
    EXPECT_EQ(result.exit_code, 0);
}

TEST_F(EditorRun, TheRuleScreen) {
    // Enter on the second prompt takes the preset H#5 as it stands, so the rule at the end is
    // unchanged.
    run("#5\r#\r");
    const ScreenModel first = screen_at(">> H#");
    EXPECT_EQ(first.row_from(7, 34), "【ルール・条件・手数設定】");
    EXPECT_EQ(first.row_from(8, 36), "H#(=) HS#(=) H@ # S# E# EO# ES# EOS#");
    EXPECT_EQ(first.row_from(17, 36), "!MGY !R2F !HS !US !NMO !MNO !2P ![");
    // The second '#' shows the rule in force ready for editing.
    const ScreenModel second = screen_at(">> H#5");
    EXPECT_EQ(second.row(1), ">> H#5");
    const ScreenModel s = final_screen();
    EXPECT_EQ(s.row(4), "協力詰 5手");
}

TEST_F(EditorRun, RuleErrorsAreShownAndWaitForAKey) {
    // The typed S#3 is added to the preset H#, which makes H#S#3, a rule with two goals, and that
    // is refused.
    run("#S#3\rk");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.output.find("？？？　詰条件重複指定..."), std::string::npos);
}

// A rule entry that does not parse leaves the rule that was there.
TEST_F(EditorRun, AFailedRuleEntryKeepsTheRule) {
    // The first entry makes the rule H#5. The second prompt is preset with it, so the line entered
    // is H#5S#3; its failure must not leave a rule that has been half replaced.
    run("#5\r#S#3\rk");
    EXPECT_NE(result.output.find("？？？　詰条件重複指定..."), std::string::npos);
    EXPECT_EQ(final_screen().row(4), "協力詰 5手");
}

TEST_F(EditorRun, EscapeRemovesFairyPiecesThenResetsThenEnds) {
    // First ESC: the fairy piece goes, from the board too, and its key places nothing.
    run("@KN\r55w44d\x1bw");
    ScreenModel s = final_screen();
    EXPECT_EQ(board_part(s, rank_row(5)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五");
    EXPECT_EQ(board_part(s, rank_row(4)), "| ・ ・ ・ ・ ・ 金 ・ ・ ・|四");
    EXPECT_EQ(s.all().find("F1: "), std::string::npos);
    // The key w belonged to the removed piece and is now refused, which gives the two bells.
    EXPECT_EQ(bells(), 2);
    // Second ESC: the problem is reset; the third ends the program.
    run("#5\r44d\x1b");
    s = final_screen();
    EXPECT_EQ(board_part(s, rank_row(4)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四");
    EXPECT_EQ(s.row(4), "協力詰");
    // No ^Z is added because the second ESC has already ended the program. The cleared screen,
    // nothing but line ends, shows that it tidied up on its way out.
    run("44d\x1b\x1b", {}, false);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(whole_output_screen().all(), std::string(ROWS, '\n'));
}

TEST_F(EditorRun, EscapeWithACountOnlyClearsIt) {
    // "3" after the cleared count starts a new count: the cursor stays on 55.
    run("5\x1b" "3\x1d");
    const ScreenModel s = screen_at("\a\a");
    EXPECT_EQ(s.cursor_row(), 12);
    EXPECT_EQ(s.cursor_column(), 15);
}

TEST_F(EditorRun, FairyPieceScreen) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> present, absent;
    };
    // The '@' prompt is prefilled, and each case takes back as much of it as it replaces. After
    // two backspaces the letter F remains, so that 2- makes F2-; four reach into the option letter
    // itself and allow the entry of L5, which does not belong on this screen.
    const std::vector<Case> cases = {
        {"the next free number", "@KN\r@DA\r@WA\r", {"F1: 騎", "F2: 戦", "F3: 臣"}, {}},
        {"a removal takes its pieces from the board", "@KN\r@DA\r55e@\b\b2-\r", {"F1: 騎"}, {"F2: 戦", " 戦"}},
        {"all removed", "@KN\r@DA\r@\b-\r", {}, {"F1: 騎", "F2: 戦"}},
        {"a count of 8 prefills the next free number", "8@KN\r", {"F1: 騎"}, {}},
        // The removed Imitator's square is forgotten, so a new one can be placed.
        {"an Imitator removed and defined again", "@IM\r55w@\b\b1-\r@IM\r44w", {"F1: ■"}, {}},
        {"anything else is refused", "@\b\b\b\bL5\rk", {"*** フェアリー駒関連オプション以外エラー..."}, {}},
    };
    for (const Case& c : cases) {
        run(c.keys);
        ScreenModel s = final_screen();
        const std::string screen = s.all();
        EXPECT_EQ(bells(), std::string(c.name) == "anything else is refused" ? 2 : 0) << c.name;
        // What must be present is looked for in the whole output, but what must be absent is
        // looked for on the final screen: a removed piece was drawn earlier, so its text is still
        // somewhere in the output.
        for (const auto& t : c.present) EXPECT_NE(result.output.find(t), std::string::npos) << c.name << ": " << t;
        for (const auto& t : c.absent) EXPECT_EQ(screen.find(t), std::string::npos) << c.name << ": " << t << "\n" << screen;
    }
}

TEST_F(EditorRun, FairyPieceKeys) {
    std::string nine;
    for (const char* code : {"KN", "DA", "WA", "FE", "CM", "TL", "ZE", "GR", "FL"}) nine += std::string("@") + code + "\r";
    std::string neutral;
    for (const char* code : {"KN@N", "DA@N", "WA@N", "FE@N", "CM@N", "TL@N", "ZE", "GR", "FL"})
        neutral += std::string("@") + code + "\r";
    struct Case {
        const char* name;
        std::string keys;
        int row, column;
        std::string keys_shown;
        int square_row;
        std::string board;
    };
    // Keys are handed out along the row from W for the first piece to P for the ninth, after Q for
    // the king. The compact list has room for nine ordinary faces. Neutral faces are one column
    // wider, so six of them push the last key to the start of the next row.
    const std::vector<Case> cases = {
        {"nine pieces use the compact form", nine + "55p", 7, 36, "Q:王 W騎 E戦 R臣 T賢 Y駱 U参 I零 Oき P紅", 12,
         "| ・ ・ ・ ・ 紅 ・ ・ ・ ・|五"},
        {"with six neutral faces the ninth key goes to the next row", neutral, 8, 36, "P:紅", 8,
         "| ・ ・ ・ ・ ・ ・ ・ ・ ・|一"},
        {"a promoted piece gets its own row", "@DA@HP\r@\b\b\bP1=WA\r55M", 8, 41, "M:臣", 12,
         "| ・ ・ ・ ・v臣 ・ ・ ・ ・|五"},
    };
    for (const Case& c : cases) {
        run(c.keys);
        const ScreenModel s = final_screen();
        EXPECT_EQ(s.row_from(c.row, c.column), c.keys_shown) << c.name;
        EXPECT_EQ(board_part(s, c.square_row), c.board) << c.name;
    }
}

TEST_F(EditorRun, OptionScreen) {
    struct Case {
        const char* name;
        std::string keys;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"fairy pieces are defined on their own screen", "/EF1=KN\rk", "*** フェアリー駒指定は @ 押下で行ってください..."},
        {"in lower case too", "/ef1=kn\rk", "*** フェアリー駒指定は @ 押下で行ってください..."},
        {"a Pyramid on a piece is refused", "55j/EPRMD=55\rk", "*** 塔（◆）の指定が他と重複しています..."},
        {"an unknown letter beeps", "/Q\r", ""},
    };
    for (const Case& c : cases) {
        run(c.keys);
        if (!c.shown.empty()) {
            EXPECT_NE(result.output.find(c.shown), std::string::npos) << c.name;
        }
    }
    // result holds the last run, so these are the two bells of the unknown letter.
    EXPECT_EQ(bells(), 2);

    run("/L5\r/");
    const ScreenModel s = screen_at(">> /", 2);
    // The prompt comes with the slash already typed. The second appearance is the one opened after
    // /L5 was entered, when the list of options has something to show.
    EXPECT_EQ(s.row(1), ">> /");
    EXPECT_EQ(s.row_from(7, 35), "【設定済オプション】");
    EXPECT_EQ(s.row_from(8, 36), "/L5");
}

TEST_F(EditorRun, TheOutputFileKeepsTheNameAsTyped) {
    // The full stop starts the solver on the current problem. The 'k' is sent when the program
    // asks for a key after the run, so the file checks below come after the solver has finished.
    run("/Oresult.txt\r.", {{"k", "何かキーを押してください...", 0}});
    EXPECT_TRUE(fs::exists(dir.file("result.txt")));
    EXPECT_FALSE(fs::exists(dir.file("RESULT.TXT")));
    EXPECT_FALSE(fs::exists(dir.file(SOLVER_OUTPUT_NAME)));
    // The name has to reach the solver's input file as typed as well, since that line tells the
    // solver where to write.
    EXPECT_NE(dir.read(SOLVER_INPUT_NAME).find("\n/Oresult.txt\n"), std::string::npos);
}

TEST_F(EditorRun, ARefusedPyramidLeavesNoSpecialSquare) {
    // The refused Pyramid at 55 must not come back when the board is cleared.
    run("55j/EPRMD=55\rk\x03y");
    const ScreenModel s = final_screen();
    EXPECT_EQ(board_part(s, rank_row(5)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五");
}

TEST_F(EditorRun, BoardShiftThroughTheKey) {
    // The first '$' opens the prompt and the second one is the drop mode. The pawn on 5,2 falls
    // off and returns to the stock, which goes from 16 to 17, while the one on 5,3 ends on rank 1.
    run("52j53j$$U2\r");
    const ScreenModel s = final_screen();
    EXPECT_EQ(board_part(s, rank_row(1)), "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|一");
    EXPECT_EQ(s.row(YO_HAND), "持駒：飛2角2金4銀4桂4香4歩17");
}

TEST_F(EditorRun, TitleEntry) {
    // The arrow key arrives as the sequence ESC [ D. It steps back over the second character as a
    // whole, and BS then removes both bytes of the first.
    run("\"\x82\xa0\x82\xa2\x1b[D\b\r");  // あい, then ← and BS
    EXPECT_EQ(final_screen().row(3), "\x82\xa2");
}

TEST_F(EditorRun, KeyHelpFromTheCurrentDirectory) {
    std::string text = "[基本情報]\n";
    for (int i = 1; i <= 9; ++i) text += "help line " + std::to_string(i) + "\n";
    dir.write(HELP_FILE_NAME, text);
    run("");
    const ScreenModel s = final_screen();
    EXPECT_EQ(s.row_from(11, 36), "help line 1");
    EXPECT_EQ(s.row_from(17, 36), "help line 7");

    // The file is there but has no key help section, so the rows stay empty and do not fall back
    // on the built-in text.
    dir.write(HELP_FILE_NAME, "[概要]\n");
    run("");
    const ScreenModel empty = final_screen();
    for (int row = 11; row <= 17; ++row) EXPECT_EQ(empty.row_from(row, 36), "");
}

TEST_F(EditorRun, HelpMenuAndPager) {
    std::string text = "[条件情報]\n";
    for (int i = 1; i <= 40; ++i) text += "condition " + std::to_string(i) + "\n";
    text += "[概要]\nshort\n";
    dir.write(HELP_FILE_NAME, text);
    auto line = [](int i) { return "condition " + std::to_string(i); };

    // A page is the terminal's rows less the "---" row and the prompt row, so
    // nothing scrolls: row 1 keeps the page's first line.
    for (const int height : {24, 30}) {
        SCOPED_TRACE(height);
        rows = height;
        // For 24 rows a page has 22 lines and half a page, rounded up, (22 + 1) / 2 = 11. For 30
        // rows these are 28 and 14.
        const int page = height - 2, half = (page + 1) / 2;
        // The menu, section 3, a page forward, back, five lines, "5" then SPACE
        // (refused), half a page, then out of the pager and the menu.
        run("?3", {{" ", "Q/ESCで終了...", 0}, {"b", "condition 40", 0}, {"5\r", "condition 1\x1b", 0}, {"5 ", "", 300},
                   {"d", "", 300}, {"q", "", 300}, {"q", "", 300}});
        const ScreenModel menu = screen_at("（番号を入力／ESC/Qで終了）");
        EXPECT_EQ(menu.row(1), "【ヘルプ選択項目】（番号を入力／ESC/Qで終了）");
        const ScreenModel first = screen_at("Q/ESCで終了...", 1);
        EXPECT_EQ(first.row(1), line(1));
        EXPECT_EQ(first.row(page), line(page));
        EXPECT_EQ(first.row(page + 1), "---");
        EXPECT_EQ(first.row(height), "SPACE/PGDN/Fで1頁進む、Dで半頁進む、ENTER/+で1行進む、Q/ESCで終了...");
        const ScreenModel second = screen_at("Q/ESCで終了...", 2);
        EXPECT_EQ(second.row(1), line(page + 1));
        EXPECT_EQ(second.row(40 - page), line(40));
        EXPECT_EQ(second.row(41 - page), "---");
        EXPECT_EQ(second.row(42 - page), "B/PGUPで1頁戻る、Uで半頁戻る、BS/-で1行戻る、Q/ESCで終了...");
        EXPECT_EQ(screen_at("Q/ESCで終了...", 3).row(1), line(1));
        EXPECT_EQ(screen_at("Q/ESCで終了...", 4).row(1), line(6));
        EXPECT_EQ(screen_at("Q/ESCで終了...", 6).row(1), line(6 + half));
        EXPECT_EQ(bells(), 2);  // "5" then SPACE
        EXPECT_EQ(result.exit_code, 0);
    }
}

TEST_F(EditorRun, ACountOpensAHelpSectionDirectly) {
    dir.write(HELP_FILE_NAME, "[概要]\nshort\n");
    // A one-page section ends at any key and goes back to the editor.
    run("1?", {{"x", "short", 0}});
    const ScreenModel s = screen_at("short");
    // With the count the section appears at once, starting on row 1, without the menu in between.
    EXPECT_EQ(s.row(1), "short");
    EXPECT_EQ(final_screen().row(5).rfind("持駒：", 0), 0u);
}

TEST_F(EditorRun, TheShippedHelpFile) {
    // The built file beside the program, which also runs in its folder.
    fs::copy_file(ZORP_HELP_FILE, dir.file(HELP_FILE_NAME));
    std::vector<std::string> key_help, first_lines;
    {
        // load_help_section reads from program_dir, so the test points that global at the copied
        // file for a while and puts it back before the editor is run.
        char saved[sizeof program_dir];
        std::memcpy(saved, program_dir, sizeof saved);
        std::snprintf(program_dir, sizeof program_dir, "%s", dir.path.c_str());
        const int n = load_help_section(help_section_headers[0]);
        // The lines are copied because the next call of load_help_section uses the same help_lines
        // again.
        key_help.assign(help_lines, help_lines + n);
        for (int i = 1; i <= 9; ++i) {
            ASSERT_GT(load_help_section(help_section_headers[i]), 0) << help_section_headers[i];
            first_lines.push_back(help_lines[0]);
        }
        std::memcpy(program_dir, saved, sizeof saved);
    }
    ASSERT_EQ(key_help.size(), static_cast<size_t>(KEY_HELP_LINE_COUNT));

    // Each item of the menu, left with Q (any key for a one-page section).
    const std::string menu = "（番号を入力／ESC/Qで終了）";
    std::vector<PtyInput> keys;
    for (int i = 1; i <= 9; ++i) {
        // Each digit waits for the menu and each q for the first line of the section just opened.
        // The expected text thus comes from the file itself, and a change in the wording of the
        // help needs no change here.
        keys.push_back({std::to_string(i), menu, 0});
        keys.push_back({"q", first_lines[i - 1], 0});
    }
    keys.push_back({"q", menu, 0});
    rows = 24;
    run("?", keys);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(screen_at(first_lines[i - 1]).row(1), first_lines[i - 1]) << i;
    const ScreenModel editor = final_screen();
    for (int i = 0; i < KEY_HELP_LINE_COUNT; ++i) EXPECT_EQ(editor.row_from(11 + i, 36), key_help[i]) << i;
    EXPECT_EQ(result.exit_code, 0);
}

TEST_F(EditorRun, SolvingWritesTheInputAndRunsTheProgram) {
    run("#\b\b#1\r.", {{"k", "何かキーを押してください...", 0}});
    EXPECT_TRUE(fs::exists(dir.file(SOLVER_OUTPUT_NAME)));
    const std::string input = dir.read(SOLVER_INPUT_NAME);
    // No output file was named, so the editor put its default one into the solver's input.
    EXPECT_NE(input.find("\n/OZR999.zro\n"), std::string::npos) << input;
    // The board and the attacker's hand are empty, so the problem line consists of the defender's
    // full stock and the rule. The backspaces removed the preset H#, which is why the rule is a
    // plain #1.
    EXPECT_NE(input.find("\n最善詰 ,  +飛2角2金4銀4桂4香4歩18 #1\n\n"), std::string::npos) << input;
    // The child's banner shows it ran.
    const std::string banner = "詰将棋・フェアリー詰将棋解図プログラム";
    // The editor prints the banner when it starts, so one appearance proves nothing; the search
    // goes on behind the first to find the child's.
    const size_t first = result.output.find(banner);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(result.output.find(banner, first + 1), std::string::npos);
    EXPECT_EQ(result.exit_code, 0);
}

TEST_F(EditorRun, ControlZEndsTheProgramFromALine) {
    run("#", {{"\x1a", ">> ", 0}}, false);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(whole_output_screen().all(), std::string(ROWS, '\n'));
}

}  // namespace

// ---------------------------------------------------------------------------
// Typed sessions on an 80x24 terminal
// ---------------------------------------------------------------------------

class EditorOn80x24 : public EditorRun {
protected:
    // Keys that define F1 to F<count> on the '@' screen, each with a long name.
    static std::string long_definitions(int count) {
        static const char* const codes[] = {"KN", "DA", "WA", "FE", "CM", "TL", "ZE", "GR", "FL"};
        std::string keys;
        // The entries carry no number of their own, so the editor gives out the next free one. The
        // keys therefore define F1 to F<count> only if no fairy piece exists yet. count may be at
        // most 9, the size of the code table.
        for (int n = 1; n <= count; ++n)
            keys += std::string("@") + codes[n - 1] + "@P`a long name for the test piece " + std::to_string(n) + "`\r";
        return keys;
    }
};

TEST_F(EditorOn80x24, UndoAndRedoKeepTheWholeProblem) {
    // Six long definitions, then undo and redo: nothing is lost, the editor goes on.
    run(long_definitions(6) + "\x10\x10\x0e\x0e>p.txt\r");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output.find("退避エラー"), std::string::npos);
    // The first and last places are the same when the definition appears once. They would also be
    // the same if it were absent, and the next check rules that out by looking for the name.
    EXPECT_EQ(dir.read("p.txt").find("/EF6="), dir.read("p.txt").rfind("/EF6=")) << dir.read("p.txt");
    EXPECT_NE(dir.read("p.txt").find("test piece 6"), std::string::npos) << dir.read("p.txt");

    // Given moves and hints come back with the snapshot they were set in.
    run("/EMOVES=42GI\r/HHPPA\r55j\x10\x0e>q.txt\r");
    const std::string written = dir.read("q.txt");
    EXPECT_NE(written.find("/EMOVES=42銀"), std::string::npos) << written;
    EXPECT_NE(written.find("/HHPPA"), std::string::npos) << written;

    // The retro split of each state.
    run("#\b\bHR/H#-1+1\r#\b\b\b\b\b\b\b\b\b\bHR/H#-3+1\r\x10", {{"\x0e", "", 300}});
    // The text -1+1手 appears first when the rule is entered and again after the undo, so the
    // second appearance shows the restored state. The redo then has to bring back -3+1手 with its
    // own split.
    EXPECT_EQ(drawn_at("-1+1手", 2).row(4), "協力逆算／協力詰 -1+1手");
    EXPECT_EQ(final_screen().row(4), "協力逆算／協力詰 -3+1手");
}

TEST_F(EditorOn80x24, TheCursorMovesAfterEveryPlacementAndRemoval) {
    struct Case {
        const char* name;
        std::string keys;
        std::string rank;  // rank 5, or rank 9 where it names it
        int column;
    };
    // TAB without a count sets the direction to the right. Two placements from file 5 leave the
    // cursor on file 3, at column 30 - 9 = 21, and removals step in the same way. On 1,9 the
    // travel is over after one pawn, although the count asked for three.
    const Case cases[] = {
        {"two placements to the right", "\t55jj", "| ・ ・ ・ ・ 歩 歩 ・ ・ ・|五", 21},
        {"two removals", "\t55jj55  ", "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五", 21},
        {"a count stops at the last square", "\t193j", "| ・ ・ ・ ・ ・ ・ ・ ・ 歩|九", 27},
    };
    for (const Case& c : cases) {
        run(c.keys + "\x1d");
        const ScreenModel s = screen_at("\a\a");
        EXPECT_EQ(board_part(s, rank_row(c.rank.find("九") != std::string::npos ? 9 : 5)), c.rank) << c.name;
        EXPECT_EQ(s.cursor_column(), c.column) << c.name;
    }
}

TEST_F(EditorOn80x24, TheScreenFitsWithNineFairyPieces) {
    for (int height : {24, 25}) {
        rows = height;
        run(long_definitions(9) + "#5\r\x1d");
        const ScreenModel s = screen_at("\a\a");
        EXPECT_EQ(s.row(1).rfind("■zorp", 0), 0u) << height << "\n" << s.all();
        EXPECT_EQ(s.row(4), "協力詰 5手") << height;
        EXPECT_EQ(board_part(s, rank_row(1)), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|一") << height;
        EXPECT_EQ(s.row(20).rfind("F1: ", 0), 0u) << height;
        // The list stops at the last row, which counts what it leaves out.
        EXPECT_NE(s.row(height).find("ほか " + std::to_string(9 - (height - 20)) + " 行"), std::string::npos)
            << height << "\n" << s.all();
        // The cursor's place also shows that nothing scrolled: output beyond the last row would
        // have moved the board away from its fixed rows.
        EXPECT_EQ(s.cursor_row(), ED_HOME_ROW) << height;
        EXPECT_EQ(s.cursor_column(), ED_HOME_COLUMN) << height;
    }
}

TEST_F(EditorOn80x24, ReadingAndWritingFiles) {
    // A batch line in a file read by the editor starts no batch: the unfinished
    // problem is reported and the editor goes on.
    dir.write("batch.txt", "/EBATCH\nH#3\n");
    run("<batch.txt\r", {{"k", "入力データ未完了", 0}, {"55j", "", 300}});
    // The pawn placed after the message proves that the editor still takes keys.
    EXPECT_EQ(board_part(final_screen(), rank_row(5)), "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五");
    EXPECT_EQ(result.exit_code, 0);

    // After writing to another file, ^G reads that file's first problem.
    run("#5\r51Q55a>a.txt\r\x03y44s>\r<a.txt\r>b.txt\r\x03y\x07");
    // a.txt holds the rook problem first and the bishop one after it. If ^G went on in a.txt, it
    // would meet the bishop problem; the rook shows that it started at the beginning of b.txt.
    EXPECT_EQ(result.output.find("末尾到達"), std::string::npos);
    EXPECT_EQ(board_part(final_screen(), rank_row(5)), "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|五");
}

TEST_F(EditorOn80x24, NoSingleKeyThrowsWorkAway) {
    // ESC on an empty board with a title: the title goes, the editor stays.
    run("\"題\r\x1b" "55j");
    EXPECT_EQ(final_screen().row(3), "（タイトルなし）");
    EXPECT_EQ(board_part(final_screen(), rank_row(5)), "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五");

    // ^C and ^Z ask first; any other answer keeps the work.
    run("55j\x03n\x1an", {{"\x1a", "", 300}});
    const ScreenModel asked = screen_at("よろしいですか？(Y/N)");
    // The first question comes from ^C and speaks of clearing the board; the one of ^Z is looked
    // for separately because it appears later.
    EXPECT_EQ(asked.row(2), "*** 盤面と持駒を初期化します。よろしいですか？(Y/N)");
    EXPECT_NE(result.output.find("*** 問題は保存されていません。終了しますか？(Y/N)"), std::string::npos);
    EXPECT_EQ(board_part(final_screen(), rank_row(5)), "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|五");
    EXPECT_EQ(result.exit_code, 0);
    // A written problem is saved: ^Z leaves at once.
    run("55j>p.txt\r", {{"\x1a", "", 300}}, false);
    EXPECT_EQ(result.exit_code, 0);
    // The editor did not ask, although the board is not empty: what counts is whether the problem
    // has been written since its last change.
    EXPECT_EQ(result.output.find("終了しますか"), std::string::npos);
}

TEST_F(EditorOn80x24, EveryPromotedFairyPieceHasAKey) {
    // Eight promotable pieces and six promoted ones: the letters run out, so the
    // last promoted pieces are typed as '!' and their base piece's letter.
    std::string keys = long_definitions(8);
    // Three backspaces take away the prefilled name, so that P*= can be typed for a promoted piece
    // without giving its number.
    for (const char* code : {"FL", "AL", "ZB", "TR", "QU", "NR"}) keys += std::string("@\b\b\bP*=") + code + "\r";
    run(keys + "55!y44!u");
    const ScreenModel s = final_screen();
    // Y and U are the letters of the fifth and sixth piece, so !Y and !U stand for the promoted
    // forms of these two.
    EXPECT_NE(s.row(8).find("!Y"), std::string::npos) << s.all();
    EXPECT_NE(s.row(8).find("!U"), std::string::npos) << s.all();
    EXPECT_EQ(bells(), 0);
    // The text of nine empty squares must not be found, which means that something stands on the
    // rank. Together with the missing bells this shows that both two-key entries were accepted.
    EXPECT_EQ(board_part(s, rank_row(5)).find("・ ・ ・ ・ ・ ・ ・ ・ ・"), std::string::npos) << s.all();
    EXPECT_EQ(board_part(s, rank_row(4)).find("・ ・ ・ ・ ・ ・ ・ ・ ・"), std::string::npos) << s.all();
}
