// The given move sequence and the distance from the root.
#include "search/line_filters.h"

#include "problem/pieces.h"

namespace {

// Squares: s is q, or 91-99 any rank of file s - 90, or 101-109 any file of rank s - 100.
bool square_fits(uint8_t s, uint8_t q) {
    // An off-board q fits only its own value, so file and rank are never taken of a code that is
    // not a square.
    if (q >= BOARD_SIZE) return s == q;
    if (s == q) return true;
    if (s > GM_FILE_BASE && s <= GM_FILE_BASE + 9) return square_file(q) == s - GM_FILE_BASE;
    if (s > GM_RANK_BASE && s <= GM_RANK_BASE + 9) return square_rank(q) == s - GM_RANK_BASE;
    return false;
}

}  // namespace

// Each test can only reject, and a field left unset in the given move accepts anything. The depth
// must be at least 1, because the move of the ply before is read too.
int match_move_pattern(const PHASE* php) {
    const MOVE& p = given_moves[php->depth];
    const MOVE& m = php->move;
    const MOVE& prev = phase_stack[php->depth - 1]->move;
    if (p.via == NOP) {
        if ((p.flag & GM_VIA_SAME) && m.via != prev.to) return 0;
    } else if (!square_fits(p.via, m.via)) {
        return 0;
    }
    if ((p.flag & GM_ANY_VIA) && m.via == NOP) return 0;
    if (p.to == NOP) {
        if (p.flag & GM_SAME) {
            // With these conditions "same square" also covers where the previous move relocated a
            // piece; the NOP test keeps an absent relocation from matching.
            bool relocated = (fcond_flags & (FC_ANTICIRCE | FC_RIFLE)) && prev.reloc != NOP && m.to == prev.reloc;
            if (m.to != prev.to && !relocated) return 0;
        }
    } else if (!square_fits(p.to, m.to)) {
        return 0;
    }
    if (p.pc != NO_PIECE && p.pc != m.pc) return 0;
    // The position is the one after the move, so the defender to move means the attacker made it.
    bool hi_moved = (php->phase_flags & PF_YO_TO_MOVE) != 0;
    if (p.flag & GM_OTHER_SIDE) {
        uint8_t b = m.to < BOARD_SIZE ? php->board[m.to] : 0;
        if (b & (hi_moved ? BB_HI : BB_YO)) return 0;
    }
    // The origin tests exclude one another: a drop or stay pattern never looks at p.from.
    if (p.flag & GM_DROP) {
        if (m.from != NOP) return 0;
    } else if (p.flag & GM_STAY) {
        if (m.from != m.to) return 0;
    } else if (p.from != NOP) {
        if (m.from == NOP || !square_fits(p.from, m.from)) return 0;
    } else if ((p.flag & GM_ANY_ORIGIN) && m.from == NOP) {
        return 0;
    }
    if ((p.flag & GM_PROMOTE) && !(m.flag & MV_PROMOTE)) return 0;
    if (p.flag & GM_NO_PROMOTE) {
        if (m.flag & (MV_PROMOTE | MV_SWAP)) return 0;
        // Not promoting fits only where there was a choice: a promotable piece with an end of its
        // move in the mover's zone.
        if (!(piece_attr(m.pc) & B_PA_PROMOTABLE)) return 0;
        auto zone = [hi_moved](uint8_t sq) { return sq < BOARD_SIZE && (hi_moved ? in_hi_zone(sq) : in_yo_zone(sq)); };
        if (!zone(m.from) && !zone(m.to)) return 0;
    }
    if ((p.flag & GM_TURN) && !(m.flag & MV_TURN)) return 0;
    return 1;
}

// An ordinary move to another square changes two bytes, a drop one; hands are not compared.
int count_changed_squares(const PHASE* php) {
    const PHASE* root = phase_stack[0];
    int n = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) n += php->board[sq] != root->board[sq];
    return n;
}

int is_root_unreachable(const PHASE* php) {
    const PHASE* root = phase_stack[0];
    int n = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) n += root->board[sq] != 0 && php->board[sq] != root->board[sq];
    // With 3 moves left, 3 differing squares pass and 4 do not. An unchanged board gives 0 even
    // past the move limit.
    return n != 0 && n > move_limit - php->depth;
}
