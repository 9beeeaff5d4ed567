// Node tables, repetition tests, proof-number arithmetic and child selection.
#pragma once

#include "core/pools.h"
#include "core/records.h"

// Table operations (hi: attacker-to-move nodes in hi_hash; yo: yo_hash).
void insert_hi_node(NODE* ndp);
void insert_yo_node(NODE* ndp);
void lookup_hi_node(NODE* child);
void lookup_yo_node(NODE* child);
// 0 when the node was added, 1 otherwise.
int store_hi_node(NODE* ndp);
int store_yo_node(NODE* ndp);
int store_hi_node_devil(NODE* ndp);
int store_yo_node_devil(NODE* ndp);
// The entry of the same depth, keys and repetition count (nullptr when none).
NODE* find_hi_entry(const NODE* probe);
NODE* find_yo_entry(const NODE* probe);
// The matching entry (nullptr when none); its values are copied into the child
// unless it is (0, 0) or a proven loop entry.
NODE* lookup_hi_node_devil(NODE* child);
NODE* lookup_yo_node_devil(NODE* child);

// A child not searched yet (so not itself the table's entry for its position)
// takes the entry's result once the entry is solved without a repetition; true
// when it did.
bool refresh_hi_node(NODE* child);
bool refresh_yo_node(NODE* child);

// -1 when the node's position already stands on the current line with the same
// side to move (table 1: hi_hash, otherwise yo_hash), else 0.
int test_path_loop(const NODE* ndp, int table);
// One walk of a defender-to-move child's chain for both the path-loop test of
// yo_hash and the lookup: the matching entry and whether the position loops.
struct YoProbe {
    NODE* match;
    bool loop;
};
YoProbe probe_yo_node(const NODE* child);
// lookup_yo_node with the entry a probe found.
void lookup_yo_probed(NODE* child, const YoProbe& probe);
// Devil stipulations. side_mask: CHK_YO_CHECKED for children of attacker moves,
// CHK_HI_CHECKED for children of defender moves. 0, -1 (limit reached in a run of
// checks) or -2 (limit reached otherwise). (Its trial twin is test_devil_repetition.)
int count_devil_repetition(NODE* child, const PHASE* php, uint8_t side_mask);

// Arithmetic over a node's children.
uint32_t calc_min_pn(const NODE* ndp);
uint32_t calc_min_dn(const NODE* ndp);
uint32_t calc_sum_pn(const NODE* ndp);
uint32_t calc_sum_dn(const NODE* ndp);
uint32_t calc_min_proven_len(const NODE* ndp);
uint32_t calc_max_proven_len(const NODE* ndp);
uint32_t calc_min_disproven_len(const NODE* ndp);
uint32_t calc_max_disproven_len(const NODE* ndp);

// Child selection: the chosen child (nullptr when none) and the second-best value.
NODE* select_child_by_pn(const NODE* ndp, uint32_t* second);
NODE* select_child_by_dn(const NODE* ndp, uint32_t* second);
NODE* select_child_devil(const NODE* ndp, uint32_t* second);

// What the threshold loops read from a node's children, in one pass: for an
// OR node (And false) calc_min_pn, calc_sum_dn and select_child_by_pn; for an
// AND node calc_sum_pn, calc_min_dn and select_child_by_dn.
// In a guided main search, an AND node takes the defender's drops on one
// square one after another: those after the first drop there that is not
// proven yet wait, counted only once disproven.
struct ChildValues {
    uint32_t pn, dn;
    NODE* chosen;
    uint32_t second;
};
template <bool And>
ChildValues child_values(const NODE* ndp);

// Stable order of the child list by move class: ascending, descending under Maxi or Mini.
void sort_children(NODE* ndp);
