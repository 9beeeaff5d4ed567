// Piece catalogue, piece records and bindings.
#pragma once

#include "core/records.h"

// Start-up of the piece model: records, standard bindings, move tables, square orders.
void init_pieces();
// Display texts of the catalogue rows (after init_pieces).
void build_fairy_texts();
// Reads a piece name (face, ASCII code, '$' royal prefix, neutral forms) at cursor.
// Returns the piece code without side bits and advances cursor past the name,
// or 0xff leaving cursor unchanged.
uint8_t parse_piece_name(const char*& cursor);

// How a definition handler reports an error: "zorp: <head>：<message>...",
// then the offending text indented under it.
struct MSG_FORMAT {
    const char* head;  // e.g. "/EF2オプションエラー"
    const char* text;  // the option text as typed
};
void print_def_error(const MSG_FORMAT* fmt, const char* message);

void alloc_piece_info();
void bind_standard_pieces();
void bind_fp_row(int row, int code);
void rebind_fp_row(int row, int code);
void reset_standard_pieces();
// Binds a defined fairy row to a fairy code. 0, or -1 after an error through fmt.
int bind_fairy_piece(int row, int code, const MSG_FORMAT* fmt);
void clear_piece_info(int code);
void add_hand_pc(int code);
void remove_hand_pc(int code);
uint8_t find_same_face_pc(int code);
int resolve_face_clash(int a, int b);
// Builds a row's display texts from a face.
void set_fp_texts(int row, const char* face);
// Points the code's display texts at its row's texts.
void point_pc_texts(int row, int code);
void clear_pc_texts(int code);
void adapt_pieces_to_conditions();
// 1 when a bound user fairy code is an Orphan, Friend or chameleon, or moves in
// a special way (lion, Mao, hoppers, birds, roses, long steps or rides), else 0.
int has_special_fairy();

inline bool is_fairy_code(int pc) { return (pc >= PC_F1 && pc <= PC_F9) || (pc >= PC_P1 && pc <= PC_P9); }
inline bool is_defined(int pc) { return piece_info[pc] && (piece_info[pc]->attr & B_PA_DEFINED); }

// attr of a code's PIECE_INFO record, 0 for a code without one or out of range.
inline uint32_t piece_attr(int pc) { return pc >= 0 && pc < PC_COUNT && piece_info[pc] ? piece_info[pc]->attr : 0; }
// A drop of a piece that the drop-mate rule forbids to mate.
inline bool is_restricted_drop(const MOVE& m) { return m.from == NOP && (piece_attr(m.pc) & B_PA_NO_DROP_MATE); }
