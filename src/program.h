// Program start and exit: the orderly and the fatal ends of the process.
#pragma once

#include "zorp.h"

// An allocation that cannot be met, naming its area: ends the run with exit code 9.
[[noreturn]] void fatal_alloc_error(const char* area);

[[noreturn]] void assertion_failed(const char* file, int line, const char* expr);

// Internal assertion, in every build: "\n<file>(<line>): <expr>\n" on stderr,
// exit code 255. <file> is the source file's name without directory or extension.
#define ZORP_ASSERT(expr) ((expr) ? (void)0 : assertion_failed(__FILE__, __LINE__, #expr))
