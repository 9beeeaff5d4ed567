// Messages, the problem header, the option summary, the rule line with the
// fairy-piece list, boards, hands and the given move sequence.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

// Shared work buffer of the printing code.
constexpr int PRINT_WORK_SIZE = 4096;
extern char print_work[PRINT_WORK_SIZE];

// A notice on the console and, when copy is 1, in the output file. clear 1 with
// mode 0 clears the console first; mode 1 (both) or 9 (console only) puts the
// statistics line before it.
void emit_message(const char* text, int clear, int mode, int copy);

// The problem header on out; resume selects the form for a resumed run.
void print_header(FILE* out, int resume);
// The option lines of the header; returns the number of lines written.
int print_option_summary(FILE* out);
// Rule title with the move count and sequential range, then the fairy-piece list.
void print_rule_line(FILE* out);
void print_fairy_piece_list(FILE* out);
// Hands and board of php; the final position beside it under board_pair_mode.
void print_board(const PHASE* php, FILE* out);
// One hand line, or two side by side when other is given; attacker 0 or 0xff.
void print_hand(FILE* out, const int16_t* hand, const int16_t* other, uint8_t attacker);
// The given move sequence: form 0 screen, 1 file.
void print_given_moves(FILE* out, int form);
// Appends the /M part of the option summary to text, which holds M_ECHO_SIZE bytes.
constexpr int M_ECHO_SIZE = 256;
void format_m_option_echo(char* text);

// Board pair printing of the solutions: while board_pair_mode is 0xff,
// print_board draws solution_phase, the final position of the solution being
// printed, beside the board (last_mate_phase and mate_text keep the last mate
// printed).
extern uint8_t board_pair_mode;
extern PHASE solution_phase;
