// Proofs replayed from a sibling: a gold and a silver interposed on one square
// of a rook's check. Where the same capture mates after either, the second
// is proven from the first one's proof without a search of its own; where it
// does not, the replay proves nothing and the search decides.
#include <gtest/gtest.h>

#include "search/dfpns.h"
#include "search/dfpns_node.h"
#include "search/hand_dominance.h"
#include "search/node_recovery.h"
#include "support/fake_game.h"

namespace {

using Path = FakeGame::Path;

class ProofReplayTest : public SearchFixture {
protected:
    MOVE check = drop_move(PC_HI, 5, 5);
    MOVE gold = drop_move(PC_KI, 5, 3), silver = drop_move(PC_GI, 5, 3);
    MOVE takes_gold = board_move(PC_HI, 5, 5, 5, 3, PC_KI), takes_silver = board_move(PC_HI, 5, 5, 5, 3, PC_GI);

    // The rook dropped on 55 checks the king on 51; the defender holds a
    // gold and a silver to put in between. The capture of the gold mates.
    void set_up_check() {
        game.put(BB_YO, PC_OU, 5, 1);
        game.root.hi_hand[PC_HI] = 1;
        game.root.yo_hand[PC_KI] = 1;
        game.root.yo_hand[PC_GI] = 1;
        prepare(STIP_MATE, 3);
        game.move_after({}, check);
        game.move_after({check}, gold);
        game.move_after({check}, silver);
        game.mate_after({check, gold}, takes_gold);
    }
    // The main search, guided, without the verification that follows it.
    void search() {
        prepare_attack_tables();
        search_guided = true;
        begin_root_search(ndp_root);
        main_search_running = true;
        search_hi_direct(ndp_root);
        main_search_running = false;
    }
    void TearDown() override {
        end_hand_dominance();
        search_guided = false;
        SearchFixture::TearDown();
    }
};

TEST_F(ProofReplayTest, TheSameCaptureProvesTheOtherInterposition) {
    set_up_check();
    game.mate_after({check, silver}, takes_silver);
    search();
    ASSERT_TRUE(hand_dominance_on);
    ASSERT_TRUE(node_proven(ndp_root));
    EXPECT_EQ(ndp_root->rest_len, 3);
    const NODE* g = tree_node({check, gold});
    const NODE* s = tree_node({check, silver});
    ASSERT_TRUE(g && s);
    EXPECT_TRUE(node_proven(g) && node_proven(s));
    EXPECT_EQ(g->rest_len, 1);
    EXPECT_EQ(s->rest_len, 1);
    // One of them was searched; the other was proven by the replay, unexpanded.
    EXPECT_NE(g->next == 0, s->next == 0);
}

// After the silver the capture is no mate: the king escapes. The replay must
// not take the gold's proof for it.
TEST_F(ProofReplayTest, NoProofWhereTheReplayedCaptureLeavesAnEscape) {
    set_up_check();
    game.move_after({check, silver}, takes_silver);
    game.move_after({check, silver, takes_silver}, board_move(PC_OU, 5, 1, 4, 1));
    search();
    ASSERT_TRUE(hand_dominance_on);
    EXPECT_TRUE(node_disproven(ndp_root));
    const NODE* s = tree_node({check, silver});
    ASSERT_TRUE(s);
    EXPECT_TRUE(node_disproven(s));
}

}  // namespace
