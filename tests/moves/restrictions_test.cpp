// Move restrictions: for each condition a move that is refused and a near twin
// that is allowed.
#include "moves/make_move_fixture.h"

namespace {

constexpr int PC_HARD = PC_F1;         // indestructible
constexpr int PC_GRASS = PC_F2;        // grasshopper on the queen lines
constexpr int PC_EQUI = PC_F3;         // equihopper
constexpr int PC_NONSTOP = PC_F4;      // non-stop equihopper
constexpr int PC_IMITATOR = PC_F5;
constexpr int PC_HAMSTER = PC_F6;      // rides to a hurdle and bounces back one square

const std::vector<Vec3> queen_lines = {{-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, -1, 0},
                                       {0, 1, 0},   {1, -1, 0}, {1, 0, 0},  {1, 1, 0}};

// Binds the fairy pieces shared by the tests below, which then build their positions by hand and
// call one restriction function at a time.
class RestrictTest : public PieceFixture {
protected:
    void SetUp() override {
        // The base fixture goes first; the pieces below are added to what it sets up.
        PieceFixture::SetUp();
        bind(PC_HARD, 171, 0xc1002000, B_MK_LEAP);
        bind(PC_GRASS, 50, 0xc1000000, B_MK_GRASSHOPPER);
        // A rider needs its lines as well as its move kind, so each grasshopper or hamster binding
        // is followed by a set_rides call. The equihoppers get theirs from set_equihopper.
        set_rides(PC_GRASS, queen_lines);
        bind(PC_EQUI, 55, 0xc1000000, B_MK_EQUIHOP);
        set_equihopper(PC_EQUI);
        bind(PC_NONSTOP, 54, 0xc1000000, B_MK_NONSTOP_EQUIHOP);
        set_equihopper(PC_NONSTOP);
        bind(PC_IMITATOR, 82, 0xc0000080, 0);
        bind(PC_HAMSTER, 64, 0xc1000000, B_MK_HAMSTER);
        set_rides(PC_HAMSTER, queen_lines);
    }

    // The eight squares around sq, filled with defender gold generals but for `except`.
    static void surround(PHASE& p, int sq, int except = NOP) {
        // The neighbour list ends with 0xff. Whatever stood on these squares is overwritten, so a
        // test that wants another piece there must place it after this call.
        for (const uint8_t* n = ou_leap_tbl[sq]; *n != 0xff; ++n)
            if (*n != except) p.board[*n] = YO(PC_KI);
    }
};

// Calls the two-pawn test directly with a move and its position. The pawns step sideways or
// diagonally, because a change of file is what can bring a second pawn onto a file.
TEST_F(RestrictTest, TwoPawnTestOfAQuietMove) {
    struct {
        const char* name;
        // Copied to scond_flags; without SC_R2F the same pair of pawns is allowed.
        uint32_t scond;
        std::vector<Placed> board;
        int pc, from, to;
        // -1 for a refused move, 0 for an allowed one. A pawn going from 56 to 46 meets its fellow
        // on 47 and is refused. Going from 54 to 43 is allowed in spite of that fellow, as the
        // pawn can promote on arrival.
        int expected;
    } cases[] = {
        {"second pawn on the file", SC_R2F, {{SQ(5, 6), HI(PC_FU)}, {SQ(4, 7), HI(PC_FU)}}, PC_FU, SQ(5, 6), SQ(4, 6), -1},
        {"rule not in force", 0, {{SQ(5, 6), HI(PC_FU)}, {SQ(4, 7), HI(PC_FU)}}, PC_FU, SQ(5, 6), SQ(4, 6), 0},
        {"into the promotion zone", SC_R2F, {{SQ(5, 4), HI(PC_FU)}, {SQ(4, 7), HI(PC_FU)}}, PC_FU, SQ(5, 4), SQ(4, 3), 0},
        {"only an enemy pawn there", SC_R2F, {{SQ(5, 6), HI(PC_FU)}, {SQ(4, 3), YO(PC_FU)}}, PC_FU, SQ(5, 6), SQ(4, 6), 0},
        {"not a pawn", SC_R2F, {{SQ(5, 6), HI(PC_GI)}, {SQ(4, 7), HI(PC_FU)}}, PC_GI, SQ(5, 6), SQ(4, 6), 0},
        {"defender pawn", SC_R2F, {{SQ(5, 4), YO(PC_FU)}, {SQ(4, 3), YO(PC_FU)}}, PC_FU, SQ(5, 4), SQ(4, 4), -1},
    };
    for (const auto& c : cases) {
        scond_flags = c.scond;
        PHASE p = position({});
        for (auto [sq, byte] : c.board) p.board[sq] = byte;
        MOVE mv = make(c.pc, c.from, c.to);
        // The side is read from the piece on the origin square, so the table needs no field for
        // it. The defender's pawn on 54 selects the defender's test.
        bool hi = p.board[c.from] & BB_HI;
        EXPECT_EQ(hi ? test_hi_two_pawn_move(&p, &mv) : test_yo_two_pawn_move(&p, &mv), c.expected) << c.name;
    }
}

// Checks the functions that look for one quiet move of a given kind. They return 1 and write the
// destination found into the move, or return 0 if there is none.
TEST_F(RestrictTest, QuietMoveMembers) {
    struct {
        const char* name;
        PieceMoveOp member;
        // The piece whose powers are used. The mover itself is a pawn in each case, so powers and
        // identity can be told apart.
        int eff_pc;
        std::vector<Placed> board;  // besides the mover on 55
        bool surrounded;            // the eight neighbours of 55 occupied
        int free_neighbour;         // ... except this one
        uint32_t scond;
        // The destination counts only when a move is expected; NOP fills the field otherwise.
        int expected, expected_to;
    } cases[] = {
        {"king powers, boxed in", has_hi_quiet_move_leap, PC_OU, {}, true, NOP, 0, 0, NOP},
        {"king powers, one free square", has_hi_quiet_move_leap, PC_OU, {}, true, SQ(4, 4), 0, 1, SQ(4, 4)},
        {"king powers, the free square makes two pawns", has_hi_quiet_move_leap, PC_OU, {{SQ(4, 8), HI(PC_FU)}},
         true, SQ(4, 4), SC_R2F, 0, NOP},
        {"rook powers, boxed in", has_hi_quiet_move_ride, PC_HI, {}, true, NOP, 0, 0, NOP},
        {"rook powers, one open line", has_hi_quiet_move_ride, PC_HI, {}, true, SQ(5, 4), 0, 1, SQ(5, 4)},
        {"grasshopper, no landing square", has_hi_quiet_move_grasshopper, PC_GRASS,
         {{SQ(5, 4), YO(PC_KI)}, {SQ(5, 3), YO(PC_KI)}}, false, NOP, 0, 0, NOP},
        {"grasshopper, a landing behind a hurdle", has_hi_quiet_move_grasshopper, PC_GRASS, {{SQ(5, 4), YO(PC_KI)}},
         false, NOP, 0, 1, SQ(5, 3)},
        {"equihopper, first landing taken, a later one free", has_hi_quiet_move_equihop, PC_NONSTOP,
         {{SQ(3, 3), YO(PC_KI)}, {SQ(1, 1), YO(PC_KI)}, {SQ(5, 4), YO(PC_KI)}}, false, NOP, 0, 1, SQ(5, 3)},
        {"equihopper, every landing taken", has_hi_quiet_move_equihop, PC_NONSTOP,
         {{SQ(3, 3), YO(PC_KI)}, {SQ(1, 1), YO(PC_KI)}, {SQ(5, 4), YO(PC_KI)}, {SQ(5, 3), YO(PC_KI)},
          {SQ(5, 1), YO(PC_KY)}},
         false, NOP, 0, 0, NOP},
        {"plain equihopper, line blocked before the hurdle", has_hi_quiet_move_equihop, PC_EQUI,
         {{SQ(5, 4), YO(PC_KI)}, {SQ(5, 3), YO(PC_KI)}}, false, NOP, 0, 0, NOP},
        {"non-stop equihopper over the same line", has_hi_quiet_move_equihop, PC_NONSTOP,
         {{SQ(5, 4), YO(PC_KI)}, {SQ(5, 3), YO(PC_KI)}}, false, NOP, 0, 1, SQ(5, 1)},
        {"no quiet kind", has_hi_quiet_move_none, PC_OU, {}, false, NOP, 0, 0, NOP},
    };
    for (const auto& c : cases) {
        scond_flags = c.scond;
        PHASE p = position({{SQ(5, 5), HI(PC_FU)}});
        // Done before the pieces of the case are placed, as it would overwrite those that stand
        // next to 55.
        if (c.surrounded) surround(p, SQ(5, 5), c.free_neighbour);
        for (auto [sq, byte] : c.board) p.board[sq] = byte;
        // The destination starts as NOP and is to be filled in by the member under test.
        MOVE mv = make(PC_FU, SQ(5, 5), NOP);
        // Movement follows this code while the two-pawn rule still looks at the moving pawn. With
        // king powers and 44 as the one free square, the pawn on 48 therefore rules the move out.
        mv.eff_pc = static_cast<uint8_t>(c.eff_pc);
        // An equihopper on 55 lands as far behind the hurdle as it stood before it: over 33 it
        // reaches 11, over 54 it reaches 53, over 53 it reaches 51. With 54 and 53 both occupied,
        // the plain kind cannot get past 54, but the non-stop kind passes it and lands on 51.
        EXPECT_EQ(c.member(&p, &mv), c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(mv.to, c.expected_to) << c.name;
        }
    }
}

// Gives the contact test a parent, a move and a finished child. The result is 1 when the moved
// piece has no neighbour and the move is therefore refused, 0 otherwise.
TEST_F(RestrictTest, KokoContact) {
    fcond_flags = FC_KOKO;
    struct {
        const char* name;
        std::vector<Placed> after;  // the position after the move of a silver to 44
        MOVE mv;
        int expected;
    } cases[] = {
        {"no neighbour", {{SQ(4, 4), HI(PC_GI)}}, make(PC_GI, SQ(4, 5), SQ(4, 4)), 1},
        {"a neighbour of either side", {{SQ(4, 4), HI(PC_GI)}, {SQ(3, 3), YO(PC_FU)}}, make(PC_GI, SQ(4, 5), SQ(4, 4)), 0},
        {"only square objects around", {{SQ(4, 4), HI(PC_GI)}, {SQ(3, 3), PC_PD}, {SQ(4, 3), PC_RK}},
         make(PC_GI, SQ(4, 5), SQ(4, 4)), 1},
    };
    for (const auto& c : cases) {
        PHASE parent = position({{SQ(4, 5), HI(PC_GI)}});
        // The child is filled in directly and not made from the parent, so a case can have any
        // surroundings. Square objects such as PC_PD and PC_RK do not count as neighbours.
        PHASE child = position({});
        for (auto [sq, byte] : c.after) child.board[sq] = byte;
        EXPECT_EQ(test_koko_contact(&parent, &c.mv, &child), c.expected) << c.name;
    }
    fcond_flags = 0;
    PHASE parent = position({}), alone = position({{SQ(4, 4), HI(PC_GI)}});
    MOVE mv = make(PC_GI, SQ(4, 5), SQ(4, 4));
    // The lone silver that was refused above passes once the rule is off.
    EXPECT_EQ(test_koko_contact(&parent, &mv, &alone), 0) << "rule not in force";

    // Under AntiCirce a reborn capturer needs contact on its rebirth square.
    fcond_flags = FC_KOKO | FC_ANTICIRCE;
    // The bishop captures on 33 and is reborn on 88. The destination in the move and the square
    // where the piece ends up differ, and contact is judged on the second.
    MOVE reborn = make(PC_KA, SQ(5, 5), SQ(3, 3), MV_RELOC);
    reborn.reloc = SQ(8, 8);
    PHASE near_capture = position({{SQ(8, 8), HI(PC_KA)}, {SQ(3, 4), HI(PC_FU)}});
    PHASE near_rebirth = position({{SQ(8, 8), HI(PC_KA)}, {SQ(8, 9), HI(PC_KY)}});
    // The pawn on 34 touches the capture square 33 but not 88, so the move is refused. In the next
    // position the lance on 89 touches the bishop on 88, and the move passes.
    EXPECT_EQ(test_koko_contact(&parent, &reborn, &near_capture), 1);
    EXPECT_EQ(test_koko_contact(&parent, &reborn, &near_rebirth), 0);
}

// The Imitator has to repeat the vector of the move with the powers of the moving piece. A copy
// that leaves the board, is blocked or is not a move of that piece refuses the whole move.
TEST_F(RestrictTest, ImitatorCopiesTheMove) {
    imitator_pc = PC_IMITATOR;
    struct {
        const char* name;
        std::vector<Placed> board;
        int imitator;
        MOVE mv;
        // Side of the mover, handed over through PF_HI_MOVING. It matters for pieces with a
        // direction: the step from 55 to 66 belongs to the defender's gold and not to the
        // attacker's.
        bool hi;
        // The Imitator's square after an allowed move; NOP in the refused cases, where it is not
        // compared.
        int expected, new_square;
    } cases[] = {
        {"pushed off the board", {{SQ(5, 9), HI(PC_HI)}}, SQ(1, 2), make(PC_HI, SQ(5, 9), SQ(5, 5)), true, 1, NOP},
        {"rook copy over a free line", {{SQ(5, 9), HI(PC_HI)}}, SQ(3, 3), make(PC_HI, SQ(5, 9), SQ(5, 7)), true, 0,
         SQ(3, 1)},
        {"rook copy blocked", {{SQ(5, 9), HI(PC_HI)}, {SQ(3, 2), YO(PC_FU)}}, SQ(3, 3),
         make(PC_HI, SQ(5, 9), SQ(5, 7)), true, 1, NOP},
        {"new square occupied", {{SQ(5, 9), HI(PC_HI)}, {SQ(3, 1), YO(PC_KY)}}, SQ(3, 3),
         make(PC_HI, SQ(5, 9), SQ(5, 7)), true, 1, NOP},
        {"the mover's square is free for the copy", {{SQ(3, 6), HI(PC_HI)}}, SQ(3, 7),
         make(PC_HI, SQ(3, 6), SQ(3, 3)), true, 0, SQ(3, 4)},
        {"gold step copied", {{SQ(5, 5), HI(PC_KI)}}, SQ(7, 7), make(PC_KI, SQ(5, 5), SQ(5, 4)), true, 0, SQ(7, 6)},
        {"defender gold copied with the defender's steps", {{SQ(5, 5), YO(PC_KI)}}, SQ(3, 3),
         make(PC_KI, SQ(5, 5), SQ(6, 6)), false, 0, SQ(4, 4)},
        {"the same step the attacker's gold lacks", {{SQ(5, 5), HI(PC_KI)}}, SQ(3, 3),
         make(PC_KI, SQ(5, 5), SQ(6, 6)), true, 1, NOP},
        {"grasshopper copy without a hurdle", {{SQ(5, 9), HI(PC_GRASS)}, {SQ(5, 8), YO(PC_FU)}}, SQ(3, 3),
         make(PC_GRASS, SQ(5, 9), SQ(5, 7)), true, 1, NOP},
        {"grasshopper copy over a hurdle", {{SQ(5, 9), HI(PC_GRASS)}, {SQ(5, 8), YO(PC_FU)}, {SQ(3, 2), YO(PC_FU)}},
         SQ(3, 3), make(PC_GRASS, SQ(5, 9), SQ(5, 7)), true, 0, SQ(3, 1)},
        {"hamster copy bouncing off a hurdle", {{SQ(5, 9), HI(PC_HAMSTER)}, {SQ(5, 6), YO(PC_FU)}, {SQ(3, 1), YO(PC_FU)}},
         SQ(3, 4), make(PC_HAMSTER, SQ(5, 9), SQ(5, 7)), true, 0, SQ(3, 2)},
        {"hamster copy with nothing to bounce off", {{SQ(5, 9), HI(PC_HAMSTER)}, {SQ(5, 6), YO(PC_FU)}},
         SQ(3, 4), make(PC_HAMSTER, SQ(5, 9), SQ(5, 7)), true, 1, NOP},
        {"hamster copy at the edge of the board", {{SQ(5, 9), HI(PC_HAMSTER)}, {SQ(5, 6), YO(PC_FU)}}, SQ(3, 3),
         make(PC_HAMSTER, SQ(5, 9), SQ(5, 7)), true, 1, NOP},
    };
    for (const auto& c : cases) {
        PHASE parent = position({});
        for (auto [sq, byte] : c.board) parent.board[sq] = byte;
        parent.imitator_pos = static_cast<uint8_t>(c.imitator);
        parent.phase_flags = c.hi ? PF_HI_MOVING : 0;
        // The child starts as a copy of the parent and the move is then carried out by hand, since
        // the test wants the board as it stands after the move.
        PHASE child = parent;
        // The destination is written before the origin is cleared, or the piece would be lost.
        child.board[c.mv.to] = child.board[c.mv.from];
        child.board[c.mv.from] = 0;
        child.imitator_pos = parent.imitator_pos;
        // The copy runs over the child's board, where the origin is already empty. A rook going
        // from 36 to 33 frees 36, so the Imitator on 37 can pass over it and stop on 34. On the
        // parent's board the rook would still block it.
        EXPECT_EQ(test_imitator_move(&parent, &c.mv, &child), c.expected) << c.name;
        if (c.expected == 0) {
            // An allowed move also stores the new square. For the hamster the vector is two ranks:
            // the copy from 34 runs up to the hurdle on 31 and bounces back to 32.
            EXPECT_EQ(child.imitator_pos, c.new_square) << c.name;
        }
    }

    PHASE p = position({});
    p.imitator_pos = SQ(5, 5);
    // Drops move no Imitator, so just the target square is tested: 55 is taken by the Imitator, 54
    // is not.
    MOVE onto = drop(PC_KI, SQ(5, 5)), beside = drop(PC_KI, SQ(5, 4));
    EXPECT_EQ(test_imitator_square(&p, &onto), 1);
    EXPECT_EQ(test_imitator_square(&p, &beside), 0);
    imitator_pc = 0xff;
    // The position still has 55 in imitator_pos, but with imitator_pc at 0xff that square no
    // longer blocks the drop.
    EXPECT_EQ(test_imitator_square(&p, &onto), 0) << "no Imitator in the problem";
}

// test_imitator_move also applies the K-Take&Make condition: a piece that takes a royal piece
// needs a further quiet step with the powers of that royal piece.
TEST_F(RestrictTest, KTakeMakeRoyalCapture) {
    fcond_flags = FC_K_TAKE_MAKE;
    // The king's search for a quiet step goes through these members, so the test sets them itself:
    // steps come from the leaper function and rides are ruled out.
    PIECE(PC_OU).has_hi_quiet_move_leaper = has_hi_quiet_move_leap;
    PIECE(PC_OU).has_hi_quiet_move_rider = has_hi_quiet_move_none;
    // An attacker knight takes the defender's king on 55 and must step on as a king.
    for (int free_square : {NOP, SQ(6, 4)}) {
        PHASE parent = position({{SQ(6, 7), HI(PC_KE)}, {SQ(5, 5), YO(PC_OU)}});
        // With NOP all neighbours of 55 are occupied and the capture is refused. With 64 left free
        // the knight has a king's step to it and the capture stands.
        surround(parent, SQ(5, 5), free_square);
        parent.phase_flags = PF_HI_MOVING;
        MOVE mv = make(PC_KE, SQ(6, 7), SQ(5, 5));
        PHASE child = parent;
        // The knight now stands where the king was, with its origin 67 empty; the onward step is
        // looked for from here.
        child.board[SQ(5, 5)] = HI(PC_KE);
        child.board[SQ(6, 7)] = 0;
        EXPECT_EQ(test_imitator_move(&parent, &mv, &child), free_square == NOP ? 1 : 0) << free_square;
    }
    // A capture of a non-royal piece is not restricted.
    PHASE parent = position({{SQ(6, 7), HI(PC_KE)}, {SQ(5, 5), YO(PC_KI)}});
    // Boxed in completely, so the result 0 below can only come from the captured gold not being
    // royal.
    surround(parent, SQ(5, 5));
    parent.phase_flags = PF_HI_MOVING;
    MOVE mv = make(PC_KE, SQ(6, 7), SQ(5, 5));
    PHASE child = parent;
    EXPECT_EQ(test_imitator_move(&parent, &mv, &child), 0);
}

// Covers the conditions judged from the parent alone, before a child exists. Each function call
// gets the position, its observation flags, the previous move and the new move; 1 means refused.
TEST_F(RestrictTest, MoveRestrictions) {
    // Brings a silver from 44 to 55, which is where the mover of the table stands. A move from 55
    // back to 44 is then its exact reversal.
    MOVE quiet_prev = make(PC_GI, SQ(4, 4), SQ(5, 5));
    MOVE capture_prev = quiet_prev;
    // After a capture, going back does not restore the earlier position, so All-in-Shogi lets it
    // pass. The promotion below is the second exception of this kind.
    capture_prev.cap = PC_FU;
    MOVE promote_prev = make(PC_GI, SQ(4, 4), SQ(5, 5), MV_PROMOTE);
    struct {
        const char* name;
        uint32_t fcond, scond;
        std::vector<Placed> board;  // besides the mover, a silver on 55
        // Patrol and Lortap read it in opposite senses: Patrol refuses a capture by a piece that
        // is not observed, Lortap by one that is. Quiet moves are left alone.
        bool observed;              // SQ_GUARDED on 55
        // Stored as the move that led to the position. The reversal rule compares its squares, and
        // the mimic rule compares the kind of piece it moved.
        MOVE prev;
        MOVE mv;
        int expected;
    } cases[] = {
        {"Patrol: capture by an unobserved piece", FC_PATROL, 0, {{SQ(5, 4), YO(PC_KI)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 1},
        {"Patrol: capture by an observed piece", FC_PATROL, 0, {{SQ(5, 4), YO(PC_KI)}}, true, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 0},
        {"Lortap: capture by an observed piece", FC_LORTAP, 0, {{SQ(5, 4), YO(PC_KI)}}, true, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 1},
        {"Lortap: capture by an unobserved piece", FC_LORTAP, 0, {{SQ(5, 4), YO(PC_KI)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 0},
        {"Lortap: quiet move of an observed piece", FC_LORTAP, 0, {}, true, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 0},
        {"Lortap does not make an indestructible piece capturable", FC_LORTAP, 0, {{SQ(5, 4), YO(PC_HARD)}}, false,
         empty_move, make(PC_GI, SQ(5, 5), SQ(5, 4)), 1},
        {"All-in-Shogi: onto a royal piece", FC_ALL_IN_SHOGI, 0, {{SQ(5, 4), YO(PC_OU)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 1},
        {"All-in-Shogi: onto a plain piece", FC_ALL_IN_SHOGI, 0, {{SQ(5, 4), YO(PC_KI)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 0},
        {"All-in-Shogi: undoing a quiet move", FC_ALL_IN_SHOGI, 0, {}, false, quiet_prev,
         make(PC_GI, SQ(5, 5), SQ(4, 4)), 1},
        {"All-in-Shogi: going back after a capture", FC_ALL_IN_SHOGI, 0, {}, false, capture_prev,
         make(PC_GI, SQ(5, 5), SQ(4, 4)), 0},
        {"All-in-Shogi: going back after a promotion", FC_ALL_IN_SHOGI, 0, {}, false, promote_prev,
         make(PC_GI, SQ(5, 5), SQ(4, 4)), 0},
        {"indestructible piece captured", 0, 0, {{SQ(5, 4), YO(PC_HARD)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 1},
        {"indestructible piece captured on the way", 0, 0, {{SQ(5, 4), YO(PC_HARD)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), 1},
        {"indestructible piece exchanged", FC_MESSIGNY, 0, {{SQ(5, 4), YO(PC_HARD)}}, false, empty_move,
         make(PC_GI, SQ(5, 5), SQ(5, 4), MV_SWAP), 0},
        {"null move of an indestructible piece", 0, 0, {{SQ(5, 5), HI(PC_HARD)}}, false, empty_move,
         make(PC_HARD, SQ(5, 5), SQ(5, 5)), 0},
        {"駒全マネ取禁: capture with the kind just moved", 0, SC_NO_MIMIC_CAPTURE, {{SQ(5, 4), YO(PC_KI)}}, false,
         quiet_prev, make(PC_GI, SQ(5, 5), SQ(5, 4)), 1},
        {"駒全マネ取禁: quiet move with the kind just moved", 0, SC_NO_MIMIC_CAPTURE, {}, false, quiet_prev,
         make(PC_GI, SQ(5, 5), SQ(5, 4)), 0},
        {"駒全マネ取禁: capture with another kind", 0, SC_NO_MIMIC_CAPTURE, {{SQ(5, 4), YO(PC_KI)}}, false,
         make(PC_KI, SQ(4, 4), SQ(3, 3)), make(PC_GI, SQ(5, 5), SQ(5, 4)), 0},
    };
    for (const auto& c : cases) {
        fcond_flags = c.fcond;
        scond_flags = c.scond;
        PHASE p = position({{SQ(5, 5), HI(PC_GI)}});
        // Placed after the silver, so a case may replace the mover; the null move does so with an
        // indestructible piece on 55. That move ends on its own square and must not count as a
        // capture of the piece.
        for (auto [sq, byte] : c.board) p.board[sq] = byte;
        // Set by hand, so whether the mover is observed depends on the case and not on which
        // pieces happen to stand around it.
        if (c.observed) p.sq_flags[SQ(5, 5)] = SQ_GUARDED;
        p.move = c.prev;
        // Indestructible pieces are refused as captures on the destination and on the way, with no
        // rule flag needed. An exchange under Messigny takes nothing off the board and is allowed.
        EXPECT_EQ(test_move_restrictions(&p, &c.mv), c.expected) << c.name;
    }
}

}  // namespace
