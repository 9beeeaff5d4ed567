// The shared records, codes, bit constants and the cross-module globals (defined
// in records.cpp).
//
// PHASE, MOVE, NODE and HASH_POS keep exact byte layouts: the save file stores
// them byte for byte and the memory figures count their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Squares: index = (file-1)*9 + (rank-1); NOP is "no square" / the hand.
// ---------------------------------------------------------------------------
constexpr int NOP = 81;
constexpr int BOARD_SIZE = 81;

constexpr int square_index(int file, int rank) { return (file - 1) * 9 + (rank - 1); }
constexpr int square_file(int sq) { return sq / 9 + 1; }
constexpr int square_rank(int sq) { return sq % 9 + 1; }
// Two-digit print form, file*10+rank ("11" is square 0).
constexpr int square_number(int sq) { return square_file(sq) * 10 + square_rank(sq); }
// -1, 0 or 1: the step along one axis of a line.
constexpr int sign(int v) { return (v > 0) - (v < 0); }
constexpr bool in_hi_zone(int sq) { return sq % 9 <= 2; }  // ranks 1-3
constexpr bool in_yo_zone(int sq) { return sq % 9 >= 6; }  // ranks 7-9

// ---------------------------------------------------------------------------
// Board byte
// ---------------------------------------------------------------------------
constexpr uint8_t BB_HI = 0x80;
constexpr uint8_t BB_YO = 0x40;
constexpr uint8_t BB_NEUTRAL = 0xc0;
constexpr uint8_t BB_PC = 0x3f;
constexpr uint8_t BB_PROMOTED = 0x20;
constexpr uint8_t BB_BASE = 0x1f;

// ---------------------------------------------------------------------------
// Piece codes
// ---------------------------------------------------------------------------
enum : uint8_t {
    PC_EMPTY = 0,
    PC_FU = 1, PC_KY, PC_KE, PC_GI, PC_KI, PC_KA, PC_HI,
    PC_F1 = 8, PC_F2, PC_F3, PC_F4, PC_F5, PC_F6, PC_F7, PC_F8, PC_F9,
    PC_OU = 17,
    PC_CX1 = 18, PC_CX2, PC_CX3, PC_CX4,
    PC_PD = 29, PC_RK = 30, PC_PT = 31,
    PC_TO = 33, PC_NY, PC_NK, PC_NG,
    PC_UM = 38, PC_RY = 39,
    PC_P1 = 40, PC_P2, PC_P3, PC_P4, PC_P5, PC_P6, PC_P7, PC_P8, PC_P9,
};
constexpr int PC_COUNT = 49;    // per-code tables: codes 0..48
constexpr int HAND_SIZE = 22;   // hands by base code 0..21 (entry 0 unused)

constexpr uint8_t promoted_code(uint8_t pc) { return pc | BB_PROMOTED; }
constexpr uint8_t base_code(uint8_t pc) { return pc & BB_BASE; }

// ---------------------------------------------------------------------------
// MOVE: 12 bytes
// ---------------------------------------------------------------------------
struct __attribute__((packed)) MOVE {
    uint8_t pc;         // moving piece without side bits (unpromoted code when promoting)
    uint8_t eff_pc;     // code whose powers the move used
    uint8_t from;       // NOP for a drop
    uint8_t to;
    uint8_t reloc;      // rebirth / placement / rifle square, NOP when none
    uint8_t via;        // second square (locust hop, lion double move), NOP when none
    uint8_t via_reloc;  // rebirth square of the piece captured on via
    uint8_t cap;        // captured on to (promoted bit kept), 0xff for none
    uint8_t via_cap;    // captured on via, 0xff for none
    uint16_t flag;      // MV_* bits
    uint8_t next_pc;    // chameleon's next code; Maxi/Mini: squared move length
};
static_assert(sizeof(MOVE) == 12);
static_assert(offsetof(MOVE, pc) == 0);
static_assert(offsetof(MOVE, eff_pc) == 1);
static_assert(offsetof(MOVE, from) == 2);
static_assert(offsetof(MOVE, to) == 3);
static_assert(offsetof(MOVE, reloc) == 4);
static_assert(offsetof(MOVE, via) == 5);
static_assert(offsetof(MOVE, via_reloc) == 6);
static_assert(offsetof(MOVE, cap) == 7);
static_assert(offsetof(MOVE, via_cap) == 8);
static_assert(offsetof(MOVE, flag) == 9);
static_assert(offsetof(MOVE, next_pc) == 11);

constexpr uint8_t NO_PIECE = 0xff;  // "nothing captured" / empty_move codes

inline constexpr MOVE empty_move = {NO_PIECE, NO_PIECE, NOP, NOP, NOP, NOP, NOP,
                                    NO_PIECE, NO_PIECE, 0, 0};

inline bool moves_equal(const MOVE& a, const MOVE& b) { return std::memcmp(&a, &b, sizeof(MOVE)) == 0; }

// MOVE.flag bits
constexpr uint16_t MV_TURN = 0x0001;        // Andernach family: mover changes side
constexpr uint16_t MV_SWAP = 0x0002;        // Messigny exchange
constexpr uint16_t MV_RELOC = 0x0008;       // a piece was reborn / placed / moved to reloc
constexpr uint16_t MV_OTHER_SIDE = 0x0010;  // All-in-Shogi: the mover belongs to the other side
constexpr uint16_t MV_SAME = 0x0040;        // destination equals the previous destination (同)
constexpr uint16_t MV_PROMOTE = 0x0080;
constexpr uint16_t MV_CLASS_MASK = 0x0f00;  // move class of the # search
constexpr int MV_CLASS_SHIFT = 8;
constexpr uint16_t MV_ALT = 0x2000;         // alternative capture outcome
constexpr uint16_t MV_NO_ESCAPE = 0x4000;   // not stored as an escape position
constexpr uint16_t MV_SOLVED = 0x8000;      // a counted solution ends with this move

// ---------------------------------------------------------------------------
// PHASE: 372 bytes
// ---------------------------------------------------------------------------
struct __attribute__((packed, aligned(4))) PHASE {
    uint32_t next;              // position-pool free-list link (pool index)
    uint64_t board_key;         // Zobrist key of the board, low word first
    uint32_t hand_key;          // Zobrist key of the attacker's hand and extras
    uint16_t depth;             // ply (root 0)
    int16_t hi_hand[HAND_SIZE];
    int16_t yo_hand[HAND_SIZE];
    uint8_t board[BOARD_SIZE];
    // ---- everything above is inherited by a child; everything below is set afresh ----
    MOVE move;                  // the move that produced this position
    uint8_t phase_flags;        // PF_* bits
    uint8_t chk;                // CHK_* bits
    uint8_t reserved_201;
    uint8_t hi_ou_pos;
    uint8_t yo_ou_pos;
    uint8_t imitator_pos;
    uint8_t reserved_205;
    uint16_t child_count;
    uint8_t sq_flags[BOARD_SIZE];
    uint8_t eff_board[BOARD_SIZE];
    uint8_t reserved_370[2];
};
static_assert(sizeof(PHASE) == 372);
static_assert(alignof(PHASE) == 4);
static_assert(offsetof(PHASE, next) == 0);
static_assert(offsetof(PHASE, board_key) == 4);
static_assert(offsetof(PHASE, hand_key) == 12);
static_assert(offsetof(PHASE, depth) == 16);
static_assert(offsetof(PHASE, hi_hand) == 18);
static_assert(offsetof(PHASE, yo_hand) == 62);
static_assert(offsetof(PHASE, board) == 106);
static_assert(offsetof(PHASE, move) == 187);
static_assert(offsetof(PHASE, phase_flags) == 199);
static_assert(offsetof(PHASE, chk) == 200);
static_assert(offsetof(PHASE, hi_ou_pos) == 202);
static_assert(offsetof(PHASE, yo_ou_pos) == 203);
static_assert(offsetof(PHASE, imitator_pos) == 204);
static_assert(offsetof(PHASE, child_count) == 206);
static_assert(offsetof(PHASE, sq_flags) == 208);
static_assert(offsetof(PHASE, eff_board) == 289);
static_assert(offsetof(PHASE, reserved_370) == 370);

// The leading block a child inherits from its parent: link, keys, ply, hands, board.
constexpr size_t PHASE_INHERITED_BYTES = offsetof(PHASE, move);
static_assert(PHASE_INHERITED_BYTES == 187);

// phase_flags
constexpr uint8_t PF_NO_CAPTURE = 0x01;
constexpr uint8_t PF_ILLEGAL = 0x04;
constexpr uint8_t PF_LINE_END = 0x08;
constexpr uint8_t PF_SYMMETRIC = 0x10;
constexpr uint8_t PF_HI_MOVING = 0x20;
constexpr uint8_t PF_YO_TO_MOVE = 0x40;
constexpr uint8_t PF_RETRO = 0x80;

// chk
constexpr uint8_t CHK_YO_CHECKED = 0x80;
constexpr uint8_t CHK_HI_CHECKED = 0x40;
constexpr uint8_t CHK_LEAP = 0x20;
constexpr uint8_t CHK_LINE = 0x10;

// sq_flags
constexpr uint8_t SQ_HI_CHECK = 0x80;
constexpr uint8_t SQ_YO_CHECK = 0x40;
constexpr uint8_t SQ_GUARDED = 0x20;
constexpr uint8_t SQ_PARALYSED = 0x10;
constexpr uint8_t SQ_HI_MARK2 = 0x08;
constexpr uint8_t SQ_YO_MARK2 = 0x04;
constexpr uint8_t SQ_YO_MARK = 0x02;
constexpr uint8_t SQ_HI_MARK = 0x01;

// The empty problem every problem starts from; its yo_hand changes at run time
// (fairy bindings, problem set-up).
extern PHASE phase_template;
// PF_NO_CAPTURE when captures are forbidden in this problem, else 0.
extern uint8_t phase_flags_init;

void init_phase_template();

// How a new position's phase_flags is set.
enum class Derivation { HiMove, YoMove, HiRetraction, YoRetraction };

// Steps shared by every make-move and retraction: the parent's leading block is
// copied, the caller applies the move to hands and board, then finish_child_phase
// stores the move and sets the rest of the record afresh.
inline void begin_child_phase(PHASE* child, const PHASE* parent) {
    std::memcpy(child, parent, PHASE_INHERITED_BYTES);
    child->depth = static_cast<uint16_t>(parent->depth + 1);
}

inline void finish_child_phase(PHASE* child, const MOVE& mv, Derivation how, uint8_t imitator_sq) {
    child->move = mv;
    uint8_t f = phase_flags_init;
    switch (how) {
        case Derivation::HiMove: f |= PF_YO_TO_MOVE; break;
        case Derivation::YoMove: break;
        case Derivation::HiRetraction: f |= PF_RETRO; break;
        case Derivation::YoRetraction: f |= PF_RETRO | PF_YO_TO_MOVE; break;
    }
    child->phase_flags = f;
    child->chk = 0;
    child->reserved_201 = 0;
    child->hi_ou_pos = NOP;
    child->yo_ou_pos = NOP;
    child->imitator_pos = imitator_sq;
    child->reserved_205 = 0;
    child->child_count = 0;
    std::memcpy(child->sq_flags, phase_template.sq_flags, BOARD_SIZE);
    std::memcpy(child->eff_board, child->board, BOARD_SIZE);
    child->reserved_370[0] = child->reserved_370[1] = 0;
}

// ---------------------------------------------------------------------------
// Rule words: stipulation, fairy conditions, shogi conditions
// ---------------------------------------------------------------------------
extern uint32_t stip_flags;
extern uint32_t fcond_flags;
extern uint32_t scond_flags;

constexpr uint32_t STIP_MATE = 0x80000000;
constexpr uint32_t STIP_SELFMATE = 0x40000000;
constexpr uint32_t STIP_HELPMATE = 0x08000000;
constexpr uint32_t STIP_HELPSTALE = 0x04000000;
constexpr uint32_t STIP_HELPSELFMATE = 0x02000000;
constexpr uint32_t STIP_HELPSELFSTALE = 0x01000000;
constexpr uint32_t STIP_DEVIL = 0x00800000;
constexpr uint32_t STIP_DEVILSELF = 0x00400000;
constexpr uint32_t STIP_OLDDEVIL = 0x00200000;
constexpr uint32_t STIP_OLDDEVILSELF = 0x00100000;
constexpr uint32_t STIP_HELPREP = 0x00080000;
constexpr uint32_t STIP_HELPREP_YO = 0x00040000;
constexpr uint32_t STIP_SER = 0x00008000;
constexpr uint32_t STIP_SER_STALE = 0x00004000;
constexpr uint32_t STIP_SH = 0x00002000;
constexpr uint32_t STIP_SH_STALE = 0x00001000;
constexpr uint32_t STIP_SS = 0x00000800;
constexpr uint32_t STIP_SS_STALE = 0x00000400;
constexpr uint32_t STIP_SHS = 0x00000200;
constexpr uint32_t STIP_SHS_STALE = 0x00000100;
constexpr uint32_t STIP_HR = 0x00000080;
constexpr uint32_t STIP_FHR = 0x00000040;
constexpr uint32_t STIP_YSHR = 0x00000020;
constexpr uint32_t STIP_GOAL_MATE = 0x00000002;
constexpr uint32_t STIP_GOAL_STALE = 0x00000001;

constexpr uint32_t STIP_BEST_PLAY = 0xc0000000;
constexpr uint32_t STIP_HELP = 0x0f000000;
constexpr uint32_t STIP_DEVIL_FAMILY = 0x00f00000;
constexpr uint32_t STIP_HELPREP_FAMILY = 0x000c0000;
constexpr uint32_t STIP_SERIES = 0x0000ff00;
constexpr uint32_t STIP_SERIES_PLUS1 = 0x00003f00;
constexpr uint32_t STIP_RETRO = 0x000000e0;
// The stipulations whose goal is reached on the defender (mates, helpmates and
// helpstalemates, the devils): their df-pn nodes are the _direct pair.
constexpr uint32_t STIP_DIRECT_FAMILY = STIP_MATE | STIP_HELPMATE | STIP_HELPSTALE | STIP_DEVIL | STIP_OLDDEVIL;

constexpr uint32_t FC_CIRCE = 0x80000000;
constexpr uint32_t FC_ANTICIRCE = 0x40000000;
constexpr uint32_t FC_PWC = 0x20000000;
constexpr uint32_t FC_ANDERNACH = 0x08000000;
constexpr uint32_t FC_ANTIANDERNACH = 0x04000000;
constexpr uint32_t FC_ALLANDERNACH = 0x02000000;
constexpr uint32_t FC_MADRASI = 0x00800000;
constexpr uint32_t FC_K_MADRASI = 0x00400000;
constexpr uint32_t FC_ISARDAM = 0x00080000;
constexpr uint32_t FC_ISARDAM_K = 0x00040000;
constexpr uint32_t FC_ISARDAM_B = 0x00020000;
constexpr uint32_t FC_KOKO = 0x00010000;
constexpr uint32_t FC_MESSIGNY = 0x00008000;
constexpr uint32_t FC_MESSIGNY_EU = 0x00004000;
constexpr uint32_t FC_MESSIGNY_JP = 0x00002000;
constexpr uint32_t FC_MAXI = 0x00000800;
constexpr uint32_t FC_MINI = 0x00000400;
constexpr uint32_t FC_LORTAP = 0x00000200;
constexpr uint32_t FC_PATROL = 0x00000100;
constexpr uint32_t FC_TAKE_MAKE = 0x00000080;
constexpr uint32_t FC_K_TAKE_MAKE = 0x00000040;
constexpr uint32_t FC_ALL_IN_SHOGI = 0x00000020;
constexpr uint32_t FC_RIFLE = 0x00000010;
constexpr uint32_t FC_REPUBLICAN = 0x00000008;
constexpr uint32_t FC_HELPSELF = 0x00000004;
constexpr uint32_t FC_CHECK_BY_MOVE = 0x00000001;

constexpr uint32_t FC_CIRCE_FAMILY = 0xe0000000;
constexpr uint32_t FC_ANDERNACH_FAMILY = 0x0e000000;
constexpr uint32_t FC_MESSIGNY_FAMILY = 0x0000e000;
constexpr uint32_t FC_MADRASI_FAMILY = 0x00c00000;
constexpr uint32_t FC_ISARDAM_FAMILY = 0x000e0000;
constexpr uint32_t FC_MAXI_MINI = 0x00000c00;
constexpr uint32_t FC_LORTAP_FAMILY = 0x00000300;
constexpr uint32_t FC_TAKE_MAKE_FAMILY = 0x000000c0;

constexpr uint32_t SC_NO_PROMOTE = 0x80000000;
constexpr uint32_t SC_ABS_NO_PROMOTE = 0x40000000;
constexpr uint32_t SC_NO_MIMIC = 0x20000000;
constexpr uint32_t SC_NO_MIMIC_CAPTURE = 0x10000000;
constexpr uint32_t SC_NO_CAPTURE = 0x08000000;
constexpr uint32_t SC_ABS_NO_CAPTURE = 0x04000000;
constexpr uint32_t SC_HI_NO_CAPTURE = 0x02000000;
constexpr uint32_t SC_DROP_MATE = 0x00800000;
constexpr uint32_t SC_DROP_MATE_OK = 0x00400000;
constexpr uint32_t SC_SIMPLE_DROP_MATE = 0x00200000;
constexpr uint32_t SC_SMOKE = 0x00100000;
constexpr uint32_t SC_KING_POS = 0x00080000;
constexpr uint32_t SC_EXACT = 0x00040000;
constexpr uint32_t SC_NO_LEFTOVER = 0x00020000;
constexpr uint32_t SC_NON_CHECK = 0x00010000;
constexpr uint32_t SC_CHECK_OPTIONAL = 0x00008000;
constexpr uint32_t SC_YO_FIRST = 0x00004000;
constexpr uint32_t SC_GREEDY = 0x00002000;
constexpr uint32_t SC_ABSTINENT = 0x00001000;
constexpr uint32_t SC_ANNAN = 0x00000800;
constexpr uint32_t SC_ANHOKU = 0x00000400;
constexpr uint32_t SC_TAIMEN = 0x00000200;
constexpr uint32_t SC_HAIMEN = 0x00000100;
constexpr uint32_t SC_NEKOSEN = 0x00000080;
constexpr uint32_t SC_NEKONEKOSEN = 0x00000040;
constexpr uint32_t SC_TENKYO = 0x00000020;
constexpr uint32_t SC_TENJIKU = 0x00000010;
constexpr uint32_t SC_MULTI_KING = 0x00000008;
constexpr uint32_t SC_MULTI_ROYAL = 0x00000004;
constexpr uint32_t SC_R2F = 0x00000001;

constexpr uint32_t SC_NO_CAPTURE_FAMILY = 0x0e000000;
constexpr uint32_t SC_GREEDY_FAMILY = 0x00003000;
constexpr uint32_t SC_TRANSFORMATION = 0x00000ff0;
constexpr uint32_t SC_MIMIC_FAMILY = 0x30000000;

// ===========================================================================
// Module sections. Each module adds its shared records, constants and the
// globals other modules read inside its own section below.
// ===========================================================================

// ---- pieces: catalogue, piece records, move tables ----

// A move vector: file and rank deltas (attacker forward is dy = -1) and a count
// whose meaning depends on the kind (ride limit, 0 unlimited; step count;
// circle length; Mao leg count). Lists end with dx = dy = 0.
struct VECTOR {
    int32_t dx, dy, n;
};

// Catalogue row ids.
constexpr int FP_FU = 1, FP_KY = 2, FP_KE = 3, FP_GI = 4, FP_KI = 5, FP_KA = 6, FP_HI = 7,
              FP_OU = 8, FP_TO = 9, FP_NY = 10, FP_NK = 11, FP_NG = 12, FP_UM = 13, FP_RY = 14;
constexpr int FP_EMPTY = 15, FP_PD = 16, FP_RK = 17, FP_PT = 18;
constexpr int FP_NON_STOP_EQUIHOPPER = 54, FP_EQUIHOPPER = 55;
constexpr int FP_FRIEND = 80, FP_ORPHAN = 81, FP_IMITATOR = 82;
constexpr int FP_CX = 150, FP_CX1 = 151, FP_CX4 = 154;
constexpr int FP_D1 = 160, FP_D9 = 168;
constexpr int FP_END = 169;
constexpr int FP_F1 = 170, FP_F9 = 178, FP_P1 = 179, FP_P9 = 187;
constexpr int FP_COUNT = 188;  // also "no row"

// One catalogue row.
struct FP_INFO {
    const char* name;
    const char* const* alias;  // face first, then ASCII codes and more faces; NULL-terminated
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
extern const VECTOR no_vectors[1];  // the one shared empty vector list

// Attribute bits (FP_INFO.attr, PIECE_INFO.attr).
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
constexpr uint32_t B_PA_COPIED = 0x0004;
constexpr uint32_t B_PA_PROMO_PENDING = 0x0002;
constexpr uint32_t B_PA_DOLLAR = 0x0001;

// Move-kind bits (mk). Leaper component: LEAP, LION, STEP, MAO (leap lists);
// rider component: the rest (ride lists).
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

constexpr uint32_t B_MK_RIDE_FAMILY = 0x00ff0000;  // ride and hopper kinds
constexpr uint32_t B_MK_BIRD_FAMILY = 0xf000;
constexpr uint32_t B_MK_EQUIHOP_FAMILY = 0x0c00;
constexpr uint32_t B_MK_ROSE_FAMILY = 0x0300;

struct NODE;

// Per-piece operations, filled by the dispatch set-up: (position, square, kind).
using PieceSquareOp = int (*)(PHASE*, int square, int kind);
using PieceMoveOp = int (*)(PHASE*, MOVE*);
using PieceNodeOp = int (*)(NODE*, PHASE*, MOVE*);

// One record per code that has one (info_pcs), reached through PIECE(pc).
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
    uint8_t next_pc;  // next code of a chameleon ring, 0xff for the representative
};

extern PIECE_INFO* piece_info[PC_COUNT];  // NULL for codes without a record
inline PIECE_INFO& PIECE(int pc) { return *piece_info[pc]; }

// Code lists, each ended by 0xff.
extern const uint8_t info_pcs[];         // codes that own a PIECE_INFO
extern const uint8_t table_pcs[];        // codes that own move tables, in build order
extern uint8_t hand_pcs[22];             // holdable unpromoted codes, in binding order
extern const uint8_t hand_print_order[]; // order in which hands are printed
extern uint8_t dropmate_kinds[3];        // codes under the drop-mate rule

extern int16_t pc_max_count[HAND_SIZE];
// Special codes, 0xff when not bound.
extern uint8_t orphan_pc, friend_pc, chameleon_pc, imitator_pc, equihopper_pc;
extern uint32_t fairy_kinds_used;  // OR of the mk of every fairy piece bound
// Display texts per catalogue row: face, attacker form, defender form, neutral form.
constexpr int FP_TEXT_FACE = 0, FP_TEXT_HI = 1, FP_TEXT_YO = 2, FP_TEXT_NEUTRAL = 3;
extern char fp_text[FP_COUNT][4][8];
extern const char* pc_text[256];  // per board byte
extern const char* gyoku_text;     // the defender king's face
extern int console_notice_count;
// Move texts of the current F<n> and P<n> definitions, by n (1-9); empty when none.
constexpr int MOVE_TEXT_SIZE = 256;
extern char fairy_move_texts[10][MOVE_TEXT_SIZE];
extern char promoted_move_texts[10][MOVE_TEXT_SIZE];

// ---- rules and options ----

// Results of the rule text.
extern uint16_t move_limit;         // move count N
extern uint16_t seq_first_moves;    // sequential search: first count
extern uint16_t seq_last_moves;     // sequential search: last count (nonzero = on)
extern uint16_t retro_moves;        // retro part R of a retro count
extern uint8_t king_goal_sq[2];     // royal squares of 位置[, NOP when not given
extern uint8_t retro_word_used;     // 0xff once a keyword with レトロ was read
extern int devil_repeat_limit;      // repetitions allowed in the devil stipulations

// Start-up mode and phase of the run: 1 reading the command line, then
// 0 single problem, 7 resume, 8 batch, 9 editor.
extern int run_phase;

// Files.
extern char input_file_name[288];
extern char output_file_name[288];
extern char output_file_name_default[288];
extern char save_file_name[256];
extern FILE* output_file;
// Whether the open of output_file made the file (host/files.h).
struct AppendedFile;
extern AppendedFile output_file_made;
extern FILE* resume_file;
extern uint8_t resume_requested;
extern const char* e_option_text;   // the /E value being parsed, as typed

// Output and run switches (with their run-wide copies).
extern uint8_t brief_output, brief_output_default;
extern uint8_t no_board_diagrams, no_board_diagrams_default;
extern uint8_t pause_at_exit, pause_at_exit_default;
extern uint8_t batch_mode;
extern uint8_t win10_console;
extern int trace_print_width;

// /L: solution limit; solution_limit_shown is SOLUTION_LIMIT_NONE until /L is given.
constexpr int SOLUTION_LIMIT_NONE = INT32_MIN;
extern int solution_limit, solution_limit_default, solution_limit_shown;

// search_opts bits set by options; the set-up completes the word.
extern uint32_t search_opts, search_opts_default;
constexpr uint32_t SO_XA = 0x00000008;
constexpr uint32_t SO_WFS = 0x00000080;
constexpr uint32_t SO_MHE_STORE = 0x80000000;
constexpr uint32_t SO_MYE_STORE = 0x40000000;
constexpr uint32_t SO_MHE = 0x20000000;
constexpr uint32_t SO_MYE = 0x10000000;
constexpr uint32_t SO_HAS = 0x08000000;
constexpr uint32_t SO_YAS = 0x04000000;

// /H search hints.
extern uint32_t hint_flags, hint_flags_default;
constexpr uint32_t HINT_HPPA = 0x80000000;
constexpr uint32_t HINT_HMPC = 0x40000000;
constexpr uint32_t HINT_HMPC2 = 0x20000000;
constexpr uint32_t HINT_HPC = 0x10000000;
constexpr uint32_t HINT_YMSPA = 0x08000000;
constexpr uint32_t HINT_YCPA = 0x04000000;
constexpr uint32_t HINT_YWCPA = 0x02000000;
constexpr uint32_t HINT_HRPA = 0x01000000;
constexpr uint32_t HINT_YMPC2 = 0x00800000;
constexpr uint32_t HINT_HCPA = 0x00400000;
constexpr uint32_t HINT_DSQC = 0x00200000;
constexpr uint32_t HINT_NSMT = 0x00100000;
constexpr uint32_t HINT_HHPC = 0x00080000;
constexpr uint32_t HINT_YHPC = 0x00040000;
extern uint16_t hmpc_margin, hmpc_margin_default, hmpc_window, hmpc_window_default;
extern uint16_t hmpc2_margin, hmpc2_margin_default, hmpc2_window, hmpc2_window_default;
extern uint16_t hpc_margin, hpc_margin_default, hpc_window, hpc_window_default;
extern uint16_t ympc2_margin, ympc2_margin_default, ympc2_window, ympc2_window_default;
extern uint16_t dsqc_margin, dsqc_margin_default, dsqc_td, dsqc_td_default;
extern uint16_t hcpa_min_ply, hcpa_min_ply_default;

// /E values.
constexpr uint32_t DEFAULT_MEMORY_RESERVE = 0x10000000;  // 256 MiB
extern uint32_t memory_reserve;     // bytes kept free of the budget
extern char memory_reserve_unit;    // ' ', 'G' or 'M' as given
extern int mhe_bucket_count, mye_bucket_count;
extern uint16_t extra_cook_depth, extra_cook_depth_default;
extern uint16_t variation_check_depth, variation_check_depth_default;  // 0xffff: not given
extern uint8_t pl_enabled, pl_enabled_default;
extern uint8_t no_cook_search, no_cook_search_default;
extern int pyramid_count, rock_count, pit_count;
extern uint8_t square_objects[BOARD_SIZE];
// Given move sequence: entries 1..given_moves_count (entry 0 stays empty).
extern MOVE* given_moves;
extern uint16_t given_moves_capacity, given_moves_count;
// Flags of a given-move pattern: low byte of MOVE.flag ...
constexpr uint16_t GM_ANY_PIECE = 0x0001;
constexpr uint16_t GM_DROP = 0x0004;
constexpr uint16_t GM_ANY_ORIGIN = 0x0008;
constexpr uint16_t GM_VIA_SAME = 0x0010;
constexpr uint16_t GM_ANY_VIA = 0x0020;
constexpr uint16_t GM_SAME = 0x0040;
// ... and its high byte.
constexpr uint16_t GM_OTHER_SIDE = 0x0400;
constexpr uint16_t GM_STAY = 0x0800;
constexpr uint16_t GM_TURN = 0x1000;
constexpr uint16_t GM_NO_PROMOTE = 0x4000;
constexpr uint16_t GM_PROMOTE = 0x8000;
// Square patterns beyond a square: 90+f any rank of file f, 100+r any file of rank r.
constexpr uint8_t GM_FILE_BASE = 90;
constexpr uint8_t GM_RANK_BASE = 100;

// /M escape tables.
extern int mhe_entry_count, mye_entry_count, ye2_entry_count;
extern uint8_t mhe_requested, mye_requested, ye2_requested;

// /T trace.
extern uint16_t trace_level;
extern uint8_t trace_all;

// /X switches.
extern uint8_t continue_on_error;
extern uint8_t show_progress, show_progress_default;
extern uint8_t xo_enabled, xs_enabled, show_lines_before_pruning;
extern int repetition_limit;
extern int repetition_limit_given;  // -1 not given, 0x7fffffff no limit
extern uint16_t probe_depth_limit;
extern uint8_t verbosity, verbosity_default;
extern uint8_t debug_flags;

// ---- pools, nodes, keys ----
constexpr uint32_t PN_INF = 0x3fffffff;  // infinite proof or disproof number

// NODE: 52 bytes. Links are pool indices, 0 meaning none.
struct __attribute__((packed, aligned(4))) NODE {
    uint32_t next;              // first child; the list link while on a free list
    uint32_t sibling;           // next child of the same parent
    union {
        uint32_t phase;         // the node's position while it has one
        uint32_t hash_next;     // chain link while stored in hi_hash / yo_hash
    };
    uint32_t PR_NO;             // proof number
    uint32_t DP_NO;             // disproof number
    uint64_t board_key;         // low word first
    uint32_t hand_key;
    uint16_t depth;             // ply (root 0)
    uint16_t rest_len;          // plies to the end of the proven/disproven line, 0xffff unknown
    uint16_t status;            // NS_* bits
    uint16_t rep_count;         // repetitions along the current run of checks
    MOVE move;                  // the move from the parent
};
static_assert(sizeof(NODE) == 52);
static_assert(alignof(NODE) == 4);
static_assert(offsetof(NODE, next) == 0);
static_assert(offsetof(NODE, sibling) == 4);
static_assert(offsetof(NODE, phase) == 8);
static_assert(offsetof(NODE, hash_next) == 8);
static_assert(offsetof(NODE, PR_NO) == 12);
static_assert(offsetof(NODE, DP_NO) == 16);
static_assert(offsetof(NODE, board_key) == 20);
static_assert(offsetof(NODE, hand_key) == 28);
static_assert(offsetof(NODE, depth) == 32);
static_assert(offsetof(NODE, rest_len) == 34);
static_assert(offsetof(NODE, status) == 36);
static_assert(offsetof(NODE, rep_count) == 38);
static_assert(offsetof(NODE, move) == 40);

// NODE.status bits
constexpr uint16_t NS_DONE = 0x0001;
// A disproof that holds whatever the count (no escape below it is one by the count).
constexpr uint16_t NS_COUNT_FREE = 0x0002;
constexpr uint16_t NS_YO_HASHED = 0x0004;
constexpr uint16_t NS_HI_HASHED = 0x0008;
// How many plies up a disproof rests on the line above it (7: all the way):
// such a disproof is not shared with other positions.
constexpr uint16_t NS_LINE_TIE = 0x0070;
constexpr uint16_t NS_OFF_SEQUENCE = 0x0080;
constexpr uint16_t NS_EXCLUDED = 0x0100;
constexpr uint16_t NS_TRANSPOSED = 0x0200;
constexpr uint16_t NS_LINKED = 0x0400;
constexpr uint16_t NS_SETTLED = 0x0800;
constexpr uint16_t NS_LOOP = 0x1000;
constexpr uint16_t NS_NULL = 0x2000;
constexpr uint16_t NS_DISPROVEN = 0x4000;
constexpr uint16_t NS_PROVEN = 0x8000;
constexpr uint16_t NS_TABLE_BITS = NS_HI_HASHED | NS_YO_HASHED;
constexpr uint16_t NS_VERDICT_KEEP = NS_LOOP | NS_TABLE_BITS;  // bits a verdict code keeps

// Verdict codes given at classification
constexpr uint16_t NS_MATE = 0x8800;
constexpr uint16_t NS_ESCAPE = 0x4800;
constexpr uint16_t NS_HOLD = 0x1800;
constexpr uint16_t NS_OUT_OF_SEQUENCE = 0x0880;
constexpr uint16_t NS_FAILED_MATE = 0x2800;
constexpr uint16_t NS_SHORT_MATE = 0x8900;

// Gives a node a verdict code with its values: (0, PN_INF) and rest_len 0 for the
// mates, (PN_INF, 0) and rest_len 0 for an escape, (0, 0) with rest_len kept otherwise.
// The old status keeps the bits in keep (NS_VERDICT_KEEP, or NS_TABLE_BITS for the
// holds of the # and S# nodes).
inline void give_verdict(NODE* ndp, uint16_t code, uint16_t keep = NS_VERDICT_KEEP) {
    ndp->status = static_cast<uint16_t>((ndp->status & keep) | code);
    if (code & NS_PROVEN) {
        ndp->PR_NO = 0, ndp->DP_NO = PN_INF, ndp->rest_len = 0;
    } else if (code & NS_DISPROVEN) {
        ndp->PR_NO = PN_INF, ndp->DP_NO = 0, ndp->rest_len = 0;
    } else {
        ndp->PR_NO = 0, ndp->DP_NO = 0;
    }
}

inline bool node_proven(const NODE* ndp) { return ndp->PR_NO == 0 && ndp->DP_NO == PN_INF; }
inline bool node_disproven(const NODE* ndp) { return ndp->PR_NO == PN_INF && ndp->DP_NO == 0; }
inline bool node_set_aside(const NODE* ndp) { return ndp->PR_NO == 0 && ndp->DP_NO == 0; }
// The same position keys (a position's ply and repetition count aside).
inline bool same_keys(const NODE* a, const NODE* b) { return a->board_key == b->board_key && a->hand_key == b->hand_key; }
inline bool same_keys(const NODE* n, const PHASE* p) { return n->board_key == p->board_key && n->hand_key == p->hand_key; }

// Move class of a child: low four bits of the flag word's high byte.
inline int move_class(const NODE* ndp) { return (ndp->move.flag >> MV_CLASS_SHIFT) & 0x0f; }

// Pools. Both live in address space reserved once; index i is record i of its
// pool, index 0 is never handed out.
constexpr uint32_t PHASE_BLOCK = 10000;
constexpr uint32_t NODE_BLOCK = 100000;
constexpr uint64_t PHASE_BLOCK_BYTES = uint64_t{PHASE_BLOCK} * sizeof(PHASE);  // 3,720,000
constexpr uint64_t NODE_BLOCK_BYTES = uint64_t{NODE_BLOCK} * sizeof(NODE);     // 5,200,000
static_assert(PHASE_BLOCK_BYTES == 3720000 && NODE_BLOCK_BYTES == 5200000);

extern PHASE* phase_pool_base;
extern NODE* node_pool_base;

inline PHASE* phase_at(uint32_t i) { return i ? phase_pool_base + i : nullptr; }
inline uint32_t phase_index(const PHASE* p) { return p ? static_cast<uint32_t>(p - phase_pool_base) : 0; }
inline NODE* node_at(uint32_t i) { return i ? node_pool_base + i : nullptr; }
inline uint32_t node_index(const NODE* p) { return p ? static_cast<uint32_t>(p - node_pool_base) : 0; }

extern uint64_t memory_limit;     // byte budget of both pools and the escape tables
extern uint32_t phase_blocks;     // blocks of PHASE_BLOCK positions allocated
extern uint32_t node_blocks;      // blocks of NODE_BLOCK nodes allocated
extern uint32_t phase_free;       // free positions, linked through next
extern uint32_t node_free;        // free nodes, linked through next
extern uint32_t node_free_hashed; // released solved nodes still stored in a node table
extern uint32_t node_free_backup; // copies of solved entries set aside by the table sweeps
// Set by alloc_node when the node pool is running out for good under #, S# or a
// devil stipulation; the search then runs run_node_recovery at its next safe point.
extern bool node_recovery_due;

// Zobrist key tables, filled per problem by init_hash_keys.
extern uint64_t (*hi_board_keys)[PC_COUNT];  // [square][code]: attacker pieces
extern uint64_t (*yo_board_keys)[PC_COUNT];  // [square][code]: defender and neutral pieces
extern uint32_t* hand_keys[PC_COUNT];        // [code][count]; codes 33-48 count 0 only
extern uint32_t* ply_keys;                   // [ply], devil stipulations only
extern uint32_t wfs_key;

// Node tables: chains of stored nodes through hash_next. They start with
// NODE_TABLE_SIZE heads and grow with the node pool (core/pools).
constexpr uint32_t NODE_TABLE_SIZE = 1u << 21;
extern uint32_t node_table_mask;  // heads - 1
extern uint32_t* hi_hash;         // attacker-to-move nodes
extern uint32_t* yo_hash;         // defender-to-move nodes

// ---- console, host, program ----
constexpr const char PROGRAM_NAME[] = "zorp";  // the "%s: " head of messages

// ---- problem reader and set-up ----
constexpr int INPUT_LINE_SIZE = 1024;     // line buffer of the readers, terminator included
constexpr int PROBLEM_TITLE_SIZE = 256;   // title of at most 255 bytes
extern char input_line[INPUT_LINE_SIZE];  // the line being read; error columns count from its start
extern PHASE work_phase;                  // the problem being read or edited
extern char problem_title[PROBLEM_TITLE_SIZE];

extern int16_t all_pc_count[HAND_SIZE];  // pieces per base code in the problem, both sides

// Problem set-up: counts, per-ply areas and the values the searches start from.
// Every per-ply area has (size count) + ply_headroom entries.
constexpr int ply_headroom = 30;
extern int16_t hi_royal_count, yo_royal_count;  // royal pieces of each side on the board
// Royal pieces each side can own (board, royal pieces in hand, promotions into royals).
extern int16_t hi_royal_total, yo_royal_total;
// Pieces per base code, board and hands: attacker; defender (neutral pieces here).
extern int16_t hi_pc_count[HAND_SIZE], yo_pc_count[HAND_SIZE];
extern uint32_t imitator_pretest;   // bit 31: an Imitator under otherwise plain rules
extern uint16_t target_moves;       // move count of the search in hand
extern uint32_t ply_area_size;      // entries of each per-ply area
extern PHASE** phase_stack;         // position at each ply of the current line
extern NODE** node_stack;           // node at each ply of the current line
extern NODE* ndp_root;              // root of the search tree
extern MOVE* last_line_moves;       // moves of the last searched line, per ply
extern PHASE last_mate_phase;       // final position of the last mate found
extern char* mate_text;             // notation of the last mate, mate_text_size bytes
extern uint32_t mate_text_size;
extern uint32_t* pn_threshold;      // df-pn thresholds per ply
extern uint32_t* dn_threshold;
extern uint16_t escape_age_limit;   // escape entries with rest_len below it may be reused

// Borrowed powers of one Orphan or Friend.
constexpr int MAX_ATTACK_PC = 10;
struct ATTACK_ENTRY {
    uint8_t pos;                 // square, NOP for an entry not in use
    int8_t n_pcs;                // codes in pcs
    uint8_t pcs[MAX_ATTACK_PC];  // borrowed codes in the order added, 0xff after the last
};
static_assert(sizeof(ATTACK_ENTRY) == 12);
// Per ply (position depth): the entries of the side's Orphans and Friends.
extern ATTACK_ENTRY** hi_orphan;
extern ATTACK_ENTRY** yo_orphan;
extern ATTACK_ENTRY** hi_friend;
extern ATTACK_ENTRY** yo_friend;
// Per ply, under 天竺: the codes checking the side's royal, 0xff-terminated.
extern uint8_t (*hi_tenjiku_powers)[10];
extern uint8_t (*yo_tenjiku_powers)[10];

// ---- position analysis: check analysis, check tests, power maps ----
constexpr int MAX_CHECK_POS = 8;  // checking pieces recorded per side under Madrasi

extern uint64_t analysis_count;    // op_analyze_position calls (and the Isardam check tests)
extern uint64_t check_test_count;  // op_test_checks calls
extern int hi_piece_count;         // attacker non-royal pieces of the last analysis (-1: read count_hi_pieces)

// Squares of the pieces found giving check under Madrasi, per side, with their counts.
extern uint8_t side_check_pos[2][MAX_CHECK_POS];
extern int side_check_pos_idx[2];
inline constexpr auto& hi_check_pos = side_check_pos[0];
inline constexpr auto& yo_check_pos = side_check_pos[1];
inline constexpr auto& hi_check_pos_idx = side_check_pos_idx[0];
inline constexpr auto& yo_check_pos_idx = side_check_pos_idx[1];
// ---- search: driver, df-pn, in-sequence and escape tables, progress ----

// One entry of the in-sequence tables and of the escape tables MHE and MYE.
struct __attribute__((packed, aligned(4))) HASH_POS {
    uint32_t next;              // chain link, free-list link while unused (index, 0 none)
    uint64_t board_key;         // low word first
    uint32_t hand_key;
    uint16_t rest_len;          // escape tables: moves left when stored or last raised
    uint8_t ref_count;          // escape tables: hits, 1..255; 0 while free
    uint8_t tag;                // to-square of the last move; in-sequence: | 0x80 for a retraction
};
static_assert(sizeof(HASH_POS) == 20);
static_assert(offsetof(HASH_POS, board_key) == 4);
static_assert(offsetof(HASH_POS, hand_key) == 12);
static_assert(offsetof(HASH_POS, rest_len) == 16);
static_assert(offsetof(HASH_POS, ref_count) == 18);
static_assert(offsetof(HASH_POS, tag) == 19);

// All entries live in one reserved area; index 0 is never handed out.
extern HASH_POS* hash_pos_base;
inline HASH_POS* hash_pos_at(uint32_t i) { return i ? hash_pos_base + i : nullptr; }
inline uint32_t hash_pos_index(const HASH_POS* p) { return p ? static_cast<uint32_t>(p - hash_pos_base) : 0; }

constexpr uint32_t SPH_SIZE = 4096;
constexpr uint32_t SPH_MASK = SPH_SIZE - 1;
constexpr uint32_t SPH_BLOCK = 1000;          // in-sequence entries per block
constexpr uint32_t ESCAPE_BLOCK = 1000000;    // escape entries per block
extern uint32_t hi_sph[SPH_SIZE];             // positions reached by attacker moves on the line
extern uint32_t yo_sph[SPH_SIZE];             // ... by defender moves
extern uint32_t hash_pos_free;                // free in-sequence entries
extern uint32_t* mhe_buckets;                 // mhe_bucket_count chain heads
extern uint32_t* mye_buckets;
extern uint32_t mhe_free, mye_free;           // free escape entries
extern uint32_t mhe_ref_hist[257];            // escape entries per ref_count value
extern uint32_t mye_ref_hist[257];

// Counters of the search.
extern int phase_count, phase_count_millions;              // positions of this pass
extern int total_phase_count, total_phase_count_millions;  // of the finished passes
extern uint32_t node_visits;                               // df-pn node visits
extern int progress_next, progress_interval;               // next progress tick and its step
extern int64_t elapsed_time;                               // seconds spent on the problem
extern int progress_display_count;                         // ticks since the last line display
extern uint8_t show_line_once, show_mate_once;             // 0xff: keys C / M pressed
extern int solution_count;                                 // solutions found
extern int pass_count;                                     // cooks of the verification pass
extern bool cook_search_cut;                               // the cook search stopped at solution_limit
extern uint16_t solution_depth;                            // the deepest ply of the pruned proof tree
extern int64_t last_stats_time;                            // elapsed_time at the last statistics line
extern uint64_t hmpc_fail_count, hmpc2_fail_count, hpc_fail_count, dsqc_fail_count,
    hhpc_fail_count, yhpc_cut_count;                       // hint effects

// ---- move generation ----

// 0xff while the attacker's moves need not give check (set by the searches).
extern uint8_t non_check_flag;
// 0xff while a child position is analysed (the Orphan and Friend members read it).
extern uint8_t child_analysis_flag;

// ---- help and series searches, width-first search ----
extern uint8_t short_search_flag;  // 0xff while a search at a shortened move count runs
extern uint16_t full_move_limit;   // the problem's move count while a shortened search runs, else 0
extern uint16_t wfs_depth;         // width-first search: ply of the level being built
extern uint64_t ympc2_fail_count;  // YMPC2 prunes (counted, not reported)
