// In-sequence tables and the escape tables MHE/MYE.
#pragma once

#include "core/records.h"

// Bucket of a position in the in-sequence tables.
inline uint32_t sph_bucket(const PHASE* php) {
    return (static_cast<uint32_t>(php->board_key) ^ php->hand_key) & SPH_MASK;
}

// count zero-filled entries of the shared area threaded in address order through
// next; the index of the first, 0 when the area cannot grow. Nothing is charged
// to memory_limit here.
uint32_t alloc_hash_pos_block(uint32_t count);
// An in-sequence entry (a new block when the free list is empty); next is left as is.
HASH_POS* alloc_hash_pos();

// In-sequence tables (hi_sph: positions reached by attacker moves).
void add_hi_sph(const PHASE* php, uint32_t bucket);
void add_yo_sph(const PHASE* php, uint32_t bucket);
HASH_POS* remove_hi_sph(const PHASE* php);
HASH_POS* remove_yo_sph(const PHASE* php);
// 1 when the position stands on the line or is a known escape with enough moves
// left; otherwise it is added to the in-sequence table and the answer is 0.
int find_hi_position(const PHASE* php);
int find_yo_position(const PHASE* php);

// Escape tables. A node's position is recorded as an escape only when its
// failure rests on its own subtree: a child refused because its position was
// entered above the node (on the line, or among the children of a node above)
// ties the failure to that line. open_escape_watch starts the watch of the
// node at ply; note_line_refusal marks the nodes of the line that a refusal
// resting on the ply `anchor` ties (those below it).
void open_escape_watch(int ply);
void note_line_refusal(int anchor, int depth);
void record_hi_escape(const PHASE* php);
void record_yo_escape(const PHASE* php);
void store_hi_escape(const PHASE* php);
void store_yo_escape(const PHASE* php);

// Both in-sequence tables and the entry area back to empty (tests).
void reset_hash_pos_area();
