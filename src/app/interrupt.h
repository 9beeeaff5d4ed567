// The interrupt handler: the end of an interrupted run, with the save-file offer.
#pragma once

// Prints "中断", the line being searched and the statistics (console, and output
// file unless brief), offers the save file when a key or the signal stopped the
// main search of a stipulation that can be resumed, prints the memory report and
// exits with code 9; signal number sig, 0 for an allocation failure.
[[noreturn]] void on_interrupt(int sig);
