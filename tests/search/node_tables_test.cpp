// Node tables, repetition tests, proof-number arithmetic and child selection.
#include <gtest/gtest.h>

#include <vector>

#include "moves/line_rules.h"
#include "search/dfpns.h"
#include "search/node_recovery.h"
#include "search/node_tables.h"
#include "search/proof_replay.h"
#include "support/pool_fixture.h"

namespace {

// A proven node holds the pair (0, INF) and a disproven one (INF, 0). The pair (0, 0) marks a
// child that has been set aside, which the minimums, the sums and the selections below pass over.
constexpr uint32_t INF = PN_INF;

// Describes one child for parent_of. The defaults give no status flags, a board move of class 0,
// and a rest_len of 0xffff, which the length functions do not count as a length.
struct Child {
    uint32_t pr, dp;
    uint16_t status = 0;
    uint16_t rest_len = 0xffff;
    int move_class = 0;
    int drop_to = -1;  // a board move when negative
};

// The code under test works on global search state, so each test starts from a reset and TearDown
// puts back what tests changed. A flag left set would alter the results of a later test.
class NodeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_search_state();
        search_guided = false;
    }
    void TearDown() override {
        search_guided = false;
        main_search_running = false;
        short_mate_check_running = variation_pass_running = cook_search_running = false;
        stip_flags = STIP_MATE;
        fcond_flags = 0;
        // The largest int stands for no repetition limit, as the "no limit" cases of the
        // repetition tests show.
        devil_repeat_limit = 0x7fffffff;
        // A Line object points these two stacks at its own arrays, which are gone once the test
        // body returns. Clearing them keeps a later test from reading dead memory.
        phase_stack = nullptr;
        node_stack = nullptr;
    }

    // A parent whose children stand in the given order.
    NODE* parent_of(const std::vector<Child>& children, std::vector<NODE*>* made = nullptr) {
        // Builds a parent and its children as linked nodes. When made is given it receives the
        // nodes in the same order as the descriptions, so an expected result can be written as an
        // index into the case's list.
        NODE* parent = bare_node();
        std::vector<NODE*> nodes;
        for (const Child& c : children) {
            NODE* n = bare_node();
            n->PR_NO = c.pr;
            n->DP_NO = c.dp;
            n->status = c.status;
            n->rest_len = c.rest_len;
            n->move = empty_move;
            n->move.flag = static_cast<uint16_t>(c.move_class << MV_CLASS_SHIFT);
            // A drop is a move whose from square is NOP. With drop_to negative the child gets the
            // board move from 5,5 to 5,4 instead, so it belongs to no group of drops.
            n->move.from = static_cast<uint8_t>(c.drop_to < 0 ? square_index(5, 5) : NOP);
            n->move.to = static_cast<uint8_t>(c.drop_to < 0 ? square_index(5, 4) : c.drop_to);
            nodes.push_back(n);
        }
        // push_child puts the new node at the head of the list, so the children are pushed last to
        // first. Pushing them forwards would reverse the list and break the cases that depend on
        // order, such as ties and turns of drops.
        for (size_t i = nodes.size(); i-- > 0;) push_child(parent, nodes[i]);
        if (made) *made = nodes;
        return parent;
    }
};

// Turns a selected node back into its index in the case. A null selection matches no node and
// gives -1, the value the cases use for "none".
int position_of(const std::vector<NODE*>& nodes, const NODE* n) {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == n) return static_cast<int>(i);
    return -1;
}

TEST_F(NodeTableTest, MinimumsAndSums) {
    constexpr uint32_t M = 1000000;
    constexpr uint32_t BIG = 858993460;  // five of them exceed 2^32 by 4
    // Sums add up all children except that the transposed ones count once, with their largest
    // value: for PR 5 and 7 transposed and 2 plain the sum is 7 + 2 = 9. When a sum passes
    // 10,000,000 the largest single value is returned instead, so 4M + 4M + 3M gives 4M. A sum
    // kept in 32 bits would wrap to 4 in the last case, stay under that bound and be returned as 4
    // rather than BIG.
    struct Case {
        const char* name;
        std::vector<Child> children;
        uint32_t min_pn, min_dn, sum_pn, sum_dn;
    } cases[] = {
        {"no children", {}, INF, INF, 0, 0},
        {"only set-aside children", {{0, 0}, {0, 0}}, INF, INF, 0, 0},
        {"set-aside children add nothing", {{0, 0}, {3, 4}, {5, 2}}, 3, 2, 8, 6},
        {"sum beyond 10,000,000 gives the largest", {{1, 4 * M}, {1, 4 * M}, {1, 3 * M}}, 1, 3 * M, 3, 4 * M},
        {"transposed largest", {{1, 4 * M, NS_TRANSPOSED}, {1, 4 * M}, {1, 3 * M}}, 1, 3 * M, 3, 4 * M},
        {"transposed counted once", {{5, 1, NS_TRANSPOSED}, {7, 1, NS_TRANSPOSED}, {2, 1}}, 2, 1, 9, 2},
        {"an infinite child", {{2, 3}, {INF, 0}, {4, 5}}, 2, 0, INF, 8},
        {"a proven child", {{0, INF}, {3, 3}}, 0, 3, 3, INF},
        {"sum beyond 32 bits", std::vector<Child>(5, Child{1, BIG}), 1, BIG, 5, BIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NODE* p = parent_of(c.children);
        EXPECT_EQ(calc_min_pn(p), c.min_pn);
        EXPECT_EQ(calc_min_dn(p), c.min_dn);
        EXPECT_EQ(calc_sum_pn(p), c.sum_pn);
        EXPECT_EQ(calc_sum_dn(p), c.sum_dn);
        // The one-pass values of the threshold loops agree.
        ChildValues or_values = child_values<false>(p), and_values = child_values<true>(p);
        // With false the values are those of an attacker node, where one proven child is enough:
        // the proof number is the minimum and the disproof number the sum. With true the two roles
        // are exchanged, as for a defender node, where every reply must be proven.
        EXPECT_EQ(or_values.pn, c.min_pn);
        EXPECT_EQ(or_values.dn, c.sum_dn);
        EXPECT_EQ(and_values.pn, c.sum_pn);
        EXPECT_EQ(and_values.dn, c.min_dn);
    }
}

// In a guided main search and in the verification's searches the defender's
// drops are taken one after another: square by square, and on one square from
// the last (weakest) up.
TEST_F(NodeTableTest, GuidedDefenderDropsTakeTurns) {
    const int a = square_index(5, 2), b = square_index(5, 3);
    // Only the drop whose turn it is adds to the proof number, next to all board moves. In the
    // first case the drop (4, 1) is on turn and (3, 2) waits, so pn is 4 + 2 = 6 and dn is min(1,
    // 5) = 1; without turns pn is 3 + 4 + 2 = 9. A proven drop passes the turn on, and a disproven
    // one makes the node (INF, 0) even while it waits, though the chosen child is still the one on
    // turn.
    struct Case {
        const char* name;
        bool guided, main;
        std::vector<Child> children;
        uint32_t pn, dn;
        int chosen;
        bool short_check = false;  // the check for a shorter mate
        bool cooks = false;        // the cook search
        bool variations = false;   // the variation pass
    } cases[] = {
        // The list holds the drops on a square from the strongest piece down.
        {"the first drop waits for the last", true, true, {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, 6, 1, 1},
        {"plain, every drop counts", false, true, {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, 9, 1, 1},
        {"the pruning's corrections take every drop", true, false,
         {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, 9, 1, 1},
        {"the check for a shorter mate takes turns", true, false,
         {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, 6, 1, 1, true},
        {"the cook search takes turns", true, false,
         {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, 6, 1, 1, false, true},
        {"the variation pass takes turns", true, false,
         {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, 6, 1, 1, false, false, true},
        {"its turn once the last is proven", true, true, {{3, 2, 0, 0xffff, 0, a}, {0, INF, 0, 0xffff, 0, a}, {2, 5}}, 5, 2, 0},
        {"three drops, the middle one proven", true, true,
         {{3, 2, 0, 0xffff, 0, a}, {0, INF, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}}, 4, 1, 2},
        {"a waiting drop disproven refutes", true, true, {{INF, 0, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, a}, {2, 5}}, INF, 0, 1},
        {"the second square waits for the first", true, true, {{3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, b}}, 3, 2, 0},
        {"board moves count beside the turn", true, true,
         {{2, 5}, {3, 2, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, b}, {1, 3}}, 6, 2, 1},
        {"the second square's turn once the first is proven", true, true,
         {{0, INF, 0, 0xffff, 0, a}, {4, 1, 0, 0xffff, 0, b}, {3, 2, 0, 0xffff, 0, b}}, 3, 2, 2},
        {"a disproven drop on a waiting square refutes", true, true,
         {{3, 2, 0, 0xffff, 0, a}, {INF, 0, 0, 0xffff, 0, b}}, INF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns are taken when search_guided is set together with one of the other four flags. The
        // guided flag alone, as in the case of the pruning's corrections, still counts every drop,
        // and so does a main search that is not guided.
        search_guided = c.guided;
        main_search_running = c.main;
        short_mate_check_running = c.short_check;
        cook_search_running = c.cooks;
        variation_pass_running = c.variations;
        std::vector<NODE*> nodes;
        NODE* p = parent_of(c.children, &nodes);
        ChildValues v = child_values<true>(p);
        EXPECT_EQ(v.pn, c.pn);
        EXPECT_EQ(v.dn, c.dn);
        EXPECT_EQ(position_of(nodes, v.chosen), c.chosen);
    }
}

TEST_F(NodeTableTest, LengthsOfSolvedChildren) {
    // The minimum proven length starts from this limit, so it is 9 when no child is proven and
    // also when the only proof takes 12 moves. The maximum is not capped and gives 12 there. The
    // other three functions return 0xffff when they find no length.
    move_limit = 9;
    // Only solved children count: in the mixed case the open child with length 1 and the set-aside
    // kind are ignored, and so are solved children whose length is 0xffff. That leaves 5 and 3 for
    // the proofs, and 6 and 2 for the refutations.
    struct Case {
        const char* name;
        std::vector<Child> children;
        uint32_t min_proven, max_proven, min_disproven, max_disproven;
    } cases[] = {
        {"mixed",
         {{0, INF, 0, 5}, {0, INF, 0, 3}, {0, INF, 0, 0xffff}, {INF, 0, 0, 6}, {INF, 0, 0, 2},
          {INF, 0, 0, 0xffff}, {1, 1, 0, 1}},
         3, 5, 2, 6},
        {"none solved", {{1, 1, 0, 1}, {0, 0, 0, 2}}, 9, 0xffff, 0xffff, 0xffff},
        {"proofs longer than the limit", {{0, INF, 0, 12}}, 9, 12, 0xffff, 0xffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NODE* p = parent_of(c.children);
        EXPECT_EQ(calc_min_proven_len(p), c.min_proven);
        EXPECT_EQ(calc_max_proven_len(p), c.max_proven);
        EXPECT_EQ(calc_min_disproven_len(p), c.min_disproven);
        EXPECT_EQ(calc_max_disproven_len(p), c.max_disproven);
    }
}

// Cases for the OR-node selection by (PR, DP); the AND-node selections get the
// same children with the two numbers exchanged.
struct SelectCase {
    // On equal PR a later child wins if its DP is larger than that of the first child with the
    // minimum, not that of the current choice. With DP 5, 7, 6 the 7 beats 5, then the 6 beats 5
    // too, so index 2 is chosen. The scan ends at a child with PR 0, which is why (0, 9) after (0,
    // INF) does not take over.
    const char* name;
    std::vector<Child> children;
    int chosen;  // index, -1 for none
    // The smallest PR among the children not chosen, as far as the scan went. It equals the
    // minimum itself on a tie, and is INF when there is no other candidate.
    uint32_t second;
};

const std::vector<SelectCase>& select_cases() {
    static const std::vector<SelectCase> cases = {
        {"tie won against the first of the minimum", {{2, 5}, {2, 7}, {2, 6}, {3, 1}}, 2, 2},
        {"stops after a solved child", {{1, 3}, {0, INF}, {0, 9}}, 1, 1},
        {"second from a later child", {{3, 1}, {2, 5}, {4, 1}}, 1, 3},
        {"set-aside children skipped", {{0, 0}, {5, 2}, {0, 0}, {6, 9}}, 1, 6},
        {"only set-aside children", {{0, 0}}, -1, INF},
        {"no children", {}, -1, INF},
    };
    return cases;
}

// Takes its argument by value, so the shared static table of cases is left as it was for the
// attacker's selections.
std::vector<Child> exchanged(std::vector<Child> v) {
    for (Child& c : v) std::swap(c.pr, c.dp);
    return v;
}

TEST_F(NodeTableTest, SelectionByProofAndDisproof) {
    for (const SelectCase& c : select_cases()) {
        SCOPED_TRACE(c.name);
        std::vector<NODE*> made;
        // No case expects 0 here, so resetting second before each call exposes a selection that
        // fails to write it.
        uint32_t second = 0;
        NODE* p = parent_of(c.children, &made);
        EXPECT_EQ(position_of(made, select_child_by_pn(p, &second)), c.chosen);
        EXPECT_EQ(second, c.second);
        ChildValues v = child_values<false>(p);
        EXPECT_EQ(position_of(made, v.chosen), c.chosen) << "one pass";
        EXPECT_EQ(v.second, c.second) << "one pass";

        // The exchanged children are new nodes and made is replaced with them, so the indexes
        // below refer to this second parent. No child is marked excluded, which is why the devil
        // selection must agree with the plain one by DP.
        p = parent_of(exchanged(c.children), &made);
        second = 0;
        EXPECT_EQ(position_of(made, select_child_by_dn(p, &second)), c.chosen) << "by dn";
        EXPECT_EQ(second, c.second) << "by dn";
        v = child_values<true>(p);
        EXPECT_EQ(position_of(made, v.chosen), c.chosen) << "one pass by dn";
        EXPECT_EQ(v.second, c.second) << "one pass by dn";
        second = 0;
        EXPECT_EQ(position_of(made, select_child_devil(p, &second)), c.chosen) << "devil";
        EXPECT_EQ(second, c.second) << "devil";
    }
}

TEST_F(NodeTableTest, DevilSelectionSkipsExcludedChildren) {
    std::vector<NODE*> made;
    uint32_t second = 0;
    // The excluded child has the lowest DP, 1. The devil selection passes over it and takes DP 3
    // with 7 as second, while select_child_by_dn ignores the mark and still picks it.
    NODE* p = parent_of({{5, 1, NS_EXCLUDED}, {4, 3}, {6, 7}}, &made);
    EXPECT_EQ(position_of(made, select_child_devil(p, &second)), 1);
    EXPECT_EQ(second, 7u);
    EXPECT_EQ(position_of(made, select_child_by_dn(p, &second)), 0);
}

TEST_F(NodeTableTest, SortByMoveClassIsStable) {
    // The classes of the five children are 2, 1, 2, 7, 1. Without a condition they are sorted
    // upwards, under FC_MAXI and FC_MINI downwards, and children of one class keep their earlier
    // order: 1 before 4, and 0 before 2.
    struct Case {
        uint32_t fcond;
        std::vector<int> order;
    } cases[] = {
        {0, {1, 4, 0, 2, 3}},
        {FC_MAXI, {3, 0, 2, 1, 4}},
        {FC_MINI, {3, 0, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fcond);
        fcond_flags = c.fcond;
        std::vector<NODE*> made;
        NODE* p = parent_of({{1, 1, 0, 0xffff, 2}, {1, 1, 0, 0xffff, 1}, {1, 1, 0, 0xffff, 2},
                             {1, 1, 0, 0xffff, 7}, {1, 1, 0, 0xffff, 1}},
                            &made);
        sort_children(p);
        std::vector<int> got;
        for (NODE* n = node_at(p->next); n; n = node_at(n->sibling)) got.push_back(position_of(made, n));
        EXPECT_EQ(got, c.order);
    }
}

TEST_F(NodeTableTest, StoreKeepsShortestProofAndLongestRefutation) {
    // Each case stores an entry, then a second node with the same keys and depth. A proof is
    // replaced only by a shorter proof and a refutation only by a longer one, while an entry with
    // rest_len 0xffff takes over whatever the node brings. The last entry has open numbers but a
    // known length, and that is enough to keep it.
    struct Case {
        const char* name;
        Child entry, node;
        bool taken;
    } cases[] = {
        {"shorter proof", {0, INF, 0, 5}, {0, INF, 0, 3}, true},
        {"longer proof", {0, INF, 0, 5}, {0, INF, 0, 7}, false},
        {"longer refutation", {INF, 0, 0, 2}, {INF, 0, 0, 4}, true},
        {"shorter refutation", {INF, 0, 0, 4}, {INF, 0, 0, 2}, false},
        {"open entry", {3, 4, 0, 0xffff}, {6, 2, NS_LOOP, 0xffff}, true},
        {"open entry, proven node", {3, 4, 0, 0xffff}, {0, INF, 0, 8}, true},
        {"proof against refutation", {0, INF, 0, 5}, {INF, 0, 0, 7}, false},
        {"open node against known entry", {5, 5, 0, 3}, {1, 1, 0, 0xffff}, false},
    };
    // Both tables must follow the same rules, so every case runs through each store function, with
    // the status bit that marks a node as held by that table.
    struct Table {
        int (*store)(NODE*);
        uint16_t bit;
    } tables[] = {{store_hi_node, NS_HI_HASHED}, {store_yo_node, NS_YO_HASHED}};
    for (const Table& t : tables) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            reset_search_state();
            NODE* entry = keyed_node(0xabcdef0012345678, 0x99, 4);
            entry->PR_NO = c.entry.pr, entry->DP_NO = c.entry.dp, entry->rest_len = c.entry.rest_len;
            // A store returns 0 when it links the node into the table. It returns 1 when an equal
            // entry, or the node itself, is there already.
            ASSERT_EQ(t.store(entry), 0);
            EXPECT_EQ(entry->status, t.bit);
            NODE* node = keyed_node(0xabcdef0012345678, 0x99, 4);
            node->PR_NO = c.node.pr, node->DP_NO = c.node.dp, node->rest_len = c.node.rest_len;
            node->status = c.node.status;
            EXPECT_EQ(t.store(node), 1);
            // The second node is merged into the entry and is not linked, so it must not carry a
            // table bit. The entry takes the node's other flags, such as NS_LOOP, but keeps its
            // own bit.
            EXPECT_EQ(node->status & NS_TABLE_BITS, 0);
            const Child& want = c.taken ? c.node : c.entry;
            EXPECT_EQ(entry->PR_NO, want.pr);
            EXPECT_EQ(entry->DP_NO, want.dp);
            EXPECT_EQ(entry->rest_len, want.rest_len);
            EXPECT_EQ(entry->status, want.status | t.bit);
            EXPECT_EQ(t.store(entry), 1);  // stored already
        }
    }
}

TEST_F(NodeTableTest, MatchesByDepthKeysAndRepetitionCount) {
    NODE* a = keyed_node(0x1111, 0x2222, 3, 0);
    insert_hi_node(a);
    EXPECT_EQ(a->status, NS_HI_HASHED);
    uint32_t bucket = node_bucket(a);

    // Insertion ignores rep_count; the plain store does not.
    NODE* b = keyed_node(0x1111, 0x2222, 3, 1);
    // Node a matches here although its rep_count is 0 and b's is 1, so b stays out of the table.
    // The store that follows does compare the count, finds no equal and links b as a second entry.
    insert_hi_node(b);
    EXPECT_EQ(b->status, 0);
    EXPECT_EQ(store_hi_node(b), 0);
    EXPECT_EQ(b->status, NS_HI_HASHED);
    // Another depth or a key word of its own is another position.
    NODE* c = keyed_node(0x1111, 0x2222, 5, 0);
    // This key differs from the others only above its low 32 bits. It falls into the same bucket,
    // so the full key must be compared to keep the positions apart; the chain of four below holds
    // a, b, c and d.
    NODE* d = keyed_node(0x7700001111, 0x2222, 3, 0);
    EXPECT_EQ(store_hi_node(c), 0);
    EXPECT_EQ(store_hi_node(d), 0);
    int chain = 0;
    for (uint32_t i = hi_hash[bucket]; i; i = node_at(i)->hash_next) ++chain;
    EXPECT_EQ(chain, 4);

    // Only a gets these values, while b keeps fresh ones. The lookup for a child with rep_count 0
    // must therefore return a's proof, and the flags without the table bit, since the child itself
    // is not linked.
    a->PR_NO = 0, a->DP_NO = PN_INF, a->rest_len = 2;
    a->status |= NS_LOOP | NS_SETTLED;
    NODE* child = keyed_node(0x1111, 0x2222, 3, 0);
    lookup_hi_node(child);
    EXPECT_EQ(child->PR_NO, 0u);
    EXPECT_EQ(child->DP_NO, PN_INF);
    EXPECT_EQ(child->rest_len, 2);
    EXPECT_EQ(child->status, NS_LOOP | NS_SETTLED);

    // A matching (0, 0) entry is not copied, and a non-fresh child is then no error.
    NODE* held = keyed_node(0x3333, 0x4444, 2);
    held->PR_NO = held->DP_NO = 0;
    store_yo_node(held);
    NODE* other = keyed_node(0x3333, 0x4444, 2);
    other->PR_NO = 6, other->DP_NO = 7;
    lookup_yo_node(other);
    EXPECT_EQ(other->PR_NO, 6u);
    EXPECT_EQ(other->DP_NO, 7u);
    EXPECT_EQ(other->status, 0);

    // A stored child is left alone.
    b->PR_NO = 9;
    lookup_hi_node(b);
    EXPECT_EQ(b->PR_NO, 9u);
}

TEST_F(NodeTableTest, LookupInconsistenciesAreAssertions) {
    struct Case {
        const char* name;
        // A failed assertion ends the process, so each case runs in a child process. The lambdas
        // capture nothing, which lets them be held as plain function pointers.
        void (*run)();
        const char* output_tail;
    } cases[] = {
        {"unmatched child that is not fresh",
         [] {
             NODE* n = bare_node();
             // A fresh node has PR and DP 1. Nothing is stored in this test, so a lookup of a node
             // with other numbers finds no entry to explain them.
             n->PR_NO = 3;
             lookup_hi_node(n);
         },
         "): ndp->PR_NO == 1 && ndp->DP_NO == 1\n"},
        {"defender lookup finds the child itself",
         [] {
             NODE* n = bare_node();
             n->board_key = 5;
             n->PR_NO = 4;
             store_yo_node(n);
             // Clearing the status hides that the node is linked, so the lookup does not skip it
             // and meets the node itself in the chain.
             n->status = 0;
             lookup_yo_node(n);
         },
         "): hsp != ndp && \"yo_hash\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildRun r = run_in_child(c.run);
        EXPECT_EQ(r.exit_code, 255);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix. The text between the prefix and the tail is not compared.
        EXPECT_EQ(r.output.rfind("\ndfpns_sub(", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.output_tail), std::string::npos) << r.output;
    }
}

TEST_F(NodeTableTest, DevilTablesSeparatePlies) {
    stip_flags = STIP_DEVIL;
    uint32_t plies[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // The keys are replaced by a local array, so the old pointer must be put back before the test
    // returns.
    uint32_t* saved = ply_keys;
    ply_keys = plies;

    NODE* a = keyed_node(0x1234, 0, 2);
    NODE* b = keyed_node(0x1234, 0, 4);
    EXPECT_EQ(store_hi_node_devil(a), 0);
    EXPECT_EQ(store_hi_node_devil(b), 0);
    // The bucket is the board key combined by exclusive or with the key of the node's depth: depth
    // 2 uses 0x30 and depth 4 uses 0x50. The same position at two depths thus lands in two
    // buckets.
    EXPECT_EQ(hi_hash[0x1234 ^ 0x30], node_index(a));
    EXPECT_EQ(hi_hash[0x1234 ^ 0x50], node_index(b));
    EXPECT_EQ(store_hi_node_devil(keyed_node(0x1234, 0, 2, 3)), 1);  // rep_count not compared
    EXPECT_EQ(store_hi_node_devil(a), 1);

    // The lookup returns the entry in every case, but copies its values only when they may be
    // used: not from a (0, 0) entry and not from a proof marked NS_LOOP. A refutation marked
    // NS_LOOP is copied.
    struct Case {
        const char* name;
        uint32_t pr, dp;
        uint16_t status;
        bool copied;
    } cases[] = {
        {"set aside", 0, 0, 0, false},
        {"proven loop", 0, INF, NS_LOOP, false},
        {"proven", 0, INF, NS_SETTLED, true},
        {"disproven loop", INF, 0, NS_LOOP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->PR_NO = c.pr, a->DP_NO = c.dp, a->rest_len = 4;
        // The table bit is kept because a stays linked while the cases rewrite it.
        a->status = static_cast<uint16_t>(c.status | NS_HI_HASHED);
        NODE* child = keyed_node(0x1234, 0, 2);
        EXPECT_EQ(lookup_hi_node_devil(child), a);
        EXPECT_EQ(child->PR_NO, c.copied ? c.pr : 1u);
        EXPECT_EQ(child->status, c.copied ? c.status : 0);
    }
    // Nothing matches: no assertion, the child keeps its values.
    NODE* lone = keyed_node(0x1234, 0, 3);
    lone->PR_NO = 8;
    EXPECT_EQ(lookup_yo_node_devil(lone), nullptr);
    EXPECT_EQ(lone->PR_NO, 8u);
    ply_keys = saved;
}

// The current line: positions and nodes per ply, keys chosen per ply.
struct Line {
    // Building a Line points the global stacks at its own arrays, so it must stay alive while the
    // functions under test run.
    PHASE phases[8]{};
    NODE nodes[8]{};
    PHASE* php[8];
    NODE* ndp[8];
    Line() {
        for (int i = 0; i < 8; ++i) {
            // Each ply gets its own board key, so no two positions on the line are equal until a
            // test makes them so with same_as.
            phases[i].board_key = 0x1000 + static_cast<uint64_t>(i);
            phases[i].hand_key = 7;
            php[i] = &phases[i];
            ndp[i] = &nodes[i];
        }
        phase_stack = php;
        node_stack = ndp;
    }
    void same_as(int ply, const NODE* n) {
        phases[ply].board_key = n->board_key;
        phases[ply].hand_key = n->hand_key;
    }
};

TEST_F(NodeTableTest, PathLoopScansDownToTheShallowestStoredEqual) {
    // The node is at depth 6. The scan looks at plies of the same side, going up the line from ply
    // 4, and stops at the depth of the shallowest equal in the table. An equal stored at depth 4
    // therefore hides the one on ply 2, and without a stored equal the line is not searched at
    // all.
    struct Case {
        const char* name;
        int stored_depth;  // depth of the stored equal, -1 for none
        bool in_hi;        // stored in hi_hash (else yo_hash)
        int equal_ply;     // ply of the current line holding the same keys
        int expected;
    } cases[] = {
        {"equal two plies up", 2, true, 4, -1},
        {"equal at the stored depth", 2, true, 2, -1},
        {"other side to move", 2, true, 3, 0},
        {"below the shallowest stored equal", 4, true, 2, 0},
        {"nothing stored lower", -1, true, 4, 0},
        {"stored in the other table", 2, false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset an equal stored by an earlier case would still be found, and "nothing
        // stored lower" would report a loop.
        reset_search_state();
        Line line;
        NODE* n = keyed_node(0xfeed, 0x42, 6);
        if (c.stored_depth >= 0) {
            // The stored equal has rep_count 3 and the node 0, so the test also shows that the
            // count plays no part in this match.
            NODE* e = keyed_node(0xfeed, 0x42, static_cast<uint16_t>(c.stored_depth), 3);
            if (c.in_hi) insert_hi_node(e);
            else insert_yo_node(e);
        }
        insert_hi_node(keyed_node(0xfeed, 0x42, 6));  // an equal at the node's own depth counts for nothing
        line.same_as(c.equal_ply, n);
        EXPECT_EQ(test_path_loop(n, 1), c.expected);
    }
}

TEST_F(NodeTableTest, DevilRepetitionCount) {
    // The child takes the count of the equal position on the line plus one. With limit 2, an
    // earlier count of 1 gives 2 and the search goes on, while an earlier count of 2 gives 3 and
    // ends it. The result is then -1 if the child and the line give check throughout, and -2
    // otherwise. Without a limit nothing is counted or marked.
    struct Case {
        const char* name;
        int limit;
        uint16_t earlier_rep;
        bool child_checks, line_checks;
        int result;
        bool marked;
    } cases[] = {
        {"no limit", 0x7fffffff, 5, true, true, 0, false},
        {"below the limit", 2, 1, true, true, 0, true},
        {"limit in a run of checks", 2, 2, true, true, -1, true},
        {"limit, run broken on the line", 2, 2, true, false, -2, true},
        {"limit, child gives no check", 2, 3, false, true, -2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devil_repeat_limit = c.limit;
        Line line;
        for (PHASE& p : line.phases) p.chk = c.line_checks ? CHK_YO_CHECKED : 0;
        NODE* child = keyed_node(0xbeef, 1, 5);
        PHASE child_php{};
        child_php.chk = c.child_checks ? 0x90 : 0;
        line.same_as(1, child);
        line.nodes[1].rep_count = c.earlier_rep;
        EXPECT_EQ(count_devil_repetition(child, &child_php, CHK_YO_CHECKED), c.result);
        EXPECT_EQ((child->status & NS_LOOP) != 0, c.marked);
        EXPECT_EQ(child->rep_count, c.marked ? c.earlier_rep + 1 : 0);
    }
}

TEST_F(NodeTableTest, DevilRepetitionTestOfTrials) {
    // Unlike the count above, this test takes a position without a node and reports only a limit
    // reached in an unbroken run of checks. A broken run gives 0 here, not -2.
    struct Case {
        const char* name;
        int limit;
        uint16_t depth;
        bool checks;
        int expected;
    } cases[] = {
        {"limit reached", 2, 4, true, -1},
        {"below the limit", 3, 4, true, 0},
        {"run of checks broken", 2, 4, false, 0},
        {"too shallow", 2, 1, true, 0},
        {"no limit", 0x7fffffff, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devil_repeat_limit = c.limit;
        Line line;
        for (PHASE& p : line.phases) p.chk = c.checks ? CHK_HI_CHECKED : 0;
        PHASE trial{};
        trial.depth = c.depth;
        trial.board_key = line.phases[0].board_key;
        trial.hand_key = line.phases[0].hand_key;
        line.nodes[0].rep_count = 2;
        // The trial equals both ply 2 with count 1 and ply 0 with count 2. With limit 2 the nearer
        // one is not enough, so the scan must go on to ply 0 to find the repetition. The hand keys
        // are the same on all plies, so copying the board key makes the positions equal.
        line.phases[2].board_key = line.phases[0].board_key;  // an earlier equal below the limit
        line.nodes[2].rep_count = 1;
        EXPECT_EQ(test_devil_repetition(&trial, CHK_HI_CHECKED), c.expected);
    }
}

}  // namespace
