// What the df-pn node functions share, those of the mates and selfmates and
// those of the devil stipulations: the visit entry, node traces, the line-end
// mark, the keys of new children, child removal and the descent into a child.
#pragma once

#include <cstdio>

#include "core/side.h"
#include "core/records.h"
#include "moves/keys.h"
#include "moves/replay.h"
#include "search/trace.h"

// ---- node traces (an output file is needed) ----

inline bool node_tracing() { return (debug_flags & 0x01) && output_file != nullptr; }
inline bool children_tracing() { return (debug_flags & 0x02) && output_file != nullptr; }
inline void trace_child(const NODE* c, const char* label) {
    if (node_tracing()) print_trace_child_verdict(c, label);
}
inline void trace_node(const NODE* ndp, const char* label) {
    if (node_tracing()) print_trace_node_verdict(ndp, label);
}
// The node line after a child of the threshold loop has been searched.
inline void trace_loop_step(const NODE* ndp) {
    if (!node_tracing()) return;
    print_trace_node(ndp);
    std::fflush(output_file);
}
// The node line on leaving the threshold loop, closed by a rule or a flush.
inline void trace_loop_end(const NODE* ndp, bool rule) {
    if (!node_tracing()) return;
    print_trace_node(ndp);
    if (rule) print_trace_rule();
    else std::fflush(output_file);
}

// ---- children ----

inline bool is_fresh(const NODE* c) { return c->PR_NO == 1 && c->DP_NO == 1; }

inline void mark_line_end(int ply) {
    if (PHASE* next = phase_stack[ply + 1]) next->phase_flags = PF_LINE_END;
}

// Children that are not (0, 0): what a revisited node's rebuilt position counts.
uint16_t count_open_children(const NODE* ndp);
// A child that still holds its position (detached into cp) leaves the list.
void drop_child(NODE* c, PHASE* cp, NODE* ndp, PHASE* php);

// ---- visits ----

// Visit count, node trace and the trace-mode cut; true when the visit ends here.
bool enter_node(NODE* ndp);
// The root's visit starts the main search: run_phase 2, its stack entry and
// thresholds, its position owned by phase_stack.
void begin_root_search(NODE* root);

// Rebuilds the child's position on the line and searches it with Search.
template <Side S, void (*Search)(NODE*)>
void descend_child(NODE* ndp, PHASE* php, NODE* c) {
    int ply = ndp->depth;
    PHASE* cp = phase_stack[ply + 1];
    if constexpr (S == Side::Hi) apply_hi_move_board(php, &c->move, cp);
    else apply_yo_move_board(php, &c->move, cp);
    cp->board_key = c->board_key;
    cp->hand_key = c->hand_key;
    node_stack[ply + 1] = c;
    Search(c);
    node_stack[ply + 1] = nullptr;
    mark_line_end(ply);
}

// Trace mode: every child is searched once, in list order.
template <Side S, void (*Search)(NODE*)>
void search_every_child(NODE* ndp, PHASE* php) {
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        descend_child<S, Search>(ndp, php, c);
        c = following;
    }
}
