// Gives-check tests per movement kind.
#include "moves/analysis_fixture.h"

namespace {

// A board byte is a side bit combined with a piece code. The fairy cases all use F1, whose
// movement is set anew for each case.
constexpr uint8_t K = BB_YO | PC_OU;
constexpr uint8_t HK = BB_HI | PC_OU;
constexpr uint8_t F = BB_HI | PC_F1;

// The square is in two-digit notation and is converted when the piece is placed. The byte must
// already carry its side; Pyramids, Rocks and Pits are given as bare codes with no side bit.
struct Placed {
    int square;
    uint8_t byte;
};

struct MoveTestCall {
    int calls, pc, eff_pc, from, to, via;
};
MoveTestCall seen;
int refused_calls = 0;  // the move test refuses its first calls
// Keeps only the arguments of the latest call, while the count runs on until seen is cleared. The
// count is raised before the comparison, so with refused_calls = 1 call 1 returns -1 and call 2
// returns 0.
int move_test(PHASE*, int pc, int eff_pc, int from, int to, int via) {
    seen = {seen.calls + 1, pc, eff_pc, from, to, via};
    return seen.calls <= refused_calls ? -1 : 0;
}

}  // namespace

// Each test builds a bare position, calls one gives-check function directly and reads its result,
// the check bits in chk and what the recording move test was asked. That recorder is file-level
// state, so seen and refused_calls have to be set before each measured call.
class GivesCheck : public AnalysisModel {
protected:
    // One recorder fills the slots of both sides, so attacker and defender cases are checked
    // alike.
    void SetUp() override {
        AnalysisModel::SetUp();
        dispatch.op_test_hi_move = dispatch.op_test_yo_move = move_test;
        seen = {};
        refused_calls = 0;
    }

    // The old definition is dropped first, so F1 never keeps the movement of the previous case; a
    // null def leaves it undefined.
    void use_fairy(const char* def) {
        undefine_fairy_piece(1);
        if (def) define_quietly(def);
    }

    // Both boards get the same byte, so a piece's own code and its effective code agree. If a
    // square is listed twice, the later entry wins.
    static PHASE at(const std::vector<Placed>& pieces) {
        PHASE p = position({});
        for (auto [s, b] : pieces) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        return p;
    }
};

// Every kind finds its check; when checks need a move a refused capture is no
// check, except for the plain leap and ride, which never ask.
TEST_F(GivesCheck, EveryKindAndTheMoveTest) {
    // The target differs from the royal's square only for the locust: from 59 it takes the king on
    // 56 and lands on 55, so to is 55 and via is 56. The kangaroo on 59 needs both hurdles, 57 and
    // 56, to reach 55. A via of 0 means none and is compared as NOP.
    struct Case {
        const char* what;
        const char* fairy;
        PieceSquareOp member;
        int from, kind;
        std::vector<Placed> pieces;
        bool asks;     // consults the move test
        int to, via;   // the capture asked about
    } cases[] = {
        {"plain leap", nullptr, test_hi_check_leap, 47, PC_KE, {{47, hi(PC_KE)}, {55, K}}, false, 0, 0},
        {"plain ride", nullptr, test_hi_check_ride, 59, PC_HI, {{59, hi(PC_HI)}, {55, K}}, false, 0, 0},
        {"leap", nullptr, test_hi_check_leap_cond, 47, PC_KE, {{47, hi(PC_KE)}, {55, K}}, true, 55, 0},
        {"ride", nullptr, test_hi_check_ride_cond, 59, PC_HI, {{59, hi(PC_HI)}, {55, K}}, true, 55, 0},
        {"step", "F1=SH", test_hi_check_step, 55, PC_F1, {{55, F}, {33, K}}, true, 33, 0},
        {"Mao", "F1=MA", test_hi_check_mao, 57, PC_F1, {{57, F}, {45, K}}, true, 45, 0},
        {"grasshopper", "F1=GH", test_hi_check_grasshopper, 58, PC_F1, {{58, F}, {56, yo(PC_FU)}, {55, K}}, true,
         55, 0},
        {"kangaroo", "F1=RO", test_hi_check_kangaroo, 59, PC_F1,
         {{59, F}, {57, yo(PC_FU)}, {56, yo(PC_KI)}, {55, K}}, true, 55, 0},
        {"dolphin by its kangaroo line", "F1=DL", test_hi_check_dolphin, 59, PC_F1,
         {{59, F}, {57, yo(PC_FU)}, {56, yo(PC_KI)}, {55, K}}, true, 55, 0},
        {"locust", "F1=LO", test_hi_check_locust, 59, PC_F1, {{59, F}, {56, K}}, true, 55, 56},
        {"pao", "F1=PA", test_hi_check_pao, 59, PC_F1, {{59, F}, {57, yo(PC_FU)}, {55, K}}, true, 55, 0},
        {"bird", "F1=EA", test_hi_check_bird, 59, PC_F1, {{59, F}, {57, yo(PC_FU)}, {47, K}}, true, 47, 0},
        {"equihopper", "F1=EH", test_hi_check_equihop, 59, PC_F1, {{59, F}, {57, yo(PC_FU)}, {55, K}}, true, 55, 0},
        {"defender grasshopper", "F1=GH", test_yo_check_grasshopper, 52, PC_F1,
         {{52, yo(PC_F1)}, {54, hi(PC_FU)}, {55, HK}}, true, 55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_fairy(c.fairy);
        bool defender = c.member == test_yo_check_grasshopper;
        uint8_t checked = defender ? CHK_HI_CHECKED : CHK_YO_CHECKED;

        // First pass: the move test would refuse everything, yet the check must be found with no
        // call made, which proves that it is not consulted without the condition flag.
        fcond_flags = 0;
        refused_calls = 1000;
        seen = {};
        PHASE p = at(c.pieces);
        EXPECT_EQ(c.member(&p, sq(c.from), c.kind), 1);
        EXPECT_EQ(p.chk, checked);
        EXPECT_EQ(seen.calls, 0);

        // Second pass: the position is rebuilt because the first pass has already set its check
        // bit. Now a refusal must leave chk empty for the kinds that ask, while the plain leap and
        // ride still report check.
        fcond_flags = FC_CHECK_BY_MOVE;
        seen = {};
        PHASE q = at(c.pieces);
        EXPECT_EQ(c.member(&q, sq(c.from), c.kind), c.asks ? 0 : 1);
        EXPECT_EQ(q.chk, c.asks ? 0 : checked);
        EXPECT_EQ(seen.calls > 0, c.asks);
        if (c.asks) {
            EXPECT_EQ(seen.pc, p.board[sq(c.from)] & BB_PC);
            EXPECT_EQ(seen.eff_pc, c.kind);
            EXPECT_EQ(seen.from, sq(c.from));
            EXPECT_EQ(seen.to, sq(c.to));
            EXPECT_EQ(seen.via, c.via ? sq(c.via) : NOP);
        }

        // Third pass: the condition flag stays set but the move test accepts, so kinds that ask
        // must find the check again.
        refused_calls = 0;
        PHASE r = at(c.pieces);
        EXPECT_EQ(c.member(&r, sq(c.from), c.kind), 1);
        EXPECT_EQ(r.chk, checked);
    }
}

// With the own royal already flagged the result is -1; a second checker of
// the same royal still returns 1 without touching other bits.
TEST_F(GivesCheck, BothRoyalsInCheck) {
    // Both rooks attack 55, one along the file and one along the rank, so the second call meets a
    // bit that is already set.
    PHASE p = at({{59, hi(PC_HI)}, {15, hi(PC_HI)}, {55, K}, {11, HK}});
    EXPECT_EQ(test_hi_check_ride(&p, sq(59), PC_HI), 1);
    EXPECT_EQ(test_hi_check_ride(&p, sq(15), PC_HI), 1);
    EXPECT_EQ(p.chk, CHK_YO_CHECKED);
    p.chk |= CHK_HI_CHECKED;
    EXPECT_EQ(test_hi_check_ride(&p, sq(59), PC_HI), -1);
    // The mirrored case starts with only the defender's royal flagged. The -1 result does not stop
    // the new bit from being recorded, so both bits must be set afterwards.
    PHASE q = at({{51, yo(PC_HI)}, {55, HK}});
    q.chk = CHK_YO_CHECKED;
    EXPECT_EQ(test_yo_check_ride_cond(&q, sq(51), PC_HI), -1);
    EXPECT_EQ(q.chk, CHK_YO_CHECKED | CHK_HI_CHECKED);
}

// A refused capture of one royal lets the walk go on to the next ray.
TEST_F(GivesCheck, RefusedCaptureGoesOnToTheNextRay) {
    fcond_flags = FC_CHECK_BY_MOVE;
    refused_calls = 1;
    PHASE p = at({{55, hi(PC_HI)}, {51, K}, {59, K}});
    EXPECT_EQ(test_hi_check_ride_cond(&p, sq(55), PC_HI), 1);
    EXPECT_EQ(seen.calls, 2);
    // The ray order is not assumed: seen holds the second capture asked about, so the other king's
    // square was the first. If 59 was asked last, first is 51. The second run accepts at once and
    // must stop there after a single call.
    int first = seen.to == sq(59) ? sq(51) : sq(59);
    refused_calls = 0, seen = {};
    PHASE q = at({{55, hi(PC_HI)}, {51, K}, {59, K}});
    EXPECT_EQ(test_hi_check_ride_cond(&q, sq(55), PC_HI), 1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.to, first);
}

// Pieces, Pyramids and Pits as hurdles and lines of the gives-check walkers.
TEST_F(GivesCheck, SquareObjects) {
    // A Pit is open to lines but is no hurdle, and a locust cannot land on it; a Pyramid serves as
    // a hurdle, a Rock does not. The equihopper on 59 hops over 57 to 55, two squares each way, so
    // a Pyramid on 58 blocks the stopping kind but not the non-stop one.
    struct Case {
        const char* what;
        const char* fairy;
        PieceSquareOp member;
        int from;
        std::vector<Placed> pieces;
        int result;
    } cases[] = {
        {"ride through a Pit", nullptr, test_hi_check_ride_cond, 59, {{59, hi(PC_HI)}, {57, PC_PT}, {55, K}}, 1},
        {"ride at a Rock", nullptr, test_hi_check_ride_cond, 59, {{59, hi(PC_HI)}, {57, PC_RK}, {55, K}}, 0},
        {"grasshopper over a Pyramid", "F1=GH", test_hi_check_grasshopper, 58, {{58, F}, {56, PC_PD}, {55, K}}, 1},
        {"grasshopper over a Pit", "F1=GH", test_hi_check_grasshopper, 57, {{57, F}, {56, PC_PT}, {55, K}}, 0},
        {"grasshopper at a Rock", "F1=GH", test_hi_check_grasshopper, 58, {{58, F}, {56, PC_RK}, {55, K}}, 0},
        {"locust landing on a Pit", "F1=LO", test_hi_check_locust, 59, {{59, F}, {56, K}, {55, PC_PT}}, 0},
        {"pao over a Pyramid", "F1=PA", test_hi_check_pao, 59, {{59, F}, {57, PC_PD}, {55, K}}, 1},
        {"pao at a Rock", "F1=PA", test_hi_check_pao, 59, {{59, F}, {57, PC_RK}, {55, K}}, 0},
        {"stopping equihopper over a Pit", "F1=EH", test_hi_check_equihop, 59,
         {{59, F}, {58, PC_PT}, {57, yo(PC_FU)}, {55, K}}, 1},
        {"stopping equihopper blocked", "F1=EH", test_hi_check_equihop, 59,
         {{59, F}, {58, PC_PD}, {57, yo(PC_FU)}, {55, K}}, 0},
        {"non-stop equihopper", "F1=NE", test_hi_check_equihop, 59, {{59, F}, {58, PC_PD}, {57, yo(PC_FU)}, {55, K}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_fairy(c.fairy);
        PHASE p = at(c.pieces);
        EXPECT_EQ(c.member(&p, sq(c.from), p.board[sq(c.from)] & BB_PC), c.result);
    }
}
