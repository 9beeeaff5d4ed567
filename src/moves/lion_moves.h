// The lion kinds' moves, walked once for the move generator and the trials.
#pragma once

#include "core/side.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

// The piece pc on from moving with the leap list of kind: visit(to, via) for
// each move, in generation order; true from visit ends the walk (and the walk
// returns true). Which double moves a lion has follows the catalogue row of
// the piece itself (pc), not of the power it moves with: the chu-shogi lions
// (full double move), the soaring eagle and the horned falcon (double move in
// their lion directions); other lion-kind pieces only leap. Capturing on an
// adjacent square (via) they move on or return to from; an empty adjacent
// square gives them the null move (to = from, via = NOP), visited last.
template <Side S, class Visit>
bool for_each_lion_move(const PHASE* php, int pc, int kind, int from, Visit visit) {
    constexpr int chu_lion = 90, soaring_eagle = 104, horned_falcon = 105, kirin_lion = 117;
    constexpr uint8_t end = 0xff;
    constexpr int side = SideTraits<S>::index;
    auto landing = [&](int sq) { return php->board[sq] == 0 || (php->board[sq] & SideTraits<S>::enemy_bit); };
    int row = PIECE(pc).fp_id;
    int origin = fp_info[row].origin_id >= 0 ? fp_info[row].origin_id : row;
    bool full = origin == chu_lion || origin == kirin_lion;
    bool eagle = origin == soaring_eagle || origin == horned_falcon;
    const uint8_t* leaps = side_leap_tbl[side][kind][from];
    bool null_move = false;
    for (const uint8_t* t = leaps; *t != end; ++t) {
        int b_sq = *t;
        if (!landing(b_sq)) continue;
        if (visit(b_sq, NOP)) return true;
        if (!(full || eagle) || !ou_step_board[from][b_sq]) continue;
        if (php->board[b_sq] == 0) {
            null_move = true;
            continue;
        }
        if (full) {
            for (const uint8_t* c = side_leap_tbl[side][PC_OU][b_sq]; *c != end; ++c)
                if ((*c == from || landing(*c)) && visit(*c, b_sq)) return true;
        } else {
            int cx = 2 * (b_sq / 9) - from / 9, cy = 2 * (b_sq % 9) - from % 9;
            if (cx >= 0 && cx < 9 && cy >= 0 && cy < 9) {
                int c = cx * 9 + cy;
                bool listed = false;
                for (const uint8_t* l = leaps; *l != end && !listed; ++l) listed = *l == c;
                if (listed && landing(c) && visit(c, b_sq)) return true;
            }
            if (visit(from, b_sq)) return true;
        }
    }
    return null_move && visit(from, NOP);
}
