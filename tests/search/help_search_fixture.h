// The exhaustive searches on hand-made game trees (fake_game.h) with the real
// pieces bound, so that solutions print in real notation. The attacker's
// generator keeps checks only unless non_check_flag is set, and the defender's
// goes through the adder slots, as the real ones do.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "problem/notation.h"
#include "problem/pieces.h"
#include "search/driver.h"
#include "search/help_search.h"
#include "search/width_first.h"
#include "support/capture.h"
#include "support/fake_game.h"
#include "support/text_checks.h"

inline MOVE king_move(int from_file, int from_rank, int to_file, int to_rank) {
    return board_move(PC_OU, from_file, from_rank, to_file, to_rank);
}
inline MOVE gold_drop(int file, int rank) { return drop_move(PC_KI, file, rank); }

constexpr uint8_t YO_CHECK = CHK_YO_CHECKED;  // the attacker gave check
constexpr uint8_t HI_CHECK = CHK_HI_CHECKED;  // the defender gave check
constexpr uint8_t QUIET = 0;

class HelpSearchFixture : public SearchFixture {
protected:
    using Path = FakeGame::Path;
    static inline int gen_calls[64];      // generations per ply of the position
    static inline int final_drop_calls;   // generations of the last attacker drops only

    void SetUp() override {
        SearchFixture::SetUp();
        init_pieces();
        build_fairy_texts();
        init_phase_template();
        game.clear();
        for (int pc = 0; pc < HAND_SIZE; ++pc) game.root.yo_hand[pc] = 0;
        for (int& n : gen_calls) n = 0;
        final_drop_calls = 0;
        dispatch.op_analyze_position = analyze;
        dispatch.op_gen_hi_moves = gen_hi;
        dispatch.op_gen_hi_final_drops = gen_hi_drops;
        dispatch.op_gen_yo_moves = gen_yo;
        dispatch.op_gen_yo_final_drops = gen_yo;
        dispatch.op_add_yo_move = dispatch.op_add_yo_drop = add_yo;
        dispatch.op_add_yo_checking_move = dispatch.op_add_yo_checking_drop = add_yo_checking;
        dispatch.op_count_hi_mobile = nullptr;
        search_opts = SO_MHE_STORE | SO_MYE_STORE;
        hint_flags = 0;
        no_board_diagrams = 0xff;
        short_search_flag = 0;
        full_move_limit = 0;
        resume_requested = 0;
        non_check_flag = 0;
        dropmate_kinds[0] = PC_FU;
        dropmate_kinds[1] = dropmate_kinds[2] = 0xff;
        hmpc_fail_count = hmpc2_fail_count = hpc_fail_count = dsqc_fail_count = hhpc_fail_count = 0;
        yhpc_cut_count = ympc2_fail_count = 0;
    }
    void TearDown() override {
        search_opts = 0;
        hint_flags = 0;
        no_board_diagrams = 0;
        SearchFixture::TearDown();
    }

    void prepare_search(uint32_t stip, int n, bool defender_first = false) {
        prepare(stip, n, defender_first);
        analyze(phase_stack[0]);
        free_nodes_before = count_node_lists().free;
        free_phases_before = count_free_phases();
    }

    // H#3 with the defender king on 21 and three golds in hand: A 32金打 is met by
    // 11玉 (22金打 mates) or 12玉 (13金打 mates); B 22金打 31玉 has no mate; the
    // quiet Q 55金打 would lead to a mate but gives no check.
    const MOVE A = gold_drop(3, 2), B = gold_drop(2, 2), Q = gold_drop(5, 5);
    const MOVE a1 = king_move(2, 1, 1, 1), a2 = king_move(2, 1, 1, 2), b1 = king_move(2, 1, 3, 1);

    void helpmate_in_three() {
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = 3;
        prepare_search(STIP_HELPMATE, 3);
        add({}, A, YO_CHECK);
        add({}, B, YO_CHECK);
        add({}, Q, QUIET);
        add({A}, a1, QUIET);
        add({A}, a2, QUIET);
        add({A, a1}, gold_drop(2, 2), YO_CHECK, true);
        add({A, a1}, gold_drop(2, 3), YO_CHECK);
        add({A, a2}, gold_drop(1, 3), YO_CHECK, true);
        add({B}, b1, QUIET);
        add({B, b1}, gold_drop(4, 1), YO_CHECK);
        add({Q}, a1, QUIET);
        add({Q, a1}, gold_drop(2, 2), YO_CHECK, true);
    }

    // H#5 with the defender king on 21 and a gold on 42: the gold and the king go
    // to and fro until ply 5 brings the position of ply 1 again.
    void return_to_ply1() {
        game.put(BB_YO, PC_OU, 2, 1);
        game.put(BB_HI, PC_KI, 4, 2);
        prepare_search(STIP_HELPMATE, 5);
        const MOVE g1 = board_move(PC_KI, 4, 2, 3, 2), k1 = king_move(2, 1, 1, 1);
        const MOVE g2 = board_move(PC_KI, 3, 2, 3, 3), k2 = king_move(1, 1, 2, 1);
        const MOVE g3 = board_move(PC_KI, 3, 3, 3, 2);
        add({}, g1, YO_CHECK);
        add({g1}, k1, QUIET);
        add({g1, k1}, g2, YO_CHECK);
        add({g1, k1, g2}, k2, QUIET);
        add({g1, k1, g2, k2}, g3, YO_CHECK, true, false, true);  // the position of ply 1 again
    }

    // Ser-#3 with the defender king on 21 and three golds in hand: the check
    // sm1 32金打 mates at once, the check sc2 22金打 does not; the quiet sq1 55金打
    // and sq2 66金打 lead to the mate 22金打.
    const MOVE sm1 = gold_drop(3, 2), sc2 = gold_drop(2, 2), sq1 = gold_drop(5, 5), sq2 = gold_drop(6, 6);

    void series_mate_in_three(uint32_t hints) {
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = 3;
        prepare_search(STIP_SER, 3);
        hint_flags = hints;
        game.sides = "hhh";
        add({}, sm1, YO_CHECK, true);
        add({}, sc2, YO_CHECK);
        add({}, sq1, QUIET);
        add({sq1}, sq2, QUIET);
        add({sq1, sq2}, gold_drop(2, 2), YO_CHECK, true);
    }

    // SH#3 with the defender king on 21 and two golds in hand: the king's moves d1
    // 11玉 (mated at once by 22金打 when short_mate), d2 31玉 (a check on the
    // attacker) and d3 22玉, each followed by a second king move and a mate.
    const MOVE d1 = king_move(2, 1, 1, 1), d2 = king_move(2, 1, 3, 1), d3 = king_move(2, 1, 2, 2);

    void series_helpmate_in_three(bool short_mate) {
        game.put(BB_YO, PC_OU, 2, 1);
        game.root.hi_hand[PC_KI] = 2;
        prepare_search(STIP_SH, 3, true);
        game.sides = "yhh";
        add({}, d1, QUIET);
        add({}, d2, HI_CHECK);
        add({}, d3, QUIET);
        if (short_mate) add({d1}, gold_drop(2, 2), YO_CHECK, true);
        add({d3}, gold_drop(3, 3), YO_CHECK);
        game.sides = "yyh";
        const MOVE d1b = king_move(1, 1, 1, 2), d2b = king_move(3, 1, 4, 1), d3b = king_move(2, 2, 2, 3);
        add({d1}, d1b, QUIET);
        add({d1, d1b}, gold_drop(1, 3), YO_CHECK, true);
        add({d2}, d2b, QUIET);
        add({d2, d2b}, gold_drop(4, 2), YO_CHECK, true);
        add({d3}, d3b, QUIET);
        add({d3, d3b}, gold_drop(2, 4), YO_CHECK, true);
    }

    // A shortened search has put back the move limit of a search of n moves.
    static void expect_full_limit(int n) {
        EXPECT_EQ(move_limit, n);
        EXPECT_EQ(full_move_limit, 0);
        EXPECT_EQ(short_search_flag, 0);
    }

    // A move added to a tree with the check bits and the mate mark of its position.
    struct ChildMove {
        MOVE move;
        uint8_t chk;
        bool mated;
    };

    // SS#3 and SHS#3: two quiet attacker moves, then the defender's replies; ss and
    // shs are the solutions each prints.
    struct SeriesSelfCase {
        const char* name;
        std::vector<ChildMove> replies;
        size_t ss, shs;
    };
    static std::vector<SeriesSelfCase> series_self_cases() {
        const MOVE mate1 = king_move(2, 1, 1, 1), mate2 = king_move(2, 1, 1, 2);
        const MOVE check = king_move(2, 1, 3, 1), quiet = king_move(2, 1, 2, 2);
        return {
            {"all mate", {{mate1, HI_CHECK, true}, {mate2, HI_CHECK, true}}, 2, 2},
            {"a check escapes", {{mate1, HI_CHECK, true}, {check, HI_CHECK, false}}, 0, 1},
            {"a quiet move escapes", {{mate1, HI_CHECK, true}, {quiet, QUIET, false}}, 0, 1},
            {"no reply", {}, 0, 0},
        };
    }
    void series_self_tree(uint32_t stip, const SeriesSelfCase& c) {
        const MOVE q1 = gold_drop(5, 5), q2 = gold_drop(6, 6);
        game.put(BB_YO, PC_OU, 2, 1);
        game.put(BB_HI, PC_OU, 9, 9);
        game.root.hi_hand[PC_KI] = 2;
        prepare_search(stip, 3);
        game.sides = "hhy";
        add({}, q1, QUIET);
        add({q1}, q2, QUIET);
        for (const ChildMove& r : c.replies) add({q1, q2}, r.move, r.chk, r.mated);
    }

    // What root writes on the console.
    std::string run(int (*root)(NODE*)) {
        return capture_stdout([root] { root(ndp_root); });
    }

    // The printed solutions: each line with its closing text, cut after the count.
    static std::vector<std::string> solutions(const std::string& out) {
        std::vector<std::string> lines;
        for (const std::string& line : lines_of(out)) {
            size_t at = line.find("まで ");
            if (at != std::string::npos) {
                size_t count_end = line.find("手", at);
                lines.push_back(line.substr(0, count_end + std::string("手").size()));
            }
        }
        return lines;
    }
    // The last move and the closing text of each printed solution.
    static std::vector<std::string> solution_ends(const std::string& out) {
        std::vector<std::string> ends;
        for (const std::string& line : solutions(out)) {
            size_t at = line.find(" まで ");
            size_t move = line.rfind(' ', at - 1);
            ends.push_back(line.substr(move == std::string::npos ? 0 : move + 1));
        }
        return ends;
    }

    // Nothing of the search is left behind: no children, tables and pools as before.
    void expect_clean() {
        EXPECT_EQ(ndp_root->next, 0u);
        for (uint32_t head : hi_sph) EXPECT_EQ(head, 0u);
        for (uint32_t head : yo_sph) EXPECT_EQ(head, 0u);
        int stored = 0;
        for (uint32_t i = 0; i <= node_table_mask; ++i) stored += hi_hash[i] != 0 || yo_hash[i] != 0;
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(count_node_lists().free, free_nodes_before);
        EXPECT_EQ(count_free_phases(), free_phases_before);
    }

    // A move out of path's position into one with the check bits chk (and mated
    // or stalemated); ply_only: the new position's entry holds at its ply only.
    void add(const Path& path, const MOVE& m, uint8_t chk, bool mated = false, bool stalemated = false,
             bool ply_only = false) {
        game.at(path).moves.push_back(m);
        Path longer = path;
        longer.push_back(m);
        FakeGame::Pos& e = game.at(longer, ply_only);
        e.chk = chk;
        e.mated = mated;
        e.stalemated = stalemated;
    }

private:
    uint32_t free_nodes_before = 0, free_phases_before = 0;

    static uint32_t count_free_phases() {
        uint32_t n = 0;
        for (uint32_t i = phase_free; i; i = phase_at(i)->next) ++n;
        return n;
    }

    // The fake analysis, the royal squares and the attacker's piece count.
    static int analyze(PHASE* p) {
        FakeGame::analyze(p);
        p->hi_ou_pos = p->yo_ou_pos = NOP;
        hi_piece_count = 0;
        for (int sq = 0; sq < BOARD_SIZE; ++sq) {
            uint8_t b = p->board[sq];
            if ((b & BB_PC) == PC_OU) {
                if (b & BB_HI) p->hi_ou_pos = static_cast<uint8_t>(sq);
                if (b & BB_YO) p->yo_ou_pos = static_cast<uint8_t>(sq);
            } else if (b & BB_HI) {
                ++hi_piece_count;
            }
        }
        return 0;
    }
    // A listed move the side can play here: its piece in hand or on from.
    static bool playable(const PHASE* php, const MOVE& m, bool hi) {
        if (m.from == NOP) return (hi ? php->hi_hand : php->yo_hand)[m.pc] > 0;
        return (php->board[m.from] & BB_NEUTRAL) == (hi ? BB_HI : BB_YO);
    }
    static void gen_hi(NODE* ndp, PHASE* php) {
        ++gen_calls[php->depth];
        const FakeGame::Pos* e = FakeGame::current->find(php);
        if (!e) return;
        for (MOVE m : e->moves) {
            if (!playable(php, m, true)) continue;
            NODE* c = alloc_node();
            PHASE* cp = phase_at(c->phase);
            apply_hi_move_board(php, &m, cp);
            if (!(cp->chk & CHK_YO_CHECKED) && non_check_flag != 0xff) {
                free_phase(cp);
                c->phase = 0;
                free_node(c);
                continue;
            }
            ++php->child_count;
            push_child(ndp, c);
            c->depth = cp->depth;
        }
    }
    static void gen_hi_drops(NODE* ndp, PHASE* php) {
        ++final_drop_calls;
        gen_hi(ndp, php);
        for (NODE* c = node_at(ndp->next); c;) {
            NODE* following = node_at(c->sibling);
            if (phase_at(c->phase)->move.from != NOP) remove_child(c, ndp, php);
            c = following;
        }
    }
    static void gen_yo(NODE* ndp, PHASE* php) {
        ++gen_calls[php->depth];
        const FakeGame::Pos* e = FakeGame::current->find(php);
        if (!e) return;
        for (MOVE m : e->moves) {
            if (!playable(php, m, false)) continue;
            if (m.from == NOP) dispatch.op_add_yo_drop(ndp, php, &m);
            else dispatch.op_add_yo_move(ndp, php, &m);
        }
    }
    static NODE* make_yo_child(NODE* ndp, PHASE* php, MOVE* mv) {
        NODE* c = alloc_node();
        PHASE* cp = phase_at(c->phase);
        apply_yo_move_board(php, mv, cp);
        ++php->child_count;
        push_child(ndp, c);
        c->depth = cp->depth;
        return c;
    }
    static void add_yo(NODE* ndp, PHASE* php, MOVE* mv) { make_yo_child(ndp, php, mv); }
    static void add_yo_checking(NODE* ndp, PHASE* php, MOVE* mv) {
        NODE* c = make_yo_child(ndp, php, mv);
        if (!(phase_at(c->phase)->chk & CHK_HI_CHECKED)) remove_child(c, ndp, php);
    }
};
