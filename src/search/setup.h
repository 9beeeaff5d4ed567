// Search set-up: a problem read, validated and prepared for its search.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

// Reads option lines and the problem text from in and sets the problem up:
// 0, or -1 after a message. Called by the editor's read command (run_phase 9)
// it stops after the validation.
int read_problem(FILE* in);
// The validation and search set-up that ends read_problem: sizes and allocates
// the per-problem areas, builds the root, binds the dispatch table and checks
// the side to move: 0 ready, -1 refused after a message.
int setup_problem();

// Memory budget: available minus reserve, never below 0.
uint64_t memory_budget(uint64_t available, uint64_t reserve);
// The budget of the problem in hand: memory_reserve kept free; # and S# take
// what is left (beyond 4 GiB the default reserve grows to a sixteenth of the
// memory), the help and devil stipulations stay below 2 GiB and the others
// below 4 GiB.
uint64_t problem_memory_limit(uint64_t available);
// Age limit of the escape-table entries for the size count z.
uint16_t escape_age_for(uint32_t z);
// Chain heads of an escape table of entries entries with the automatic size.
int escape_bucket_count(int entries);
