// Has-move roles and mobility counts.
#include "moves/borrow_fixture.h"
#include "moves/power_maps.h"

namespace {

class Mobility : public BorrowModel {
protected:
    // The moves one role offers from square s (printed), in offering order.
    std::vector<std::string> offered(PHASE& p, int s, PieceSquareOp role, int kind) {
        offers.clear();
        EXPECT_EQ(role(&p, sq(s), kind), 0);  // the recording sink refuses every move
        std::vector<std::string> v;
        for (const Offer& o : offers) v.push_back(o.text());
        return v;
    }
};

constexpr uint8_t F = BB_HI | PC_F1;

// The candidates of every attacker kind (and of the defender's two) as the
// sink sees them: own pieces and square objects are no destinations, Pits are
// crossed, a Rock ends a ray.
TEST_F(Mobility, CandidatesPerKind) {
    struct Case {
        const char* what;
        const char* fairy;  // the piece is F1 when given, else pc
        int pc;
        bool defender;
        int from;
        std::vector<std::pair<int, uint8_t>> others;
        std::vector<std::string> moves;  // sorted
    } cases[] = {
        {"gold: own piece and Rock excluded, enemy included", nullptr, PC_KI, false, 51,
         {{41, hi(PC_FU)}, {61, yo(PC_FU)}, {52, PC_RK}}, {"61"}},
        {"Shan: a Pit on the way is crossed, a Pit at the end is no destination", "F1=SH", 0, false, 55,
         {{44, PC_PT}, {66, hi(PC_FU)}, {73, yo(PC_FU)}, {37, PC_PT}}, {"33", "73"}},
        {"Mao: open or Pit leg, destinations empty or enemy", "F1=MA", 0, false, 59,
         {{49, hi(PC_FU)}, {58, PC_PT}, {67, hi(PC_FU)}, {78, yo(PC_FU)}}, {"47", "78"}},
        {"rook crosses a Pit, stops at a friend, captures, ends at a Rock", nullptr, PC_HI, false, 59,
         {{57, PC_PT}, {55, hi(PC_FU)}, {39, yo(PC_FU)}, {79, PC_RK}}, {"39", "49", "56", "58", "69"}},
        {"grasshopper over a piece and a Pyramid, not past a Rock", "F1=GH", 0, false, 59,
         {{57, yo(PC_FU)}, {49, hi(PC_FU)}, {39, hi(PC_KI)}, {69, PC_PD}, {79, yo(PC_KI)}, {48, PC_RK}},
         {"56", "79"}},
        {"kangaroo beyond the second hurdle", "F1=RO", 0, false, 59,
         {{58, hi(PC_FU)}, {56, yo(PC_FU)}, {49, yo(PC_FU)}, {39, hi(PC_FU)}, {29, yo(PC_KI)}}, {"29", "55"}},
        {"locust: enemy with an empty square behind", "F1=LO", 0, false, 59,
         {{57, yo(PC_FU)}, {49, yo(PC_FU)}, {39, hi(PC_FU)}, {69, hi(PC_FU)}}, {"56/57"}},
        {"siren: quiet rider moves and the locust capture", "F1=SI", 0, false, 59,
         {{57, yo(PC_FU)}, {49, PC_PT}, {29, hi(PC_FU)}, {48, hi(PC_FU)}, {68, hi(PC_FU)}, {69, hi(PC_FU)}},
         {"39", "56/57", "58"}},
        {"pao: quiet moves up to the screen, capture beyond it; a Rock is no screen", "F1=PA", 0, false, 59,
         {{57, hi(PC_FU)}, {56, PC_PT}, {55, yo(PC_FU)}, {39, PC_RK}, {29, yo(PC_KI)}, {69, yo(PC_FU)},
          {89, hi(PC_FU)}},
         {"49", "55", "58"}},
        {"lion hopper: beyond the hurdle up to the first piece", "F1=LI", 0, false, 59,
         {{58, PC_PD}, {56, PC_PT}, {55, yo(PC_FU)}, {69, hi(PC_FU)}, {79, hi(PC_KI)}}, {"55", "57"}},
        {"eagle turns beside its hurdle", "F1=EA", 0, false, 59, {{57, hi(PC_FU)}, {47, yo(PC_FU)}, {67, hi(PC_KI)}},
         {"47"}},
        {"hamster with its hurdle alongside lands on its own square", "F1=HA", 0, false, 59, {{58, yo(PC_FU)}},
         {"59"}},
        {"hamster turns back before a distant hurdle", "F1=HA", 0, false, 59, {{57, yo(PC_FU)}}, {"58"}},
        {"equihopper: a blocked path stops it", "F1=EH", 0, false, 59,
         {{58, hi(PC_FU)}, {57, yo(PC_FU)}, {67, PC_PD}}, {"57", "75"}},
        {"non-stop equihopper needs no open path", "F1=NE", 0, false, 59,
         {{58, hi(PC_FU)}, {57, yo(PC_FU)}, {67, PC_PD}}, {"55", "57", "75"}},
        {"defender gold: attacker pieces are the enemy", nullptr, PC_KI, true, 51,
         {{52, yo(PC_FU)}, {42, hi(PC_FU)}, {62, PC_RK}}, {"41", "42", "61"}},
        {"defender rook", nullptr, PC_HI, true, 51, {{53, yo(PC_FU)}, {41, hi(PC_FU)}, {61, yo(PC_KI)}}, {"41", "52"}},
    };
    dispatch.op_try_hi_move = dispatch.op_try_yo_move = record_trial;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_fairies(c.fairy);
        int code = c.fairy ? PC_F1 : c.pc;
        PHASE p = at({});
        p.board[sq(c.from)] = p.eff_board[sq(c.from)] = c.defender ? yo(code) : hi(code);
        for (auto [s, b] : c.others) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        const PIECE_INFO& pi = PIECE(code);
        std::vector<std::string> got;
        for (PieceSquareOp role : c.defender ? std::vector<PieceSquareOp>{pi.has_yo_move_leaper, pi.has_yo_move_rider}
                                             : std::vector<PieceSquareOp>{pi.has_hi_move_leaper, pi.has_hi_move_rider}) {
            std::vector<std::string> part = offered(p, c.from, role, code);
            got.insert(got.end(), part.begin(), part.end());
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.moves);
    }
}

// The trial move carries the board code (not the kind), the squares and, for
// a locust capture, the jumped square; everything else is empty_move's.
TEST_F(Mobility, TrialMoveFields) {
    use_fairies("F1=LO");
    dispatch.op_try_hi_move = record_trial;
    PHASE p = at({{59, hi(PC_FU)}, {57, yo(PC_KI)}});
    has_hi_move_locust(&p, sq(59), PC_F1);
    ASSERT_EQ(offers.size(), 1u);
    MOVE want = empty_move;
    want.pc = PC_FU, want.eff_pc = PC_F1, want.from = static_cast<uint8_t>(sq(59)), want.to = static_cast<uint8_t>(sq(56));
    want.via = static_cast<uint8_t>(sq(57));
    EXPECT_TRUE(moves_equal(offers[0].mv, want));
}

// A role stops at the first move the sink accepts.
TEST_F(Mobility, StopsAtFirstLegalMove) {
    dispatch.op_try_hi_move = record_trial;
    PHASE p = at({{55, hi(PC_HI)}});
    accept_at = 2;
    EXPECT_EQ(has_hi_move_ride(&p, sq(55), PC_HI), 1);
    EXPECT_EQ(offers.size(), 3u);
    offers.clear();
    accept_at = -1;
    EXPECT_EQ(has_hi_move_ride(&p, sq(55), PC_HI), 0);
    EXPECT_EQ(offers.size(), 16u);
    EXPECT_EQ(has_move_none(&p, sq(55), PC_HI), 0);
}

// Pieces with a legal move plus pieces in hand.
TEST_F(Mobility, Counts) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint8_t>> pieces;
        std::vector<std::pair<int, int>> hi_hand, yo_hand;  // (code, count)
        int hi, yo;
    } cases[] = {
        {"hands only", {}, {{PC_FU, 2}, {PC_KA, 1}}, {{PC_KI, 1}}, 3, 1},
        {"a pinned bishop is not counted, its king is",
         {{59, hi(PC_OU)}, {58, hi(PC_KA)}, {51, yo(PC_HI)}}, {{PC_FU, 1}}, {}, 2, 1},
        {"a pawn on the last rank has no move", {{51, hi(PC_FU)}, {59, yo(PC_FU)}}, {}, {}, 0, 0},
        {"a neutral piece counts for both sides", {{55, neutral(PC_KI)}}, {}, {}, 1, 1},
    };
    dispatch.op_try_hi_move = legal_trial<Side::Hi>;
    dispatch.op_try_yo_move = legal_trial<Side::Yo>;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PHASE p = at({});
        for (auto [s, b] : c.pieces) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        memset(p.hi_hand, 0, sizeof p.hi_hand);
        memset(p.yo_hand, 0, sizeof p.yo_hand);
        for (auto [pc, n] : c.hi_hand) p.hi_hand[pc] = static_cast<int16_t>(n);
        for (auto [pc, n] : c.yo_hand) p.yo_hand[pc] = static_cast<int16_t>(n);
        EXPECT_EQ(count_hi_mobile(&p), c.hi);
        EXPECT_EQ(count_yo_mobile(&p), c.yo);
        for (int s = 0; s < BOARD_SIZE; ++s) EXPECT_EQ(p.eff_board[s], p.board[s] & BB_PC) << s;
    }
}

// The defender counts only the kinds it has members for: a grasshopper that
// can move is counted for the attacker, never for the defender.
TEST_F(Mobility, DefenderCountsLeapersAndRidersOnly) {
    use_fairies("F1=GH");
    dispatch.op_try_hi_move = legal_trial<Side::Hi>;
    dispatch.op_try_yo_move = legal_trial<Side::Yo>;
    PHASE p = at({{59, hi(PC_F1)}, {58, yo(PC_FU)}, {51, yo(PC_F1)}, {52, hi(PC_FU)}});
    memset(p.hi_hand, 0, sizeof p.hi_hand);
    memset(p.yo_hand, 0, sizeof p.yo_hand);
    EXPECT_EQ(count_hi_mobile(&p), 2);  // the grasshopper and the pawn on 52
    EXPECT_EQ(count_yo_mobile(&p), 1);  // the pawn on 58 only
}

// Under 安南 a pawn with a rook behind it moves as a rook.
TEST_F(Mobility, TransformationCountsBorrowedPowers) {
    dispatch.op_try_hi_move = legal_trial<Side::Hi>;
    dispatch.op_set_power_map = set_power_map_annan;
    scond_flags = SC_ANNAN;
    PHASE p = at({{51, hi(PC_FU)}, {52, hi(PC_HI)}});
    memset(p.hi_hand, 0, sizeof p.hi_hand);
    EXPECT_EQ(count_hi_mobile(&p), 1);
    EXPECT_EQ(count_hi_mobile_transform(&p), 2);
    EXPECT_EQ(p.eff_board[sq(51)], PC_HI);
}

}  // namespace
