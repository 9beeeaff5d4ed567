// TEMPORARY: minimal stand-ins for the modules declared in stubs_scans.h (plain
// make-move chains with Messigny exchanges, dead-square and two-pawn placement,
// a check test for the standard pieces, the royal counts), so that the scans,
// trials and replay can be built and tested. Deleted when those branches are merged.
#include "stubs_scans.h"

#include "dispatch.h"
#include "movetab.h"
#include "piece.h"
#include "arrange.h"

// Makes moves on a child position, finds the checks in a position and counts royals. make_trial
// and make_move share make_plain, which asks placement_of before it touches the child. A trial
// gets just the fields that a check test needs, while a real move is completed by
// finish_child_phase. test_checks and analyze_position both clear the check bits and then run
// checks_by once for each side, which adds its findings to them. The drop-mate test joins the two
// halves through the dispatch table.
uint64_t trial_move_count = 0;
uint64_t made_move_count = 0;

ATTACK_ENTRY** hi_orphan = nullptr;
ATTACK_ENTRY** yo_orphan = nullptr;
ATTACK_ENTRY** hi_friend = nullptr;
ATTACK_ENTRY** yo_friend = nullptr;
uint8_t (*hi_tenjiku_powers)[10] = nullptr;
uint8_t (*yo_tenjiku_powers)[10] = nullptr;

uint8_t non_check_flag = 0;

namespace {

// Returns 0 if allowed, 1 for a dead square and -1 for a second piece of the kind on the file.
// Nine consecutive squares form a file, so target 31 scans 27 to 35. The excluded square is
// skipped so that a piece moving along its file does not count against itself, and target because
// its occupant is replaced. Codes are compared with the promotion bit, so a promoted piece does
// not block an unpromoted one.
template <Side S>
int placement_of(const PHASE* php, int pc, uint8_t bits, int excluded, int target) {
    const uint8_t* dead = side_dead_tbl[SideTraits<S>::index][pc];
    uint32_t attr = piece_attr(pc);
    if ((attr & B_PA_DEAD_SQ) && dead && dead[target] == 0) return 1;
    if (attr & B_PA_NO_TWO) {
        int file0 = (target / 9) * 9;
        for (int s = file0; s < file0 + 9; ++s)
            if (s != excluded && s != target && (php->board[s] & BB_PC) == pc && (php->board[s] & bits))
                return -1;
    }
    return 0;
}

// Besides filling child, this writes reloc, via_reloc, cap and via_cap into mv. A refused move
// returns -1 with child untouched, yet is already counted.
template <Side S, bool Child>
int make_plain(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    ++(Child ? made_move_count : trial_move_count);
    mv->reloc = mv->via_reloc = NOP;
    // The placement rules apply to what will stand on the target, so a promoting move is tested
    // under its promoted code.
    int kind = (mv->flag & MV_PROMOTE) ? promoted_code(mv->pc) : mv->pc;
    uint8_t bits = (piece_attr(mv->pc) & B_PA_NEUTRAL) ? BB_NEUTRAL : T::own_bit;
    if ((piece_attr(kind) & PLACEMENT_ATTRS) && placement_of<S>(parent, kind, bits, mv->from, mv->to)) return -1;
    // Only changed squares and hands are written after this call, so it must leave the parent's
    // position in child.
    begin_child_phase(child, parent);
    mv->cap = mv->via_cap = NO_PIECE;
    if (mv->from == NOP) {
        child->board[mv->to] = static_cast<uint8_t>(mv->pc | bits);
        // The hand must hold the piece; the count is not tested here.
        --T::hand(child)[mv->pc];
    } else if (mv->flag & MV_SWAP) {
        // Both squares are read from parent, so the first write cannot spoil the second.
        child->board[mv->to] = parent->board[mv->from];
        child->board[mv->from] = parent->board[mv->to];
    } else {
        if (mv->via != NOP) {
            uint8_t v = parent->board[mv->via];
            if (v & T::enemy_bit) {
                mv->via_cap = v & BB_PC;
                // BB_BASE drops the promotion: a captured promoted piece enters the hand as its
                // base kind.
                if (piece_attr(mv->via_cap) & B_PA_HAND) ++T::hand(child)[mv->via_cap & BB_BASE];
            }
            child->board[mv->via] = 0;
        }
        // A move may end where it began after passing over via. A neutral piece also carries the
        // enemy bit, so without this test it would capture itself.
        if (mv->to != mv->from) {
            uint8_t victim = parent->board[mv->to];
            if (victim & T::enemy_bit) {
                mv->cap = victim & BB_PC;
                if (piece_attr(mv->cap) & B_PA_HAND) ++T::hand(child)[mv->cap & BB_BASE];
            }
            child->board[mv->from] = 0;
            child->board[mv->to] = parent->board[mv->from];
        }
        if (mv->flag & MV_PROMOTE) child->board[mv->to] |= BB_PROMOTED;
    }
    if constexpr (Child) {
        finish_child_phase(child, *mv, S == Side::Hi ? Derivation::HiMove : Derivation::YoMove, NOP);
    } else {
        // The check bits are only cleared here; a caller that needs them must run a check test on
        // the trial.
        child->move = *mv;
        child->phase_flags = 0;
        child->chk = 0;
        std::memset(child->sq_flags, 0, BOARD_SIZE);
        std::memcpy(child->eff_board, child->board, BOARD_SIZE);
    }
    return 0;
}

bool is_royal_of(uint8_t b, uint8_t side_bit) {
    return (b & side_bit) && (piece_attr(b & BB_PC) & B_PA_ROYAL);
}

// Checks given by the pieces of one side: leaps and unblocked rides onto the
// other side's royal; the squares of a ride check are marked.
void checks_by(PHASE* php, int side, bool mark) {
    uint8_t own = side == SIDE_HI ? BB_HI : BB_YO;
    uint8_t enemy = side == SIDE_HI ? BB_YO : BB_HI;
    uint8_t checked = side == SIDE_HI ? CHK_YO_CHECKED : CHK_HI_CHECKED;
    uint8_t line_mark = side == SIDE_HI ? SQ_HI_CHECK : SQ_YO_CHECK;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & own)) continue;
        int pc = b & BB_PC;
        uint8_t** leaps = side_leap_tbl[side][pc];
        uint8_t*** rides = side_ride_tbl[side][pc];
        uint32_t mk = piece_info[pc] ? piece_info[pc]->mk : 0;
        // Leaps and rides are tested separately, so a piece with both can set CHK_LEAP and
        // CHK_LINE.
        if (leaps && (mk & B_MK_LEAP))
            for (const uint8_t* t = leaps[s]; *t != 0xff; ++t)
                if (is_royal_of(php->board[*t], enemy)) php->chk |= checked | CHK_LEAP;
        if (!rides || !(mk & B_MK_RIDE)) continue;
        for (uint8_t** ray = rides[s]; *ray; ++ray)
            for (const uint8_t* t = *ray; *t != 0xff; ++t) {
                uint8_t v = php->board[*t];
                // A ray passes over empty squares and PC_PT, and stops at the first other piece,
                // royal or not.
                if (v == 0 || v == PC_PT) continue;
                if (is_royal_of(v, enemy)) {
                    php->chk |= checked | CHK_LINE;
                    // Marks the squares between checker and royal, both ends left out. For a ray
                    // 10, 11, 12 with the royal on 12, these are 10 and 11; for an adjacent royal
                    // there are none.
                    if (mark)
                        for (const uint8_t* u = *ray; u != t; ++u) php->sq_flags[*u] |= line_mark;
                }
                break;
            }
    }
}

}  // namespace

template <Side S>
int make_trial(PHASE* parent, MOVE* mv, PHASE* child) {
    return make_plain<S, false>(parent, mv, child);
}
template <Side S>
int make_move(PHASE* parent, MOVE* mv, PHASE* child) {
    return make_plain<S, true>(parent, mv, child);
}
template int make_trial<Side::Hi>(PHASE*, MOVE*, PHASE*);
template int make_trial<Side::Yo>(PHASE*, MOVE*, PHASE*);
template int make_move<Side::Hi>(PHASE*, MOVE*, PHASE*);
template int make_move<Side::Yo>(PHASE*, MOVE*, PHASE*);

template <Side S>
int test_placement(const PHASE* php, int pc, uint8_t bits, int excluded, int target) {
    return placement_of<S>(php, pc, bits, excluded, target);
}
// The restored piece belongs to the side opposite the mover, so that side's dead squares and bit
// are used. The mover's from square is left out of the file scan.
template <Side S>
int test_retraction_placement(const PHASE* php, const MOVE* mv) {
    constexpr Side O = SideTraits<S>::other;
    uint8_t bits = (piece_attr(mv->cap) & B_PA_NEUTRAL) ? BB_NEUTRAL : SideTraits<O>::own_bit;
    return placement_of<O>(php, mv->cap, bits, mv->from, mv->to);
}
template int test_placement<Side::Hi>(const PHASE*, int, uint8_t, int, int);
template int test_placement<Side::Yo>(const PHASE*, int, uint8_t, int, int);
template int test_retraction_placement<Side::Hi>(const PHASE*, const MOVE*);
template int test_retraction_placement<Side::Yo>(const PHASE*, const MOVE*);

// Leaves sq_flags and the royal positions alone, unlike analyze_position.
int test_checks(PHASE* php) {
    php->chk = 0;
    checks_by(php, SIDE_HI, false);
    checks_by(php, SIDE_YO, false);
    return 0;
}

// With several royals on a side, the last in square order is kept; with none, the stored position
// stays as it was.
int analyze_position(PHASE* php) {
    php->chk = 0;
    std::memset(php->sq_flags, 0, BOARD_SIZE);
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (is_royal_of(php->board[s], BB_HI)) php->hi_ou_pos = static_cast<uint8_t>(s);
        if (is_royal_of(php->board[s], BB_YO)) php->yo_ou_pos = static_cast<uint8_t>(s);
    }
    checks_by(php, SIDE_HI, true);
    checks_by(php, SIDE_YO, true);
    return 0;
}

int analyze_pieces(PHASE*) { return 0; }

void count_board_royals(const PHASE* php) {
    hi_royal_total = yo_royal_total = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        // Squares without a side bit are skipped. A neutral royal counts once for each side.
        if (!(b & BB_NEUTRAL) || !(piece_attr(b & BB_PC) & B_PA_ROYAL)) continue;
        if (b & BB_HI) ++hi_royal_total;
        if (b & BB_YO) ++yo_royal_total;
    }
}

// Royals in hand are added only under SC_MULTI_KING, and only for codes PC_F1 to PC_F9 that can be
// held.
void count_royals(const PHASE* php) {
    count_board_royals(php);
    if (!(scond_flags & SC_MULTI_KING)) return;
    for (int pc = PC_F1; pc <= PC_F9; ++pc)
        if ((piece_attr(pc) & B_PA_ROYAL) && (piece_attr(pc) & B_PA_HAND)) {
            hi_royal_total = static_cast<int16_t>(hi_royal_total + php->hi_hand[pc]);
            yo_royal_total = static_cast<int16_t>(yo_royal_total + php->yo_hand[pc]);
        }
}

int is_hi_perpetual_check(const PHASE*) { return 0; }
int is_yo_perpetual_check(const PHASE*) { return 0; }

namespace {
// Here 1 means playable, the reverse of the make operations, where 0 is success. The drop is made
// on a local position, so parent stays as it is, but the make operation may write to mv. The check
// test runs only if the move was made.
template <Side S>
int drop_mate_legal(PHASE* parent, MOVE* mv) {
    PHASE scratch;
    MakeOp make = S == Side::Hi ? dispatch.op_make_hi_trial : dispatch.op_make_yo_trial;
    if (make(parent, mv, &scratch) || dispatch.op_test_checks(&scratch)) return 0;
    return (scratch.chk & SideTraits<S>::checked_bit) ? 0 : 1;
}
}  // namespace

int test_hi_drop_mate(PHASE* parent, MOVE* mv) { return drop_mate_legal<Side::Hi>(parent, mv); }
int test_yo_drop_mate(PHASE* parent, MOVE* mv) { return drop_mate_legal<Side::Yo>(parent, mv); }
