// Check analysis per movement kind and condition, and the whole-board members.
#include <cstring>
#include <functional>
#include <random>

#include "moves/analysis_fixture.h"

namespace {

constexpr uint8_t K = BB_YO | PC_OU;   // defender king
constexpr uint8_t HK = BB_HI | PC_OU;  // attacker king
constexpr uint8_t F = BB_HI | PC_F1;   // attacker fairy piece on F1

struct Placed {
    // Printed square number, file digit first and rank digit second, so 59 is file 5, rank 9; sq()
    // turns it into a board index.
    int square;
    // Side bits or'ed with a piece code. The square objects PC_PT, PC_RK and PC_PD are placed
    // bare, with no side bit.
    uint8_t byte;
};

// Capture tests that accept or refuse every move, recording the last call.
struct MoveTestCall {
    int pc, eff_pc, from, to, via;
};
// Overwritten by every call and not cleared between tests, so it is meaningful only right after a
// walk that asked the capture test at least once.
MoveTestCall last_move_test;
// Zero lets the capture through, so the attack counts as a check; refuse_move returns -1 and the
// attack is dropped. Both record their arguments, so a test can see which capture was asked about.
int accept_move(PHASE*, int pc, int eff_pc, int from, int to, int via) {
    last_move_test = {pc, eff_pc, from, to, via};
    return 0;
}
int refuse_move(PHASE*, int pc, int eff_pc, int from, int to, int via) {
    last_move_test = {pc, eff_pc, from, to, via};
    return -1;
}

}  // namespace

class Analysis : public AnalysisModel {
protected:
    // Redefines F1 (nullptr: none) and binds the roles again.
    void use_fairy(const char* def, bool cond) {
        // The previous definition goes first so that no case inherits F1 from the one before, and
        // the roles are bound last, once the piece table is final. The tests on Madrasi, Isardam,
        // Lortap and capture tests pass true for cond.
        undefine_fairy_piece(1);
        if (def) define_quietly(def);
        bind_roles(cond);
    }

    // Fills board and eff_board alike, because the plain members read powers without building a
    // map first. If a square is listed twice the later byte wins. The phase is returned by value,
    // and the tests build a new one for each member because an analysis rewrites eff_board, chk
    // and sq_flags.
    static PHASE at(const std::vector<Placed>& pieces) {
        PHASE p = position({});
        for (auto [s, b] : pieces) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        return p;
    }
};

// Every kind through the plain analysis: check bits and check-line squares;
// the light check test on the same position sets the same side bits.
TEST_F(Analysis, CheckBitsAndLinesPerKind) {
    struct Case {
        const char* what;
        const char* fairy;  // definition of F1, nullptr when none
        std::vector<Placed> pieces;
        // Full expected value: 0x90 is the defender's check bit with the line bit, 0xa0 the same
        // check bit with the leap bit, and 0 means no check.
        uint8_t chk;
        // In ascending square number, since the comparison is by order too. A rook on 59 against
        // 55 gives 56, 57, 58. The hurdle of a grasshopper, kangaroo or pao is listed, but an
        // equihopper's is not: from 59 over 57 to 55 only 56 and 58 are marked. A locust's list
        // runs through the king to its landing square.
        std::vector<int> line;  // SQ_HI_CHECK squares
    } cases[] = {
        {"rook next to the king", nullptr, {{56, hi(PC_HI)}, {55, K}}, 0x90, {}},
        {"rook at a distance", nullptr, {{59, hi(PC_HI)}, {55, K}}, 0x90, {56, 57, 58}},
        {"a Pit does not block", nullptr, {{59, hi(PC_HI)}, {57, PC_PT}, {55, K}}, 0x90, {56, 57, 58}},
        {"a Rock blocks", nullptr, {{59, hi(PC_HI)}, {57, PC_RK}, {55, K}}, 0, {}},
        {"a friendly piece blocks", nullptr, {{59, hi(PC_HI)}, {57, hi(PC_FU)}, {55, K}}, 0, {}},
        {"knight", nullptr, {{47, hi(PC_KE)}, {55, K}}, 0xa0, {}},
        {"dragon's leap part", nullptr, {{46, hi(PC_RY)}, {55, K}}, 0xa0, {}},
        {"dragon's ride part", nullptr, {{52, hi(PC_RY)}, {55, K}}, 0x90, {53, 54}},
        {"grasshopper over the next square", "F1=GH", {{58, F}, {56, yo(PC_FU)}, {55, K}}, 0x90, {56, 57}},
        {"grasshopper lands short", "F1=GH", {{58, F}, {57, yo(PC_FU)}, {55, K}}, 0, {}},
        {"grasshopper over a Pyramid", "F1=GH", {{58, F}, {56, PC_PD}, {55, K}}, 0x90, {56, 57}},
        {"grasshopper at a Rock", "F1=GH", {{58, F}, {56, PC_RK}, {55, K}}, 0, {}},
        {"grasshopper crosses a Pit", "F1=GH", {{58, F}, {57, PC_PT}, {56, yo(PC_KI)}, {55, K}}, 0x90, {56, 57}},
        {"kangaroo over two hurdles", "F1=RO", {{59, F}, {57, hi(PC_FU)}, {56, yo(PC_KI)}, {55, K}}, 0x90,
         {56, 57, 58}},
        {"kangaroo over one hurdle", "F1=RO", {{59, F}, {56, yo(PC_FU)}, {55, K}}, 0, {}},
        {"dolphin as grasshopper", "F1=DL", {{58, F}, {56, yo(PC_FU)}, {55, K}}, 0x90, {56, 57}},
        {"dolphin as kangaroo", "F1=DL", {{59, F}, {57, yo(PC_FU)}, {56, yo(PC_KI)}, {55, K}}, 0x90,
         {56, 57, 58}},
        {"locust lands behind the king", "F1=LO", {{59, F}, {56, K}}, 0x90, {55, 56, 57, 58}},
        {"locust's landing occupied", "F1=LO", {{59, F}, {56, K}, {55, yo(PC_FU)}}, 0, {}},
        {"locust's landing a Pit", "F1=LO", {{59, F}, {56, K}, {55, PC_PT}}, 0, {}},
        {"locust at the board edge", "F1=LO", {{59, F}, {51, K}}, 0, {}},
        {"siren", "F1=SI", {{59, F}, {56, K}}, 0x90, {55, 56, 57, 58}},
        {"pao over a screen", "F1=PA", {{59, F}, {57, yo(PC_FU)}, {55, K}}, 0x90, {56, 57, 58}},
        {"pao without a screen", "F1=PA", {{59, F}, {55, K}}, 0, {}},
        {"lion hopper", "F1=LI", {{59, F}, {58, PC_PD}, {55, K}}, 0x90, {56, 57, 58}},
        {"eagle turns after its hurdle", "F1=EA", {{59, F}, {57, yo(PC_FU)}, {47, K}}, 0x90, {58}},
        {"equihopper with a clear path", "F1=EH", {{59, F}, {57, yo(PC_FU)}, {55, K}}, 0x90, {56, 58}},
        {"equihopper with a blocked path", "F1=EH", {{59, F}, {57, yo(PC_FU)}, {56, yo(PC_KI)}, {55, K}}, 0, {}},
        {"equihopper without a hurdle", "F1=EH", {{59, F}, {55, K}}, 0, {}},
        {"equihopper off the lines", "F1=EH", {{59, F}, {67, yo(PC_FU)}, {75, K}}, 0xa0, {}},
        {"non-stop equihopper over a blocked path", "F1=NE", {{59, F}, {57, yo(PC_FU)}, {56, yo(PC_KI)}, {55, K}},
         0xa0, {}},
        {"Mao through its leg", "F1=MA", {{57, F}, {45, K}}, 0x90, {56}},
        {"Mao with its leg blocked", "F1=MA", {{57, F}, {56, yo(PC_FU)}, {45, K}}, 0, {}},
        {"Shan steps", "F1=SH", {{55, F}, {33, K}}, 0x90, {44}},
        {"Shan blocked", "F1=SH", {{55, F}, {44, yo(PC_FU)}, {33, K}}, 0, {}},
        {"lion leaps over a piece", "F1=CSS", {{55, F}, {54, yo(PC_FU)}, {53, K}}, 0xa0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs for every case, also with nullptr, which removes the fairy piece of the case
        // before; otherwise the result would depend on the order of the table.
        use_fairy(c.fairy, false);
        PHASE p = at(c.pieces);
        EXPECT_EQ(analyze_position(&p), 0);
        EXPECT_EQ(p.chk, c.chk);
        EXPECT_EQ(flagged(p, SQ_HI_CHECK), c.line);
        // Only the defender's king is on the board in these cases, so a mark for the other side
        // would mean that the two sides' flags were mixed up.
        EXPECT_TRUE(flagged(p, SQ_YO_CHECK).empty());
        // Built anew because the analysis has already stripped the side bits from p.eff_board.
        PHASE q = at(c.pieces);
        test_checks(&q);
        // The light test reports who is in check but not how: for 0x90 and 0xa0 alike only the
        // defender's side bit may remain, and the line or leap bit must be absent.
        EXPECT_EQ(q.chk, c.chk & (CHK_YO_CHECKED | CHK_HI_CHECKED));
    }
}

// The defender's twin checks toward rank 9 and marks its own bits; a neutral
// piece checks both royals.
TEST_F(Analysis, DefenderAndNeutralChecks) {
    // The mirror of the rook case above: the checker stands on rank 1 and the squares up to the
    // king on 55 are 52, 53 and 54, now under SQ_YO_CHECK.
    PHASE p = at({{51, yo(PC_HI)}, {55, HK}});
    analyze_position(&p);
    EXPECT_EQ(p.chk, CHK_HI_CHECKED | CHK_LINE);
    EXPECT_EQ(flagged(p, SQ_YO_CHECK), (std::vector<int>{52, 53, 54}));
    EXPECT_TRUE(flagged(p, SQ_HI_CHECK).empty());

    PHASE q = at({{53, yo(PC_KE)}, {45, HK}});  // the defender knight leaps toward rank 9
    analyze_position(&q);
    EXPECT_EQ(q.chk, CHK_HI_CHECKED | CHK_LEAP);

    // The gold steps straight ahead and straight back, so from 55 it reaches both 54 and 56
    // whichever side's movement is applied. Each side bit is set, with one shared leap bit.
    PHASE n = at({{54, K}, {55, neutral(PC_KI)}, {56, HK}});
    analyze_position(&n);
    EXPECT_EQ(n.chk, CHK_YO_CHECKED | CHK_HI_CHECKED | CHK_LEAP);
    PHASE m = at({{54, K}, {55, neutral(PC_KI)}, {56, HK}});
    test_checks(&m);
    EXPECT_EQ(m.chk, CHK_YO_CHECKED | CHK_HI_CHECKED);
}

// With several royals every one is a target: a knight that reaches only the
// last of up to six defender royals still checks, in both walks.
TEST_F(Analysis, CheckOnAnyOfSeveralRoyals) {
    // None of these squares is reached by a knight on 87, which attacks 75 and 95 only, so the
    // check can come from the royal on 95 alone.
    const int others[] = {19, 39, 59, 79, 11};
    for (int n = 0; n <= 5; ++n) {
        for (bool knight : {true, false}) {
            SCOPED_TRACE(testing::Message() << n << " other royals, knight " << knight);
            std::vector<Placed> pieces;
            for (int i = 0; i < n; ++i) pieces.push_back({others[i], K});
            // Pushed last and also the highest square number in the list, so a walk that stopped
            // after the first few royals would miss it.
            pieces.push_back({95, K});
            if (knight) pieces.push_back({87, hi(PC_KE)});
            PHASE p = at(pieces);
            analyze_position(&p);
            // Without the knight there is no attacker piece at all, so extra royals by themselves
            // must leave chk at 0.
            EXPECT_EQ(p.chk, knight ? CHK_YO_CHECKED | CHK_LEAP : 0);
            PHASE q = at(pieces);
            test_checks(&q);
            EXPECT_EQ(q.chk, knight ? CHK_YO_CHECKED : 0);
        }
    }
}

// The analysis by words leaves what the walk over every piece leaves, and the
// check test by words finds the defender in check where it does, on random
// boards of the standard pieces with any number of royals, neutral pieces and
// square objects.
TEST_F(Analysis, WordAnalysisMatchesThePieceWalk) {
    // Removes F1 and binds the plain roles, the setting in which the analysis by words is expected
    // to apply.
    use_fairy(nullptr, false);
#ifdef __SSE2__
    // Without this the loop below could pass by comparing the piece walk with itself. Builds
    // without SSE2 skip the assertion but still compare the results.
    ASSERT_TRUE(word_analysis_applies());
#endif
    // Thirteen codes, matching the modulo in the board loop; change both together. PC_OU is left
    // out because royals are placed separately afterwards.
    const uint8_t codes[] = {PC_FU, PC_KY, PC_KE, PC_GI, PC_KI, PC_KA, PC_HI,
                             PC_TO, PC_NY, PC_NK, PC_NG, PC_UM, PC_RY};
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round number can be reproduced.
    std::mt19937 rng(20261220);
    for (int round = 0; round < 3000; ++round) {
        PHASE p = position({});
        // Between 10 and 69 percent of the squares are filled, so both open lines and crowded
        // boards occur.
        const int density = 10 + static_cast<int>(rng() % 60);
        for (int s = 0; s < BOARD_SIZE; ++s) {
            // One draw decides occupancy, side and object. With density 50, r = 60 leaves the
            // square empty, 20 gives a neutral piece, 3 an attacker and 4 a defender, while 17
            // gives a Pit and 34 a Rock.
            const unsigned r = rng() % 100;
            if (static_cast<int>(r) >= density) continue;
            const uint8_t side = r % 10 == 0 ? BB_NEUTRAL : (r % 2 ? BB_HI : BB_YO);
            // The | binds tighter than the ?:, so the side is added to piece codes only and a Pit
            // or Rock stays bare.
            p.board[s] = static_cast<uint8_t>(r % 17 == 0 ? (r % 2 ? PC_PT : PC_RK) : side | codes[rng() % 13]);
        }
        // Zero to six placements. A royal may land on another piece or on an earlier royal, so
        // fewer can remain, and a side may end up with none.
        for (int royals = static_cast<int>(rng() % 7); royals > 0; --royals)
            p.board[rng() % BOARD_SIZE] = (rng() % 2 ? BB_HI : BB_YO) | PC_OU;
        // The board was filled directly instead of through at(), so the power map has to be
        // brought into line before any member runs.
        memcpy(p.eff_board, p.board, sizeof p.board);
        // Both copies are taken before p is analysed, so that all three runs start from the same
        // untouched position.
        PHASE tested = p;
        test_yo_checked(&tested);
        PHASE walked = p;
        analyze_position_by_pieces(&walked);
        // The count is kept outside the phase, so it must be read before analyze_position(&p)
        // replaces it.
        const int walked_count = count_hi_pieces();
        analyze_position(&p);
        SCOPED_TRACE(round);
        EXPECT_EQ(p.chk, walked.chk);
        EXPECT_EQ(p.hi_ou_pos, walked.hi_ou_pos);
        EXPECT_EQ(p.yo_ou_pos, walked.yo_ou_pos);
        EXPECT_EQ(count_hi_pieces(), walked_count);
        EXPECT_EQ(0, memcmp(p.sq_flags, walked.sq_flags, sizeof p.sq_flags));
        EXPECT_EQ(0, memcmp(p.eff_board, walked.eff_board, sizeof p.eff_board));
        // Only the defender's bit is compared, since test_yo_checked answers for that side alone.
        EXPECT_EQ(tested.chk & CHK_YO_CHECKED, walked.chk & CHK_YO_CHECKED);
        // Stops at the first differing board instead of printing up to 3000 failures; the trace
        // above names the round.
        if (HasFailure()) break;
    }
}

// Royal squares by the board code, the count of attacker non-royal pieces and
// the stripped power map.
TEST_F(Analysis, RoyalSquaresAndPieceCount) {
    struct Case {
        const char* what;
        std::vector<Placed> pieces;
        // Royal squares are printed numbers, with 0 for a side that has no royal. The count leaves
        // out royals, neutral pieces and defenders: with both kings on the board only the
        // attackers on 58 and 57 are counted, giving 2.
        int hi_royal, yo_royal, count;
    } cases[] = {
        {"no royals", {{55, hi(PC_FU)}, {11, yo(PC_KI)}}, 0, 0, 1},
        {"both kings", {{59, HK}, {51, K}, {58, hi(PC_FU)}, {57, hi(PC_KI)}, {52, yo(PC_FU)}}, 59, 51, 2},
        {"the last of two royals", {{19, HK}, {99, HK}, {11, K}}, 99, 11, 0},
        {"a neutral royal sets both", {{55, neutral(PC_OU)}, {11, neutral(PC_KI)}}, 55, 55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PHASE p = at(c.pieces);
        analyze_position(&p);
        // A later royal in square order replaces an earlier one, so 19 and 99 give 99.
        EXPECT_EQ(printed_sq(p.hi_ou_pos), c.hi_royal);
        EXPECT_EQ(printed_sq(p.yo_ou_pos), c.yo_royal);
        EXPECT_EQ(count_hi_pieces(), c.count);
        // The analysis leaves the bare code in eff_board: the side bits are masked away, while
        // board keeps them.
        for (auto [s, b] : c.pieces) EXPECT_EQ(p.eff_board[sq(s)], b & BB_PC) << s;
    }
}

// Under the mimic bans the side to move's pieces of the last move's code do
// not check; at the root nothing is skipped.
TEST_F(Analysis, MimicSkip) {
    struct Case {
        const char* what;
        // last_pc is the code that made the previous move; flags tells whose turn it is, with 0
        // meaning the attacker's. The skip needs both the same code and a piece of the side to
        // move, and a neutral piece counts for either side.
        uint8_t last_pc, flags;
        uint8_t checker;
        uint8_t chk;  // side bits
    } cases[] = {
        {"attacker to move, its rook skipped", PC_HI, 0, hi(PC_HI), 0},
        {"defender to move, the attacker rook checks", PC_HI, PF_YO_TO_MOVE, hi(PC_HI), CHK_YO_CHECKED},
        {"another code", PC_KA, 0, hi(PC_HI), CHK_YO_CHECKED},
        {"the root", NO_PIECE, 0, hi(PC_HI), CHK_YO_CHECKED},
        {"a neutral piece always skipped", PC_HI, PF_YO_TO_MOVE, neutral(PC_HI), 0},
    };
    scond_flags = SC_NO_MIMIC;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto member : {analyze_position_nomimic, test_checks_nomimic}) {
            PHASE p = at({{59, c.checker}, {55, K}});
            p.move.pc = c.last_pc;
            p.phase_flags = c.flags;
            // A position with a previous move lies at ply 1 or deeper; the root case keeps
            // NO_PIECE and the depth it was built with.
            if (c.last_pc != NO_PIECE) p.depth = 1;
            member(&p);
            EXPECT_EQ(p.chk & (CHK_YO_CHECKED | CHK_HI_CHECKED), c.chk);
            // Skipping the checker does not skip the royal: the analysis still records 55, whereas
            // the check test never fills the field in and leaves it at NOP.
            EXPECT_EQ(p.yo_ou_pos, member == analyze_position_nomimic ? sq(55) : NOP);
        }
    }
}

// The roles are called leaper first; a leaper's check skips the rider, and a
// -1 ends the whole walk.
TEST_F(Analysis, CheckWalkOrderAndEarlyEnd) {
    // Static because lambdas without captures, which the plain function pointers in the piece
    // table require, can only reach variables of static storage. They therefore outlive the test
    // body and are cleared before use.
    static std::vector<std::string> calls;
    static std::function<int(int)> leaper_result;
    calls.clear();
    PIECE(PC_KI).test_hi_check_leaper = [](PHASE*, int s, int) {
        calls.push_back("L" + std::to_string(square_number(s)));
        // The meaning of the result: 0 goes on to the rider role, 1 reports a check and skips this
        // piece's rider, and -1 stops the walk.
        return leaper_result(square_number(s));
    };
    PIECE(PC_KI).test_hi_check_rider = [](PHASE*, int s, int) {
        calls.push_back("R" + std::to_string(square_number(s)));
        return 0;
    };
    // There is no royal on the board, yet the roles are still called, so the log shows the walk
    // itself: squares in ascending order.
    PHASE p = at({{11, hi(PC_KI)}, {22, hi(PC_KI)}, {33, hi(PC_KI)}});
    leaper_result = [](int s) { return s == 22 ? 1 : 0; };
    test_checks(&p);
    // The 1 on 22 removes only R22; the walk carries on with 33.
    EXPECT_EQ(calls, (std::vector<std::string>{"L11", "R11", "L22", "L33", "R33"}));

    calls.clear();
    leaper_result = [](int s) { return s == 22 ? -1 : 0; };
    // The early end is not passed on to the caller: test_checks still returns 0, although R22 and
    // everything on 33 are missing from the log.
    EXPECT_EQ(test_checks(&p), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"L11", "R11", "L22"}));
}

// Each member counts one call: the analyses and the Isardam check tests in
// analysis_count, the other check tests in check_test_count.
TEST_F(Analysis, CallCounters) {
    // The transformation members take their powers through this slot, so it has to be bound before
    // the loop reaches them.
    dispatch.op_set_power_map = set_power_map_plain;
    bind_roles(true);
    struct Case {
        const char* what;
        int (*member)(PHASE*);
        uint32_t fcond;
        uint64_t analyses, tests;
    } cases[] = {
        {"analyze_position", analyze_position, 0, 1, 0},
        {"analyze_position_nomimic", analyze_position_nomimic, 0, 1, 0},
        {"analyze_position_transform", analyze_position_transform, 0, 1, 0},
        {"analyze_position_isardam", analyze_position_isardam, FC_ISARDAM, 1, 0},
        {"analyze_position_isardam_transform", analyze_position_isardam_transform, FC_ISARDAM, 1, 0},
        {"analyze_position_madrasi", analyze_position_madrasi, FC_MADRASI, 1, 0},
        {"analyze_position_madrasi_transform", analyze_position_madrasi_transform, FC_MADRASI, 1, 0},
        {"analyze_position_lortap", analyze_position_lortap, FC_LORTAP, 1, 0},
        {"test_checks", test_checks, 0, 0, 1},
        {"test_checks_nomimic", test_checks_nomimic, 0, 0, 1},
        {"test_checks_transform", test_checks_transform, 0, 0, 1},
        {"test_checks_isardam", test_checks_isardam, FC_ISARDAM, 1, 0},
        {"test_checks_isardam_transform", test_checks_isardam_transform, FC_ISARDAM, 1, 0},
        {"test_checks_madrasi", test_checks_madrasi, FC_MADRASI, 0, 1},
        {"test_checks_madrasi_transform", test_checks_madrasi_transform, FC_MADRASI, 0, 1},
        {"test_checks_lortap", test_checks_lortap, FC_LORTAP, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fcond_flags = c.fcond;
        // The counters are global and only grow, so they are cleared before every case.
        analysis_count = check_test_count = 0;
        // The only two pieces with the same code are the kings on 55 and 51, too far apart to
        // observe each other, so no case is cut short by paralysis or an illegal position.
        PHASE p = at({{59, hi(PC_HI)}, {55, K}, {51, HK}});
        c.member(&p);
        EXPECT_EQ(analysis_count, c.analyses);
        EXPECT_EQ(check_test_count, c.tests);
    }
}

// Neutral pieces check in the plain members only.
TEST_F(Analysis, NeutralPiecesOutsidePlainRules) {
    dispatch.op_set_power_map = set_power_map_plain;
    bind_roles(true);
    struct Case {
        const char* what;
        int (*member)(PHASE*);
        uint32_t fcond;
        uint8_t chk;  // side bits
    } cases[] = {
        {"analyze_position", analyze_position, 0, CHK_YO_CHECKED},
        {"test_checks", test_checks, 0, CHK_YO_CHECKED},
        {"analyze_position_transform", analyze_position_transform, 0, 0},
        {"test_checks_transform", test_checks_transform, 0, 0},
        {"analyze_position_isardam", analyze_position_isardam, FC_ISARDAM, 0},
        {"test_checks_isardam", test_checks_isardam, FC_ISARDAM, 0},
        {"analyze_position_madrasi", analyze_position_madrasi, FC_MADRASI, 0},
        {"test_checks_madrasi", test_checks_madrasi, FC_MADRASI, 0},
        {"analyze_position_lortap", analyze_position_lortap, FC_LORTAP, 0},
        {"test_checks_lortap", test_checks_lortap, FC_LORTAP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fcond_flags = c.fcond;
        // The neutral gold on 56 has the king directly ahead on 55 when moved as an attacker, so a
        // 0 here comes from the rule that skips neutral pieces and not from the geometry.
        PHASE p = at({{56, neutral(PC_KI)}, {55, K}});
        c.member(&p);
        EXPECT_EQ(p.chk & (CHK_YO_CHECKED | CHK_HI_CHECKED), c.chk);
    }
}

// Madrasi: a paralysed checker gives no check, gets a code without moves, and
// its lines are marked for drops; an unparalysed one keeps its check and marks.
TEST_F(Analysis, MadrasiParalysis) {
    bind_roles(true);
    fcond_flags = FC_MADRASI;
    // Empty squares the rook on 59 reaches: 49, 39, 29 up to the piece on 19, then 69 to 99, and
    // 58 to 56 up to the king on 55. The two occupied ends are not marked.
    const std::vector<int> rook_lines = {29, 39, 49, 56, 57, 58, 69, 79, 89, 99};

    // The rooks face each other along the open rank 9 and have the same code, so both are
    // paralysed, the defender's as well as the attacker's.
    PHASE p = at({{59, hi(PC_HI)}, {19, yo(PC_HI)}, {55, K}});
    analyze_position_madrasi(&p);
    EXPECT_EQ(p.chk, 0);
    EXPECT_EQ(flagged(p, SQ_PARALYSED), (std::vector<int>{19, 59}));
    // PC_RK serves as the code without moves. The power map alone changes, so later readers of
    // eff_board see a piece that cannot move.
    EXPECT_EQ(p.eff_board[sq(59)], PC_RK);
    EXPECT_EQ(p.eff_board[sq(19)], PC_RK);
    // A paralysed piece's lines go into SQ_HI_MARK2 and an active one's into SQ_HI_MARK; the
    // second half of this test finds the same ten squares under the other flag.
    EXPECT_EQ(flagged(p, SQ_HI_MARK2), rook_lines);
    EXPECT_TRUE(flagged(p, SQ_HI_MARK).empty());
    EXPECT_TRUE(flagged(p, SQ_HI_CHECK).empty());
    EXPECT_EQ(p.yo_ou_pos, sq(55));
    // A paralysed piece does not count as able to act; with the bishop below, the same rook gives
    // 1.
    EXPECT_EQ(count_hi_pieces(), 0);
    PHASE pt = at({{59, hi(PC_HI)}, {19, yo(PC_HI)}, {55, K}});
    test_checks_madrasi(&pt);
    EXPECT_EQ(pt.chk, 0);

    // A bishop on 19 is still attacked by the rook but has a different code, so neither is
    // paralysed and the check on 55 stands.
    PHASE q = at({{59, hi(PC_HI)}, {19, yo(PC_KA)}, {55, K}});
    analyze_position_madrasi(&q);
    EXPECT_EQ(q.chk, CHK_YO_CHECKED | CHK_LINE);
    EXPECT_EQ(flagged(q, SQ_HI_CHECK), (std::vector<int>{56, 57, 58}));
    EXPECT_EQ(flagged(q, SQ_HI_MARK), rook_lines);
    // Must hold before the next line reads the first entry; the list of checking squares is global
    // and is filled by the analysis just run.
    ASSERT_EQ(hi_check_pos_idx, 1);
    EXPECT_EQ(hi_check_pos[0], sq(59));
    EXPECT_EQ(count_hi_pieces(), 1);
    PHASE qt = at({{59, hi(PC_HI)}, {19, yo(PC_KA)}, {55, K}});
    test_checks_madrasi(&qt);
    EXPECT_EQ(qt.chk, CHK_YO_CHECKED);
}

// Royal pieces paralyse each other only under K-Madrasi, and make the
// position illegal only under Isardam-K.
TEST_F(Analysis, RoyalsUnderMadrasiAndIsardam) {
    bind_roles(true);
    struct Case {
        uint32_t fcond;
        int result;
        uint8_t chk;
    } cases[] = {
        {FC_MADRASI, 0, CHK_YO_CHECKED | CHK_HI_CHECKED | CHK_LEAP},
        {FC_K_MADRASI, 0, 0},
        {FC_ISARDAM, 0, CHK_YO_CHECKED | CHK_HI_CHECKED | CHK_LEAP},
        {FC_ISARDAM | FC_ISARDAM_K, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fcond);
        fcond_flags = c.fcond;
        // Neighbouring kings attack each other, so the plain outcome is a leap check on both
        // sides, and only the two rules that cover royals change it.
        PHASE p = at({{55, HK}, {54, K}});
        // FC_K_MADRASI belongs to the family mask as well, so the first two rows run the Madrasi
        // member and the last two the Isardam one.
        int r = (c.fcond & FC_MADRASI_FAMILY) ? analyze_position_madrasi(&p) : analyze_position_isardam(&p);
        EXPECT_EQ(r, c.result);
        // Once the position is rejected its check bits are not compared; the illegal flag is what
        // matters then.
        if (r == 0) EXPECT_EQ(p.chk, c.chk);
        else EXPECT_TRUE(p.phase_flags & PF_ILLEGAL);
    }
}

// Isardam: two enemy rooks observing each other make the position illegal
// for both slots; other codes do not.
TEST_F(Analysis, IsardamRejectsObservedTwins) {
    bind_roles(true);
    fcond_flags = FC_ISARDAM;
    PHASE p = at({{59, hi(PC_HI)}, {19, yo(PC_HI)}, {55, K}});
    EXPECT_EQ(analyze_position_isardam(&p), -1);
    EXPECT_TRUE(p.phase_flags & PF_ILLEGAL);
    PHASE t = at({{59, hi(PC_HI)}, {19, yo(PC_HI)}, {55, K}});
    // Here -1 does reach the caller, unlike the early end of the plain check test, because it
    // means the position itself is not allowed.
    EXPECT_EQ(test_checks_isardam(&t), -1);
    PHASE a = at({{59, hi(PC_HI)}, {19, yo(PC_HI)}, {55, K}});
    // analyze_pieces, called directly, has to report the same rejection under this condition.
    EXPECT_EQ(analyze_pieces(&a), -1);

    // Only the code on 19 changes from rook to bishop, which shows that being observed is not
    // enough: the two pieces must be of the same kind.
    PHASE q = at({{59, hi(PC_HI)}, {19, yo(PC_KA)}, {55, K}});
    EXPECT_EQ(analyze_position_isardam(&q), 0);
    EXPECT_EQ(q.chk, CHK_YO_CHECKED | CHK_LINE);
    PHASE qt = at({{59, hi(PC_HI)}, {19, yo(PC_KA)}, {55, K}});
    EXPECT_EQ(test_checks_isardam(&qt), 0);
    EXPECT_EQ(qt.chk, CHK_YO_CHECKED);
}

// Lortap: a guarded piece gives no check; Patrol: only a guarded piece does.
TEST_F(Analysis, LortapAndPatrol) {
    bind_roles(true);
    struct Case {
        const char* what;
        uint32_t fcond;
        bool guarded;
        uint8_t chk;
        // Guarded, the rook and the gold protect each other, so Lortap leaves 0 that may act and
        // Patrol 2. Alone, the rook gives 1 under Lortap and 0 under Patrol.
        int count;  // attacker pieces that may act
    } cases[] = {
        {"Lortap, guarded", FC_LORTAP, true, 0, 0},
        {"Lortap, alone", FC_LORTAP, false, CHK_YO_CHECKED | CHK_LINE, 1},
        {"Patrol, guarded", FC_PATROL, true, CHK_YO_CHECKED | CHK_LINE, 2},
        {"Patrol, alone", FC_PATROL, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fcond_flags = c.fcond;
        std::vector<Placed> pieces = {{59, hi(PC_HI)}, {55, K}};
        // The gold on 69 stands beside the rook on 59; each reaches the other's square, so both
        // are flagged as guarded.
        if (c.guarded) pieces.push_back({69, hi(PC_KI)});
        PHASE p = at(pieces);
        analyze_position_lortap(&p);
        EXPECT_EQ(p.chk, c.chk);
        // The guard flags do not depend on the condition: Lortap and Patrol mark the same squares
        // and differ only in which pieces may then act.
        EXPECT_EQ(flagged(p, SQ_GUARDED), (c.guarded ? std::vector<int>{59, 69} : std::vector<int>{}));
        EXPECT_EQ(flagged(p, SQ_HI_CHECK), (c.chk ? std::vector<int>{56, 57, 58} : std::vector<int>{}));
        EXPECT_EQ(count_hi_pieces(), c.count);
        PHASE t = at(pieces);
        test_checks_lortap(&t);
        EXPECT_EQ(t.chk, c.chk & CHK_YO_CHECKED);
    }
}

// A null-move leaper does not observe its own square: under Lortap it is not
// guarded by itself, only by a friendly piece.
TEST_F(Analysis, NullMoveLeaperDoesNotGuardItself) {
    use_fairy("F1=ZE{+0+1}", true);  // a null move and a step toward rank 9
    // Confirms that the piece's own square 55 really is in its leap table; without it the empty
    // result below would prove nothing about null moves.
    ASSERT_EQ(squares(hi_leap_tbl[PC_F1][sq(55)]), (std::vector<int>{sq(56), sq(55)}));
    fcond_flags = FC_LORTAP;
    PHASE alone = at({{55, F}, {11, K}});
    analyze_position_lortap(&alone);
    EXPECT_TRUE(flagged(alone, SQ_GUARDED).empty());
    // The pawn on 56 moves ahead to 55 and so guards the fairy piece, whose step toward rank 9
    // guards the pawn in turn. Hence both squares are flagged.
    PHASE guarded = at({{55, F}, {56, hi(PC_FU)}, {11, K}});
    analyze_position_lortap(&guarded);
    EXPECT_EQ(flagged(guarded, SQ_GUARDED), (std::vector<int>{55, 56}));
}

// When checks need a move, an attack counts only if the capture can be made;
// the capture asked about is the piece's own.
TEST_F(Analysis, CheckNeedsAMove) {
    bind_roles(true);
    fcond_flags = FC_CHECK_BY_MOVE;
    dispatch.op_test_hi_move = refuse_move;
    PHASE p = at({{59, hi(PC_HI)}, {55, K}});
    analyze_position(&p);
    EXPECT_EQ(p.chk, 0);
    EXPECT_TRUE(flagged(p, SQ_HI_CHECK).empty());
    // The recorded call shows the rook's real capture, 59 to 55. An ordinary capture takes on its
    // landing square, so via is NOP.
    EXPECT_EQ(last_move_test.pc, PC_HI);
    EXPECT_EQ(last_move_test.from, sq(59));
    EXPECT_EQ(last_move_test.to, sq(55));
    EXPECT_EQ(last_move_test.via, NOP);

    dispatch.op_test_hi_move = accept_move;
    PHASE q = at({{59, hi(PC_HI)}, {55, K}});
    analyze_position(&q);
    EXPECT_EQ(q.chk, CHK_YO_CHECKED | CHK_LINE);

    // accept_move stays in the slot. For the locust the landing square and the captured square
    // differ: it lands on 55 while the king is taken on 56, so to and via must not be swapped.
    use_fairy("F1=LO", true);
    PHASE l = at({{59, F}, {56, K}});
    analyze_position(&l);
    EXPECT_EQ(l.chk, CHK_YO_CHECKED | CHK_LINE);
    EXPECT_EQ(last_move_test.to, sq(55));
    EXPECT_EQ(last_move_test.via, sq(56));
}

// Under 対面, 背面 and ネコネコ鮮 a checking piece marks where its borrowed
// power comes from.
TEST_F(Analysis, PowerSourceMarks) {
    struct Case {
        const char* what;
        uint32_t scond;
        std::vector<Placed> pieces;
        // Squares expected under the attacker's and the defender's mark. For a run on 53 to 55
        // these are the squares just outside it, 52 and 56; a run on 58 and 59 has only 57, since
        // rank 9 is the edge.
        std::vector<int> hi_marks, yo_marks;
    } cases[] = {
        {"対面: the lender in front", SC_TAIMEN, {{53, hi(PC_FU)}, {52, yo(PC_HI)}, {13, K}}, {52}, {}},
        {"対面: nothing in front on rank 1", SC_TAIMEN, {{51, hi(PC_KI)}, {41, K}}, {}, {}},
        {"背面: the square behind", SC_HAIMEN, {{57, hi(PC_KI)}, {56, K}}, {58}, {}},
        {"対面 for the defender: toward rank 9", SC_TAIMEN, {{57, yo(PC_KI)}, {58, HK}}, {}, {58}},
        {"ネコネコ鮮: both ends of the run", SC_NEKONEKOSEN,
         {{53, hi(PC_FU)}, {54, yo(PC_FU)}, {55, hi(PC_KI)}, {43, K}}, {52, 56}, {}},
        {"ネコネコ鮮: a run to the board edge", SC_NEKONEKOSEN, {{59, hi(PC_FU)}, {58, yo(PC_KI)}, {49, K}}, {57}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scond_flags = c.scond;
        // The map function has to match the condition flag, as the marks are placed by the rule
        // while the powers come from the map.
        dispatch.op_set_power_map = c.scond == SC_TAIMEN      ? set_power_map_taimen
                                    : c.scond == SC_HAIMEN    ? set_power_map_haimen
                                                              : set_power_map_nekonekosen;
        bind_roles(true);
        PHASE p = at(c.pieces);
        analyze_position_transform(&p);
        // Marks are expected only from a piece that checks, so each row must really give check. In
        // the first, the pawn on 53 borrows the rook on 52 and checks 13 along rank 3.
        EXPECT_NE(p.chk, 0);
        EXPECT_EQ(flagged(p, SQ_HI_MARK), c.hi_marks);
        EXPECT_EQ(flagged(p, SQ_YO_MARK), c.yo_marks);
    }
}

// The mimic skip of the transformation members starts at ply 1.
TEST_F(Analysis, TransformMimicSkipFromPlyOne) {
    scond_flags = SC_ANNAN | SC_NO_MIMIC;
    dispatch.op_set_power_map = set_power_map_annan;
    for (int depth : {0, 1}) {
        SCOPED_TRACE(depth);
        for (auto member : {analyze_position_transform, test_checks_transform}) {
            PHASE p = at({{59, hi(PC_HI)}, {55, K}});
            // The last move's code equals the checker's at both depths, so the ply alone decides
            // whether the rook is skipped. With nothing behind it the rook keeps its own power.
            p.move.pc = PC_HI;
            p.depth = static_cast<uint16_t>(depth);
            member(&p);
            EXPECT_EQ(p.chk & CHK_YO_CHECKED, depth == 0 ? CHK_YO_CHECKED : 0);
        }
    }
}

// The transformation members move each piece with its mapped power.
TEST_F(Analysis, TransformUsesMappedPowers) {
    scond_flags = SC_ANNAN;
    dispatch.op_set_power_map = set_power_map_annan;
    // The pawn on 53 moves as the rook behind it and checks along rank 3.
    PHASE p = at({{53, hi(PC_FU)}, {54, hi(PC_HI)}, {13, K}});
    analyze_position_transform(&p);
    EXPECT_EQ(p.chk, CHK_YO_CHECKED | CHK_LINE);
    EXPECT_EQ(flagged(p, SQ_HI_CHECK), (std::vector<int>{23, 33, 43}));
    // The borrowed code is stored for the pawn's square, and the line squares 43, 33 and 23 follow
    // from it; a pawn's own move would not reach 13.
    EXPECT_EQ(p.eff_board[sq(53)], PC_HI);
    EXPECT_EQ(p.yo_ou_pos, sq(13));
    // A new phase, so the check test has to build the power map itself instead of finding the one
    // left by the analysis.
    PHASE t = at({{53, hi(PC_FU)}, {54, hi(PC_HI)}, {13, K}});
    test_checks_transform(&t);
    EXPECT_EQ(t.chk, CHK_YO_CHECKED);
}
