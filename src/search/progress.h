// Progress of a search: the tick that adapts to about two seconds of search,
// prints the statistics line and polls the keys (Ctrl+C and Ctrl+Q interrupt;
// C, M and D ask for the line displays).
#pragma once

// Run by the searches when their counter reaches progress_next.
void tick_progress();
// Handles the keys waiting: Ctrl+C and Ctrl+Q interrupt; C, M and D ask for displays.
void poll_search_keys();

// Set by the interrupt signal's handler while a search runs; the polls act on it.
extern volatile int interrupt_signal_pending;
void on_interrupt_signal(int sig);
