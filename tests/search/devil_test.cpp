// df-pn search of the devil stipulations on hand-made game trees: exclusion of
// short lines, escapes, the repetition rules of E#/EO#, the selfmate logic of
// ES#, the drop-mate rule, revisits, trace mode, child keys and the driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "search/devil.h"
#include "search/dfpns_node.h"
#include "search/driver.h"
#include "support/fake_game.h"
#include "support/program_run.h"
#include "support/text_checks.h"

namespace {

using Path = FakeGame::Path;

// A verdict line of the node trace ends with its label.
bool has_label(const std::string& text, const char* label) { return has(text, std::string(" ") + label + "\n"); }

Path repeated(const Path& cycle, int times) {
    Path p;
    for (int i = 0; i < times; ++i) p.insert(p.end(), cycle.begin(), cycle.end());
    return p;
}

class DevilTest : public SearchFixture {
protected:
    FILE* trace = nullptr;

    void TearDown() override {
        if (trace) std::fclose(trace);
        trace = nullptr;
        output_file = nullptr;
        debug_flags = 0;
        SearchFixture::TearDown();
    }
    // Node traces into a scratch output file.
    void trace_nodes() {
        trace = std::tmpfile();
        ASSERT_NE(trace, nullptr);
        output_file = trace;
        debug_flags = 0x01;
    }
    std::string traced() {
        if (!trace) return "";
        std::fflush(trace);
        std::rewind(trace);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, trace)) > 0) s.append(buf, n);
        return s;
    }
    // The search as the roots run it, without the verification of a proven root
    // (which prunes the tree and empties the node tables).
    void search_root(void (*search)(NODE*)) {
        begin_root_search(ndp_root);
        search(ndp_root);
        run_phase = 0;
    }
};

// E#: the verdicts at the root and of its children, by the move limit.
TEST_F(DevilTest, MatesEscapesAndShortLines) {
    MOVE first = drop_move(PC_KI, 5, 2), second = drop_move(PC_KI, 4, 1), reply = board_move(PC_OU, 5, 1, 6, 1);
    MOVE late = drop_move(PC_KI, 6, 2), quiet = drop_move(PC_KI, 7, 1);
    // Both checks are answered by the same king step; the first line mates at ply 3.
    auto two_lines = [&](FakeGame& g, bool second_mates) {
        g.move_after({}, first);
        g.move_after({first}, reply);
        g.mate_after({first, reply}, late);
        g.move_after({}, second);
        g.move_after({second}, reply);
        if (second_mates) g.mate_after({second, reply}, quiet);
        else g.move_after({second, reply}, quiet);
    };
    struct Case {
        const char* name;
        int n;
        std::function<void(FakeGame&)> moves;
        bool proven, excluded;
        uint16_t rest_len;
        bool verified;         // handed to the verification, which prints the solutions
        uint16_t first_child;  // status of the root's child by the first move (0: not checked)
        const char* label;
    } cases[] = {
        {"mate at the limit", 1, [&](FakeGame& g) { g.mate_after({}, first); }, true, false, 1, true, NS_MATE, "詰"},
        {"mate before the limit", 3, [&](FakeGame& g) { g.mate_after({}, first); }, true, true, 1, false,
         NS_SHORT_MATE, "早詰"},
        {"no check", 1, [](FakeGame&) {}, false, false, 0, false, 0, "逃れ（王手なし）"},
        // Every line must mate: the second check's line reaches the limit unmated.
        {"one line fails", 3, [&](FakeGame& g) { two_lines(g, false); }, false, false, 3, false, 0,
         "疑似逃れ（手数不足）"},
        {"every line mates", 3, [&](FakeGame& g) { two_lines(g, true); }, true, false, 3, true, 0, "詰"},
    };
    for (const Case& c : cases) {
        restart();
        standard_board(3);
        prepare(STIP_DEVIL, c.n);
        trace_nodes();
        c.moves(game);
        solve_hi_devil(ndp_root);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(node_proven(ndp_root), c.proven);
        EXPECT_EQ(node_disproven(ndp_root), !c.proven);
        EXPECT_EQ((ndp_root->status & NS_EXCLUDED) != 0, c.excluded);
        EXPECT_EQ(ndp_root->rest_len, c.rest_len);
        EXPECT_EQ(solution_count > 0, c.verified);
        if (!c.verified) {
            EXPECT_NE(ndp_root->status & NS_HI_HASHED, 0);  // stored on leaving
        }
        if (c.first_child) {
            NODE* child = child_by_move(ndp_root, first);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->status & ~NS_TABLE_BITS, c.first_child);
        }
        EXPECT_TRUE(has_label(traced(), c.label)) << traced();
        EXPECT_EQ(run_phase, 0);
    }
}

// A pawn may not drop to mate unless the rules allow it, neither when the mate
// is met first nor when it is found in the table through another move order.
TEST_F(DevilTest, DropMateRule) {
    struct Case {
        uint32_t scond;
        bool transposed, proven;
        const char* label;
    } cases[] = {
        {0, false, false, "失敗詰（非条件適合詰）"},
        {SC_DROP_MATE_OK, false, true, "詰"},
        {0, true, false, "非合法手（反則詰2）"},
    };
    for (const Case& c : cases) {
        restart();
        set_attr(PC_FU, B_PA_NO_DROP_MATE);
        game.put(BB_YO, PC_OU, 5, 1);
        game.put(BB_HI, PC_FU, 3, 7);
        game.root.hi_hand[PC_FU] = 1;
        scond_flags = c.scond;
        if (!c.transposed) {
            prepare(STIP_DEVIL, 1);
            trace_nodes();
            game.mate_after({}, drop_move(PC_FU, 5, 2));
        } else {
            // Drop on 45 then push 37-36, or push first and drop last: the same
            // mate at ply 3. The first order is searched first and stores it.
            prepare(STIP_DEVIL, 3);
            trace_nodes();
            MOVE drop = drop_move(PC_FU, 4, 5), push = board_move(PC_FU, 3, 7, 3, 6);
            MOVE king = board_move(PC_OU, 5, 1, 6, 1);
            game.move_after({}, push);
            game.move_after({}, drop);
            game.move_after({drop}, king);
            game.move_after({push}, king);
            game.mate_after({drop, king}, push);
            game.mate_after({push, king}, drop);
        }
        solve_hi_devil(ndp_root);
        SCOPED_TRACE(c.label);
        EXPECT_EQ(node_proven(ndp_root), c.proven);
        EXPECT_TRUE(has_label(traced(), c.label)) << traced();
    }
}

// E#13 and EO#13 on a four-ply cycle: the rook shuttles 28-21 with check, the
// silver 41-42; at the end of each cycle the king may step aside instead, and
// then a gold drop mates. The third return to the root position at ply 12
// meets the limit 2 outside a run of defender checks.
TEST_F(DevilTest, RepetitionLimit) {
    const MOVE a = board_move(PC_HI, 2, 8, 2, 1), b = board_move(PC_GI, 4, 1, 4, 2);
    const MOVE c = board_move(PC_HI, 2, 1, 2, 8), d = board_move(PC_GI, 4, 2, 4, 1);
    const MOVE aside = board_move(PC_OU, 5, 1, 6, 1), mate = drop_move(PC_KI, 6, 2);
    const Path cycle = {a, b, c, d};
    enum Outcome { held, escaped, searched, removed };
    struct Case {
        const char* name;
        uint32_t stip;
        int limit;
        bool defender_checks;
        bool proven;
        Outcome at_twelve;
        const char* label;
    } cases[] = {
        {"EO# holds", STIP_OLDDEVIL, 2, false, true, held, "保留（同一局面ｎ回目）"},
        {"E# with L2 escapes", STIP_DEVIL, 2, false, false, escaped, "逃れ（同一局面ｎ回目）"},
        {"E# without a limit", STIP_DEVIL, 0x7fffffff, false, false, searched, nullptr},
        {"in a run of checks", STIP_DEVIL, 2, true, true, removed, "非合法手（連続王手同一局面ｎ回目）"},
    };
    for (const Case& k : cases) {
        restart();
        game.put(BB_HI, PC_HI, 2, 8);
        game.put(BB_YO, PC_GI, 4, 1);
        standard_board();
        game.move_after({}, a);
        game.move_after({a}, b);
        game.move_after({a, b}, c);
        game.move_after({a, b, c}, d);
        game.move_after({a, b, c}, aside);
        game.mate_after({a, b, c, aside}, mate);
        if (k.defender_checks) {
            game.at({}).chk = CHK_HI_CHECKED;
            game.at({a, b}).chk = CHK_HI_CHECKED;
        }
        prepare(k.stip, 13);
        devil_repeat_limit = k.limit;
        trace_nodes();
        search_root(search_hi_devil);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(node_proven(ndp_root), k.proven);
        if (k.proven) {
            EXPECT_EQ(ndp_root->rest_len, 13);
        }
        NODE* twelve = tree_node(repeated(cycle, 3));
        switch (k.at_twelve) {
            case held:
                ASSERT_NE(twelve, nullptr);
                EXPECT_TRUE(node_set_aside(twelve));
                EXPECT_EQ(twelve->status & ~NS_TABLE_BITS, NS_HOLD);
                EXPECT_EQ(twelve->rep_count, 3);
                break;
            case escaped:
                ASSERT_NE(twelve, nullptr);
                EXPECT_EQ(twelve->status, NS_ESCAPE | NS_LOOP);  // unstored
                break;
            case searched:
                ASSERT_NE(twelve, nullptr);
                EXPECT_TRUE(node_disproven(twelve));
                EXPECT_NE(twelve->next, 0u);
                break;
            case removed:
                EXPECT_EQ(twelve, nullptr);
                break;
        }
        if (k.label) {
            EXPECT_TRUE(has_label(traced(), k.label)) << traced();
        }
        if (k.limit == 0x7fffffff) {
            // Nothing is marked for repetition anywhere in the tree.
            std::function<void(const NODE*)> walk = [&](const NODE* n) {
                EXPECT_EQ(n->status & NS_LOOP, 0);
                EXPECT_EQ(n->rep_count, 0);
                for (const NODE* x = node_at(n->next); x; x = node_at(x->sibling)) walk(x);
            };
            walk(ndp_root);
        }
    }
}

// ES#: the attacker checks, every defence must mate the attacker by the limit,
// and an attacker move that mates the defender is the defender's escape. A root
// whose every line ends early is not post-processed, whichever side starts.
TEST_F(DevilTest, Selfmates) {
    const MOVE quiet = board_move(PC_GI, 3, 3, 3, 4), mates = drop_move(PC_KI, 5, 2);
    const MOVE defence = drop_move(PC_HI, 9, 8), other = board_move(PC_OU, 5, 1, 6, 1);
    struct Case {
        const char* name;
        int n;
        bool defender_first, attacker_mates, other_defence;
        bool proven, excluded;
        uint16_t rest_len;
        int solutions;
        const char* label;
    } cases[] = {
        {"defence mates at the limit", 2, false, false, false, true, false, 2, 1, "詰"},
        {"defence mates early", 4, false, false, false, true, true, 2, 0, "早詰"},
        {"attacker mates the defender", 2, false, true, false, false, false, 1, 0, "逃れ（受方玉詰）"},
        {"a defence that does not mate", 2, false, false, true, false, false, 2, 0, "疑似逃れ（手数不足）"},
        // The defender's node never marks itself short, so the root's length decides.
        {"defender first, mates early", 3, true, false, false, true, false, 1, 0, "早詰"},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_HI, PC_OU, 9, 9);
        game.put(BB_HI, PC_GI, 3, 3);
        standard_board();
        prepare(STIP_DEVILSELF, c.n, c.defender_first);
        trace_nodes();
        if (c.defender_first) {
            game.mate_after({}, defence);
        } else {
            game.move_after({}, quiet);
            game.mate_after({quiet}, defence);
            if (c.other_defence) game.move_after({quiet}, other);
            if (c.attacker_mates) game.mate_after({}, mates);
        }
        (c.defender_first ? solve_yo_devil_self : solve_hi_devil_self)(ndp_root);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(node_proven(ndp_root), c.proven);
        EXPECT_EQ(node_disproven(ndp_root), !c.proven);
        EXPECT_EQ((ndp_root->status & NS_EXCLUDED) != 0, c.excluded);
        EXPECT_EQ(ndp_root->rest_len, c.rest_len);
        EXPECT_EQ(solution_count, c.solutions);
        EXPECT_TRUE(has_label(traced(), c.label)) << traced();
        if (c.attacker_mates) {
            NODE* escape = child_by_move(ndp_root, mates);
            ASSERT_NE(escape, nullptr);
            EXPECT_EQ(escape->status & ~NS_TABLE_BITS, NS_ESCAPE);
            EXPECT_NE(escape->status & NS_YO_HASHED, 0);
        }
    }
}

// Checks that bring a position back for the third time in one run of checks
// are refused: removed below the limit; at the limit E# keeps the child set
// aside, and the attacker's node without another check escapes. From the root
// on the defender moves first, so the attacker's repetition comes first.
TEST_F(DevilTest, PerpetualCheck) {
    const MOVE a = board_move(PC_HI, 2, 8, 2, 1), b = board_move(PC_GI, 4, 1, 4, 2);
    const MOVE c = board_move(PC_HI, 2, 1, 2, 8), d = board_move(PC_GI, 4, 2, 4, 1);
    const Path cycle = {b, c, d, a};
    struct Case {
        const char* name;
        uint32_t stip;
        int n;
        bool kept, proven;
    } cases[] = {
        {"E# below the limit", STIP_DEVIL, 14, false, false},
        {"E# at the limit", STIP_DEVIL, 12, true, false},
        // The attacker left without a move ends an ES# line: proven, but early.
        {"ES#", STIP_DEVILSELF, 13, false, true},
    };
    for (const Case& k : cases) {
        restart();
        game.put(BB_HI, PC_HI, 2, 1);
        game.put(BB_YO, PC_GI, 4, 1);
        standard_board();
        game.root.phase_flags |= PF_YO_TO_MOVE;
        game.at({}).chk = CHK_YO_CHECKED;
        game.move_after({}, b);
        game.move_after({b}, c);
        game.move_after({b, c}, d);
        game.move_after({b, c, d}, a);
        prepare(k.stip, k.n, true);
        devil_repeat_limit = 2;
        trace_nodes();
        (k.stip == STIP_DEVIL ? solve_yo_devil : solve_yo_devil_self)(ndp_root);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(node_proven(ndp_root), k.proven);
        EXPECT_EQ(solution_count, 0);
        const Path line = repeated(cycle, 3);
        NODE* twelve = tree_node(line);
        if (k.kept) {
            ASSERT_NE(twelve, nullptr);
            EXPECT_TRUE(node_set_aside(twelve));
            EXPECT_EQ(twelve->status, NS_NULL | NS_LOOP);
        } else {
            EXPECT_EQ(twelve, nullptr);
        }
        EXPECT_NE(tree_node(Path(line.begin(), line.end() - 1)), nullptr);
        EXPECT_TRUE(has_label(traced(), "非合法手（連続王手同一局面ｎ回目）")) << traced();
        if (k.stip == STIP_DEVIL) {
            EXPECT_TRUE(has_label(traced(), "逃れ（王手なし）")) << traced();
        }
    }
}

// A node entered again with its children already generated finds its position
// rebuilt with no count of children; it must count them rather than escape.
TEST_F(DevilTest, RevisitedNodeCountsItsChildren) {
    struct Case {
        const char* name;
        uint32_t stip;
        bool defender_first;
        void (*search)(NODE*);
    } cases[] = {
        {"E# attacker node", STIP_DEVIL, false, search_hi_devil},
        {"ES# defender node", STIP_DEVILSELF, true, search_yo_devil_self},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_HI, PC_OU, 9, 9);
        game.put(BB_HI, PC_GI, 3, 3);
        standard_board();
        Path line = {board_move(PC_GI, 3, 3, 4, 2), board_move(PC_OU, 5, 1, 6, 1), drop_move(PC_KI, 6, 2)};
        if (c.defender_first) line = {board_move(PC_OU, 5, 1, 6, 1), board_move(PC_GI, 3, 3, 4, 2), drop_move(PC_HI, 9, 8)};
        prepare(c.stip, 3, c.defender_first);
        game.move_after({}, line[0]);
        game.move_after({line[0]}, line[1]);
        game.mate_after({line[0], line[1]}, line[2]);
        run_phase = 2;
        ndp_root->phase = 0;
        pn[0] = 1;  // the node returns at once on its proof threshold
        dn[0] = PN_INF;
        c.search(ndp_root);
        ASSERT_NE(ndp_root->next, 0u) << c.name;
        EXPECT_FALSE(node_proven(ndp_root) || node_disproven(ndp_root)) << c.name;
        stack[0]->child_count = 0;
        pn[0] = PN_INF;
        c.search(ndp_root);
        EXPECT_TRUE(node_proven(ndp_root)) << c.name;
        EXPECT_EQ(ndp_root->rest_len, 3) << c.name;
    }
}

// Trace mode: every child is walked once, the nodes at the trace ply are cut
// as escapes, and no result is post-processed.
TEST_F(DevilTest, TraceModeWalksEveryChild) {
    standard_board(2);
    MOVE x = drop_move(PC_KI, 5, 2), y = drop_move(PC_KI, 4, 1);
    MOVE k1 = board_move(PC_OU, 5, 1, 6, 1), k2 = board_move(PC_OU, 5, 1, 6, 2);
    game.move_after({}, x);
    game.move_after({}, y);
    game.move_after({x}, k1);
    game.move_after({y}, k2);
    game.mate_after({x, k1}, drop_move(PC_KI, 7, 1));
    prepare(STIP_DEVIL, 3);
    trace = std::tmpfile();
    output_file = trace;
    trace_level = 2;
    solve_hi_devil(ndp_root);
    for (const Path& p : {Path{x, k1}, Path{y, k2}}) {
        NODE* cut = tree_node(p);
        ASSERT_NE(cut, nullptr);
        EXPECT_TRUE(node_disproven(cut));
        EXPECT_EQ(cut->status & ~NS_TABLE_BITS, NS_ESCAPE);
        EXPECT_EQ(cut->next, 0u);  // nothing below the trace ply is generated
    }
    EXPECT_EQ(solution_count, 0);
    std::string t = traced();
    EXPECT_TRUE(has(t, " 1: ")) << t;
    EXPECT_TRUE(has(t, "   2: ")) << t;
}

// All-in-Shogi: the attacker drops a gold from the defender's hand. The child
// is the defender's position with the gold on the board and must be keyed so.
TEST_F(DevilTest, OtherSidesMoveIsKeyedByItsOwner) {
    static PHASE built{};
    struct Gen {
        static void hi(NODE* ndp, PHASE* php) {
            MOVE m = drop_move(PC_KI, 5, 2);
            m.flag = MV_OTHER_SIDE;
            NODE* c = alloc_node();
            PHASE* cp = phase_at(c->phase);
            begin_child_phase(cp, php);
            --cp->yo_hand[PC_KI];
            cp->board[m.to] = BB_YO | PC_KI;
            finish_child_phase(cp, m, Derivation::HiMove, NOP);
            built = *cp;
            ++php->child_count;
            push_child(ndp, c);
            c->depth = cp->depth;
        }
    };
    standard_board();
    game.root.yo_hand[PC_KI] = 1;
    prepare(STIP_DEVIL, 1);
    fcond_flags = FC_ALL_IN_SHOGI;
    dispatch.op_gen_hi_moves = Gen::hi;
    solve_hi_devil(ndp_root);
    NODE* c = node_at(ndp_root->next);
    ASSERT_NE(c, nullptr);
    hash_position(&built);
    EXPECT_EQ(c->board_key, built.board_key);
    EXPECT_EQ(c->hand_key, built.hand_key);
}

// EOS#10 with the limit 1 on a line that comes back to the root position at
// ply 8, where the attacker's only move repeats a position for the third time
// and is refused: that node is proven with no move, short of the limit, and
// its defender parent reopens it as a repetition. Searched again it must end;
// the whole tree is short and the root excluded.
TEST_F(DevilTest, ReopenedShortChildIsSearchedAgain) {
    game.put(BB_HI, PC_OU, 9, 9);
    game.put(BB_HI, PC_GI, 3, 3);
    game.put(BB_YO, PC_OU, 5, 1);
    const MOVE a = board_move(PC_GI, 3, 3, 4, 2), a2 = board_move(PC_GI, 5, 3, 4, 2);
    const MOVE c = board_move(PC_GI, 4, 2, 5, 3), c2 = board_move(PC_GI, 4, 2, 3, 3);
    const MOVE b = board_move(PC_OU, 5, 1, 6, 1), d = board_move(PC_OU, 6, 1, 5, 1);
    const Path line = {a, b, c, d, a2, b, c2, d, a};
    for (size_t i = 0; i < line.size(); ++i) game.at(Path(line.begin(), line.begin() + i), true).moves = {line[i]};
    prepare(STIP_OLDDEVILSELF, 10);
    devil_repeat_limit = 1;
    ChildRun r = run_in_child([] {
        progress_next = 0x7fffffff;  // no key polls: a search that does not end meets the alarm
        alarm(10);
        solve_hi_devil_self(ndp_root);
        std::printf("[proven %d excluded %d]", node_proven(ndp_root), (ndp_root->status & NS_EXCLUDED) != 0);
    });
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(has(r.output, "[proven 1 excluded 1]")) << r.output;
}

// The driver picks the devil root by stipulation and by the side that moves
// first; each problem here mates exactly at its move count from that side.
TEST_F(DevilTest, DriverRunsTheDevilRoots) {
    const MOVE mate = drop_move(PC_KI, 5, 2), step = board_move(PC_OU, 5, 1, 6, 1);
    const MOVE check = board_move(PC_GI, 3, 3, 4, 2), self_mate = drop_move(PC_HI, 9, 8);
    struct Case {
        uint32_t stip;
        int n;
        bool defender_first;
        Path before;
        MOVE last;
    } cases[] = {
        {STIP_DEVIL, 1, false, {}, mate},
        {STIP_OLDDEVIL, 2, true, {step}, drop_move(PC_KI, 6, 2)},
        {STIP_DEVILSELF, 2, false, {check}, self_mate},
        {STIP_OLDDEVILSELF, 1, true, {}, self_mate},
    };
    for (const Case& c : cases) {
        restart();
        game.put(BB_HI, PC_OU, 9, 9);
        game.put(BB_HI, PC_GI, 3, 3);
        standard_board();
        prepare(c.stip, c.n, c.defender_first);
        for (size_t i = 0; i < c.before.size(); ++i)
            game.move_after(Path(c.before.begin(), c.before.begin() + i), c.before[i]);
        game.mate_after(c.before, c.last);
        ChildRun r = run_in_child([] { run_search(); });
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(has(r.output, "検出解数：1  ")) << std::hex << c.stip << "\n" << r.output;
    }
}

// End to end on small devil problems.
TEST(DevilSolve, Verdicts) {
    struct Case {
        const char* file;
        std::vector<std::string> present, absent;
    } cases[] = {
        // The root and its four checks, every one a mate.
        {"devil_mate1.txt", {"22金打 まで 1手", "展開局面数：5  検出解数：1  検討完了\n"}, {"不詰"}},
        {"devil_short3.txt", {"不詰\n\n", "検出解数：0  検討完了\n"}, {"まで"}},
        // The check that fails reaches the move limit unmated.
        {"devil_escape1.txt", {"不詰（手数不足）\n\n", "検出解数：0  検討完了\n"}, {"まで"}},
    };
    for (const Case& c : cases) {
        PtyResult r = run_zorp({problem_file(c.file)});
        std::string out = lf_text(r.output);
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << out;
        EXPECT_TRUE(r.mode_restored);
        expect_parts(out, c.present, c.absent);
    }
}

}  // namespace
