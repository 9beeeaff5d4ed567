// Squares and board bytes written as on the board in test positions.
#pragma once

#include <cstdint>

#include "core/records.h"

// A square in its printed form, file*10 + rank: 55 is file 5, rank 5.
constexpr int sq(int printed) { return square_index(printed / 10, printed % 10); }
// The printed form of square s, or 0 for NOP.
constexpr int printed_sq(int s) { return s == NOP ? 0 : square_number(s); }
// The board byte of a piece of code pc of the attacker, the defender, neither side.
inline uint8_t hi(int pc) { return static_cast<uint8_t>(BB_HI | pc); }
inline uint8_t yo(int pc) { return static_cast<uint8_t>(BB_YO | pc); }
inline uint8_t neutral(int pc) { return static_cast<uint8_t>(BB_NEUTRAL | pc); }
