// The node shortage recovery.
#include "search/node_recovery.h"

#include <cstdio>

#include "core/pools.h"
#include "report/verdict.h"
#include "search/proof_pruning.h"
#include "search/trace.h"

void run_node_recovery() {
    node_recovery_due = false;
    if (verbosity >= 9) {
        print_stats_line(stdout, 0);
        fputs("\n", stdout);
        print_memory_stats("ノード不足発生時\n");
    }
    int saved_phase = run_phase;
    run_phase = 10;
    if (ndp_root) prune_to_optimal_lengths(ndp_root);
    run_phase = saved_phase;

    NodeListCounts c = count_node_lists();
    uint32_t threshold = static_cast<uint32_t>(uint64_t{node_blocks} * NODE_BLOCK / 10);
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
