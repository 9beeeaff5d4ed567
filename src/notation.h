// Move notation and number formatting.
#pragma once

#include <cstdint>

// n with thousands separators into buf; returns buf.
const char* format_count(char* buf, uint64_t n);
