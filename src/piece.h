// Piece catalogue, piece records and bindings.
#pragma once

#include "zorp.h"

// Start-up of the piece model: records, standard bindings, move tables, square orders.
void init_pieces();
// Display texts of the catalogue rows (after init_pieces).
void build_fairy_texts();
// Reads a piece name (face, ASCII code, '$' royal prefix, neutral forms) at cursor.
// Returns the piece code without side bits and advances cursor past the name,
// or 0xff leaving cursor unchanged.
uint8_t parse_piece_name(const char*& cursor);
// Notices printed on the console before the problem header.
extern int console_notice_count;
