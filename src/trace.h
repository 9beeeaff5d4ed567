// Trace and diagnostic output.
#pragma once

// Node-list, tree and node-table counts on standard output under a heading.
void print_memory_stats(const char* heading);
