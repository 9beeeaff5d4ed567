// Position and node pools, free lists, child lists and the node shortage recovery.
#pragma once

#include "core/zorp.h"

// A position from the pool, next = 0; the rest keeps its old contents.
PHASE* alloc_phase();
// Returns a position to the pool (its next must be 0); its keys are cleared.
void free_phase(PHASE* php);

// A node from the pool with a fresh position: links 0, (1, 1), keys 0, depth 0,
// rest_len 0xffff, status and rep_count 0; move is left as it was.
NODE* alloc_node();
// Takes a stored node out of its table, then returns it to node_free.
// Its position must already be freed.
void free_node(NODE* ndp);
// As free_node, but a stored solved node stays stored and goes to node_free_hashed.
void release_node(NODE* ndp);
// The node, its following siblings and all their descendants: free_node / release_node.
void free_subtree(NODE* ndp);
void release_subtree(NODE* ndp);
// Removes a stored node from its table (hi_hash when NS_HI_HASHED, else yo_hash).
void unhash_node(NODE* ndp);

// Child lists.
// Takes child out of parent's list and clears its links; returns its former next
// sibling (nullptr when child was not in the list).
NODE* unlink_child(NODE* child, NODE* parent);
// child becomes the first child of parent.
void push_child(NODE* parent, NODE* child);
// Rejects a child still holding its position: count, unlink, free position and node.
void remove_child(NODE* child, NODE* parent, PHASE* parent_php);
// Frees every child of parent together with its position; the children must have none.
void free_children(NODE* parent);

struct NodeListCounts {
    uint32_t free;    // node_free
    uint32_t hashed;  // node_free_hashed
    uint32_t backup;  // node_free_backup
    uint32_t tree;    // the tree under ndp_root
};
NodeListCounts count_node_lists();
// Nodes in the sibling list starting at ndp, with all their descendants.
uint32_t count_subtree_nodes(const NODE* ndp);

// Nodes kept back on node_free for the search to reach a safe point once the
// pool cannot grow any more.
constexpr uint32_t NODE_RESERVE = 10000;
// The node shortage recovery. alloc_node never runs it itself (it may be called
// while a child list is being walked); it sets node_recovery_due instead, and the
// search calls this between node expansions.
void run_node_recovery();
inline void poll_node_recovery() {
    if (node_recovery_due) run_node_recovery();
}

// Both pools back to their empty start state, memory discarded (tests only: a run
// never shrinks its pools).
void reset_pools();

// ---- progress, key polling, goal and probe tests ----

// Seconds on a monotonic clock, offset so that start_time stays above 0 even for
// a resumed search that has already run long.
int64_t clock_seconds();

// Run by the searches when their counter reaches progress_next.
void tick_progress();
// Handles the keys waiting: Ctrl+C and Ctrl+Q interrupt; C, M and D ask for displays.
void poll_search_keys();
// Counts one trial position; outside the df-pn stipulations that count drives the tick.
inline void count_trial_position() {
    ++phase_count;
    if (!(stip_flags & (STIP_BEST_PLAY | STIP_DEVIL_FAMILY)) && phase_count >= progress_next) tick_progress();
}
// 1 when the position's last move fits the given move of its ply.
int match_move_pattern(const PHASE* php);
// 1 when the goal conditions hold at this final position; a move that fails the
// drop-mate part gets MV_NO_ESCAPE.
int test_goal(PHASE* php);
// 1 when the position's last move may deliver mate under the drop-mate rules.
int test_drop_mate_rule(const PHASE* php);
// Squares whose byte differs from the root's.
int count_changed_squares(const PHASE* php);
// 1 when more root-occupied squares differ than moves are left.
int is_root_unreachable(const PHASE* php);
// Full-width retraction probe: -1 when every line of retractions dies out.
int run_probe(NODE* ndp);
int probe_hi_moves(NODE* ndp, int depth);
int probe_yo_moves(NODE* ndp, int depth);

// Set by the interrupt signal's handler while a search runs; the polls act on it.
extern volatile int interrupt_signal_pending;
void on_interrupt_signal(int sig);
