// TEMPORARY: minimal stand-ins for the generators' adders, child build, child
// tests and default drivers, until the generation module is merged. Deleted
// at the merge.
#include "stubs_drivers.h"

#include "dispatch.h"
#include "piece.h"
#include "sub2.h"

// Expands a search node: gen_side_moves walks the board and passes each empty square to the drop
// generators and each piece of the side to its leaper and rider generators. An adder sets the
// flags of the move and calls build_child, which makes the move, lets test_child judge the
// position, then links the child or frees it. The side that moves and the side whose rules are
// tested are separate template arguments. The adders reuse one MOVE, so they set its flag before
// each build.
uint8_t non_check_flag = 0;

namespace {

template <Side S>
bool may_promote(const MOVE* mv) {
    // Judged on the board code pc, not on eff_pc; a drop has from == NOP and does not qualify.
    return mv->from != NOP && (PIECE(mv->pc).attr & B_PA_PROMOTABLE) &&
           (SideTraits<S>::in_zone(mv->from) || SideTraits<S>::in_zone(mv->to));
}

}  // namespace

template <Side S>
int test_child(PHASE* parent, PHASE* child) {
    // A capture under these rules counts as a child before any analysis, so its check bits are not
    // tested here.
    if ((fcond_flags & FC_TAKE_MAKE_FAMILY) && child->move.cap != NO_PIECE) {
        ++parent->child_count;
        return 0;
    }
    if (dispatch.op_analyze_position(child) != 0) return -1;
    if (child->chk & SideTraits<S>::checked_bit) return -1;
    // Only Hi owes a check, and only while non_check_flag is 0.
    if (S == Side::Hi && !(child->chk & CHK_YO_CHECKED) && non_check_flag == 0) return -1;
    ++parent->child_count;
    return 0;
}

template <Side Mover, Side Tester>
void build_child(NODE* ndp, PHASE* php, MOVE* mv) {
    NODE* child = alloc_node();
    PHASE* cp = phase_at(child->phase);
    MakeOp make = Mover == Side::Hi ? dispatch.op_make_hi_move : dispatch.op_make_yo_move;
    if (make(php, mv, cp) != 0 || test_child<Tester>(php, cp) != 0) {
        // The phase is released first and the handle zeroed, so free_node gets a node that holds
        // no phase.
        free_phase(cp);
        child->phase = 0;
        free_node(child);
        return;
    }
    push_child(ndp, child);
    child->depth = cp->depth;
}

template <Side S>
void add_move(NODE* ndp, PHASE* php, MOVE* mv) {
    mv->flag = 0;
    build_child<S, S>(ndp, php, mv);
    if (!may_promote<S>(mv)) return;
    mv->flag = MV_PROMOTE;
    build_child<S, S>(ndp, php, mv);
}

template <Side S>
void add_move_by_other(NODE* ndp, PHASE* php, MOVE* mv) {
    mv->flag = MV_OTHER_SIDE;
    build_child<S, SideTraits<S>::other>(ndp, php, mv);
    if (!may_promote<S>(mv)) return;
    mv->flag = MV_OTHER_SIDE | MV_PROMOTE;
    build_child<S, SideTraits<S>::other>(ndp, php, mv);
}

template <Side S>
void add_drop(NODE* ndp, PHASE* php, MOVE* mv) {
    mv->flag = 0;
    build_child<S, S>(ndp, php, mv);
}

template <Side S>
void add_drop_by_other(NODE* ndp, PHASE* php, MOVE* mv) {
    mv->flag = MV_OTHER_SIDE;
    build_child<S, SideTraits<S>::other>(ndp, php, mv);
}

template <Side S>
void gen_side_moves(NODE* ndp, PHASE* php) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        MOVE mv = empty_move;
        if (b == 0) {
            mv.from = NOP;
            mv.to = static_cast<uint8_t>(sq);
            (S == Side::Hi ? dispatch.op_gen_hi_drops : dispatch.op_gen_yo_drops)(ndp, php, &mv);
        } else if (b & SideTraits<S>::own_bit) {
            // A neutral piece has both side bits, so it moves for either side. Its own code stays
            // in pc, while eff_pc selects the generators.
            mv.pc = b & BB_PC;
            mv.eff_pc = php->eff_board[sq] & BB_PC;
            mv.from = static_cast<uint8_t>(sq);
            const PIECE_INFO& info = PIECE(mv.eff_pc);
            if constexpr (S == Side::Hi) {
                info.gen_hi_moves_leaper(ndp, php, &mv);
                info.gen_hi_moves_rider(ndp, php, &mv);
            } else {
                info.gen_yo_moves_leaper(ndp, php, &mv);
                info.gen_yo_moves_rider(ndp, php, &mv);
            }
        }
    }
}

template void build_child<Side::Hi, Side::Hi>(NODE*, PHASE*, MOVE*);
template void build_child<Side::Yo, Side::Yo>(NODE*, PHASE*, MOVE*);
// decltype supplies the signature, so one macro serves templates with different parameters and
// results.
#define STUB_BOTH(f) template decltype(f<Side::Hi>) f<Side::Hi>; template decltype(f<Side::Yo>) f<Side::Yo>;
STUB_BOTH(add_move)
STUB_BOTH(add_move_by_other)
STUB_BOTH(add_drop)
STUB_BOTH(add_drop_by_other)
STUB_BOTH(gen_side_moves)
STUB_BOTH(test_child)
#undef STUB_BOTH
