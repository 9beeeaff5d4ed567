// Printing of headers, boards and results.
#pragma once

#include <cstdio>

// The problem header on out; resume selects the form for a resumed run.
void print_header(FILE* out, int resume);
