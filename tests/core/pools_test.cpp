// Position and node pools, child lists and the node shortage recovery.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/pools.h"
#include "search/node_recovery.h"
#include "search/node_tables.h"
#include "search/proof_pruning.h"
#include "support/pool_fixture.h"
#include "support/program_run.h"
#include "support/text_checks.h"

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { reset_search_state(); }
};

std::vector<uint32_t> child_indices(const NODE* parent) {
    std::vector<uint32_t> v;
    for (uint32_t i = parent->next; i; i = node_at(i)->sibling) v.push_back(i);
    return v;
}

// A search line and move limit of the test's own, given back at its end.
struct OwnLine {
    NODE* line[8] = {};
    NODE** saved_stack = node_stack;
    uint16_t saved_limit = move_limit;
    explicit OwnLine(uint16_t limit) {
        node_stack = line;
        move_limit = limit;
    }
    ~OwnLine() {
        node_stack = saved_stack;
        move_limit = saved_limit;
    }
};

// A new child of parent, one ply down, with these values.
NODE* add_child(NODE* parent, uint32_t pr, uint32_t dp, uint16_t len = 0xffff) {
    NODE* c = bare_node();
    c->depth = static_cast<uint16_t>(parent->depth + 1);
    c->PR_NO = pr, c->DP_NO = dp, c->rest_len = len;
    push_child(parent, c);
    return c;
}

TEST_F(PoolTest, FreshNodeAndReusedRecord) {
    NODE* n = alloc_node();
    EXPECT_NE(node_index(n), 0u);
    EXPECT_EQ(node_at(node_index(n)), n);
    EXPECT_EQ(node_at(0), nullptr);
    EXPECT_EQ(node_index(nullptr), 0u);
    EXPECT_EQ(phase_at(0), nullptr);
    EXPECT_EQ(phase_index(nullptr), 0u);
    EXPECT_EQ(n->next, 0u);
    EXPECT_EQ(n->sibling, 0u);
    ASSERT_NE(n->phase, 0u);
    EXPECT_EQ(phase_at(n->phase)->next, 0u);
    EXPECT_EQ(n->PR_NO, 1u);
    EXPECT_EQ(n->DP_NO, 1u);
    EXPECT_EQ(n->board_key, 0u);
    EXPECT_EQ(n->hand_key, 0u);
    EXPECT_EQ(n->depth, 0);
    EXPECT_EQ(n->rest_len, 0xffff);
    EXPECT_EQ(n->status, 0);
    EXPECT_EQ(n->rep_count, 0);

    // A reused node is reset, except for its move; a reused position keeps all
    // but its keys.
    NODE* m = alloc_node();
    PHASE* p = phase_at(m->phase);
    m->move = {PC_KI, PC_KI, 40, 41, NOP, NOP, NOP, NO_PIECE, NO_PIECE, MV_PROMOTE, 0};
    m->PR_NO = 7, m->status = NS_LOOP, m->depth = 3, m->board_key = 99, m->sibling = node_index(n);
    p->board_key = 0x1234, p->hand_key = 0x55, p->board[40] = BB_HI | PC_KI;
    uint32_t mi = node_index(m), pi = phase_index(p);
    free_phase(p);
    m->phase = 0;
    free_node(m);
    NODE* again = alloc_node();
    ASSERT_EQ(node_index(again), mi);
    ASSERT_EQ(again->phase, pi);
    EXPECT_EQ(again->PR_NO, 1u);
    EXPECT_EQ(again->status, 0);
    EXPECT_EQ(again->depth, 0);
    EXPECT_EQ(again->board_key, 0u);
    EXPECT_EQ(again->sibling, 0u);
    EXPECT_EQ(again->move.to, 41);
    EXPECT_EQ(again->move.flag, MV_PROMOTE);
    EXPECT_EQ(p->board_key, 0u);
    EXPECT_EQ(p->hand_key, 0u);
    EXPECT_EQ(p->board[40], BB_HI | PC_KI);
}

TEST_F(PoolTest, PositionBlocksInAddressOrder) {
    std::vector<PHASE*> got;
    for (uint32_t i = 0; i < PHASE_BLOCK; ++i) got.push_back(alloc_phase());
    EXPECT_EQ(phase_blocks, 1u);
    for (uint32_t i = 0; i < PHASE_BLOCK; ++i) ASSERT_EQ(phase_index(got[i]), i + 1);
    PHASE* first_of_second = alloc_phase();
    EXPECT_EQ(phase_blocks, 2u);
    EXPECT_EQ(phase_index(first_of_second), PHASE_BLOCK + 1);
    // A fresh block is zero-filled.
    PHASE zero{};
    EXPECT_EQ(std::memcmp(phase_at(PHASE_BLOCK + 2)->board, zero.board, sizeof zero.board), 0);
    EXPECT_EQ(phase_at(PHASE_BLOCK + 2)->board_key, 0u);
}

TEST_F(PoolTest, BudgetCoversBothPoolsExactly) {
    memory_limit = 3720000 + 5200000;
    NODE* n = alloc_node();  // one node block, then one position block
    EXPECT_NE(n, nullptr);
    EXPECT_EQ(node_blocks, 1u);
    EXPECT_EQ(phase_blocks, 1u);
    ChildRun r = run_in_child([] {
        for (uint32_t i = 0; i < PHASE_BLOCK; ++i) alloc_phase();
    });
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_EQ(r.output, "\n\n空メモリ：9MB  要求メモリ：13MB" "zorp: 局面構造体領域メモリ割当てエラー...\n" "zorp: シグナル受信 - 0\n");
}

// The need of the next block is computed in 64 bits: near the top of the 32-bit
// range it must not wrap round to a small number that the budget would allow.
TEST_F(PoolTest, RefusedBlockNamesAreaAndMemory) {
    struct Case {
        const char* name;
        bool node;
        uint32_t stip, phases, nodes, limit;
        const char* output;
    } cases[] = {
        {"positions near 4 GiB", false, STIP_MATE, 1154, 0, 0xffffffff,
         "\n\n空メモリ：4,096MB  要求メモリ：4,098MB" "zorp: 局面構造体領域メモリ割当てエラー...\n" "zorp: シグナル受信 - 0\n"},
        {"nodes near 4 GiB", true, STIP_HELPMATE, 0, 825, 0xffffffff,
         "\n\n空メモリ：4,096MB  要求メモリ：4,097MB" "zorp: ノード構造体領域メモリ割当てエラー...\n" "zorp: シグナル受信 - 0\n"},
        {"nodes of a helpmate", true, STIP_HELPMATE, 1, 1, 9000000,
         "\n\n空メモリ：9MB  要求メモリ：14MB" "zorp: ノード構造体領域メモリ割当てエラー...\n" "zorp: シグナル受信 - 0\n"},
        {"no node block at all under #", true, STIP_MATE, 0, 0, 1000,
         "\n\n空メモリ：1MB  要求メモリ：5MB" "zorp: ノード構造体領域メモリ割当てエラー...\n" "zorp: シグナル受信 - 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildRun r = run_in_child([&] {
            stip_flags = c.stip;
            phase_blocks = c.phases;
            node_blocks = c.nodes;
            memory_limit = c.limit;
            if (c.node) alloc_node();
            else alloc_phase();
        });
        EXPECT_EQ(r.exit_code, 9);
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(PoolTest, BrokenInvariantsAreAssertions) {
    struct Case {
        const char* name;
        void (*run)();
        const char* expr;
    } cases[] = {
        {"position freed while linked",
         [] {
             PHASE* p = alloc_phase();
             p->next = 5;
             free_phase(p);
         },
         "): php->next == NULL\n"},
        {"child with children freed by free_children",
         [] {
             NODE* parent = alloc_node();
             NODE* child = alloc_node();
             push_child(parent, child);
             push_child(child, bare_node());
             free_children(parent);
         },
         "): ndq->next == NULL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildRun r = run_in_child(c.run);
        EXPECT_EQ(r.exit_code, 255);
        EXPECT_EQ(r.output.rfind("\nsub2(", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.expr), std::string::npos) << r.output;
    }
}

TEST_F(PoolTest, UnlinkChild) {
    struct Case {
        const char* name;
        int target;               // index into the children, 3 = a node not in the list
        std::vector<int> left;    // children left, in list order
        int returned;             // index of the returned sibling, -1 for none
    } cases[] = {
        {"first", 0, {1, 2}, 1},
        {"middle", 1, {0, 2}, 2},
        {"last", 2, {0, 1}, -1},
        {"not a child", 3, {0, 1, 2}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_search_state();
        NODE* parent = bare_node();
        NODE* kids[4];
        for (NODE*& k : kids) k = bare_node();
        for (int i = 2; i >= 0; --i) push_child(parent, kids[i]);  // list 0, 1, 2
        kids[3]->sibling = node_index(kids[1]);
        kids[c.target]->next = node_index(bare_node());
        NODE* r = unlink_child(kids[c.target], parent);
        EXPECT_EQ(r, c.returned < 0 ? nullptr : kids[c.returned]);
        std::vector<uint32_t> expected;
        for (int i : c.left) expected.push_back(node_index(kids[i]));
        EXPECT_EQ(child_indices(parent), expected);
        EXPECT_EQ(kids[c.target]->next, 0u);
        EXPECT_EQ(kids[c.target]->sibling, 0u);
    }
}

TEST_F(PoolTest, RemoveAndFreeChildrenReturnPositions) {
    NODE* parent = bare_node();
    PHASE parent_php{};
    NODE* a = alloc_node();
    NODE* b = alloc_node();
    push_child(parent, a);
    push_child(parent, b);  // list b, a
    EXPECT_EQ(child_indices(parent), (std::vector<uint32_t>{node_index(b), node_index(a)}));
    parent_php.child_count = 2;

    uint32_t b_phase = b->phase;
    remove_child(b, parent, &parent_php);
    EXPECT_EQ(parent_php.child_count, 1);
    EXPECT_EQ(child_indices(parent), std::vector<uint32_t>{node_index(a)});
    EXPECT_EQ(phase_free, b_phase);
    EXPECT_EQ(node_free, node_index(b));
    EXPECT_EQ(b->phase, 0u);

    uint32_t a_phase = a->phase;
    free_children(parent);
    EXPECT_EQ(parent->next, 0u);
    EXPECT_EQ(phase_free, a_phase);
    EXPECT_EQ(node_free, node_index(a));
}

// A proven node stored under its keys.
NODE* stored_node(uint64_t key, uint32_t pr, uint32_t dp) {
    NODE* n = bare_node();
    n->board_key = key;
    n->PR_NO = pr;
    n->DP_NO = dp;
    n->rest_len = 1;
    EXPECT_EQ(store_hi_node(n), 0);
    return n;
}

TEST_F(PoolTest, FreeAndReleaseOfStoredNodes) {
    NODE* open = stored_node(1, 3, 4);
    NODE* proven = stored_node(2, 0, PN_INF);
    NODE* disproven = stored_node(3, PN_INF, 0);
    NODE* proven_freed = stored_node(4, 0, PN_INF);

    free_node(proven_freed);  // leaves the table whatever its value
    EXPECT_FALSE(in_chain(hi_hash, proven_freed));
    EXPECT_EQ(proven_freed->status & NS_TABLE_BITS, 0);
    EXPECT_EQ(node_free, node_index(proven_freed));

    release_node(open);  // not solved: freed and unhashed
    EXPECT_FALSE(in_chain(hi_hash, open));
    EXPECT_EQ(node_free, node_index(open));

    release_node(proven);
    release_node(disproven);
    EXPECT_EQ(node_free_hashed, node_index(disproven));
    EXPECT_EQ(disproven->next, node_index(proven));
    EXPECT_TRUE(in_chain(hi_hash, proven));

    // The released entry still answers lookups.
    NODE* child = bare_node();
    child->board_key = 2;
    lookup_hi_node(child);
    EXPECT_EQ(child->PR_NO, 0u);
    EXPECT_EQ(child->DP_NO, PN_INF);
}

TEST_F(PoolTest, SubtreesReturnEveryNode) {
    // root -> a, b; a -> c (proven, stored), d; b's sibling chain ends the list.
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "release_subtree" : "free_subtree");
        reset_search_state();
        NODE* root = bare_node();
        NODE* a = bare_node();
        NODE* b = bare_node();
        NODE* c = stored_node(7, 0, PN_INF);
        NODE* d = bare_node();
        push_child(root, b);
        push_child(root, a);
        push_child(a, d);
        push_child(a, c);
        ndp_root = root;
        EXPECT_EQ(count_subtree_nodes(root), 5u);
        uint32_t free_before = count_node_lists().free;
        if (release) release_subtree(node_at(root->next));
        else free_subtree(node_at(root->next));
        root->next = 0;
        NodeListCounts after = count_node_lists();
        EXPECT_EQ(after.tree, 1u);
        EXPECT_EQ(after.free, free_before + (release ? 3 : 4));
        EXPECT_EQ(after.hashed, release ? 1u : 0u);
        EXPECT_EQ(in_chain(hi_hash, c), release);
        EXPECT_EQ(a->sibling, 0u);  // its next is now the free-list link
    }
}

TEST_F(PoolTest, UnhashNodeFromItsChain) {
    // Three nodes in one chain (equal low words, different high words).
    NODE* n[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = bare_node();
        n[i]->board_key = (static_cast<uint64_t>(i + 1) << 32) | 0x77;
        n[i]->PR_NO = 2;
        store_yo_node(n[i]);
    }
    uint32_t bucket = node_bucket(n[0]);
    unhash_node(n[1]);
    EXPECT_EQ(n[1]->status & NS_TABLE_BITS, 0);
    EXPECT_EQ(n[1]->hash_next, 0u);
    std::vector<uint32_t> chain;
    for (uint32_t i = yo_hash[bucket]; i; i = node_at(i)->hash_next) chain.push_back(i);
    EXPECT_EQ(chain, (std::vector<uint32_t>{node_index(n[2]), node_index(n[0])}));

    // A node that claims a table but is not in its chain changes nothing.
    NODE* stray = bare_node();
    stray->board_key = 0x77;
    stray->status = NS_YO_HASHED;
    stray->hash_next = 1234;
    unhash_node(stray);
    EXPECT_EQ(stray->status, NS_YO_HASHED);
    EXPECT_EQ(stray->hash_next, 1234u);
    EXPECT_EQ(yo_hash[bucket], node_index(n[2]));

    // Devil stipulations: the chain includes the ply key.
    stip_flags = STIP_DEVIL;
    uint32_t plies[4] = {0, 0x100, 0x200, 0x300};
    uint32_t* saved = ply_keys;
    ply_keys = plies;
    NODE* e = bare_node();
    e->depth = 2;
    e->board_key = 0x77;
    store_hi_node_devil(e);
    EXPECT_EQ(hi_hash[0x77 ^ 0x200], node_index(e));
    unhash_node(e);
    EXPECT_EQ(hi_hash[0x77 ^ 0x200], 0u);
    ply_keys = saved;
}

TEST_F(PoolTest, VerdictCodes) {
    struct Case {
        uint16_t code, keep;
        uint32_t pr, dp;
        uint16_t rest_len, status;
    } cases[] = {
        {NS_MATE, NS_VERDICT_KEEP, 0, PN_INF, 0, 0x8800 | 0x1008},
        {NS_SHORT_MATE, NS_VERDICT_KEEP, 0, PN_INF, 0, 0x8900 | 0x1008},
        {NS_ESCAPE, NS_VERDICT_KEEP, PN_INF, 0, 0, 0x4800 | 0x1008},
        {NS_HOLD, NS_VERDICT_KEEP, 0, 0, 6, 0x1800 | 0x0008},
        {NS_HOLD, NS_TABLE_BITS, 0, 0, 6, 0x1800 | 0x0008},
        {NS_OUT_OF_SEQUENCE, NS_VERDICT_KEEP, 0, 0, 6, 0x0880 | 0x1008},
        {NS_FAILED_MATE, NS_VERDICT_KEEP, 0, 0, 6, 0x2800 | 0x1008},
        {NS_NULL, NS_VERDICT_KEEP, 0, 0, 6, 0x2000 | 0x1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        NODE n{};
        n.PR_NO = n.DP_NO = 5;
        n.rest_len = 6;
        n.status = NS_LOOP | NS_HI_HASHED | NS_TRANSPOSED | NS_SETTLED | NS_EXCLUDED;
        give_verdict(&n, c.code, c.keep);
        EXPECT_EQ(n.PR_NO, c.pr);
        EXPECT_EQ(n.DP_NO, c.dp);
        EXPECT_EQ(n.rest_len, c.rest_len);
        EXPECT_EQ(n.status, c.status);
    }
}

// Recovery with 1,000,000 nodes allocated (threshold 100,000): F free nodes after
// pruning, H released stored nodes, B backup nodes.
struct RecoveryLists {
    uint32_t free, hashed, backup;
};

void build_recovery_lists(RecoveryLists want) {
    reset_search_state();
    std::vector<NODE*> nodes;
    for (uint32_t i = 0; i < want.free + want.hashed + want.backup + 1; ++i) nodes.push_back(bare_node());
    ndp_root = nodes.back();
    node_free = 0;  // leave only the lists built here
    size_t k = 0;
    for (uint32_t i = 0; i < want.free; ++i) free_node(nodes[k++]);
    for (uint32_t i = 0; i < want.hashed; ++i) {
        NODE* n = nodes[k++];
        n->board_key = 0x100000000ull * i + i;
        n->PR_NO = 0, n->DP_NO = PN_INF, n->rest_len = 1;
        store_hi_node(n);
        release_node(n);
    }
    for (uint32_t i = 0; i < want.backup; ++i) {
        NODE* n = nodes[k++];
        n->next = node_free_backup;
        node_free_backup = node_index(n);
    }
    node_blocks = 10;
    run_phase = 2;
}

TEST_F(PoolTest, RecoveryDecidesByTheFreeShare) {
    struct Case {
        const char* name;
        RecoveryLists before;
        RecoveryLists after;
    } cases[] = {
        {"enough free nodes", {120000, 1000, 0}, {120000, 1000, 0}},
        {"hashed nodes reclaimed", {50000, 30000, 0}, {80000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_recovery_lists(c.before);
        node_recovery_due = true;
        run_node_recovery();
        NodeListCounts got = count_node_lists();
        EXPECT_EQ(got.free, c.after.free);
        EXPECT_EQ(got.hashed, c.after.hashed);
        EXPECT_EQ(got.backup, c.after.backup);
        EXPECT_FALSE(node_recovery_due);
        EXPECT_EQ(run_phase, 2);
        if (c.after.hashed == 0) {
            for (uint32_t i = node_free; i; i = node_at(i)->next)
                ASSERT_EQ(node_at(i)->status & NS_TABLE_BITS, 0);
        }
    }
}

TEST_F(PoolTest, RecoveryEndsWhenTooFewNodesAreLeft) {
    ChildRun r = run_in_child([] {
        build_recovery_lists({5000, 2000, 2000});
        memory_limit = 0;
        run_node_recovery();
    });
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_EQ(r.output, "\n\n空メモリ：0MB  要求メモリ：59MB" "zorp: ノード構造体領域メモリ割当てエラー...\n" "zorp: シグナル受信 - 0\n");
}

// Doubling the heads of the node tables keeps every stored node findable, in
// the chain its keys now name.
TEST_F(PoolTest, NodeTablesGrowWithTheirEntries) {
    const uint32_t heads = node_table_mask + 1;
    std::vector<NODE*> stored;
    for (uint64_t k : {0x5ull, 0x5ull + heads, 0x123456789ull}) {
        NODE* a = keyed_node(k, 0x30, 2);
        a->PR_NO = static_cast<uint32_t>((k >> 16) & 0xff) + 2;
        store_hi_node(a);
        NODE* b = keyed_node(k, 0x30, 3);
        store_yo_node(b);
        stored.insert(stored.end(), {a, b});
    }
    memory_limit = 0x7fffffff;  // enough nodes for more heads
    // Pools that leave too little of that budget for the wider heads keep the
    // tables as they are.
    const uint32_t blocks = phase_blocks;
    const uint64_t nodes_bytes = uint64_t{node_blocks} * NODE_BLOCK_BYTES;
    phase_blocks = static_cast<uint32_t>((memory_limit - nodes_bytes - 8ull * heads) / PHASE_BLOCK_BYTES + 1);
    node_tables_due = true;
    grow_node_tables();
    phase_blocks = blocks;
    EXPECT_EQ(node_table_mask + 1, heads);
    node_tables_due = true;
    grow_node_tables();
    EXPECT_FALSE(node_tables_due);
    EXPECT_EQ(node_table_mask + 1, 2 * heads);
    // The heads are paid for out of the budget.
    EXPECT_EQ(memory_limit, 0x7fffffffull - 8ull * heads);
    EXPECT_NE(node_bucket(stored[0]), node_bucket(stored[2]));
    for (NODE* n : stored) EXPECT_TRUE(in_chain(n->status & NS_HI_HASHED ? hi_hash : yo_hash, n));
    NODE* probe = keyed_node(0x5ull + heads, 0x30, 2);
    lookup_hi_node(probe);
    EXPECT_EQ(probe->PR_NO, stored[2]->PR_NO);
}

// In the main search, when the solved nodes give back too little, the recovery
// releases the smallest open subtrees, but none on the searched line and none
// that holds a proof.
TEST_F(PoolTest, RecoveryReleasesTheSmallestOpenSubtrees) {
    OwnLine own(5);  // the attacker moves at even plies
    NODE** line = own.line;
    auto open_leaves = [&](NODE* parent, int n) {
        for (int i = 0; i < n; ++i) add_child(parent, 1, 1);
    };
    ndp_root = bare_node();
    line[0] = ndp_root;
    std::vector<NODE*> small;
    for (int i = 0; i < 3; ++i) {
        small.push_back(add_child(ndp_root, 2, 2));
        open_leaves(small.back(), 10000);
    }
    NODE* large = add_child(ndp_root, 2, 2);
    open_leaves(large, 40000);
    NODE* searched = add_child(ndp_root, 2, 2);
    open_leaves(searched, 100);
    line[1] = searched;
    NODE* with_proof = add_child(ndp_root, 2, 2);
    open_leaves(with_proof, 10000);
    NODE* proven = add_child(with_proof, 0, PN_INF);
    proven->rest_len = 1;
    add_child(proven, 0, PN_INF, 0);

    node_free = 0;
    node_blocks = 1;  // the recovery needs 10,000 free nodes and aims at 25,000
    run_phase = 2;
    open_subtrees_releasable = true;
    run_node_recovery();
    open_subtrees_releasable = false;

    for (NODE* n : small) EXPECT_EQ(n->next, 0u);
    EXPECT_EQ(count_subtree_nodes(node_at(large->next)), 40000u);
    EXPECT_EQ(count_subtree_nodes(node_at(searched->next)), 100u);
    EXPECT_EQ(count_subtree_nodes(node_at(with_proof->next)), 10002u);
    EXPECT_EQ(count_node_lists().free, 30000u);
    // A released open node goes back to the pool out of its table.
    for (uint32_t i = node_free; i; i = node_at(i)->next) ASSERT_EQ(node_at(i)->status & NS_TABLE_BITS, 0);

    // Outside the searches that allow it (the variation pass's re-searches)
    // only solved nodes are given back.
    open_leaves(small[0], 20000);
    node_free = 0;
    node_blocks = 1;
    ChildRun r = run_in_child([] { run_node_recovery(); });
    EXPECT_EQ(r.exit_code, 9);
}

// The recovery cuts the tree to its optimal lengths as the verification stands:
// once cooks are counted, a proven attacker alternative longer than the shortest
// (a longer cook of /XXD) keeps its place.
TEST_F(PoolTest, RecoveryKeepsTheCooksCounted) {
    OwnLine own(15);  // the attacker moves at even plies
    const int saved_passes = pass_count;
    struct Case {
        int cooks;
        size_t children_left;
    } cases[] = {{0, 1}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooks);
        ndp_root = bare_node();
        own.line[0] = ndp_root;
        ndp_root->PR_NO = 0, ndp_root->DP_NO = PN_INF;
        for (uint16_t len : {13, 15}) add_child(ndp_root, 0, PN_INF, len);
        pass_count = c.cooks;
        run_phase = 4;
        run_node_recovery();
        EXPECT_EQ(child_indices(ndp_root).size(), c.children_left);
        EXPECT_EQ(run_phase, 4);
    }
    pass_count = saved_passes;
}

// A recovery that comes while a walk of the proof tree searches (the terminal
// fixes, the reply proofs, the variation and cook passes) leaves the walked
// line in place, though the lengths would cut it: a longer attacker
// alternative, a shorter defender reply, a reply with a refuted sibling; and
// the node that a re-search on a copy will write into. Off those the same
// tree is cut.
TEST_F(PoolTest, RecoveryKeepsTheWalkedLine) {
    OwnLine own(7);  // the attacker moves at even plies
    NODE** line = own.line;
    enum Held { WALKED, RESEARCHED, NONE };
    for (Held held : {WALKED, RESEARCHED, NONE}) {
        SCOPED_TRACE(held);
        ndp_root = bare_node();
        ndp_root->PR_NO = 0, ndp_root->DP_NO = PN_INF, ndp_root->rest_len = 5;
        add_child(ndp_root, 0, PN_INF, 4);
        NODE* longer = add_child(ndp_root, 0, PN_INF, 6);
        add_child(longer, 0, PN_INF, 5);
        NODE* shorter = add_child(longer, 0, PN_INF, 3);
        NODE* reply = add_child(shorter, 0, PN_INF, 2);
        add_child(reply, PN_INF, 0, 0);
        NODE* open = add_child(reply, 1, 1, 0xffff);
        NODE* walk[] = {ndp_root, longer, shorter, reply, open};
        std::fill(std::begin(own.line), std::end(own.line), nullptr);
        for (int i = 0; i < (held == WALKED ? 5 : 1); ++i) line[i] = walk[i];
        research_target = held == RESEARCHED ? longer : nullptr;
        run_phase = 3;
        run_node_recovery();
        research_target = nullptr;
        EXPECT_EQ(run_phase, 3);
        EXPECT_EQ(child_indices(ndp_root).size(), held == NONE ? 1u : 2u);
        if (held == NONE) continue;
        EXPECT_EQ(child_indices(longer).size(), held == WALKED ? 2u : 1u);
        if (held == RESEARCHED) continue;
        EXPECT_EQ(child_indices(shorter), std::vector<uint32_t>{node_index(reply)});
        EXPECT_TRUE(node_proven(reply));
        EXPECT_EQ(child_indices(reply).size(), 2u);
    }
}

// Under # the pool keeps a reserve once it cannot grow: alloc_node goes on handing
// out nodes and only asks for the recovery, which the search runs between
// expansions.
TEST_F(PoolTest, ShortageDefersRecoveryToTheSearch) {
    memory_limit = 3720000 + 5200000;  // one block of each
    std::vector<NODE*> held;
    for (uint32_t i = 0; i < NODE_BLOCK - NODE_RESERVE; ++i) held.push_back(bare_node());
    EXPECT_FALSE(node_recovery_due);
    held.push_back(bare_node());
    EXPECT_TRUE(node_recovery_due);

    // Released stored nodes stay where they are until the recovery runs.
    for (int i = 0; i < 100; ++i) {
        NODE* n = held[static_cast<size_t>(i)];
        n->board_key = 0x500000000ull + static_cast<uint64_t>(i);
        n->PR_NO = 0, n->DP_NO = PN_INF, n->rest_len = 3;
        store_hi_node(n);
        release_node(n);
    }
    for (int i = 0; i < 50; ++i) held.push_back(bare_node());
    EXPECT_EQ(count_node_lists().hashed, 100u);

    poll_node_recovery();
    NodeListCounts c = count_node_lists();
    EXPECT_FALSE(node_recovery_due);
    EXPECT_EQ(c.hashed, 0u);
    EXPECT_EQ(c.free, NODE_RESERVE - 1 - 50 + 100);
    EXPECT_FALSE(in_chain(hi_hash, held[0]));
}

}  // namespace

// The pools and the escape-table area reserve what the budget needs, within an
// address-space limit (ulimit -v): a mate and a helpmate are solved under it,
// and a cooked mate whose cook search outgrows the node pool that 180 MiB
// leave goes on inside it, releasing open subtrees.
TEST(PoolReservation, SearchesRunUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more than these limits";
#endif
    constexpr rlim_t MiB = rlim_t{1} << 20, GiB = rlim_t{1} << 30;
    struct Case {
        const char* file;
        rlim_t limit;
        const char* solution;
    } cases[] = {
        {"mate3.txt", 8 * GiB, "52角成<96 同銀<61 62銀打 まで 3手"},
        {"help3.txt", 8 * GiB, "まで 3手"},
        {"mate3.txt", GiB, "52角成<96 同銀<61 62銀打 まで 3手"},
        {"help3.txt", GiB, "まで 3手"},
        {"cooked_mate13.txt", 180 * MiB, "最終手余詰〔21龍<23〕"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " under " + std::to_string(c.limit / MiB) + " MiB");
        PtyOptions opts;
        opts.args = {problem_file(c.file)};
        opts.limits = {{RLIMIT_AS, c.limit}};
        opts.timeout_ms = 60000;
        PtyResult r = run_pty(ZORP_BINARY, opts);
        const std::string out = lf_text(r.output);
        EXPECT_EQ(r.exit_code, 0) << out;
        EXPECT_TRUE(has(out, c.solution)) << out;
        EXPECT_FALSE(has(out, "メモリ割当てエラー")) << out;
    }
}

// A table on huge pages comes zero-filled, writable to its last byte and
// starting on a huge-page boundary; a size beyond any address space is
// refused, not a crash.
TEST(HugeTable, ZeroFilledAlignedAndRefusedBeyondTheAddressSpace) {
    constexpr size_t bytes = (size_t{3} << 20) + 100;
    auto* p = static_cast<unsigned char*>(map_huge_table(bytes));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (uintptr_t{2} << 20), 0u);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[bytes - 1], 0);
    p[0] = 1;
    p[bytes - 1] = 2;
    unmap_huge_table(p, bytes);
    EXPECT_EQ(map_huge_table(size_t{1} << 60), nullptr);
}
