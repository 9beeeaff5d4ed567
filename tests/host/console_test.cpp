// Console layer: escape output of the screen operations, blanking extents,
// shadow cursor, failures, raw mode, key decoding, line input, conversion.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/console.h"
#include "support/key_pipe.h"
#include "support/pty_runner.h"

namespace {

using Op = void (*)(int);

// Checks the console layer through tables of cases. Screen operations and printed text run on a
// pseudo-terminal through run_pty_function, whose output is compared byte by byte, while cursor
// positions come back through a ReportPipe. Most key, line input and conversion tests run in the
// test process itself, with ConsoleKeys feeding typed bytes and drain collecting what was written
// to a pipe. Plain string literals here hold CP932 bytes; u8 turns a UTF-8 literal into a
// std::string for the tests that need UTF-8.
std::string u8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The key pipe of a console test: keys left unread are read before it goes,
// and the key codeset is reset.
struct ConsoleKeys : KeyPipe {
    // This body runs before the KeyPipe destructor, so the pipe is still in place while the
    // leftover keys are read. Without it, keys a failed test left unread could reach the next one.
    ~ConsoleKeys() {
        while (key_waiting()) read_key();
        // Reset after the reading, so the leftover keys are still decoded under the codeset they
        // were typed for.
        set_key_codeset(nullptr);
    }
};

// Returns what is in the pipe at this moment and never waits for more, so the writer must have
// finished before the call.
std::string drain(int fd) {
    std::string s;
    char buf[256];
    while (true) {
        pollfd p {fd, POLLIN, 0};
        // The write end is often still open here, so a plain read on an empty pipe would block.
        // The zero timeout ends the loop instead.
        if (poll(&p, 1, 0) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<size_t>(n));
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Screen operations on a 24x80 terminal
// ---------------------------------------------------------------------------
TEST(Console, ScreenOperationsWriteTheirEscapes) {
    // Two choices show in the rows. A carriage return is sent first only when the cursor is not
    // yet in column 1: clearing row 3 gives "\r\x1b[K" from column 5 but "\x1b[K" from column 1.
    // Erasing downwards uses J, but K on row 24, where no row lies below.
    struct Case {
        const char* name;
        int row, col;        // cursor put there first with locate_win32
        Op op;
        const char* escape;  // written by op
        int after_row, after_col;
    } cases[] = {
        {"cursor on", 3, 5, cursor_on_win32, "\x1b[?25h", 3, 5},
        {"cursor off", 3, 5, cursor_off_win32, "\x1b[?25l", 3, 5},
        {"carriage return", 3, 5, carriage_return_win32, "\r", 3, 1},
        {"erase to end of row", 3, 5, erase_eof_win32, "\x1b[K", 3, 5},
        {"erase last cell of row", 3, 80, erase_eof_win32, "\x1b[K", 3, 80},
        {"clear row", 3, 5, clear_line_win32, "\r\x1b[K", 3, 1},
        {"clear row from column 1", 3, 1, clear_line_win32, "\x1b[K", 3, 1},
        {"erase window down", 3, 5, erase_eos_win32, "\r\x1b[J", 3, 1},
        {"erase window down on last row", 24, 5, erase_eos_win32, "\r\x1b[K", 24, 1},
        {"erase buffer down", 3, 5, erase_csb_win32, "\r\x1b[J", 3, 1},
        {"erase buffer down on last row", 24, 5, erase_csb_win32, "\r\x1b[K", 24, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportPipe report;
        PtyResult r = run_pty_function([&] {
            locate_win32(console_out, c.row, c.col);
            c.op(console_out);
            int row, col;
            get_cursor_position_win32(console_out, &row, &col);
            // The position goes through its own pipe because the terminal output is compared
            // exactly, and printing it there would spoil the comparison.
            report.put(std::to_string(row) + "," + std::to_string(col));
            return 0;
        });
        // The output begins with the escape of locate_win32 itself: for row 3, column 5 that is
        // "\x1b[3;5H", followed by what the operation wrote.
        EXPECT_EQ(r.output, "\x1b[" + std::to_string(c.row) + ";" + std::to_string(c.col) + "H" + c.escape);
        EXPECT_EQ(report.take(), std::to_string(c.after_row) + "," + std::to_string(c.after_col));
    }
}

// Each coordinate is clamped on its own before the escape is written: 30,100 becomes 24,80 and 0,0
// becomes 1,1. The remembered position must hold the clamped values too, or later operations would
// start from a place the terminal never went to.
TEST(Console, LocateStaysInsideTheWindow) {
    struct Case {
        int row, col;
        const char* escape;
        const char* position;
    } cases[] = {
        {1, 1, "\x1b[1;1H", "1,1"},
        {24, 80, "\x1b[24;80H", "24,80"},
        {0, 0, "\x1b[1;1H", "1,1"},
        {30, 100, "\x1b[24;80H", "24,80"},
    };
    for (const auto& c : cases) {
        ReportPipe report;
        PtyResult r = run_pty_function([&] {
            locate_win32(console_out, c.row, c.col);
            int row, col;
            get_cursor_position_win32(console_out, &row, &col);
            report.put(std::to_string(row) + "," + std::to_string(col));
            return 0;
        });
        EXPECT_EQ(r.output, c.escape);
        EXPECT_EQ(report.take(), c.position);
    }
}

// The Part's extents on a buffer larger than its window.
TEST(Console, BlankingExtents) {
    // Columns and rows count from 0 here. To the end of the row from column 10 is 80 - 10 = 70
    // cells. Window down blanks a full window height from the cursor row: rows 90 to 139 are 50
    // rows, so 50 * 80 = 4000, even though the cursor is at row 100. The buffer end caps it: from
    // row 290 only 10 of 300 rows are left, which gives 800. Buffer down from row 100 is 200 * 80
    // = 16000.
    struct Case {
        const char* name;
        BlankOp op;
        ScreenInfo screen;  // width, height, column, row, window top, window bottom
        BlankExtent expect; // start column, start row, count, cursor column, cursor row
    } cases[] = {
        {"to end of row", BlankOp::ToEndOfRow, {80, 300, 10, 100, 90, 139}, {10, 100, 70, 10, 100}},
        {"last column", BlankOp::ToEndOfRow, {80, 300, 79, 100, 90, 139}, {79, 100, 1, 79, 100}},
        {"row", BlankOp::Row, {80, 300, 10, 100, 90, 139}, {0, 100, 80, 0, 100}},
        {"window down", BlankOp::WindowDown, {80, 300, 10, 100, 90, 139}, {0, 100, 4000, 0, 100}},
        {"window taller than the rest", BlankOp::WindowDown, {80, 300, 10, 290, 0, 49}, {0, 290, 800, 0, 290}},
        {"window down on last row", BlankOp::WindowDown, {80, 300, 10, 299, 250, 299}, {0, 299, 80, 0, 299}},
        {"buffer down", BlankOp::ToEndOfBuffer, {80, 300, 10, 100, 90, 139}, {0, 100, 16000, 0, 100}},
        {"buffer down on last row", BlankOp::ToEndOfBuffer, {80, 300, 10, 299, 250, 299}, {0, 299, 80, 0, 299}},
    };
    for (const auto& c : cases) {
        BlankExtent x = blank_extent(c.op, c.screen);
        EXPECT_EQ(x.start_column, c.expect.start_column) << c.name;
        EXPECT_EQ(x.start_row, c.expect.start_row) << c.name;
        EXPECT_EQ(x.count, c.expect.count) << c.name;
        EXPECT_EQ(x.cursor_column, c.expect.cursor_column) << c.name;
        EXPECT_EQ(x.cursor_row, c.expect.cursor_row) << c.name;
    }
}

TEST(Console, ScreenOperationsWriteNothingWhenNotATerminal) {
    int fd[2];
    // A pipe is a valid descriptor but no terminal, so the operations must succeed silently,
    // unlike the closed descriptor of the failure test.
    ASSERT_EQ(pipe(fd), 0);
    Op ops[] = {cursor_on_win32, cursor_off_win32, carriage_return_win32, erase_eof_win32,
                clear_line_win32, erase_eos_win32, erase_csb_win32};
    for (Op op : ops) op(fd[1]);
    // The cursor position is still kept.
    int row = 0, col = 0;
    locate_win32(fd[1], 3, 7);
    get_cursor_position_win32(fd[1], &row, &col);
    // Row and column are packed into one number, so a single check covers both: row 3, column 7 is
    // 307, and after the carriage return 301.
    EXPECT_EQ(row * 100 + col, 307);
    carriage_return_win32(fd[1]);
    get_cursor_position_win32(fd[1], &row, &col);
    EXPECT_EQ(row * 100 + col, 301);
    // Drained last, so that the locate and the second carriage return are covered as well as the
    // loop.
    EXPECT_EQ(drain(fd[0]), "");
    close(fd[0]);
    close(fd[1]);
}

TEST(Console, FailingOperationEndsWithItsText) {
    struct Case {
        Op op;
        const char* text;
    } cases[] = {
        {cursor_on_win32, "cursor_on_win32(): GetConsoleCursorInfo() error - 9"},
        {cursor_off_win32, "cursor_on_win32(): GetConsoleCursorInfo() error - 9"},
        {carriage_return_win32, "carriage_return_win32(): GetConsoleScreenBufferInfo() error - 9"},
        {erase_eof_win32, "erase_eof_win32(): GetConsoleScreenBufferInfo() error - 9"},
        {clear_line_win32, "clear_line_win32(): GetConsoleScreenBufferInfo() error - 9"},
        {erase_eos_win32, "erase_eos_win32(): GetConsoleScreenBufferInfo() error - 9"},
        {erase_csb_win32, "erase_csb_win32(): GetConsoleScreenBufferInfo() error - 9"},
        {[](int fd) { locate_win32(fd, 1, 1); }, "locate_win32(): SetConsoleScreenBufferInfo() error - 9"},
        {[](int fd) { int r, c; get_cursor_position_win32(fd, &r, &c); },
         "get_cursor_position_win32(): GetConsoleScreenBufferInfo() error - 9"},
    };
    for (const auto& c : cases) {
        PtyResult r = run_pty_function([&] {
            init_console_text();
            // A closed descriptor makes the system call fail with EBADF, which is the 9 at the end
            // of each text.
            c.op(77);  // not open
            return 0;
        });
        EXPECT_EQ(r.output, std::string(c.text) + "\r\n");
        // The operation ends the process itself; had it returned, the function would have given 0.
        EXPECT_EQ(r.exit_code, 6);
    }
}

// ---------------------------------------------------------------------------
// Shadow cursor
// ---------------------------------------------------------------------------
TEST(Console, ShadowCursorFollowsWrittenText) {
    // Tab stops are eight columns apart, so a tab at column 3 lands on 9. From column 79, "ab"
    // fills 79 and 80 and the cursor stays at 80; only a third character moves to the next row and
    // leaves it at column 2. A double-byte character at column 80 does not fit, so it takes
    // columns 1 and 2 of the next row and the cursor stands at 3. On row 24 newlines scroll, so
    // the row number stays 24.
    struct Case {
        const char* name;
        int row, col;
        const char* text;  // printed on stdout
        const char* position;
    } cases[] = {
        {"ASCII", 5, 10, "ab", "5,12"},
        {"double-byte character takes two columns", 5, 10, "a漢", "5,13"},
        {"half-width katakana takes one", 5, 10, "ｱｲ", "5,12"},
        {"newline", 5, 10, "ab\nc", "6,2"},
        {"carriage return", 5, 10, "ab\rc", "5,2"},
        {"backspace", 5, 10, "ab\b", "5,11"},
        {"tab", 5, 3, "\t", "5,9"},
        {"last column written stays on the row", 7, 79, "ab", "7,80"},
        {"next character wraps", 7, 79, "abc", "8,2"},
        {"double-byte character wraps whole", 9, 80, "漢", "10,3"},
        {"bottom row scrolls", 24, 10, "\n\nx", "24,2"},
        {"escape sequence takes no cells", 5, 10, "\x1b[1mab", "5,12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportPipe report;
        run_pty_function([&] {
            init_console_text();
            locate_win32(console_out, c.row, c.col);
            std::fputs(c.text, stdout);
            int row, col;
            // Asked right after fputs with no flush between, so printed text has to count at once.
            get_cursor_position_win32(console_out, &row, &col);
            report.put(std::to_string(row) + "," + std::to_string(col));
            return 0;
        });
        EXPECT_EQ(report.take(), c.position);
    }
}

// Both streams move one shared cursor: from column 1, three characters on stderr and two on stdout
// lead to column 6.
TEST(Console, ShadowCursorFollowsStandardErrorToo) {
    ReportPipe report;
    run_pty_function([&] {
        init_console_text();
        locate_win32(console_out, 2, 1);
        std::fputs("abc", stderr);
        std::fputs("de", stdout);
        int row, col;
        get_cursor_position_win32(console_out, &row, &col);
        report.put(std::to_string(row) + "," + std::to_string(col));
        return 0;
    });
    EXPECT_EQ(report.take(), "2,6");
}

// ---------------------------------------------------------------------------
// Raw mode and keys typed on a terminal
// ---------------------------------------------------------------------------
TEST(Console, RawModeDeliversControlKeysUnechoed) {
    ReportPipe report;
    PtyOptions opts;
    // These are bytes a cooked terminal would act on: 0x03 interrupts, 0x11 is flow control, 0x7f
    // erases and CR turns into newline. They are paired with "ready", which the function prints
    // only after raw mode is on.
    opts.input = {{"\x03\x11\x7f\rq", "ready"}};
    PtyResult r = run_pty_function(
        [&] {
            init_console_text();
            init_console_win32();
            termios t;
            tcgetattr(0, &t);
            // Line editing, echo, signals, flow control and CR/NL translation must be off for
            // input, while OPOST stays on because output is still processed by the terminal.
            bool raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & (IXON | ICRNL | INLCR | IGNCR)) &&
                       (t.c_oflag & OPOST);
            report.put(raw ? "raw" : "cooked");
            std::fputs("ready", stdout);
            for (int i = 0; i < 5; ++i) report.put("," + std::to_string(read_key()));
            return 0;
        },
        opts);
    // The bytes arrive unchanged except 0x7f, which read_key gives as 8, the same code as
    // backspace. 113 is 'q'.
    EXPECT_EQ(report.take(), "raw,3,17,8,13,113");
    // An echo of the typed keys would show up after the word.
    EXPECT_EQ(r.output, "ready");
    EXPECT_TRUE(r.mode_restored);
}

// ---------------------------------------------------------------------------
// Key decoding
// ---------------------------------------------------------------------------
namespace {

// typed reads back as keys (under the key code set codeset, when one is
// given), and nothing more is waiting.
void expect_keys(const std::string& typed, const std::vector<int>& keys, const char* codeset = nullptr) {
    ConsoleKeys kp;
    // Set before typing, so the bytes are decoded under this codeset from the first one on. The
    // ConsoleKeys destructor puts it back.
    if (codeset) set_key_codeset(codeset);
    kp.type(typed);
    std::vector<int> got;
    // Reads exactly as many keys as expected; a surplus key is then caught by the key_waiting
    // check below.
    for (size_t i = 0; i < keys.size(); ++i) got.push_back(read_key());
    EXPECT_EQ(got, keys) << typed;
    EXPECT_EQ(key_waiting(), 0) << typed;
}

}  // namespace

// The function keys have consecutive codes, so KEY_F1 + 3 is F4 and KEY_F1 + 4 is F5. An unknown
// sequence is read to its end and gives no key, which is why "\x1b[99~w" yields just 'w'. ESC
// before a byte that starts no sequence is a key of its own, and that byte follows as the next
// key.
TEST(Console, KeysAndEscapeSequences) {
    struct Case {
        const char* typed;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[A\x1b[B\x1b[D\x1b[C", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}},
        {"\x1bOA\x1bOB\x1bOD\x1bOC", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}},
        {"\x1b[H\x1b[F\x1bOH\x1bOF", {KEY_HOME, KEY_END, KEY_HOME, KEY_END}},
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {KEY_HOME, KEY_END, KEY_HOME, KEY_END}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {KEY_INS, KEY_DEL, KEY_PGUP, KEY_PGDN}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~", {KEY_F1, KEY_F1 + 3, KEY_F1 + 4, KEY_F1 + 5, KEY_F10}},
        {"\x1b[[A\x1b[[E", {KEY_F1, KEY_F1 + 4}},
        {"\x1b[1;5A\x1b[3;2~", {KEY_UP, KEY_DEL}},     // modifiers ignored
        {"\x1b[Zq\x1b[99~w", {'q', 'w'}},              // unknown sequences dropped
        {"\x1bx", {27, 'x'}},                          // ESC, then a key
        {"\x1b\x1b[A", {27, KEY_UP}},
        {"\x7f\x08\r\n\x03\x11\x1a", {8, 8, 13, 10, 3, 17, 26}},
        {"a漢ｱ", {'a', 0x8a, 0xbf, 0xb1}},             // C locale: CP932 bytes pass
    };
    for (const auto& c : cases) expect_keys(c.typed, c.keys);
}

// ESC may be a key or the start of a sequence, and only the silence after it tells which. When
// "\x1b[" stays incomplete, the '[' already read must not be lost: it comes back as the next key.
TEST(Console, LoneEscapeAfterShortWait) {
    ConsoleKeys kp;
    kp.type("\x1b");
    EXPECT_EQ(read_key(), 27);
    kp.type("\x1b[");  // ESC and '[' typed, nothing after
    EXPECT_EQ(read_key(), 27);
    EXPECT_EQ(read_key(), '[');
}

TEST(Console, KeyWaiting) {
    ConsoleKeys kp;
    EXPECT_EQ(key_waiting(), 0);
    kp.type("a漢");
    EXPECT_NE(key_waiting(), 0);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 0x8a);
    // The lead byte 0x8a has been read, so what is waiting now is the trail byte of the same
    // character.
    EXPECT_NE(key_waiting(), 0);
    EXPECT_EQ(read_key(), 0xbf);
    EXPECT_EQ(key_waiting(), 0);
}

TEST(Console, TypedUtf8BecomesCp932) {
    // One typed character can give two keys, and the second may look like ASCII: the trail byte
    // 0x5c is also the backslash. Dropped input gives no key at all, so the first read_key already
    // returns the letter after it.
    struct Case {
        std::string typed;
        std::vector<int> keys;
    } cases[] = {
        {u8(u8"漢"), {0x8a, 0xbf}},
        {u8(u8"ｱ"), {0xb1}},
        {u8(u8"表x"), {0x95, 0x5c, 'x'}},
        {u8(u8"😀z"), {'z'}},        // no CP932 form: dropped
        {"\xff" "y", {'y'}},         // not UTF-8: dropped
        {u8(u8"\x1b[A"), {KEY_UP}},
    };
    for (const auto& c : cases) expect_keys(c.typed, c.keys, "UTF-8");
}

// ---------------------------------------------------------------------------
// Input with echo (echo goes to standard error)
// ---------------------------------------------------------------------------
TEST(Console, LineWithEcho) {
    // Erasing takes back a whole character: a double-byte one goes with a single backspace but is
    // echoed as two "\b \b", one per column. Of three backspaces after "a漢", the third finds the
    // line empty and echoes nothing. Size 4 leaves three bytes beside the terminating zero, so
    // after "ab" the two-byte character is skipped and 'c' still fits. Literals such as "\x7f" "c"
    // are split because 'c' would otherwise be read as a hex digit.
    struct Case {
        const char* typed;
        int size;
        const char* line;
        const char* echo;
    } cases[] = {
        {"save.zrs\r", 64, "save.zrs", "save.zrs\n"},
        {"ab\x7f" "c\r", 64, "ac", "ab\b \bc\n"},
        {"a漢\x08\x08\x08x\r", 64, "x", "a漢\b \b\b \b\b \bx\n"},
        {"\x1b[Aa\x01" "b\n", 64, "ab", "ab\n"},   // extended and control keys ignored
        {"ab漢c\r", 4, "abc", "abc\n"},            // a double-byte character that does not fit
        {"\r", 64, "", "\n"},
    };
    for (const auto& c : cases) {
        ConsoleKeys kp;
        int echo[2];
        ASSERT_EQ(pipe(echo), 0);
        FILE* saved_err = stderr;
        // Without a codeset the stream passes CP932 bytes through, so the echo can be compared
        // with the literals above. stderr itself is swapped, as the echo is written there.
        stderr = open_console_stream(echo[1], nullptr);
        kp.type(c.typed);
        char buf[64];
        int n = read_line_echo(buf, c.size);
        // Closing the stream leaves its descriptor open, so echo[1] is closed separately below.
        // The real stderr is restored before the checks.
        std::fclose(stderr);
        stderr = saved_err;
        EXPECT_STREQ(buf, c.line) << c.typed;
        // The result counts bytes, not characters, and leaves out the terminating zero.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.line)));
        EXPECT_EQ(drain(echo[0]), c.echo) << c.typed;
        close(echo[0]);
        close(echo[1]);
    }
}

TEST(Console, KeyWithEcho) {
    ConsoleKeys kp;
    int echo[2];
    ASSERT_EQ(pipe(echo), 0);
    FILE* saved_err = stderr;
    stderr = open_console_stream(echo[1], nullptr);
    kp.type("y\x1b");
    int first = read_key_echo();
    int second = read_key_echo();
    std::fclose(stderr);
    stderr = saved_err;
    EXPECT_EQ(first, 'y');
    EXPECT_EQ(second, 27);
    // ESC is returned as a key but not echoed.
    EXPECT_EQ(drain(echo[0]), "y");
    close(echo[0]);
    close(echo[1]);
}

// ---------------------------------------------------------------------------
// Conversion of console text
// ---------------------------------------------------------------------------
TEST(Console, StreamConvertsCp932ToLocale) {
    // A lead byte at the end of one write is held until the next: 0x8f and then 0xab give one
    // character. When the byte after a lead cannot be a trail, the lead alone becomes '?' and that
    // byte is kept, so 0x81 0x20 gives "? ". A well-formed pair with no character, 0x85 0x40,
    // becomes one '?' as a whole.
    struct Case {
        const char* name;
        const char* codeset;
        std::vector<std::string> writes;
        std::string expect;
    } cases[] = {
        {"whole text", "UTF-8", {"詰将棋 3手"}, u8(u8"詰将棋 3手")},
        {"lead byte split across writes", "UTF-8", {"詰\x8f", "\xab棋"}, u8(u8"詰将棋")},
        {"backslash and tilde stay ASCII", "UTF-8", {"a\\b~"}, "a\\b~"},
        {"half-width katakana", "UTF-8", {"ｱ"}, u8(u8"ｱ")},
        {"lead byte without its trail", "UTF-8", {"\x81\x20x"}, "? x"},
        {"pair with no character", "UTF-8", {"\x85\x40x"}, "?x"},
        {"C locale passes bytes", nullptr, {"詰\x8f", "\xab"}, "詰将"},
        {"ASCII codeset passes bytes", "ANSI_X3.4-1968", {"詰"}, "詰"},
    };
    for (const auto& c : cases) {
        int fd[2];
        ASSERT_EQ(pipe(fd), 0);
        FILE* f = open_console_stream(fd[1], c.codeset);
        ASSERT_NE(f, nullptr);
        for (const auto& w : c.writes) std::fwrite(w.data(), 1, w.size(), f);
        // Read before fclose and without a flush, so the text must have reached the pipe by the
        // time fwrite returns.
        EXPECT_EQ(drain(fd[0]), c.expect) << c.name;
        std::fclose(f);
        // A write of zero bytes to a pipe changes nothing, but it would return -1 if fclose had
        // closed the descriptor.
        EXPECT_EQ(write(fd[1], "", 0), 0) << "descriptor stays open";
        close(fd[0]);
        close(fd[1]);
    }
}
