// Mate sequences of pruned trees built by hand: the lines of the table, the
// leftover-hand ranking, the groups of like final positions, the remark kinds
// and the remark table.
#include <gtest/gtest.h>

#include <functional>

#include "report/solutions.h"
#include "search/verification_fixture.h"

namespace {

using namespace verify_fixture;

// A remark in a form that can be compared. It names the line by its last node, because a line's
// index in the table changes when lines are ranked or grouped.
struct Expected {
    const NODE* leaf;  // the line the remark is about, by its last node
    uint16_t kind;
    int ply, end_ply;
};

class MateSeqTest : public TreeTest {
public:
    // Lets a test with several cases begin each one on a fresh tree, by running the fixture's own
    // tear-down and set-up around the clearing of the stored positions.
    void restart() {
        TearDown();
        positions.clear();
        SetUp();
    }

    // Every line of the tree printed in mode 0 (or added in mode 1); the number
    // of lines printed.
    int print_lines(NODE* root, int mode = 0) {
        // Opened on first use, so a test can print twice into the same output.
        if (!out) open_output();
        // solution_count runs on across printings, so the number printed by this call is the
        // difference.
        const int before = solution_count;
        capture_stdout([&] { print_all_solutions(root, mode); });
        return solution_count - before;
    }

    // Index of the item whose line ends with leaf.
    static int item_of(const NODE* leaf) {
        // The second condition rules out a longer line that merely passes through the node.
        // msi_last is the last valid index, not a count, and -1 means that no line ends there.
        for (int i = 0; i <= msi_last; ++i)
            if (line_node(i, leaf->depth) == leaf && line_node(i, leaf->depth + 1) == nullptr) return i;
        return -1;
    }

    // Lists the remarks in table order. Flags outside the kind bits, such as the printed mark, are
    // masked out so that they do not affect a comparison.
    static std::vector<Expected> remark_list() {
        std::vector<Expected> v;
        for (int k = 0; k <= remark_last; ++k) {
            const REMARK& r = remarks[k];
            const MSI& m = msi_table[r.msi_index];
            // Walks down from the root until the line has no further node; the index reached is
            // the leaf's ply.
            int last = 0;
            while (line_node(r.msi_index, last + 1)) ++last;
            v.push_back({m.nodev[last], static_cast<uint16_t>(r.flags & RK_KINDS), r.ply, r.end_ply});
        }
        return v;
    }
};

// Has to stand in the same namespace as the struct, so that comparing vectors of it finds the
// operator. The same holds for PrintTo, which googletest looks up to describe a mismatch.
bool operator==(const Expected& a, const Expected& b) {
    return a.leaf == b.leaf && a.kind == b.kind && a.ply == b.ply && a.end_ply == b.end_ply;
}
void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{depth " << e.leaf->depth << ", kind " << std::hex << e.kind << std::dec << ", " << e.ply << "-" << e.end_ply
        << "}";
}

// ---- the table ----

// A line that ends before a longer one read earlier keeps its own end: its line
// array stops after its leaf and its final position is the leaf's.
TEST_F(MateSeqTest, ShorterLineEndsAtItsOwnLeaf) {
    // The longer line is added first and becomes item 0, so the one-move mate is built after an
    // array that was filled to ply 3. Nodes left over from that array would show up at ply 2 of
    // item 1.
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}, {PC_GI, 1}}), 1);
    NODE* longer = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    // The number is how many nodes above the leaf are marked as proven. Here it is the two at
    // plies 2 and 1, as the root was already marked when it was made.
    prove_up(longer, 2);
    NODE* shorter = proven(add(root, drop(PC_GI, 52)), 0, NS_MATE);
    solution_depth = 3;
    build_mate_sequences(root, 0);
    ASSERT_EQ(msi_last, 1);
    EXPECT_EQ(line_node(1, 1), shorter);
    EXPECT_EQ(line_node(1, 2), nullptr);
    EXPECT_EQ(msi_table[1].phase->depth, 1);
    // The depth and the whole board are compared, so a final position carried over from the
    // three-move line would be noticed.
    EXPECT_EQ(std::memcmp(msi_table[1].phase->board, position_of(shorter).board, BOARD_SIZE), 0);
    EXPECT_EQ(line_node(0, 3), longer);
    EXPECT_EQ(msi_table[0].phase->board_key, longer->board_key);
}

// A second printing of the same tree (as /X T causes) gives the same items and
// the same remarks, not counts carried over from the first.
TEST_F(MateSeqTest, RebuiltTableStartsFromFreshItems) {
    // The two lines use up different hands, two golds against a pawn and a gold. They leave
    // different pieces, so the hand ranking has something to store in the items.
    NODE* root = proven(prepare(3, {{59, BB_HI | PC_HI}}, {{PC_KI, 2}, {PC_FU, 1}}), 3);
    NODE* a = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    prove_up(a, 2);
    NODE* b = line(root, {drop(PC_FU, 52), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    prove_up(b, 2);
    solution_depth = 3;
    const int first = print_lines(root);
    // Copied by value, since the second printing builds its items in the same global table.
    std::vector<MSI> items(msi_table, msi_table + msi_last + 1);
    const std::vector<Expected> first_remarks = remark_list();
    const int second = print_lines(root);
    EXPECT_EQ(first, second);
    // Guards the loop below, which indexes both tables with the same i.
    ASSERT_EQ(msi_last + 1, static_cast<int>(items.size()));
    for (int i = 0; i <= msi_last; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(msi_table[i].flags, items[i].flags);
        EXPECT_EQ(msi_table[i].dual_flags, items[i].dual_flags);
        EXPECT_EQ(msi_table[i].left_count, items[i].left_count);
        EXPECT_EQ(msi_table[i].mate_phase_id, items[i].mate_phase_id);
        EXPECT_EQ(std::memcmp(msi_table[i].sort_keys, items[i].sort_keys, sizeof items[i].sort_keys), 0);
    }
    EXPECT_EQ(remark_list(), first_remarks);
    // Without this, two empty remark lists would compare equal and prove nothing.
    EXPECT_FALSE(first_remarks.empty());

    // Remarks of an earlier table do not outlive it.
    unlink_child(children(root)[1], root);
    EXPECT_EQ(print_lines(root), 1);
    EXPECT_EQ(remark_last, -1);
}

// ---- leftover hands ----

TEST_F(MateSeqTest, LeftoverHandsRankTheLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, int16_t>> hand;
        std::vector<MOVE> moves;     // one mating move per line, in list order
        std::vector<int> order;      // the lines in table order afterwards
        std::vector<uint16_t> flags; // their hand-ranking flags
    };
    // First case: the rook move leaves the gold and the gold drop leaves nothing. Second: two
    // pieces are left against one. Third: one piece is left by either, a gold after the pawn drop
    // and a pawn after the gold drop, and the pawn counts as the smaller kind.
    const std::vector<Case> cases = {
        {"a line leaving a piece goes behind one leaving none", {{PC_KI, 1}},
         {mv(PC_HI, 59, 52), drop(PC_KI, 52)}, {1, 0}, {0, DF_LEFT_OVER}},
        {"more pieces left than the best line", {{PC_KI, 1}, {PC_FU, 1}},
         {mv(PC_HI, 59, 52), drop(PC_KI, 52)}, {1, 0}, {0, DF_MORE_LEFT}},
        {"as many left, the smaller first kind wins", {{PC_KI, 1}, {PC_FU, 1}},
         {drop(PC_FU, 52), drop(PC_KI, 52)}, {1, 0}, {0, DF_OTHER_KIND}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        NODE* root = proven(prepare(1, {{59, BB_HI | PC_HI}}, c.hand), 1);
        std::vector<NODE*> leaves;
        // The leaves are kept in the order in which they were added, which is what the numbers in
        // order refer to.
        for (const MOVE& m : c.moves) leaves.push_back(proven(add(root, m), 0, NS_MATE));
        solution_depth = 1;
        // The ranking works on the finished table, so the lines have to be built first.
        build_mate_sequences(root, 0);
        rank_leftover_hands();
        for (size_t k = 0; k < c.order.size(); ++k) {
            EXPECT_EQ(line_node(static_cast<int>(k), 1), leaves[static_cast<size_t>(c.order[k])]) << k;
            EXPECT_EQ(msi_table[k].dual_flags & DF_HAND_RANKED, c.flags[k]) << k;
        }
    }
}

// ---- final positions ----

TEST_F(MateSeqTest, BoardDifferenceScores) {
    uint8_t a[BOARD_SIZE] = {}, b[BOARD_SIZE] = {};
    a[sq(51)] = b[sq(51)] = BB_YO | PC_OU;
    EXPECT_EQ(score_board_difference(a, b), 0.0f);
    a[sq(72)] = BB_YO | PC_KI;
    b[sq(81)] = BB_YO | PC_KI;
    EXPECT_EQ(score_board_difference(a, b), 1.0f);
    b[sq(72)] = BB_YO | PC_GI;
    EXPECT_EQ(score_board_difference(a, b), 1.5f);
}

// Like final positions join one group; the group's second line becomes its
// representative and takes the first line's place.
TEST_F(MateSeqTest, LikeFinalPositionsShareAGroup) {
    struct Case {
        const char* name;
        MOVE first, second;  // the defender's ply 2 of the two lines
        uint16_t like;       // the flag of the line that joins: the attacker pieces stand alike
    };
    // In the first case the defender's gold ends on 72 or on 81, and both squares are empty in the
    // other line. In the second, 72 holds a gold in one line and a silver in the other. The
    // attacker's golds stand on 61 and 52 throughout.
    const Case cases[] = {
        {"a defender piece on another, empty square", mv(PC_KI, 71, 72), mv(PC_KI, 71, 81), DF_HI_ALIKE_NEAR},
        {"a defender piece where the other has another piece", mv(PC_KI, 71, 72), mv(PC_GI, 73, 72),
         DF_HI_ALIKE_FAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        NODE* root = proven(prepare(3, {{71, BB_YO | PC_KI}, {73, BB_YO | PC_GI}}, {{PC_KI, 2}}), 3);
        NODE* top = proven(add(root, drop(PC_KI, 61)), 2);
        NODE* a = proven(add(proven(add(top, c.first), 1), drop(PC_KI, 52)), 0, NS_MATE);
        NODE* b = proven(add(proven(add(top, c.second), 1), drop(PC_KI, 52)), 0, NS_MATE);
        solution_depth = 3;
        // The three steps build on one another: the table, then the hand ranking, then the
        // grouping. Both lines use up the two golds, so the ranking has no reason to swap them,
        // and the exchange checked below comes from the grouping.
        build_mate_sequences(root, 0);
        rank_leftover_hands();
        classify_final_positions();
        EXPECT_EQ(line_node(0, 3), b);
        EXPECT_EQ(line_node(1, 3), a);
        EXPECT_EQ(msi_table[0].mate_phase_id, msi_table[1].mate_phase_id);
        EXPECT_EQ(msi_table[0].flags & (MSI_MEMBER | MSI_REPRESENTATIVE), MSI_REPRESENTATIVE);
        EXPECT_EQ(msi_table[1].flags & (MSI_MEMBER | MSI_REPRESENTATIVE), MSI_MEMBER);
        // The flag for the kind of likeness is found on the line that joined, which now stands at
        // index 0. The mask keeps the low four bits and leaves out the ranking flags.
        EXPECT_EQ(msi_table[0].dual_flags & 0x0f, c.like);
    }
}

// ---- line comparison ----

TEST_F(MateSeqTest, MovesCompareByKindOfDifference) {
    NODE* root = proven(prepare(3, {{54, BB_HI | PC_GI}, {62, BB_HI | PC_KI}}, {{PC_FU, 1}, {PC_KY, 1}, {PC_KI, 1}}), 1);
    // Has the squares and piece of move 0 but other flag bits and a capture byte. The comparison
    // must see through these and return 0.
    MOVE classed = mv(PC_GI, 54, 53);
    classed.flag |= MV_SAME | (3 << MV_CLASS_SHIFT) | MV_SOLVED;
    classed.cap = PC_FU;
    const std::vector<MOVE> moves = {
        mv(PC_GI, 54, 53),              // 0
        classed,                        // 1: the same move with search flags and a capture byte
        mv(PC_GI, 54, 53, MV_PROMOTE),  // 2
        drop(PC_FU, 55),                // 3
        drop(PC_KY, 55),                // 4
        mv(PC_KI, 62, 52),              // 5
        drop(PC_KI, 52),                // 6
        mv(PC_GI, 54, 43),              // 7
    };
    for (const MOVE& m : moves) proven(add(root, m), 0, NS_MATE);
    NODE* longer = proven(add(root, mv(PC_GI, 54, 45)), 1);
    proven(add(longer, mv(PC_OU, 51, 41)), 0, NS_MATE);
    solution_depth = 2;
    build_mate_sequences(root, 0);
    struct Case {
        int i, j, ply, want;
    };
    const Case cases[] = {
        {0, 1, 1, 0}, {0, 2, 1, 1}, {3, 4, 1, 2}, {5, 6, 1, 3}, {0, 7, 1, 4}, {0, 6, 1, 4},
        {8, 0, 2, -1}, {0, 1, 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(compare_lines_at_ply(c.i, c.j, c.ply), c.want) << c.i << " " << c.j;
}

// ---- remark kinds ----

TEST_F(MateSeqTest, LinesAreComparedWithTheReferenceLine) {
    struct Case {
        const char* name;
        int n;
        std::vector<std::pair<int, uint8_t>> board;
        // Builds the tree; returns the leaf of the line printed and the remarks.
        std::function<std::pair<const NODE*, std::vector<Expected>>(MateSeqTest&, NODE*)> build;
    };
    const std::vector<Case> cases = {
        // Both lines end alike, so the second becomes the group's representative.
        {"a promotion choice at ply 3 that later coincides", 5, {{54, BB_HI | PC_GI}},
         [](MateSeqTest& t, NODE* root) {
             NODE* top = t.line(root, {drop(PC_KI, 62), mv(PC_OU, 51, 42)});
             // The king takes the silver on 53 whether or not it promoted, so the captured piece
             // is the sole difference and the two boards are equal again from ply 4 on.
             NODE* promoted = t.line(top, {mv(PC_GI, 54, 53, MV_PROMOTE), mv(PC_OU, 42, 53, 0, PC_NG), drop(PC_KI, 43)});
             NODE* plain = t.line(top, {mv(PC_GI, 54, 53), mv(PC_OU, 42, 53, 0, PC_GI), drop(PC_KI, 43)});
             // The first line is marked up through all five nodes above its leaf. The second needs
             // just its own two, at plies 4 and 3, because the nodes it shares are already proven.
             prove_up(promoted, 5);
             prove_up(plain, 2);
             return std::make_pair(plain, std::vector<Expected>{{promoted, RK_PROMOTION, 3, 0}});
         }},
        {"two lines that differ in the last move only", 3, {},
         [](MateSeqTest& t, NODE* root) {
             NODE* a = t.line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
             prove_up(a, 3);
             // Added under the parent of the first leaf, so the two lines share plies 1 and 2 and
             // part at ply 3.
             NODE* b = proven(t.add(parent_of(a), drop(PC_KI, 32)), 0, NS_MATE);
             return std::make_pair(b, std::vector<Expected>{{a, RK_LAST_MOVE, 3, 0}});
         }},
        {"two defences before the last move", 3, {},
         [](MateSeqTest& t, NODE* root) {
             NODE* a = t.line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
             prove_up(a, 3);
             // Continues from the node after the first move, so the lines part at the defender's
             // ply 2, with one mating move still to come.
             NODE* b = t.line(node_at(root->next), {mv(PC_OU, 51, 52), drop(PC_KI, 53)});
             prove_up(b, 1);
             return std::make_pair(a, std::vector<Expected>{{b, RK_BEFORE_LAST, 2, 0}});
         }},
        {"another defence that goes its own way", 5, {},
         [](MateSeqTest& t, NODE* root) {
             NODE* a = t.line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_GI, 32), mv(PC_OU, 41, 31),
                                     drop(PC_KI, 21)});
             prove_up(a, 5);
             // Also parts at ply 2, but three more plies follow, which makes it a variation in its
             // own right and not a choice just before the mate.
             NODE* b = t.line(node_at(root->next), {mv(PC_OU, 51, 52), drop(PC_GI, 72), mv(PC_OU, 52, 53), drop(PC_KI, 44)});
             prove_up(b, 3);
             return std::make_pair(a, std::vector<Expected>{{b, RK_VARIATION, 2, 0}});
         }},
        {"another first move that mates too", 3, {},
         [](MateSeqTest& t, NODE* root) {
             NODE* a = t.line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
             // Both first moves mate in three, so the lines part at the attacker's very first move
             // and the other one is reported as a cook at ply 1.
             NODE* b = t.line(root, {drop(PC_KI, 41), mv(PC_OU, 51, 52), drop(PC_KI, 53)});
             prove_up(a, 3);
             prove_up(b, 2);
             return std::make_pair(a, std::vector<Expected>{{b, RK_COOK, 1, 0}});
         }},
        {"two orders of the same moves", 5, {},
         [](MateSeqTest& t, NODE* root) {
             // The gold on 41 and the silver on 61 are dropped in either order. The positions
             // differ after plies 1 and 2 and agree from ply 3 on, so the remark runs from ply 1
             // to ply 2.
             NODE* a = t.line(root, {drop(PC_KI, 41), mv(PC_OU, 51, 52), drop(PC_GI, 61), mv(PC_OU, 52, 53),
                                     drop(PC_KI, 54)});
             NODE* b = t.line(root, {drop(PC_GI, 61), mv(PC_OU, 51, 52), drop(PC_KI, 41), mv(PC_OU, 52, 53),
                                     drop(PC_KI, 54)});
             prove_up(a, 5);
             prove_up(b, 4);
             return std::make_pair(b, std::vector<Expected>{{a, RK_NOT_UNIQUE, 1, 2}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        NODE* root = prepare(c.n, c.board, {{PC_KI, 2}, {PC_GI, 1}});
        auto [printed, expected] = c.build(*this, root);
        // Set to the length of the tree before printing, as the table is built for mates of this
        // depth.
        solution_depth = static_cast<uint16_t>(c.n);
        EXPECT_EQ(print_lines(root), 1);
        EXPECT_EQ(line_node(0, printed->depth), printed);
        EXPECT_EQ(remark_list(), expected);
        // The kind is stored twice, in the remark and in the flags of the line it is about, and
        // the two have to agree.
        for (const Expected& e : expected) EXPECT_EQ(msi_table[item_of(e.leaf)].dual_flags & RK_KINDS, e.kind);
    }
}

// After a printing, the lines that the cook check added get only their cook
// remarks: a new defence under the printed line is no remark in mode 1.
TEST_F(MateSeqTest, AddedLinesGetCookRemarksOnly) {
    NODE* root = prepare(5, {}, {{PC_KI, 2}, {PC_GI, 1}});
    NODE* a = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_GI, 32), mv(PC_OU, 41, 31), drop(PC_KI, 21)});
    prove_up(a, 5);
    solution_depth = 5;
    // The first printing in mode 0 sets the reference line; the nodes added below it afterwards
    // are what mode 1 has to tell apart.
    EXPECT_EQ(print_lines(root), 1);
    EXPECT_EQ(remark_last, -1);

    NODE* top = node_at(root->next);
    // In a first printing this would be a variation remark at ply 2, as in the case of another
    // defence above. It is proven up three nodes to ply 2, below the shared first move.
    NODE* defence = line(top, {mv(PC_OU, 51, 52), drop(PC_GI, 72), mv(PC_OU, 52, 53), drop(PC_KI, 44)});
    prove_up(defence, 3);
    NODE* cook = line(root, {drop(PC_KI, 41), mv(PC_OU, 51, 52), drop(PC_GI, 63), mv(PC_OU, 52, 62), drop(PC_KI, 72)});
    prove_up(cook, 4);
    // Mode 1 compares the new lines without printing any, so the solution count stays where it
    // was.
    EXPECT_EQ(print_lines(root, 1), 0);
    EXPECT_EQ(remark_list(), (std::vector<Expected>{{cook, RK_COOK, 1, 0}}));
    // The line printed earlier is kept out of the new comparison, and its first move is marked as
    // done.
    EXPECT_TRUE(msi_table[item_of(a)].flags & MSI_EXCLUDED);
    EXPECT_TRUE(top->status & NS_DONE);
}

// ---- the remark table ----

TEST_F(MateSeqTest, RemarkTableReusesEqualRemarks) {
    NODE* root = proven(prepare(1, {}, {{PC_KI, 1}, {PC_GI, 1}}), 1);
    proven(add(root, drop(PC_KI, 52)), 0, NS_MATE);
    proven(add(root, drop(PC_GI, 52)), 0, NS_MATE);
    proven(add(root, drop(PC_GI, 52)), 0, NS_MATE);
    solution_depth = 1;
    build_mate_sequences(root, 0);
    // The remark table is set up here because the test calls add_remark directly and not through a
    // printing.
    alloc_remarks();
    // add_remark returns the index of the entry used. Another move at the same ply or another kind
    // takes a new entry, giving 1 and 2 below, while an equal remark gives back the old index.
    EXPECT_EQ(add_remark(1, RK_LAST_MOVE, 1, 0), 0);
    EXPECT_EQ(add_remark(2, RK_LAST_MOVE, 1, 0), 0);  // the same move: reused
    EXPECT_EQ(add_remark(0, RK_LAST_MOVE, 1, 0), 1);
    EXPECT_EQ(add_remark(2, RK_COOK, 1, 0), 2);
    // The printed mark is no part of the comparison, so an equal remark still finds entry 0.
    remarks[0].flags |= RK_PRINTED;
    EXPECT_EQ(add_remark(2, RK_LAST_MOVE, 1, 0), 0);  // printed or not
}

// Sorting goes by ply first. Within a ply, an unpromoted move comes before the promoted one and
// drops on one square go by descending piece code; moves to different squares stay in the order in
// which they were added.
TEST_F(MateSeqTest, RemarksSortByPlyThenMove) {
    struct Case {
        const char* name;
        std::vector<MOVE> moves;  // one line each, remarked in this order at ply 1
        bool deeper_first;        // a remark at ply 2 comes first in the table
        std::vector<int> order;   // the lines in remark order afterwards
    };
    // The three drops on 55 are added as pawn, knight, lance and come out as knight, lance, pawn,
    // which is the order 1, 2, 0.
    const std::vector<Case> cases = {
        {"the unpromoted move first", {mv(PC_GI, 54, 53, MV_PROMOTE), mv(PC_GI, 54, 53)}, false, {1, 0}},
        {"drops on one square by descending code", {drop(PC_FU, 55), drop(PC_KE, 55), drop(PC_KY, 55)}, false,
         {1, 2, 0}},
        {"moves elsewhere keep their order", {drop(PC_KE, 55), drop(PC_FU, 56)}, false, {0, 1}},
        {"the smaller ply first", {drop(PC_FU, 55)}, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        NODE* root = proven(prepare(3, {{54, BB_HI | PC_GI}}, {{PC_FU, 2}, {PC_KY, 1}, {PC_KE, 1}}), 2);
        for (const MOVE& m : c.moves) proven(add(root, m), 0, NS_MATE);
        // Added after all the moves of the case, so its line index equals their number. It
        // supplies the remark at ply 2.
        NODE* deeper = proven(add(root, mv(PC_GI, 54, 45)), 1);
        proven(add(deeper, mv(PC_OU, 51, 41)), 0, NS_MATE);
        solution_depth = 2;
        build_mate_sequences(root, 0);
        alloc_remarks();
        const int lines = static_cast<int>(c.moves.size());
        // Put into the table ahead of the others, so that the sort has to move it behind the
        // remark at ply 1.
        if (c.deeper_first) add_remark(lines, RK_LAST_MOVE, 2, 0);
        for (int i = 0; i < lines; ++i) add_remark(i, RK_VARIATION, 1, 0);
        sort_remarks();
        std::vector<int> order;
        for (int k = 0; k <= remark_last; ++k) order.push_back(remarks[k].msi_index);
        if (c.deeper_first) {
            EXPECT_EQ(order, (std::vector<int>{0, lines}));
        } else {
            EXPECT_EQ(order, c.order);
        }
    }
}

// Lines beyond the 128th remark keep no remark kind and are printed instead.
TEST_F(MateSeqTest, LineWithoutRoomForItsRemarkIsPrinted) {
    NODE* root = proven(prepare(1, {}, {{PC_KI, 1}, {PC_GI, 1}}), 1);
    int lines = 0;
    for (uint8_t pc : {PC_KI, PC_GI}) {
        // Gold and silver drops on 80 squares each would give 160 lines. The loops stop at 130,
        // two more than the remark table holds, and the silver is needed because gold alone falls
        // short.
        for (int file = 1; file <= 9 && lines < REMARK_CAPACITY + 2; ++file) {
            for (int rank = 1; rank <= 9 && lines < REMARK_CAPACITY + 2; ++rank) {
                // The king stands on 51, so nothing can be dropped there.
                if (file * 10 + rank == 51) continue;
                proven(add(root, drop(pc, file * 10 + rank)), 0, NS_MATE);
                ++lines;
            }
        }
    }
    solution_depth = 1;
    // Of the 130 lines one is the reference and 129 call for a remark. 128 find room, and the last
    // one is printed as a solution of its own.
    EXPECT_EQ(print_lines(root), 2);
    EXPECT_EQ(remark_last, REMARK_CAPACITY - 1);
    // Counts the lines without a remark kind: the reference line and the one that found the table
    // full.
    int unremarked = 0;
    for (int i = 0; i <= msi_last; ++i) unremarked += (msi_table[i].dual_flags & RK_KINDS) == 0;
    EXPECT_EQ(unremarked, 2);
}

// Lines beyond the 16384th are dropped with one message in the run.
TEST_F(MateSeqTest, LinesBeyondTheTableAreDropped) {
    NODE* root = proven(prepare(2, {}, {{PC_KI, 1}}), 2);
    NODE* first = nullptr;
    for (int k = 0; k < 129; ++k) {
        NODE* top = proven(add(root, drop(PC_KI, 61)), 1);
        if (!first) first = top;
        // The replies are all the same move. That does not matter here, because each leaf still
        // makes a line of its own.
        for (int r = 0; r < (k < 128 ? 128 : 1); ++r) proven(add(top, mv(PC_OU, 51, 52)), 0, NS_MATE);
    }
    solution_depth = 2;
    open_output();
    const std::string message = "★詰手順の枝分れの多過ぎた分を無視しました...\n\n";
    capture_stdout([&] { build_mate_sequences(root, 0); });
    EXPECT_EQ(msi_last, 16383);
    // The second build runs over the limit again and cuts the table at the same place, but must
    // not repeat the message.
    capture_stdout([&] { build_mate_sequences(root, 0); });
    EXPECT_EQ(msi_last, 16383);
    const std::string text = output_text();
    // The whole output is compared, so a second copy of the message would fail here.
    EXPECT_EQ(text, message);
}

}  // namespace
