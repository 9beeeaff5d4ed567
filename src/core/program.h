// Program start and exit: the orderly and the fatal ends of the process.
#pragma once

#include <cstdint>

#include "core/zorp.h"

constexpr const char VERSION_TEXT[] = "0.1 (dev)";
constexpr const char NOTICE_TEXT[] = "詰将棋・フェアリー詰将棋解図プログラム";

// Origin of the search clock in seconds; 0 while no search runs.
extern int64_t start_time;

// Every orderly end of the process: shows the cursor again and exits.
[[noreturn]] void exit_program(int code);
// An allocation that cannot be met, naming its area: ends through on_interrupt(0).
[[noreturn]] void fatal_alloc_error(const char* area);
// The interrupt handler's end of the run (signal number, 0 for an allocation failure).
[[noreturn]] void on_interrupt(int sig);

// Closing of the run with exit code code: "以上" ends the output file unless the
// output is brief or the run failed (1); a brief output file left empty is removed.
void close_output_file(int code);

[[noreturn]] void assertion_failed(const char* file, int line, const char* expr);

// Internal assertion, in every build: "\n<file>(<line>): <expr>\n" on stderr,
// exit code 255. <file> is the source file's name without directory or extension.
#define ZORP_ASSERT(expr) ((expr) ? (void)0 : assertion_failed(__FILE__, __LINE__, #expr))
