// Console layer: raw keyboard input, cursor and screen operations on the
// terminal, and the conversion of console text between CP932 and the locale.
//
// Rows and columns count from 1. Every screen operation either succeeds or
// ends the process with code 6; when the given descriptor is not a terminal it
// writes nothing. The cursor position is a shadow kept here from everything
// written through stdout, stderr and these operations.
#pragma once

#include <cstdio>

// Standard input, output and error descriptors, set by init_console_win32.
extern int console_in;
extern int console_out;
extern int console_err;

// Saves the terminal mode of console_in and switches it to raw input. The saved
// mode is put back at every way out of the process (exit, fatal signals).
void init_console_win32();
// Puts the saved terminal mode back (descriptors stay open).
void reset_console_win32();

void cursor_on_win32(int out);
void cursor_off_win32(int out);
void get_cursor_position_win32(int out, int* row, int* column);
void locate_win32(int out, int row, int column);
void carriage_return_win32(int out);
void erase_eof_win32(int out);   // cursor to end of its row
void clear_line_win32(int out);  // whole row, cursor to column 1
void erase_eos_win32(int out);   // from the cursor's row down one window height
void erase_csb_win32(int out);   // from the cursor's row to the end of the buffer
// Columns and rows of the terminal on fd (80 and 24 when it is no terminal or
// reports none).
int console_columns(int fd);
int console_rows(int fd);

// ---- keyboard ----

// Extended key codes returned by read_key.
constexpr int KEY_F1 = 0xE03B;  // F1..F10: 0xE03B..0xE044
constexpr int KEY_F10 = 0xE044;
constexpr int KEY_HOME = 0xE047;
constexpr int KEY_UP = 0xE048;
constexpr int KEY_PGUP = 0xE049;
constexpr int KEY_LEFT = 0xE04B;
constexpr int KEY_RIGHT = 0xE04D;
constexpr int KEY_END = 0xE04F;
constexpr int KEY_DOWN = 0xE050;
constexpr int KEY_PGDN = 0xE051;
constexpr int KEY_INS = 0xE052;
constexpr int KEY_DEL = 0xE053;

// Nonzero when a key can be read without waiting.
int key_waiting();
// key_waiting on the terminal this run set up (0 before it is set up).
int terminal_key_waiting();
// One key without echo: a CP932 byte (a double-byte character comes as two
// calls), 27 for a lone ESC, 8 for BS/DEL, or one of the KEY_ codes.
int read_key();
// One key echoed to standard error.
int read_key_echo();
// A line echoed to standard error, ended by Enter (not stored); BS deletes a
// character. Stores at most size-1 bytes and a NUL; returns the length.
int read_line_echo(char* buf, int size);

// ---- text conversion ----

// At start: takes the locale from the environment and, unless its codeset is
// ASCII, routes stdout and stderr through CP932-to-locale conversion and
// typed keys through locale-to-CP932 conversion. stdout and stderr are
// replaced by streams of this layer in any case (the shadow cursor reads them).
void init_console_text();
// A write-only unbuffered stream on fd that converts CP932 to codeset (bytes
// pass unchanged when codeset is null or ASCII). The descriptor is never closed.
FILE* open_console_stream(int fd, const char* codeset);
// Codeset of typed keys (null or ASCII: bytes pass unchanged).
void set_key_codeset(const char* codeset);

// ---- blanking extents (host coordinates, 0-based) ----

struct ScreenInfo {
    short width, height;       // buffer size
    short column, row;         // cursor
    short window_top, window_bottom;
};
struct BlankExtent {
    short start_column, start_row;
    int count;                 // cells, in row-major order from the start
    short cursor_column, cursor_row;
};
enum class BlankOp { ToEndOfRow, Row, WindowDown, ToEndOfBuffer };
BlankExtent blank_extent(BlankOp op, const ScreenInfo& s);
