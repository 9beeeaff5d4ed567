// Problem reader.
#pragma once

#include <cstdio>

// Reads option lines and the problem text from in and sets the problem up:
// 0, or nonzero after a message.
int read_problem(FILE* in);
