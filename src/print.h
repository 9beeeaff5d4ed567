// Solution, verdict and statistics printing.
#pragma once

#include <cstdio>

// The statistics line on stream; min_seconds 0 prints always, -1 the final form.
void print_stats_line(FILE* stream, int min_seconds);
