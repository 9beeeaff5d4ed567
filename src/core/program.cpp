// Program start and exit: the orderly and the fatal ends of the process.
#include "core/program.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/console.h"

int64_t start_time = 0;

void exit_program(int code) {
    cursor_on_win32(console_out);
    std::exit(code);
}

void fatal_alloc_error(const char* area) {
    if (start_time > 0) std::fputs("\n\n", stderr);
    std::fprintf(stderr, "%s: %sメモリ割当てエラー...\n", PROGRAM_NAME, area);
    on_interrupt(0);
}

void assertion_failed(const char* file, int line, const char* expr) {
    const char* base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    const char* dot = std::strrchr(base, '.');
    int len = dot ? static_cast<int>(dot - base) : static_cast<int>(std::strlen(base));
    std::fprintf(stderr, "\n%.*s(%d): %s\n", len, base, line, expr);
    exit_program(255);
}

void close_output_file(int code) {
    if (output_file != nullptr) {
        if (!brief_output && code != 1) std::fputs("以上\n\n", output_file);
        std::fclose(output_file);
        output_file = nullptr;
    }
    if (brief_output) {
        struct stat st;
        if (stat(output_file_name, &st) == 0 && st.st_size == 0) std::remove(output_file_name);
    }
}
