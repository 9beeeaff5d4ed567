// Proof-tree pruning, the line replay, the node-table sweeps, the width-first
// level lookup and the devil passes, on trees built by hand.
#include <gtest/gtest.h>

#include <functional>

#include "search/node_tables.h"
#include "search/verification_fixture.h"

namespace {

using namespace verify_fixture;

// Table-driven tests run several cases inside one test body, while gtest calls SetUp and TearDown
// only once around it, so restart() gives each case a fresh tree.
class VerifyTest : public TreeTest {
protected:
    // The old tree goes down before the new one comes up, and positions is emptied in between so
    // that no case sees a position recorded for an earlier one. Node pointers taken before the
    // call must not be used after it.
    void restart() {
        TearDown();
        positions.clear();
        SetUp();
    }
};

// The lists link nodes by index and index 0 ends them, so an empty list gives false. Nodes are
// compared by address: a copy with the same keys does not count. The link followed is next, which
// in a tree node leads to its children instead.
bool on_list(uint32_t head, const NODE* n) {
    for (uint32_t i = head; i; i = node_at(i)->next)
        if (node_at(i) == n) return true;
    return false;
}

// ---- the optimal-length rule ----

TEST_F(VerifyTest, OptimalLengthsKeepShortestMatesAndLongestDefences) {
    struct Case {
        const char* name;
        uint16_t xxd;
        bool cooks;
        // Builds the tree under the root (N = 5) and returns the node looked at
        // and the children expected to stay, in order.
        std::function<std::pair<NODE*, std::vector<NODE*>>(VerifyTest&, NODE*)> build;
        bool disproven;  // the node looked at ends disproven
        bool from_root = true;  // else the pass runs on the node looked at
    };
    // The builders capture nothing and get the fixture as t, because they must run after
    // restart(), when the nodes of the case can be created.
    const std::vector<Case> cases = {
        {"mates in 1, 3 and 3 keep the mate in 1", 0, false,
         [](VerifyTest& t, NODE* root) {
             // The number given to proven() is the plies left after that node. 0 is mate on the
             // board, so this drop mates in 1, while the 2 on the others means mate in 1 + 2 = 3.
             NODE* a = proven(t.add(root, drop(PC_KI, 52)), 0, NS_MATE);
             NODE* b = proven(t.add(root, drop(PC_KI, 41)), 2);
             NODE* c = proven(t.add(root, drop(PC_KI, 61)), 2);
             (void)b, (void)c;
             return std::make_pair(root, std::vector<NODE*>{a});
         },
         false},
        {"open and held alternatives stay beside the shortest mates", 0, false,
         [](VerifyTest& t, NODE* root) {
             NODE* a = proven(t.add(root, drop(PC_KI, 41)), 2);
             NODE* b = proven(t.add(root, drop(PC_KI, 61)), 2);
             NODE* open = t.add(root, drop(PC_KI, 42));
             // Only the NS_LOOP flag separates this node from the next one, which is set aside
             // without it and goes. The refuted drop goes too, and so does the proof of 4, being
             // longer than the shortest proof of 2. The two proofs of 2 tie and both stay.
             NODE* held = set_aside(t.add(root, drop(PC_KI, 62)), NS_LOOP);
             set_aside(t.add(root, drop(PC_KI, 43)));
             disproven(t.add(root, drop(PC_KI, 63)));
             proven(t.add(root, drop(PC_KI, 53)), 4);
             return std::make_pair(root, std::vector<NODE*>{a, b, open, held});
         },
         false},
        {"a refuted defender node loses its whole list", 0, false,
         [](VerifyTest& t, NODE* root) {
             // The node starts out marked proven in 4, but one reply is refuted, and a single
             // escape is enough to refute a defender node. The pass has to overturn the mark, and
             // then not even the proven reply is kept.
             NODE* d = proven(t.add(root, drop(PC_KI, 41)), 4);
             proven(t.add(d, mv(PC_OU, 51, 52)), 3);
             disproven(t.add(d, mv(PC_OU, 51, 61)));
             return std::make_pair(d, std::vector<NODE*>{});
         },
         true, false},
        {"a defender node keeps its longest defences", 0, false,
         [](VerifyTest& t, NODE* root) {
             // The 4 is one ply for the reply plus the longest defence of 3. The reply with 1 left
             // goes, both with 3 stay, and the one set aside goes as well.
             NODE* d = proven(t.add(root, drop(PC_KI, 41)), 4);
             proven(t.add(d, mv(PC_OU, 51, 52)), 1);
             NODE* b = proven(t.add(d, mv(PC_OU, 51, 61)), 3);
             NODE* c = proven(t.add(d, mv(PC_OU, 51, 62)), 3);
             set_aside(t.add(d, mv(PC_OU, 51, 42)));
             return std::make_pair(d, std::vector<NODE*>{b, c});
         },
         false},
        {"the rule reaches every level", 0, false,
         [](VerifyTest& t, NODE* root) {
             NODE* d = proven(t.add(root, drop(PC_KI, 41)), 4);
             // This attacker node lies two plies below the root and is its parent's only defence,
             // so it survives there. Its own list is then cut to the mate with 0 left, and the one
             // with 2 left goes.
             NODE* a = proven(t.add(d, mv(PC_OU, 51, 52)), 3);
             NODE* short_mate = proven(t.add(a, drop(PC_GI, 43)), 0, NS_MATE);
             proven(t.add(a, drop(PC_GI, 63)), 2);
             return std::make_pair(a, std::vector<NODE*>{short_mate});
         },
         false},
        {"with XXD a refuted move at the last ply stays", 2, false,
         [](VerifyTest& t, NODE* root) {
             // line() returns the node after the fourth move, so the attacker is to move at ply 5,
             // the last one for N = 5. That is where an extra depth of 2 spares the refuted drop.
             NODE* a = t.line(root, {drop(PC_KI, 41), mv(PC_OU, 51, 52), drop(PC_GI, 43), mv(PC_OU, 52, 62)});
             NODE* mate = proven(t.add(a, drop(PC_KI, 72)), 0, NS_MATE);
             NODE* refuted = disproven(t.add(a, drop(PC_KI, 73)));
             return std::make_pair(a, std::vector<NODE*>{mate, refuted});
         },
         false},
        {"counting cooks keeps mates of every length", 2, true,
         [](VerifyTest& t, NODE* root) {
             // Lengths 0 and 2 both stay here, whereas the plain rule would keep only the 0. The
             // extra depth is 2 again, but the refuted drop stands at ply 1, far from the last
             // ply, and still goes.
             NODE* a = proven(t.add(root, drop(PC_KI, 52)), 0, NS_MATE);
             NODE* b = proven(t.add(root, drop(PC_KI, 41)), 2);
             disproven(t.add(root, drop(PC_KI, 61)));
             return std::make_pair(root, std::vector<NODE*>{a, b});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        NODE* root = prepare(5, {}, {{PC_KI, 2}, {PC_GI, 2}});
        proven(root, 1);
        // Set after restart() and prepare(), so that the pass sees the value of this case and not
        // one left by the setup.
        extra_cook_depth = c.xxd;
        auto [node, kept] = c.build(*this, root);
        NODE* top = c.from_root ? root : node;
        if (c.cooks) prune_to_optimal_lengths_cooks(top);
        else prune_to_optimal_lengths(top);
        // The vectors hold pointers and are compared in order, so a pass that keeps the right
        // children but reorders them fails too.
        EXPECT_EQ(children(node), kept);
        EXPECT_EQ(node_disproven(node), c.disproven);
        // The raw flag is checked besides node_disproven(), so the verdict must really be written
        // into the node's status.
        if (c.disproven) {
            EXPECT_TRUE(node->status & NS_DISPROVEN);
        }
    }
}

// The devil searches need every child of a node and measure it by its longest
// line: the node-shortage pass keeps an attacker node's longest proven lines
// (the rule of # would keep its shortest and break the proof), and a refuted
// child refutes its node on either side.
TEST_F(VerifyTest, DevilTreesKeepTheirLongestLines) {
    // The flag is put back at the end of the test. The checks in between are EXPECTs, which do not
    // leave the function on failure, so that line is still reached.
    const uint32_t saved_stip = stip_flags;
    stip_flags = STIP_DEVIL;
    NODE* root = proven(prepare(5, {}, {{PC_KI, 2}, {PC_GI, 2}}), 4);
    proven(add(root, drop(PC_KI, 52)), 0, NS_MATE);
    NODE* longest = proven(add(root, drop(PC_KI, 41)), 4);
    NODE* defence = proven(add(longest, mv(PC_OU, 51, 52)), 3);
    // It ties with the other defence at 3, so both stay in their parent's list, although its own
    // disproven child turns this one into a refuted node.
    NODE* refuted = proven(add(longest, mv(PC_OU, 51, 61)), 3);
    disproven(add(refuted, drop(PC_GI, 72)));
    prune_to_optimal_lengths(root);
    EXPECT_EQ(children(root), std::vector<NODE*>{longest});
    EXPECT_EQ(children(longest), (std::vector<NODE*>{defence, refuted}));
    EXPECT_TRUE(node_disproven(refuted));
    stip_flags = saved_stip;
}

// A removed child that is stored in a node table stays there for transpositions.
TEST_F(VerifyTest, RemovedStoredChildStaysInItsTable) {
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}}), 1);
    NODE* mate = proven(add(root, drop(PC_KI, 52)), 0, NS_MATE);
    NODE* longer = proven(add(root, drop(PC_KI, 41)), 2);
    NODE* grandchild = proven(add(longer, mv(PC_OU, 51, 52)), 1);
    // Being stored is what separates the two removed nodes: this one has to remain reachable
    // through its hash chain and goes to node_free_hashed, while its child, in no table, goes
    // straight to node_free.
    store_yo_node(longer);
    prune_to_optimal_lengths(root);
    EXPECT_EQ(children(root), std::vector<NODE*>{mate});
    EXPECT_TRUE(in_chain(yo_hash, longer));
    EXPECT_TRUE(on_list(node_free_hashed, longer));
    EXPECT_TRUE(on_list(node_free, grandchild));
}

// A tree whose mates were all found directly needs no re-search: the driver only
// prunes and measures it.
TEST_F(VerifyTest, PruneToOptimalMeasuresTheSettledTree) {
    // The lengths fit together from the leaves up: mates at 0, x and y at 1, d at 2 and the root
    // at 3.
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}, {PC_GI, 1}}), 3);
    NODE* d = proven(add(root, drop(PC_KI, 41)), 2);
    NODE* x = proven(add(d, mv(PC_OU, 51, 52)), 1);
    proven(add(x, drop(PC_KI, 53)), 0, NS_MATE);
    NODE* y = proven(add(d, mv(PC_OU, 51, 61)), 1);
    proven(add(y, drop(PC_GI, 62)), 0, NS_MATE);
    proven(add(d, mv(PC_OU, 51, 62)), 0, NS_MATE);  // a shorter defence goes
    proven(add(root, drop(PC_GI, 42)), 4);           // a longer mate goes
    // Both low bits start set, so the check can tell that they are cleared (0x83 becomes 0x80)
    // while the high bit survives.
    debug_flags = 0x83;
    run_phase = 2;
    prune_to_optimal(root);
    EXPECT_EQ(children(root), std::vector<NODE*>{d});
    EXPECT_EQ(children(d), (std::vector<NODE*>{x, y}));
    EXPECT_EQ(solution_depth, 3);
    EXPECT_EQ(debug_flags, 0x80);
    EXPECT_EQ(run_phase, 2);
}

// The root has a single child, so the first branch is at the node called only, which is proven in
// 4. A child on an optimal line must then have 3 left. The children that do not match stay in the
// list themselves and lose just what hangs below them.
TEST_F(VerifyTest, DropNonoptimalSubtreesBelowTheFirstBranch) {
    NODE* root = proven(prepare(5, {}, {{PC_KI, 2}, {PC_GI, 2}}), 5);
    NODE* only = proven(add(root, drop(PC_KI, 41)), 4);
    NODE* full = proven(add(only, mv(PC_OU, 51, 52)), 3);
    NODE* full_below = proven(add(full, drop(PC_GI, 43)), 2);
    NODE* open = add(only, mv(PC_OU, 51, 61));
    add(open, drop(PC_GI, 62));
    NODE* shorter = proven(add(only, mv(PC_OU, 51, 62)), 1);
    add(shorter, drop(PC_GI, 63));
    drop_nonoptimal_subtrees(root);
    EXPECT_EQ(children(only), (std::vector<NODE*>{full, open, shorter}));
    // In a tree node next holds the index of the first child, so 0 means that the subtree is gone.
    EXPECT_EQ(open->next, 0u);
    EXPECT_EQ(shorter->next, 0u);
    EXPECT_EQ(children(full), std::vector<NODE*>{full_below});
}

// ---- the line replay ----

TEST_F(VerifyTest, ReplayRebuildsPositionsAndKeysOfTheLine) {
    NODE* root = prepare(5, {{53, BB_HI | PC_KI}, {61, BB_YO | PC_GI}}, {{PC_GI, 1}});
    NODE* a = add(root, mv(PC_KI, 53, 52));
    // The last argument is the captured piece: the king takes the gold that has just moved to 52,
    // so the replay must handle a capture as well as a move and a drop.
    NODE* b = add(a, mv(PC_OU, 51, 52, 0, PC_KI));
    NODE* c = add(b, drop(PC_GI, 41));
    // Each replay builds on the position of the ply before, so the nodes must go in from the root
    // downwards. The checks wait for a second loop, which also shows that later plies leave the
    // earlier stack entries intact.
    for (NODE* n : {a, b, c}) replay_node_move(n);
    for (NODE* n : {a, b, c}) {
        SCOPED_TRACE(n->depth);
        EXPECT_EQ(node_stack[n->depth], n);
        const PHASE& want = position_of(n);
        EXPECT_EQ(std::memcmp(phase_stack[n->depth]->board, want.board, BOARD_SIZE), 0);
        EXPECT_EQ(std::memcmp(phase_stack[n->depth]->hi_hand, want.hi_hand, sizeof want.hi_hand), 0);
        EXPECT_EQ(phase_stack[n->depth]->board_key, n->board_key);
        EXPECT_EQ(phase_stack[n->depth]->hand_key, n->hand_key);
    }
    // A defender ply that moves an attacker piece is hashed as the attacker's move.
    NODE* other = add(c, mv(PC_GI, 41, 42, MV_OTHER_SIDE));
    replay_node_move(other);
    // The keys are computed afresh on a copy. Hashing the stack entry itself would overwrite the
    // very keys under test.
    PHASE full = *phase_stack[4];
    hash_position(&full);
    EXPECT_EQ(phase_stack[4]->board[sq(42)], BB_HI | PC_GI);
    EXPECT_EQ(phase_stack[4]->board_key, full.board_key);
    EXPECT_EQ(phase_stack[4]->hand_key, full.hand_key);
}

// ---- node-table sweeps ----

// The cook check's order: solved entries set aside (1), the tables emptied (0),
// the released nodes reclaimed (7), the set-aside entries stored again (9).
TEST_F(VerifyTest, SweepsSetAsideAndRestoreSolvedEntries) {
    NODE* root = prepare(5, {}, {{PC_KI, 2}, {PC_GI, 2}});
    NODE* mate = proven(add(root, drop(PC_KI, 52)), 0, NS_MATE);
    NODE* refuted = disproven(add(root, drop(PC_KI, 41)));
    NODE* open = add(root, drop(PC_KI, 61));
    // This node is at depth 2 with the attacker to move, so it belongs in the hi table. The three
    // at depth 1 belong in the yo table.
    NODE* reply = proven(add(open, mv(PC_OU, 51, 52)), 2);
    for (NODE* n : {mate, refuted, open}) store_yo_node(n);
    store_hi_node(reply);
    // A node outside the tree with a made-up key, stored first and released afterwards, stands for
    // an entry that only the table still refers to.
    NODE* released = proven(bare_node(), 3);
    released->board_key = 0x1234500000001ull;
    released->depth = 1;
    store_yo_node(released);
    release_node(released);

    sweep_node_tables(1);
    for (NODE* n : {mate, refuted, open, reply, released}) {
        EXPECT_EQ(n->status & NS_TABLE_BITS, 0);
        EXPECT_EQ(n->hash_next, 0u);
    }
    EXPECT_FALSE(in_chain(yo_hash, mate));
    std::vector<NODE*> backups;
    for (uint32_t i = node_free_backup; i; i = node_at(i)->next) backups.push_back(node_at(i));
    // The four are mate, refuted, reply and released.
    ASSERT_EQ(backups.size(), 4u);  // every solved entry, not the open one
    for (NODE* b : backups) {
        // In the tree mate still has refuted as its sibling, so a backup without a sibling has to
        // be a copy and not the tree node itself.
        EXPECT_EQ(b->sibling, 0u);
        EXPECT_EQ(b->status & NS_TABLE_BITS, 0);
        EXPECT_TRUE(node_proven(b) || node_disproven(b));
    }
    // The tree itself is untouched.
    EXPECT_EQ(children(root), (std::vector<NODE*>{mate, refuted, open}));
    EXPECT_EQ(children(open), std::vector<NODE*>{reply});

    sweep_node_tables(0);
    sweep_node_tables(7);
    // The first sweep has already taken the table marks off the released node, so nothing holds it
    // on the hashed list any longer.
    EXPECT_EQ(node_free_hashed, 0u);
    EXPECT_TRUE(on_list(node_free, released));

    // A position stored meanwhile is not stored twice: its backup goes free.
    store_yo_node(mate);
    sweep_node_tables(9);
    EXPECT_EQ(node_free_backup, 0u);
    int hashed = 0;
    for (uint32_t i = node_free_hashed; i; i = node_at(i)->next) {
        const NODE* n = node_at(i);
        ++hashed;
        EXPECT_TRUE(in_chain(n->status & NS_HI_HASHED ? hi_hash : yo_hash, n));
        // The table an entry returns to must match the side to move at its depth, or a later
        // lookup would search the wrong chain.
        EXPECT_EQ((n->status & NS_HI_HASHED) != 0, attacker_to_move(n->depth));
    }
    // Four backups less the one for mate, whose position was already stored again, leave three.
    EXPECT_EQ(hashed, 3);
}

// Once a shorter mate lowers the count, the tables' proofs that do not fit
// it leave the tables; the other entries stay.
TEST_F(VerifyTest, ProofsTooLongForALoweredCountLeaveTheTables) {
    NODE* root = prepare(7, {}, {{PC_KI, 2}, {PC_GI, 2}});
    NODE* fits = proven(add(root, drop(PC_KI, 52)), 2);
    NODE* too_long = proven(add(root, drop(PC_GI, 62)), 6);
    NODE* refuted = disproven(add(root, drop(PC_KI, 41)));
    for (NODE* n : {fits, too_long, refuted}) store_yo_node(n);
    // A proof fits when the node's depth plus its remaining plies stay within the limit: 1 + 2 = 3
    // fits into 5, but 1 + 6 = 7 does not. A refuted entry has no mate length to compare.
    move_limit = 5;
    drop_too_long_proofs();
    EXPECT_TRUE(in_chain(yo_hash, fits));
    EXPECT_TRUE(in_chain(yo_hash, refuted));
    EXPECT_FALSE(in_chain(yo_hash, too_long));
    EXPECT_EQ(too_long->status & NS_TABLE_BITS, 0);
    // Only the table entry is dropped. The node with the long proof keeps its place in the tree.
    EXPECT_EQ(children(root), (std::vector<NODE*>{fits, too_long, refuted}));
}

// ---- width-first levels ----

TEST_F(VerifyTest, FindChildByKeyMarksTheNodesOfALevel) {
    NODE* root = prepare(5, {}, {{PC_KI, 2}});
    NODE* a = add(root, drop(PC_KI, 41));
    NODE* b = add(root, drop(PC_KI, 61));
    // A second node with the same keys as a, its links cut so that it does not share a's children
    // or siblings.
    NODE* twin = bare_node();
    *twin = *a;
    twin->next = twin->sibling = 0;
    b->sibling = node_index(twin);  // the level: a, b, twin
    // The lookup starts from the stack entry of the wanted depth, so a has to be the head of the
    // level.
    node_stack[1] = a;
    PHASE wanted = position_of(a);
    PHASE other = position_of(root);
    // The root's position posing as one of depth 1: the right level is searched, but no node there
    // has its keys.
    other.depth = 1;

    // With 0 the first match is taken and marked, and pass_count does not move.
    EXPECT_EQ(find_child_by_key(&wanted, 0), a);
    EXPECT_TRUE(a->status & NS_PROVEN);
    EXPECT_EQ(pass_count, 0);
    // With 0xff a match that is already marked is passed over, so the search goes on from a to the
    // twin and counts it.
    EXPECT_EQ(find_child_by_key(&wanted, 0xff), twin);
    EXPECT_TRUE(twin->status & NS_PROVEN);
    EXPECT_EQ(pass_count, 1);
    EXPECT_EQ(find_child_by_key(&wanted, 0xff), twin);  // all marked: the last, uncounted
    EXPECT_EQ(pass_count, 1);
    EXPECT_EQ(find_child_by_key(&other, 0), nullptr);
    EXPECT_EQ(find_child_by_key(&other, 0xff), nullptr);
    EXPECT_FALSE(b->status & NS_PROVEN);
}

// ---- devil stipulations ----

TEST_F(VerifyTest, DevilTreeKeepsItsFullLengthLines) {
    stip_flags = STIP_DEVIL;
    // Only a, x and mate make up the full three plies (2, 1, 0 left). The other branches mate too
    // early or have no proof.
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}, {PC_GI, 1}}), 3);
    NODE* a = proven(add(root, drop(PC_KI, 41)), 2);
    NODE* x = proven(add(a, mv(PC_OU, 51, 52)), 1);
    NODE* mate = proven(add(x, drop(PC_KI, 53)), 0, NS_MATE);
    NODE* short_line = proven(add(a, mv(PC_OU, 51, 61)), 0, NS_MATE);
    NODE* open = add(a, mv(PC_OU, 51, 62));
    add(open, drop(PC_GI, 63));
    NODE* b = proven(add(root, drop(PC_KI, 61)), 0, NS_MATE);
    correct_devil_tree(root);
    EXPECT_EQ(children(root), std::vector<NODE*>{a});
    EXPECT_EQ(children(a), std::vector<NODE*>{x});
    EXPECT_EQ(children(x), std::vector<NODE*>{mate});
    EXPECT_EQ(solution_depth, 3);
    // None of these was stored in a table, so they go directly to the plain free list.
    for (NODE* gone : {short_line, open, b}) EXPECT_TRUE(on_list(node_free, gone));
}

TEST_F(VerifyTest, DevilVerdictNamesTheFirstEscape) {
    struct Case {
        const char* name;
        int repeat_limit;
        bool repeats;      // the escape's position stood two plies above it
        uint16_t status;   // extra status of the escape
        bool last_sibling;
        uint16_t want;
    };
    // With the limit at 0x7fffffff a repeated position is what gives 0xffff. With a limit of 3 the
    // repetition no longer matters: it takes NS_LOOP on an escape that is the last sibling. In the
    // remaining cases the result is the escape's own ply, 3.
    const Case cases[] = {
        {"E#: an escape by repetition", 0x7fffffff, true, 0, true, 0xffff},
        {"E#: an escape at its ply", 0x7fffffff, false, 0, true, 3},
        {"limited repetitions: a looping last escape", 3, false, NS_LOOP, true, 0xffff},
        {"limited repetitions: a looping escape with siblings", 3, false, NS_LOOP, false, 3},
        {"limited repetitions: a plain escape", 3, true, 0, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        stip_flags = STIP_DEVIL;
        devil_repeat_limit = c.repeat_limit;
        NODE* root = prepare(3, {{53, BB_HI | PC_KI}}, {{PC_KI, 1}});
        NODE* a = add(root, mv(PC_KI, 53, 52));
        NODE* b = add(a, mv(PC_OU, 51, 41));
        NODE* escape = add(b, c.repeats ? mv(PC_KI, 52, 53) : mv(PC_KI, 52, 42));
        // The king has gone from 51 to 41, so the boards really differ. Copying the keys makes the
        // two plies count as the same position, which works because repetition is judged by keys.
        if (c.repeats) {
            // The position after the escape is the one after ply 1 with the king moved.
            escape->board_key = a->board_key;
            escape->hand_key = a->hand_key;
        }
        disproven(escape)->status |= NS_SETTLED | c.status;
        // Added after the escape, so the escape is no longer the last child of b.
        if (!c.last_sibling) add(b, drop(PC_KI, 61));
        // A later escape is never reached.
        disproven(add(root, drop(PC_KI, 61)))->status |= NS_SETTLED;
        // Neither expected value is 0, so a search that writes no verdict cannot pass.
        escape_verdict_ply = 0;
        find_repetition_escape(root);
        EXPECT_EQ(escape_verdict_ply, c.want);
    }
}

// The devil driver prints the corrected tree and counts its cook remarks as solutions.
TEST_F(VerifyTest, DevilPostProcessingCountsCooksAsSolutions) {
    stip_flags = STIP_DEVIL;
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}}), 3);
    // Both lines run the full three plies, so both survive the correction. This one comes first
    // and is the main solution, which leaves the other to be reported as the cook.
    NODE* a = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    NODE* b = line(root, {drop(PC_KI, 41), mv(PC_OU, 51, 52), drop(PC_KI, 53)});
    prove_up(a, 2);
    prove_up(b, 2);
    open_output();
    capture_stdout([root] { post_process_devil(root); });
    EXPECT_EQ(solution_depth, 3);
    EXPECT_EQ(pass_count, 1);
    // One for the main solution and one for the cook remark on the drop at 41.
    EXPECT_EQ(solution_count, 2);
    EXPECT_NE(without_stats(output_text()).find("余詰：1手目〔41金打〕以下\n"), std::string::npos) << output_text();
}

// A cook check that cannot add anything is skipped without a word.
TEST_F(VerifyTest, CookCheckSkippedAtTheSolutionLimit) {
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}}), 3);
    prove_up(line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)}), 2);
    open_output();
    verbosity = 1;
    // Each pair has one reason to skip: the first the solution count alone, the second
    // no_cook_search alone.
    for (auto [count, nsam] : {std::pair{10, uint8_t{0}}, std::pair{0, uint8_t{0xff}}}) {
        solution_count = count;
        no_cook_search = nsam;
        // Set anew for each pair. Finding it still at 2 afterwards shows that the skipped check
        // leaves the phase as it was.
        run_phase = 2;
        EXPECT_EQ(capture_stdout([root] { check_cooks(root); }), "");
        EXPECT_EQ(run_phase, 2);
    }
    EXPECT_EQ(output_text(), "");
}

}  // namespace
