// Replay of recorded moves, retractions and move tests.
#include "moves/scan_fixture.h"

namespace {

// An origin of 0 stands for "no square", which is how the tables below tell a drop from a move on
// the board.
MOVE drop(int pc, int to) { return square_move(pc, 0, to); }

// Empty on purpose: it gives the plain tests a suite name of their own and serves as the common
// base to which the parameterised classes add WithParamInterface.
class Replay : public ScanModel {};

// ---- replay against the child chain ----

struct ChainCase {
    const char* name;
    // Picks the attacker's or the defender's pair of functions, one to make the move and one to
    // replay it.
    Side side;
    // Holds only squares, piece and promotion. What the move captures is not given here, so the
    // replay takes the move from the made child instead.
    MOVE mv;
};
PRINTS_BY_NAME(ChainCase)

const Pieces chain_parent = {{59, hi(PC_OU)}, {51, yo(PC_OU)}, {55, hi(PC_HI)}, {53, yo(PC_FU)},
                             {24, hi(PC_FU)}, {77, hi(PC_KE)}, {33, yo(PC_KI)}};

class ReplayChain : public Replay, public ::testing::WithParamInterface<ChainCase> {};

// Makes a move with the child chain, replays the move recorded in that child from the same parent,
// and demands that the two positions agree byte for byte.
TEST_P(ReplayChain, SameAsTheChildMake) {
    const ChainCase& c = GetParam();
    // The second argument of position is the defender's hand and the third the attacker's. So the
    // defender can drop the silver and the attacker the gold, as the two drop cases need.
    PHASE parent = position(chain_parent, {{PC_GI, 1}}, {{PC_KI, 1}});
    parent.depth = 2;
    // The parameter is const and the make functions take a pointer to a move they may change, so
    // they get a copy.
    MOVE mv = c.mv;
    PHASE made, replayed;
    // The two children start from different fill patterns. A byte that one of the functions leaves
    // unwritten then differs in the comparison, instead of matching by chance.
    std::memset(&made, 0xa5, sizeof made);
    std::memset(&replayed, 0x5a, sizeof replayed);
    int r = c.side == Side::Hi ? make_hi_move(&parent, &mv, &made) : make_yo_move(&parent, &mv, &made);
    ASSERT_EQ(r, 0);
    // The replay delivers an analysed position, so the made child has to be analysed too before
    // the two can be equal.
    analyze(made);
    // Replays made.move and not c.mv, because the recorded move carries the outcome. For "rook
    // takes" the table gives just 55 to 53, while a replay also wants the pawn as the captured
    // piece.
    r = c.side == Side::Hi ? apply_hi_move_board(&parent, &made.move, &replayed)
                           : apply_yo_move_board(&parent, &made.move, &replayed);
    ASSERT_EQ(r, 0);
    // Compares the whole structure, so a new field in PHASE, and padding as well, falls under this
    // test without a change here. Both functions must leave every byte in the same state.
    EXPECT_EQ(std::memcmp(&made, &replayed, sizeof(PHASE)), 0);
}

// All cases start from chain_parent, so their squares depend on it: 45 is empty for the drops, 53
// and 24 hold the pawns to be taken, and 33 holds the defender's gold. Moving a piece in that
// position can change what a case tests.
const ChainCase chain_cases[] = {
    {"drop", Side::Hi, drop(PC_KI, 45)},
    {"quiet rook", Side::Hi, square_move(PC_HI, 55, 56)},
    {"rook takes", Side::Hi, square_move(PC_HI, 55, 53)},
    {"rook takes and promotes", Side::Hi, square_move(PC_HI, 55, 53, MV_PROMOTE)},
    {"pawn promotes", Side::Hi, square_move(PC_FU, 24, 23, MV_PROMOTE)},
    {"knight", Side::Hi, square_move(PC_KE, 77, 65)},
    {"defender drop", Side::Yo, drop(PC_GI, 45)},
    {"defender gold takes", Side::Yo, square_move(PC_KI, 33, 24)},
    {"defender king", Side::Yo, square_move(PC_OU, 51, 41)},
};

INSTANTIATE_TEST_SUITE_P(Plain, ReplayChain, ::testing::ValuesIn(chain_cases), CaseName());

// ---- replay under every capture rule, against the board it must give ----

struct RuleCase {
    const char* name;
    // Goes into fcond_flags before the positions are built and the move is replayed; 0 means no
    // special capture rule.
    uint32_t fcond;
    Pieces parent;
    MOVE mv;  // as the child chain records it
    Pieces expected;
    Hand hi_hand, yo_hand;  // expected hands (both start empty but for a gold of the attacker)
};
PRINTS_BY_NAME(RuleCase)

MOVE outcome(MOVE mv, int cap, int reloc = 0, uint16_t more = 0, int via = 0, int via_cap = 0xff) {
    // The captured piece is named by its code before capture, promotion included. A dragon taken
    // is PC_RY here, even though it reaches the hand or its rebirth square as a rook.
    mv.cap = static_cast<uint8_t>(cap);
    // Square and flag are set together, since the replay refuses a move with MV_RELOC but no
    // square. With reloc 55 the move gets sq(55) and the flag; with 0 it gets neither.
    if (reloc) mv.reloc = static_cast<uint8_t>(sq(reloc)), mv.flag |= MV_RELOC;
    if (via) mv.via = static_cast<uint8_t>(sq(via));
    // Written even when there is no capture on the way, so that the default 0xff stands for
    // "nothing taken" and does not depend on what the move held before.
    mv.via_cap = static_cast<uint8_t>(via_cap);
    // Added with OR, so a promotion already set by square_move survives beside MV_TURN.
    mv.flag |= more;
    return mv;
}

// The defender's king on 51 is relied on by the check of yo_ou_pos in the rule test.
const Pieces kings = {{59, hi(PC_OU)}, {51, yo(PC_OU)}};
// Takes its argument by value, so it can append the kings to the caller's list without touching
// it. The tables call it while they are being initialised, so kings has to stay defined above
// them.
Pieces with_kings(Pieces p) {
    p.insert(p.end(), kings.begin(), kings.end());
    return p;
}

// The attacker starts with one gold, which explains the hands: taking a gold gives 2, taking a
// pawn gives one gold and one pawn, and a piece placed or reborn on the board leaves the single
// gold. In the first Circe case the dragon from 54 comes back as a rook on 82, while with 82
// occupied the rook goes to hand. In the all-in case the defender's gold takes the attacker's
// pawn, so the pawn lands in the defender's hand although the attacker made the move.
const RuleCase rule_cases[] = {
    {"rifle: the capturer stays", FC_RIFLE, with_kings({{55, hi(PC_HI)}, {53, yo(PC_KI)}}),
     outcome(square_move(PC_HI, 55, 53), PC_KI, 55), with_kings({{55, hi(PC_HI)}}), {{PC_KI, 2}}, {}},
    {"rifle: promotes where it stands", FC_RIFLE, with_kings({{55, hi(PC_HI)}, {53, yo(PC_KI)}}),
     outcome(square_move(PC_HI, 55, 53, MV_PROMOTE), PC_KI, 55), with_kings({{55, hi(PC_RY)}}), {{PC_KI, 2}}, {}},
    {"rifle: quiet move", FC_RIFLE, with_kings({{55, hi(PC_HI)}}), square_move(PC_HI, 55, 54),
     with_kings({{54, hi(PC_HI)}}), {{PC_KI, 1}}, {}},
    {"pwc: the captured piece takes the capturer's square", FC_PWC,
     with_kings({{55, hi(PC_HI)}, {53, yo(PC_NG)}}), outcome(square_move(PC_HI, 55, 53), PC_NG, 55),
     with_kings({{55, yo(PC_NG)}, {53, hi(PC_HI)}}), {{PC_KI, 1}}, {}},
    {"pwc: without placement the piece goes to hand", FC_PWC, with_kings({{55, hi(PC_HI)}, {53, yo(PC_KI)}}),
     outcome(square_move(PC_HI, 55, 53), PC_KI), with_kings({{53, hi(PC_HI)}}), {{PC_KI, 2}}, {}},
    {"circe: reborn unpromoted in its camp", FC_CIRCE, with_kings({{55, hi(PC_HI)}, {54, yo(PC_RY)}}),
     outcome(square_move(PC_HI, 55, 54), PC_RY, 82), with_kings({{54, hi(PC_HI)}, {82, yo(PC_HI)}}),
     {{PC_KI, 1}}, {}},
    {"circe: no room, to hand", FC_CIRCE, with_kings({{55, hi(PC_HI)}, {54, yo(PC_RY)}, {82, yo(PC_KI)}}),
     outcome(square_move(PC_HI, 55, 54), PC_RY), with_kings({{54, hi(PC_HI)}, {82, yo(PC_KI)}}),
     {{PC_KI, 1}, {PC_HI, 1}}, {}},
    {"anticirce: the capturer is reborn", FC_ANTICIRCE, with_kings({{33, hi(PC_KA)}, {22, yo(PC_KI)}}),
     outcome(square_move(PC_KA, 33, 22, MV_PROMOTE), PC_KI, 88), with_kings({{88, hi(PC_UM)}}), {{PC_KI, 2}}, {}},
    {"anticirce: no rebirth", FC_ANTICIRCE, with_kings({{33, hi(PC_KA)}, {22, yo(PC_KI)}, {88, hi(PC_KY)}}),
     outcome(square_move(PC_KA, 33, 22), PC_KI), with_kings({{22, hi(PC_KA)}, {88, hi(PC_KY)}}), {{PC_KI, 2}}, {}},
    {"andernach: the capturer changes side", FC_ANDERNACH, with_kings({{44, hi(PC_GI)}, {43, yo(PC_FU)}}),
     outcome(square_move(PC_GI, 44, 43), PC_FU, 0, MV_TURN), with_kings({{43, yo(PC_GI)}}),
     {{PC_KI, 1}, {PC_FU, 1}}, {}},
    {"andernach: promoted and turned", FC_ANDERNACH, with_kings({{44, hi(PC_GI)}, {33, yo(PC_FU)}}),
     outcome(square_move(PC_GI, 44, 33, MV_PROMOTE), PC_FU, 0, MV_TURN), with_kings({{33, yo(PC_NG)}}),
     {{PC_KI, 1}, {PC_FU, 1}}, {}},
    {"messigny: exchange", FC_MESSIGNY, with_kings({{45, hi(PC_KI)}, {35, yo(PC_KI)}}),
     square_move(PC_KI, 45, 35, MV_SWAP), with_kings({{35, hi(PC_KI)}, {45, yo(PC_KI)}}), {{PC_KI, 1}}, {}},
    {"capture on the way", 0, with_kings({{55, hi(PC_HI)}, {53, yo(PC_FU)}}),
     outcome(square_move(PC_HI, 55, 52), 0xff, 0, 0, 53, PC_FU), with_kings({{52, hi(PC_HI)}}),
     {{PC_KI, 1}, {PC_FU, 1}}, {}},
    {"all-in: a defender piece moved by the attacker", FC_ALL_IN_SHOGI,
     with_kings({{33, yo(PC_KI)}, {24, hi(PC_FU)}}), outcome(square_move(PC_KI, 33, 24, MV_OTHER_SIDE), PC_FU),
     with_kings({{24, yo(PC_KI)}}), {{PC_KI, 1}}, {{PC_FU, 1}}},
};

class ReplayRule : public Replay, public ::testing::WithParamInterface<RuleCase> {};

// Replays an attacker's move whose outcome is written out in full, then compares board and hands
// with a position built independently from the expected pieces.
TEST_P(ReplayRule, Board) {
    const RuleCase& c = GetParam();
    fcond_flags = c.fcond;
    PHASE parent = position(c.parent, {}, {{PC_KI, 1}});
    PHASE child;
    ASSERT_EQ(apply_hi_move_board(&parent, &c.mv, &child), 0);
    // The hands are passed with the defender's first, the reverse of their order in RuleCase.
    PHASE expected = position(c.expected, c.yo_hand, c.hi_hand);
    // Board and hands are compared one by one, because the expected position is set up directly
    // and has no move or depth of a child to match.
    EXPECT_EQ(std::memcmp(child.board, expected.board, BOARD_SIZE), 0);
    EXPECT_EQ(std::memcmp(child.hi_hand, expected.hi_hand, sizeof child.hi_hand), 0);
    EXPECT_EQ(std::memcmp(child.yo_hand, expected.yo_hand, sizeof child.yo_hand), 0);
    EXPECT_EQ(child.depth, parent.depth + 1);
    // The replay must store the move as it was given, outcome fields included, so that the child
    // can be replayed from again.
    EXPECT_TRUE(moves_equal(child.move, c.mv));
    EXPECT_EQ(child.phase_flags, phase_flags_init | PF_YO_TO_MOVE);
    // Holds for every rule case, since none of them moves or takes the king on 51.
    EXPECT_EQ(child.yo_ou_pos, sq(51));  // analysed
}

INSTANTIATE_TEST_SUITE_P(Rules, ReplayRule, ::testing::ValuesIn(rule_cases), CaseName());

// Replays from one parent three times: a drop, a knight move with the Imitator in play, and the
// same knight move without it. The parent is not changed by a replay, so the results do not build
// on each other.
TEST_F(Replay, NeutralDropAndImitator) {
    // With this attribute the dropped gold must carry BB_NEUTRAL in place of the attacker's side
    // bit.
    PIECE(PC_KI).attr |= B_PA_NEUTRAL;
    imitator_pc = PC_F1;
    PHASE parent = position(with_kings({{77, hi(PC_KE)}}), {}, {{PC_KI, 1}});
    parent.imitator_pos = static_cast<uint8_t>(sq(55));
    PHASE child;
    MOVE d = drop(PC_KI, 45);
    ASSERT_EQ(apply_hi_move_board(&parent, &d, &child), 0);
    EXPECT_EQ(child.board[sq(45)], BB_NEUTRAL | PC_KI);
    // A drop has no origin and so no vector to copy; the Imitator stays on 55.
    EXPECT_EQ(child.imitator_pos, sq(55));
    MOVE m = square_move(PC_KE, 77, 65);
    ASSERT_EQ(apply_hi_move_board(&parent, &m, &child), 0);
    // The knight goes from 77 to 65, one file and two ranks down in number. The same step takes
    // the Imitator from 55 to 43.
    EXPECT_EQ(child.imitator_pos, sq(43));
    // With 0xff the problem has no Imitator. The child must then get NOP, although the parent
    // still has a square in imitator_pos.
    imitator_pc = 0xff;
    ASSERT_EQ(apply_hi_move_board(&parent, &m, &child), 0);
    EXPECT_EQ(child.imitator_pos, NOP);
}

// Follows a chameleon through a drop, a move and a capture. On the board it has the code of its
// current member, while in hand all members are counted under chameleon_pc.
TEST_F(Replay, ChameleonSteps) {
    // A ring of two members, counted in hand under their representative.
    ASSERT_EQ(define_fairy_piece("F1=CX", "F1=CX", 1), 0);
    ASSERT_EQ(define_chameleons("CX1{=KI>GI},CX2{=GI>KI}", "CX1{=KI>GI},CX2{=GI>KI}"), 0);
    ASSERT_EQ(chameleon_pc, PC_F1);
    ASSERT_EQ(PIECE(PC_CX1).next_pc, PC_CX2);
    rebind();
    // The one chameleon in hand is entered under PC_F1, not under CX1 or CX2.
    PHASE parent = position(with_kings({{55, hi(PC_CX1)}, {65, hi(PC_HI)}, {63, yo(PC_CX2)}}), {}, {{PC_F1, 1}});
    PHASE child;
    MOVE d = drop(PC_CX2, 45);
    ASSERT_EQ(apply_hi_move_board(&parent, &d, &child), 0);
    // A drop does not step the ring: CX2 is dropped and CX2 stands on 45. The piece is still paid
    // for from the count of PC_F1, which falls from 1 to 0.
    EXPECT_EQ(child.board[sq(45)], hi(PC_CX2));
    EXPECT_EQ(child.hi_hand[PC_F1], 0);
    EXPECT_EQ(child.hi_hand[PC_CX2], 0);
    MOVE m = square_move(PC_CX1, 55, 54);
    ASSERT_EQ(apply_hi_move_board(&parent, &m, &child), 0);
    // A move does step the ring, so CX1 leaves 55 and arrives on 54 as CX2.
    EXPECT_EQ(child.board[sq(54)], hi(PC_CX2));
    MOVE take = outcome(square_move(PC_HI, 65, 63), PC_CX2);
    ASSERT_EQ(apply_hi_move_board(&parent, &take, &child), 0);
    // The captured CX2 is added to the chameleon already held, 1 + 1 = 2. The earlier drop does
    // not count, as it was played from the same parent into another child.
    EXPECT_EQ(child.hi_hand[PC_F1], 2);
    EXPECT_EQ(child.hi_hand[PC_CX2], 0);
    // The definitions are taken back in the reverse order of their making, because the chameleon
    // ring is built on the fairy piece.
    undefine_chameleons();
    undefine_fairy_piece(1);
}

TEST_F(Replay, ImitatorFollowsTheMoveVector) {
    imitator_pc = PC_F1;
    PHASE parent = position(with_kings({{77, hi(PC_FU)}}));
    parent.imitator_pos = static_cast<uint8_t>(sq(55));
    PHASE child;
    MOVE m = square_move(PC_FU, 77, 76);
    ASSERT_EQ(apply_hi_move_board(&parent, &m, &child), 0);
    // The pawn's step from 77 to 76 changes the rank by one and leaves the file, so 55 becomes 54.
    EXPECT_EQ(child.imitator_pos, sq(54));
}

// ---- a recorded move that does not fit its parent is refused ----

struct BadMove {
    const char* name;
    // May change the move, the parent or both. Some faults lie in the position, such as a ply that
    // is too high, and cannot be expressed in the move alone.
    void (*spoil)(MOVE&, PHASE&);
};
PRINTS_BY_NAME(BadMove)

const BadMove bad_moves[] = {
    {"destination off the board", [](MOVE& m, PHASE&) { m.to = NOP; }},
    {"destination far off", [](MOVE& m, PHASE&) { m.to = 200; }},
    {"origin off the board", [](MOVE& m, PHASE&) { m.from = 90; }},
    {"code without a piece", [](MOVE& m, PHASE&) { m.pc = 60; }},
    {"undefined code", [](MOVE& m, PHASE&) { m.pc = 25; }},
    {"origin holds another code", [](MOVE& m, PHASE&) { m.pc = PC_KI; }},
    {"origin holds the other side's piece", [](MOVE& m, PHASE&) { m.from = static_cast<uint8_t>(sq(53)); }},
    {"capture of a piece that is not there", [](MOVE& m, PHASE&) { m.cap = PC_KI; }},
    {"capture code out of range", [](MOVE& m, PHASE& p) { m.to = static_cast<uint8_t>(sq(53)), m.cap = 0x3f, p.board[sq(53)] = 0x7f; }},
    {"on-the-way square off the board", [](MOVE& m, PHASE&) { m.via = 100, m.via_cap = PC_FU; }},
    {"on-the-way capture without a square", [](MOVE& m, PHASE&) { m.via_cap = PC_FU; }},
    {"rebirth square missing", [](MOVE& m, PHASE&) { m.flag |= MV_RELOC; }},
    {"drop of a piece not in hand", [](MOVE& m, PHASE&) { m = drop(PC_GI, 45); }},
    {"drop onto a piece", [](MOVE& m, PHASE&) { m = drop(PC_KI, 53); }},
    {"drop of an unholdable code", [](MOVE& m, PHASE&) { m = drop(PC_RY, 45); }},
    {"ply beyond the per-ply areas", [](MOVE&, PHASE& p) { p.depth = 38; }},
};

class ReplayRefusal : public Replay, public ::testing::WithParamInterface<BadMove> {};

// First replays the unspoiled move and demands success, then spoils it and demands -1. The refusal
// can thus be put down to the one change and not to a faulty starting position.
TEST_P(ReplayRefusal, Refused) {
    // The bad moves count on this setup: a pawn on 53 to collide with, and a gold but no silver in
    // hand, so that dropping a silver fails for want of the piece.
    PHASE parent = position(with_kings({{55, hi(PC_HI)}, {53, yo(PC_FU)}}), {}, {{PC_KI, 1}});
    MOVE mv = square_move(PC_HI, 55, 54);
    PHASE child;
    ASSERT_EQ(apply_hi_move_board(&parent, &mv, &child), 0);
    GetParam().spoil(mv, parent);
    EXPECT_EQ(apply_hi_move_board(&parent, &mv, &child), -1);
}

INSTANTIATE_TEST_SUITE_P(Moves, ReplayRefusal, ::testing::ValuesIn(bad_moves), CaseName());

// The accepted side of the limit: depth 37 gives a child at ply 38, the last of 39 entries. The
// refused case with depth 38 would need ply 39.
TEST_F(Replay, LastPlyOfTheAreasIsAccepted) {
    PHASE parent = position(with_kings({{55, hi(PC_HI)}}));
    parent.depth = 37;  // move_limit 9: 39 entries, the child at ply 38
    MOVE mv = square_move(PC_HI, 55, 54);
    PHASE child;
    EXPECT_EQ(apply_hi_move_board(&parent, &mv, &child), 0);
}

// ---- retractions ----

struct RetractionCase {
    const char* name;
    Side side;
    // Rule flags in force for the retraction; they decide where the mover stands now and whether
    // the captured piece comes out of the hand.
    uint32_t fcond;
    Pieces parent;
    Hand hi_hand;
    MOVE mv;
    // 0 if the retraction is possible, -1 if it must be refused. With -1 the two expected fields
    // below are not looked at and stay empty in the table.
    int result;
    Pieces expected;
    Hand expected_hi_hand;
};
PRINTS_BY_NAME(RetractionCase)

MOVE retraction(int pc, int from, int to, int cap = 0xff, int reloc = 0) {
    // Squares are those of the forward move: the piece is put back on from. The code is the one it
    // had before the move, so PC_KE with a promoted knight on the board also takes back the
    // promotion.
    MOVE mv = square_move(pc, from, to);
    mv.cap = static_cast<uint8_t>(cap);
    if (reloc) mv.reloc = static_cast<uint8_t>(sq(reloc)), mv.flag |= MV_RELOC;
    return mv;
}

// An un-captured piece comes out of the hand in its unpromoted form: restoring a promoted silver
// on 53 uses up the silver held and keeps the gold. Under PWC the piece comes back from 55, so the
// hand stays at one gold. In the AntiCirce pawn case the pawn on 37 has to be lifted before file 3
// is searched for a second pawn, or its own return to 34 would be refused. The refused cases fail
// on a knight put back on 11 and on two pawns of one side on a file.
const RetractionCase retraction_cases[] = {
    {"un-drop", Side::Hi, 0, with_kings({{45, hi(PC_KI)}}), {}, retraction(PC_KI, 0, 45), 0, kings,
     {{PC_KI, 1}}},
    {"plain", Side::Hi, 0, with_kings({{44, hi(PC_KI)}}), {}, retraction(PC_KI, 45, 44), 0,
     with_kings({{45, hi(PC_KI)}}), {}},
    {"un-capture", Side::Hi, 0, with_kings({{53, hi(PC_HI)}}), {{PC_KI, 1}}, retraction(PC_HI, 55, 53, PC_KI), 0,
     with_kings({{55, hi(PC_HI)}, {53, yo(PC_KI)}}), {}},
    {"un-capture of a promoted piece", Side::Hi, 0, with_kings({{53, hi(PC_HI)}}), {{PC_KI, 1}, {PC_GI, 1}},
     retraction(PC_HI, 55, 53, PC_NG), 0, with_kings({{55, hi(PC_HI)}, {53, yo(PC_NG)}}), {{PC_KI, 1}}},
    {"anticirce: the rebirth square is emptied", Side::Hi, FC_ANTICIRCE, with_kings({{88, hi(PC_KA)}}), {{PC_KI, 1}},
     retraction(PC_KA, 33, 22, PC_KI, 88), 0, with_kings({{33, hi(PC_KA)}, {22, yo(PC_KI)}}), {}},
    {"anticirce: reborn on its own square", Side::Hi, FC_ANTICIRCE, with_kings({{33, hi(PC_KA)}}), {{PC_KI, 1}},
     retraction(PC_KA, 33, 22, PC_KI, 33), 0, with_kings({{33, hi(PC_KA)}, {22, yo(PC_KI)}}), {}},
    {"anticirce: a reborn pawn is no second pawn of its own file", Side::Hi, FC_ANTICIRCE,
     with_kings({{37, hi(PC_FU)}}), {{PC_KI, 1}}, retraction(PC_FU, 34, 33, PC_KI, 37), 0,
     with_kings({{34, hi(PC_FU)}, {33, yo(PC_KI)}}), {}},
    {"pwc: the placed piece goes back, the hand stays", Side::Hi, FC_PWC,
     with_kings({{53, hi(PC_HI)}, {55, yo(PC_KI)}}), {{PC_KI, 1}}, retraction(PC_HI, 55, 53, PC_KI, 55), 0,
     with_kings({{55, hi(PC_HI)}, {53, yo(PC_KI)}}), {{PC_KI, 1}}},
    {"mover put back on a dead square", Side::Hi, 0, with_kings({{23, hi(PC_NK)}}), {},
     retraction(PC_KE, 11, 23), -1, {}, {}},
    {"mover put back where it can stand", Side::Hi, 0, with_kings({{23, hi(PC_NK)}}), {}, retraction(PC_KE, 35, 23),
     0, with_kings({{35, hi(PC_KE)}}), {}},
    {"mover put back beside a pawn of its side", Side::Hi, 0, with_kings({{34, hi(PC_TO)}, {37, hi(PC_FU)}}), {},
     retraction(PC_FU, 35, 34), -1, {}, {}},
    {"restored pawn beside a pawn of its side", Side::Hi, 0, with_kings({{43, hi(PC_KI)}, {47, yo(PC_FU)}}),
     {{PC_FU, 1}}, retraction(PC_KI, 44, 43, PC_FU), -1, {}, {}},
    {"defender un-capture", Side::Yo, 0, with_kings({{57, yo(PC_HI)}}), {}, retraction(PC_HI, 52, 57, PC_KI), 0,
     with_kings({{52, yo(PC_HI)}, {57, hi(PC_KI)}}), {}},
};

class Retraction : public Replay, public ::testing::WithParamInterface<RetractionCase> {};

TEST_P(Retraction, PositionBefore) {
    const RetractionCase& c = GetParam();
    fcond_flags = c.fcond;
    Hand yo_hand;
    // The defender un-captures a gold, which has to be in its hand to be put back on the board.
    if (c.side == Side::Yo) yo_hand = {{PC_KI, 1}};
    PHASE parent = position(c.parent, yo_hand, c.hi_hand);
    MOVE mv = c.mv;
    PHASE child;
    uint64_t count = made_move_count;
    int r = c.side == Side::Hi ? unmake_hi_move(&parent, &mv, &child) : unmake_yo_move(&parent, &mv, &child);
    // Checked ahead of the result, so it also covers refusals: a retraction that returns -1 is
    // counted like any other.
    EXPECT_EQ(made_move_count, count + 1);
    ASSERT_EQ(r, c.result);
    // A refused retraction leaves no position worth comparing.
    if (r) return;
    PHASE expected = position(c.expected, {}, c.expected_hi_hand);
    EXPECT_EQ(std::memcmp(child.board, expected.board, BOARD_SIZE), 0);
    EXPECT_EQ(std::memcmp(child.hi_hand, expected.hi_hand, sizeof child.hi_hand), 0);
    if (c.side == Side::Yo) {
        // The gold held at the start has gone back to 57. The attacker's cases do not look at the
        // defender's hand.
        EXPECT_EQ(child.yo_hand[PC_KI], 0);
    }
    EXPECT_EQ(child.depth, parent.depth + 1);
    // PF_RETRO marks the child in both cases, and a retraction by the defender sets PF_YO_TO_MOVE
    // as well.
    uint8_t flags = c.side == Side::Hi ? PF_RETRO : PF_RETRO | PF_YO_TO_MOVE;
    EXPECT_EQ(child.phase_flags, phase_flags_init | flags);
    EXPECT_EQ(child.imitator_pos, NOP);
}

INSTANTIATE_TEST_SUITE_P(Moves, Retraction, ::testing::ValuesIn(retraction_cases), CaseName());

TEST_F(Replay, NeutralPiecesRestoredWithBothSides) {
    PIECE(PC_KI).attr |= B_PA_NEUTRAL;
    PHASE parent = position(with_kings({{53, BB_NEUTRAL | PC_KI}}), {}, {{PC_KI, 1}});
    MOVE mv = retraction(PC_KI, 54, 53, PC_KI);
    PHASE child;
    ASSERT_EQ(unmake_hi_move(&parent, &mv, &child), 0);
    // Both the mover on 54 and the piece restored on 53 must come back neutral. For an ordinary
    // gold the restored piece would get the defender's side instead.
    EXPECT_EQ(child.board[sq(54)], BB_NEUTRAL | PC_KI);
    EXPECT_EQ(child.board[sq(53)], BB_NEUTRAL | PC_KI);
}

// ---- move tests ----

struct MoveTestCase {
    const char* name;
    Side side;
    // Squares in two-digit form, with from 0 for a drop.
    int pc, from, to;
    // Result of the full test. The variant ending in _none has no such field, because it must
    // return 0 for every case.
    int expected;
};
PRINTS_BY_NAME(MoveTestCase)

const MoveTestCase move_test_cases[] = {
    {"knight to the last rank only promoted", Side::Hi, PC_KE, 33, 21, 0},
    {"knight inside the board", Side::Hi, PC_KE, 45, 33, 0},
    {"knight drop on the last rank", Side::Hi, PC_KE, 0, 21, -1},
    {"gold", Side::Hi, PC_KI, 45, 44, 0},
    {"defender knight to its last rank", Side::Yo, PC_KE, 77, 89, 0},
    {"defender knight drop on its last rank", Side::Yo, PC_KE, 0, 89, -1},
};

class MoveTest : public Replay, public ::testing::WithParamInterface<MoveTestCase> {};

// Runs each case through the test that knows about squares where a piece would be stuck, and
// through the one without restrictions.
TEST_P(MoveTest, CanBeMade) {
    const MoveTestCase& c = GetParam();
    Pieces pieces = kings;
    // A drop puts no piece on the board; the knight in hand is given in every case and matters
    // just for the drops.
    if (c.from) pieces.push_back({c.from, c.side == Side::Hi ? hi(c.pc) : yo(c.pc)});
    Hand hand = {{PC_KE, 1}};
    PHASE p = c.side == Side::Hi ? position(pieces, {}, hand) : position(pieces, hand);
    int from = c.from ? sq(c.from) : NOP;
    auto test = c.side == Side::Hi ? &test_hi_move : &test_yo_move;
    auto none = c.side == Side::Hi ? &test_hi_move_none : &test_yo_move_none;
    // A knight moving from 33 to 21 passes because it can promote there, while a knight dropped on
    // 21 cannot and gets -1. For the defender the same holds on 89.
    EXPECT_EQ(test(&p, c.pc, c.pc, from, sq(c.to), NOP), c.expected);
    EXPECT_EQ(none(&p, c.pc, c.pc, from, sq(c.to), NOP), 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTest, ::testing::ValuesIn(move_test_cases), CaseName());

TEST_F(Replay, MoveTestUnderNoPromotion) {
    PIECE_INFO& ke = PIECE(PC_KE);
    // Takes away the right to promote, which was all that made 33 to 21 possible for the knight in
    // the table above. The same move must now give -1.
    ke.attr = (ke.attr & ~B_PA_PROMOTABLE) | B_PA_PROMOTE_LIMITED;
    PHASE p = position(with_kings({{33, hi(PC_KE)}}));
    EXPECT_EQ(test_hi_move(&p, PC_KE, PC_KE, sq(33), sq(21), NOP), -1);
}

}  // namespace
