// Children of defender nodes: what the defender shares with the attacker is
// instantiated in attacker_moves.cpp (with the plain drops that answer a
// check); the drops that answer checks under the other rules are here.
#include "moves/defender_moves.h"

#include "problem/move_tables.h"

namespace {

inline bool on_board(int x, int y) { return x >= 0 && x < 9 && y >= 0 && y < 9; }

inline bool is_open(uint8_t b) { return b == 0 || b == PC_PT; }

int gcd(int a, int b) {
    while (b) {
        int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// A rider of the attacker checks k along the step (ux, uy) from j steps away or
// more: the squares k - u ... k - (j-1)u are open, and the first square that is
// not, from k - ju on, holds an attacker piece.
bool rider_checks_from(const uint8_t* board, int k, int ux, int uy, int j) {
    int x = k / 9, y = k % 9;
    for (int step = 1;; ++step) {
        x -= ux, y -= uy;
        if (!on_board(x, y)) return false;
        uint8_t b = board[x * 9 + y];
        if (is_open(b)) continue;
        return step >= j && (b & BB_HI);
    }
}

// Does a drop on t block the Imitator's copy of a checking move? The checker's
// vector carries the Imitator from its square i over t, and the checker stands
// at k - (t - i) or further out on that line.
bool blocks_imitator(const PHASE* php, int t) {
    if ((php->chk & CHK_LINE) && (php->sq_flags[t] & SQ_HI_CHECK)) return true;
    int k = php->yo_ou_pos, i = php->imitator_pos;
    if (k == NOP || i == NOP) return false;
    int dx = t / 9 - i / 9, dy = t % 9 - i % 9;
    int sx = k / 9 - dx, sy = k % 9 - dy;
    if (!on_board(sx, sy)) return false;
    if ((php->chk & CHK_LEAP) && hi_leap_union[i][t] && (php->board[sx * 9 + sy] & BB_HI)) return true;
    if (!(php->chk & CHK_LINE) || !hi_ride_union[i][t]) return false;
    // t - i is j steps of the ride vector, for some j dividing both components.
    int g = gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    for (int j = 1; j <= g; ++j)
        if (g % j == 0 && rider_checks_from(php->board, k, dx / j, dy / j, j)) return true;
    return false;
}

bool on_single_check_line(const PHASE* php, int sq) { return php->sq_flags[sq] & SQ_HI_CHECK; }

}  // namespace

void add_yo_move_imitator(NODE* ndp, PHASE* php, MOVE* mv) {
    int i = php->imitator_pos;
    if ((php->chk & CHK_YO_CHECKED) && !(PIECE(mv->pc).attr & B_PA_ROYAL) && i != NOP) {
        int x = i / 9 + (mv->to / 9 - mv->from / 9), y = i % 9 + (mv->to % 9 - mv->from % 9);
        if (!on_board(x, y)) return;
    }
    add_yo_move(ndp, php, mv);
}

// Madrasi, 対面, 背面, ネコネコ鮮: a drop may also answer a check by taking a
// checking piece's power away (SQ_HI_MARK); a defender out of check (the root,
// 非王手, 非王手可) drops anywhere.
void gen_yo_interpose_drops_transform(NODE* ndp, PHASE* php, MOVE* mv) {
    uint8_t flags = php->sq_flags[mv->to];
    bool wanted = !(php->chk & CHK_YO_CHECKED) || (php->chk == SINGLE_LINE_CHECK && (flags & SQ_HI_CHECK)) ||
                  (flags & SQ_HI_MARK);
    if (wanted) drop_held_kinds<Side::Yo>(ndp, php, mv);
}

void gen_yo_drops_imitator(NODE* ndp, PHASE* php, MOVE* mv) {
    if (!(php->chk & CHK_YO_CHECKED) || blocks_imitator(php, mv->to)) drop_held_kinds<Side::Yo>(ndp, php, mv);
}

void gen_yo_final_drops_prefilter(NODE* ndp, PHASE* php) {
    if (php->chk != SINGLE_LINE_CHECK) return;
    drop_mate_kinds<Side::Yo>(ndp, php, on_single_check_line);
}
