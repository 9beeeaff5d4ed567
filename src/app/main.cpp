// Program entry: start-up, the four run modes, closing.
#include <csignal>
#include <cstdio>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/interrupt.h"
#include "app/resume.h"
#include "core/program.h"
#include "core/records.h"
#include "editor/editor.h"
#include "host/console.h"
#include "host/process.h"
#include "problem/pieces.h"
#include "report/header.h"
#include "search/driver.h"
#include "search/progress.h"
#include "search/setup.h"

namespace {

[[noreturn]] void finish(int code) {
    if (pause_at_exit == 0xff) {
        std::fputs("何かキーを押してください...\n", stderr);
        while (key_waiting()) read_key();
        read_key();
    }
    exit_program(code);
}

// The header in the output file: a file that cannot take it ends the run
// before the search.
void write_output_header(int resume) {
    if (output_file == nullptr) return;
    if (!brief_output) print_header(output_file, resume);
    if (std::fflush(output_file) != 0 || std::ferror(output_file)) finish(close_output_file(2));
}

// Modes 0 and 7 after a successful read or resume.
[[noreturn]] void solve(FILE* in) {
    if (in != nullptr) std::fclose(in);
    if (solution_limit != 0) run_search();
    finish(close_output_file(0));
}

}  // namespace

// The terminal mode is restored at every way out: init_console_win32 registers
// it for all modes, not only for the single-problem and resume runs.
int main(int argc, char** argv) {
    interrupt_handler = on_interrupt;
    progress_tick = tick_progress;
    init_console_text();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::signal(SIGINT, SIG_IGN);
    init_console_win32();
    std::printf("%s %s - %s\n\n", PROGRAM_NAME, VERSION_TEXT, NOTICE_TEXT);
    init_program_path();
    init_phase_template();
    init_pieces();
    build_fairy_texts();
    if (read_env_file() == -1) {
        pause_at_exit = 0xff;
        finish(1);
    }
    console_notice_count = 0;
    FILE* in = parse_command_line(argc, argv);
    switch (run_phase) {
        case 7:
            if (resume_from_save_file() != 0) finish(close_output_file(1));
            write_output_header(1);
            solve(in);
        case 9:
            run_editor();
        case 8:
            run_batch(in);
        default:
            ZORP_ASSERT(run_phase == 0);
            if (read_problem(in) != 0) finish(close_output_file(1));
            write_output_header(0);
            solve(in);
    }
}
