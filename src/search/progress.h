// Progress of a search: the tick that adapts to about two seconds of search,
// prints the statistics line and polls the keys (Ctrl+C and Ctrl+Q interrupt;
// C, M and D ask for the line displays).
#pragma once

#include <cstdint>

// Run by the searches when their counter reaches progress_next.
void tick_progress();
// Handles the keys waiting: Ctrl+C and Ctrl+Q interrupt; C, M and D ask for displays.
void poll_search_keys();

// Between the ticks (about two seconds apart) the searches look at the keys
// every KEY_POLL_INTERVAL counted nodes, so that an interrupt key answers
// within a fraction of a second; the look is one poll of the terminal.
constexpr unsigned KEY_POLL_INTERVAL = 4096;
// poll_search_keys when a key or the interrupt signal waits.
void poll_waiting_keys();
// Set once a solution has been printed: printing takes far longer than
// searching, so the next counted node looks at the keys whatever the count.
extern bool key_poll_due;
inline void poll_keys_between_ticks(uint64_t count) {
    if ((count & (KEY_POLL_INTERVAL - 1)) == 0 || key_poll_due) {
        key_poll_due = false;
        poll_waiting_keys();
    }
}

// Set by the interrupt signal's handler while a search runs; the polls act on it.
extern volatile int interrupt_signal_pending;
void on_interrupt_signal(int sig);
