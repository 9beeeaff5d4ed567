// TEMPORARY: declarations of the piece module that the reader, the notation and
// the printing use before that module is merged; names and meanings as the
// piece module has them. Delete this file (and its includes) at the merge.
#pragma once

#include <cstdint>

#include "piece.h"
#include "zorp.h"

constexpr uint32_t B_PA_PIECE = 0x40000000;
constexpr uint32_t B_PA_ROYAL = 0x20000000;
constexpr uint32_t B_PA_PROMOTABLE = 0x08000000;
constexpr uint32_t B_PA_PROMOTE_LIMITED = 0x04000000;
constexpr uint32_t B_PA_PROMOTED = 0x02000000;
constexpr uint32_t B_PA_INDESTRUCTIBLE = 0x2000;
constexpr uint32_t B_PA_SQUARE = 0x0800;
constexpr uint32_t B_PA_CHAMELEON = 0x0100;
constexpr uint32_t B_PA_IMITATOR = 0x0080;
constexpr uint32_t B_PA_PROMO_PENDING = 0x0002;
constexpr uint32_t B_PA_DOLLAR = 0x0001;

constexpr int FP_COUNT = 188;

inline PIECE_INFO& PIECE(int pc) { return *piece_info[pc]; }
inline bool is_defined(int pc) { return piece_info[pc] && (piece_info[pc]->attr & B_PA_DEFINED); }

extern const uint8_t info_pcs[];
extern uint8_t hand_pcs[22];
extern const uint8_t hand_print_order[];
extern uint8_t chameleon_pc;
extern const char* pc_text[256];
extern const char* gyoku_text;
constexpr int MOVE_TEXT_SIZE = 256;
extern char fairy_move_texts[10][MOVE_TEXT_SIZE];
extern char promoted_move_texts[10][MOVE_TEXT_SIZE];

void build_reverse_leaps();
