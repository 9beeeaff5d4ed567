// Move replay, retractions and move tests.
#include "moves/replay.h"

#include "core/dispatch_table.h"
#include "moves/analysis.h"
#include "moves/keys.h"
#include "moves/make_move.h"
#include "moves/placement.h"
#include "problem/fairy_definitions.h"
#include "problem/pieces.h"
#include "problem/validation.h"

namespace {

inline bool on_board(int sq) { return sq >= 0 && sq < BOARD_SIZE; }
// A code inside the table can still have no record, so both are tested, the bound first because it
// guards the index.
inline bool known_code(int pc) { return pc < PC_COUNT && piece_info[pc] != nullptr; }
// Reads the record without a null test, so the code must already have passed known_code.
inline uint32_t attr_of(int pc) { return piece_info[pc]->attr; }

// Entries of the per-ply areas: the size count of the problem plus the headroom.
inline int ply_entries() {
    // The longer length wins: with move_limit 9, extra_cook_depth 2 and seq_last_moves 15, z rises
    // from 11 to 15 and the result is 45.
    int z = move_limit + extra_cook_depth;
    if (seq_last_moves > z) z = seq_last_moves;
    return z + 30;
}

inline void to_hand(int16_t* hand, int pc) {
    // The count goes under the base code, so a promoted piece is held unpromoted; a kind without
    // B_PA_HAND is not counted.
    if (attr_of(pc) & B_PA_HAND) ++hand[pc & BB_BASE];
}

// The piece on sq is of code pc and carries side bit `side`.
inline bool holds(const PHASE* php, int sq, int pc, uint8_t side) {
    // One shared side bit is enough; the side bits need not be equal.
    uint8_t b = php->board[sq];
    return (b & side) && (b & BB_PC) == pc;
}

// Whether the recorded move fits the parent before anything is indexed by it.
bool replay_fits(const PHASE* parent, const MOVE* mv, uint8_t own, uint8_t enemy, const int16_t* hand) {
    // depth + 1 is the child's own index: with 45 entries the deepest child allowed is 44.
    if (parent->depth + 1 >= ply_entries()) return false;
    if (!on_board(mv->to) || !known_code(mv->pc)) return false;
    if (mv->from == NOP) {
        // Chameleons in hand are counted under their representative.
        int held = (attr_of(mv->pc) & B_PA_CHAMELEON) && chameleon_pc != 0xff ? chameleon_pc : mv->pc;
        // The HAND_SIZE test stands before the hand is indexed.
        return mv->pc < HAND_SIZE && hand[held] >= 1 && parent->board[mv->to] == 0 && mv->via == NOP &&
               mv->cap == NO_PIECE && !(mv->flag & (MV_SWAP | MV_RELOC));
    }
    if (!on_board(mv->from) || !holds(parent, mv->from, mv->pc, own)) return false;
    if (mv->via != NOP) {
        if (!on_board(mv->via)) return false;
        if (mv->via_cap != NO_PIECE && !(known_code(mv->via_cap) && holds(parent, mv->via, mv->via_cap, enemy)))
            return false;
    } else if (mv->via_cap != NO_PIECE) {
        return false;
    }
    if (mv->cap != NO_PIECE && !(known_code(mv->cap) && holds(parent, mv->to, mv->cap, enemy))) return false;
    // A swap puts the piece from to on from, so there must be one.
    if ((mv->flag & MV_SWAP) && parent->board[mv->to] == 0) return false;
    if ((mv->flag & MV_RELOC) && !on_board(mv->reloc)) return false;
    return true;
}

// The chameleon step of the child make: a dropped member is counted under the
// representative; a moved chameleon becomes the next code of its ring where it
// ended; captured members join the representative's count.
void replay_chameleon(const MOVE* mv, PHASE* child, int16_t* hand, int final_sq) {
    if (chameleon_pc == 0xff) return;
    const PIECE_INFO& info = PIECE(mv->pc);
    if (mv->from == NOP) {
        // apply_move_board has already taken one off hand[mv->pc]. With the member at 0 and the
        // representative at 2, the member arrives here as -1, returns to 0, and the representative
        // drops to 1.
        if (info.attr & B_PA_CHAMELEON) {
            ++hand[mv->pc];
            --hand[chameleon_pc];
        }
        return;
    }
    // Only the code is replaced; the side bits stay as the move left them, after any side change.
    if ((info.attr & B_PA_CHAMELEON) && info.next_pc != 0xff)
        child->board[final_sq] = static_cast<uint8_t>((child->board[final_sq] & BB_NEUTRAL) | info.next_pc);
    for (int i = 0; i < chameleon_member_count; ++i) {
        int code = chameleon_members[i].code;
        if (code < HAND_SIZE && hand[code] >= 1) {
            hand[chameleon_pc] = static_cast<int16_t>(hand[chameleon_pc] + hand[code]);
            hand[code] = 0;
        }
    }
}

// The Imitator moves by the move's vector; a drop leaves it in place.
uint8_t replay_imitator(const PHASE* parent, const MOVE* mv) {
    if (imitator_pc == 0xff) return NOP;
    int at = parent->imitator_pos;
    if (mv->from == NOP || at == NOP) return static_cast<uint8_t>(at);
    // File and rank are added separately so that a step off the edge cannot wrap into the next
    // file. From 10 to 12 moves an Imitator on 40 to file 4, rank 6, which is 42; from 10 to 11
    // with it on 8 gives rank 9, hence NOP.
    int f = at / 9 + mv->to / 9 - mv->from / 9, r = at % 9 + mv->to % 9 - mv->from % 9;
    return f >= 0 && f < 9 && r >= 0 && r < 9 ? static_cast<uint8_t>(f * 9 + r) : NOP;
}

}  // namespace

// Builds the child from the parent: board and hands first, then the chameleon step, the closing
// fields and the analysis. A move that does not fit returns -1 before child is touched. The caller
// updates the key afterwards, as replay_node_move does with hash_child.
template <Side S>
int apply_move_board(PHASE* parent, const MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    using O = SideTraits<T::other>;
    // With this flag the moved piece, the hand and the captures are taken as the other side's,
    // while the derivation passed on below still follows S.
    bool other = (mv->flag & MV_OTHER_SIDE) != 0;
    uint8_t own = other ? O::own_bit : T::own_bit;
    uint8_t enemy = other ? T::own_bit : O::own_bit;
    if (!replay_fits(parent, mv, own, enemy, other ? O::hand(parent) : T::hand(parent))) return -1;
    // Must come first: the code below edits only the squares and counts that change.
    begin_child_phase(child, parent);
    int16_t* hand = other ? O::hand(child) : T::hand(child);
    uint8_t* board = child->board;
    int final_sq = mv->to;
    uint8_t piece;
    if (mv->from == NOP) {
        --hand[mv->pc];
        piece = static_cast<uint8_t>(mv->pc | ((attr_of(mv->pc) & B_PA_NEUTRAL) ? BB_NEUTRAL : own));
    } else {
        piece = parent->board[mv->from];
        board[mv->from] = (mv->flag & MV_SWAP) ? parent->board[mv->to] : 0;
    }
    if (mv->via != NOP) {
        board[mv->via] = 0;
        if (mv->via_cap != NO_PIECE) to_hand(hand, mv->via_cap);
    }
    // Written after from and via are cleared, so a mover that ends on either of them stays on the
    // board.
    board[mv->to] = piece;
    if (mv->cap != NO_PIECE) {
        if (!(mv->flag & MV_RELOC)) {
            to_hand(hand, mv->cap);
        } else if (fcond_flags & FC_CIRCE) {
            board[mv->reloc] = static_cast<uint8_t>((mv->cap & BB_BASE) | enemy);
        } else if (fcond_flags & FC_PWC) {
            // Read from the parent because the child's to already holds the capturer; the piece
            // keeps its promotion and side bits, unlike the Circe rebirth above.
            board[mv->reloc] = parent->board[mv->to];
        } else if (fcond_flags & FC_ANTICIRCE) {
            // Cleared before reloc is written, so a rebirth on to itself would not erase the
            // capturer.
            board[mv->to] = 0;
            board[mv->reloc] = piece;
            final_sq = mv->reloc;
            to_hand(hand, mv->cap);
        } else if (fcond_flags & FC_RIFLE) {  // the capturer stays where it was
            board[mv->to] = 0;
            board[mv->from] = piece;
            final_sq = mv->from;
            to_hand(hand, mv->cap);
        } else {
            to_hand(hand, mv->cap);
        }
    }
    // Has to follow the relocation, since final_sq may by now be reloc or from.
    if (mv->flag & MV_PROMOTE) board[final_sq] |= BB_PROMOTED;
    // The side change of the Andernach family, as the child make does it.
    if (mv->flag & MV_TURN) board[mv->to] = static_cast<uint8_t>((board[mv->to] & BB_PC) | enemy);
    replay_chameleon(mv, child, hand, final_sq);
    finish_child_phase(child, *mv, S == Side::Hi ? Derivation::HiMove : Derivation::YoMove,
                       replay_imitator(parent, mv));
    dispatch.op_analyze_position(child);
    return 0;
}

// Expects child to hold a copy of the parent already, as unmake_move arranges, and edits it in
// place.
template <Side S>
int unmake_board_move(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    using O = SideTraits<T::other>;
    (void)parent;
    uint8_t* board = child->board;
    // Cleared before from and to are restored: if the capturer was reborn on its own from square,
    // clearing it later would erase the piece just put back.
    if (mv->cap != NO_PIECE && (mv->flag & MV_RELOC) && (fcond_flags & FC_ANTICIRCE)) board[mv->reloc] = 0;
    // mv->pc is the code before the move, so a promotion is undone without a separate step.
    board[mv->from] = static_cast<uint8_t>(mv->pc | ((attr_of(mv->pc) & B_PA_NEUTRAL) ? BB_NEUTRAL : T::own_bit));
    if (mv->cap == NO_PIECE) {
        board[mv->to] = 0;
        return 0;
    }
    board[mv->to] = static_cast<uint8_t>(mv->cap | ((attr_of(mv->cap) & B_PA_NEUTRAL) ? BB_NEUTRAL : O::own_bit));
    // Under AntiCirce reloc holds the capturer, so the captured piece went to the hand just as in
    // a plain capture.
    if (!(mv->flag & MV_RELOC) || (fcond_flags & FC_ANTICIRCE)) --T::hand(child)[mv->cap & BB_BASE];
    return 0;
}

// Here parent is the position after the move and child receives the one before it. A failed
// placement test returns -1 before child is touched, though the attempt is still counted.
template <Side S>
int unmake_move(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    ++made_move_count;
    if (mv->from == NOP) {
        begin_child_phase(child, parent);
        child->board[mv->to] = 0;
        ++T::hand(child)[mv->pc];
    } else {
        if (mv->cap != NO_PIECE && (attr_of(mv->cap) & PLACEMENT_ATTRS) &&
            test_retraction_placement<S>(parent, mv))
            return -1;
        // The mover put back on from must be able to stand there too; it leaves
        // the square it stands on, reloc after an AntiCirce rebirth.
        if (attr_of(mv->pc) & PLACEMENT_ATTRS) {
            uint8_t bits = (attr_of(mv->pc) & B_PA_NEUTRAL) ? BB_NEUTRAL : T::own_bit;
            bool reborn = mv->cap != NO_PIECE && (mv->flag & MV_RELOC) && (fcond_flags & FC_ANTICIRCE);
            // Excluding the square it stands on keeps the piece from counting against itself.
            // Going back from 41 to 42, both in the file 36 to 44, a two-per-file piece would
            // otherwise meet itself as the second.
            if (test_placement<S>(parent, mv->pc, bits, reborn ? mv->reloc : mv->to, mv->from)) return -1;
        }
        begin_child_phase(child, parent);
        unmake_board_move<S>(parent, mv, child);
    }
    finish_child_phase(child, *mv, S == Side::Hi ? Derivation::HiRetraction : Derivation::YoRetraction, NOP);
    return 0;
}

namespace {

// Returns 0 as soon as one form of the move is accepted, -1 when none is. Isardam adds the demand
// that analyze_pieces gives 0 for the resulting position.
template <Side S, bool Isardam>
int test_move_forms(PHASE* php, int pc, int eff_pc, int from, int to, int via) {
    using T = SideTraits<S>;
    MakeOp make = S == Side::Hi ? dispatch.op_make_hi_trial : dispatch.op_make_yo_trial;
    MOVE mv = empty_move;
    mv.pc = static_cast<uint8_t>(pc);
    mv.eff_pc = static_cast<uint8_t>(eff_pc);
    mv.from = static_cast<uint8_t>(from);
    mv.to = static_cast<uint8_t>(to);
    mv.via = static_cast<uint8_t>(via);
    PHASE scratch;
    auto made = [&](uint16_t flag) {
        mv.flag = flag;
        // The analysis runs only after a successful make, because it reads the scratch position
        // that make fills.
        return make(php, &mv, &scratch) == 0 && (!Isardam || analyze_pieces(&scratch) == 0);
    };
    // Either form, each with its alternative outcome when the first one leaves it.
    auto either = [&](uint16_t flag) {
        if (made(flag)) return true;
        // made has just reset mv.flag to a value without MV_ALT, so finding the bit here means the
        // trial make set it.
        return (mv.flag & MV_ALT) && made(static_cast<uint16_t>(flag | MV_ALT));
    };
    bool promotable = piece_info[pc & BB_PC] && (PIECE(pc & BB_PC).attr & B_PA_PROMOTABLE);
    // Starting or ending in the zone is enough, and a drop never promotes. If the promoted form
    // fails, the plain one is still tried.
    if (promotable && from != NOP && (T::in_zone(to) || T::in_zone(from)) && either(MV_PROMOTE)) return 0;
    return either(0) ? 0 : -1;
}

}  // namespace

template <Side S>
int test_move(PHASE* php, int pc, int eff_pc, int from, int to, int via) {
    return test_move_forms<S, false>(php, pc, eff_pc, from, to, via);
}

template <Side S>
int test_move_isardam(PHASE* php, int pc, int eff_pc, int from, int to, int via) {
    return test_move_forms<S, true>(php, pc, eff_pc, from, to, via);
}

template <Side S>
int test_move_none(PHASE*, int, int, int, int, int) {
    // 0 means legal, so every move is accepted without a trial.
    return 0;
}

// The template bodies are in this source file, so other units can link only to the instances named
// here.
template int apply_move_board<Side::Hi>(PHASE*, const MOVE*, PHASE*);
template int apply_move_board<Side::Yo>(PHASE*, const MOVE*, PHASE*);
template int unmake_move<Side::Hi>(PHASE*, MOVE*, PHASE*);
template int unmake_move<Side::Yo>(PHASE*, MOVE*, PHASE*);
template int unmake_board_move<Side::Hi>(PHASE*, MOVE*, PHASE*);
template int unmake_board_move<Side::Yo>(PHASE*, MOVE*, PHASE*);
#define INSTANTIATE_TEST(f)                                        \
    template int f<Side::Hi>(PHASE*, int, int, int, int, int);     \
    template int f<Side::Yo>(PHASE*, int, int, int, int, int);
INSTANTIATE_TEST(test_move)
INSTANTIATE_TEST(test_move_isardam)
INSTANTIATE_TEST(test_move_none)
#undef INSTANTIATE_TEST

void replay_node_move(NODE* ndp) {
    const int d = ndp->depth;
    // The root has no move leading to it, and d - 1 would index before the stack.
    if (d == 0) return;
    node_stack[d] = ndp;
    // The parent's entry must already hold its position, so a line is replayed from the shallowest
    // node down.
    PHASE* parent = phase_stack[d - 1];
    PHASE* child = phase_stack[d];
    // The side is that of the ply played from the parent, hence d - 1.
    const bool by_attacker = attacker_to_move(d - 1);
    if (by_attacker) apply_hi_move_board(parent, &ndp->move, child);
    else apply_yo_move_board(parent, &ndp->move, child);
    hash_child(by_attacker, parent, child);
}
