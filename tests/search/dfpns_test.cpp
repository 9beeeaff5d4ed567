// df-pn search of # and S# on hand-made game trees: verdicts, lengths, the
// repetition rules, the drop-mate rule, the selfmate logic, the filters and the
// move classes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "moves/dispatch.h"
#include "moves/line_rules.h"
#include "moves/replay.h"
#include "search/dfpns.h"
#include "support/fake_game.h"
#include "support/piece_fixture.h"

namespace {

using Path = FakeGame::Path;

class DfpnTest : public SearchFixture {};

TEST_F(DfpnTest, MateInOneProvesTheRoot) {
    standard_board();
    prepare(STIP_MATE, 1);
    MOVE mate = drop_move(PC_KI, 5, 2), check = drop_move(PC_KI, 4, 1);
    game.mate_after({}, mate);
    game.move_after({}, check);
    solve_hi_direct(ndp_root);
    EXPECT_TRUE(node_proven(ndp_root));
    EXPECT_EQ(ndp_root->rest_len, 1);
    EXPECT_EQ(solution_count, 1);  // handed to the verification
    EXPECT_EQ(child_by_move(ndp_root, mate)->status & NS_MATE, NS_MATE);
    // The escape (no moves left after the check) is not on a solution line, so the
    // verification of the proven root prunes it away.
    EXPECT_EQ(child_by_move(ndp_root, check), nullptr);
    EXPECT_EQ(run_phase, 0);
}

// The guidance starts once a main search has counted its plain positions (a
// resumed search brings its count along) and stays on.
TEST_F(DfpnTest, GuidanceAfterThePlainPositions) {
    for (int counted : {0, static_cast<int>(UNGUIDED_POSITIONS)}) {
        restart();
        standard_board();
        prepare(STIP_MATE, 1);
        game.mate_after({}, drop_move(PC_KI, 5, 2));
        phase_count = counted;
        solve_hi_direct(ndp_root);
        EXPECT_TRUE(node_proven(ndp_root));
        EXPECT_EQ(search_guided, counted != 0) << counted;
    }
}

TEST_F(DfpnTest, NoCheckingMoveIsAnEscape) {
    standard_board();
    prepare(STIP_MATE, 1);
    solve_hi_direct(ndp_root);
    EXPECT_TRUE(node_disproven(ndp_root));
    EXPECT_EQ(ndp_root->status & NS_ESCAPE, NS_ESCAPE);
    EXPECT_EQ(ndp_root->rest_len, 0);
    EXPECT_EQ(solution_count, 0);
    EXPECT_EQ(phase_count, 1);  // the root counts even when nothing is generated
}

// Plain and guided (estimates, margins, solved transpositions) alike.
TEST_F(DfpnTest, MateInThreeAgainstEveryDefence) {
    for (bool guided : {false, true}) {
        SCOPED_TRACE(guided ? "guided" : "plain");
        restart();
        game.put(BB_HI, PC_GI, 3, 3);
        standard_board();
        prepare(STIP_MATE, 3);
        search_guided = guided;
        MOVE a = board_move(PC_GI, 3, 3, 4, 2), b = drop_move(PC_KI, 5, 2);
        MOVE k1 = board_move(PC_OU, 5, 1, 6, 1), k2 = board_move(PC_OU, 5, 1, 5, 2), k3 = board_move(PC_OU, 5, 1, 4, 1);
        game.move_after({}, b);
        game.move_after({b}, k3);  // after b the attacker has nothing
        game.move_after({}, a);
        game.move_after({a}, k1);
        game.move_after({a}, k2);
        game.mate_after({a, k1}, drop_move(PC_KI, 6, 2));
        game.mate_after({a, k2}, drop_move(PC_KI, 5, 3));
        solve_hi_direct(ndp_root);
        ASSERT_TRUE(node_proven(ndp_root));
        EXPECT_EQ(ndp_root->rest_len, 3);
        EXPECT_TRUE(node_proven(tree_node({a})));
        EXPECT_EQ(tree_node({a})->rest_len, 2);
    }
}

// A restricted drop may mate only where the rules allow it.
TEST_F(DfpnTest, DropMateRule) {
    struct Case {
        uint8_t pc;
        uint32_t scond;
        bool proven;
    } cases[] = {
        {PC_FU, 0, false},
        {PC_FU, SC_DROP_MATE_OK, true},
        {PC_FU, SC_DROP_MATE, true},
        {PC_KI, SC_DROP_MATE, false},
        {PC_KI, 0, true},
    };
    for (const Case& c : cases) {
        restart();
        set_attr(PC_FU, B_PA_NO_DROP_MATE);
        game.put(BB_YO, PC_OU, 5, 1);
        game.root.hi_hand[c.pc] = 1;
        prepare(STIP_MATE, 1);
        scond_flags = c.scond;
        game.mate_after({}, drop_move(c.pc, 5, 2));
        solve_hi_direct(ndp_root);
        EXPECT_EQ(node_proven(ndp_root), c.proven) << int(c.pc) << " " << c.scond;
    }
}

// A node searched on its own outside the tree (the variation pass searches a
// copy of a tree node) that ends in a pawn-drop mate at the count: set aside,
// and still the caller's, not handed back to the pool under it.
TEST_F(DfpnTest, ASearchedCopyEndingInAPawnDropMateStaysWithItsCaller) {
    set_attr(PC_FU, B_PA_NO_DROP_MATE);
    game.put(BB_YO, PC_OU, 5, 1);
    game.root.hi_hand[PC_FU] = 1;
    prepare(STIP_MATE, 1);
    const MOVE pawn = drop_move(PC_FU, 5, 2);
    game.mate_after({}, pawn);
    NODE* copy = bare_node();
    copy->depth = 1;
    copy->move = pawn;
    replay_node_move(copy);
    FakeGame::analyze(phase_stack[1]);
    copy->board_key = phase_stack[1]->board_key;
    copy->hand_key = phase_stack[1]->hand_key;
    pn_threshold[1] = dn_threshold[1] = PN_INF;
    search_yo_direct(copy);
    EXPECT_TRUE(node_set_aside(copy));
    EXPECT_EQ(copy->next, 0u);
    bool freed = false;
    for (uint32_t i = node_free; i; i = node_at(i)->next) freed |= node_at(i) == copy;
    EXPECT_FALSE(freed);
    EXPECT_EQ(ndp_root->next, 0u);
}

// The king steps aside and the drop on the square it left mates at once; a longer
// mate exists too. The root has no move, so no hold pattern may read one two
// plies up and set the short mate aside.
TEST_F(DfpnTest, DefenderFirstDropOnTheVacatedSquare) {
    game.put(BB_HI, PC_GI, 3, 3);
    standard_board();
    prepare(STIP_MATE, 4, true);
    MOVE k = board_move(PC_OU, 5, 1, 6, 1), x = board_move(PC_GI, 3, 3, 4, 2), k2 = board_move(PC_OU, 6, 1, 7, 1);
    game.move_after({}, k);
    game.mate_after({k}, drop_move(PC_KI, 5, 1));
    game.move_after({k}, x);
    game.move_after({k, x}, k2);
    game.mate_after({k, x, k2}, drop_move(PC_KI, 7, 2));
    solve_yo_direct(ndp_root);
    EXPECT_TRUE(node_proven(ndp_root));
    EXPECT_EQ(ndp_root->rest_len, 2);
}

// The line a, d, b, e returns to the root position; a played again repeats the
// position after ply 1. The defender's return is held by the four-ply rule and
// reopened when its node would be proven without it; the attacker's repetition is
// held by the path test (which finds the stored equal among the defender-to-move
// nodes) and reopened only when its node would be disproven without it.
TEST_F(DfpnTest, RepetitionsAreHeldAndReopened) {
    for (bool guided : {false, true}) {
        for (bool mate_at_four : {true, false}) {
            SCOPED_TRACE(guided ? "guided" : "plain");
            restart();
            game.put(BB_HI, PC_HI, 2, 8);
            game.put(BB_YO, PC_GI, 4, 1);
            standard_board();
            prepare(STIP_MATE, 5);
            MOVE a = board_move(PC_HI, 2, 8, 2, 1), b = board_move(PC_HI, 2, 1, 2, 8);
            MOVE d = board_move(PC_GI, 4, 1, 4, 2), e = board_move(PC_GI, 4, 2, 4, 1);
            Path four = {a, d, b, e};
            game.at({}, true).moves = {a};
            game.move_after({}, a);
            game.move_after({a}, d);
            game.move_after({a, d}, b);
            game.move_after({a, d, b}, e);
            game.at(four, true).moves = {a};
            if (mate_at_four) {
                MOVE m = drop_move(PC_KI, 5, 2);
                game.at(four, true).moves.push_back(m);
                Path mated = four;
                mated.push_back(m);
                game.at(mated).chk = CHK_YO_CHECKED;
                game.at(mated).mated = true;
            }
            search_guided = guided;
            solve_hi_direct(ndp_root);
            if (mate_at_four) {
                ASSERT_TRUE(node_proven(ndp_root));
                EXPECT_EQ(ndp_root->rest_len, 5);
                Path five = four;
                five.push_back(a);
                NODE* repeated = tree_node(five);
                ASSERT_NE(repeated, nullptr);
                EXPECT_EQ(repeated->status & NS_HOLD, NS_HOLD);
            } else {
                EXPECT_TRUE(node_disproven(ndp_root));
            }
        }
    }
}

// The defender gets back to the position of four plies up with the attacker two
// golds poorer: in the main search the defender's node is an escape, which rests
// on the line and so is not stored; in a re-search it is searched on.
TEST_F(DfpnTest, RepetitionWithLessInHand) {
    for (int phase : {2, 4}) {
        restart();
        game.put(BB_YO, PC_GI, 4, 1);
        standard_board(2);
        prepare(STIP_MATE, 5);
        Path line = {drop_move(PC_KI, 5, 2), board_move(PC_GI, 4, 1, 5, 2, PC_KI), drop_move(PC_KI, 4, 1),
                     board_move(PC_GI, 5, 2, 4, 1, PC_KI)};
        for (size_t i = 0; i < line.size(); ++i) game.move_after(Path(line.begin(), line.begin() + i), line[i]);
        if (phase == 2) {
            solve_hi_direct(ndp_root);
        } else {
            run_phase = 4;
            ndp_root->phase = 0;
            pn[0] = dn[0] = PN_INF;
            search_hi_direct(ndp_root);
        }
        EXPECT_TRUE(node_disproven(ndp_root));
        NODE* n = tree_node(Path(line.begin(), line.begin() + 3));
        ASSERT_NE(n, nullptr);
        if (phase == 2) {
            EXPECT_EQ(n->status, NS_ESCAPE);
            EXPECT_EQ(n->next, 0u);
        } else {
            EXPECT_NE(n->status & NS_ESCAPE, NS_ESCAPE);
            EXPECT_NE(tree_node(line), nullptr);
        }
    }
}

// S#2: the attacker's mate of the defender is no way out; a defence that mates
// the attacker proves, any other defence at the last ply refutes.
TEST_F(DfpnTest, Selfmate) {
    struct Case {
        bool quiet_defence;
        bool proven;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        restart();
        game.put(BB_HI, PC_OU, 9, 9);
        game.put(BB_HI, PC_GI, 3, 3);
        standard_board();
        prepare(STIP_SELFMATE, 2);
        MOVE mates = drop_move(PC_KI, 5, 2), quiet = board_move(PC_GI, 3, 3, 3, 4);
        MOVE defence = drop_move(PC_HI, 9, 8), other = board_move(PC_OU, 5, 1, 6, 1);
        game.mate_after({}, mates);
        game.at({}).moves.push_back(quiet);
        game.mate_after({quiet}, defence);
        if (c.quiet_defence) game.at({quiet}).moves.push_back(other);
        solve_hi_self(ndp_root);
        EXPECT_EQ(node_proven(ndp_root), c.proven) << c.quiet_defence;
        NODE* refused = child_by_move(ndp_root, mates);
        if (c.proven) {
            EXPECT_EQ(refused, nullptr);  // pruned by the verification of the proven root
        } else {
            ASSERT_NE(refused, nullptr);
            EXPECT_TRUE(node_disproven(refused));
        }
        if (c.proven) {
            EXPECT_EQ(ndp_root->rest_len, 2);
            EXPECT_EQ(child_by_move(tree_node({quiet}), defence)->status & NS_MATE, NS_MATE);
        }
    }
}

// Selfmate: the attacker's repetition a at ply 5 is held by the path test; with it
// set aside the attacker's node has nothing left, so the held child is reopened
// and its defence that mates the attacker proves the line. (Under SO_YAS the
// defender's return to the root position is not held.)
TEST_F(DfpnTest, SelfmateReopensOnDisproof) {
    game.put(BB_HI, PC_OU, 9, 9);
    game.put(BB_HI, PC_HI, 2, 8);
    game.put(BB_YO, PC_GI, 4, 1);
    standard_board();
    prepare(STIP_SELFMATE, 6);
    search_opts = SO_YAS;
    MOVE a = board_move(PC_HI, 2, 8, 2, 1), b = board_move(PC_HI, 2, 1, 2, 8);
    MOVE d = board_move(PC_GI, 4, 1, 4, 2), e = board_move(PC_GI, 4, 2, 4, 1);
    MOVE defence = drop_move(PC_HI, 9, 8);
    Path four = {a, d, b, e};
    Path five = {a, d, b, e, a};
    Path six = {a, d, b, e, a, defence};
    game.at({}, true).moves = {a};
    game.at({a}).moves = {d};
    game.at({a, d}).moves = {b};
    game.at({a, d, b}).moves = {e};
    game.at(four, true).moves = {a};
    game.at(five, true).moves = {defence};
    game.at(six).chk = CHK_HI_CHECKED;
    game.at(six).mated = true;
    solve_hi_self(ndp_root);
    ASSERT_TRUE(node_proven(ndp_root));
    EXPECT_EQ(ndp_root->rest_len, 6);
}

// The filters on the children of one defender node.
TEST_F(DfpnTest, DefenderFilters) {
    struct Case {
        uint32_t scond, fcond;
        std::vector<int> kept;  // indices into the moves below
    } cases[] = {
        {SC_ABSTINENT, 0, {1, 2}},  // a quiet non-capture exists: captures go
        {SC_GREEDY, 0, {0}},        // a quiet capture exists: non-captures go
        {0, FC_MAXI, {2}},          // longest: 51-55
        {0, FC_MINI, {0, 1}},       // shortest: one step
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_HI, PC_GI, 5, 2);
        game.put(BB_YO, PC_KI, 6, 2);
        standard_board();
        prepare(STIP_MATE, 3, true);
        scond_flags = c.scond;
        fcond_flags = c.fcond;
        std::vector<MOVE> moves = {board_move(PC_OU, 5, 1, 5, 2, PC_GI), board_move(PC_KI, 6, 2, 6, 3),
                                   board_move(PC_OU, 5, 1, 5, 5)};
        game.at({}).moves = moves;
        PHASE* php = stack[0];
        php->child_count = 0;
        dispatch.op_gen_yo_moves(ndp_root, php);
        for (NODE* n = node_at(ndp_root->next); n; n = node_at(n->sibling)) n->move = phase_at(n->phase)->move;
        if (c.scond & SC_ABSTINENT) prune_yo_abstinent(ndp_root, php);
        if (c.scond & SC_GREEDY) prune_yo_greedy(ndp_root, php);
        if (c.fcond & FC_MAXI) prune_yo_maxi(ndp_root, php);
        if (c.fcond & FC_MINI) prune_yo_mini(ndp_root, php);
        std::vector<int> kept;
        for (size_t i = 0; i < moves.size(); ++i)
            if (child_by_move(ndp_root, moves[i])) kept.push_back(static_cast<int>(i));
        EXPECT_EQ(kept, c.kept) << c.scond << " " << c.fcond;
        EXPECT_EQ(php->child_count, c.kept.size());
    }
}

// Move classes on hand-set attack boards: the defender's king on 51, a defender
// gold on 61 attacking 52 and 62, an attacker silver on 53 attacking 52 and 42.
TEST_F(DfpnTest, MoveClasses) {
    set_attr(PC_OU, B_PA_ROYAL);
    prepare_attack_tables();
    auto set = [](ATTACK_BOARD (&tbl)[PC_COUNT][BOARD_SIZE], int pc, int file, int rank,
                  std::vector<std::pair<int, int>> squares) {
        ATTACK_BOARD& b = tbl[pc][square_index(file, rank)];
        b = {0, 0};
        for (auto [f, r] : squares) board_add(b, square_index(f, r));
    };
    set(yo_attack_tbl, PC_OU, 5, 1, {{4, 1}, {6, 1}, {4, 2}, {5, 2}, {6, 2}});
    set(yo_attack_tbl, PC_KI, 6, 1, {{5, 2}, {6, 2}, {7, 1}});
    set(hi_attack_tbl, PC_GI, 5, 3, {{5, 2}, {4, 2}, {6, 2}});
    set(hi_attack_tbl, PC_KI, 4, 2, {{4, 1}, {5, 1}});
    PHASE p = phase_template;
    p.board[square_index(5, 1)] = BB_YO | PC_OU;
    p.yo_ou_pos = static_cast<uint8_t>(square_index(5, 1));
    p.board[square_index(6, 1)] = BB_YO | PC_KI;
    p.board[square_index(5, 3)] = BB_HI | PC_GI;
    // The replies guessed for the child: 41 is the royal's only free square
    // (61 is its own gold's, 42, 52 and 62 the silver's) unless the gold on 42
    // takes it; one more where the checking gold can be taken.
    struct HiCase {
        MOVE m;
        int hi_class;
        uint32_t replies;
    } hi_cases[] = {
        {drop_move(PC_KI, 5, 2), 3, 3},  // king and gold, supported
        {drop_move(PC_KI, 4, 1), 5, 3},  // king only, unsupported (41 is taken by the king)
        {drop_move(PC_KI, 4, 2), 1, 2},  // king only, supported; covers 41
        {drop_move(PC_KI, 7, 1), 7, 3},  // gold only, unsupported
        {drop_move(PC_KI, 9, 9), 2, 2},  // free
    };
    for (const HiCase& c : hi_cases) {
        MOVE m = c.m;
        PHASE child = p;
        child.board[m.to] = BB_HI | PC_KI;
        classify_hi_move(&m, &child);
        EXPECT_EQ((m.flag & MV_CLASS_MASK) >> MV_CLASS_SHIFT, c.hi_class) << int(m.to);
        EXPECT_EQ(estimated_replies(m, &child), c.replies) << int(m.to);
    }
    struct Case {
        MOVE m;
        int hi_class;
    };
    Case yo_cases[] = {
        {board_move(PC_KI, 6, 1, 5, 3, PC_GI), 1},
        {board_move(PC_OU, 5, 1, 5, 2, PC_GI), 2},
        {board_move(PC_OU, 5, 1, 4, 1), 7},
        {drop_move(PC_FU, 6, 2), 5},  // beside the king, also the gold's, attacked
        {drop_move(PC_FU, 4, 1), 4},  // beside the king only, not attacked
        {drop_move(PC_FU, 4, 2), 9},  // beside the king only, attacked
        {drop_move(PC_FU, 7, 1), 6},  // away from the king, the gold's
        {drop_move(PC_FU, 9, 9), 8},  // away, nobody's
    };
    for (const Case& c : yo_cases) {
        MOVE m = c.m;
        classify_move(&m, &p);
        EXPECT_EQ((m.flag & MV_CLASS_MASK) >> MV_CLASS_SHIFT, c.hi_class) << int(m.to);
    }
}

// ---- in-sequence tables, escape tables, perpetual checks, drop trials ----

PHASE keyed(uint64_t board_key, uint32_t hand_key, int ply, uint8_t to = 0) {
    PHASE p = phase_template;
    p.board_key = board_key;
    p.hand_key = hand_key;
    p.depth = static_cast<uint16_t>(ply);
    p.move = drop_move(PC_KI, 5, 2);
    p.move.to = to;
    return p;
}

TEST_F(DfpnTest, InSequenceTable) {
    PHASE p = keyed(0x1234, 0x55, 3), retro = p, other_square = keyed(0x1234, 0x55, 3, 7);
    retro.phase_flags = PF_RETRO;
    EXPECT_EQ(find_hi_position(&p), 0);  // now on the line
    EXPECT_EQ(find_hi_position(&p), 1);
    EXPECT_EQ(find_yo_position(&p), 0);  // the other table
    EXPECT_EQ(find_hi_position(&retro), 0);
    EXPECT_EQ(find_hi_position(&other_square), 1);
    fcond_flags = FC_PWC;  // the last to-square is part of the position
    EXPECT_EQ(find_hi_position(&other_square), 0);
    EXPECT_NE(remove_hi_sph(&other_square), nullptr);
    fcond_flags = 0;
    EXPECT_NE(remove_hi_sph(&p), nullptr);
    EXPECT_NE(remove_hi_sph(&p), nullptr);  // the retraction's entry
    EXPECT_EQ(remove_hi_sph(&p), nullptr);
    EXPECT_EQ(find_hi_position(&p), 0);
}

// A restricted pawn enters the line by board moves, or, under the drop-mate
// conditions, by drops only.
TEST_F(DfpnTest, InSequenceTableAndRestrictedDrops) {
    struct Case {
        uint32_t scond;
        bool drop, added;
    } cases[] = {{0, true, false}, {0, false, true}, {SC_DROP_MATE, true, true}, {SC_SIMPLE_DROP_MATE, false, false}};
    set_attr(PC_FU, B_PA_NO_DROP_MATE);
    uint64_t key = 1;
    for (const Case& c : cases) {
        scond_flags = c.scond;
        PHASE p = keyed(++key, 7, 2);
        p.move = c.drop ? drop_move(PC_FU, 5, 2) : board_move(PC_FU, 5, 3, 5, 2);
        find_hi_position(&p);
        EXPECT_EQ(find_hi_position(&p), c.added ? 1 : 0) << c.scond << " " << c.drop;
    }
}

class EscapeTableTest : public DfpnTest {
protected:
    uint32_t heads[16] = {};
    void SetUp() override {
        DfpnTest::SetUp();
        std::memset(heads, 0, sizeof heads);
        mhe_buckets = heads;
        mhe_bucket_count = 16;
        mhe_free = alloc_hash_pos_block(10);
        mhe_entry_count = 10;
        mhe_requested = 0xff;  // fixed size: reuse instead of growth
        search_opts = SO_MHE | SO_MHE_STORE;
        move_limit = 5;
    }
    void TearDown() override {
        mhe_buckets = nullptr;
        mhe_bucket_count = mhe_entry_count = 0;
        mhe_requested = 0;
        DfpnTest::TearDown();
    }
};

TEST_F(EscapeTableTest, StoredEscapesAnswerWithEnoughMovesLeft) {
    PHASE stored = keyed(0xabc, 1, 2);
    store_hi_escape(&stored);  // 3 moves left
    PHASE three_left = keyed(0xabc, 1, 2), four_left = keyed(0xabc, 1, 1);
    EXPECT_EQ(find_hi_position(&three_left), 1);
    EXPECT_EQ(mhe_ref_hist[2], 1u);
    for (int i = 0; i < 300; ++i) find_hi_position(&three_left);
    EXPECT_EQ(mhe_ref_hist[255], 1u);  // the count stops at 255
    EXPECT_EQ(mhe_ref_hist[254], 0u);
    EXPECT_EQ(find_hi_position(&four_left), 0);
    EXPECT_EQ(find_hi_position(&four_left), 1);  // added to the line
    remove_hi_sph(&four_left);
    store_hi_escape(&four_left);  // raises the entry to 4 moves left
    EXPECT_EQ(find_hi_position(&four_left), 1);
}

TEST_F(EscapeTableTest, RecordingConditions) {
    struct Case {
        const char* name;
        int ply;
        uint16_t flag;
        uint32_t opts;
        bool stored;
    } cases[] = {
        {"plain", 2, 0, SO_MHE | SO_MHE_STORE, true},
        {"last attacker ply", 4, 0, SO_MHE | SO_MHE_STORE, false},
        {"on a solution", 2, MV_NO_ESCAPE, SO_MHE | SO_MHE_STORE, false},
        {"not storing", 2, 0, SO_MHE, false},
    };
    uint64_t key = 100;
    for (const Case& c : cases) {
        search_opts = c.opts;
        PHASE p = keyed(++key, 0, c.ply);
        p.move.flag = c.flag;
        record_hi_escape(&p);
        search_opts = SO_MHE;
        EXPECT_EQ(find_hi_position(&p), c.stored ? 1 : 0) << c.name;
    }
}

// Ten entries, the table full: the sweep frees the entries hit once that were
// stored with fewer moves left than the age limit.
TEST_F(EscapeTableTest, ReuseOfLittleUsedEntries) {
    struct Case {
        int age_limit;
        int hit;  // entries hit once more
        const char* message;
        int age_after;
    } cases[] = {
        {5, 5, "*** 5個の MHE テーブル（参照回数 1以下）を再使用します...", 4},
        {3, 0, "*** 10個の MHE テーブル（参照回数 1以下）を再使用します...", 3},  // a first sweep frees nothing
    };
    for (const Case& c : cases) {
        restart();
        escape_age_limit = static_cast<uint16_t>(c.age_limit);
        for (int i = 0; i < 10; ++i) {
            PHASE p = keyed(1000 + i, 0, 2);  // 3 moves left
            store_hi_escape(&p);
            if (i < c.hit) find_hi_position(&p);
        }
        PHASE extra = keyed(5000, 0, 1);
        ChildRun r = run_in_child([&] {
            store_hi_escape(&extra);
            printf("[age %d, free %d]", escape_age_limit, mhe_free != 0);
        });
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("[age " + std::to_string(c.age_after) + ", free 1]"), std::string::npos) << r.output;
    }
}

TEST_F(DfpnTest, PerpetualCheck) {
    prepare(STIP_MATE, 9);
    // Plies 0..4 of the line; the position at ply 5 repeats plies 3 and 1.
    for (int i = 0; i < 5; ++i) {
        *stack[i] = keyed(i % 2 ? 77 : 10 + i, 0, i);
        stack[i]->chk = CHK_YO_CHECKED;
        nodes[i] = ndp_root;
    }
    PHASE p = keyed(77, 0, 5);
    struct Case {
        int limit;
        bool broken;  // ply 3 without check ends the run of checks
        int perpetual;
    } cases[] = {{1, false, 1}, {2, false, 0}, {1, true, 0}};
    for (const Case& c : cases) {
        repetition_limit = c.limit;
        stack[3]->chk = c.broken ? 0 : CHK_YO_CHECKED;
        EXPECT_EQ(is_hi_perpetual_check(&p), c.perpetual) << c.limit << c.broken;
    }
    repetition_limit = 2;
    stack[3]->chk = CHK_YO_CHECKED;
    ndp_root->rep_count = 1;
    NODE* n = bare_node();
    EXPECT_EQ(count_hi_perpetual_check(&p, n), 0);
    EXPECT_EQ(n->rep_count, 2);
    ndp_root->rep_count = 2;
    EXPECT_EQ(count_hi_perpetual_check(&p, n), 1);
}

TEST_F(DfpnTest, DropTrial) {
    struct Case {
        const char* name;
        uint8_t chk;
        bool mated;
        uint32_t scond;
        int playable;
    } cases[] = {
        {"no check", 0, false, 0, 1},
        {"check", CHK_YO_CHECKED, false, 0, 1},
        {"pawn-drop mate", CHK_YO_CHECKED, true, 0, 0},
        {"pawn-drop mate allowed", CHK_YO_CHECKED, true, SC_DROP_MATE_OK, 1},
        {"own king in check", CHK_HI_CHECKED | CHK_YO_CHECKED, false, 0, 0},
    };
    for (const Case& c : cases) {
        restart();
        set_attr(PC_FU, B_PA_NO_DROP_MATE);
        standard_board();
        game.root.hi_hand[PC_FU] = 1;
        prepare(STIP_MATE, 3);
        scond_flags = c.scond;
        MOVE m = drop_move(PC_FU, 5, 2);
        game.at({m}).chk = c.chk;
        game.at({m}).mated = c.mated;
        EXPECT_EQ(test_hi_drop_mate(stack[0], &m), c.playable) << c.name;
        EXPECT_EQ(stack[0], phase_at(ndp_root->phase));
    }
}

// The attack tables come from the real move tables of the bound pieces: an
// equihopper's leap table is a board of landings, not a target list, so only
// its rays count.
class AttackTables : public PieceModel {
protected:
    DispatchTable saved{};
    void SetUp() override {
        PieceModel::SetUp();
        saved = dispatch;
        fcond_flags = 0;
    }
    void TearDown() override {
        dispatch = saved;
        undefine_fairy_piece(1);
        undefine_fairy_piece(2);
    }
    static ATTACK_BOARD expected(uint8_t** leaps, uint8_t** rays) {
        ATTACK_BOARD b{0, 0};
        for (const uint8_t* t = leaps ? *leaps : nullptr; t && *t != 0xff; ++t) board_add(b, *t);
        for (uint8_t** r = rays; r && *r; ++r)
            for (const uint8_t* t = *r; *t != 0xff; ++t) board_add(b, *t);
        return b;
    }
};

TEST_F(AttackTables, EveryKindFromItsTargetLists) {
    stderr_of([] {
        ASSERT_EQ(define("F1=EH"), 0);
        ASSERT_EQ(define("F2=KN"), 0);
    });
    init_dispatch();
    prepare_attack_tables();
    struct Case {
        int pc;
        bool leaper;
    } cases[] = {{PC_F1, false}, {PC_F2, true}, {PC_HI, false}, {PC_KE, true}};
    for (const Case& c : cases)
        for (int s : {0, 40, 80}) {
            for (int side = 0; side < 2; ++side) {
                const ATTACK_BOARD& got = (side == SIDE_HI ? hi_attack_tbl : yo_attack_tbl)[c.pc][s];
                ATTACK_BOARD want = expected(c.leaper ? &side_leap_tbl[side][c.pc][s] : nullptr,
                                             side_ride_tbl[side][c.pc][s]);
                EXPECT_EQ(got.low, want.low) << c.pc << " " << s << " " << side;
                EXPECT_EQ(got.high, want.high) << c.pc << " " << s << " " << side;
            }
        }
}

// The boards of a child read off its parent's are those built on the child,
// for board moves, captures, promotions, royal moves and drops of either side;
// a neutral piece on the board sends every child to the whole build.
TEST_F(AttackTables, ChildBoardsReadOffTheParent) {
    init_dispatch();
    prepare_attack_tables();
    const uint8_t codes[] = {PC_FU, PC_KY, PC_KE, PC_GI, PC_KI, PC_KA, PC_HI,
                             PC_TO, PC_NY, PC_NK, PC_NG, PC_UM, PC_RY, PC_OU};
    std::mt19937 rng(20261220);
    int read_off = 0;
    for (int round = 0; round < 2000; ++round) {
        PHASE parent = phase_template;
        for (int s = 0; s < BOARD_SIZE; ++s)
            if (rng() % 100 < 35) {
                const uint8_t side = round % 50 == 0 && rng() % 20 == 0 ? BB_NEUTRAL : (rng() % 2 ? BB_HI : BB_YO);
                parent.board[s] = static_cast<uint8_t>(side | codes[rng() % 13]);
            }
        parent.hi_ou_pos = static_cast<uint8_t>(rng() % BOARD_SIZE);
        parent.yo_ou_pos = static_cast<uint8_t>(rng() % BOARD_SIZE);
        parent.board[parent.hi_ou_pos] = BB_HI | PC_OU;
        parent.board[parent.yo_ou_pos] = BB_YO | PC_OU;
        const uint8_t mover = rng() % 2 ? BB_HI : BB_YO;
        ChildAttackBoards boards(&parent, mover);
        for (int move = 0; move < 8; ++move) {
            PHASE child = parent;
            MOVE& m = child.move;
            m = MOVE{};
            m.via = m.reloc = NOP;
            m.cap = m.via_cap = NO_PIECE;
            m.to = static_cast<uint8_t>(rng() % BOARD_SIZE);
            if ((parent.board[m.to] & BB_NEUTRAL) == mover) continue;
            if (parent.board[m.to] == 0 && rng() % 3 == 0) {
                m.from = NOP;
                m.pc = codes[rng() % 7];
                child.board[m.to] = static_cast<uint8_t>(mover | m.pc);
            } else {
                std::vector<int> own;
                for (int s = 0; s < BOARD_SIZE; ++s)
                    if ((parent.board[s] & BB_NEUTRAL) == mover) own.push_back(s);
                m.from = static_cast<uint8_t>(own[rng() % own.size()]);
                m.pc = parent.board[m.from] & BB_PC;
                if (parent.board[m.to]) m.cap = parent.board[m.to] & BB_PC;
                const bool promoted = rng() % 4 == 0 && m.pc != PC_OU;
                if (promoted) m.flag |= MV_PROMOTE;
                child.board[m.to] = promoted ? static_cast<uint8_t>(mover | codes[7 + rng() % 6]) : parent.board[m.from];
                child.board[m.from] = 0;
                if (m.pc == PC_OU) (mover == BB_HI ? child.hi_ou_pos : child.yo_ou_pos) = m.to;
            }
            boards.build(&child);
            const ATTACK_BOARD got[4] = {hi_attacks, yo_attacks, hi_king_zone, yo_king_zone};
            build_attack_boards(&child);
            const ATTACK_BOARD want[4] = {hi_attacks, yo_attacks, hi_king_zone, yo_king_zone};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(got[i].low, want[i].low) << round << " " << move << " " << i;
                EXPECT_EQ(got[i].high, want[i].high) << round << " " << move << " " << i;
            }
            ++read_off;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(read_off, 10000);
}

}  // namespace
