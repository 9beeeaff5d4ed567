// Defender children: replies to checks (interpositions, no drop against a leap
// or a double check), promotion choices, the drop sets of the conditions, the
// Imitator's pre-tests, the checking adders, final drops and the child test.
#include "moves/gen_fixture.h"

namespace {

std::vector<std::string> dropped;

void note_drop(NODE*, PHASE*, MOVE* mv) { dropped.push_back(gen_test::square_text(mv->to)); }

std::vector<std::string> made;
int note_make(PHASE*, MOVE* mv, PHASE*) {
    made.push_back(gen_test::move_text(*mv));
    return -1;
}

std::vector<std::string> squares_between(int first, int last) {
    std::vector<std::string> v;
    for (int n = first; n <= last; ++n)
        if (n % 10) v.push_back(std::to_string(n));
    return v;
}

std::vector<std::string> with_prefix(const std::string& prefix, std::vector<std::string> v, const std::string& suffix) {
    for (std::string& s : v) s = prefix + s + suffix;
    return v;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

}  // namespace

class DefenderChildren : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        dropped.clear();
        made.clear();
    }

    std::vector<std::string> replies(const std::string& text) { return sorted(generate(position(text, true), true)); }

    // The squares the drop generator offers drops on, with one piece in hand.
    std::vector<std::string> drop_squares(NODE* nd, NodeMoveOp gen) {
        dispatch.op_add_yo_drop = note_drop;
        dropped.clear();
        PHASE* p = phase_of(nd);
        for (int sq = 0; sq < BOARD_SIZE; ++sq) {
            if (p->board[sq]) continue;
            MOVE mv = empty_move;
            mv.from = NOP;
            mv.to = static_cast<uint8_t>(sq);
            gen(nd, p, &mv);
        }
        std::sort(dropped.begin(), dropped.end());
        return dropped;
    }
};

TEST_F(DefenderChildren, RepliesToChecks) {
    const std::vector<std::string> kings = {"51-41OU", "51-42OU", "51-61OU", "51-62OU"};
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        // A line check: interpositions on the line only.
        {"-51OU +59HI y:KI", joined(kings, with_prefix("**-", squares_between(52, 58), "KI"))},
        // A leap check: no drop helps.
        {"-51OU +63KE y:KI", joined(kings, {"51-52OU"})},
        // A double check: only the king moves.
        {"-51OU +59HI +95KA y:KI", sorted({"51-41OU", "51-42OU", "51-61OU"})},
        // Capturing the checker or blocking; a pinned piece may not block.
        {"-51OU +54HI -43KI -62GI +84KA", sorted({"51-41OU", "51-42OU", "51-61OU", "43-53KI", "43-54KI"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replies(c.text), c.expected);
    }
}

TEST_F(DefenderChildren, DropsWithoutCheckAndPromotions) {
    // Every empty square but the pawn's file (二歩) and its last rank.
    std::vector<std::string> all = replies("-51OU -53FU y:FU");
    int drops = 0;
    for (const std::string& m : all) {
        if (m.compare(0, 3, "**-")) continue;
        ++drops;
        EXPECT_NE(m[3], '5') << m;
        EXPECT_NE(m[4], '9') << m;
    }
    EXPECT_EQ(drops, 64);
    EXPECT_EQ(all.size(), 64u + 1 + 5);
    // A pawn reaching rank 9 only promoted; a silver leaving rank 7 both ways.
    EXPECT_EQ(replies("-58FU -11OU"), sorted({"58-59FU+", "11-12OU", "11-21OU", "11-22OU"}));
    EXPECT_EQ(replies("-27GI -99OU"),
              sorted({"27-16GI", "27-16GI+", "27-36GI", "27-36GI+", "27-18GI", "27-18GI+", "27-38GI", "27-38GI+",
                      "27-28GI", "27-28GI+", "99-98OU", "99-89OU", "99-88OU"}));
}

// Madrasi and the borrowing conditions: at the root without check every
// square; later only the squares the analysis marked, and the line of a
// single line check.
TEST_F(DefenderChildren, InterpositionDropsOfTheConditions) {
    NODE* root = position("-51OU y:KI", true);
    EXPECT_EQ(drop_squares(root, gen_yo_interpose_drops_transform).size(), 80u);
    // Out of check after the root (非王手, 非王手可): every square too.
    NODE* later = position("-51OU y:KI", true);
    phase_of(later)->depth = 1;
    EXPECT_EQ(drop_squares(later, gen_yo_interpose_drops_transform).size(), 80u);
    NODE* line = position("-51OU +59HI y:KI", true);
    phase_of(line)->depth = 1;
    phase_of(line)->sq_flags[gen_test::square_of("33")] |= SQ_HI_MARK;
    EXPECT_EQ(drop_squares(line, gen_yo_interpose_drops_transform), joined(squares_between(52, 58), {"33"}));
    NODE* leap = position("-51OU +63KE y:KI", true);
    EXPECT_EQ(drop_squares(leap, gen_yo_interpose_drops_transform), std::vector<std::string>{});
    phase_of(leap)->sq_flags[gen_test::square_of("33")] |= SQ_HI_MARK;
    EXPECT_EQ(drop_squares(leap, gen_yo_interpose_drops_transform), std::vector<std::string>{"33"});
    // The plain set: every square without check, the line in a line check.
    EXPECT_EQ(drop_squares(position("-51OU y:KI", true), gen_yo_interpose_drops).size(), 80u);
    EXPECT_EQ(drop_squares(line, gen_yo_interpose_drops), squares_between(52, 58));
    EXPECT_EQ(drop_squares(leap, gen_yo_interpose_drops), std::vector<std::string>{});
}

// With an Imitator a drop also answers a check when it stands where the
// Imitator would have to go to copy the checking move.
TEST_F(DefenderChildren, ImitatorDrops) {
    define_piece("F1=NR");
    struct Case {
        const char* text;
        const char* imitator;
        std::vector<std::string> expected;
    } cases[] = {
        {"-51OU y:KI", "99", std::vector<std::string>{}},  // not in check: see below
        {"-51OU +59HI y:KI", "99", joined(squares_between(52, 58), squares_between(91, 98))},
        {"-51OU +63KE y:KI", "69", {"57"}},
        // A (1,2) rider: blocks on any square of the Imitator's path.
        {"-51OU +27F1 y:KI", "69", sorted({"35", "43", "77", "85", "93"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NODE* nd = position(c.text, true);
        phase_of(nd)->imitator_pos = static_cast<uint8_t>(gen_test::square_of(c.imitator));
        std::vector<std::string> got = drop_squares(nd, gen_yo_drops_imitator);
        if (phase_of(nd)->chk & CHK_YO_CHECKED)
            EXPECT_EQ(got, c.expected);
        else
            EXPECT_EQ(got.size(), 80u);
    }
}

TEST_F(DefenderChildren, ImitatorMovePretest) {
    dispatch.op_add_yo_move = add_yo_move_imitator;
    auto with_imitator = [&](const std::string& text, const char* sq) {
        NODE* nd = position(text, true);
        phase_of(nd)->imitator_pos = static_cast<uint8_t>(gen_test::square_of(sq));
        return sorted(generate(nd, true));
    };
    const std::vector<std::string> kings = {"51-41OU", "51-61OU", "51-62OU"};
    // The Imitator on 99 cannot follow the block 42-52: never made.
    EXPECT_EQ(with_imitator("-51OU +59HI -42KI", "99"), sorted(kings));
    EXPECT_EQ(with_imitator("-51OU +59HI -42KI", "88"), joined(kings, {"42-52KI", "42-53KI"}));
    // Without check the make step judges every move.
    EXPECT_EQ(with_imitator("-51OU -42KI", "99").size(), 6u + 4);
}

// The defender's checking adders lose no move or drop that checks the
// attacker's royal, and make nothing the general adders would not.
TEST_F(DefenderChildren, CheckingAddersEqualGeneralAddersWithCheckTest) {
    const char* positions[] = {
        "+59OU -51HI -55GI -11KI y:KI y:FU",
        "+55OU -33KA -44FU -99KI y:KE y:GI",
        "+97OU -87FU -78KE -99KY y:GI y:HI",
        "+28OU -16GI -39KE -26FU -44UM y:KY y:KA",
    };
    for (const char* text : positions) {
        SCOPED_TRACE(text);
        dispatch.op_add_yo_move = dispatch.op_add_yo_checking_move;
        dispatch.op_add_yo_drop = dispatch.op_add_yo_checking_drop;
        std::vector<std::string> filtered = replies(text);
        dispatch.op_add_yo_move = add_yo_move;
        dispatch.op_add_yo_drop = add_yo_drop;
        NODE* nd = position(text, true);
        generate(nd, true);
        std::vector<std::string> checking;
        for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling))
            if (phase_at(c->phase)->chk & CHK_HI_CHECKED) checking.push_back(gen_test::move_text(phase_at(c->phase)->move));
        std::vector<std::string> all = sorted(children(nd));
        checking = sorted(checking);
        EXPECT_TRUE(std::includes(filtered.begin(), filtered.end(), checking.begin(), checking.end()));
        EXPECT_TRUE(std::includes(all.begin(), all.end(), filtered.begin(), filtered.end()));
        EXPECT_FALSE(checking.empty());
        EXPECT_LT(filtered.size(), all.size());
    }
}

TEST_F(DefenderChildren, CheckingAddersWithoutAttackerRoyal) {
    dispatch.op_make_yo_move = note_make;
    NODE* nd = position("-51OU -55HI -53KI -56KY +45FU +52FU y:KE", true);
    PHASE* p = phase_of(nd);
    NodeMoveOp drop_adders[] = {add_yo_drop_prefilter, add_yo_drop_madrasi, add_yo_drop_annan, add_yo_drop_anhoku,
                                add_yo_drop_taimen,    add_yo_drop_haimen,  add_yo_drop_nekosen, add_yo_drop_nekonekosen};
    for (NodeMoveOp adder : drop_adders) {
        MOVE mv = gen_test::drop_to(PC_KE, "54");
        adder(nd, p, &mv);
    }
    dispatch.op_add_yo_drop = add_yo_drop_prefilter;
    dispatch.op_add_yo_move = add_yo_move_prefilter;
    generate(nd, true);
    dispatch.op_add_yo_move = add_yo_move_prefilter_circe;
    generate(nd, true);
    EXPECT_EQ(made, std::vector<std::string>{});
}

// The defender's checking drops borrow and lend in the defender's orientation:
// in front is toward rank 9.
TEST_F(DefenderChildren, CheckingDropsOfTheConditions) {
    dispatch.op_make_yo_move = note_make;
    struct Case {
        NodeMoveOp adder;
        const char* text;
        std::vector<std::string> made;
    } cases[] = {
        {add_yo_drop_prefilter, "+59OU y:FU", {}},
        {add_yo_drop_prefilter, "+58OU y:FU", {"**-57FU"}},
        {add_yo_drop_annan, "+59OU -56KY y:FU", {"**-57FU"}},
        {add_yo_drop_annan, "+59OU -58KY y:FU", {"**-57FU"}},  // the lance in front takes the pawn's power
        {add_yo_drop_annan, "+59OU +58KY y:FU", {}},
        {add_yo_drop_anhoku, "+59OU -58KY y:FU", {"**-57FU"}},
        {add_yo_drop_anhoku, "+59OU -56KY y:FU", {}},
        {add_yo_drop_taimen, "+59OU +58KY y:FU", {"**-57FU"}},
        {add_yo_drop_taimen, "+59OU -58KY y:FU", {}},
        {add_yo_drop_haimen, "+59OU +56KY y:FU", {"**-57FU"}},
        {add_yo_drop_haimen, "+59OU +58KY y:FU", {}},
        {add_yo_drop_nekonekosen, "+59OU +56KY y:FU", {"**-57FU"}},
        {add_yo_drop_nekosen, "+59OU +56KY y:FU", {}},
        {add_yo_drop_madrasi, "+59OU y:FU", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        made.clear();
        NODE* nd = position(c.text, true);
        MOVE mv = gen_test::drop_to(PC_FU, "57");
        c.adder(nd, phase_of(nd), &mv);
        EXPECT_EQ(made, c.made);
    }
    made.clear();
    NODE* nd = position("+59OU y:FU", true);
    phase_of(nd)->sq_flags[gen_test::square_of("57")] |= SQ_YO_MARK2;
    MOVE mv = gen_test::drop_to(PC_FU, "57");
    add_yo_drop_madrasi(nd, phase_of(nd), &mv);
    EXPECT_EQ(made, std::vector<std::string>{"**-57FU"});
}

// ネコ鮮: a drop in the middle of a run of three keeps the dropped code.
TEST_F(DefenderChildren, RunDropKeepsItsCodeInTheMiddle) {
    dispatch.op_make_yo_move = note_make;
    for (const char* king : {"66", "67"}) {
        NODE* nd = position(std::string("+") + king + "OU -53FU -55KY y:KE", true);
        MOVE mv = gen_test::drop_to(PC_KE, "54");
        add_yo_drop_nekosen(nd, phase_of(nd), &mv);
        EXPECT_EQ(mv.eff_pc, PC_KE);
    }
    EXPECT_EQ(made, std::vector<std::string>{"**-54KE"});
}

TEST_F(DefenderChildren, FinalDrops) {
    dispatch.op_add_yo_drop = note_drop;
    auto finals = [&](const std::string& text, NodeGenOp gen) {
        NODE* nd = position(text, true);
        dropped.clear();
        gen(nd, phase_of(nd));
        return sorted(dropped);
    };
    EXPECT_EQ(finals("-51OU +59HI y:FU", gen_yo_final_drops_prefilter), squares_between(52, 58));
    EXPECT_EQ(finals("-51OU +63KE y:FU", gen_yo_final_drops_prefilter), std::vector<std::string>{});
    EXPECT_EQ(finals("-51OU y:FU", gen_yo_final_drops_prefilter), std::vector<std::string>{});
    EXPECT_EQ(finals("-51OU y:FU", gen_yo_final_drops).size(), 80u);
    EXPECT_EQ(finals("-51OU y:KI", gen_yo_final_drops).size(), 0u);
}

TEST_F(DefenderChildren, TwoRoyalsUnderMultiKing) {
    const char* two_kings = "-51OU -11OU +59HI -55KI";
    EXPECT_EQ(replies(two_kings).size(), 2u + 5 + 3);
    scond_flags = SC_MULTI_KING;
    EXPECT_EQ(replies(two_kings).size(), 6u + 5 + 3);
    EXPECT_EQ(replies("-51OU +59HI -55KI").size(), 2u + 5);
}
