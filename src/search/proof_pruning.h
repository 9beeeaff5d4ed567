// Proof-tree correction and pruning.
#pragma once

#include "search/verification.h"  // post_process_solution, which the df-pn roots call
#include "core/zorp.h"

// One pass of the optimal-length rule over the subtree of ndp.
void prune_to_optimal_lengths(NODE* ndp);
// Node-table sweeps, modes 0, 1, 7 and 9.
void sweep_node_tables(int mode);

// 0xff when a pass changed the tree, so that its driver repeats.
extern uint8_t prune_changed;
// The deepest ply of the pruned tree.
extern uint16_t solution_depth;
// 0xff once the terminal-line correction was announced in the current pass.
extern uint8_t terminal_fix_announced;
// Devil problems without solution: ply of the first escape, 0xffff for an escape
// by repetition; 0 until find_repetition_escape finds one.
extern uint16_t escape_verdict_ply;

// Whether the attacker is to move at a node of ply d (N = move_limit).
inline bool attacker_to_move(int d) {
    const int n = move_limit;
    const bool odd = ((d + n) & 1) != 0;
    if ((stip_flags & 0x8ca40000) && odd) return true;
    if ((stip_flags & 0x43580000) && !odd) return true;
    if ((stip_flags & (STIP_SH | STIP_SH_STALE)) && d >= n - 1) return true;
    if ((stip_flags & (STIP_SS | STIP_SS_STALE | STIP_SHS | STIP_SHS_STALE)) && d < n - 1) return true;
    if ((stip_flags & (STIP_SER | STIP_SER_STALE)) && d < n) return true;
    return false;
}

// Proven and on a line of full length (every proven node counts while a short
// mate of the whole problem is being handled).
bool on_full_line(const NODE* ndp);

// The complete pruning of a proven # or S# tree.
void prune_to_optimal(NODE* root);
// The same pass, keeping proven attacker alternatives of every length (cook count).
void prune_to_optimal_lengths_cooks(NODE* ndp);
// Re-searches proven nodes of full-length lines that show no mate below them.
void correct_terminal_lines(NODE* ndp);
// Re-searches the open replies of defender nodes along the lines.
void complete_reply_proofs(NODE* ndp);
// Frees the subtrees below the children that are not on a full-length line.
void drop_nonoptimal_subtrees(NODE* ndp);
// Raises solution_depth to the deepest leaf under ndp along proven children.
void measure_solution_depth(NODE* ndp);

// Puts ndp into node_stack at its ply and rebuilds that ply's position in
// phase_stack from the one above.
void replay_node_move(NODE* ndp);
// The node of php's width-first level with php's keys: mode 0 the first (marked
// NS_PROVEN), mode 0xff the first not yet marked (counted in pass_count), or the
// last of them when all are marked; nullptr when none.
NODE* find_child_by_key(const PHASE* php, int mode);

// Searches the node again with the df-pn node of its side.
void research_node(NODE* ndp);

// Devil stipulations.
void correct_devil_tree(NODE* root);
int correct_terminal_lines_devil(NODE* ndp);
void remove_nonoptimal_children(NODE* ndp);
// Sets escape_verdict_ply from the first escape under ndp (which must be 0 first).
void find_repetition_escape(NODE* ndp);
