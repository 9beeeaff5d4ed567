// The editor keys that take a line of text: rule, option, fairy piece, title
// and board shift.
#pragma once

constexpr int OPTION_LINE_COUNT = 12;  // the header and up to 11 lines
constexpr int OPTION_LINE_SIZE = 82;

void rule_screen();
void enter_rule_line();

void option_screen();
// The options in force that differ from their initial values, line 0 the
// header; the number of lines.
int format_option_lines(char lines[OPTION_LINE_COUNT][OPTION_LINE_SIZE]);

void fairy_piece_screen(int count);
void enter_fairy_definition(int count);
// An /E text of the fairy screen that is no piece definition (as typed).
void apply_fairy_option(const char* text);

void enter_title();

void enter_board_shift();
// "[$]{U|D|R|L}[n]": moves everything on the board n squares; '$' lets what
// falls off go to the defender's hand instead of refusing.
void shift_board(const char* text);

// Removes F<n> and its promoted form from the board and both hands.
void clear_fairy_kind(int n);
// Empties every square holding P<n>.
void remove_kind_from_board(int n);
