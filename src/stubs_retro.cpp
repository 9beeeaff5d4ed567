// TEMPORARY: minimal stand-ins for the retraction un-make and the help walkers,
// until their modules are merged. Deleted at the merge.
#include "stubs_retro.h"

#include "makemove.h"
#include "place.h"

uint8_t short_search_flag = 0;

namespace {

template <Side S>
uint8_t piece_byte(int pc) {
    return static_cast<uint8_t>(pc | ((PIECE(pc).attr & B_PA_NEUTRAL) ? BB_NEUTRAL : SideTraits<S>::own_bit));
}

}  // namespace

template <Side S>
int unmake_move(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    constexpr Side O = T::other;
    ++made_move_count;
    if (mv->from != NOP) {
        if (mv->cap != NO_PIECE && (PIECE(mv->cap).attr & PLACEMENT_ATTRS) && test_retraction_placement<S>(parent, mv))
            return -1;
        // The mover leaves the square it stands on: reloc after an AntiCirce rebirth.
        int standing = (mv->cap != NO_PIECE && (fcond_flags & FC_ANTICIRCE) && (mv->flag & MV_RELOC)) ? mv->reloc : mv->to;
        if ((PIECE(mv->pc).attr & PLACEMENT_ATTRS) &&
            test_placement<S>(parent, mv->pc, piece_byte<S>(mv->pc) & BB_NEUTRAL, standing, mv->from))
            return -1;
    }
    begin_child_phase(child, parent);
    uint8_t* board = child->board;
    if (mv->from == NOP) {
        board[mv->to] = 0;
        ++T::hand(child)[mv->pc];
    } else {
        bool anticirce = (fcond_flags & FC_ANTICIRCE) && (mv->flag & MV_RELOC);
        if (mv->cap != NO_PIECE && anticirce) board[mv->reloc] = 0;
        board[mv->from] = piece_byte<S>(mv->pc);
        board[mv->to] = mv->cap == NO_PIECE ? 0 : piece_byte<O>(mv->cap);
        if (mv->cap != NO_PIECE && (!(mv->flag & MV_RELOC) || anticirce)) --T::hand(child)[mv->cap & BB_BASE];
    }
    finish_child_phase(child, *mv, S == Side::Hi ? Derivation::HiRetraction : Derivation::YoRetraction, NOP);
    return 0;
}

template int unmake_move<Side::Hi>(PHASE*, MOVE*, PHASE*);
template int unmake_move<Side::Yo>(PHASE*, MOVE*, PHASE*);

int walk_hi_help(NODE*) { return 0; }
int walk_yo_help(NODE*) { return 0; }
int walk_hi_helpself(NODE*) { return 0; }
int walk_yo_helpself(NODE*) { return 0; }
