// Proofs and refutations shared between positions that differ only in the
// hands: which hands and counts a record covers, the interposition rule, the
// proof pieces of a drop, refutations tied to the line, and when the records
// are used at all.
#include <gtest/gtest.h>

#include "search/hand_dominance.h"
#include "search/proof_pruning.h"
#include "support/fake_game.h"

namespace {

struct Hands {
    int hi[8];  // by kind, pawn at 1 (entry 0 unused)
    int yo[8];
};

class HandDominanceTest : public SearchFixture {
protected:
    // A # problem of 9 moves with the defender's king on 51.
    void start() {
        game.put(BB_YO, PC_OU, 5, 1);
        prepare(STIP_MATE, 9);
        begin_hand_dominance();
    }
    void TearDown() override {
        end_hand_dominance();
        SearchFixture::TearDown();
    }
    // The root's board with the hands and the ply given, keyed as a node.
    PHASE position(const Hands& h) const {
        PHASE p = *phase_stack[0];
        for (int k = 1; k <= 7; ++k) {
            p.hi_hand[k] = static_cast<int16_t>(h.hi[k]);
            p.yo_hand[k] = static_cast<int16_t>(h.yo[k]);
        }
        p.yo_ou_pos = static_cast<uint8_t>(square_index(5, 1));
        return p;
    }
    static NODE node_at_ply(const PHASE& p, int ply) {
        NODE n{};
        n.board_key = p.board_key;
        n.depth = static_cast<uint16_t>(ply);
        n.rest_len = 0xffff;
        n.PR_NO = n.DP_NO = 1;
        n.move = empty_move;
        return n;
    }
    // Whether a fresh child with this position is proven through a record.
    bool looked_up(const Hands& h, int ply) {
        PHASE p = position(h);
        NODE n = node_at_ply(p, ply);
        return prove_by_dominance(&n, &p) && node_proven(&n) && n.rest_len != 0xffff;
    }
    // Whether a fresh child with this position is refuted through a record.
    bool refuted_at(const Hands& h, int ply) {
        PHASE p = position(h);
        NODE n = node_at_ply(p, ply);
        return refute_by_dominance(&n, &p) && node_disproven(&n);
    }
};

constexpr int FU = PC_FU, KI = PC_KI;

// A mated defender (ply 1): any hands with at least the pieces the proof needs
// and no more pieces off the board prove too.
TEST_F(HandDominanceTest, AMateLeafCoversHandsWithTheSamePiecesOrLess) {
    start();
    ASSERT_TRUE(hand_dominance_on);
    Hands mated{{0, 1, 0, 0, 0, 1}, {0, 2}};
    PHASE p = position(mated);
    NODE leaf = node_at_ply(p, 1);
    record_mate_leaf(&leaf, &p);
    struct Case {
        const char* what;
        Hands hands;
        bool expected;
    } cases[] = {
        {"the same hands", mated, true},
        {"a pawn moved to the attacker", {{0, 2, 0, 0, 0, 1}, {0, 1}}, true},
        {"the gold moved to the defender (no line to stop)", {{0, 1}, {0, 2, 0, 0, 0, 1}}, true},
        {"a pawn more off the board", {{0, 1, 0, 0, 0, 1}, {0, 3}}, false},
        {"both hands smaller", {{0, 0, 0, 0, 0, 1}, {0, 1}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(looked_up(c.hands, 3), c.expected) << c.what;
}

// A rook checks from a distance: where the defender held no gold, the proof
// needs the attacker's gold, which could otherwise be dropped in between.
TEST_F(HandDominanceTest, ALineCheckKeepsTheKindsTheDefenderLacks) {
    game.put(BB_HI, PC_HI, 5, 5);
    start();
    Hands mated{{0, 1, 0, 0, 0, 1}, {0, 2}};
    PHASE p = position(mated);
    NODE leaf = node_at_ply(p, 1);
    record_mate_leaf(&leaf, &p);
    EXPECT_TRUE(looked_up({{0, 0, 0, 0, 0, 1}, {0, 3}}, 1)) << "pawns the defender has already";
    EXPECT_FALSE(looked_up({{0, 1}, {0, 2, 0, 0, 0, 1}}, 1)) << "a gold to drop in between";
}

// An attacker's node proven by a gold drop needs the gold.
TEST_F(HandDominanceTest, AProofByADropNeedsThePieceDropped) {
    start();
    PHASE& root = *phase_stack[0];
    root.hi_hand[KI] = 1;
    root.yo_hand[FU] = 1;
    NODE* parent = ndp_root;
    parent->depth = 0;
    NODE* child = bare_node();
    child->move = drop_move(PC_KI, 5, 2);
    child->depth = 1;
    child->board_key = 0x1234;  // the mated position's board
    child->PR_NO = 0;
    child->DP_NO = PN_INF;
    child->rest_len = 0;
    push_child(parent, child);
    parent->PR_NO = 0;
    parent->DP_NO = PN_INF;
    parent->rest_len = 1;
    record_proof(parent, &root);
    EXPECT_TRUE(looked_up({{0, 0, 0, 0, 0, 1}, {0, 1}}, 0));
    EXPECT_TRUE(looked_up({{0, 1, 0, 0, 0, 1}, {}}, 2)) << "the pawn is not needed";
    EXPECT_FALSE(looked_up({{0, 1}, {0, 0, 0, 0, 0, 1}}, 0)) << "no gold to drop";
    EXPECT_FALSE(looked_up({{0, 0, 0, 0, 0, 1}, {0, 1}}, 9)) << "no move left";
}

// A defender's node takes its proof pieces from all its replies: one reply
// needs the attacker's gold, another nothing. Once the length pruning has cut
// the shorter reply from the list, the node records no proof, rather than one
// that holds without the gold.
TEST_F(HandDominanceTest, ADefenderNodeWithCutRepliesRecordsNoProof) {
    start();
    PHASE& root_position = *phase_stack[0];
    root_position.hi_hand[KI] = 1;
    root_position.yo_hand[FU] = 1;
    const Hands with_gold{{0, 0, 0, 0, 0, 1}, {0, 1}}, without{{0}, {0, 1, 0, 0, 0, 1}};
    auto child_of = [](NODE* parent, uint64_t board, uint16_t len, MOVE move) {
        NODE* c = bare_node();
        c->depth = static_cast<uint16_t>(parent->depth + 1);
        c->board_key = board;
        c->PR_NO = 0, c->DP_NO = PN_INF, c->rest_len = len;
        c->move = move;
        push_child(parent, c);
        return c;
    };
    // The cut list first: the full one records on the same board.
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut);
        NODE* root = bare_node();
        root->PR_NO = 0, root->DP_NO = PN_INF, root->rest_len = 5;
        NODE* defender = child_of(root, root_position.board_key, 4, board_move(PC_KI, 5, 3, 5, 2));
        child_of(defender, 0x2001 + cut, 1, board_move(PC_OU, 5, 1, 4, 1));  // no record: the whole hand
        NODE* longer = child_of(defender, 0x3001 + cut, 3, board_move(PC_OU, 5, 1, 6, 1));
        NODE* mate = child_of(longer, 0x4001 + cut, 0, board_move(PC_KI, 5, 2, 6, 2));
        PHASE mated = position(with_gold);
        record_mate_leaf(mate, &mated);
        record_proof(longer, &mated);  // needs nothing
        if (cut) {
            prune_to_optimal_lengths(root);
            ASSERT_EQ(node_at(defender->next), longer);
        }
        PHASE here = position(with_gold);
        record_proof(defender, &here);
        EXPECT_EQ(looked_up(with_gold, 1), !cut);
        EXPECT_FALSE(looked_up(without, 1));
    }
}

// A refutation covers the same board with the attacker holding no more and the
// defender no less, with no more plies left than it was found within.
TEST_F(HandDominanceTest, ARefutationCoversWeakerAttackersWithinItsReach) {
    start();
    Hands refuted{{0, 1, 0, 0, 0, 1}, {0, 2}};
    PHASE p = position(refuted);
    NODE n = node_at_ply(p, 3);
    n.PR_NO = PN_INF;
    n.DP_NO = 0;
    record_refutation(&n, &p, false);  // no mate within the 6 plies left
    struct Case {
        const char* what;
        Hands hands;
        int ply;
        bool expected;
    } cases[] = {
        {"the same position", refuted, 3, true},
        {"fewer plies left", refuted, 5, true},
        {"more plies left", refuted, 1, false},
        {"the other side to move", refuted, 4, false},
        {"a pawn moved to the defender", {{0, 0, 0, 0, 0, 1}, {0, 3}}, 3, true},
        {"a pawn moved to the attacker", {{0, 2, 0, 0, 0, 1}, {0, 1}}, 3, false},
        {"a pawn of the defender's off the board", {{0, 1, 0, 0, 0, 1}, {0, 1}}, 3, false},
    };
    for (const Case& c : cases) EXPECT_EQ(refuted_at(c.hands, c.ply), c.expected) << c.what;

    // No check at all: refuted whatever the count.
    Hands bare{{0, 0, 0, 0, 1}, {0, 4}};
    PHASE q = position(bare);
    NODE leaf = node_at_ply(q, 2);
    leaf.PR_NO = PN_INF;
    leaf.DP_NO = 0;
    record_refutation(&leaf, &q, true);
    EXPECT_TRUE(refuted_at(bare, 0));
}

// A defender's node refuted by a child that no count limited holds for any
// count; refuted by a child cut off by the count, only within its plies.
TEST_F(HandDominanceTest, ARefutationFreeOfTheCountHoldsForAnyCount) {
    start();
    Hands h{{0, 1}, {0, 3}};
    for (bool child_free : {true, false}) {
        NODE* node = bare_node();
        node->depth = 3;
        NODE* child = bare_node();
        child->depth = 4;
        for (NODE* n : {node, child}) n->PR_NO = PN_INF, n->DP_NO = 0;
        if (child_free) child->status |= NS_COUNT_FREE;
        push_child(node, child);
        PHASE p = position(h);
        p.board_key = node->board_key = child_free ? 0x200 : 0x201;
        record_refutation(node, &p, false);
        NODE probe = node_at_ply(p, 1);
        EXPECT_EQ(refute_by_dominance(&probe, &p), child_free) << (child_free ? "count-free" : "cut by the count");
    }
}

// An escape that rests on the position four plies up ties its parent and
// grandparent to the line: neither is shared; the node above them is.
TEST_F(HandDominanceTest, ARefutationTiedToTheLineIsNotShared) {
    start();
    Hands h{{0, 1}, {0, 3}};
    NODE* nodes[4];  // plies 2 (attacker to move) to 5 (the escape), each the child of the one before
    for (int i = 0; i < 4; ++i) {
        nodes[i] = bare_node();
        nodes[i]->depth = uint16_t(2 + i);
        nodes[i]->board_key = 0x100 + i;
        nodes[i]->PR_NO = PN_INF;
        nodes[i]->DP_NO = 0;
        if (i > 0) push_child(nodes[i - 1], nodes[i]);
    }
    tie_to_line(nodes[3], 3);
    PHASE p = position(h);
    bool shared[3];
    for (int i = 2; i >= 0; --i) {
        p.board_key = nodes[i]->board_key;
        record_refutation(nodes[i], &p, false);
        NODE probe = node_at_ply(p, nodes[i]->depth);
        shared[i] = refute_by_dominance(&probe, &p);
    }
    EXPECT_TRUE(shared[0]) << "the node four plies up";
    EXPECT_FALSE(shared[1]) << "the grandparent";
    EXPECT_FALSE(shared[2]) << "the parent";
}

// Conditions, an attacker's king or a trace keep the records out of the search.
TEST_F(HandDominanceTest, OnlyForPlainMatesWithTheStandardPieces) {
    struct Case {
        const char* what;
        void (*set)(HandDominanceTest*);
        bool on;
    } cases[] = {
        {"plain", [](HandDominanceTest*) {}, true},
        {"a condition", [](HandDominanceTest*) { scond_flags = SC_NO_LEFTOVER; }, false},
        {"a trace", [](HandDominanceTest*) { trace_level = 3; }, false},
        {"a selfmate", [](HandDominanceTest*) { stip_flags = STIP_SELFMATE; }, false},
        {"the attacker's king", [](HandDominanceTest*) { phase_stack[0]->hi_ou_pos = 40; }, false},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_YO, PC_OU, 5, 1);
        prepare(STIP_MATE, 9);
        c.set(this);
        begin_hand_dominance();
        EXPECT_EQ(hand_dominance_on, c.on) << c.what;
        end_hand_dominance();
    }
}

}  // namespace

namespace {

// The table comes out of the memory budget and goes back to it; a budget with
// no room for it leaves the search without.
TEST_F(HandDominanceTest, TheTableIsPaidOutOfTheBudget) {
    game.put(BB_YO, PC_OU, 5, 1);
    prepare(STIP_MATE, 9);
    const uint64_t budget = memory_limit;
    begin_hand_dominance();
    ASSERT_TRUE(hand_dominance_on);
    EXPECT_LT(memory_limit, budget);
    end_hand_dominance();
    EXPECT_EQ(memory_limit, budget);

    memory_limit = 1 << 20;
    begin_hand_dominance();
    EXPECT_FALSE(hand_dominance_on);
    end_hand_dominance();
    memory_limit = budget;
}

}  // namespace
