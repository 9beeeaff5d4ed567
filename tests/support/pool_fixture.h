// Shared helpers of the pool, key and node-table tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/pools.h"
#include "core/records.h"
#include "moves/replay.h"
#include "problem/reader.h"
#include "search/node_tables.h"
#include "support/capture.h"

// Empty pools and tables, a generous budget, a # problem.
inline void reset_search_state() {
    reset_pools();
    memory_limit = 0x7fffffff;
    stip_flags = STIP_MATE;
    fcond_flags = scond_flags = 0;
    ndp_root = nullptr;
    devil_repeat_limit = 0x7fffffff;
    clear_node_tables();
}

// Each of moves made (by the attacker when Hi) into a fresh child of ndp, linked
// at the head of its list and counted.
template <bool Hi>
void push_listed_children(NODE* ndp, PHASE* php, const std::vector<MOVE>& moves) {
    for (const MOVE& m : moves) {
        NODE* c = alloc_node();
        PHASE* cp = phase_at(c->phase);
        if (Hi) apply_hi_move_board(php, &m, cp);
        else apply_yo_move_board(php, &m, cp);
        ++php->child_count;
        push_child(ndp, c);
        c->depth = cp->depth;
    }
}

// The per-ply areas of a search that a test runs, and its root.
struct SearchAreas {
    static constexpr int PLIES = 64;
    PHASE* stack[PLIES] = {};
    NODE* nodes[PLIES] = {};
    uint32_t pn[PLIES] = {}, dn[PLIES] = {};
    MOVE line_moves[PLIES] = {};

    // ndp_root with a copy of root and its keys; the areas become the search's.
    PHASE* install_root(const PHASE& root) {
        ndp_root = alloc_node();
        PHASE* rp = phase_at(ndp_root->phase);
        *rp = root;
        rp->next = 0;
        ndp_root->board_key = rp->board_key;
        ndp_root->hand_key = rp->hand_key;
        stack[0] = rp;
        for (int i = 1; i < PLIES; ++i) stack[i] = alloc_phase();
        phase_stack = stack;
        node_stack = nodes;
        nodes[0] = ndp_root;
        pn_threshold = pn;
        dn_threshold = dn;
        last_line_moves = line_moves;
        return rp;
    }
};

// n is on the hash chain of its bucket in table.
inline bool in_chain(const uint32_t* table, const NODE* n) {
    for (uint32_t i = table[node_bucket(n)]; i; i = node_at(i)->hash_next)
        if (node_at(i) == n) return true;
    return false;
}

// A fresh node without a position.
inline NODE* bare_node() {
    NODE* n = alloc_node();
    free_phase(phase_at(n->phase));
    n->phase = 0;
    return n;
}

// A fresh node without a position, with the keys, ply and repetition count given.
inline NODE* keyed_node(uint64_t board_key, uint32_t hand_key, uint16_t depth, uint16_t rep = 0) {
    NODE* n = bare_node();
    n->board_key = board_key;
    n->hand_key = hand_key;
    n->depth = depth;
    n->rep_count = rep;
    return n;
}
