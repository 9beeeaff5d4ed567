// Batch mode.
#pragma once

#include <cstdio>

// Solves the problems of the batch file one by one; ends the process.
[[noreturn]] void run_batch(FILE* in);
