// Retro drivers: which forward search runs where and at which move count, the
// shortened searches, the retraction filters, the in-sequence table, the probe,
// the solution limit and the clean-up; end-to-end retro problems.
#include <climits>

#include "moves/gen_fixture.h"
#include "moves/keys.h"
#include "search/position_tables.h"
#include "search/retro_search.h"
#include "support/program_run.h"

namespace {

// ---- stand-in retraction generators ----
//
// Each call gives the node `fanout` children: the side's rook steps back to
// another of three squares (the attacker's 11, 12, 13; the defender's 99, 98,
// 97), so that lines of retractions repeat positions. A test sets the check
// state of the children and whether one restores a captured pawn.

int fanout = 1;
uint8_t (*child_chk)(int ply, int index) = nullptr;
bool yo_uncapture_second = false;  // the defender's second child restores an attacker pawn
bool none_in_probe = false;        // the probe finds no retraction
std::vector<std::string> generations;
std::vector<uint8_t> yo_generation_non_check;

const int hi_squares[3] = {square_index(1, 1), square_index(1, 2), square_index(1, 3)};
const int yo_squares[3] = {square_index(9, 9), square_index(9, 8), square_index(9, 7)};

template <Side S>
void fake_retractions(NODE* ndp, PHASE* php) {
    constexpr bool hi = S == Side::Hi;
    generations.push_back(std::string(hi ? "hi " : "yo ") + std::to_string(php->depth));
    if (!hi) yo_generation_non_check.push_back(non_check_flag);
    if (none_in_probe && run_phase == 11) return;
    const int* squares = hi ? hi_squares : yo_squares;
    int at = 0;
    while (php->board[squares[at]] == 0) ++at;
    for (int i = 0, made = 0; made < fanout; ++i) {
        if (i == at) continue;
        NODE* c = alloc_node();
        PHASE* cp = phase_at(c->phase);
        begin_child_phase(cp, php);
        MOVE m = empty_move;
        m.pc = m.eff_pc = PC_HI;
        m.from = static_cast<uint8_t>(squares[i]);
        m.to = static_cast<uint8_t>(squares[at]);
        m.flag = 0;
        cp->board[m.from] = cp->board[m.to];
        cp->board[m.to] = 0;
        if (!hi && yo_uncapture_second && made == 1) {
            m.cap = PC_FU;
            cp->board[m.to] = BB_HI | PC_FU;
        }
        finish_child_phase(cp, m, hi ? Derivation::HiRetraction : Derivation::YoRetraction, NOP);
        cp->chk = child_chk ? child_chk(cp->depth, made) : 0;
        push_child(ndp, c);
        c->depth = cp->depth;
        ++php->child_count;
        ++made;
    }
}

// ---- recording forward walkers ----

std::vector<std::string> forwards;
bool keys_fresh = true;         // every position handed on had its own keys
int solutions_per_forward = 0;  // solutions each forward search "finds"
std::vector<uint16_t> forward_trace_levels;
std::vector<uint8_t> forward_chk;  // check state of each position searched forward
std::vector<MOVE> forward_moves;   // the move that led to it

std::string walk_note(const char* name, NODE* n) {
    const PHASE* p = phase_at(n->phase);
    PHASE copy = *p;
    hash_position(&copy);
    if (copy.board_key != p->board_key || copy.hand_key != p->hand_key) keys_fresh = false;
    std::string s = std::string(name) + " " + std::to_string(p->depth) + " M" + std::to_string(move_limit);
    if (short_search_flag == 0xff) s += " S";
    return s;
}

template <int Id>
int record_walk(NODE* n) {
    static const char* const names[] = {"hi_help", "yo_help", "hi_helpself", "yo_helpself"};
    forwards.push_back(walk_note(names[Id], n));
    forward_trace_levels.push_back(trace_level);
    forward_chk.push_back(phase_at(n->phase)->chk);
    forward_moves.push_back(phase_at(n->phase)->move);
    if (solution_count < solution_limit) solution_count += solutions_per_forward;
    return 0;
}

}  // namespace

class RetroDrivers : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        init_hash_keys();
        reset_hash_pos_area();
        saved_forward = retro_forward;
        retro_forward = {record_walk<0>, record_walk<1>, record_walk<2>, record_walk<3>};
        dispatch.op_gen_hi_retractions = fake_retractions<Side::Hi>;
        dispatch.op_gen_yo_retractions = fake_retractions<Side::Yo>;
        fanout = 1;
        child_chk = nullptr;
        yo_uncapture_second = none_in_probe = false;
        generations.clear();
        yo_generation_non_check.clear();
        forwards.clear();
        forward_trace_levels.clear();
        forward_chk.clear();
        forward_moves.clear();
        keys_fresh = true;
        solutions_per_forward = 0;
        scond_flags = 0;
        hint_flags = 0;
        search_opts = 0;
        xo_enabled = 0;
        probe_depth_limit = 0;
        trace_level = 0;
        trace_all = 0;
        resume_requested = 0;
        solution_count = 0;
        solution_limit = 10;
        progress_next = INT_MAX;
        phase_stack = stack;
    }

    void TearDown() override {
        retro_forward = saved_forward;
        trace_level = 0;
        trace_all = 0;
        hint_flags = search_opts = 0;
        xo_enabled = 0;
        probe_depth_limit = 0;
        solution_count = 0;
        progress_next = 100000;
        phase_stack = nullptr;
        reset_hash_pos_area();
        Generation::TearDown();
    }

    // A retro problem -R+F with the goal bits given: stipulation, counts, root.
    NODE* problem(uint32_t stip, int r, int f) {
        stip_flags = stip;
        retro_moves = static_cast<uint16_t>(r);
        move_limit = target_moves = static_cast<uint16_t>(r + f);
        NODE* root = position("+11HI -99HI");
        hash_position(phase_of(root));
        stack[0] = phase_of(root);
        stack[1] = nullptr;
        return root;
    }

    // Runs the driver the search driver would choose and checks what it restores.
    void solve(NODE* root, bool yo_first) {
        const uint32_t free_before = count_node_lists().free;
        (yo_first ? solve_yo_retro : solve_hi_retro)(root);
        EXPECT_EQ(run_phase, 0);
        EXPECT_EQ(move_limit, target_moves);
        EXPECT_EQ(short_search_flag, 0);
        EXPECT_EQ(root->next, 0u);
        EXPECT_EQ(count_node_lists().free, free_before);
        for (uint32_t b = 0; b < SPH_SIZE; ++b) EXPECT_EQ(hi_sph[b] | yo_sph[b], 0u) << "bucket " << b;
        EXPECT_TRUE(keys_fresh);
    }

    PHASE* stack[64] = {};
    RetroForward saved_forward{};
};

// ---- where the forward searches run ----

TEST_F(RetroDrivers, ForwardSearchesByGoalCountAndRetractor) {
    constexpr uint32_t HM = STIP_HR | STIP_HELPMATE, HS = STIP_HR | STIP_HELPSELFMATE;
    constexpr uint32_t YSHR = STIP_YSHR | STIP_HELPMATE;
    struct Case {
        const char* what;
        uint32_t stip;
        int r, f;
        bool yo_first;
        uint8_t xo;
        uint32_t hints;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"even R: the root first, shortened", HM, 2, 2, false, 0, 0, {"yo_help 0 M2 S", "yo_help 2 M4"}},
        {"R 1: no shortened search", HM, 1, 3, false, 0, 0, {"hi_help 1 M4"}},
        {"odd R: from the positions an even number of retractions short of R", HM, 3, 1, false, 0, 0,
         {"hi_help 1 M2 S", "hi_help 3 M4"}},
        // After the defender's retraction the defender opens, so the forward
        // part is one move shorter; with F = 1 nothing is left to search.
        {"/X O: from every earlier position, the retractor opening", HM, 3, 3, false, 0xff, 0,
         {"hi_help 1 M4 S", "yo_help 2 M4 S", "hi_help 3 M6"}},
        {"/X O: no forward move left after the defender's retraction", HM, 3, 1, false, 0xff, 0,
         {"hi_help 1 M2 S", "hi_help 3 M4"}},
        {"HINT_NSMT: exactly R retractions", HM, 3, 1, false, 0, HINT_NSMT, {"hi_help 3 M4"}},
        {"after a defender retraction, the same length F", HM, 4, 2, false, 0, 0,
         {"yo_help 0 M2 S", "yo_help 2 M4 S", "yo_help 4 M6"}},
        {"the defender retracts first", HM, 2, 1, true, 0, 0, {"hi_help 0 M1 S", "hi_help 2 M3"}},
        {"help-selfmate", HS, 2, 2, true, 0, 0, {"hi_helpself 0 M2 S", "hi_helpself 2 M4"}},
        {"YSHR: the attacker opens every forward part", YSHR, 3, 1, true, 0, 0,
         {"hi_help 1 M2 S", "hi_help 2 M3 S", "hi_help 3 M4"}},
        {"YSHR with even R", YSHR, 2, 1, true, 0, 0, {"hi_help 0 M1 S", "hi_help 1 M2 S", "hi_help 2 M3"}},
    };
    for (const Case& c : cases) {
        xo_enabled = c.xo;
        hint_flags = c.hints;
        forwards.clear();
        solve(problem(c.stip, c.r, c.f), c.yo_first);
        EXPECT_EQ(forwards, c.want) << c.what;
        reset_pools();
    }
}

TEST_F(RetroDrivers, SidesAlternateExceptUnderYshr) {
    solve(problem(STIP_HR | STIP_HELPMATE, 3, 1), false);
    EXPECT_EQ(generations, (std::vector<std::string>{"hi 0", "yo 1", "hi 2"}));
    generations.clear();
    reset_pools();
    solve(problem(STIP_YSHR | STIP_HELPMATE, 3, 1), true);
    EXPECT_EQ(generations, (std::vector<std::string>{"yo 0", "yo 1", "yo 2"}));
}

TEST_F(RetroDrivers, DefenderRetractsWithFreeChecksOnlyUnderFhrAndYshr) {
    const struct {
        uint32_t stip;
        bool yo_first;
        uint8_t want;
    } cases[] = {
        {STIP_HR | STIP_HELPMATE, false, 0},
        {STIP_FHR | STIP_HELPMATE, false, 0xff},
        {STIP_YSHR | STIP_HELPMATE, true, 0xff},
    };
    for (const auto& c : cases) {
        yo_generation_non_check.clear();
        solve(problem(c.stip, 2, 2), c.yo_first);
        ASSERT_FALSE(yo_generation_non_check.empty());
        EXPECT_EQ(yo_generation_non_check[0], c.want) << std::hex << c.stip;
        EXPECT_EQ(non_check_flag, 0);
        reset_pools();
    }
}

TEST_F(RetroDrivers, ShortenedSearchesAreTracedOnlyUnderTraceAll) {
    testing::internal::CaptureStdout();
    trace_level = 9;
    solve(problem(STIP_HR | STIP_HELPMATE, 2, 2), false);
    EXPECT_EQ(forward_trace_levels, (std::vector<uint16_t>{0, 9}));
    reset_pools();
    forward_trace_levels.clear();
    trace_all = 0xff;
    solve(problem(STIP_HR | STIP_HELPMATE, 2, 2), false);
    EXPECT_EQ(forward_trace_levels, (std::vector<uint16_t>{9, 9}));
    EXPECT_EQ(trace_level, 9);
    testing::internal::GetCapturedStdout();
}

// ---- retraction filters ----

namespace {
uint8_t chk_of_first(int ply, int index) {
    (void)ply;
    return index == 0 ? CHK_YO_CHECKED : CHK_HI_CHECKED;
}
uint8_t yo_checked_at_1(int ply, int) { return ply == 1 ? CHK_YO_CHECKED : 0; }
}  // namespace

// Two retractions reach the last ply: the first leaves the defender in check,
// the second the attacker. Only the one where the side that does not open the
// forward part is out of check is searched.
TEST_F(RetroDrivers, SideNotOpeningTheForwardPartMustNotBeInCheck) {
    constexpr uint32_t HM = STIP_HR | STIP_HELPMATE, HS = STIP_HR | STIP_HELPSELFMATE;
    struct Case {
        const char* what;
        uint32_t stip;
        int r, f;
        bool yo_first;
        std::vector<std::string> want;
        uint8_t searched_chk;  // the check state of the child searched
    };
    const Case cases[] = {
        {"H#, the attacker opens", HM, 1, 3, false, {"hi_help 1 M4"}, CHK_HI_CHECKED},
        {"H#, the defender opens", HM, 2, 2, false, {"yo_help 2 M4"}, CHK_YO_CHECKED},
        {"HS#, the attacker opens", HS, 1, 2, false, {"hi_helpself 1 M3"}, CHK_HI_CHECKED},
        {"HS#, the defender opens", HS, 2, 1, false, {"yo_helpself 2 M3"}, CHK_YO_CHECKED},
    };
    fanout = 2;
    child_chk = chk_of_first;
    hint_flags = HINT_NSMT;
    for (const Case& c : cases) {
        forwards.clear();
        forward_chk.clear();
        NODE* root = problem(c.stip, c.r, c.f);
        solve(root, c.yo_first);
        // Below R nothing is filtered: both children of ply 1 were walked.
        if (c.r == 2) {
            EXPECT_EQ(std::count(generations.begin(), generations.end(), "yo 1"), 2) << c.what;
        }
        std::vector<std::string> want = c.want;
        if (c.r == 2) want.push_back(want[0]);  // once under each child of ply 1
        EXPECT_EQ(forwards, want) << c.what;
        for (uint8_t chk : forward_chk) EXPECT_EQ(chk, c.searched_chk) << c.what;
        generations.clear();
        reset_pools();
    }
}

TEST_F(RetroDrivers, YshrRefusesEveryRetractionLeavingTheDefenderInCheck) {
    child_chk = yo_checked_at_1;
    solve(problem(STIP_YSHR | STIP_HELPMATE, 2, 1), true);
    EXPECT_EQ(generations, std::vector<std::string>{"yo 0"});
    EXPECT_EQ(forwards, std::vector<std::string>{"hi_help 0 M1 S"});
}

TEST_F(RetroDrivers, YcpaKeepsOnlyDefenderUncaptures) {
    fanout = 2;
    yo_uncapture_second = true;
    hint_flags = HINT_YCPA | HINT_NSMT;
    solve(problem(STIP_FHR | STIP_HELPMATE, 2, 2), false);
    // One attacker retraction, then of the defender's two only the un-capture.
    EXPECT_EQ(forwards, (std::vector<std::string>{"yo_help 2 M4", "yo_help 2 M4"}));
    EXPECT_EQ(generations, (std::vector<std::string>{"hi 0", "yo 1", "yo 1"}));
}

// The attacker's rook steps 11-12, 12-11, 11-12 while the defender's goes
// 99-98, 98-99: the fifth retraction repeats the first's position.
TEST_F(RetroDrivers, MheStoreRefusesARetractedPositionAlreadyOnTheLine) {
    hint_flags = HINT_NSMT;
    solve(problem(STIP_HR | STIP_HELPMATE, 5, 1), false);
    EXPECT_EQ(forwards, std::vector<std::string>{"hi_help 5 M6"});
    reset_pools();
    forwards.clear();
    search_opts = SO_MHE_STORE;
    solve(problem(STIP_HR | STIP_HELPMATE, 5, 1), false);
    EXPECT_TRUE(forwards.empty());
}

// ---- probe, limit ----

TEST_F(RetroDrivers, ProbeThatFindsNoRetractionSkipsTheForwardSearch) {
    probe_depth_limit = 2;
    none_in_probe = true;
    hint_flags = HINT_NSMT;
    solve(problem(STIP_HR | STIP_HELPMATE, 1, 3), false);
    EXPECT_TRUE(forwards.empty());
    reset_pools();
    none_in_probe = false;
    solve(problem(STIP_HR | STIP_HELPMATE, 1, 3), false);
    EXPECT_EQ(forwards, std::vector<std::string>{"hi_help 1 M4"});
    reset_pools();
    // Under YSHR there is no probe.
    forwards.clear();
    none_in_probe = true;
    solve(problem(STIP_YSHR | STIP_HELPMATE, 1, 1), true);
    EXPECT_EQ(forwards, std::vector<std::string>{"hi_help 1 M2"});
}

TEST_F(RetroDrivers, NothingMoreIsSearchedOnceTheLimitIsReached) {
    fanout = 2;
    hint_flags = HINT_NSMT;
    solutions_per_forward = 1;
    solution_limit = 1;
    solve(problem(STIP_HR | STIP_HELPMATE, 2, 2), false);
    // The second child of the root is never expanded.
    EXPECT_EQ(generations, (std::vector<std::string>{"hi 0", "yo 1"}));
}

// A resumed search follows the saved line: of the root's two retractions the
// one listed first is not the saved one and is passed over.
TEST_F(RetroDrivers, ResumedSearchFollowsTheSavedRetraction) {
    fanout = 2;
    hint_flags = HINT_NSMT;
    NODE* root = problem(STIP_HR | STIP_HELPMATE, 1, 3);
    MOVE saved[4] = {empty_move, empty_move, empty_move, empty_move};
    saved[1] = empty_move;
    saved[1].pc = saved[1].eff_pc = PC_HI;
    saved[1].from = static_cast<uint8_t>(hi_squares[1]);
    saved[1].to = static_cast<uint8_t>(hi_squares[0]);
    saved[1].flag = MV_NO_ESCAPE;
    MOVE* saved_line = last_line_moves;
    last_line_moves = saved;
    resume_requested = 0xff;
    phase_count = 10;
    solve(root, false);
    last_line_moves = saved_line;
    EXPECT_EQ(forwards, std::vector<std::string>{"hi_help 1 M4"});
    ASSERT_EQ(forward_moves.size(), 1u);
    EXPECT_EQ(forward_moves[0].from, hi_squares[1]);
    EXPECT_EQ(forward_moves[0].flag, MV_NO_ESCAPE);  // the saved flags come with the match
    EXPECT_EQ(resume_requested, 0);
    EXPECT_EQ(phase_count, 9);  // the root's count, less the two the saved line had made
}

// ---- end to end ----

TEST(RetroEndToEnd, SolvesSmallRetroProblems) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
        const char* count;
    };
    const Case cases[] = {
        // The gold goes back to hand and is dropped on 12 instead; or it came
        // from 23 and mates from there, or covers the pawn's promotion.
        {"retro_hr1.txt",
         {"金持<33 ／ 12金打 まで -1+1手\n", "23金<33 ／ 12金<23 まで -1+1手\n", "23金<33 ／ 12歩成<13 まで -1+1手\n"},
         "検出解数：3  全検完了"},
        // The king came from 12, where the gold drop on 22 mates it; or it
        // captured a bishop or a silver on 11.
        {"retro_yshr1.txt",
         {"12玉<11 ／ 22金打 まで -1+1手\n", "12玉<11(+角) ／ 22金打 まで -1+1手\n",
          "12玉<11(+銀) ／ 22金<32 まで -1+1手 駒余り 金\n"},
         "検出解数：7  全検完了"},
    };
    for (const Case& c : cases) {
        PtyResult r = run_zorp({problem_file(c.file)});
        const std::string out = lf_text(r.output);
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << out;
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        EXPECT_NE(out.find(c.count), std::string::npos) << out;
    }
}
