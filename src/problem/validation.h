// Problem validation and search set-up: the second half of read_problem, and
// the piece counts and placement checks the searches reuse.
#pragma once

#include <cstdint>

#include "core/zorp.h"

// Validates the problem in work_phase and the rule words, sizes and allocates
// the per-problem areas, builds the root, binds the dispatch table and checks
// the side to move: 0 ready, -1 refused after a message.
int setup_problem();

// Royal counters of both sides: board, royal pieces in hand under 複玉.
void count_royals(const PHASE* php);
// The same over the board only; the totals equal the board counts.
void count_board_royals(const PHASE* php);
// Adds to the totals the pieces that promote into a royal piece.
void count_promoted_royals(const PHASE* php);
// Per-code piece counters of the problem; writes the full set into phase_template.
void count_pieces(PHASE* php);
// Board squares with a bit of mask, plus the attacker's hand when mask has BB_HI.
int count_side_pieces(const PHASE* php, uint8_t mask);
// Placement rules over the whole board: -1 when broken, else 0.
int test_two_on_file(const PHASE* php);
int test_three_on_file(const PHASE* php);
int test_dead_pieces(const PHASE* php);

// The attacker makes the first move of a non-retro problem of n moves.
bool attacker_moves_first(uint32_t stip, unsigned n);
// The attacker moves first in a retro problem of n moves.
bool retro_attacker_first(uint32_t stip, uint32_t scond, unsigned n);
// Memory budget: available minus reserve, never below 0, saturated to 32 bits.
uint32_t memory_budget(uint64_t available, uint64_t reserve);
// The budget of the problem in hand: memory_reserve kept free, the 2 GiB cap of
// the help and devil stipulations.
uint32_t problem_memory_limit(uint64_t available);
// Age limit of the escape-table entries for the size count z.
uint16_t escape_age_for(uint32_t z);
// Chain heads of an escape table of entries entries with the automatic size.
int escape_bucket_count(int entries);
