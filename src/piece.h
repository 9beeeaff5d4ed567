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

// Attribute bits of a piece record read by the key updates.
constexpr uint32_t B_PA_NEUTRAL = 0x10000000;
constexpr uint32_t B_PA_HAND = 0x01000000;
// attr of a code's PIECE_INFO record, 0 for a code without one.
uint32_t piece_attr(int pc);
// Code of the Imitator, 0xff when the problem has none.
extern uint8_t imitator_pc;
