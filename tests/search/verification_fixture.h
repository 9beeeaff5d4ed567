// Shared set-up of the proof-tree, mate-sequence and solution-printing tests:
// the standard pieces, key tables, pools and per-ply areas, a root position,
// and trees built by hand (nodes with moves, keys from the replayed positions,
// proof values set by the test).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/program.h"
#include "moves/keys.h"
#include "moves/replay.h"
#include "problem/notation.h"
#include "problem/pieces.h"
#include "problem/reader.h"
#include "problem/validation.h"
#include "report/header.h"
#include "report/mate_sequences.h"
#include "report/solutions.h"
#include "report/verdict.h"
#include "search/devil.h"
#include "search/dfpns.h"
#include "search/driver.h"
#include "search/proof_pruning.h"
#include "search/trace.h"
#include "search/verification.h"
#include "support/capture.h"
#include "support/pool_fixture.h"

// Names of their own: other test helpers define sq, drop and the like too.
namespace verify_fixture {

// Squares as written in notation (55); 0 is the hand.
inline uint8_t sq(int n) { return static_cast<uint8_t>(n == 0 ? NOP : square_index(n / 10, n % 10)); }

inline MOVE mv(uint8_t pc, int from, int to, uint16_t flag = 0, uint8_t cap = NO_PIECE) {
    MOVE m = empty_move;
    m.pc = m.eff_pc = pc;
    m.from = sq(from);
    m.to = sq(to);
    m.flag = flag;
    m.cap = cap;
    return m;
}
inline MOVE drop(uint8_t pc, int to) { return mv(pc, 0, to); }

inline int no_analysis(PHASE*) { return 0; }

// Text without the statistics lines (their content depends on the clock and
// the counters), each line's text up to its end removed.
inline std::string without_stats(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t at = s.find("解析時間：", i);
        if (at == std::string::npos) {
            out += s.substr(i);
            break;
        }
        out += s.substr(i, at - i);
        size_t end = s.find('\n', at);
        i = end == std::string::npos ? s.size() : end;
    }
    return out;
}

class TreeTest : public ::testing::Test, public SearchAreas {
public:
    std::map<const NODE*, PHASE> positions;
    FILE* out = nullptr;  // the output file while a test opens one
    DispatchTable saved_dispatch{};

    void SetUp() override {
        saved_dispatch = dispatch;
        static bool pieces_ready = false;
        if (!pieces_ready) {
            init_pieces();
            pieces_ready = true;
        }
        reset_mate_sequences();
        reset_search_state();
        init_phase_template();
        stip_flags = STIP_MATE;
        fcond_flags = scond_flags = 0;
        search_opts = 0;
        init_hash_keys();
        dispatch.op_hash_hi_capture = hash_hi_capture_plain;
        dispatch.op_hash_yo_capture = hash_yo_capture_plain;
        dispatch.op_analyze_position = no_analysis;
        extra_cook_depth = 0;
        variation_check_depth = 0xffff;
        no_cook_search = 0;
        show_lines_before_pruning = 0;
        verbosity = 0;
        debug_flags = 0;
        trace_level = 0;
        trace_print_width = 50;
        output_file = nullptr;
        brief_output = 0;
        no_board_diagrams = 0xff;
        seq_first_moves = seq_last_moves = 0;
        solution_count = 0;
        solution_limit = 10;
        pass_count = 0;
        short_mate_found = 0;
        short_search_flag = 0;
        solution_depth = 0;
        escape_verdict_ply = 0;
        run_phase = 2;
        start_time = 0;
    }

    void TearDown() override {
        dispatch = saved_dispatch;
        if (out) std::fclose(out);
        out = nullptr;
        output_file = nullptr;
        phase_stack = nullptr;
        node_stack = nullptr;
        ndp_root = nullptr;
        stip_flags = STIP_MATE;
        fcond_flags = 0;
        no_board_diagrams = 0;
        run_phase = 0;
    }

    // The root: the defender's king on 51 and the pieces given, the attacker's
    // hand as given; n plies, side to move by the stipulation.
    NODE* prepare(int n, std::vector<std::pair<int, uint8_t>> board = {},
                  std::vector<std::pair<uint8_t, int16_t>> hand = {}) {
        move_limit = target_moves = static_cast<uint16_t>(n);
        PHASE root = phase_template;
        root.board[sq(51)] = BB_YO | PC_OU;
        for (auto [s, b] : board) root.board[sq(s)] = b;
        for (auto [pc, count] : hand) root.hi_hand[pc] = count;
        root.move = empty_move;
        if (!attacker_to_move(0)) root.phase_flags |= PF_YO_TO_MOVE;
        hash_position(&root);
        install_root(root);
        ndp_root->phase = 0;
        positions[ndp_root] = root;
        return ndp_root;
    }

    const PHASE& position_of(const NODE* n) { return positions.at(n); }

    // A child at the end of parent's list, reached by m; its keys are those of
    // the replayed position. Undecided (1, 1) until the test gives it values.
    NODE* add(NODE* parent, const MOVE& m) {
        NODE* c = bare_node();
        c->depth = static_cast<uint16_t>(parent->depth + 1);
        c->move = m;
        PHASE from = positions.at(parent);
        PHASE to;
        if (attacker_to_move(parent->depth)) {
            apply_hi_move_board(&from, &m, &to);
            hash_hi_move(&from, &to);
        } else {
            apply_yo_move_board(&from, &m, &to);
            hash_yo_move(&from, &to);
        }
        c->board_key = to.board_key;
        c->hand_key = to.hand_key;
        positions[c] = to;
        uint32_t* link = &parent->next;
        while (*link) link = &node_at(*link)->sibling;
        *link = node_index(c);
        return c;
    }
    // A line of moves below parent; the last node.
    NODE* line(NODE* parent, std::initializer_list<MOVE> moves) {
        for (const MOVE& m : moves) parent = add(parent, m);
        return parent;
    }

    static NODE* proven(NODE* n, int rest_len, uint16_t status = NS_PROVEN) {
        n->PR_NO = 0, n->DP_NO = PN_INF, n->rest_len = static_cast<uint16_t>(rest_len);
        n->status = static_cast<uint16_t>(n->status | status);
        return n;
    }
    static NODE* disproven(NODE* n) {
        n->PR_NO = PN_INF, n->DP_NO = 0, n->rest_len = 0;
        n->status |= NS_DISPROVEN;
        return n;
    }
    static NODE* set_aside(NODE* n, uint16_t status = 0) {
        n->PR_NO = n->DP_NO = 0;
        n->status |= status;
        return n;
    }
    // The leaf (a mate) and the levels nodes above it proven, by their distance
    // to the leaf.
    static void prove_up(NODE* leaf, int levels) {
        NODE* n = leaf;
        for (int rest = 0; rest <= levels; ++rest, n = parent_of(n)) proven(n, rest, rest == 0 ? NS_MATE : NS_PROVEN);
    }
    static NODE* parent_of(const NODE* n) { return find_parent(ndp_root, n); }
    static NODE* find_parent(NODE* from, const NODE* n) {
        for (NODE* c = node_at(from->next); c; c = node_at(c->sibling)) {
            if (c == n) return from;
            if (NODE* p = find_parent(c, n)) return p;
        }
        return nullptr;
    }

    static std::vector<NODE*> children(const NODE* n) {
        std::vector<NODE*> v;
        for (NODE* c = node_at(n->next); c; c = node_at(c->sibling)) v.push_back(c);
        return v;
    }

    // An output file the test reads back.
    void open_output() {
        if (out) std::fclose(out);
        out = std::tmpfile();
        output_file = out;
    }
    std::string output_text() {
        std::fflush(out);
        std::string text;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
        return text;
    }

    // The notation of a node's move as the printing writes it.
    std::string notation(const NODE* n) {
        PHASE p = positions.at(n);
        char buf[NOTATION_SIZE + 16] = "";
        int len = format_move(&p, buf);
        return std::string(buf, static_cast<size_t>(len < 0 ? 0 : len));
    }
    std::string remark_text(const NODE* n, const NODE* prev = nullptr) {
        char buf[REMARK_TEXT_SIZE] = "";
        format_remark_move(&n->move, buf, prev ? &prev->move : nullptr, remark_defender_flag(n->depth));
        return buf;
    }
};

}  // namespace verify_fixture
