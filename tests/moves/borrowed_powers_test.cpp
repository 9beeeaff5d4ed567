// Orphan/Friend and 天竺 check analysis: the per-ply lists of borrowed powers
// and the checks given with them.
#include "moves/borrow_fixture.h"

namespace {

constexpr uint8_t O = PC_F1;  // the Orphan
constexpr uint8_t R = PC_F2;  // the Friend

using Pieces = std::vector<std::pair<int, uint8_t>>;
using Texts = std::vector<std::string>;

class Borrowed : public BorrowModel {
protected:
    PlyLists lists;

    void orphans_and_friends() {
        use_fairies("F1=OR", "F2=FR");
        bind_orphan_roles();
        lists.install(2, 2);
    }

    static PHASE on_board(const Pieces& pieces) {
        PHASE p = at({});
        for (auto [s, b] : pieces) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        return p;
    }
};

// What the analysis leaves in the lists: lending in stage 1, passing on to a
// fixed point, the checks given with borrowed powers.
TEST_F(Borrowed, OrphanFriendAnalysis) {
    struct Case {
        const char* what;
        Pieces pieces;
        Texts hi_orphans, yo_orphans, hi_friends;
        uint8_t chk;
        std::vector<int> line;  // SQ_HI_CHECK: lines of borrowed powers to every enemy piece
    } cases[] = {
        {"an Orphan observed by no enemy has no powers", {{55, hi(O)}, {52, yo(PC_OU)}, {59, hi(PC_HI)}},
         {"55:"}, {}, {}, 0, {}},
        {"an Orphan checks with the rook that observes it", {{55, hi(O)}, {59, yo(PC_HI)}, {52, yo(PC_OU)}},
         {"55:7"}, {}, {}, 0xa0, {53, 54, 56, 57, 58}},
        {"two Orphans that observe each other hold the union",
         {{55, hi(O)}, {53, yo(O)}, {59, yo(PC_HI)}, {63, hi(PC_KI)}}, {"55:5,7"}, {"53:5,7"}, {}, 0,
         {54, 56, 57, 58}},
        {"a Friend passes its codes on to the Friend it observes",
         {{55, hi(R)}, {53, hi(R)}, {59, hi(PC_HI)}, {43, hi(PC_KI)}}, {}, {}, {"53:5,7", "55:5,7"}, 0, {}},
        {"a neutral Orphan is in both lists", {{55, neutral(O)}, {51, hi(PC_HI)}, {77, yo(PC_KA)}},
         {"55:7,6"}, {"55:7,6"}, {}, 0, {66}},
        {"a Friend does not lend to an enemy Friend", {{55, hi(R)}, {56, yo(PC_KI)}}, {}, {}, {"55:"}, 0, {}},
    };
    orphans_and_friends();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PHASE p = on_board(c.pieces);
        uint64_t before = analysis_count;
        EXPECT_EQ(analyze_position_orphan(&p), 0);
        EXPECT_EQ(analysis_count, before + 1);
        EXPECT_EQ(entries(hi_orphan), c.hi_orphans);
        EXPECT_EQ(entries(yo_orphan), c.yo_orphans);
        EXPECT_EQ(entries(hi_friend), c.hi_friends);
        EXPECT_EQ(entries(yo_friend), Texts{});
        EXPECT_EQ(p.chk, c.chk);
        EXPECT_EQ(flagged(p, SQ_HI_CHECK), c.line);
    }
}

// A list with every entry given away still ends: the block holds one entry
// more than there are pieces, and stale entries of an earlier position go.
TEST_F(Borrowed, FullListKeepsItsEnd) {
    use_fairies("F1=OR");
    bind_orphan_roles();
    lists.install(1, 0);
    for (ATTACK_ENTRY& e : lists.blocks[0]) e = ATTACK_ENTRY{static_cast<uint8_t>(sq(11)), 3, {PC_KI, PC_KI, PC_KI}};
    PHASE p = on_board({{55, hi(O)}, {59, yo(PC_HI)}});
    analyze_position_orphan(&p);
    ASSERT_EQ(lists.blocks[0].size(), 2u);
    EXPECT_EQ(entries(hi_orphan), Texts{"55:7"});
    EXPECT_EQ(lists.blocks[0][1].pos, NOP);
    EXPECT_EQ(entries(yo_orphan), Texts{});
}

// The defender's side of the scheme mirrors the attacker's.
TEST_F(Borrowed, DefenderOrphanChecks) {
    orphans_and_friends();
    PHASE p = on_board({{55, yo(O)}, {51, hi(PC_HI)}, {58, hi(PC_OU)}, {59, hi(PC_KI)}});
    analyze_position_orphan(&p);
    EXPECT_EQ(entries(yo_orphan), Texts{"55:7"});
    EXPECT_EQ(p.chk, 0x60);
    EXPECT_EQ(flagged(p, SQ_YO_CHECK), (std::vector<int>{52, 53, 54, 56, 57}));
    EXPECT_EQ(printed_sq(p.hi_ou_pos), 58);
}

// The check test stops a piece at the royal, so an Orphan later in the
// piece's target order lends nothing; the full analysis records it.
TEST_F(Borrowed, CheckTestStopsAtTheRoyal) {
    orphans_and_friends();
    // The gold on 55 looks at 45 before 54.
    ASSERT_EQ(side_leap_tbl[SIDE_HI][PC_KI][sq(55)][0], sq(45));
    const Pieces pieces = {{55, hi(PC_KI)}, {45, yo(PC_OU)}, {54, yo(O)}};
    PHASE p = on_board(pieces);
    uint64_t before = check_test_count;
    EXPECT_EQ(test_checks_orphan(&p), 0);
    EXPECT_EQ(check_test_count, before + 1);
    EXPECT_EQ(entries(yo_orphan), Texts{"54:"});
    EXPECT_EQ(p.chk, CHK_YO_CHECKED);
    p = on_board(pieces);
    analyze_position_orphan(&p);
    EXPECT_EQ(entries(yo_orphan), Texts{"54:5"});
    EXPECT_EQ(p.chk, CHK_YO_CHECKED | CHK_LEAP);
}

// A neutral lender outside a child test lends only as the side to move.
TEST_F(Borrowed, NeutralLenderBySideToMove) {
    struct Case {
        bool yo_to_move;
        uint8_t child_flag;
        bool test_member;
        Texts yo_orphans;
    } cases[] = {
        {true, 0, false, {"53:"}},
        {false, 0, false, {"53:5"}},
        {true, 0xff, false, {"53:5"}},
        {true, 0, true, {"53:5"}},
    };
    orphans_and_friends();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yo_to_move << " " << int(c.child_flag) << " " << c.test_member);
        PHASE p = on_board({{53, yo(O)}, {54, neutral(PC_KI)}});
        p.phase_flags = c.yo_to_move ? PF_YO_TO_MOVE : 0;
        child_analysis_flag = c.child_flag;
        c.test_member ? test_checks_orphan(&p) : analyze_position_orphan(&p);
        EXPECT_EQ(entries(yo_orphan), c.yo_orphans);
    }
}

// The analysis also strips the power board, finds the royals and counts the
// attacker's non-royal pieces, neutral ones included.
TEST_F(Borrowed, OrphanAnalysisBookkeeping) {
    orphans_and_friends();
    PHASE p = on_board({{55, hi(O)}, {54, neutral(PC_KI)}, {59, hi(PC_OU)}, {51, yo(PC_OU)}, {11, yo(PC_FU)}});
    hi_piece_count = 99;
    analyze_position_orphan(&p);
    EXPECT_EQ(hi_piece_count, 2);
    EXPECT_EQ(printed_sq(p.hi_ou_pos), 59);
    EXPECT_EQ(printed_sq(p.yo_ou_pos), 51);
    for (int s = 0; s < BOARD_SIZE; ++s) EXPECT_EQ(p.eff_board[s], p.board[s] & BB_PC) << s;
}

// 天竺: the codes checking each royal, and the royals analysed with them.
TEST_F(Borrowed, Tenjiku) {
    struct Case {
        const char* what;
        Pieces pieces;
        std::vector<int> hi_powers, yo_powers;
        uint8_t chk;
        std::vector<int> test_yo_powers;  // where the check test ends early
        uint8_t test_chk;
    } cases[] = {
        {"a king checked by a rook and a knight borrows both",
         {{51, yo(PC_OU)}, {59, hi(PC_HI)}, {43, hi(PC_KE)}, {11, hi(PC_OU)}}, {}, {PC_KE, PC_HI}, 0xf0,
         {PC_KE, PC_HI}, 0xc0},
        {"a royal without lenders checks with its own power", {{51, yo(PC_OU)}, {52, hi(PC_OU)}}, {}, {PC_OU},
         0xe0, {PC_OU}, 0xc0},
        {"without an attacker royal", {{51, yo(PC_OU)}, {59, hi(PC_HI)}}, {}, {PC_HI}, 0x90, {PC_HI}, 0x80},
        {"the attacker's royal checks with its checker's power",
         {{59, hi(PC_OU)}, {51, yo(PC_HI)}, {19, yo(PC_OU)}}, {PC_HI}, {PC_OU}, 0xd0, {}, 0xc0},
    };
    bind_roles(false);
    scond_flags = SC_TENJIKU;
    lists.install(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool test_member : {false, true}) {
            memset(lists.powers, PC_KI, sizeof lists.powers);  // left over from an earlier position
            lists.powers[0][3] = lists.powers[1][5] = 0xff;
            PHASE p = on_board(c.pieces);
            EXPECT_EQ(test_member ? test_checks_tenjiku(&p) : analyze_position_tenjiku(&p), 0);
            EXPECT_EQ(power_list(hi_tenjiku_powers[0]), c.hi_powers);
            EXPECT_EQ(power_list(yo_tenjiku_powers[0]), test_member ? c.test_yo_powers : c.yo_powers);
            EXPECT_EQ(p.chk, test_member ? c.test_chk : c.chk);
        }
    }
}

// 天竺 analysis: royal squares, stripped power board, attacker piece count,
// check lines of the borrowed power.
TEST_F(Borrowed, TenjikuBookkeeping) {
    bind_roles(false);
    scond_flags = SC_TENJIKU;
    lists.install(0, 0);
    PHASE p = on_board({{51, yo(PC_OU)}, {59, hi(PC_HI)}, {43, hi(PC_KE)}, {11, hi(PC_OU)}});
    analyze_position_tenjiku(&p);
    EXPECT_EQ(printed_sq(p.hi_ou_pos), 11);
    EXPECT_EQ(printed_sq(p.yo_ou_pos), 51);
    EXPECT_EQ(hi_piece_count, 2);
    EXPECT_EQ(flagged(p, SQ_YO_CHECK), (std::vector<int>{21, 31, 41}));
    for (int s = 0; s < BOARD_SIZE; ++s) EXPECT_EQ(p.eff_board[s], p.board[s] & BB_PC) << s;
}

}  // namespace
