// TEMPORARY: declarations of the piece model, move tables and chameleon ring
// that the make-move module reads, until the pieces module is merged. Replaced
// then by piece.h, movetab.h and fairy.h (same names and types).
#pragma once

#include "zorp.h"

// Describes the pieces to the move code. A piece code indexes piece_info for its attributes,
// movement bits and operations, and the side tables for its precomputed target squares. Callers
// test the attr and mk bits to decide which rules and tables apply, then call the operations or
// walk the lists. The tables and records are shared globals that must be filled before a position
// is examined.
struct VECTOR {
    int32_t dx, dy, n;
};

constexpr int FP_COUNT = 188;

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
extern FP_INFO fp_info[FP_COUNT];

// B_PA bits belong to attr and B_MK bits to mk. The two sets overlap in value, so a mask must meet
// its own word: 0x80000000 is B_PA_DEFINED in attr but B_MK_LEAP in mk.
constexpr uint32_t B_PA_DEFINED = 0x80000000;
constexpr uint32_t B_PA_PIECE = 0x40000000;
constexpr uint32_t B_PA_ROYAL = 0x20000000;
constexpr uint32_t B_PA_NEUTRAL = 0x10000000;
constexpr uint32_t B_PA_PROMOTABLE = 0x08000000;
constexpr uint32_t B_PA_PROMOTE_LIMITED = 0x04000000;
constexpr uint32_t B_PA_PROMOTED = 0x02000000;
constexpr uint32_t B_PA_HAND = 0x01000000;
constexpr uint32_t B_PA_DEAD_SQ = 0x00080000;
constexpr uint32_t B_PA_NO_TWO = 0x00040000;
constexpr uint32_t B_PA_NO_THREE = 0x00020000;
constexpr uint32_t B_PA_NO_DROP_MATE = 0x00010000;
constexpr uint32_t B_PA_PASSABLE = 0x8000;
constexpr uint32_t B_PA_ZERO = 0x4000;
constexpr uint32_t B_PA_INDESTRUCTIBLE = 0x2000;
constexpr uint32_t B_PA_ASYMMETRIC = 0x1000;
constexpr uint32_t B_PA_SQUARE = 0x0800;
constexpr uint32_t B_PA_ORPHAN = 0x0400;
constexpr uint32_t B_PA_FRIEND = 0x0200;
constexpr uint32_t B_PA_CHAMELEON = 0x0100;
constexpr uint32_t B_PA_IMITATOR = 0x0080;

constexpr uint32_t B_MK_LEAP = 0x80000000;
constexpr uint32_t B_MK_LION = 0x40000000;
constexpr uint32_t B_MK_LONG_LEAP = 0x10000000;
constexpr uint32_t B_MK_STEP = 0x08000000;
constexpr uint32_t B_MK_MAO = 0x04000000;
constexpr uint32_t B_MK_RIDE = 0x00800000;
constexpr uint32_t B_MK_GRASSHOPPER = 0x00400000;
constexpr uint32_t B_MK_LOCUST = 0x00200000;
constexpr uint32_t B_MK_PAO = 0x00100000;
constexpr uint32_t B_MK_LIONHOP = 0x00080000;
constexpr uint32_t B_MK_KANGAROO = 0x00040000;
constexpr uint32_t B_MK_DOLPHIN = 0x00020000;
constexpr uint32_t B_MK_SIREN = 0x00010000;
constexpr uint32_t B_MK_SPARROW = 0x8000;
constexpr uint32_t B_MK_EAGLE = 0x4000;
constexpr uint32_t B_MK_MOOSE = 0x2000;
constexpr uint32_t B_MK_HAMSTER = 0x1000;
constexpr uint32_t B_MK_EQUIHOP = 0x0800;
constexpr uint32_t B_MK_NONSTOP_EQUIHOP = 0x0400;
constexpr uint32_t B_MK_ROSE = 0x0200;
constexpr uint32_t B_MK_ROSELION = 0x0100;

struct NODE;

using PieceSquareOp = int (*)(PHASE*, int square, int kind);
using PieceMoveOp = int (*)(PHASE*, MOVE*);
using PieceNodeOp = int (*)(NODE*, PHASE*, MOVE*);

// Operations come in leaper and rider pairs because one piece may have both kinds of movement.
// gen_side_moves calls both generators of a pair without a null test, so a code that can stand on
// the board needs both set, even if one adds nothing.
struct PIECE_INFO {
    const char* name;
    PieceSquareOp analyze_hi_leaper, analyze_hi_rider, analyze_yo_leaper, analyze_yo_rider;
    PieceSquareOp test_hi_check_leaper, test_hi_check_rider, test_yo_check_leaper, test_yo_check_rider;
    PieceSquareOp has_hi_move_leaper, has_hi_move_rider, has_yo_move_leaper, has_yo_move_rider;
    PieceMoveOp has_hi_quiet_move_leaper, has_hi_quiet_move_rider, has_yo_quiet_move_leaper,
        has_yo_quiet_move_rider;
    PieceNodeOp gen_hi_moves_leaper, gen_hi_moves_rider, gen_yo_moves_leaper, gen_yo_moves_rider;
    PieceNodeOp gen_hi_retractions_leaper, gen_hi_retractions_rider, gen_yo_retractions_leaper,
        gen_yo_retractions_rider;
    PieceSquareOp try_hi_moves_leaper, try_hi_moves_rider, try_yo_moves_leaper, try_yo_moves_rider;
    uint32_t attr;
    uint32_t mk;
    int16_t fp_id;
    uint8_t next_pc;
};

extern PIECE_INFO* piece_info[PC_COUNT];
// piece_info[pc] must not be null here; code that may meet an unused code has to test the pointer
// first. The result is the shared record, so a write through it affects every user of that code.
inline PIECE_INFO& PIECE(int pc) { return *piece_info[pc]; }

// These start as 0xff, so compare with the array bound before using one as an index, as
// count_pieces does with imitator_pc.
extern uint8_t orphan_pc, friend_pc, chameleon_pc, imitator_pc, equihopper_pc;

// Move tables, [side][code] -> 82 per-square entries.
constexpr int SIDE_HI = 0, SIDE_YO = 1;
constexpr int TABLE_SQUARES = 82;
// The entry for a square is a list of target squares ended by 0xff: 12, 30, 0xff means two
// targets.
extern uint8_t** side_leap_tbl[2][PC_COUNT];
// One level deeper than the leaps: a square has a list of rays ended by a null pointer, and each
// ray lists its squares outward, ended by 0xff.
extern uint8_t*** side_ride_tbl[2][PC_COUNT];
extern uint8_t*** side_extra_tbl[2][PC_COUNT];
// Indexed by square; 0 marks a square where the piece may not be placed if it has B_PA_DEAD_SQ.
extern uint8_t* side_dead_tbl[2][PC_COUNT];
// References into the side tables, not copies, so filling either name fills both.
inline constexpr auto& hi_leap_tbl = side_leap_tbl[SIDE_HI];
inline constexpr auto& yo_leap_tbl = side_leap_tbl[SIDE_YO];
inline constexpr auto& hi_ride_tbl = side_ride_tbl[SIDE_HI];
inline constexpr auto& yo_ride_tbl = side_ride_tbl[SIDE_YO];
inline constexpr auto& hi_extra_tbl = side_extra_tbl[SIDE_HI];
inline constexpr auto& yo_extra_tbl = side_extra_tbl[SIDE_YO];
inline constexpr auto& hi_dead_tbl = side_dead_tbl[SIDE_HI];
inline constexpr auto& yo_dead_tbl = side_dead_tbl[SIDE_YO];
extern uint8_t* ou_leap_tbl[TABLE_SQUARES];

struct CHAMELEON_MEMBER {
    int16_t row, source_row, target_row;
    uint8_t code;
};
extern CHAMELEON_MEMBER chameleon_members[4];
extern int chameleon_member_count;
