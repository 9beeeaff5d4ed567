// Retractions of both sides: the origins of every kind against the forward
// generators, un-promotions, un-drops and un-captures, the child tests, the
// AntiCirce rebirths, the PWC placements, the 点鏡 lenders and the 禁欲 and
// 強欲 filters.
#include <set>

#include "moves/gen_fixture.h"
#include "moves/make_move.h"
#include "moves/retractions.h"

namespace {

// Retraction text: from-to code ("**" from for an un-drop), "+" when the
// taken-back move promoted, "x" and the piece put back on to, "@" and the
// rebirth or placement square, "/" and the code whose moves were reversed when
// it is not the piece's own.
std::string retro_text(const MOVE& m) {
    using namespace gen_test;
    std::string s = square_text(m.from) + "-" + square_text(m.to) + code_names[m.pc];
    if (m.flag & MV_PROMOTE) s += "+";
    if (m.cap != NO_PIECE) s += std::string("x") + code_names[m.cap];
    if (m.flag & MV_RELOC) s += "@" + square_text(m.reloc);
    if (m.eff_pc != m.pc) s += std::string("/") + code_names[m.eff_pc];
    return s;
}

// The retraction members of every piece record, by kind as the set-up binds them.
void bind_retraction_roles() {
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
        PIECE_INFO* p = piece_info[*c];
        if (!p) continue;
        const bool leap = p->mk & B_MK_LEAP;
        p->gen_hi_retractions_leaper = leap ? gen_hi_retractions_leap : gen_moves_none;
        p->gen_yo_retractions_leaper = leap ? gen_yo_retractions_leap : gen_moves_none;
        p->gen_hi_retractions_rider = p->gen_yo_retractions_rider = gen_moves_none;
        if (p->mk & B_MK_RIDE) {
            p->gen_hi_retractions_rider = gen_hi_retractions_ride;
            p->gen_yo_retractions_rider = gen_yo_retractions_ride;
        } else if (p->mk & B_MK_BIRD_FAMILY) {
            p->gen_hi_retractions_rider = gen_hi_retractions_bird;
            p->gen_yo_retractions_rider = gen_yo_retractions_bird;
        }
    }
}

// Destinations the forward generators hand to the adder.
std::vector<int> forward_targets;
void note_target(NODE*, PHASE*, MOVE* mv) { forward_targets.push_back(mv->to); }

}  // namespace

class Retractions : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        bind_retraction_roles();
        scond_flags = 0;
        run_phase = 0;
        dispatch.op_gen_hi_retractions = gen_hi_retractions;
        dispatch.op_gen_yo_retractions = gen_yo_retractions;
    }

    void TearDown() override {
        scond_flags = 0;
        run_phase = 0;
        Generation::TearDown();
    }

    void define_piece(const std::string& item) {
        Generation::define_piece(item);
        bind_retraction_roles();
    }

    // The retractions of one side in generation order.
    std::vector<std::string> retract(NODE* nd, bool yo) {
        if (yo) dispatch.op_gen_yo_retractions(nd, phase_of(nd));
        else dispatch.op_gen_hi_retractions(nd, phase_of(nd));
        EXPECT_EQ(phase_of(nd)->child_count, count(nd));
        std::vector<std::string> out;
        for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling)) out.push_back(retro_text(phase_at(c->phase)->move));
        std::reverse(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> retract(const std::string& text, bool yo = false) {
        return sorted(retract(position(text, yo), yo));
    }

    // Making each taken-back move again from its child gives back the position.
    void expect_round_trip(NODE* nd, bool yo) {
        const PHASE* before = phase_of(nd);
        for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling)) {
            PHASE* cp = phase_at(c->phase);
            MOVE f = empty_move;
            f.pc = cp->move.pc;
            f.eff_pc = cp->move.pc;
            f.from = cp->move.from;
            f.to = cp->move.to;
            f.flag = cp->move.flag & MV_PROMOTE;
            PHASE again;
            MakeOp make = yo ? dispatch.op_make_yo_move : dispatch.op_make_hi_move;
            const std::string what = retro_text(cp->move);
            ASSERT_EQ(make(cp, &f, &again), 0) << what;
            EXPECT_EQ(memcmp(again.board, before->board, BOARD_SIZE), 0) << what;
            EXPECT_EQ(memcmp(again.hi_hand, before->hi_hand, sizeof before->hi_hand), 0) << what;
            EXPECT_EQ(memcmp(again.yo_hand, before->yo_hand, sizeof before->yo_hand), 0) << what;
        }
    }

    static int count_if(NODE* nd, bool (*pred)(const MOVE&)) {
        int n = 0;
        for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling)) n += pred(phase_at(c->phase)->move);
        return n;
    }
};

// ---- origins, un-promotions, un-drops ----

TEST_F(Retractions, OriginsOfEachKindAndForm) {
    struct Case {
        const char* text;
        bool yo;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // A pawn came from behind or from the hand.
        {"+55FU", false, {"**-55FU", "56-55FU"}},
        // A promoted pawn moves as a gold and never goes back to hand; outside
        // the zone it cannot have promoted.
        {"+55TO", false, {"45-55TO", "46-55TO", "54-55TO", "56-55TO", "65-55TO", "66-55TO"}},
        {"+33TO", false, {"23-33TO", "24-33TO", "32-33TO", "34-33FU+", "34-33TO", "43-33TO", "44-33TO"}},
        // A promoted rook: rays and steps as itself; as a rook only from the zone.
        {"+55RY RK57 RK35 RK75", false,
         {"44-55RY", "45-55RY", "46-55RY", "51-55HI+", "51-55RY", "52-55HI+", "52-55RY", "53-55HI+", "53-55RY",
          "54-55RY", "56-55RY", "64-55RY", "65-55RY", "66-55RY"}},
        // A ray crosses a Pit but cannot start on it; a Rock ends it.
        {"+55KY PT57", false, {"**-55KY", "56-55KY", "58-55KY", "59-55KY"}},
        {"+55KY RK57", false, {"**-55KY", "56-55KY"}},
        {"+55KY -57FU", false, {"**-55KY", "56-55KY"}},
        // The defender's twins: reversed directions, zone on ranks 7-9.
        {"-55FU", true, {"**-55FU", "54-55FU"}},
        {"-77TO", true, {"66-77TO", "67-77TO", "76-77FU+", "76-77TO", "78-77TO", "86-77TO", "87-77TO"}},
    };
    non_check_flag = 0xff;  // the defender's retractions need not leave it in check here
    for (const Case& c : cases) {
        EXPECT_EQ(retract(c.text, c.yo), c.want) << c.text;
        reset_pools();
    }
}

TEST_F(Retractions, UncapturesTakeEveryHeldCodeAndItsPromotedForm) {
    // Generation order: each origin's plain retraction, then its un-captures in
    // hand order with the promoted form after each code; the un-drop last.
    EXPECT_EQ(retract(position("+55FU h:KA h:FU h:KI"), false),
              (std::vector<std::string>{"56-55FU", "56-55FUxFU", "56-55FUxTO", "56-55FUxKI", "56-55FUxKA",
                                        "56-55FUxUM", "**-55FU"}));
    reset_pools();
    non_check_flag = 0xff;
    EXPECT_EQ(retract("-55GI y:HI h:KI", true),
              (std::vector<std::string>{"**-55GI", "44-55GI", "44-55GIxHI", "44-55GIxRY", "46-55GI", "46-55GIxHI",
                                        "46-55GIxRY", "54-55GI", "54-55GIxHI", "54-55GIxRY", "64-55GI", "64-55GIxHI",
                                        "64-55GIxRY", "66-55GI", "66-55GIxHI", "66-55GIxRY"}));
}

// Every quiet retraction of a piece starts where the forward generator, run on
// the position before the move, reaches the piece's square; and no other.
TEST_F(Retractions, QuietOriginsAreWhereTheForwardMoveStarts) {
    struct Case {
        const char* define;
        const char* text;
        const char* at;
    };
    const Case cases[] = {
        {"", "+55HI RK53 PT57 -75FU +35KI", "55"},
        {"", "+55KA PT44 -77FU", "55"},
        {"", "+55KE -67FU", "55"},
        {"", "+28UM -46FU", "28"},
        {"F1=SP", "+55F1 -54FU +65KI PD46 RK56", "55"},
        {"F2=EA", "+55F2 -54FU +66KI PD44 -35FU", "55"},
        {"F3=MS", "+55F3 -54FU +66KI PD44 PT53", "55"},
        {"F4=HA", "+55F4 -54FU +66KI PD44 -58KI", "55"},
        {"", "+11F2 -12FU -21FU", "11"},
    };
    for (const Case& c : cases) {
        if (*c.define) define_piece(c.define);
        NODE* nd = position(c.text);
        const int t = gen_test::square_of(c.at);
        const PHASE* php = phase_of(nd);
        const uint8_t piece = php->board[t];
        const int pc = piece & BB_PC;

        std::set<int> retracted;
        retract(nd, false);
        for (NODE* ch = node_at(nd->next); ch; ch = node_at(ch->sibling)) {
            const MOVE& m = phase_at(ch->phase)->move;
            if (m.to == t && m.from != NOP && m.cap == NO_PIECE && m.flag == 0) retracted.insert(m.from);
        }

        std::set<int> forward;
        dispatch.op_add_hi_move = note_target;
        for (int o = 0; o < BOARD_SIZE; ++o) {
            if (php->board[o] != 0) continue;
            PHASE before = *php;
            before.board[o] = piece;
            before.board[t] = 0;
            memcpy(before.eff_board, before.board, BOARD_SIZE);
            MOVE mv = empty_move;
            mv.pc = mv.eff_pc = static_cast<uint8_t>(pc);
            mv.from = static_cast<uint8_t>(o);
            forward_targets.clear();
            PIECE(pc).gen_hi_moves_leaper(nd, &before, &mv);
            PIECE(pc).gen_hi_moves_rider(nd, &before, &mv);
            if (std::find(forward_targets.begin(), forward_targets.end(), t) != forward_targets.end()) forward.insert(o);
        }
        gen_test::bind_plain_slots();
        EXPECT_EQ(retracted, forward) << c.define << " " << c.text;
        EXPECT_FALSE(retracted.empty()) << c.text;
        reset_pools();
    }
}

// A Hamster turns back onto the square in front of its hurdle, so its path
// crossed its landing square: nothing can have been captured there. An Eagle's
// landing square lies off its path.
TEST_F(Retractions, BirdsRestoreACaptureOnlyOffTheirPath) {
    auto uncapture = [](const MOVE& m) { return m.cap != NO_PIECE; };
    define_piece("F1=HA");
    NODE* nd = position("+55F1 -54FU h:FU");
    EXPECT_EQ(sorted(retract(nd, false)),
              (std::vector<std::string>{"**-55F1", "56-55F1", "57-55F1", "58-55F1", "59-55F1"}));
    reset_pools();
    define_piece("F2=EA");
    nd = position("+55F2 -54FU h:FU");
    retract(nd, false);
    EXPECT_GT(count_if(nd, uncapture), 0);
}

// ---- child tests ----

TEST_F(Retractions, AttackerRetractionMayNotLeaveTheDefenderInCheck) {
    // The rook gives check now; on the file behind or in front of 55 it still would.
    EXPECT_EQ(retract("+55HI -51OU"),
              (std::vector<std::string>{"**-55HI", "15-55HI", "25-55HI", "35-55HI", "45-55HI", "65-55HI", "75-55HI",
                                        "85-55HI", "95-55HI"}));
    reset_pools();
    run_phase = 11;  // the probe phase refuses the same
    EXPECT_EQ(retract("+55HI -51OU").size(), 9u);
}

TEST_F(Retractions, DefenderRetractionMustUndoACheckUnlessChecksAreFree) {
    // The gold shields its king from the rook: only a gold that came from off
    // the file left its king in the check it answered.
    const char* text = "-51OU -55KI +59HI";
    EXPECT_EQ(retract(text, true), (std::vector<std::string>{"**-55KI", "44-55KI", "45-55KI", "64-55KI", "65-55KI"}));
    reset_pools();
    non_check_flag = 0xff;
    const std::vector<std::string> all = {"**-55KI", "41-51OU", "42-51OU", "44-55KI", "45-55KI", "52-51OU",
                                          "54-55KI", "56-55KI", "61-51OU", "62-51OU", "64-55KI", "65-55KI"};
    EXPECT_EQ(retract(text, true), all);
    reset_pools();
    // The probe phase asks only that the attacker is not in check.
    non_check_flag = 0;
    run_phase = 11;
    EXPECT_EQ(retract(text, true), all);
    reset_pools();
    // The lance checks the attacker's king from any square of its file.
    EXPECT_EQ(retract("-51OU -55KI +59HI +19OU -17KY", true), std::vector<std::string>{"**-17KY"});
}

// ---- AntiCirce ----

class AntiCirceRetractions : public Retractions {
protected:
    void SetUp() override {
        Retractions::SetUp();
        fcond_flags = FC_ANTICIRCE;
        dispatch.op_apply_hi_move = apply_hi_move_anticirce;
        dispatch.op_apply_yo_move = apply_yo_move_anticirce;
        dispatch.op_is_mover_kept = is_mover_kept_quiet;
    }
};

TEST_F(AntiCirceRetractions, PawnOnItsRebirthSquareCapturedOnItsOwnFile) {
    // 37 is the pawn's rebirth square for file 3: captures on file 3 only, the
    // one from 37 itself included; on 37 the capturer stayed where it captured.
    NODE* nd = position("+37FU h:KI");
    EXPECT_EQ(sorted(retract(nd, false)),
              (std::vector<std::string>{"**-37FU", "32-31FUxKI@37", "33-32FUxKI@37", "34-33FUxKI@37",
                                        "35-34FUxKI@37", "36-35FUxKI@37", "37-36FUxKI@37", "38-37FU", "38-37FUxKI",
                                        "39-38FUxKI@37"}));
    expect_round_trip(nd, false);
}

TEST_F(AntiCirceRetractions, CaptureOffTheRebirthSquareNeedsThatSquareTaken) {
    auto on_55 = [](const MOVE& m) { return m.cap != NO_PIECE && m.to == square_index(5, 5); };
    // The bishop's rebirth square is 88: a capture on 55 would have sent it there.
    NODE* nd = position("+55KA h:FU");
    retract(nd, false);
    EXPECT_EQ(count_if(nd, on_55), 0);
    reset_pools();
    // With 88 taken the capturer stays where it captured.
    nd = position("+55KA RK88 h:FU");
    retract(nd, false);
    auto quiet_55 = [](const MOVE& m) { return m.cap == NO_PIECE && m.from != NOP && m.to == square_index(5, 5); };
    EXPECT_EQ(count_if(nd, on_55), 2 * count_if(nd, quiet_55));  // FU and TO from every origin
    EXPECT_GT(count_if(nd, on_55), 0);
    expect_round_trip(nd, false);
}

TEST_F(AntiCirceRetractions, RebornRiderMayHaveStartedFromItsRebirthSquare) {
    // The rook on 28 captured somewhere and was reborn: origins along the rays
    // of the capture square, 28 itself included, its path through 28 open.
    NODE* nd = position("+28HI -24FU h:KI");
    const std::vector<std::string> got = retract(nd, false);
    auto has = [&](const char* s) { return std::find(got.begin(), got.end(), s) != got.end(); };
    EXPECT_TRUE(has("28-25HIxKI@28"));  // from the rebirth square itself
    EXPECT_TRUE(has("29-25HIxKI@28"));  // through it
    EXPECT_TRUE(has("58-55HIxKI@28"));
    EXPECT_FALSE(has("21-25HIxKI@28"));  // the pawn on 24 was in the way
    EXPECT_FALSE(has("28-28HIxKI@28"));
    expect_round_trip(nd, false);
}

TEST_F(AntiCirceRetractions, DefenderTwinUsesItsOwnRebirthSquares) {
    non_check_flag = 0xff;
    NODE* nd = position("-73FU y:KI", true);  // the defender pawn's rebirth square of file 7
    EXPECT_EQ(sorted(retract(nd, true)),
              (std::vector<std::string>{"**-73FU", "71-72FUxKI@73", "72-73FU", "72-73FUxKI", "73-74FUxKI@73",
                                        "74-75FUxKI@73", "75-76FUxKI@73", "76-77FUxKI@73", "77-78FUxKI@73",
                                        "78-79FUxKI@73"}));
    expect_round_trip(nd, true);
}

// ---- PWC ----

class PwcRetractions : public Retractions {
protected:
    void SetUp() override {
        Retractions::SetUp();
        fcond_flags = FC_PWC;
        dispatch.op_apply_hi_move = apply_hi_move_pwc;
        dispatch.op_apply_yo_move = apply_yo_move_pwc;
    }
};

TEST_F(PwcRetractions, PieceOnTheOriginWasCapturedAndPlacedThere) {
    NODE* nd = position("+55HI -57KI");
    const std::vector<std::string> got = retract(nd, false);
    auto has = [&](const char* s) { return std::find(got.begin(), got.end(), s) != got.end(); };
    EXPECT_TRUE(has("57-55HIxKI@57"));
    EXPECT_TRUE(has("56-55HI"));
    EXPECT_FALSE(has("57-55HI"));
    EXPECT_FALSE(has("58-55HI"));
    expect_round_trip(nd, false);
}

TEST_F(PwcRetractions, HandUncaptureOnlyWhereThePieceCouldNotBePlaced) {
    // A defender pawn placed on 59 would stand on a dead square, on 92 beside its twin on 97.
    NODE* nd = position("+52HI -97FU h:FU");
    std::vector<std::string> uncaptures;
    for (const std::string& s : retract(nd, false))
        if (s.find('x') != std::string::npos) uncaptures.push_back(s);
    EXPECT_EQ(sorted(uncaptures), (std::vector<std::string>{"59-52HIxFU", "92-52HIxFU"}));
    expect_round_trip(nd, false);
}

// ---- 点鏡 ----

TEST_F(Retractions, TenkyoPowerComesFromTheMirrorOfTheOrigin) {
    struct Case {
        const char* text;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // From the centre a piece keeps its power; from 14 it moved with the
        // rook on 14's mirror 96.
        {"+54FU -96HI", {"**-54FU", "14-54FU/HI", "55-54FU"}},
        // The gold on 56 lent its power to a piece on 54: not a pawn's step.
        {"+53FU -56KI", {"**-53FU", "54-53FU/KI"}},
        // From 57, the mirror of 53, the piece moved with the lance captured on 53.
        {"+53FU h:KY", {"**-53FU", "54-53FU", "54-53FUxKY", "54-53FUxNY", "57-53FUxKY/KY"}},
    };
    scond_flags = SC_TENKYO;
    for (const Case& c : cases) {
        EXPECT_EQ(retract(c.text), c.want) << c.text;
        reset_pools();
    }
}

// ---- 禁欲, 強欲 ----

TEST_F(Retractions, AbstinentTakesBackACaptureOnlyWhenNothingQuietChecked) {
    scond_flags = SC_ABSTINENT;
    dispatch.op_gen_hi_retractions = gen_hi_retractions_abstinent;
    // Before the capture the pawn's capture was the only check.
    EXPECT_EQ(retract("-51OU +52FU h:FU"), (std::vector<std::string>{"**-52FU", "53-52FU", "53-52FUxFU", "53-52FUxTO"}));
    reset_pools();
    // A gold in hand could have checked by a drop; with the pawn in hand it could not.
    EXPECT_EQ(retract("-51OU +52FU h:FU h:KI"), (std::vector<std::string>{"**-52FU", "53-52FU", "53-52FUxKI"}));
}

TEST_F(Retractions, GreedyTakesBackAQuietMoveOnlyWhenNoCaptureChecked) {
    const char* text = "-51OU +52FU +72KI -62FU h:FU";
    EXPECT_EQ(retract(text), (std::vector<std::string>{"**-52FU", "53-52FU", "53-52FUxFU", "53-52FUxTO"}));
    reset_pools();
    // The gold could have taken on 62 with check.
    scond_flags = SC_GREEDY;
    dispatch.op_gen_hi_retractions = gen_hi_retractions_greedy;
    EXPECT_EQ(retract(text), (std::vector<std::string>{"53-52FUxFU", "53-52FUxTO"}));
}
