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

// Piece records read outside the piece module.
struct VECTOR {
    int32_t dx, dy, n;
};
struct FP_INFO {
    const char* name;
    const char* const* alias;
    const VECTOR* hi_leaps;
    const VECTOR* yo_leaps;
    const VECTOR* hi_rides;
    const VECTOR* yo_rides;
    uint32_t attr;
    uint32_t mk;
    int16_t promo_id;
    int16_t origin_id;
    int32_t max_count;
};
struct PIECE_INFO {
    const char* name;
    uint32_t attr;
    uint32_t mk;
    int16_t fp_id;
    uint8_t next_pc;
};
extern FP_INFO fp_info[];
extern PIECE_INFO* piece_info[];
constexpr uint32_t B_PA_DEFINED = 0x80000000;
constexpr uint32_t B_PA_NO_TWO = 0x00040000;
constexpr uint32_t B_PA_NO_THREE = 0x00020000;
constexpr uint32_t B_PA_ROYAL = 0x20000000;
constexpr uint32_t B_PA_PROMOTABLE = 0x08000000;
constexpr uint32_t B_PA_NO_DROP_MATE = 0x00010000;

// Attribute bits of a piece record read by the key updates.
constexpr uint32_t B_PA_NEUTRAL = 0x10000000;
constexpr uint32_t B_PA_HAND = 0x01000000;
// attr of a code's PIECE_INFO record, 0 for a code without one.
uint32_t piece_attr(int pc);
// Code of the Imitator, 0xff when the problem has none.
extern uint8_t imitator_pc;
