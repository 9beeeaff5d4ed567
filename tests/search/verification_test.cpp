// The verification driver on solved problems: short mates, cooks (with XXD),
// variation short mates, the printed solutions and their remarks. The problems
// are game trees given by hand (the moves of each position, which positions are
// checks and mates); keys, tables, pools, the df-pn search and every pass of the
// verification are the real ones.
#include <gtest/gtest.h>

#include <map>

#include "problem/validation.h"
#include "support/text_checks.h"
#include "search/verification_fixture.h"

namespace {

using namespace verify_fixture;

class GameTest : public TreeTest {
public:
    struct Pos {
        std::vector<MOVE> moves;
        uint8_t chk = 0;
        bool mated = false;
    };
    using Path = std::vector<MOVE>;

    void SetUp() override {
        TreeTest::SetUp();
        current = this;
        dispatch.op_analyze_position = analyze;
        dispatch.op_is_yo_mated = dispatch.op_is_hi_mated = mated;
        dispatch.op_is_yo_stalemated = dispatch.op_is_hi_stalemated = never;
        dispatch.op_gen_hi_moves = generate<true>;
        dispatch.op_gen_yo_moves = generate<false>;
        solution_limit = 10;
        open_output();
    }
    void TearDown() override {
        current = nullptr;
        table.clear();
        TreeTest::TearDown();
    }

    // The position reached from the root by path.
    PHASE after(const Path& path) {
        PHASE p = *phase_stack[0];
        for (const MOVE& m : path) {
            PHASE next;
            if (p.phase_flags & PF_YO_TO_MOVE) apply_yo_move_board(&p, &m, &next);
            else apply_hi_move_board(&p, &m, &next);
            p = next;
        }
        return p;
    }
    // Moves out of path's position; attacker moves give check.
    void moves(const Path& path, std::initializer_list<MOVE> list) {
        const bool attacker = !(after(path).phase_flags & PF_YO_TO_MOVE);
        for (const MOVE& m : list) {
            table[id(after(path))].moves.push_back(m);
            Path longer = path;
            longer.push_back(m);
            if (attacker) table[id(after(longer))].chk = CHK_YO_CHECKED;
        }
    }
    // An attacker move out of path's position that mates.
    void mate(const Path& path, const MOVE& m) {
        moves(path, {m});
        Path longer = path;
        longer.push_back(m);
        table[id(after(longer))].mated = true;
    }

    // Solves the problem set up by prepare and returns the output file's text,
    // statistics lines left out.
    std::string solve() {
        stip_flags = STIP_MATE;
        console = capture_stdout([] {
            if (attacker_to_move(0)) solve_hi_direct(ndp_root);
            else solve_yo_direct(ndp_root);
        });
        return without_stats(output_text());
    }

    static std::string id(const PHASE& p) {
        std::string s(reinterpret_cast<const char*>(p.hi_hand), offsetof(PHASE, move) - offsetof(PHASE, hi_hand));
        s += static_cast<char>(p.phase_flags & PF_YO_TO_MOVE);
        return s;
    }
    static const Pos* find(const PHASE* p) {
        auto it = current->table.find(id(*p));
        return it == current->table.end() ? nullptr : &it->second;
    }
    static int analyze(PHASE* p) {
        const Pos* e = find(p);
        p->chk = e ? e->chk : 0;
        return 0;
    }
    static int mated(PHASE* p) {
        const Pos* e = find(p);
        return e && e->mated;
    }
    static int never(PHASE*) { return 0; }
    template <bool Hi>
    static void generate(NODE* ndp, PHASE* php) {
        if (const Pos* e = find(php)) push_listed_children<Hi>(ndp, php, e->moves);
    }

    std::map<std::string, Pos> table;
    std::string console;  // what the last solve wrote on the console
    static GameTest* current;
};
GameTest* GameTest::current = nullptr;

// The notation of a path's last move.
std::string move_text(GameTest& t, const GameTest::Path& path) {
    PHASE p = t.after(path);
    char buf[NOTATION_SIZE + 16] = "";
    int n = format_move(&p, buf);
    return std::string(buf, static_cast<size_t>(n < 0 ? 0 : n));
}
std::string line_text(GameTest& t, const GameTest::Path& path) {
    std::string s;
    for (size_t k = 1; k <= path.size(); ++k) {
        if (k > 1) s += ' ';
        s += move_text(t, GameTest::Path(path.begin(), path.begin() + static_cast<long>(k)));
    }
    return s;
}

// ---- a mate in 3 with one defence ----

TEST_F(GameTest, SingleLinePrintsWithItsClosingText) {
    prepare(3, {}, {{PC_KI, 2}, {PC_GI, 1}});
    const Path line = {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)};
    moves({}, {line[0]});
    moves({line[0]}, {line[1]});
    mate({line[0], line[1]}, line[2]);
    const std::string text = solve();
    EXPECT_TRUE(has(text, line_text(*this, line) + " まで 3手 駒余り 銀\n\n")) << text;
    EXPECT_EQ(solution_count, 1);
    EXPECT_EQ(move_limit, 3);
}

// ---- short mates ----

// A #7 that mates in 5: announced with its real length, printed as 早詰. The
// main search finds it when it looks at that line first; otherwise the search
// two plies shorter finds it from a second root. Guided, that search starts
// with the main search's solved positions, less the proofs too long for it.
TEST_F(GameTest, ShortMateOfTheWholeProblem) {
    for (int run = 0; run < 4; ++run) {
        const bool five_first = run % 2 == 0, guided = run >= 2;
        SCOPED_TRACE(std::string(five_first ? "five first" : "seven first") + (guided ? ", guided" : ""));
        if (run != 0) {
            TearDown();
            positions.clear();
            SetUp();
        }
        prepare(7, {}, {{PC_KI, 3}, {PC_GI, 2}});
        search_guided = guided;
        const Path five = {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_GI, 32), mv(PC_OU, 41, 42), drop(PC_KI, 43)};
        const Path seven = {drop(PC_GI, 62), mv(PC_OU, 51, 52), drop(PC_KI, 63), mv(PC_OU, 52, 53), drop(PC_KI, 44),
                            mv(PC_OU, 53, 54), drop(PC_GI, 55)};
        // Children stand in reverse generation order: the line given last is looked at first.
        for (const Path* p : five_first ? std::vector<const Path*>{&seven, &five} : std::vector<const Path*>{&five, &seven}) {
            for (size_t k = 0; k + 1 < p->size(); ++k)
                moves(Path(p->begin(), p->begin() + static_cast<long>(k)), {(*p)[k]});
            mate(Path(p->begin(), p->end() - 1), p->back());
        }
        const std::string text = solve();
        EXPECT_TRUE(has(text, "5手の早詰を検出しました...\n\n")) << text;
        EXPECT_TRUE(has(text, "早詰\n" + line_text(*this, five) + " まで 5手")) << text;
        EXPECT_FALSE(has(text, line_text(*this, seven))) << text;
        EXPECT_EQ(move_limit, 7);
        EXPECT_EQ(ndp_root->sibling, 0u);
        const size_t found = console.find("5手の早詰を検出しました");
        const size_t check = console.find(five_first ? "3手以下の早詰の有無を確認します" : "早詰の有無を確認します");
        ASSERT_NE(found, std::string::npos);
        ASSERT_NE(check, std::string::npos);
        EXPECT_EQ(found < check, five_first) << console;
    }
}

// ---- cooks ----

// Another first move that mates as well is a cook; /E NSAM skips the cook search.
TEST_F(GameTest, SecondFirstMoveIsACook) {
    for (uint8_t nsam : {0, 0xff}) {
        SCOPED_TRACE(nsam);
        if (nsam) {
            TearDown();
            positions.clear();
            SetUp();
        }
        prepare(3, {}, {{PC_KI, 2}, {PC_GI, 1}});
        no_cook_search = nsam;
        const Path a = {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)};
        const Path b = {drop(PC_GI, 62), mv(PC_OU, 51, 52), drop(PC_KI, 53)};
        for (const Path* p : {&a, &b}) {
            moves({}, {(*p)[0]});
            moves({(*p)[0]}, {(*p)[1]});
            mate({(*p)[0], (*p)[1]}, (*p)[2]);
        }
        const std::string text = solve();
        const bool cook_found = has(text, "余詰：1手目〔");
        EXPECT_EQ(cook_found, nsam == 0) << text;
        EXPECT_EQ(solution_count, nsam == 0 ? 2 : 1);
    }
}

// With /E XXD=2 an attacker move at the last ply that mates two plies later is a
// longer cook.
TEST_F(GameTest, LongerCookWithExtraDepth) {
    prepare(3, {}, {{PC_KI, 3}, {PC_GI, 1}});
    extra_cook_depth = 2;
    const Path top = {drop(PC_KI, 61), mv(PC_OU, 51, 41)};
    moves({}, {top[0]});
    moves({top[0]}, {top[1]});
    mate(top, drop(PC_KI, 42));
    const MOVE longer = drop(PC_GI, 32);
    moves(top, {longer});
    Path after_longer = top;
    after_longer.push_back(longer);
    moves(after_longer, {mv(PC_OU, 41, 42)});
    after_longer.push_back(mv(PC_OU, 41, 42));
    mate(after_longer, drop(PC_KI, 43));
    const std::string text = solve();
    Path cook_move = top;
    cook_move.push_back(longer);
    EXPECT_TRUE(has(text, "余詰：3手目〔" + std::string("32銀打") + "〕以下 5手\n")) << text;
    EXPECT_EQ(move_limit, 3);
}

// ---- variation short mates ----

// A defence that the main search proved at full length allows a quicker mate:
// the variation pass shortens it, and the longest defence alone is printed.
// The walk follows the lines of full length only, after a short mate of the
// whole problem too (announced as a mate in 9): the defence shortened by its
// new search is not walked (its new proof holds both mates at its first move).
TEST_F(GameTest, VariationShortMateIsRemoved) {
    for (int announced : {7, 9}) {
        SCOPED_TRACE(announced);
        if (announced != 7) {
            TearDown();
            positions.clear();
            SetUp();
        }
        prepare(announced, {}, {{PC_KI, 4}, {PC_GI, 2}});
        verbosity = 2;
        const Path main = {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_GI, 32), mv(PC_OU, 41, 42), drop(PC_KI, 53),
                           mv(PC_OU, 42, 43), drop(PC_KI, 44)};
        for (size_t k = 0; k + 1 < main.size(); ++k)
            moves(Path(main.begin(), main.begin() + static_cast<long>(k)), {main[k]});
        mate(Path(main.begin(), main.end() - 1), main.back());
        // The other defence: a 5-ply finish looked at first, a 3-ply one after it.
        const Path other = {main[0], mv(PC_OU, 51, 52)};
        moves({main[0]}, {other[1]});
        const Path quick = {drop(PC_GI, 63), mv(PC_OU, 52, 53), drop(PC_KI, 54)};
        const Path slow = {drop(PC_KI, 43), mv(PC_OU, 52, 62), drop(PC_GI, 72), mv(PC_OU, 62, 63), drop(PC_KI, 64)};
        for (const Path* p : {&quick, &slow}) {
            Path at = other;
            for (size_t k = 0; k + 1 < p->size(); ++k) {
                moves(at, {(*p)[k]});
                at.push_back((*p)[k]);
            }
            mate(at, p->back());
        }
        const std::string text = solve();
        EXPECT_EQ(has(text, "7手の早詰を検出しました..."), announced == 9) << text;
        EXPECT_TRUE(has(console, "検査深度 5 で変化早詰を除去します...")) << console;
        EXPECT_TRUE(has(console, "－: ")) << console;
        EXPECT_FALSE(has(console, "   3 ")) << console;
        EXPECT_EQ(solution_count, 1) << text;
        EXPECT_TRUE(has(text, line_text(*this, main) + " まで 7手")) << text;
        EXPECT_FALSE(has(text, "変化：")) << text;
    }
}

// ---- duals ----

// Mates that differ in the last move only: one line and a 最終手余詰 remark.
TEST_F(GameTest, LastMoveDual) {
    prepare(3, {{59, BB_HI | PC_HI}}, {{PC_KI, 2}});
    const Path top = {drop(PC_KI, 61), mv(PC_OU, 51, 41)};
    moves({}, {top[0]});
    moves({top[0]}, {top[1]});
    mate(top, drop(PC_KI, 42));
    mate(top, mv(PC_HI, 59, 49));
    const std::string text = solve();
    EXPECT_EQ(solution_count, 1);
    EXPECT_TRUE(has(text, "最終手余詰〔")) << text;
}

// A mate that leaves a piece in hand ranks after one that leaves none.
TEST_F(GameTest, LeftoverPieceRanksLast) {
    prepare(3, {{59, BB_HI | PC_HI}}, {{PC_KI, 2}});
    const Path top = {drop(PC_KI, 61), mv(PC_OU, 51, 41)};
    moves({}, {top[0]});
    moves({top[0]}, {top[1]});
    const MOVE by_rook = mv(PC_HI, 59, 49);
    const MOVE by_drop = drop(PC_KI, 42);
    mate(top, by_rook);
    mate(top, by_drop);
    const std::string text = solve();
    Path printed = top;
    printed.push_back(by_drop);
    EXPECT_TRUE(has(text, line_text(*this, printed) + " まで 3手\n")) << text;
    EXPECT_TRUE(has(text, "最終手余詰〔49飛<59〕")) << text;
    EXPECT_FALSE(has(text, "駒余り")) << text;
}

// A defender's promotion choice whose lines meet again: one line and a 成生 remark.
TEST_F(GameTest, DefenderPromotionChoice) {
    prepare(5, {{66, BB_YO | PC_GI}}, {{PC_KI, 3}});
    const Path top = {drop(PC_KI, 61)};
    moves({}, {top[0]});
    const MOVE promote = mv(PC_GI, 66, 77, MV_PROMOTE), stay = mv(PC_GI, 66, 77);
    moves(top, {promote, stay});
    Path p;
    for (const MOVE& m : {promote, stay}) {
        p = top;
        p.push_back(m);
        const MOVE take = mv(PC_KI, 61, 77, 0, (m.flag & MV_PROMOTE) ? PC_NG : PC_GI);
        moves(p, {take});
        p.push_back(take);
    }
    // Both captures reach the same position.
    moves(p, {mv(PC_OU, 51, 52)});
    p.push_back(mv(PC_OU, 51, 52));
    mate(p, drop(PC_KI, 53));
    const std::string text = solve();
    EXPECT_EQ(solution_count, 1) << text;
    EXPECT_TRUE(has(text, "非限定：2手目〔") && has(text, "〕成生\n")) << text;
}

// /X T prints the lines before the variation pass as well; the final listing is
// the same as without it.
TEST_F(GameTest, ListingBeforePruningLeavesTheListingAlone) {
    std::string plain, with_listing;
    for (uint8_t t : {0, 0xff}) {
        if (t) {
            TearDown();
            positions.clear();
            SetUp();
        }
        prepare(3, {{59, BB_HI | PC_HI}}, {{PC_KI, 3}});
        show_lines_before_pruning = t;
        const Path top = {drop(PC_KI, 61), mv(PC_OU, 51, 41)};
        moves({}, {top[0]});
        moves({top[0]}, {top[1]});
        mate(top, drop(PC_KI, 42));
        mate(top, drop(PC_KI, 32));
        (t ? with_listing : plain) = solve();
    }
    const std::string head = "早詰確認、変化手順除去前の詰手順を表示します...\n\n";
    ASSERT_TRUE(has(with_listing, head)) << with_listing;
    ASSERT_GE(with_listing.size(), plain.size());
    EXPECT_EQ(with_listing.substr(with_listing.size() - plain.size()), plain) << with_listing << "\n--\n" << plain;
}

}  // namespace
