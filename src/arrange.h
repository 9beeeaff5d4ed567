// Problem-text reader and problem set-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "zorp.h"

// Reads option lines and the problem text from in and sets the problem up:
// 0, or nonzero after a message.
int read_problem(FILE* in);

// Prints an input error; position points into input_line, or is null for no column.
void report_input_error(const char* message, const char* position);
// Removes every square object of code from square_objects.
void clear_square_object(uint8_t code);

// Royal pieces each side can own (board, royal pieces in hand, promotions into royals).
extern int16_t hi_royal_total, yo_royal_total;

extern PHASE** phase_stack;  // position at each ply of the current line
extern NODE** node_stack;    // node at each ply of the current line
extern NODE* ndp_root;

extern MOVE* last_line_moves;   // moves of the last searched line, per ply
extern uint32_t* pn_threshold;  // df-pn thresholds per ply
extern uint32_t* dn_threshold;
// Royal counts of the board only (hi_royal_total, yo_royal_total).
void count_board_royals(const PHASE* php);
// Board squares with a bit of mask, plus the attacker's hand when mask has BB_HI.
int count_side_pieces(const PHASE* php, uint8_t mask);
extern uint16_t target_moves;   // the move count being searched
