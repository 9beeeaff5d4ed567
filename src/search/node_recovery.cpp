// The node shortage recovery.
#include "search/node_recovery.h"

#include <cstdio>

#include "core/pools.h"
#include "report/verdict.h"
#include "search/proof_pruning.h"
#include "search/trace.h"

bool main_search_running = false;
bool open_subtrees_releasable = false;

namespace {

// Subtree sizes are counted in classes of powers of two.
constexpr int SIZE_CLASSES = 33;

inline int size_class(uint32_t nodes) {
    int k = 0;
    while (k < SIZE_CLASSES - 1 && (uint32_t{1} << k) < nodes) ++k;
    return k;
}

inline bool on_search_line(const NODE* ndp) { return node_stack[ndp->depth] == ndp; }

// A node whose children may go: open, off the line being searched, and with no
// proof below it that the verification will want.
inline bool rebuildable(const NODE* ndp, bool proof_below) {
    return ndp->next != 0 && !proof_below && ndp->PR_NO != 0 && ndp->DP_NO != 0 && !on_search_line(ndp);
}

struct Walk {
    uint32_t nodes;    // the node with its descendants (after this walk's frees)
    bool proof_below;  // a proven node with children in the subtree, the node included
};

// The sibling list from ndp on. Counting (limit 0): each rebuildable node's
// descendants are added to gain[its size class]. Freeing: the children of each
// rebuildable node of at most limit nodes are released, deepest first.
Walk walk_open_subtrees(NODE* ndp, uint32_t limit, uint64_t* gain) {
    Walk all{0, false};
    for (; ndp; ndp = node_at(ndp->sibling)) {
        Walk below{0, false};
        if (ndp->next) below = walk_open_subtrees(node_at(ndp->next), limit, gain);
        bool proof = below.proof_below || (ndp->next != 0 && ndp->PR_NO == 0 && ndp->DP_NO == PN_INF);
        uint32_t nodes = 1 + below.nodes;
        if (rebuildable(ndp, proof)) {
            if (limit == 0) {
                gain[size_class(nodes)] += below.nodes;
            } else if (nodes <= limit) {
                release_subtree(node_at(ndp->next));
                ndp->next = 0;
                nodes = 1;
            }
        }
        all.nodes += nodes;
        all.proof_below |= proof;
    }
    return all;
}

// Releases the open subtrees that cost least to build again (the smallest),
// aiming at want nodes: those of up to the size limit whose classes add up to
// want, counted as if none held another.
void release_open_subtrees(NODE* root, uint64_t want) {
    uint64_t gain[SIZE_CLASSES] = {};
    walk_open_subtrees(root, 0, gain);
    uint64_t sum = 0;
    int k = 0;
    for (; k < SIZE_CLASSES - 1; ++k) {
        sum += gain[k];
        if (sum >= want) break;
    }
    uint32_t limit = k >= 31 ? UINT32_MAX : uint32_t{1} << k;
    walk_open_subtrees(root, limit, gain);
}

}  // namespace

void run_node_recovery() {
    node_recovery_due = false;
    if (verbosity >= 9) {
        print_stats_line(stdout, 0);
        fputs("\n", stdout);
        print_memory_stats("ノード不足発生時\n");
    }
    int saved_phase = run_phase;
    run_phase = 10;
    // Cooks already counted keep their lines, longer ones too.
    if (ndp_root) prune_lengths_for_pass(ndp_root);
    run_phase = saved_phase;

    NodeListCounts c = count_node_lists();
    const uint64_t all = uint64_t{node_blocks} * NODE_BLOCK;
    uint32_t threshold = static_cast<uint32_t>(all / 10);
    // The search goes on inside the budget: a quarter of the pool is made free
    // from open subtrees when the solved ones did not give a tenth.
    if (c.free < threshold && open_subtrees_releasable && ndp_root) {
        release_open_subtrees(ndp_root, all / 4);
        c = count_node_lists();
    }
    if (c.free < threshold) {
        if (uint64_t{c.hashed} + c.backup + c.free < 10000) refuse_node_block();
        if (c.backup > 0) sweep_node_tables(9);
        // Mode 9 may have stored every backup node again; reclaim what it put on
        // the hashed list rather than leave the free list empty.
        if (c.hashed > 0 || (node_free == 0 && node_free_hashed != 0)) sweep_node_tables(7);
    }
    recount_node_free();
    if (verbosity >= 9) print_memory_stats("ノード不足発生対処後\n");
}
