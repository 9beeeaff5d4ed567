// Search driver.
#pragma once

#include <cstdint>

// Searches the problem set up by read_problem and reports the result.
void run_search();

// Between the passes of a sequential search: Ctrl+C and Ctrl+Q interrupt, other
// waiting keys are dropped.
void poll_interrupt_keys();
// Whether the attacker moves first at the move count n (stipulations without retro).
bool attacker_moves_first(unsigned n);
