// Placement rules: dead squares, 二歩 by family, 三燕, the wrappers, whether the
// mover is kept, and the take-back of a move.
#include "moves/keys.h"
#include "moves/make_move_fixture.h"

namespace {

// Feeds small boards and moves to the placement tests, the mover-kept tests and take_back_move. A
// placement test gives 0 when the piece may go to the square, 1 for a dead square or a third
// swallow on a file, and -1 for a second unpromoted pawn of one side on a file. The take-back
// tests first make a child with make_hi_move or make_yo_move and then expect the parent back from
// it. The fairy codes are bound in SetUp, while rules, conditions and stipulations are shared
// settings that a case puts in place before its calls.
constexpr int PC_SWALLOW = PC_F1;     // 燕: no three on a file
constexpr int PC_PAWN_COPY = PC_F2;   // a fairy piece copied from the pawn row
constexpr int PC_UNHELD = PC_F3;      // a fairy piece that cannot be held in hand
constexpr int PC_LION = PC_F4;        // captures on the way

class PlaceTest : public PieceFixture {
protected:
    void SetUp() override {
        PieceFixture::SetUp();
        bind(PC_SWALLOW, 137, 0xc9030000, B_MK_LEAP);
        bind(PC_PAWN_COPY, 170, 0xc1040000, B_MK_LEAP, 1);
        bind(PC_UNHELD, 171, 0xc0000000, B_MK_LEAP);
        bind(PC_LION, 90, 0xc0000000, B_MK_LION);
        init_hash_keys();  // take_back_move brings the keys back too
    }
};

struct PlacementCase {
    const char* name;
    std::vector<Placed> board;
    Side side;
    int pc;
    uint8_t bits;
    // The square left out of the file count: the origin of a move, NOP for a drop. When a pawn
    // goes from 57 to 56, the pawn still standing on 57 is passed over, so the result is 0 and not
    // -1.
    int excluded;
    int target;
    uint32_t fcond;
    int expected;
};

TEST_F(PlaceTest, PlacementOfOnePiece) {
    // In the Take&Make and Rifle captures the piece does not come to rest on the square it
    // captures on. Under Take&Make it moves on afterwards, so a pawn capturing on 51 gives 0 while
    // its quiet move to 41 gives 1. Under Rifle the shooter stays on 44, so the friendly pawn on
    // 58 does not matter for a capture on 53.
    const PlacementCase cases[] = {
        {"pawn onto a file with a friendly pawn", {{SQ(5, 7), HI(PC_FU)}}, Side::Hi, PC_FU, BB_HI, NOP, SQ(5, 5), 0, -1},
        {"only a promoted pawn on the file", {{SQ(5, 7), HI(PC_TO)}}, Side::Hi, PC_FU, BB_HI, NOP, SQ(5, 5), 0, 0},
        {"only an enemy pawn on the file", {{SQ(5, 3), YO(PC_FU)}}, Side::Hi, PC_FU, BB_HI, NOP, SQ(5, 5), 0, 0},
        {"pawn moving along its own file", {{SQ(5, 7), HI(PC_FU)}}, Side::Hi, PC_FU, BB_HI, SQ(5, 7), SQ(5, 6), 0, 0},
        {"attacker pawn on rank 1", {}, Side::Hi, PC_FU, BB_HI, NOP, SQ(5, 1), 0, 1},
        {"defender pawn on rank 9", {}, Side::Yo, PC_FU, BB_YO, NOP, SQ(5, 9), 0, 1},
        {"defender pawn on rank 1", {}, Side::Yo, PC_FU, BB_YO, NOP, SQ(5, 1), 0, 0},
        {"attacker knight on rank 2", {}, Side::Hi, PC_KE, BB_HI, NOP, SQ(3, 2), 0, 1},
        {"attacker knight on rank 3", {}, Side::Hi, PC_KE, BB_HI, NOP, SQ(3, 3), 0, 0},
        {"neutral pawn capturing a pawn on its file", {{SQ(5, 4), YO(PC_FU)}}, Side::Hi, PC_FU, BB_NEUTRAL,
         SQ(5, 5), SQ(5, 4), 0, 0},
        {"neutral pawn on the file counts for both sides", {{SQ(5, 2), NE(PC_FU)}}, Side::Hi, PC_FU, BB_HI, NOP,
         SQ(5, 5), 0, -1},
        {"Take&Make capture onto a dead square", {{SQ(5, 1), YO(PC_KI)}}, Side::Hi, PC_FU, BB_HI, SQ(5, 2),
         SQ(5, 1), FC_TAKE_MAKE, 0},
        {"Take&Make quiet move onto a dead square", {}, Side::Hi, PC_FU, BB_HI, SQ(4, 2), SQ(4, 1), FC_TAKE_MAKE, 1},
        {"Rifle capture onto a file with a friendly pawn", {{SQ(5, 3), YO(PC_KI)}, {SQ(5, 8), HI(PC_FU)}},
         Side::Hi, PC_FU, BB_HI, SQ(4, 4), SQ(5, 3), FC_RIFLE, 0},
        {"second swallow on a file", {{SQ(3, 7), HI(PC_SWALLOW)}}, Side::Hi, PC_SWALLOW, BB_HI, NOP, SQ(3, 5), 0, 0},
        {"third swallow on a file", {{SQ(3, 7), HI(PC_SWALLOW)}, {SQ(3, 8), HI(PC_SWALLOW)}}, Side::Hi,
         PC_SWALLOW, BB_HI, NOP, SQ(3, 5), 0, 1},
        {"enemy swallows do not count", {{SQ(3, 2), YO(PC_SWALLOW)}, {SQ(3, 3), YO(PC_SWALLOW)}}, Side::Hi,
         PC_SWALLOW, BB_HI, NOP, SQ(3, 5), 0, 0},
        {"third defender swallow", {{SQ(3, 2), YO(PC_SWALLOW)}, {SQ(3, 3), YO(PC_SWALLOW)}}, Side::Yo, PC_SWALLOW,
         BB_YO, NOP, SQ(3, 5), 0, 1},
        {"a copy of the pawn row is of the pawn family", {{SQ(5, 7), HI(PC_PAWN_COPY)}}, Side::Hi, PC_FU, BB_HI,
         NOP, SQ(5, 5), 0, -1},
    };
    for (const auto& c : cases) {
        PHASE p = position({});
        for (auto [sq, byte] : c.board) p.board[sq] = byte;
        // Written for each case, zero included, so that a Take&Make or Rifle flag does not reach
        // the cases after it.
        fcond_flags = c.fcond;
        int got = c.side == Side::Hi ? test_hi_placement(&p, c.pc, c.bits, c.excluded, c.target)
                                     : test_yo_placement(&p, c.pc, c.bits, c.excluded, c.target);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(PlaceTest, MovePlacementUsesThePromotedKind) {
    PHASE p = position({{SQ(5, 2), HI(PC_FU)}});
    // An attacker pawn on rank 1 has no further move, a promoted one has, so MV_PROMOTE alone
    // separates the result 1 from 0.
    MOVE plain = make(PC_FU, SQ(5, 2), SQ(5, 1));
    MOVE promoting = make(PC_FU, SQ(5, 2), SQ(5, 1), MV_PROMOTE);
    EXPECT_EQ(test_hi_move_placement(&p, &plain), 1);
    EXPECT_EQ(test_hi_move_placement(&p, &promoting), 0);
    MOVE pawn_drop = drop(PC_FU, SQ(5, 5));
    EXPECT_EQ(test_hi_move_placement(&p, &pawn_drop), -1);
}

TEST_F(PlaceTest, RecolouredPlacementTestsTheOtherSide) {
    // An attacker pawn turning into a defender pawn on a file holding a defender pawn.
    PHASE quiet = position({{SQ(5, 6), HI(PC_FU)}, {SQ(5, 3), YO(PC_FU)}});
    // After the step the file would hold defender pawns on 55 and 53, although the mover set out
    // as an attacker pawn.
    MOVE step = make(PC_FU, SQ(5, 6), SQ(5, 5));
    EXPECT_EQ(test_hi_recoloured_placement(&quiet, &step), -1);
    // Capturing that pawn leaves one defender pawn on the file.
    PHASE capture = position({{SQ(5, 4), HI(PC_FU)}, {SQ(5, 3), YO(PC_FU)}});
    MOVE take = make(PC_FU, SQ(5, 4), SQ(5, 3));
    EXPECT_EQ(test_hi_recoloured_placement(&capture, &take), 0);
    // A defender pawn on rank 9 is dead, an attacker pawn turning there too.
    PHASE deep = position({{SQ(2, 8), YO(PC_FU)}});
    // The pawn reaches 29 as an attacker pawn, which moves up the board from there, so the result
    // is 0. Tested as a defender pawn it would be 1.
    MOVE down = make(PC_FU, SQ(2, 8), SQ(2, 9));
    EXPECT_EQ(test_yo_recoloured_placement(&deep, &down), 0);
    PHASE high = position({{SQ(2, 2), HI(PC_FU)}});
    MOVE up = make(PC_FU, SQ(2, 2), SQ(2, 1));
    EXPECT_EQ(test_hi_recoloured_placement(&high, &up), 0);
    MOVE up_promoting = make(PC_FU, SQ(2, 2), SQ(2, 1), MV_PROMOTE);
    EXPECT_EQ(test_hi_recoloured_placement(&high, &up_promoting), 0);
}

TEST_F(PlaceTest, SquarePlacementTakesThePieceOnTheSquare) {
    // Square 52 shares its file with the pawn on 53, so the piece on 55 may go there as a promoted
    // pawn but not in its unpromoted form. The pawn on 45 has file 4 to itself: 49 is dead for it,
    // and 46 is open only because 45 is left out of the count.
    PHASE p = position({{SQ(5, 5), YO(PC_TO)}, {SQ(5, 3), YO(PC_FU)}, {SQ(4, 5), YO(PC_FU)}});
    EXPECT_EQ(test_yo_square_placement(&p, SQ(5, 5), SQ(5, 2)), 0);        // as a promoted pawn
    EXPECT_EQ(test_yo_square_placement_base(&p, SQ(5, 5), SQ(5, 2)), -1);  // reborn as a pawn
    EXPECT_EQ(test_yo_square_placement(&p, SQ(4, 5), SQ(4, 9)), 1);
    EXPECT_EQ(test_yo_square_placement(&p, SQ(4, 5), SQ(4, 6)), 0);        // its own square is excluded
}

TEST_F(PlaceTest, RetractionPlacementOfTheRestoredPiece) {
    struct {
        const char* name;
        std::vector<Placed> board;
        int to;
        int expected;
    } cases[] = {
        {"defender pawn restored on rank 9", {{SQ(5, 9), HI(PC_GI)}}, SQ(5, 9), 1},
        {"defender pawn restored beside another", {{SQ(5, 5), HI(PC_GI)}, {SQ(5, 3), YO(PC_FU)}}, SQ(5, 5), -1},
        {"only an attacker pawn on the file", {{SQ(5, 5), HI(PC_GI)}, {SQ(5, 7), HI(PC_FU)}}, SQ(5, 5), 0},
    };
    for (const auto& c : cases) {
        PHASE p = position({});
        for (auto [sq, byte] : c.board) p.board[sq] = byte;
        MOVE back = make(PC_GI, SQ(4, 6), c.to);
        // The silver on c.to is the capturer, and cap names the piece that comes back there on the
        // other side, here a defender pawn. Only that piece is judged, so an attacker pawn on 57
        // gives 0 and a defender pawn on 53 gives -1.
        back.cap = PC_FU;
        EXPECT_EQ(test_hi_retraction_placement(&p, &back), c.expected) << c.name;
    }
}

TEST_F(PlaceTest, MoverKeptMembers) {
    PHASE p = position({{SQ(5, 5), HI(PC_GI)}, {SQ(5, 4), YO(PC_KI)}, {SQ(4, 4), YO(PC_KI)}, {SQ(7, 7), HI(PC_OU)}});
    MOVE quiet = make(PC_GI, SQ(5, 5), SQ(6, 4));
    MOVE capture = make(PC_GI, SQ(5, 5), SQ(5, 4));
    // The destination is occupied, yet by the mover itself, so this must count as a quiet move and
    // not as a capture.
    MOVE null_move = make(PC_GI, SQ(5, 5), SQ(5, 5));
    // The destination 33 is empty and the captured piece stands on 44 in between, so looking at
    // the destination alone would call this move quiet.
    MOVE on_the_way = make(PC_GI, SQ(5, 5), SQ(3, 3), 0, SQ(4, 4));
    MOVE king = make(PC_OU, SQ(7, 7), SQ(7, 6));
    struct {
        const char* name;
        MoverKeptOp member;
        int quiet, capture, null_move, on_the_way, king;
    } cases[] = {
        {"always", is_mover_kept_always, 1, 1, 1, 1, 1},
        {"quiet", is_mover_kept_quiet, 1, 0, 1, 0, 1},
        {"capture", is_mover_kept_capture, 0, 1, 0, 1, 0},
        {"royal", is_mover_kept_royal, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.member(&p, &quiet), c.quiet) << c.name;
        EXPECT_EQ(c.member(&p, &capture), c.capture) << c.name;
        EXPECT_EQ(c.member(&p, &null_move), c.null_move) << c.name;
        EXPECT_EQ(c.member(&p, &on_the_way), c.on_the_way) << c.name;
        EXPECT_EQ(c.member(&p, &king), c.king) << c.name;
    }
}

// take_back_move undoes what the child chain did, under every capture rule.
struct TakeBackCase {
    const char* name;
    Rule rule;
    Side side;
    std::vector<Placed> board;
    int hand_pc;  // one piece of this code in the mover's hand, 0 for none
    MOVE mv;
    bool other_side;  // All-in-Shogi: the attacker moves a defender piece
};

int analysed = 0;

TEST_F(PlaceTest, TakeBackRestoresTheParent) {
    bind_chameleon_ring();
    // Replaces the analysis of a position by a counter that reports 0, so the board and flags
    // compared later are those take_back_move itself wrote.
    dispatch.op_analyze_position = [](PHASE*) { return ++analysed, 0; };

    // In the chameleon drop the hand holds a PC_CHAMELEON while the move names PC_CX1, so the
    // take-back must return the piece under the general code. The capture of a piece that cannot
    // be held starts with a silver in hand, and that count must come back as one.
    const TakeBackCase cases[] = {
        {"promoting capture of a promoted rook", Rule::Plain, Side::Hi,
         {{SQ(3, 4), HI(PC_GI)}, {SQ(2, 3), YO(PC_RY)}}, 0, make(PC_GI, SQ(3, 4), SQ(2, 3), MV_PROMOTE), false},
        {"drop", Rule::Plain, Side::Hi, {}, PC_KI, drop(PC_KI, SQ(5, 5)), false},
        {"defender capture", Rule::Plain, Side::Yo, {{SQ(5, 4), YO(PC_FU)}, {SQ(5, 5), HI(PC_GI)}}, 0,
         make(PC_FU, SQ(5, 4), SQ(5, 5)), false},
        {"captured piece that cannot be held", Rule::Plain, Side::Hi,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_UNHELD)}}, PC_GI, make(PC_GI, SQ(5, 6), SQ(5, 5)), false},
        {"captures on the way and on the destination", Rule::Plain, Side::Hi,
         {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}, {SQ(5, 3), YO(PC_KI)}}, 0,
         make(PC_LION, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), false},
        {"Circe rebirth", Rule::Circe, Side::Hi, {{SQ(5, 9), HI(PC_HI)}, {SQ(5, 4), YO(PC_GI)}}, 0,
         make(PC_HI, SQ(5, 9), SQ(5, 4)), false},
        {"AntiCirce rebirth", Rule::AntiCirce, Side::Hi, {{SQ(5, 5), HI(PC_KA)}, {SQ(3, 3), YO(PC_KI)}}, 0,
         make(PC_KA, SQ(5, 5), SQ(3, 3)), false},
        {"PWC placement", Rule::PWC, Side::Hi, {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, 0,
         make(PC_GI, SQ(5, 6), SQ(5, 5)), false},
        {"Rifle shot with promotion", Rule::Rifle, Side::Hi, {{SQ(5, 2), HI(PC_GI)}, {SQ(5, 1), YO(PC_KI)}}, 0,
         make(PC_GI, SQ(5, 2), SQ(5, 1), MV_PROMOTE), false},
        {"Andernach side change", Rule::Andernach, Side::Hi, {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, 0,
         make(PC_GI, SQ(5, 6), SQ(5, 5)), false},
        {"Messigny exchange", Rule::Messigny, Side::Hi, {{SQ(5, 6), HI(PC_GI)}, {SQ(3, 3), YO(PC_GI)}}, 0,
         make(PC_GI, SQ(5, 6), SQ(3, 3), MV_SWAP), false},
        {"All-in-Shogi move of a defender piece", Rule::Plain, Side::Yo,
         {{SQ(3, 3), YO(PC_KI)}, {SQ(3, 4), HI(PC_GI)}}, 0, make(PC_KI, SQ(3, 3), SQ(3, 4), MV_OTHER_SIDE), true},
        {"chameleon move", Rule::Plain, Side::Hi, {{SQ(5, 5), HI(PC_CX1)}}, 0, make(PC_CX1, SQ(5, 5), SQ(5, 4)),
         false},
        {"capture of a chameleon", Rule::Plain, Side::Hi, {{SQ(5, 5), HI(PC_GI)}, {SQ(5, 4), YO(PC_CX2)}}, 0,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), false},
        {"chameleon drop", Rule::Plain, Side::Hi, {}, PC_CHAMELEON, drop(PC_CX1, SQ(5, 5)), false},
    };
    for (const auto& c : cases) {
        use_rule(c.rule);
        PHASE parent = position({});
        for (auto [sq, byte] : c.board) parent.board[sq] = byte;
        // A value other than zero lets the depth check tell a restored depth from a reset one.
        parent.depth = 3;
        if (c.hand_pc) (c.side == Side::Hi ? parent.hi_hand : parent.yo_hand)[c.hand_pc] = 1;
        MOVE mv = c.mv;
        PHASE child;
        int made = c.side == Side::Hi ? make_hi_move(&parent, &mv, &child) : make_yo_move(&parent, &mv, &child);
        ASSERT_EQ(made, 0) << c.name;
        if (c.other_side) child.phase_flags |= PF_YO_TO_MOVE;  // set by the All-in-Shogi driver
        PHASE back;
        // Reset after the move is made, so that the 1 expected below counts the calls from
        // take_back_move alone.
        analysed = 0;
        EXPECT_EQ(take_back_move(&child, &back), 0) << c.name;
        EXPECT_EQ(analysed, 1) << c.name;
        EXPECT_EQ(std::memcmp(back.board, parent.board, BOARD_SIZE), 0)
            << c.name << ": " << board_text(back) << "/ " << board_text(parent);
        EXPECT_EQ(std::memcmp(back.hi_hand, parent.hi_hand, sizeof parent.hi_hand), 0) << c.name;
        EXPECT_EQ(std::memcmp(back.yo_hand, parent.yo_hand, sizeof parent.yo_hand), 0) << c.name;
        EXPECT_EQ(+back.depth, +parent.depth) << c.name;
        EXPECT_TRUE(moves_equal(back.move, empty_move)) << c.name;
        // The All-in-Shogi move goes through make_yo_move although the attacker plays it, so the
        // function that made the child does not by itself tell whose turn it was in the parent.
        bool hi_moved = c.side == Side::Hi || c.other_side;
        EXPECT_EQ(back.phase_flags, hi_moved ? 0 : PF_YO_TO_MOVE) << c.name;
        // With the analysis only counted here, eff_board must match board byte for byte, side bits
        // included.
        EXPECT_EQ(std::memcmp(back.eff_board, back.board, BOARD_SIZE), 0) << c.name;
    }
}

// The taken-back position carries the flag the move that led to it left
// (PF_YO_TO_MOVE after an attacker move), and the move goes back to the side
// whose ply it was: in a series one side moves several times in a row.
TEST_F(PlaceTest, TakeBackFollowsTheMoverOfEachPly) {
    struct {
        const char* name;
        uint32_t stip;
        int limit, parent_ply;  // the move is made from a position at parent_ply
        Side side;
        // The flag tells which side led to the parent, not which side moves from it. At ply 1 of
        // the series mate the attacker is to move but also made the move before, so PF_YO_TO_MOVE
        // is expected; at ply 1 of the series helpmate the defender made that move, so 0 is. At
        // ply 0 no move came before, and the flag stands for the side that begins.
        uint8_t flags;
    } cases[] = {
        {"mate, attacker's move", STIP_MATE, 3, 0, Side::Hi, 0},
        {"mate, defender's move", STIP_MATE, 3, 0, Side::Yo, PF_YO_TO_MOVE},
        {"series mate, attacker's second move", STIP_SER, 3, 1, Side::Hi, PF_YO_TO_MOVE},
        {"series helpmate, back to the root", STIP_SH, 3, 0, Side::Yo, PF_YO_TO_MOVE},
        {"series helpmate, defender's second move", STIP_SH, 3, 1, Side::Yo, 0},
        {"series helpmate, attacker's closing move", STIP_SH, 3, 2, Side::Hi, 0},
    };
    const int saved_limit = move_limit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stip_flags = c.stip;
        move_limit = c.limit;
        PHASE parent = position({{SQ(5, 5), c.side == Side::Hi ? HI(PC_GI) : YO(PC_GI)}});
        parent.depth = static_cast<uint16_t>(c.parent_ply);
        MOVE mv = make(PC_GI, SQ(5, 5), SQ(5, 4));
        PHASE child, back;
        ASSERT_EQ(c.side == Side::Hi ? make_hi_move(&parent, &mv, &child) : make_yo_move(&parent, &mv, &child), 0);
        take_back_move(&child, &back);
        EXPECT_EQ(back.phase_flags, c.flags);
        // The whole byte is compared, so the silver must return to 55 with the side it had, even
        // where the flag names the other side.
        EXPECT_EQ(back.board[SQ(5, 5)], parent.board[SQ(5, 5)]);
    }
    // move_limit outlives this test, so the value found at the start is put back for whatever runs
    // next.
    move_limit = saved_limit;
}

}  // namespace
