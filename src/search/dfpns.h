// df-pn search of the mates (#) and selfmates (S#).
#pragma once

#include "core/records.h"

// Roots: attacker first / defender first.
void solve_hi_direct(NODE* root);
void solve_yo_direct(NODE* root);
void solve_hi_self(NODE* root);
void solve_yo_self(NODE* root);

// A main search is first searched plainly: every new node at (1, 1), each
// threshold one above the second-best sibling. Once it has counted
// UNGUIDED_POSITIONS positions it is guided for the rest of the run (the
// verification included): a child after a check starts at a proof number
// estimated from the defender's replies, thresholds get a margin of a quarter,
// a child not searched yet takes the result of its position solved elsewhere
// meanwhile. The main search also takes the defender's drops on one square
// one after another (child_values), and a plain # shares its proofs between
// positions that differ only in the hands (hand_dominance.h) and replays a
// proven interposition's proof on the others to the same square
// (proof_replay.h), as does its short-mate check; the short-mate search starts
// with the solved positions of the main search.
// Every problem solved within the plain positions is thus solved exactly as
// before, whatever the guidance would choose.
constexpr uint64_t UNGUIDED_POSITIONS = 500000;
extern bool search_guided;

// Node functions: search the node until its thresholds are crossed or it is solved.
void search_hi_direct(NODE* ndp);
void search_yo_direct(NODE* ndp);
void search_hi_self(NODE* ndp);
void search_yo_self(NODE* ndp);

// An 81-square set: squares 0-53 in low, 54-80 as bit (square - 53) of high.
struct ATTACK_BOARD {
    uint64_t low;
    uint32_t high;
};
inline void board_add(ATTACK_BOARD& b, int sq) {
    if (sq < 54) b.low |= uint64_t{1} << sq;
    else b.high |= uint32_t{1} << (sq - 53);
}
inline bool board_has(const ATTACK_BOARD& b, int sq) {
    return sq < 54 ? (b.low >> sq) & 1 : (b.high >> (sq - 53)) & 1;
}
inline void board_merge(ATTACK_BOARD& to, const ATTACK_BOARD& from) {
    to.low |= from.low;
    to.high |= from.high;
}

// Squares attacked by a piece of each code standing on each square.
extern ATTACK_BOARD hi_attack_tbl[PC_COUNT][BOARD_SIZE];
extern ATTACK_BOARD yo_attack_tbl[PC_COUNT][BOARD_SIZE];
// The boards of the position last given to build_attack_boards.
extern ATTACK_BOARD hi_attacks, yo_attacks, hi_king_zone, yo_king_zone;

void prepare_attack_tables();
void build_attack_boards(const PHASE* php);
// 2 when the square is attacked by the side's non-royal pieces, plus 1 next to its royal.
int hi_square_control(int sq);
int yo_square_control(int sq);
// Adds the attacks of code from sq to the attacker's (side BB_HI) or defender's (BB_YO) board.
void set_piece_attack_board(int sq, int code, int side);
// The attack boards of the children of one position, read off the position's
// own: each side's non-royal pieces in board order with the unions of those
// before and after each, so that the board without the piece of one square
// takes two reads. build leaves what build_attack_boards(child) leaves, for a
// child made by one move of the given side (from, to, a capture on to) under
// the plain rules; any other child is built whole.
class ChildAttackBoards {
public:
    ChildAttackBoards(const PHASE* parent, int mover) : parent_(parent), mover_(mover == BB_HI ? 0 : 1) {}
    void build(const PHASE* child);

private:
    void prepare();
    ATTACK_BOARD without(int side, int sq) const;
    const PHASE* parent_;
    int mover_;
    bool prepared_ = false, usable_ = false;
    uint8_t slot_[2][BOARD_SIZE];
    ATTACK_BOARD before_[2][BOARD_SIZE + 1], after_[2][BOARD_SIZE + 1];
    int count_[2] = {0, 0};
};

// OR the move class into the move, on the boards of the child position (read
// off its parent's where boards is given).
void classify_hi_move(MOVE* mv, const PHASE* child, ChildAttackBoards* boards = nullptr);
void classify_move(MOVE* mv, const PHASE* child, ChildAttackBoards* boards = nullptr);
// The guided proof number of an open child after the check mv, read from the
// boards classify_hi_move built on its position: a guess at the defender's
// replies, one for the interpositions, one per square beside the royal that is
// neither the defender's nor attacked, one when the checking piece can be taken.
uint32_t estimated_replies(const MOVE& mv, const PHASE* child);

// Child filters of the abstinent, greedy, Maxi and Mini conditions.
void prune_hi_abstinent(NODE* ndp, PHASE* php);
void prune_hi_greedy(NODE* ndp, PHASE* php);
void prune_yo_abstinent(NODE* ndp, PHASE* php);
void prune_yo_greedy(NODE* ndp, PHASE* php);
void prune_yo_maxi(NODE* ndp, PHASE* php);
void prune_yo_mini(NODE* ndp, PHASE* php);
