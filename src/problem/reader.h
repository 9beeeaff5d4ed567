// Problem-text reader: option lines, title, rule text, pieces and end marks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

// Reads option lines and the problem text from in into work_phase and the rule
// words (read_problem then sets the problem up): 0 when the text is complete, or
// -1 after a message. Under /E BATCH a text without its end mark ends the
// process quietly.
int read_problem_text(FILE* in);
// Replays the deferred MOVES= option lines of the problem just read (the stream
// is left where it was): 0, or -1 when a list was refused.
int replay_moves_lines();

// Title at p (after blanks) into problem_title when an opener stands there;
// returns the position after the title, or after the blanks without one.
char* parse_title(char* p);
// Empties every square of php holding exactly the byte code.
void clear_board_code(PHASE* php, uint8_t code);

// Marks of the text just read: the defender's hand was written out, a neutral
// piece was placed or held.
extern uint8_t yo_hand_written;
extern uint8_t neutral_piece_seen;

