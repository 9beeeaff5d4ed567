// Random numbers, Zobrist key tables, full and incremental position keys.
#pragma once

#include "core/side.h"
#include "core/records.h"

// Allocates and fills every key table for the problem in hand (after the pieces
// are bound and counted); also sets phase_template's hand_key.
void init_hash_keys();
// Next 32-bit output of MT19937, seeded with 0 at the first draw of the run.
uint32_t next_random();
// Both keys of a position from scratch.
void hash_position(PHASE* php);

// Child keys after the move recorded in child (the child starts with the
// parent's keys). A move with MV_OTHER_SIDE is hashed by the other side's twin.
void hash_hi_move(const PHASE* parent, PHASE* child);
void hash_yo_move(const PHASE* parent, PHASE* child);

// The keys of child cp of php after its move (cp->move), made by the attacker
// or the defender; a move flagged MV_OTHER_SIDE is keyed as the other side's.
inline void hash_child(bool by_attacker, const PHASE* php, PHASE* cp) {
    if (by_attacker != ((cp->move.flag & MV_OTHER_SIDE) != 0)) hash_hi_move(php, cp);
    else hash_yo_move(php, cp);
}
template <Side S>
inline void hash_child(const PHASE* php, PHASE* cp) {
    hash_child(S == Side::Hi, php, cp);
}
// The child's keys, also copied with its move into its node c.
template <Side S>
inline void key_child(NODE* c, const PHASE* php, PHASE* cp) {
    hash_child<S>(php, cp);
    c->board_key = cp->board_key;
    c->hand_key = cp->hand_key;
    c->move = cp->move;
}

// The board-move part under each capture rule (op_hash_hi_capture, op_hash_yo_capture).
void hash_hi_capture_plain(const PHASE* parent, PHASE* child, int from, int to);
void hash_hi_capture_andernach(const PHASE* parent, PHASE* child, int from, int to);
void hash_hi_capture_anticirce(const PHASE* parent, PHASE* child, int from, int to);
void hash_hi_capture_circe(const PHASE* parent, PHASE* child, int from, int to);
void hash_hi_capture_messigny(const PHASE* parent, PHASE* child, int from, int to);
void hash_hi_capture_pwc(const PHASE* parent, PHASE* child, int from, int to);
void hash_hi_capture_rifle(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_plain(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_andernach(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_anticirce(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_circe(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_messigny(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_pwc(const PHASE* parent, PHASE* child, int from, int to);
void hash_yo_capture_rifle(const PHASE* parent, PHASE* child, int from, int to);

// Keys of restored, which starts with the keys of moved, the position its last
// move is taken back from (plain and PWC capture rules). Returns 0.
int hash_hi_takeback(const PHASE* moved, PHASE* restored);
int hash_yo_takeback(const PHASE* moved, PHASE* restored);
// Keys of after, reached from before by the retraction recorded in after's move.
void hash_hi_retraction(const PHASE* before, PHASE* after);
void hash_yo_retraction(const PHASE* before, PHASE* after);

// Piece attributes the updates read, taken from the piece records by init_hash_keys.
constexpr uint8_t KEY_PC_HAND = 0x01;     // B_PA_HAND
constexpr uint8_t KEY_PC_NEUTRAL = 0x02;  // B_PA_NEUTRAL
extern uint8_t key_pc_flags[PC_COUNT];
