// Progress of a search: the tick, the key polls and the line displays they ask for.
#include "search/progress.h"

#include <cstdio>

#include "core/program.h"
#include "core/records.h"
#include "host/console.h"
#include "report/header.h"
#include "report/verdict.h"

// Turns key presses and the interrupt signal into flags that the search acts on at its next poll
// or tick. A tick retunes its own interval, polls the keys, then prints, so a key read in that
// poll can already affect the same tick's output. The one-shot flags choose between the current
// line and the last mate, and the tick clears them after use.
int progress_display_count = 0;
uint8_t show_line_once = 0, show_mate_once = 0;
volatile int interrupt_signal_pending = 0;

namespace {

constexpr uint32_t DFPN_FAMILY = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;

// The root board with pos beside it.
void print_board_pair(const PHASE* pos) {
    solution_phase = *pos;
    // The pair mode is on for this one print; boards printed later need it back at 0.
    board_pair_mode = 0xff;
    print_board(phase_stack[0], stdout);
    board_pair_mode = 0;
}

void show_progress_line() {
    if (show_mate_once) {
        // With no mate recorded yet nothing is printed, yet the tick still clears the request.
        if (last_mate_phase.depth < 1) return;
        print_board_pair(&last_mate_phase);
        fputs(mate_text, stdout);
        fputs("\n", stdout);
        return;
    }
    // Stops at the first empty ply or line end, so j - 1 is the last ply before it, or the root
    // when ply 1 is already empty.
    int j = 1;
    while (j <= move_limit + 1 && phase_stack[j] != nullptr && !(phase_stack[j]->phase_flags & PF_LINE_END)) ++j;
    print_board_pair(phase_stack[j - 1]);
    print_last_line(1, stdout);
    fputs("\n", stdout);
}

}  // namespace

bool key_poll_due = false;

// Only sets a flag, since printing or ending the run is not safe inside a signal handler.
void on_interrupt_signal(int) { interrupt_signal_pending = 1; }

void tick_progress() {
    elapsed_time = clock_seconds() - start_time;
    progress_next += progress_interval;
    poll_search_keys();
    // A tick that took 3 seconds shortens the interval by 100000 and one that took 1 lengthens it;
    // exactly 2 leaves it alone. progress_next was already advanced by the old interval, so it
    // gets the same correction.
    int64_t d = elapsed_time - last_stats_time;
    if (d > 2) {
        progress_interval -= 100000;
        progress_next -= 100000;
    } else if (d < 2) {
        progress_interval += 100000;
        progress_next += 100000;
    }
    if (run_phase != 3) {
        carriage_return_win32(console_out);
        if (show_progress == 0xff && !(stip_flags & DFPN_FAMILY) && !(search_opts & SO_WFS)) {
            // At least: a key sets the count to 5 so that the next tick shows the line.
            if (++progress_display_count >= 5) {
                progress_display_count = 0;
                show_progress_line();
            }
        }
        // A one-shot request also switches off a repeating display started with D.
        if (show_line_once || show_mate_once) {
            show_line_once = show_mate_once = 0;
            show_progress = 0;
        }
        print_stats_line(stdout, -1);
    }
    last_stats_time = elapsed_time;
}

void poll_waiting_keys() {
    if (interrupt_signal_pending || terminal_key_waiting()) poll_search_keys();
}

void poll_search_keys() {
    if (interrupt_signal_pending) end_by_interrupt(2);
    while (key_waiting()) {
        int key = read_key();
        switch (key) {
            case 3:
            case 17:
                fputs(key == 3 ? "^C\n" : "^Q\n", stderr);
                while (key_waiting()) read_key();
                end_by_interrupt(key == 3 ? 2 : 3);
            case 'C':
            case 'c':
                show_line_once = 0xff;
                progress_display_count = 5;
                show_progress = 0xff;
                break;
            case 'M':
            case 'm':
                show_mate_once = 0xff;
                progress_display_count = 5;
                show_progress = 0xff;
                break;
            case 'D':
            case 'd':
                if (show_progress == 0xff) {
                    show_progress = 0;
                } else {
                    show_progress = 0xff;
                    progress_display_count = 5;
                }
                break;
            default:
                break;
        }
    }
}
