// Trace and diagnostic output.
#pragma once

// Node-list, tree and node-table counts on standard output under a heading.
void print_memory_stats(const char* heading);

struct PHASE;
struct NODE;
// The trace line of a position: 1 when the caller's node ends here.
int print_trace_line(const PHASE* php);
void print_trace_rule();
void print_trace_node(const NODE* ndp);
void print_trace_node_verdict(const NODE* ndp, const char* label);
void print_trace_child_verdict(const NODE* ndp, const char* label);
void print_trace_children(const NODE* ndp);
