// Console problem editor: the key loop, the screen and the keys that edit the
// position.
#pragma once

#include <cstdint>

// Screen places (rows and columns from 1).
constexpr int ED_YO_HAND_ROW = 5;
constexpr int ED_HI_HAND_ROW = 18;
constexpr int ED_FIRST_RANK_ROW = 8;
constexpr int ED_LAST_RANK_ROW = 16;
constexpr int ED_HAND_COLUMN = 7;
constexpr int ED_HOME_ROW = 12;      // square 55
constexpr int ED_HOME_COLUMN = 15;
constexpr int ED_MESSAGE_ROW = 2;

// Where the cursor goes after a piece is placed or removed: 0 stays, 1 right,
// 2 down, 3 left, 4 up on the screen.
extern int tab_direction;
// Holdable kinds in screen order, ended by 255.
extern uint8_t hand_order[24];
// Board byte of each piece key, 0xff for none.
extern uint8_t key_piece_codes[128];

// The console cursor to row and column.
void go(int row, int column);
// text from row and column up to the screen's width (never wrapping onto the
// next row, a double-byte character kept whole), the rest of the row cleared.
void write_clipped(int row, int column, const char* text);
// Nothing was typed: the line is empty or holds only its end.
bool nothing_entered(const char* text);

// The full-screen editor; ends the process.
[[noreturn]] void run_editor();

void draw_editor_screen();
void draw_title_line(uint8_t clear);
void draw_title_text();
void draw_rule_line();
void draw_editor_board();
void draw_piece_keys();

// Moves the cursor one square by tab_direction from square; whether it moved.
bool advance_cursor(int square);
void delete_at_cursor(int count);
void place_piece(int key, int count);
// '!' and a piece key: the promoted form of that key's piece.
void place_promoted_piece(int key, int count);
// A board byte placed as a piece key places it (0xff beeps).
void place_piece_code(uint8_t code, int count);
void promote_at_cursor(int count);
void demote_at_cursor(int count);
void swap_piece_side();
// A count of 0 moves to the edge.
void move_cursor_left(int count);
void move_cursor_right(int count);
void move_cursor_up(int count);
void move_cursor_down(int count);
void set_tab_direction(int count);
void build_hand_order();
// Squares of work_phase holding kind (either side, promoted form included).
int count_board_kind(int kind);
// Columns of a hand entry of count pieces of kind.
int hand_entry_width(int kind, int count);

// Two BEL characters: the answer to a key that cannot act.
void beep_twice();
// Square under the screen position, or -1 when it is no square.
int square_at(int row, int column);
// Screen position of square.
void square_position(int square, int* row, int* column);
