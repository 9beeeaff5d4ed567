// Trace and diagnostic output.
#pragma once

#include <cstdint>
#include <cstdio>

// Node-list, tree and node-table counts on standard output under a heading.
void print_memory_stats(const char* heading);

struct PHASE;
struct NODE;
struct MOVE;
// The trace line of a position: 1 when the caller's node ends here.
int print_trace_line(const PHASE* php);
void print_trace_rule();
void print_trace_node(const NODE* ndp);
void print_trace_node_verdict(const NODE* ndp, const char* label);
void print_trace_child_verdict(const NODE* ndp, const char* label);
void print_trace_children(const NODE* ndp);

// The proven lines under ndp, one move a line indented by ply.
void print_proof_tree(const NODE* ndp, FILE* stream);

// Compact move text; ply is where the move was played (-1: no 同 test). The text
// lives in a ring of four buffers.
const char* format_trace_move(const MOVE* mv, int ply);
// A proof or disproof number, with ∞ near PN_INF. Ring of eight buffers.
const char* format_proof_number(uint64_t v);
