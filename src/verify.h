// Proof-tree correction and pruning.
#pragma once

#include "zorp.h"

// One pass of the optimal-length rule over the subtree of ndp.
void prune_to_optimal_lengths(NODE* ndp);
// Node-table sweeps, modes 0, 1, 7 and 9.
void sweep_node_tables(int mode);
