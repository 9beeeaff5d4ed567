// Power maps of the transformation conditions.
//
// Square s's neighbour toward rank 1 is s-1 and toward rank 9 is s+1, within
// the file. An attacker piece faces rank 1, a defender piece rank 9. The side
// of a piece is read from board: BB_HI an attacker piece, else BB_YO a
// defender piece (these conditions admit no neutral pieces).
#include "moves/power_maps.h"

namespace {

enum : int { NONE = -1, HI = 0, YO = 1 };

inline int side_of(uint8_t b) { return (b & BB_HI) ? HI : (b & BB_YO) ? YO : NONE; }
inline bool has_up(int s) { return s % 9 != 0; }    // a square toward rank 1
inline bool has_down(int s) { return s % 9 != 8; }  // a square toward rank 9
constexpr uint8_t side_mark2[2] = {SQ_HI_MARK2, SQ_YO_MARK2};

// The neighbour conditions. The lender is the square in front of the piece
// (Front) or behind it; it qualifies when it holds a piece of the same side
// (SameSide) or of the other side. Marks: a piece of side x marks both vertical
// neighbours for x when lenders are friendly, or its lender square for the
// other side when lenders are enemies.
template <bool Front, bool SameSide>
void set_power_map_neighbour(PHASE* php) {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        int side = side_of(b);
        if (side == NONE) continue;
        php->eff_board[s] = b & BB_PC;
        bool lender_up = (side == HI) == Front;  // the attacker's front is toward rank 1
        bool exists = lender_up ? has_up(s) : has_down(s);
        int lender = lender_up ? s - 1 : s + 1;
        if (exists) {
            uint8_t lb = php->board[lender];
            int lside = side_of(lb);
            if (lside != NONE && (lside == side) == SameSide) php->eff_board[s] = lb & BB_PC;
        }
        if constexpr (SameSide) {
            if (has_up(s)) php->sq_flags[s - 1] |= side_mark2[side];
            if (has_down(s)) php->sq_flags[s + 1] |= side_mark2[side];
        } else if (exists) {
            php->sq_flags[lender] |= side_mark2[1 - side];
        }
    }
}

// The file runs. A run starts at a piece and goes on toward rank 9 over the
// squares that belong to it: pieces of the first piece's side (one side), or
// every occupied square, square objects included (both sides). The run's
// pieces take its codes in reverse order (a piece whose partner is a square
// object has no move: it takes the Rock's code, as a paralysed piece does).
// The marks go on the
// squares just outside the run; for both sides, above any square objects that
// stand right above the run (a piece placed there would make them its run's).
template <bool BothSides>
void set_power_map_runs(PHASE* php) {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int side = side_of(php->board[s]);
        if (side == NONE) continue;
        auto joins = [&](int q) { return BothSides ? php->board[q] != 0 : side_of(php->board[q]) == side; };
        int end = s;
        while (has_down(end) && joins(end + 1)) ++end;
        for (int q = s; q <= end; ++q) {
            if (side_of(php->board[q]) == NONE) continue;
            uint8_t partner = php->board[s + end - q];
            php->eff_board[q] = side_of(partner) == NONE ? PC_RK : partner & BB_PC;
        }
        uint8_t mark = BothSides ? (SQ_HI_MARK2 | SQ_YO_MARK2) : side_mark2[side];
        int top = s;
        while (BothSides && has_up(top) && php->board[top - 1] != 0) --top;
        if (has_up(top)) php->sq_flags[top - 1] |= mark;
        if (has_down(end)) php->sq_flags[end + 1] |= mark;
        s = end;  // the run's later squares start no run of their own
    }
}

}  // namespace

void set_power_map_annan(PHASE* php) { set_power_map_neighbour<false, true>(php); }
void set_power_map_anhoku(PHASE* php) { set_power_map_neighbour<true, true>(php); }
void set_power_map_taimen(PHASE* php) { set_power_map_neighbour<true, false>(php); }
void set_power_map_haimen(PHASE* php) { set_power_map_neighbour<false, false>(php); }
void set_power_map_nekosen(PHASE* php) { set_power_map_runs<false>(php); }
void set_power_map_nekonekosen(PHASE* php) { set_power_map_runs<true>(php); }

void set_power_map_tenkyo(PHASE* php) {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL)) continue;
        uint8_t mirror = php->board[80 - s];
        php->eff_board[s] = ((mirror & BB_NEUTRAL) ? mirror : b) & BB_PC;
    }
}

void set_power_map_plain(PHASE* php) {
    for (int s = 0; s < BOARD_SIZE; ++s) php->eff_board[s] &= BB_PC;
}
