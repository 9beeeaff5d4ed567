// The node shortage recovery of the df-pn searches.
#pragma once

#include "core/records.h"

// alloc_node never runs it itself (it may be called while a child list is being
// walked); it sets node_recovery_due instead, and the search calls this between
// node expansions: the tree is cut to its optimal lengths, then the node tables
// give back what they hold.
void run_node_recovery();
inline void poll_node_recovery() {
    if (node_recovery_due) run_node_recovery();
}
