// The interrupt handler.
#include "app/interrupt.h"

#include <csignal>
#include <cstdio>

#include "app/save_file.h"
#include "core/program.h"
#include "core/records.h"
#include "report/verdict.h"

// Ends an interrupted run in stages: further SIGINTs are ignored first, so a second one cannot
// re-enter the report. With no position counted yet, only the signal message is printed. Otherwise
// the report goes to the console and the output file, flushed there before the save-file prompt,
// and both paths leave through exit_program(9).
void on_interrupt(int sig) {
    signal(SIGINT, SIG_IGN);
    // Both counters are tested because phase_count holds the remainder below a million: after
    // exactly 1,000,000 positions it is 0 again.
    if (phase_count == 0 && phase_count_millions == 0) {
        fprintf(stderr, "%s: シグナル受信 - %d\n", PROGRAM_NAME, sig);
        exit_program(9);
    }
    fputs("\n中断\n\n", stdout);
    if (!(search_opts & SO_WFS)) {
        print_last_line(0, stdout);
        fputs("\n", stdout);
    }
    print_stats_line(stdout, 0);
    fputs("\n\n", stdout);
    if (output_file != nullptr && !brief_output) {
        fputs("中断\n\n", output_file);
        if (!(search_opts & SO_WFS)) {
            print_last_line(0, output_file);
            fputs("\n", output_file);
        }
        print_stats_line(output_file, -1);
        fputs("\n\n", output_file);
        fflush(output_file);
    }
    constexpr uint32_t SAVED_HELP = STIP_HELPMATE | STIP_HELPSTALE | STIP_HELPSELFMATE | STIP_HELPSELFSTALE | STIP_SERIES;
    if (sig != 0 && run_phase == 2 &&
        (((stip_flags & SAVED_HELP) && !(search_opts & SO_WFS)) || (stip_flags & STIP_RETRO)))
        write_save_file();
    print_memory_report();
    // The interrupt still ends the run (9); a report the output file lost is told.
    if (output_file != nullptr && (fflush(output_file) != 0 || ferror(output_file)))
        fprintf(stderr, OUTPUT_WRITE_ERROR, PROGRAM_NAME);
    fprintf(stderr, "%s: シグナル受信 - %d\n", PROGRAM_NAME, sig);
    exit_program(9);
}
