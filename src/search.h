// Search driver.
#pragma once

#include <cstdint>

// Searches the problem set up by read_problem and reports the result.
void run_search();

// The problem's move count while a shortened search runs, else 0.
extern uint16_t full_move_limit;
