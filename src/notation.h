// Move notation and number formatting.
#pragma once

#include <cstdint>

// n with thousands separators into buf; returns buf.
const char* format_count(char* buf, uint64_t n);

struct PHASE;
// Notation of the position's last move into buf: its length, 0 for an empty move,
// -1 (with a message in buf) for an inconsistent record.
int format_move(const PHASE* php, char* buf);
int format_retro_move(const PHASE* php, char* buf);
