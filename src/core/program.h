// The process's own ends, clock and kept memory: the orderly and the fatal
// exits, the internal assertion, the search clock, the areas kept to the end,
// and the two calls that the lower layers make up into the layers that own them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records.h"

constexpr const char VERSION_TEXT[] = "0.1 (dev)";
constexpr const char NOTICE_TEXT[] = "詰将棋・フェアリー詰将棋解図プログラム";

// Origin of the search clock in seconds; 0 while no search runs.
extern int64_t start_time;
// Seconds on a monotonic clock, offset so that start_time stays above 0 even for
// a resumed search that has already run long.
int64_t clock_seconds();

// The message of an output file that could not be written (program name); the
// run ends with code 2.
constexpr const char OUTPUT_WRITE_ERROR[] = "\n\n%s: 出力ファイル書込みエラー...\n\n";

// Every orderly end of the process: shows the cursor again and exits.
[[noreturn]] void exit_program(int code);
// An allocation that cannot be met, naming its area: ends through the interrupt
// handler with signal number 0.
[[noreturn]] void fatal_alloc_error(const char* area);

// Zeroed memory that is never freed; failure ends the run naming area.
void* alloc_kept(size_t size, const char* area);

// ---- calls up ----
// The interrupt handler (on_interrupt, with the save file above the searches)
// and the progress tick (tick_progress, in the search) are reached from below
// through these slots; main binds them at start. Unbound, the handler ends as
// on_interrupt does before any position is counted, and the tick does nothing.
extern void (*interrupt_handler)(int sig);
extern void (*progress_tick)();
// The end of the run through interrupt_handler (signal number, 0 for an
// allocation failure).
[[noreturn]] void end_by_interrupt(int sig);
// Counts one trial position; outside the df-pn stipulations that count drives the tick.
inline void count_trial_position() {
    ++phase_count;
    if (!(stip_flags & (STIP_BEST_PLAY | STIP_DEVIL_FAMILY)) && phase_count >= progress_next) progress_tick();
}

// Assertions whose messages have always named a source of their own ("sub2",
// "print", "dfpns_sub", "src/check", ...) pass that name as file.
[[noreturn]] void assertion_failed(const char* file, int line, const char* expr);

// Internal assertion, in every build: "\n<file>(<line>): <expr>\n" on stderr,
// exit code 255. <file> is the source file's name without directory or extension.
#define ZORP_ASSERT(expr) ((expr) ? (void)0 : assertion_failed(__FILE__, __LINE__, #expr))
