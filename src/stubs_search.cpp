// TEMPORARY: minimal stand-ins for functions and globals of modules built on
// other branches (move tables, generation, move replay, notation, board printing,
// problem set-up, trace output, verification). Deleted when those
// branches are merged.
#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "dispatch.h"
#include "notation.h"
#include "print.h"
#include "replay.h"
#include "report.h"
#include "stubs_search.h"
#include "trace.h"
#include "verify.h"

uint8_t non_check_flag = 0;
int wfs_depth = 0;

MOVE* last_line_moves = nullptr;
uint32_t* pn_threshold = nullptr;
uint32_t* dn_threshold = nullptr;
uint16_t target_moves = 0;

void count_board_royals(const PHASE*) {}

int count_side_pieces(const PHASE* php, uint8_t mask) {
    int n = 0;
    for (uint8_t b : php->board) n += (b & mask) != 0;
    if (mask & BB_HI)
        for (int pc = 1; pc < HAND_SIZE; ++pc) n += php->hi_hand[pc];
    return n;
}

// Counts the proven root as one solution; the verification prints it.
void post_process_solution(NODE*) { ++solution_count; }
uint16_t repetition_depth = 0;
uint16_t find_repetition_escape(NODE*) { return 0; }


void print_mate_trace_line(const PHASE*) {}

namespace {

// The plain capture rule: the mover's piece goes from from to to (promoted with
// MV_PROMOTE), a captured piece goes unpromoted into the mover's hand.
void replay(PHASE* parent, const MOVE* mv, PHASE* child, bool hi) {
    begin_child_phase(child, parent);
    int16_t* hand = hi ? child->hi_hand : child->yo_hand;
    uint8_t side = hi ? BB_HI : BB_YO;
    if (mv->from == NOP) {
        --hand[base_code(mv->pc)];
        child->board[mv->to] = static_cast<uint8_t>(side | mv->pc);
    } else {
        uint8_t captured = child->board[mv->to];
        if (captured & BB_PC) ++hand[base_code(captured & BB_PC)];
        uint8_t moving = child->board[mv->from];
        if (mv->flag & MV_PROMOTE) moving |= BB_PROMOTED;
        child->board[mv->to] = moving;
        child->board[mv->from] = 0;
    }
    finish_child_phase(child, *mv, hi ? Derivation::HiMove : Derivation::YoMove, NOP);
    if (dispatch.op_analyze_position) dispatch.op_analyze_position(child);
}

}  // namespace

int apply_hi_move_board(PHASE* parent, const MOVE* mv, PHASE* child) {
    replay(parent, mv, child, true);
    return 0;
}
int apply_yo_move_board(PHASE* parent, const MOVE* mv, PHASE* child) {
    replay(parent, mv, child, false);
    return 0;
}
