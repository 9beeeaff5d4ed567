// Trial sinks: the order of the attempts (promoted form, alternative rebirth
// square, unpromoted form), the 複玉 rescue, the by-other sink and the
// drop-mate sinks.
#include "moves/scan_fixture.h"

namespace {

// A scripted trial chain: each attempt records the flag word it was given and
// answers with the next step of the script.
struct Step {
    // False makes the attempt answer -1, as a move that cannot be made; true answers 0.
    bool made;
    // Raises MV_ALT in the caller's move during the attempt, the signal on which the circe sinks
    // try the second rebirth square.
    bool sets_alt;
    uint8_t chk;  // check bits the scratch position gets
};

// Read by attempt number. An attempt beyond its end fails, so a sink that tries too often shows a
// longer attempts list instead of reading past the vector.
std::vector<Step> script;
std::vector<uint16_t> attempts;
// Carries the check bits from scripted_make to scripted_checks, so it always belongs to the latest
// attempt.
uint8_t scripted_chk;

// The child is a plain copy of the parent one ply deeper; the move is never played on its board.
// The outcome rests on the script alone.
int scripted_make(PHASE* parent, MOVE* mv, PHASE* child) {
    size_t i = attempts.size();
    // Recorded before sets_alt acts, so an MV_ALT raised by this attempt can appear only in the
    // next entry. Other flag bits are masked out of the comparison.
    attempts.push_back(mv->flag & (MV_PROMOTE | MV_ALT | MV_SWAP | MV_OTHER_SIDE));
    Step s = i < script.size() ? script[i] : Step{false, false, 0};
    std::memcpy(child, parent, sizeof(PHASE));
    child->depth = static_cast<uint16_t>(parent->depth + 1);
    if (s.sets_alt) mv->flag |= MV_ALT;
    scripted_chk = s.chk;
    return s.made ? 0 : -1;
}

// Replaces the check bits without looking at the board.
int scripted_checks(PHASE* php) {
    php->chk = scripted_chk;
    return 0;
}

using Sink = int (*)(PHASE*, MOVE*);

struct OrderCase {
    const char* name;
    Sink sink;
    int pc, from, to;  // from 0: a drop
    uint16_t flag_in;
    std::vector<Step> steps;
    // Compared whole, so it also fixes where the sink stops: with {P, 0} a third attempt, or a
    // second one after a legal first, fails the case.
    std::vector<uint16_t> expected_attempts;
    // 0 when an attempt was legal, 1 when none was.
    int expected;
};
// Has to stand in the namespace of OrderCase, where gtest finds PrintTo by argument-dependent
// lookup.
PRINTS_BY_NAME(OrderCase)

constexpr uint8_t HI_IN_CHECK = CHK_HI_CHECKED;
constexpr uint16_t P = MV_PROMOTE, A = MV_ALT;

// With every outcome in check, the circe sink runs through P, P|A, 0, A and returns 1: both
// squares of the promoted form come before the plain form. Without sets_alt the same move gives
// only P, 0.
const OrderCase order_cases[] = {
    {"promoted form legal", &try_hi_move, PC_FU, 24, 23, 0, {{true, false, 0}}, {P}, 0},
    {"promoted in check, plain legal", &try_hi_move, PC_FU, 24, 23, 0,
     {{true, false, HI_IN_CHECK}, {true, false, 0}}, {P, 0}, 0},
    {"promoted not possible, plain legal", &try_hi_move, PC_FU, 24, 23, 0, {{false, false, 0}, {true, false, 0}},
     {P, 0}, 0},
    {"neither form", &try_hi_move, PC_FU, 24, 23, 0, {{true, false, HI_IN_CHECK}, {false, false, 0}}, {P, 0}, 1},
    {"outside the zone", &try_hi_move, PC_FU, 26, 25, 0, {{true, false, 0}}, {0}, 0},
    {"leaving the zone promotes too", &try_hi_move, PC_GI, 23, 34, 0, {{true, false, 0}}, {P}, 0},
    {"gold never promotes", &try_hi_move, PC_KI, 24, 23, 0, {{true, false, 0}}, {0}, 0},
    {"a drop never promotes", &try_hi_move, PC_FU, 0, 23, 0, {{true, false, 0}}, {0}, 0},
    {"exchange keeps its flag", &try_hi_move, PC_KI, 24, 23, MV_SWAP, {{true, false, 0}}, {MV_SWAP}, 0},
    {"defender zone", &try_yo_move, PC_FU, 26, 27, 0, {{true, false, CHK_YO_CHECKED}, {true, false, 0}},
     {P, 0}, 0},
    {"circe: second square of the promoted form", &try_hi_move_circe, PC_FU, 54, 53, 0,
     {{true, true, HI_IN_CHECK}, {true, false, 0}}, {P, P | A}, 0},
    {"circe: every outcome in check", &try_hi_move_circe, PC_FU, 54, 53, 0,
     {{true, true, HI_IN_CHECK}, {true, false, HI_IN_CHECK}, {true, true, HI_IN_CHECK}, {true, false, HI_IN_CHECK}},
     {P, P | A, 0, A}, 1},
    {"circe: no second square", &try_hi_move_circe, PC_FU, 54, 53, 0,
     {{true, false, HI_IN_CHECK}, {true, false, 0}}, {P, 0}, 0},
    {"circe: a requested alternative is not kept", &try_hi_move_circe, PC_FU, 56, 55, MV_ALT,
     {{true, false, 0}}, {0}, 0},
    {"by-other: the move is the other side's", &try_hi_move_by_yo, PC_FU, 24, 23, 0,
     {{true, false, CHK_YO_CHECKED}, {true, false, 0}}, {P | MV_OTHER_SIDE, MV_OTHER_SIDE}, 0},
    {"by-other: own royal of the mover stays checked", &try_hi_move_by_yo, PC_KI, 24, 23, 0,
     {{true, false, CHK_YO_CHECKED}}, {MV_OTHER_SIDE}, 1},
};

class SinkOrder : public ScanModel, public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override {
        // Must come first: it binds the whole dispatch table and would overwrite the scripted
        // slots set below.
        ScanModel::SetUp();
        dispatch.op_make_hi_trial = &scripted_make;
        dispatch.op_make_yo_trial = &scripted_make;
        dispatch.op_test_checks = &scripted_checks;
        attempts.clear();
    }
};

TEST_P(SinkOrder, Attempts) {
    const OrderCase& c = GetParam();
    script = c.steps;
    // Only the kings are placed. The moving piece is not needed on its origin, since the scripted
    // chain never looks at the board.
    PHASE p = position({{59, hi(PC_OU)}, {51, yo(PC_OU)}});
    p.depth = 4;
    MOVE mv = square_move(c.pc, c.from, c.to, c.flag_in);
    EXPECT_EQ(c.sink(&p, &mv), c.expected);
    EXPECT_EQ(attempts, c.expected_attempts);
    // On success the move keeps the form that was legal, so its promotion bit must match the last
    // attempt.
    if (c.expected == 0) {
        EXPECT_EQ(mv.flag & MV_PROMOTE, c.expected_attempts.back() & MV_PROMOTE);
    }
}

INSTANTIATE_TEST_SUITE_P(Sinks, SinkOrder, ::testing::ValuesIn(order_cases), CaseName());

TEST_F(SinkOrder, NoPromotedTrialUnderNoPromotion) {
    PIECE_INFO& fu = PIECE(PC_FU);
    // The move from 24 to 23 tries P first in the table above; with these attributes it gets a
    // single plain attempt.
    fu.attr = (fu.attr & ~B_PA_PROMOTABLE) | B_PA_PROMOTE_LIMITED;
    script = {{true, false, 0}};
    PHASE p = position({{59, hi(PC_OU)}, {51, yo(PC_OU)}});
    MOVE mv = square_move(PC_FU, 24, 23);
    EXPECT_EQ(try_hi_move(&p, &mv), 0);
    EXPECT_EQ(attempts, std::vector<uint16_t>{0});
}

TEST_F(SinkOrder, ByOtherRefusesTheMoversOwnKingSquare) {
    PHASE p = position({{59, hi(PC_OU)}, {51, yo(PC_OU)}, {52, hi(PC_KI)}});
    MOVE mv = square_move(PC_KI, 52, 51);
    EXPECT_EQ(try_hi_move_by_yo(&p, &mv), 1);
    // The refusal comes before the make slot is called, so no script is needed.
    EXPECT_TRUE(attempts.empty());
}

// ---- with the plain chain ----

struct RescueCase {
    uint32_t scond;
    Pieces extra;
    int expected;
};

class MultiKingRescue : public ScanModel, public ::testing::WithParamInterface<RescueCase> {};

// Moving to 68 opens file 5, and the rook on 51 then reaches 59. The result is 0 only when
// SC_MULTI_KING is set and a second king stands on 99; either one alone still gives 1.
TEST_P(MultiKingRescue, GoldLeavesTheFile) {
    // The gold on 58 shields the attacker's king on 59 from the rook on 51.
    scond_flags = GetParam().scond;
    Pieces pieces = {{59, hi(PC_OU)}, {58, hi(PC_KI)}, {51, yo(PC_HI)}, {11, yo(PC_OU)}};
    pieces.insert(pieces.end(), GetParam().extra.begin(), GetParam().extra.end());
    PHASE p = position(pieces);
    MOVE mv = square_move(PC_KI, 58, 68);
    EXPECT_EQ(try_hi_move(&p, &mv), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Royals, MultiKingRescue,
                         ::testing::Values(RescueCase{0, {}, 1}, RescueCase{SC_MULTI_KING, {}, 1},
                                           RescueCase{0, {{99, hi(PC_OU)}}, 1},
                                           RescueCase{SC_MULTI_KING, {{99, hi(PC_OU)}}, 0}));

TEST_F(ScanModel, DropMateSinkRestoresTheRuleWord) {
    uint32_t words[] = {SC_NO_CAPTURE, SC_NO_CAPTURE | SC_HI_NO_CAPTURE, SC_HI_NO_CAPTURE | SC_DROP_MATE};
    PHASE p = position({{59, hi(PC_OU)}, {51, yo(PC_OU)}, {53, yo(PC_FU)}, {55, hi(PC_HI)}});
    for (uint32_t w : words) {
        scond_flags = w;
        MOVE mv = square_move(PC_HI, 55, 53);
        EXPECT_EQ(try_hi_move_dropmate(&p, &mv), 0);
        EXPECT_EQ(scond_flags, w);
        // Starts from the same position as the rook's move, so the pawn taken on 53 in that trial
        // must still stand there.
        MOVE pawn = square_move(PC_FU, 53, 54);
        EXPECT_EQ(try_yo_move_dropmate(&p, &pawn), 0);
        EXPECT_EQ(scond_flags, w);
    }
}

TEST_F(ScanModel, RepeatedExchangeIsStillTried) {
    // The attacker's king exchanged onto 11 stands next to the defender's gold.
    PHASE before = phase_template;
    before.move = empty_move;
    before.move.pc = PC_OU;
    before.move.from = static_cast<uint8_t>(sq(59));
    before.move.to = static_cast<uint8_t>(sq(11));
    before.move.flag = MV_SWAP;
    // The earlier exchange sits at index 1, two plies below the depth of 3 given to the position,
    // and the tried move is an exact copy of it.
    PHASE* line[6] = {nullptr, &before, nullptr, nullptr, nullptr, nullptr};
    phase_stack = line;
    struct {
        Pieces pieces;
        int expected;
    } cases[] = {
        {{{59, hi(PC_OU)}, {11, yo(PC_OU)}, {12, yo(PC_KI)}}, 1},
        {{{59, hi(PC_OU)}, {11, yo(PC_OU)}, {19, yo(PC_KI)}}, 0},
    };
    // After the exchange the gold on 12 attacks 11 with its step straight back, giving 1. From 19
    // it cannot reach 11, giving 0, so the repetition alone does not refuse the move.
    for (auto& c : cases) {
        PHASE p = position(c.pieces);
        p.depth = 3;
        MOVE mv = before.move;
        EXPECT_EQ(try_hi_move_dropmate_messigny(&p, &mv), c.expected);
    }
}

}  // namespace
