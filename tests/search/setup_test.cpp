// Problem validation and search set-up: the refusals, the sizes and start
// values, the root and its side to move, the budget and the counting routines.
#include <gtest/gtest.h>

#include <functional>

#include "core/dispatch_table.h"
#include "search/setup.h"
#include "search/setup_fixture.h"

namespace {

// Builds small problems by hand, runs setup_problem on them and reads back what it left in the
// globals, or calls the counting, placement and size routines directly. The position goes into
// work_phase through put and give, the rules go into the option words, and run returns the result
// together with the text written to standard error. Since this state is global, tests that try
// several problems call SetUp again before each one. The order then matters: fairy definitions
// first, then plain_problem, which assigns the stipulation and move count, then whatever a case
// overrides, and run last.
constexpr uint8_t HI = BB_HI, YO = BB_YO;

// Nine pawns a side, one per file, and one more in the attacker's hand: one
// pawn more than the full set holds.
void nineteen_pawns() {
    // Each put takes its pawn out of the defender's hand, which starts at 18. The nine files use
    // up all of them, and the give below leaves the defender's count at -1 and the attacker with
    // one pawn in hand.
    for (int f = 1; f <= 9; ++f) {
        ProblemSetUp::put(f * 10 + 7, PC_FU, BB_HI);
        ProblemSetUp::put(f * 10 + 3, PC_FU, BB_YO);
    }
    ProblemSetUp::give(PC_FU);
}

}  // namespace

using SetupValidation = ProblemSetUp;

// Refused problems stand beside close variants that pass, so a check that became too broad fails
// here as well as one that went missing. The gold on 52, for example, checks the king on 51 in
// both variants: with one move the attacker is to play and the problem is refused, with two the
// defender is to play and it is accepted.
TEST_F(SetupValidation, RefusalsAndTheirNearTwins) {
    struct Case {
        // The position is held as a function, not as data, because it must be written after SetUp
        // has cleared the globals. Inside a builder the comma operators run left to right, so
        // plain_problem comes before the assignments that add to it.
        const char* name;
        std::function<void()> build;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"helpmate without defender king", [] { stip_flags = STIP_HELPMATE, move_limit = 2; }, "受方王属性駒なし"},
        {"H= under 非王手 needs no defender king",
         [] { stip_flags = STIP_HELPSTALE, move_limit = 2, scond_flags = SC_NON_CHECK; }, nullptr},
        {"HS#1 needs no defender king", [] { stip_flags = STIP_HELPSELFMATE, move_limit = 1; }, nullptr},
        {"19 pawns, defender hand not written",
         [] { plain_problem(STIP_HELPMATE, 2), nineteen_pawns(); }, "駒数非標準"},
        {"19 pawns and +0", [] { plain_problem(STIP_HELPMATE, 2), nineteen_pawns(), empty_yo_hand(); }, nullptr},
        {"19 pawns and +*",
         [] { plain_problem(STIP_HELPMATE, 2), nineteen_pawns(), yo_hand_written = 0xff; }, nullptr},
        {"defender king in check, attacker to move",
         [] { plain_problem(STIP_MATE, 1), put(52, PC_KI, HI); }, "攻方開始：受方玉既王手"},
        {"defender king in check, defender to move", [] { plain_problem(STIP_MATE, 2), put(52, PC_KI, HI); }, nullptr},
        {"attacker king in check, defender to move",
         [] { plain_problem(STIP_MATE, 2), put(99, PC_OU, HI), put(98, PC_KI, YO); }, "受方開始：攻方王既王手"},
        {"two pawns of a side on a file",
         [] { plain_problem(STIP_HELPMATE, 2), put(57, PC_FU, HI), put(55, PC_FU, HI); }, "二歩"},
        {"pawns of both sides on a file",
         [] { plain_problem(STIP_HELPMATE, 2), put(57, PC_FU, HI), put(53, PC_FU, YO); }, nullptr},
        {"pawn on the last rank", [] { plain_problem(STIP_HELPMATE, 2), put(21, PC_FU, HI); }, "行き処のない駒"},
        {"knight on the second rank", [] { plain_problem(STIP_HELPMATE, 2), put(22, PC_KE, HI); }, "行き処のない駒"},
        {"defender knight on rank 2", [] { plain_problem(STIP_HELPMATE, 2), put(22, PC_KE, YO); }, nullptr},
        {"no move at all and no check", [] { plain_problem(STIP_MATE, 0); }, "詰手数エラー"},
        {"defender-first help repetition without check",
         [] { plain_problem(STIP_HELPREP_YO, 2); }, "受方開始協力千日手：受方玉非王手"},
        {"defender-first help repetition under 非王手可",
         [] { plain_problem(STIP_HELPREP_YO, 2), scond_flags = SC_CHECK_OPTIONAL; }, nullptr},
        {"非王手可 outside its stipulations",
         [] { plain_problem(STIP_SS, 2), scond_flags = SC_CHECK_OPTIONAL; },
         "協力（自玉、逆算）系、最善系以外で、非王手可は未サポート"},
        {"非王手 with a retro stipulation",
         [] { plain_problem(STIP_HR | STIP_HELPMATE, 3), retro_moves = 2, scond_flags = SC_NON_CHECK; },
         "協力（自玉）系、最善系以外で、非王手は未サポート"},
        {"煙 in a series mate", [] { plain_problem(STIP_SER, 2), scond_flags = SC_SMOKE; },
         "協力（自玉）系、最善系以外で、煙は未サポート"},
        {"neutral piece in a best-play problem",
         [] { plain_problem(STIP_MATE, 1), neutral_piece_seen = 0xff; }, "最善系、悪魔系では、中立駒は未サポート"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop runs within one fixture object, so without this call the pieces, hand counts
        // and condition flags of the previous row would carry over into the next.
        SetUp();
        c.build();
        std::string err;
        const int result = run(&err);
        EXPECT_EQ(result, c.message ? -1 : 0);
        // The whole error text is compared. An accepted problem must therefore print nothing at
        // all, and a refused one exactly one message.
        EXPECT_EQ(err, c.message ? refusal(c.message) : "");
    }
}

// Conditions that cannot be combined with certain piece kinds are refused only when the piece is
// in use. The two Circe rows differ just in whether F1 stands on the board, and the unused one
// passes.
TEST_F(SetupValidation, FairyPiecesAgainstConditions) {
    struct Case {
        const char* name;
        const char* definition;
        bool placed;
        std::function<void()> rules;
        const char* message;
    } cases[] = {
        {"Circe with a fairy piece", "F1=KN", true, [] { fcond_flags = FC_CIRCE; },
         "キルケ、アンチキルケでは、フェアリー駒は未サポート"},
        {"Circe with an unused fairy piece", "F1=KN", false, [] { fcond_flags = FC_CIRCE; }, nullptr},
        {"PWC with a lion", "F1=CSS", true, [] { fcond_flags = FC_PWC; },
         "PWC, Andernach系, Isardam系では、獅子跳び駒は未サポート"},
        {"Take&Make with a lion", "F1=CSS", true, [] { fcond_flags = FC_TAKE_MAKE; },
         "Take&Make系では、獅子跳び駒は未サポート"},
        {"Orphan under Madrasi", "F1=OR", true, [] { fcond_flags = FC_MADRASI; },
         "変身系、天竺、キルケ、アンチキルケ、Andernach系、マドラシ系、Isardam系、Messigny系、マキシ、ミニ、Lortap系、"
         "Make&Take系、All-in-Shogi, ライフルでは、Orphanは未サポート"},
        {"retro with a grasshopper", "F1=GH", true,
         [] { stip_flags = STIP_HR | STIP_HELPMATE, retro_moves = 2, move_limit = 3; },
         "逆算では、ホップ駒は未サポート"},
        {"retro with a lion", "F1=CSS", true,
         [] { stip_flags = STIP_HR | STIP_HELPMATE, retro_moves = 2, move_limit = 3; }, "逆算では、獅子跳び駒は未サポート"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Definitions have to follow SetUp, which renews the piece model, and precede put, which
        // reads the piece's attributes. ASSERT is used because a failed definition would make the
        // rest of the row meaningless.
        ASSERT_EQ(define(c.definition), 0);
        ASSERT_EQ(complete_promoted_fairies(), 0);
        plain_problem(STIP_HELPMATE, 2);
        // Runs after plain_problem because the retro rows replace the helpmate stipulation and the
        // move count that it assigned.
        c.rules();
        // Square 99 shares no file, rank or diagonal with the king on 51.
        if (c.placed) put(99, PC_F1, BB_HI);
        std::string err;
        const int result = run(&err);
        EXPECT_EQ(result, c.message ? -1 : 0);
        EXPECT_EQ(err, c.message ? refusal(c.message) : "");
        // A defined piece that the problem does not use loses its defined mark during the set-up,
        // and this is what lets the unused Circe row through.
        if (!c.placed) {
            EXPECT_FALSE(PIECE(PC_F1).attr & B_PA_DEFINED);
        }
    }
}

TEST_F(SetupValidation, CheckOptionalInBestPlayDropsTheCookSearch) {
    plain_problem(STIP_MATE, 1);
    scond_flags = SC_CHECK_OPTIONAL;
    std::string err;
    // This is a warning and not a refusal: the run returns 0 although it writes to standard error,
    // and the cook search is switched off on the user's behalf.
    ASSERT_EQ(run(&err), 0);
    EXPECT_EQ(err,
              "★最善系の非王手可条件のとき余詰検索がうまく動かないので、★\n"
              "★とりあえず自動的に余詰検索を除外しています...★\n\n");
    EXPECT_EQ(no_cook_search, 0xff);
}

TEST_F(SetupValidation, DropMateKindsAreAtMostTwo) {
    ASSERT_EQ(define("F1=BPM"), 0);
    plain_problem(STIP_HELPMATE, 2);
    scond_flags = SC_DROP_MATE;
    give(PC_F1);
    ASSERT_EQ(run(), 0);
    // The ordinary pawn takes the first entry and the fairy piece with the pawn's drop-mate
    // property the second, so there is room for one fairy kind. With F1 and F2 both in hand, as
    // below, the pawn makes them three and the set-up refuses.
    EXPECT_EQ(dropmate_kinds[0], PC_FU);
    EXPECT_EQ(dropmate_kinds[1], PC_F1);

    SetUp();
    ASSERT_EQ(define("F1=BPM"), 0);
    ASSERT_EQ(define("F2=BPM:乙"), 0);
    plain_problem(STIP_HELPMATE, 2);
    scond_flags = SC_DROP_MATE;
    give(PC_F1);
    give(PC_F2);
    std::string err;
    EXPECT_EQ(run(&err), -1);
    EXPECT_EQ(err, refusal("打歩詰対象駒３種以上"));
}

// Rule families whose dispatch reaches the retraction, mobility and 天竺 members
// are accepted by the set-up.
TEST_F(SetupValidation, RuleFamiliesAreAccepted) {
    struct Case {
        const char* name;
        std::function<void()> rules;
    } cases[] = {
        {"plain best play", [] {}},
        {"天竺", [] { scond_flags = SC_TENJIKU; }},
        {"retro", [] { stip_flags = STIP_HR | STIP_HELPMATE, retro_moves = 2, move_limit = 3; }},
        {"mobility hint", [] { stip_flags = STIP_HELPSELFSTALE, move_limit = 2, hint_flags = HINT_HMPC; }},
        {"mobility hint trimmed away", [] { hint_flags = HINT_HMPC; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        plain_problem(STIP_MATE, 1);
        // The base is a mate in one; the retro and the first mobility row overwrite its
        // stipulation and move count, so the call has to come after plain_problem.
        c.rules();
        std::string err;
        const int result = run(&err);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(err, "");
    }
}

// The defender's mobility cannot be counted with a piece whose defender has-move
// member is the empty one: the hint goes, and with it the need for the counts.
TEST_F(SetupValidation, DefenderMobilityHintLeavesWithFairyPieces) {
    ASSERT_EQ(define("F1=KN"), 0);
    plain_problem(STIP_SER_STALE, 3);
    hint_flags = HINT_YMPC2;
    put(99, PC_F1, BB_HI);
    // The problem itself is accepted; only the hint is withdrawn, and no refusal results from
    // asking for it.
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(hint_flags & HINT_YMPC2);
}

// Each row gives a set of hints and names the ones that must survive. A plain helpmate given five
// keeps only HINT_YHPC, while a helpmate under FC_HELPSELF keeps both HINT_HHPC and HINT_YHPC.
TEST_F(SetupValidation, HintsFollowTheStipulation) {
    struct Case {
        uint32_t stip, fcond;
        uint32_t given, kept;
    } cases[] = {
        {STIP_HELPMATE, 0, HINT_HRPA | HINT_HPPA | HINT_DSQC | HINT_NSMT | HINT_YHPC, HINT_YHPC},
        {STIP_HELPSELFMATE, 0, HINT_HRPA | HINT_HPPA | HINT_YHPC, HINT_HRPA},
        {STIP_HELPSELFSTALE, FC_MADRASI, HINT_HPPA | HINT_HMPC | HINT_HPC | HINT_YCPA, HINT_HPPA | HINT_YCPA},
        {STIP_HELPSTALE | STIP_YSHR, 0, HINT_HPPA | HINT_YCPA, HINT_YCPA},
        {STIP_HELPMATE, FC_HELPSELF, HINT_HHPC | HINT_YHPC, HINT_HHPC | HINT_YHPC},
        {STIP_SER_STALE, 0, HINT_NSMT | HINT_HCPA, HINT_NSMT | HINT_HCPA},
    };
    for (const Case& c : cases) {
        SetUp();
        plain_problem(c.stip, 2);
        fcond_flags = c.fcond;
        hint_flags = c.given;
        if (c.stip == STIP_SER_STALE) move_limit = 3;
        // The result is not checked, since these rows look only at the hint word that the set-up
        // leaves behind.
        run();
        // Equality, not a bit test, so a hint that should have gone and a hint that was never
        // given both fail.
        EXPECT_EQ(hint_flags, c.kept) << std::hex << c.stip;
    }
}

using SetupSizes = ProblemSetUp;

// With no first value the search starts at 1 or 2, whichever has the parity of the last count: 7
// gives 1 and 8 gives 2. The ply area is the deepest search plus 30. A mate up to 7 with two extra
// cook plies reaches 9 and so needs 39, while the helpmate with the same request stays at 37.
TEST_F(SetupSizes, SequentialStartValuesAndAreaSizes) {
    struct Case {
        uint32_t stip;
        uint16_t first, last, cook;
        uint16_t start, plies;
    } cases[] = {
        {STIP_HELPMATE, 0, 7, 0, 1, 37},
        {STIP_HELPMATE, 0, 8, 0, 2, 38},
        {STIP_HELPMATE, 3, 9, 0, 3, 39},
        {STIP_HELPMATE, 0, 7, 2, 1, 37},  // no extra cook depth outside best play
        {STIP_MATE, 0, 7, 2, 1, 39},      // the cook check searches 9 plies
        {STIP_MATE, 0, 0, 2, 5, 37},
    };
    for (const Case& c : cases) {
        SetUp();
        // In the row without a sequential range the move count is 5, which is then also the start
        // value; with two cook plies its depth is 7 and its area 37.
        plain_problem(c.stip, c.last ? c.last : 5);
        seq_first_moves = c.first;
        seq_last_moves = c.last;
        extra_cook_depth = c.cook;
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(target_moves, c.start) << c.last;
        EXPECT_EQ(move_limit, c.start);
        EXPECT_EQ(ply_area_size, c.plies);
        // The text area has 32 units for each ply of the deepest search and for eight more: 37
        // plies leave 7, and (7 + 8) * 32 is 480.
        EXPECT_EQ(mate_text_size, (c.plies - 30u + 8u) * 32u);
    }
}

TEST(SetupFormulas, EscapeAgeLimitAndBucketCount) {
    // The pairs fit half the value, rounded down, up to 17 and the value less 8 from 18 on: 17
    // gives 8, 18 gives 10 and 40 gives 32. The rows at 17 and 18 pin the change-over.
    for (auto [z, age] : {std::pair{10u, 5}, {16u, 8}, {17u, 8}, {18u, 10}, {40u, 32}})
        EXPECT_EQ(escape_age_for(z), age) << z;
    // A tenth of the entries is raised to the next power of two: 200000 becomes 262144. In the
    // next line the tenth is 131072, itself a power of two, and still moves up to 262144.
    EXPECT_EQ(escape_bucket_count(2000000), 262144);
    EXPECT_EQ(escape_bucket_count(1310720), 262144);  // a tenth that is a power of two moves up
    EXPECT_EQ(escape_bucket_count(0x7fffffff), 0x10000000);
}

TEST_F(SetupSizes, EscapeTablesOfTheExhaustiveSearches) {
    plain_problem(STIP_HELPMATE, 3);
    // Only this table's entry count is changed. The other keeps the fixture's count of 1000000,
    // and its bucket count stays at the fixture's 0x100000 instead of the 131072 that a tenth
    // rounded up would give.
    mhe_entry_count = 2000000;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(mhe_bucket_count, 262144);
    EXPECT_EQ(mye_bucket_count, 0x100000);
    EXPECT_NE(mhe_free, 0u);
    EXPECT_NE(mye_free, 0u);
    // All four bits are expected although the fixture starts with search_opts at zero: the set-up
    // turns them on by itself for an exhaustive search.
    EXPECT_EQ(search_opts & (SO_MHE | SO_MYE | SO_MHE_STORE | SO_MYE_STORE),
              SO_MHE | SO_MYE | SO_MHE_STORE | SO_MYE_STORE);
    EXPECT_EQ(pn_threshold, nullptr);

    SetUp();
    plain_problem(STIP_MATE, 3);
    search_opts = SO_MHE | SO_HAS;
    ASSERT_EQ(run(), 0);
    EXPECT_NE(pn_threshold, nullptr);
    // Best play gets the threshold array that the helpmate above did without, and the set-up
    // removes SO_MHE while leaving the unrelated SO_HAS alone.
    EXPECT_EQ(search_opts, SO_HAS);
}

// The reserve is subtracted from the available memory and the result stops at zero. With 100 MiB
// available and 256 MiB reserved, a plain unsigned subtraction would wrap to an enormous budget.
// The last row checks that a budget of exactly 4 GiB is not cut to 32 bits.
TEST(SetupFormulas, MemoryBudgetNeverWraps) {
    constexpr uint64_t MiB = 1 << 20, GiB = uint64_t{1} << 30;
    struct Case {
        uint64_t available, reserve;
        uint64_t budget;
    } cases[] = {
        {GiB, 256 * MiB, 768 * MiB},
        {8 * GiB, 256 * MiB, 8 * GiB - 256 * MiB},
        {100 * MiB, 256 * MiB, 0},
        {256 * MiB, 256 * MiB, 0},
        {4 * GiB + 256 * MiB, 256 * MiB, 4 * GiB},
    };
    for (const Case& c : cases) EXPECT_EQ(memory_budget(c.available, c.reserve), c.budget) << c.available;
}

// The help and devil rows stop at 2 GiB, or just under 4 GiB when the larger table or SO_WFS is
// asked for. For mates the reserve is a sixteenth once memory exceeds 4 GiB: 8 GiB less 512 MiB
// leaves 7.5 GiB. With 4 GiB and 264 MiB the sixteenth is 272.5 MiB, which would fall below 4 GiB,
// so the limit is held there.
TEST_F(SetupSizes, HelpAndDevilProblemsCapTheBudget) {
    constexpr uint64_t GiB = uint64_t{1} << 30;
    struct Case {
        uint32_t stip;
        uint8_t mhe;
        uint32_t opts;
        uint64_t available;
        uint64_t limit;
    } cases[] = {
        {STIP_HELPMATE, 0, 0, 8 * GiB, 0x80000000u},
        {STIP_DEVIL, 0, 0, 8 * GiB, 0x80000000u},
        {STIP_HELPMATE, 0, 0, GiB + (256 << 20), GiB},
        {STIP_HELPMATE, 0xff, 0, 8 * GiB, 0xffffffffu},
        {STIP_HELPMATE, 0, SO_WFS, 8 * GiB, 0xffffffffu},
        // # and S# go beyond 4 GiB, where the default reserve grows to a
        // sixteenth of the memory.
        {STIP_MATE, 0, 0, 8 * GiB, 7 * GiB + GiB / 2},
        {STIP_SELFMATE, 0, 0, 8 * GiB, 7 * GiB + GiB / 2},
        {STIP_MATE, 0, 0, 24 * GiB, 22 * GiB + GiB / 2},
        {STIP_MATE, 0, 0, 4 * GiB + (256 << 20), 4 * GiB},
        {STIP_MATE, 0, 0, 4 * GiB + (264 << 20), 4 * GiB},  // never below 4 GiB for it
        {STIP_MATE, 0, 0, 3 * GiB, 3 * GiB - (256 << 20)},
    };
    // No SetUp is needed between rows, as each one writes all three words it varies. The reserve
    // stays at the 256 MiB set by the fixture.
    for (const Case& c : cases) {
        stip_flags = c.stip;
        mhe_requested = c.mhe;
        search_opts = c.opts;
        EXPECT_EQ(problem_memory_limit(c.available), c.limit) << std::hex << c.stip;
    }
    // A reserve given with /ESM is kept as given, below the share or above it.
    stip_flags = STIP_MATE;
    const uint32_t saved = memory_reserve;
    // A sixteenth of 8 GiB would be 512 MiB, so 2 GiB lies above that share and the 100 MiB tried
    // next lies below it.
    memory_reserve = 0x80000000u;
    EXPECT_EQ(problem_memory_limit(8 * GiB), 6 * GiB);
    memory_reserve = 100 << 20;
    EXPECT_EQ(problem_memory_limit(8 * GiB), 8 * GiB - (100 << 20));
    memory_reserve = saved;
    // The set-up takes the machine's memory.
    SetUp();
    plain_problem(STIP_HELPMATE, 3);
    ASSERT_EQ(run(), 0);
    // Only bounds can be checked here, because the amount of memory depends on the machine running
    // the test.
    EXPECT_LE(memory_limit, 0x80000000u);
    EXPECT_GT(memory_limit, 0u);
}

using SetupRoot = ProblemSetUp;

// The side to move follows from the parity of the move count and from who makes the last move. In
// a mate that is the attacker, so 3 plies start with the attacker and 4 with the defender; in a
// selfmate it is the defender, so 4 plies start with the attacker.
TEST_F(SetupRoot, SideToMove) {
    struct Case {
        uint32_t stip, scond;
        uint16_t n;
        bool yo_to_move;
    } cases[] = {
        {STIP_MATE, 0, 3, false},
        {STIP_MATE, 0, 4, true},
        {STIP_SELFMATE, 0, 4, false},
        {STIP_HELPSELFMATE, 0, 3, true},
        {STIP_SH, 0, 5, false},  // always the attacker's root
        {STIP_SS, 0, 1, true},
        {STIP_SS, 0, 2, false},
        {STIP_SER, 0, 3, false},
        {STIP_HR | STIP_HELPMATE, 0, 3, false},
        {STIP_HR | STIP_HELPMATE, 0, 4, true},
        {STIP_HR | STIP_HELPMATE, SC_YO_FIRST, 4, false},
        {STIP_HR | STIP_HELPSELFMATE, 0, 4, false},
    };
    for (const Case& c : cases) {
        SetUp();
        plain_problem(c.stip, c.n);
        scond_flags = c.scond;
        if (c.stip & STIP_RETRO) retro_moves = 2;
        // Retractions are not built: look at the root as the set-up left it.
        run();
        // ASSERT, because the next line reads through this pointer.
        ASSERT_NE(phase_stack, nullptr);
        EXPECT_EQ(static_cast<bool>(phase_stack[0]->phase_flags & PF_YO_TO_MOVE), c.yo_to_move)
            << std::hex << c.stip << " " << std::dec << c.n;
    }
}

TEST_F(SetupRoot, RootPositionNodeAndInSequenceEntry) {
    plain_problem(STIP_MATE, 3);
    put(99, PC_OU, BB_HI);
    scond_flags = SC_NO_CAPTURE;
    ASSERT_EQ(run(), 0);
    PHASE* root = phase_stack[0];
    ASSERT_NE(ndp_root, nullptr);
    EXPECT_EQ(root, phase_at(ndp_root->phase));
    EXPECT_EQ(node_stack[0], ndp_root);
    // The root is compared with work_phase byte by byte over the board, since the set-up must
    // carry the hand-built position into the search's own storage unchanged.
    EXPECT_EQ(std::memcmp(root->board, work_phase.board, BOARD_SIZE), 0);
    EXPECT_EQ(root->yo_ou_pos, square_index(5, 1));
    EXPECT_EQ(root->hi_ou_pos, square_index(9, 9));
    EXPECT_TRUE(root->phase_flags & PF_NO_CAPTURE);
    // The flag must be in the initial flag word as well as in the root itself.
    EXPECT_EQ(phase_flags_init, PF_NO_CAPTURE);
    // Best play keeps the keys in the root node and the whole line in the pool.
    EXPECT_EQ(ndp_root->board_key, root->board_key);
    EXPECT_EQ(ndp_root->hand_key, root->hand_key);
    EXPECT_NE(root->board_key, 0u);
    for (uint32_t i = 1; i < ply_area_size; ++i) ASSERT_NE(phase_stack[i], nullptr) << i;

    // An exhaustive search enters the root into the table of the side that moved to it.
    struct Case {
        uint32_t stip;
        uint16_t n;
        bool hi;
    } cases[] = {{STIP_HELPMATE, 3, false}, {STIP_HELPMATE, 4, true}, {STIP_HELPSELFMATE, 4, false}};
    for (const Case& c : cases) {
        SetUp();
        plain_problem(c.stip, c.n);
        // Both tables are emptied before the run, so that a non-zero bucket afterwards can only
        // come from the root of this row.
        std::fill_n(hi_sph, 4096, 0u);
        std::fill_n(yo_sph, 4096, 0u);
        ASSERT_EQ(run(), 0);
        PHASE* r = phase_stack[0];
        // The same mixing of keys that picks the bucket: hand key against the low 32 bits of the
        // board key, masked to 0..4095. In a helpmate in 3 the attacker is to move, so the
        // defender is taken to have moved last and the entry belongs in yo_sph; in 4 it belongs in
        // hi_sph.
        const uint32_t bucket = (r->hand_key ^ static_cast<uint32_t>(r->board_key)) & 0xfff;
        EXPECT_EQ(hi_sph[bucket] != 0, c.hi) << c.n;
        EXPECT_EQ(yo_sph[bucket] != 0, !c.hi) << c.n;
        // Unlike best play above, an exhaustive search leaves the key in the node at zero.
        EXPECT_EQ(ndp_root->board_key, 0u);
    }
}

using SetupCounts = ProblemSetUp;

TEST_F(SetupCounts, RoyalsOnBoardInHandAndByPromotion) {
    put(51, PC_OU, BB_YO);
    put(59, PC_OU, BB_HI);
    put(11, PC_OU, BB_NEUTRAL);
    count_royals(&work_phase);
    // The neutral king on 11 counts for both sides, so each side has two with only one king of its
    // own.
    EXPECT_EQ(yo_royal_count, 2);
    EXPECT_EQ(hi_royal_count, 2);
    EXPECT_EQ(yo_royal_total, 2);
    count_board_royals(&work_phase);
    EXPECT_EQ(hi_royal_total, 2);

    // A piece that promotes into a royal one counts for its side's total.
    SetUp();
    ASSERT_EQ(define("F1=KN@P"), 0);
    ASSERT_EQ(define("P1=OU:乙"), 0);
    ASSERT_EQ(complete_promoted_fairies(), 0);
    ASSERT_TRUE(PIECE(PC_F1).attr & B_PA_PROMOTABLE);
    put(51, PC_OU, BB_YO);
    put(55, PC_F1, BB_YO);
    work_phase.hi_hand[PC_F1] = 1;
    // Written after put, which has just lowered this same count for the piece on 55.
    work_phase.yo_hand[PC_F1] = 1;
    count_royals(&work_phase);
    count_promoted_royals(&work_phase);
    EXPECT_EQ(yo_royal_count, 1);
    // The king, the F1 on 55 and the F1 in hand make three for the defender. The attacker has no
    // king and gets one from the F1 in hand. The plain count of the defender remains 1, as
    // unpromoted pieces are not royal yet.
    EXPECT_EQ(yo_royal_total, 3);
    EXPECT_EQ(hi_royal_total, 1);
}

TEST_F(SetupCounts, PiecesPerCodeAndTheFullSet) {
    put(51, PC_OU, BB_YO);
    put(57, PC_FU, BB_HI);
    put(53, PC_FU, BB_YO);
    put(44, PC_TO, BB_HI);  // a promoted pawn counts as a pawn
    give(PC_HI);
    count_pieces(&work_phase);
    EXPECT_EQ(hi_pc_count[PC_FU], 2);
    // The three pawns placed, one of them promoted, leave 15 of the 18 in the defender's hand, and
    // the pawn on 53 makes 16.
    EXPECT_EQ(yo_pc_count[PC_FU], 16);  // one on the board, the rest in hand
    EXPECT_EQ(all_pc_count[PC_FU], 18);
    EXPECT_EQ(hi_pc_count[PC_HI], 1);
    EXPECT_EQ(yo_pc_count[PC_HI], 1);
    EXPECT_EQ(phase_template.yo_hand[PC_FU], 18);
    EXPECT_EQ(phase_template.yo_hand[PC_OU], 1);
    // put leaves the king's hand entry as the template has it, so the zero is the work of
    // count_pieces; the template keeps its 1.
    EXPECT_EQ(work_phase.yo_hand[PC_OU], 0);  // a king cannot be held

    // The attacker's rook in hand is included with the two pieces on the board. For the defender
    // only the king and the pawn on 53 count, not the pieces in hand.
    EXPECT_EQ(count_side_pieces(&work_phase, BB_HI), 2 + 1);
    EXPECT_EQ(count_side_pieces(&work_phase, BB_YO), 2);
}

TEST_F(SetupCounts, PlacementRulesOverTheBoard) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> pieces;  // (file*10+rank, board byte)
        int two, dead;
    } cases[] = {
        {"pawns of one side on a file", {{57, PC_FU | HI}, {52, PC_FU | HI}}, -1, 0},
        {"pawn and promoted pawn", {{57, PC_FU | HI}, {52, PC_TO | HI}}, 0, 0},
        {"pawns of both sides", {{57, PC_FU | HI}, {52, PC_FU | YO}}, 0, 0},
        {"neutral pawn meets both", {{57, PC_FU | BB_NEUTRAL}, {52, PC_FU | YO}}, -1, 0},
        {"attacker lance on rank 1", {{11, PC_KY | HI}}, 0, -1},
        {"defender lance on rank 9", {{19, PC_KY | YO}}, 0, -1},
        {"defender lance on rank 1", {{11, PC_KY | YO}}, 0, 0},
        {"attacker knight on rank 3", {{13, PC_KE | HI}}, 0, 0},
        {"promoted knight on rank 1", {{11, PC_NK | HI}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local copy of the template is enough, since these routines take the position as an
        // argument; work_phase and the option words are not involved. They return -1 for a breach
        // and 0 otherwise.
        PHASE p = phase_template;
        for (auto [fr, b] : c.pieces) p.board[square_index(fr / 10, fr % 10)] = b;
        EXPECT_EQ(test_two_on_file(&p), c.two);
        EXPECT_EQ(test_dead_pieces(&p), c.dead);
        EXPECT_EQ(test_three_on_file(&p), 0);
    }
}

TEST_F(SetupCounts, ThirdPieceOfAFamilyOnAFile) {
    ASSERT_EQ(define("F1=BF3"), 0);
    PHASE p = phase_template;
    p.board[square_index(5, 7)] = PC_F1 | HI;
    p.board[square_index(5, 5)] = PC_F1 | HI;
    p.board[square_index(5, 3)] = PC_F1 | YO;
    // Three such pieces stand on the file, but only two belong to the attacker. The limit applies
    // to each side separately, and two of this family do not count as a doubled pawn either.
    EXPECT_EQ(test_three_on_file(&p), 0);
    EXPECT_EQ(test_two_on_file(&p), 0);
    p.board[square_index(5, 2)] = PC_F1 | HI;
    EXPECT_EQ(test_three_on_file(&p), -1);

    SetUp();
    ASSERT_EQ(define("F1=BF3"), 0);
    plain_problem(STIP_HELPMATE, 2);
    // The same breach through the whole set-up: three attacker pieces on file 5 beside the king on
    // 51 must end in the refusal meant for this rule.
    for (int fr : {57, 55, 52}) put(fr, PC_F1, BB_HI);
    std::string err;
    EXPECT_EQ(run(&err), -1);
    EXPECT_EQ(err, refusal("三燕"));
}

TEST_F(SetupCounts, TwoRoyalsOfASideMakeAMultiRoyalProblem) {
    plain_problem(STIP_HELPMATE, 2);
    put(59, PC_OU, BB_YO);
    ASSERT_EQ(run(), 0);
    // The set-up raises this flag by itself from the two kings on 51 and 59. In the second half
    // SC_MULTI_KING is already given for the same position, and the flag then stays off.
    EXPECT_TRUE(scond_flags & SC_MULTI_ROYAL);

    SetUp();
    plain_problem(STIP_HELPMATE, 2);
    put(59, PC_OU, BB_YO);
    scond_flags = SC_MULTI_KING;
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(scond_flags & SC_MULTI_ROYAL);
}
