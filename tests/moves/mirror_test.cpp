// Mirror pruning: the symmetry test of a position and the filter of the
// children of a symmetric one.
#include <gtest/gtest.h>

#include "moves/mirror.h"
#include "support/piece_fixture.h"

namespace {

// Runs the mirror functions on hand-built positions and moves, with squares written as file times
// ten plus rank. Pieces placed on a copy of phase_template go to test_mirror, which must leave
// PF_SYMMETRIC in step with its result; a child carries just a move and goes to
// filter_mirror_move. Mirroring takes file f to 10 - f, so 43 pairs with 63 and file 5 maps onto
// itself. The condition flags, the count of given moves and the goal squares are shared state that
// SetUp resets before each test.
class Mirror : public PieceModel {
protected:
    void SetUp() override {
        PieceModel::SetUp();
        scond_flags = 0;
        given_moves_count = 0;
        king_goal_sq[0] = king_goal_sq[1] = NOP;
    }
    static PHASE position(std::initializer_list<std::pair<int, uint8_t>> pieces) {
        PHASE p = phase_template;
        for (auto [fr, b] : pieces) p.board[square_index(fr / 10, fr % 10)] = b;
        return p;
    }
    // A child of a symmetric parent after the move from -> to (fr form, 0 = drop).
    static PHASE child(int from, int to, uint8_t pc = PC_OU) {
        PHASE c = phase_template;
        c.move = empty_move;
        c.move.pc = pc;
        c.move.from = from ? static_cast<uint8_t>(square_index(from / 10, from % 10)) : NOP;
        c.move.to = static_cast<uint8_t>(square_index(to / 10, to % 10));
        // Cleared so that a PF_SYMMETRIC seen after the filter can only have been set by the
        // filter.
        c.phase_flags = 0;
        return c;
    }
};

constexpr uint8_t HI = BB_HI, YO = BB_YO;

}  // namespace

TEST_F(Mirror, SymmetryOfPositions) {
    struct Case {
        const char* name;
        PHASE p;
        int symmetric;
    } cases[] = {
        {"defender king alone on 55", position({{55, PC_OU | YO}}), 1},
        {"a pair of mirrored golds", position({{55, PC_OU | YO}, {43, PC_KI | HI}, {63, PC_KI | HI}}), 1},
        {"the pair of different sides", position({{55, PC_OU | YO}, {43, PC_KI | HI}, {63, PC_KI | YO}}), 0},
        {"the pair on different ranks", position({{55, PC_OU | YO}, {43, PC_KI | HI}, {64, PC_KI | HI}}), 0},
        {"a square object off the centre", position({{55, PC_OU | YO}, {11, PC_RK}}), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.p.phase_flags = PF_SYMMETRIC;  // a stale mark is cleared
        EXPECT_EQ(test_mirror(&c.p), c.symmetric);
        EXPECT_EQ((c.p.phase_flags & PF_SYMMETRIC) != 0, c.symmetric == 1);
    }
    // The hands are not compared.
    PHASE p = position({{55, PC_OU | YO}});
    p.hi_hand[PC_HI] = 1;
    EXPECT_EQ(test_mirror(&p), 1);
    EXPECT_EQ(test_mirror_none(&p), 0);
}

TEST_F(Mirror, ImitatorOnlyOnTheCentreFile) {
    // 52 is its own mirror image, while 42 and 62 map onto each other, so an imitator there breaks
    // the symmetry the lone king has.
    for (auto [fr, symmetric] : {std::pair{52, 1}, {42, 0}, {62, 0}}) {
        PHASE p = position({{55, PC_OU | YO}});
        p.imitator_pos = static_cast<uint8_t>(square_index(fr / 10, fr % 10));
        EXPECT_EQ(test_mirror(&p), symmetric) << fr;
    }
}

// Any bound asymmetric fairy piece rules symmetry out, also one bound after a
// gap in the definitions or as a promoted form.
TEST_F(Mirror, AsymmetricPieceBound) {
    const std::vector<std::vector<const char*>> cases = {
        {"F1=F*{+1-2}"}, {"F3=F*{+1-2}"}, {"F2=WA@P", "P2=P*:乙{+1-2}"}};
    for (const auto& defs : cases) {
        SCOPED_TRACE(defs.back());
        // gtest ran SetUp once for the whole test; running it again starts each list afresh. An F1
        // left over from the first list would fill the gap that the second, which binds only F3,
        // is there to test.
        SetUp();
        for (const char* def : defs) ASSERT_EQ(define(def), 0);
        PHASE p = position({{55, PC_OU | YO}});
        EXPECT_EQ(test_mirror(&p), 0);
        EXPECT_FALSE(p.phase_flags & PF_SYMMETRIC);
    }
    SetUp();
    ASSERT_EQ(define("F1=F*{+1-2|-1-2}"), 0);  // a symmetric one
    PHASE p = position({{55, PC_OU | YO}});
    EXPECT_EQ(test_mirror(&p), 1);
}

TEST_F(Mirror, ChildrenOfASymmetricParent) {
    ASSERT_EQ(define("F1=F*{+1-2}"), 0);
    struct Case {
        const char* name;
        PHASE c;
        // 0 marks the file 6 member of a mirrored pair of moves, -1 its file 4 twin or a move that
        // stays on file 5. A move ending on file 5 is judged by its origin: 64 to 54 gives 0, 44
        // to 54 gives -1. The asymmetric piece gets -1 even from 64, since its move has no
        // mirrored twin.
        int kept;
        // Set when the move starts and ends on file 5 or is a drop there; a step from 44 to 54
        // breaks up the pair on 44 and 64.
        bool symmetric;
    } cases[] = {
        {"king to file 6", child(55, 65), 0, false},
        {"king to file 4", child(55, 45), -1, false},
        {"king within file 5", child(55, 54), -1, true},
        {"drop on file 5", child(0, 53, PC_KI), -1, true},
        {"drop on file 6", child(0, 63, PC_KI), 0, false},
        {"from file 4 into file 5", child(44, 54, PC_KI), -1, false},
        {"from file 6 into file 5", child(64, 54, PC_KI), 0, false},
        {"asymmetric piece from file 6 into file 5", child(64, 52, PC_F1), -1, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filter_mirror_move(&c.c), c.kept);
        EXPECT_EQ((c.c.phase_flags & PF_SYMMETRIC) != 0, c.symmetric);
        EXPECT_EQ(filter_mirror_move_none(&c.c), -1);
    }
}

TEST_F(Mirror, GoalsThatDependOnTheFile) {
    EXPECT_FALSE(goal_depends_on_file());
    king_goal_sq[0] = square_index(6, 1);
    EXPECT_FALSE(goal_depends_on_file());  // the squares count only under 位置[
    scond_flags = SC_KING_POS;
    EXPECT_TRUE(goal_depends_on_file());
    king_goal_sq[0] = square_index(5, 1);
    king_goal_sq[1] = square_index(5, 9);
    EXPECT_FALSE(goal_depends_on_file());
    king_goal_sq[1] = square_index(1, 9);
    EXPECT_TRUE(goal_depends_on_file());
    scond_flags = 0;
    // The goal on 19 is still off the centre file but no longer counts with the flag cleared, so
    // the given moves alone make the answer true.
    given_moves_count = 2;
    EXPECT_TRUE(goal_depends_on_file());
}
