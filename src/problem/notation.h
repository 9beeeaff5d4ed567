// Move notation and the one-line problem writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records.h"

constexpr int NOTATION_SIZE = 80;        // one move or retraction, terminator included
constexpr int PROBLEM_LINE_SIZE = 2048;  // a problem as one line

// The move that produced php into buf: its length; 0 and an empty text for an
// empty move; -1 with the error text for an inconsistent record.
int format_move(const PHASE* php, char* buf);
// The same for a retraction.
int format_retro_move(const PHASE* php, char* buf);

// Members of the op_format_rebirth slot: append the origin and rebirth part.
void format_rebirth_circe(const PHASE* php, char* buf);
void format_rebirth_anticirce(const PHASE* php, char* buf);
void format_rebirth_rifle(const PHASE* php, char* buf);
void format_rebirth_pwc(const PHASE* php, char* buf);
void format_rebirth_messigny(const PHASE* php, char* buf);

// The problem of php as one line of problem text, ending with a line end.
char* write_problem_line(const PHASE* php, char* buf, size_t size = PROBLEM_LINE_SIZE);
// Appends the pieces of php (board, hands, extra squares) to buf.
void write_problem_pieces(const PHASE* php, char* buf, size_t size = PROBLEM_LINE_SIZE);
