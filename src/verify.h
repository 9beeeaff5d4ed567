// Proof-tree correction and pruning.
#pragma once

#include "zorp.h"

// One pass of the optimal-length rule over the subtree of ndp.
void prune_to_optimal_lengths(NODE* ndp);
// Node-table sweeps, modes 0, 1, 7 and 9.
void sweep_node_tables(int mode);

// Verification of a proven df-pn root: optimal lines, short mates, cooks, printing.
void post_process_solution(NODE* root);
// Devil stipulations: the depth of the repetition escape under the root (0xffff: none).
extern uint16_t repetition_depth;
uint16_t find_repetition_escape(NODE* root);
