// Position and node pools, free lists and child lists, and the node-table chains
// a pooled node may be stored in.
#pragma once

#include "core/records.h"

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
// Whether child is in parent's list.
bool is_child_of(const NODE* child, const NODE* parent);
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
// The node pool's end once even a recovery cannot refill it: the two memory
// lines, then the fatal end.
[[noreturn]] void refuse_node_block();
// After a recovery has refilled node_free: counts the list again and lowers the
// mark below which alloc_node asks for the next recovery when little was gained.
void recount_node_free();

// Chain of a node in hi_hash / yo_hash.
inline uint32_t node_bucket(const NODE* ndp) {
    return (static_cast<uint32_t>(ndp->board_key) ^ ndp->hand_key) & node_table_mask;
}
// The devil stipulations: the same position at another ply is another chain.
inline uint32_t devil_node_bucket(const NODE* ndp) {
    return (static_cast<uint32_t>(ndp->board_key) ^ ndp->hand_key ^ ply_keys[ndp->depth]) &
           node_table_mask;
}

// Empties both node tables.
void clear_node_tables();
// The node pool has outgrown the tables' heads (more than four nodes a chain):
// set by the pool's growth, acted on by grow_node_tables at a point where no
// chain is being walked.
extern bool node_tables_due;
// Doubles the heads of both tables (up to what the budget's nodes need) and
// links every stored node into its new chain.
void grow_node_tables();
// Whether the pools leave bytes of the budget for an area of another kind
// (the caller then takes them off memory_limit).
bool budget_has_room(uint64_t bytes);

// Reserves address space (no access, nothing committed) for an area that may
// grow to wanted bytes. Under an address-space limit it takes at most half of
// what the limit leaves, the rest staying for the areas reserved after it and
// for the heap; where the mapping fails it halves its request, down to least.
// Returns the bytes reserved, a page multiple (0 when not even least could be
// had), and their start in *base.
size_t reserve_address_space(uint64_t wanted, uint64_t least, void** base);
// Zero-filled memory for a table read at random, on huge pages where the host
// grants them, so that its lookups seldom miss the address translation;
// nullptr when it cannot be mapped. Given back with unmap_huge_table.
void* map_huge_table(size_t bytes);
void unmap_huge_table(void* table, size_t bytes);

// Both pools back to their empty start state, memory discarded (tests only: a run
// never shrinks its pools).
void reset_pools();
