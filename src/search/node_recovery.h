// The node shortage recovery of the df-pn searches.
#pragma once

#include "core/pools.h"
#include "core/records.h"

// alloc_node never runs it itself (it may be called while a child list is being
// walked); it sets node_recovery_due instead, and the search calls this between
// node expansions: the tree is cut to its optimal lengths, then the node tables
// give back what they hold.
void run_node_recovery();
// Set while the main search of # or S# runs below its root.
extern bool main_search_running;
// Set while a search runs whose open nodes may go: the main search, the
// short-mate search from its second root and the cook searches below the proof
// tree. The recovery may then also release open subtrees off the searched line
// (they are searched again when reached).
extern bool open_subtrees_releasable;
inline void poll_node_recovery() {
    if (node_tables_due) grow_node_tables();
    if (node_recovery_due) run_node_recovery();
}
