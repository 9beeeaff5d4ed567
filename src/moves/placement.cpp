// Placement rules and the take-back of a move.
#include "moves/placement.h"

#include "core/dispatch_table.h"
#include "moves/keys.h"
#include "moves/side_tables.h"
#include "problem/validation.h"

namespace {

// Pieces sharing a side bit with `bits` and of family `family` on the file of
// target, other than on excluded and on target itself (the piece there, if
// any, is captured or leaving). Counts up to limit.
int count_on_file(const PHASE* php, int family, uint8_t bits, int excluded, int target, int limit) {
    int n = 0;
    int first = target - target % 9;
    for (int sq = first; sq < first + 9; ++sq) {
        if (sq == excluded || sq == target) continue;
        uint8_t b = php->board[sq];
        if (!(b & bits)) continue;
        if (piece_family(b & BB_PC) == family && ++n >= limit) break;
    }
    return n;
}

// The two- and three-of-a-family rules for code pc landing on target.
int test_file_rules(const PHASE* php, int pc, uint32_t attr, uint8_t bits, int excluded, int target) {
    if (!(attr & (B_PA_NO_TWO | B_PA_NO_THREE))) return 0;
    int n = count_on_file(php, piece_family(pc), bits, excluded, target, 2);
    if ((attr & B_PA_NO_TWO) && n >= 1) return -1;
    if ((attr & B_PA_NO_THREE) && n >= 2) return 1;
    return 0;
}

template <Side S>
uint8_t piece_bits(int pc) {
    return (PIECE(pc).attr & B_PA_NEUTRAL) ? BB_NEUTRAL : SideTraits<S>::own_bit;
}

}  // namespace

template <Side S>
int test_placement(const PHASE* php, int pc, uint8_t bits, int excluded, int target) {
    // Under Take&Make and Rifle a capturer does not stay on target.
    if ((fcond_flags & (FC_TAKE_MAKE_FAMILY | FC_RIFLE)) && (php->board[target] & BB_NEUTRAL)) return 0;
    uint32_t attr = PIECE(pc).attr;
    if (attr & B_PA_DEAD_SQ) {
        const uint8_t* dead = dead_table<S>(pc);
        if (dead && dead[target] == 0) return 1;
    }
    return test_file_rules(php, pc, attr, bits, excluded, target);
}

template <Side S>
int test_move_placement(const PHASE* php, const MOVE* mv) {
    int pc = (mv->flag & MV_PROMOTE) ? promoted_code(mv->pc) : mv->pc;
    return test_placement<S>(php, pc, piece_bits<S>(mv->pc), mv->from, mv->to);
}

template <Side S>
int test_square_placement(const PHASE* php, int sq, int target) {
    int pc = php->board[sq] & BB_PC;
    return test_placement<S>(php, pc, piece_bits<S>(pc), sq, target);
}

template <Side S>
int test_square_placement_base(const PHASE* php, int sq, int target) {
    int pc = php->board[sq] & BB_BASE;
    return test_placement<S>(php, pc, piece_bits<S>(pc), sq, target);
}

template <Side S>
int test_recoloured_placement(const PHASE* php, const MOVE* mv) {
    using T = SideTraits<S>;
    if (mv->flag & MV_PROMOTE) return 0;
    int pc = mv->pc;
    // Capturing the other side's piece of the same code keeps the file's count.
    if ((PIECE(pc).attr & (B_PA_NO_TWO | B_PA_NO_THREE)) && php->board[mv->to] == (T::enemy_bit | pc))
        return 0;
    return test_placement<T::other>(php, pc, T::enemy_bit, mv->from, mv->to);
}

template <Side S>
int test_retraction_placement(const PHASE* php, const MOVE* mv) {
    using T = SideTraits<S>;
    int pc = mv->cap;
    uint32_t attr = PIECE(pc).attr;
    if (attr & B_PA_DEAD_SQ) {
        const uint8_t* dead = dead_table<T::other>(pc);
        if (dead && dead[mv->to] == 0) return 1;
    }
    uint8_t bits = (attr & B_PA_NEUTRAL) ? BB_NEUTRAL : T::enemy_bit;
    return test_file_rules(php, pc, attr, bits, mv->from, mv->to);
}

INSTANTIATE_BOTH_SIDES(test_placement)
INSTANTIATE_BOTH_SIDES(test_move_placement)
INSTANTIATE_BOTH_SIDES(test_square_placement)
INSTANTIATE_BOTH_SIDES(test_square_placement_base)
INSTANTIATE_BOTH_SIDES(test_recoloured_placement)
INSTANTIATE_BOTH_SIDES(test_retraction_placement)

int is_mover_kept_always(const PHASE*, const MOVE*) { return 1; }

int is_mover_kept_quiet(const PHASE* php, const MOVE* mv) {
    return mv->via == NOP && (mv->to == mv->from || php->board[mv->to] == 0);
}

int is_mover_kept_capture(const PHASE* php, const MOVE* mv) {
    return mv->via != NOP || (mv->to != mv->from && (php->board[mv->to] & BB_NEUTRAL));
}

int is_mover_kept_royal(const PHASE*, const MOVE* mv) {
    return (PIECE(mv->pc).attr & B_PA_ROYAL) ? 1 : 0;
}

namespace {

// Board byte of a piece of code pc belonging to the side with bit own.
uint8_t side_piece(int pc, uint8_t own) {
    return static_cast<uint8_t>(pc | ((PIECE(pc).attr & B_PA_NEUTRAL) ? BB_NEUTRAL : own));
}

// Hand entry under which a code is held: chameleons count under the representative.
int hand_code(int pc) {
    if (chameleon_pc != 0xff && (PIECE(pc).attr & B_PA_CHAMELEON)) return chameleon_pc;
    return pc & BB_BASE;
}

// A captured piece that went to hand leaves it again (only kinds that are held).
void return_from_hand(int16_t* hand, int pc) {
    if (PIECE(pc).attr & B_PA_HAND) --hand[hand_code(pc)];
}

}  // namespace

int take_back_move(const PHASE* php, PHASE* out) {
    std::memcpy(out, php, PHASE_INHERITED_BYTES);
    const MOVE& m = php->move;
    // The side that made the move: the attacker when the defender is now to
    // move; in a series, where one side moves several times in a row, the
    // side whose ply it was. Under All-in-Shogi MV_OTHER_SIDE says the piece
    // is the other side's.
    bool hi_moved = (stip_flags & STIP_SERIES) ? attacker_to_move(php->depth - 1)
                                               : (php->phase_flags & PF_YO_TO_MOVE) != 0;
    bool hi_owner = hi_moved != ((m.flag & MV_OTHER_SIDE) != 0);
    int16_t* hand = hi_owner ? out->hi_hand : out->yo_hand;
    uint8_t own = hi_owner ? BB_HI : BB_YO;
    uint8_t opp = hi_owner ? BB_YO : BB_HI;

    if (m.from == NOP) {
        out->board[m.to] = 0;
        ++hand[hand_code(m.pc)];
    } else if (m.flag & MV_SWAP) {
        out->board[m.to] = php->board[m.from];
        out->board[m.from] = side_piece(m.pc, own);
    } else {
        // A reborn or placed piece, or a reborn or staying capturer, stands on reloc.
        // The capture went to hand unless the captured piece itself stands there.
        bool captured_to_hand = !(m.flag & MV_RELOC) || php->board[m.to] == 0;
        if (m.flag & MV_RELOC) out->board[m.reloc] = 0;
        if (m.cap != NO_PIECE) {
            out->board[m.to] = side_piece(m.cap, opp);
            if (captured_to_hand) return_from_hand(hand, m.cap);
        } else {
            out->board[m.to] = 0;
        }
        if (m.via != NOP && m.via_cap != NO_PIECE) {
            out->board[m.via] = side_piece(m.via_cap, opp);
            return_from_hand(hand, m.via_cap);
        }
        out->board[m.from] = side_piece(m.pc, own);
    }

    out->depth = static_cast<uint16_t>(php->depth - 1);
    out->move = empty_move;
    // PF_YO_TO_MOVE as the move that led to the position left it: set after an
    // attacker move. In a series that is not the side to move next; the root
    // keeps the flag of the side that moves first.
    uint8_t f = phase_flags_init;
    if (stip_flags & STIP_SERIES) {
        const int d = php->depth - 1;
        if (d >= 1 ? attacker_to_move(d - 1) : !attacker_to_move(0)) f |= PF_YO_TO_MOVE;
    } else if (!hi_moved) {
        f |= PF_YO_TO_MOVE;
    }
    out->phase_flags = f;
    out->chk = 0;
    out->reserved_201 = 0;
    out->hi_ou_pos = NOP;
    out->yo_ou_pos = NOP;
    out->imitator_pos = php->imitator_pos;
    out->reserved_205 = 0;
    out->child_count = 0;
    std::memcpy(out->sq_flags, phase_template.sq_flags, BOARD_SIZE);
    std::memcpy(out->eff_board, out->board, BOARD_SIZE);
    out->reserved_370[0] = out->reserved_370[1] = 0;

    dispatch.op_analyze_position(out);
    return hi_owner ? hash_hi_takeback(php, out) : hash_yo_takeback(php, out);
}
