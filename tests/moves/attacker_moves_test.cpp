// Attacker children: promotion choices, the check pre-filters of moves and
// drops (equal to making everything and testing for check), the condition
// adders, final drops, the child test and the Imitator's adder switch.
#include "moves/gen_fixture.h"

namespace {

// Stands in for the make slot: notes what the adder asked for and makes
// nothing. A capture reports a second rebirth square (MV_ALT), as Circe does.
std::vector<std::string> requests;
bool report_alt = false;

int note_make(PHASE* parent, MOVE* mv, PHASE*) {
    std::string s = gen_test::move_text(*mv);
    if (mv->eff_pc != mv->pc) s += std::string("/") + gen_test::code_names[mv->eff_pc];
    requests.push_back(s);
    if (report_alt && mv->from != NOP && (parent->board[mv->to] & BB_YO)) mv->flag |= MV_ALT;
    return -1;
}

int analysis_calls = 0;
uint8_t flag_seen = 0;
int failing_analysis(PHASE*) {
    ++analysis_calls;
    flag_seen = child_analysis_flag;
    return -1;
}

int mirror_keep = -1, mirror_tests = 0;
int filter_mirror(PHASE*) { return mirror_keep; }
int test_mirror(PHASE*) {
    ++mirror_tests;
    return 0;
}

}  // namespace

class AttackerChildren : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        requests.clear();
        report_alt = false;
    }

    std::vector<std::string> checks(const std::string& text) {
        return sorted(generate(position(text), false));
    }

    // What the adder in the slot asks the make step for, for every candidate.
    std::vector<std::string> asked(const std::string& text, NodeMoveOp adder) {
        NODE* nd = position(text);
        dispatch.op_add_hi_move = adder;
        dispatch.op_make_hi_move = note_make;
        dispatch.op_make_yo_move = note_make;
        requests.clear();
        dispatch.op_gen_hi_moves(nd, phase_of(nd));
        return requests;
    }

    // The drops onto one square that the drop adder in the slot would make.
    std::vector<std::string> drops_made(const std::string& text, const std::string& sq, NodeMoveOp adder) {
        NODE* nd = position(text);
        dispatch.op_add_hi_drop = adder;
        dispatch.op_make_hi_move = note_make;
        requests.clear();
        MOVE mv = empty_move;
        mv.from = NOP;
        mv.to = static_cast<uint8_t>(gen_test::square_of(sq));
        gen_hi_drops(nd, phase_of(nd), &mv);
        return requests;
    }
};

// Under the plain rules only checking moves become children; promotion is
// offered where it may be and refused where the unpromoted piece would be dead.
TEST_F(AttackerChildren, PlainCheckingMoves) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        // A silver leaving the zone: both; one staying unpromoted only checks.
        {"+23GI -43OU", {"23-32GI", "23-34GI", "23-34GI+"}},
        // Golds and kings never promote.
        {"+23KI -41OU +99OU", {"23-32KI"}},
        // A knight check and a drop that checks.
        {"+55KE -33OU h:KE", {"**-25KE", "**-45KE", "55-43KE+"}},
        // Discovered checks: the silver off the rook's line; the silver moving
        // along it and the rook's blocked moves are made and refused.
        {"-51OU +59HI +55GI +99KI", {"55-44GI", "55-46GI", "55-64GI", "55-66GI"}},
        // No pawn drop on a file that holds an own pawn (二歩).
        {"-52OU +57FU h:FU +98KI", {}},
        {"-52OU +67FU h:FU +98KI", {"**-53FU"}},
        // A piece pinned against the attacker's royal stays.
        {"-57OU +99OU +59KI", {"59-48KI", "59-58KI", "59-68KI"}},
        {"-57OU +99OU -19HI +59KI", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checks(c.text), sorted(c.expected));
    }
}

// Squares are walked in index order, drops on empty squares as they come;
// each child is pushed at the head of the list.
TEST_F(AttackerChildren, GenerationOrderAndNewestFirst) {
    NODE* nd = position("-51OU +59HI +55GI h:KI");
    std::vector<std::string> order = generate(nd, false);
    EXPECT_EQ(order, (std::vector<std::string>{"**-41KI", "**-42KI", "**-52KI", "55-44GI", "55-46GI", "55-64GI",
                                               "55-66GI", "**-61KI", "**-62KI"}));
    EXPECT_EQ(gen_test::move_text(phase_at(node_at(nd->next)->phase)->move), "**-62KI");
    for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling)) EXPECT_EQ(c->depth, 1);
}

// The pre-filter only saves work: on every position it keeps exactly the
// children that making every move and testing for check keeps.
TEST_F(AttackerChildren, PrefilterEqualsGeneralAddersWithCheckTest) {
    define_piece("F1=CSS");
    define_piece("F2=RL");
    const char* positions[] = {
        "-51OU +59HI +55GI +99KI h:KI h:FU",
        "-51OU +33KA +42FU -61KI h:KE h:GI",
        "-13OU +23FU +35KE +11KY +25GI h:GI h:HI",
        "-55OU +77KA +59KY +34GI +66FU +58NG h:KA h:FU",
        "-11OU +99OU -19HI +59KI +31UM h:KY",
        "-41OU +43FU +22RY +63KE -42FU h:FU h:KE",
        // A lion capturing on its way uncovers the rook.
        "-51OU +59HI -55KI +46F1",
        // A knight or a dropped gold becomes the hurdle of a rose lion.
        "-15OU +55F2 +46KE +26KE h:KI",
    };
    for (const char* text : positions) {
        SCOPED_TRACE(text);
        std::vector<std::string> filtered = checks(text);
        gen_test::bind_general_slots();
        std::vector<std::string> general = checks(text);
        gen_test::bind_plain_slots();
        EXPECT_EQ(filtered, general);
        EXPECT_FALSE(general.empty());
    }
}

TEST_F(AttackerChildren, PrefilterNeverMakesMovesThatCannotCheck) {
    std::vector<std::string> made = asked("-51OU +59HI +55GI +99KI", add_hi_move_prefilter);
    for (const std::string& m : made) EXPECT_NE(m.substr(0, 2), "99") << m;
    EXPECT_NE(std::find(made.begin(), made.end(), "55-44GI"), made.end());
    // Nothing at all without a defender royal.
    EXPECT_EQ(asked("+59HI +55GI h:KI", add_hi_move_prefilter), std::vector<std::string>{});
    EXPECT_EQ(asked("+59HI +55GI", add_hi_move_prefilter_circe), std::vector<std::string>{});
}

TEST_F(AttackerChildren, NonCheckingMovesWhenAllowed) {
    gen_test::bind_general_slots();
    const char* text = "-11OU +59KI";
    EXPECT_EQ(checks(text), std::vector<std::string>{});
    non_check_flag = 0xff;
    EXPECT_EQ(checks(text), sorted({"59-48KI", "59-49KI", "59-58KI", "59-68KI", "59-69KI"}));
    // A pawn reaching rank 1 only promoted, a knight reaching rank 2 likewise.
    EXPECT_EQ(checks("-99OU +52FU +74KE"), sorted({"52-51FU+", "74-62KE+", "74-82KE+"}));
}

// 成禁: the piece carries the limited bit instead of the promotable one.
TEST_F(AttackerChildren, NoPromotedChildForPromotionLimitedPiece) {
    PIECE(PC_GI).attr = (PIECE(PC_GI).attr & ~B_PA_PROMOTABLE) | B_PA_PROMOTE_LIMITED;
    EXPECT_EQ(checks("+23GI -43OU"), sorted({"23-32GI", "23-34GI"}));
}

TEST_F(AttackerChildren, CirceAddersAskForTheSecondRebirth) {
    report_alt = true;
    // A silver capturing into the zone, and a quiet move.
    EXPECT_EQ(asked("+44GI -33FU -88OU", add_hi_move_circe),
              (std::vector<std::string>{"44-33GI", "44-33GI=", "44-33GI+", "44-33GI+=", "44-35GI", "44-53GI",
                                        "44-53GI+", "44-55GI", "44-43GI", "44-43GI+"}));
    // Pre-filtered: the rebirth alternative follows only a child that passed.
    EXPECT_EQ(asked("+34GI -23FU -13OU", add_hi_move_prefilter_circe),
              (std::vector<std::string>{"34-23GI+", "34-23GI+="}));
}

// The defender moving an attacker piece under All-in-Shogi: the child is the
// defender's, so it must not leave the defender's royal in check.
TEST_F(AttackerChildren, MovesByTheOtherSide) {
    NODE* nd = position("-51OU +59HI +55KI", true);
    MOVE mv = empty_move;
    mv.pc = mv.eff_pc = PC_KI;
    mv.from = static_cast<uint8_t>(gen_test::square_of("55"));
    dispatch.op_add_hi_move = add_hi_move_by_yo;
    gen_hi_moves_leap(nd, phase_of(nd), &mv);
    EXPECT_EQ(sorted(children(nd)), sorted({"v55-54KI", "v55-56KI"}));
    // Promotion by the attacker's zone.
    NODE* other = position("-91OU +34GI", true);
    mv = empty_move;
    mv.pc = mv.eff_pc = PC_GI;
    mv.from = static_cast<uint8_t>(gen_test::square_of("34"));
    gen_hi_moves_leap(other, phase_of(other), &mv);
    EXPECT_EQ(sorted(children(other)),
              sorted({"v34-23GI", "v34-23GI+", "v34-33GI", "v34-33GI+", "v34-43GI", "v34-43GI+", "v34-25GI",
                      "v34-45GI"}));
    NODE* drop = position("-51OU h:KI", true);
    mv = empty_move;
    mv.pc = mv.eff_pc = PC_KI;
    for (const char* sq : {"52", "59"}) {  // a drop next to the defender's royal checks it
        mv.to = static_cast<uint8_t>(gen_test::square_of(sq));
        add_hi_drop_by_yo(drop, phase_of(drop), &mv);
    }
    EXPECT_EQ(children(drop), std::vector<std::string>{"v**-59KI"});
}

// Which drops each condition's adder makes; eff_pc after "/" when it differs.
TEST_F(AttackerChildren, DropAddersOfTheConditions) {
    struct Case {
        NodeMoveOp adder;
        const char* text;
        const char* square;
        std::vector<std::string> made;
    } cases[] = {
        {add_hi_drop_prefilter, "-51OU h:KY h:KE", "55", {"**-55KY"}},
        {add_hi_drop_prefilter, "-51OU h:KY h:KE", "54", {"**-54KY"}},
        {add_hi_drop_prefilter, "h:KY", "54", {}},
        // 安南: the piece behind lends its power; the piece in front borrows the drop's.
        {add_hi_drop_annan, "-51OU +54KY h:FU", "53", {"**-53FU/KY"}},
        {add_hi_drop_annan, "-51OU h:FU", "53", {}},
        {add_hi_drop_annan, "-43OU +55GI h:KE", "56", {"**-56KE"}},
        {add_hi_drop_annan, "-43OU -55GI h:KE", "56", {}},
        // 安北: the other way round.
        {add_hi_drop_anhoku, "-51OU +52KY h:FU", "53", {"**-53FU/KY"}},
        {add_hi_drop_anhoku, "-51OU h:FU", "53", {}},
        {add_hi_drop_anhoku, "-43OU +55GI h:KE", "54", {"**-54KE"}},
        {add_hi_drop_anhoku, "-61OU +72KE h:FU", "73", {"**-73FU/KE"}},
        // 対面 / 背面: an enemy piece in front / behind lends its power.
        {add_hi_drop_taimen, "-51OU -52KY h:FU", "53", {"**-53FU/KY"}},
        {add_hi_drop_taimen, "-51OU +52KY h:FU", "53", {}},
        {add_hi_drop_haimen, "-51OU =54KY h:FU", "53", {"**-53FU/KY"}},
        {add_hi_drop_haimen, "-51OU -52KY h:FU", "53", {}},
        // ネコ鮮: the neighbour in the run takes the dropped power and checks.
        {add_hi_drop_nekosen, "-41OU +53KI h:KE", "54", {"**-54KE/KI"}},
        {add_hi_drop_nekosen, "-41OU -53KI h:KE", "54", {}},
        // The middle of an odd run keeps its own code: the dropped one.
        {add_hi_drop_nekosen, "-62OU +53FU +55KY h:KE", "54", {"**-54KE"}},
        {add_hi_drop_nekosen, "-72OU +53FU +55KY h:KE", "54", {}},
        // ネコネコ鮮: the run is made of pieces of either side.
        {add_hi_drop_nekonekosen, "-51OU -53KY h:FU", "54", {"**-54FU/KY"}},
        {add_hi_drop_nekosen, "-51OU -53KY h:FU", "54", {}},
        // Madrasi: also where a drop may free a paralysed checker.
        {add_hi_drop_madrasi, "-51OU h:KI", "59", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + c.square);
        EXPECT_EQ(drops_made(c.text, c.square, c.adder), c.made);
    }
    NODE* nd = position("-51OU h:KI");
    phase_of(nd)->sq_flags[gen_test::square_of("59")] |= SQ_HI_MARK2;
    dispatch.op_make_hi_move = note_make;
    requests.clear();
    MOVE mv = gen_test::drop_to(PC_KI, "59");
    add_hi_drop_madrasi(nd, phase_of(nd), &mv);
    EXPECT_EQ(requests, std::vector<std::string>{"**-59KI"});
}

TEST_F(AttackerChildren, DropGenerators) {
    // A chameleon in hand is dropped as each board member.
    define_piece("F1=CX");
    define_piece("F2=CX1{=KN>FU}");
    define_piece("F3=CX2{=FU>KN}");
    ASSERT_EQ(chameleon_pc, PC_F1);
    EXPECT_EQ(drops_made("-51OU h:F1 h:KI", "55", add_hi_drop), (std::vector<std::string>{"**-55KI", "**-55F2", "**-55F3"}));
    // The pre-filtering generator skips squares from which nothing can check.
    NODE* nd = position("-51OU h:KI h:FU");
    dispatch.op_add_hi_drop = add_hi_drop;
    dispatch.op_make_hi_move = note_make;
    requests.clear();
    for (const char* sq : {"99", "52"}) {
        MOVE mv = empty_move;
        mv.from = NOP;
        mv.to = static_cast<uint8_t>(gen_test::square_of(sq));
        gen_hi_drops_prefilter(nd, phase_of(nd), &mv);
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"**-52FU", "**-52KI"}));
}

TEST_F(AttackerChildren, FinalDrops) {
    dropmate_kinds[0] = PC_FU;
    dropmate_kinds[1] = PC_KE;
    dispatch.op_add_hi_drop = add_hi_drop;
    dispatch.op_make_hi_move = note_make;
    auto finals = [&](const std::string& text, NodeGenOp gen) {
        NODE* nd = position(text);
        requests.clear();
        gen(nd, phase_of(nd));
        return requests;
    };
    EXPECT_EQ(finals("-51OU h:KI", gen_hi_final_drops), std::vector<std::string>{});
    EXPECT_EQ(finals("-51OU h:KE h:FU", gen_hi_final_drops).size(), 2u * 80);
    EXPECT_EQ(finals("-51OU h:KE", gen_hi_final_drops).size(), 80u);
    std::vector<std::string> near = finals("-11OU h:FU", gen_hi_final_drops_prefilter);
    EXPECT_EQ(near.size(), 8u * 3 + 1);  // file 1, rank 1, the long diagonal and the knight's square 23
    EXPECT_NE(std::find(near.begin(), near.end(), "**-23FU"), near.end());
    EXPECT_EQ(std::find(near.begin(), near.end(), "**-24FU"), near.end());
    EXPECT_EQ(finals("h:FU", gen_hi_final_drops_prefilter), std::vector<std::string>{});
    dropmate_kinds[0] = PC_FU;
    dropmate_kinds[1] = 0xff;
}

TEST_F(AttackerChildren, ChildTest) {
    gen_test::bind_general_slots();
    non_check_flag = 0xff;
    // Two attacker royals under 複玉: leaving one of them in check is allowed.
    const char* two_kings = "-11OU +59OU +19OU -51HI +55KI";
    EXPECT_EQ(checks(two_kings).size(), 2u + 5 + 3);
    scond_flags = SC_MULTI_KING;
    EXPECT_EQ(checks(two_kings).size(), 6u + 5 + 3);
    EXPECT_EQ(checks("-11OU +59OU -51HI +55KI").size(), 2u + 5);
    scond_flags = 0;
    // Take&Make: a capture is accepted without analysis (its second leg is pending).
    fcond_flags = FC_TAKE_MAKE;
    NODE* nd = position("-11OU +55KI -54FU");
    dispatch.op_analyze_position = failing_analysis;
    analysis_calls = 0;
    generate(nd, false);
    EXPECT_EQ(children(nd), std::vector<std::string>{"55-54KI"});
    EXPECT_EQ(analysis_calls, 5);
    EXPECT_EQ(flag_seen, 0xff);
    EXPECT_EQ(child_analysis_flag, 0);
    fcond_flags = 0;
    dispatch.op_analyze_position = analyze_position;
    // Mirror pruning: the parent's symmetry filters, else /X S tests each child.
    dispatch.op_filter_mirror_move = filter_mirror;
    dispatch.op_test_mirror = test_mirror;
    NODE* sym = position("-51OU +59KI");
    phase_of(sym)->phase_flags |= PF_SYMMETRIC;
    mirror_keep = 0;
    EXPECT_EQ(generate(sym, false), std::vector<std::string>{});
    NODE* sym2 = position("-51OU +59KI");
    phase_of(sym2)->phase_flags |= PF_SYMMETRIC;
    mirror_keep = -1;
    mirror_tests = 0;
    xs_enabled = 0xff;
    EXPECT_EQ(generate(sym2, false).size(), 5u);
    EXPECT_EQ(mirror_tests, 0);
    EXPECT_EQ(generate(position("-51OU +59KI"), false).size(), 5u);
    EXPECT_EQ(mirror_tests, 5);
    xs_enabled = 0;
}

// The Imitator's adder switch: the pre-filter unless a piece already bears on
// the defender's royal or every move is wanted.
TEST_F(AttackerChildren, ImitatorAdderSwitch) {
    struct Case {
        const char* text;
        bool plain;
    } cases[] = {
        {"-51OU +99KI", false},
        {"-51OU +63KE", true},         // a knight's leap lands on the royal
        {"-51OU +57HI", true},         // a rook on the file, the line clear
        {"-51OU PT54 +57HI", true},    // a Pit does not cut the line
        {"-51OU -54FU +57HI", false},  // a defender piece stands between
        {"-51OU +52HI", true},         // the rook next to the royal
        {"-51OU +57KA", false},        // a bishop has no file move
        {"-51OU +55KI +57HI", false},  // the first piece on the line is no rider
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NODE* nd = position(c.text);
        dispatch.op_add_hi_move = nullptr;
        select_hi_move_adder(phase_of(nd));
        EXPECT_EQ(dispatch.op_add_hi_move, c.plain ? &add_hi_move : &add_hi_move_prefilter);
    }
    // Under H= the search takes every move: the switch never filters them.
    NODE* nd = position("-51OU +99KI");
    non_check_flag = 0xff;
    imitator_pretest = 0x80000000u;
    dispatch.op_add_hi_move = add_hi_move;
    EXPECT_EQ(generate(nd, false).size(), 3u);
    EXPECT_EQ(dispatch.op_add_hi_move, &add_hi_move);
}
