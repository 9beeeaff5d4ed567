// Width-first search of the helpmate and series families (/E WFS): all positions
// of one ply are generated before any of the next.
#pragma once

#include "core/records.h"

// Level functions, each given the first node of a level (linked through
// sibling); each returns 0.
int sweep_hi_help(NODE* first);
int sweep_yo_help(NODE* first);
int sweep_hi_helpself(NODE* first);
int sweep_yo_helpself(NODE* first);
int sweep_hi_series(NODE* first);
int sweep_hi_series_self(NODE* first);
int sweep_yo_series(NODE* first);

// Level tables: hi_hash holds positions reached by attacker moves, yo_hash those
// reached by defender moves, chained through PR_NO. 0 inserted; -1 the same
// position at the same ply (the node is NS_LINKED to it through PR_NO); -2 the
// same position at another ply.
int wfs_insert_hi(NODE* ndp);
int wfs_insert_yo(NODE* ndp);
void wfs_unlink_hi(NODE* ndp);
void wfs_unlink_yo(NODE* ndp);
// Frees a whole level: table entries, positions and nodes.
void wfs_free_level_hi(NODE* first);
void wfs_free_level_yo(NODE* first);

// Condition filters of a node's children.
void wfs_filter_hi_abstinent(NODE* ndp);
void wfs_filter_hi_greedy(NODE* ndp);
void wfs_filter_yo_abstinent(NODE* ndp);
void wfs_filter_yo_greedy(NODE* ndp);
void wfs_filter_yo_maxi(NODE* ndp);
void wfs_filter_yo_mini(NODE* ndp);
