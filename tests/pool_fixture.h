// Shared helpers of the pool, key and node-table tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "arrange.h"
#include "capture.h"
#include "sub2.h"
#include "zorp.h"

// Empty pools and tables, a generous budget, a # problem.
inline void reset_search_state() {
    reset_pools();
    memory_limit = 0x7fffffff;
    stip_flags = STIP_MATE;
    fcond_flags = scond_flags = 0;
    ndp_root = nullptr;
    devil_repeat_limit = 0x7fffffff;
    std::memset(hi_hash, 0, sizeof hi_hash);
    std::memset(yo_hash, 0, sizeof yo_hash);
}

// A fresh node without a position.
inline NODE* bare_node() {
    NODE* n = alloc_node();
    free_phase(phase_at(n->phase));
    n->phase = 0;
    return n;
}
