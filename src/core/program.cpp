// The process's own ends, clock and kept memory.
#include "core/program.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/console.h"

// Ends the process through one exit, which shows the cursor before std::exit. Failed allocations
// and interrupts first pass through a replaceable handler, whose default reports the signal and
// exits with 9. A monotonic clock and zeroed, chained memory blocks complete it.
int64_t start_time = 0;

namespace {

[[noreturn]] void report_signal(int sig) {
    std::fprintf(stderr, "%s: シグナル受信 - %d\n", PROGRAM_NAME, sig);
    exit_program(9);
}

void no_tick() {}

}  // namespace

void (*interrupt_handler)(int sig) = report_signal;
void (*progress_tick)() = no_tick;

void end_by_interrupt(int sig) {
    interrupt_handler(sig);
    // Reached only when a bound handler returns; it keeps the noreturn promise.
    exit_program(9);
}

int64_t clock_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) + (int64_t{1} << 32);
}

void exit_program(int code) {
    cursor_on_win32(console_out);
    std::exit(code);
}

void fatal_alloc_error(const char* area) {
    if (start_time > 0) std::fputs("\n\n", stderr);
    std::fprintf(stderr, "%s: %sメモリ割当てエラー...\n", PROGRAM_NAME, area);
    end_by_interrupt(0);
}

namespace {

// Every kept block stays linked from here: nothing is freed before the exit.
struct KeptBlock {
    KeptBlock* next;
    alignas(std::max_align_t) unsigned char data[1];
};
KeptBlock* kept_blocks;

}  // namespace

void* alloc_kept(size_t size, const char* area) {
    // Sized from data's offset, since data[1] only marks where the area begins: with data at 16, a
    // request for 100 takes 116 bytes.
    auto* b = static_cast<KeptBlock*>(calloc(1, offsetof(KeptBlock, data) + size));
    if (!b) fatal_alloc_error(area);
    b->next = kept_blocks;
    kept_blocks = b;
    return b->data;
}

void assertion_failed(const char* file, int line, const char* expr) {
    const char* base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    const char* dot = std::strrchr(base, '.');
    // Without a dot the whole base name stays: "src/check" gives check, "src/core/program.cpp"
    // gives program.
    int len = dot ? static_cast<int>(dot - base) : static_cast<int>(std::strlen(base));
    std::fprintf(stderr, "\n%.*s(%d): %s\n", len, base, line, expr);
    exit_program(255);
}
