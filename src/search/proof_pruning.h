// Proof-tree correction and pruning.
#pragma once

#include "core/records.h"

// One pass of the optimal-length rule over the subtree of ndp (the devil
// stipulations keep the longest lines of every node).
void prune_to_optimal_lengths(NODE* ndp);
// Node-table sweeps, modes 0, 1, 7 and 9.
void sweep_node_tables(int mode);
// A proof longer than the count in force (kept from a search at a greater
// count) proves nothing now.
inline bool proof_too_long(const NODE* ndp) { return node_proven(ndp) && ndp->depth + ndp->rest_len > move_limit; }
// Takes such proofs out of the node tables, once the count was lowered to a
// shorter mate's length.
void drop_too_long_proofs();

// A node of the tree whose re-search runs on a copy outside it and is written
// back into it: a recovery during that search leaves it, as it leaves the line
// in node_stack.
extern const NODE* research_target;

// 0xff when a pass changed the tree, so that its driver repeats.
extern uint8_t prune_changed;
// 0xff once the terminal-line correction was announced in the current pass.
extern uint8_t terminal_fix_announced;

// Proven and on a line of full length (every proven node counts while a short
// mate of the whole problem is being handled).
bool on_full_line(const NODE* ndp);

// The complete pruning of a proven # or S# tree.
void prune_to_optimal(NODE* root);
// The same pass, keeping proven attacker alternatives of every length (cook count).
void prune_to_optimal_lengths_cooks(NODE* ndp);
// The pass that fits the verification's state: once cooks are counted, the
// one that keeps them.
void prune_lengths_for_pass(NODE* ndp);
// Re-searches proven nodes of full-length lines that show no mate below them.
void correct_terminal_lines(NODE* ndp);
// Re-searches the open replies of defender nodes along the lines.
void complete_reply_proofs(NODE* ndp);
// Frees the subtrees below the children that are not on a full-length line.
void drop_nonoptimal_subtrees(NODE* ndp);
// Raises solution_depth to the deepest leaf under ndp along proven children.
void measure_solution_depth(NODE* ndp);

// The df-pn nodes of the stipulation are the _direct pair (else the _self pair).
inline bool direct_family() { return (stip_flags & STIP_DIRECT_FAMILY) != 0; }

// Searches the node again with the df-pn node of its side.
void research_node(NODE* ndp);

// Devil stipulations.
void correct_devil_tree(NODE* root);
int correct_terminal_lines_devil(NODE* ndp);
void remove_nonoptimal_children(NODE* ndp);
