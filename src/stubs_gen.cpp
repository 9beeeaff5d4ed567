// TEMPORARY: minimal stand-ins for the make-move, analysis and set-up modules
// (plain rules, the leap, step, ride and lion-hopper kinds), so that generation
// can be tested before those branches are merged. Deleted at the merge.
#include "dispatch.h"
#include "movetab.h"
#include "piece.h"
#include "stubs_gen.h"

uint8_t child_analysis_flag = 0;
uint32_t imitator_pretest = 0;
int16_t hi_royal_count = 0, yo_royal_count = 0;

namespace {

bool is_royal(uint8_t b) { return piece_attr(b & BB_PC) & B_PA_ROYAL; }

// Dead squares and two pawns on a file.
template <Side S>
bool placement_fails(const PHASE* php, const MOVE* mv) {
    constexpr int side = SideTraits<S>::index;
    int code = (mv->flag & MV_PROMOTE) ? promoted_code(mv->pc) : mv->pc;
    uint32_t attr = piece_attr(code);
    if ((attr & B_PA_DEAD_SQ) && side_dead_tbl[side][code] && !side_dead_tbl[side][code][mv->to]) return true;
    if ((attr & B_PA_NO_TWO) && (mv->from == NOP || mv->from / 9 != mv->to / 9)) {
        int base = mv->to - mv->to % 9;
        for (int r = 0; r < 9; ++r) {
            uint8_t b = php->board[base + r];
            if (base + r != mv->from && (b & SideTraits<S>::own_bit) && (b & BB_PC) == code) return true;
        }
    }
    return false;
}

template <Side S>
void check_found(PHASE* php, uint8_t kind) {
    php->chk |= SideTraits<S>::enemy_checked_bit | kind;
}

template <Side S>
bool enemy_royal_on(const PHASE* php, int sq) {
    uint8_t b = php->board[sq];
    return (b & SideTraits<S>::enemy_bit) && is_royal(b);
}

bool open(uint8_t b) { return b == 0 || b == PC_PT; }

template <Side S>
int leap_role(PHASE* php, int sq, int kind) {
    for (const uint8_t* t = side_leap_tbl[SideTraits<S>::index][kind][sq]; *t != 0xff; ++t)
        if (*t != sq && enemy_royal_on<S>(php, *t)) check_found<S>(php, CHK_LEAP);
    return 0;
}

template <Side S>
int step_role(PHASE* php, int sq, int kind) {
    for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][kind][sq]; *r; ++r) {
        const uint8_t* q = *r;
        if (*q == 0xff) continue;
        while (q[1] != 0xff && open(php->board[*q])) ++q;
        if (q[1] != 0xff || !enemy_royal_on<S>(php, *q)) continue;
        check_found<S>(php, CHK_LINE);
        for (const uint8_t* m = *r; m != q; ++m) php->sq_flags[*m] |= SideTraits<S>::check_line_bit;
    }
    return 0;
}

// Rides, and with Hop the pao-type kinds that attack beyond a first hurdle.
template <Side S, bool Hop>
int ride_role(PHASE* php, int sq, int kind) {
    for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][kind][sq]; *r; ++r) {
        const uint8_t* q = *r;
        while (*q != 0xff && open(php->board[*q])) ++q;
        if (Hop) {
            if (*q == 0xff || php->board[*q] == PC_RK) continue;
            ++q;
            while (*q != 0xff && open(php->board[*q])) ++q;
        }
        if (*q == 0xff || !enemy_royal_on<S>(php, *q)) continue;
        check_found<S>(php, CHK_LINE);
        for (const uint8_t* m = *r; m != q; ++m) php->sq_flags[*m] |= SideTraits<S>::check_line_bit;
    }
    return 0;
}

}  // namespace

template <Side S>
int make_move(PHASE* parent, MOVE* mv, PHASE* child) {
    mv->reloc = mv->via_reloc = NOP;
    bool placed = piece_attr(mv->pc) & (B_PA_DEAD_SQ | B_PA_NO_TWO | B_PA_NO_THREE);
    if (mv->from == NOP) {
        if (placed && placement_fails<S>(parent, mv)) return -1;
        begin_child_phase(child, parent);
        mv->cap = mv->via_cap = NO_PIECE;
        uint8_t side = (piece_attr(mv->pc) & B_PA_NEUTRAL) ? BB_NEUTRAL : SideTraits<S>::own_bit;
        child->board[mv->to] = static_cast<uint8_t>(mv->pc | side);
        --SideTraits<S>::hand(child)[mv->pc];
    } else {
        if (placed && dispatch.op_is_mover_kept(parent, mv) == 1 && placement_fails<S>(parent, mv)) return -1;
        begin_child_phase(child, parent);
        mv->cap = mv->via_cap = NO_PIECE;
        MakeOp apply = S == Side::Hi ? dispatch.op_apply_hi_move : dispatch.op_apply_yo_move;
        if (apply(parent, mv, child)) return -1;
    }
    if (!(parent->phase_flags & PF_RETRO) && mv->to == parent->move.to) mv->flag |= MV_SAME;
    finish_child_phase(child, *mv, S == Side::Hi ? Derivation::HiMove : Derivation::YoMove, NOP);
    return 0;
}

template <Side S, bool Child>
int apply_plain(PHASE* parent, MOVE* mv, PHASE* child) {
    int16_t* hand = SideTraits<S>::hand(child);
    uint8_t mover = parent->board[mv->from];
    uint8_t victim = parent->board[mv->to];
    bool captures = mv->to != mv->from && (victim & SideTraits<S>::enemy_bit);
    if ((captures || mv->via != NOP) && (parent->phase_flags & PF_NO_CAPTURE)) return -1;
    if (captures) {
        mv->cap = victim & BB_PC;
        if (piece_attr(mv->cap) & B_PA_HAND) ++hand[mv->cap & BB_BASE];
    }
    if (mv->via != NOP) {
        mv->via_cap = parent->board[mv->via] & BB_PC;
        if (piece_attr(mv->via_cap) & B_PA_HAND) ++hand[mv->via_cap & BB_BASE];
        child->board[mv->via] = 0;
    }
    child->board[mv->from] = 0;
    child->board[mv->to] = (mv->flag & MV_PROMOTE) ? static_cast<uint8_t>(mover | BB_PROMOTED) : mover;
    return 0;
}

int is_mover_kept_always(const PHASE*, const MOVE*) { return 1; }

int analyze_position(PHASE* php) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        if (!(b & BB_NEUTRAL)) continue;
        int code = b & BB_PC;
        php->eff_board[sq] = static_cast<uint8_t>(code);
        if (is_royal(b)) {
            if (b & BB_HI) php->hi_ou_pos = static_cast<uint8_t>(sq);
            if (b & BB_YO) php->yo_ou_pos = static_cast<uint8_t>(sq);
        }
        const PIECE_INFO& info = PIECE(code);
        if (b & BB_HI) {
            info.analyze_hi_leaper(php, sq, code);
            info.analyze_hi_rider(php, sq, code);
        }
        if (b & BB_YO) {
            info.analyze_yo_leaper(php, sq, code);
            info.analyze_yo_rider(php, sq, code);
        }
    }
    return 0;
}

int analyze_hi_leap(PHASE* php, int sq, int kind) { return leap_role<Side::Hi>(php, sq, kind); }
int analyze_yo_leap(PHASE* php, int sq, int kind) { return leap_role<Side::Yo>(php, sq, kind); }
int analyze_hi_leap_cond(PHASE* php, int sq, int kind) { return leap_role<Side::Hi>(php, sq, kind); }
int analyze_yo_leap_cond(PHASE* php, int sq, int kind) { return leap_role<Side::Yo>(php, sq, kind); }
int analyze_hi_step(PHASE* php, int sq, int kind) { return step_role<Side::Hi>(php, sq, kind); }
int analyze_yo_step(PHASE* php, int sq, int kind) { return step_role<Side::Yo>(php, sq, kind); }
int analyze_hi_ride(PHASE* php, int sq, int kind) { return ride_role<Side::Hi, false>(php, sq, kind); }
int analyze_yo_ride(PHASE* php, int sq, int kind) { return ride_role<Side::Yo, false>(php, sq, kind); }
int analyze_hi_ride_cond(PHASE* php, int sq, int kind) { return ride_role<Side::Hi, false>(php, sq, kind); }
int analyze_yo_ride_cond(PHASE* php, int sq, int kind) { return ride_role<Side::Yo, false>(php, sq, kind); }
int analyze_hi_pao(PHASE* php, int sq, int kind) { return ride_role<Side::Hi, true>(php, sq, kind); }
int analyze_yo_pao(PHASE* php, int sq, int kind) { return ride_role<Side::Yo, true>(php, sq, kind); }
int analyze_none(PHASE*, int, int) { return 0; }

void count_royals(PHASE* php) {
    hi_royal_count = yo_royal_count = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        if (!is_royal(b)) continue;
        if (b & BB_HI) ++hi_royal_count;
        if (b & BB_YO) ++yo_royal_count;
    }
}

template int make_move<Side::Hi>(PHASE*, MOVE*, PHASE*);
template int make_move<Side::Yo>(PHASE*, MOVE*, PHASE*);
template int apply_plain<Side::Hi, true>(PHASE*, MOVE*, PHASE*);
template int apply_plain<Side::Yo, true>(PHASE*, MOVE*, PHASE*);
