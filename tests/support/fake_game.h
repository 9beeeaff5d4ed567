// A hand-made game tree for the search tests: positions are real boards and
// hands, reached by replaying moves; the test lists, per position, the moves
// that the generators produce and whether the position is check, mate or
// stalemate. Everything else (keys, tables, pools) is the real code.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/program.h"
#include "core/records.h"
#include "moves/keys.h"
#include "moves/replay.h"
#include "problem/pieces.h"
#include "problem/reader.h"
#include "report/verdict.h"
#include "search/dfpns.h"
#include "search/position_tables.h"
#include "support/pool_fixture.h"

inline MOVE drop_move(uint8_t pc, int file, int rank) {
    MOVE m = empty_move;
    m.pc = m.eff_pc = pc;
    m.to = static_cast<uint8_t>(square_index(file, rank));
    return m;
}
inline MOVE board_move(uint8_t pc, int from_file, int from_rank, int to_file, int to_rank, uint8_t cap = NO_PIECE) {
    MOVE m = empty_move;
    m.pc = m.eff_pc = pc;
    m.from = static_cast<uint8_t>(square_index(from_file, from_rank));
    m.to = static_cast<uint8_t>(square_index(to_file, to_rank));
    m.cap = cap;
    return m;
}

class FakeGame {
public:
    struct Pos {
        std::vector<MOVE> moves;
        uint8_t chk = 0;
        bool mated = false;
        bool stalemated = false;
    };
    using Path = std::vector<MOVE>;

    PHASE root{};
    // Who made the move of each ply from the root ('h' attacker, 'y' defender)
    // while the table is filled; beyond it the side to move decides (series).
    std::string sides;

    FakeGame() {
        init_phase_template();
        root = phase_template;
        current = this;
    }
    ~FakeGame() {
        if (current == this) current = nullptr;
    }

    void clear() {
        table.clear();
        sides.clear();
        root = phase_template;
        current = this;
    }

    void put(uint8_t side, uint8_t pc, int file, int rank) {
        root.board[square_index(file, rank)] = static_cast<uint8_t>(side | pc);
    }

    // The position reached from the root by path.
    PHASE after(const Path& path) const {
        PHASE cur = root;
        for (size_t i = 0; i < path.size(); ++i) {
            const MOVE& m = path[i];
            PHASE next;
            bool by_defender = i < sides.size() ? sides[i] == 'y' : (cur.phase_flags & PF_YO_TO_MOVE) != 0;
            if (by_defender) apply_yo_move_board(&cur, &m, &next);
            else apply_hi_move_board(&cur, &m, &next);
            cur = next;
        }
        return cur;
    }
    // The entry of the position after path; with ply_only it applies at that ply only.
    Pos& at(const Path& path, bool ply_only = false) {
        PHASE p = after(path);
        return table[id(&p, ply_only)];
    }
    // A checking move out of path's position that the defender cannot answer.
    void mate_after(const Path& path, const MOVE& m) {
        at(path).moves.push_back(m);
        Path longer = path;
        longer.push_back(m);
        Pos& e = at(longer);
        e.chk = (after(path).phase_flags & PF_YO_TO_MOVE) ? CHK_HI_CHECKED : CHK_YO_CHECKED;
        e.mated = true;
    }
    // A move out of path's position; by_attacker moves give check.
    void move_after(const Path& path, const MOVE& m) {
        at(path).moves.push_back(m);
        Path longer = path;
        longer.push_back(m);
        if (!(after(path).phase_flags & PF_YO_TO_MOVE)) at(longer).chk = CHK_YO_CHECKED;
    }

    // Hooks for the dispatch slots.
    const Pos* find(const PHASE* p) const {
        auto it = table.find(id(p, true));
        if (it != table.end()) return &it->second;
        it = table.find(id(p, false));
        return it != table.end() ? &it->second : nullptr;
    }
    static FakeGame* current;

    static int analyze(PHASE* p) {
        const Pos* e = current->find(p);
        p->chk = e ? e->chk : 0;
        return 0;
    }
    static int mated(PHASE* p) {
        const Pos* e = current->find(p);
        return e && e->mated;
    }
    static int stalemated(PHASE* p) {
        const Pos* e = current->find(p);
        return e && e->stalemated;
    }
    template <bool Hi>
    static void generate(NODE* ndp, PHASE* php) {
        if (const Pos* e = current->find(php)) push_listed_children<Hi>(ndp, php, e->moves);
    }
    template <bool Hi>
    static int make(PHASE* parent, MOVE* m, PHASE* child) {
        return Hi ? apply_hi_move_board(parent, m, child) : apply_yo_move_board(parent, m, child);
    }

private:
    std::map<std::string, Pos> table;

    static std::string id(const PHASE* p, bool with_ply) {
        std::string s(reinterpret_cast<const char*>(p->hi_hand), PHASE_INHERITED_BYTES - offsetof(PHASE, hi_hand));
        s += static_cast<char>(p->phase_flags & PF_YO_TO_MOVE);
        if (with_ply) s += "@" + std::to_string(p->depth);
        return s;
    }
};
inline FakeGame* FakeGame::current = nullptr;

// A search set up on the fake game: pools, tables, per-ply areas and the root.
class SearchFixture : public ::testing::Test, protected SearchAreas {
protected:
    FakeGame game;
    DispatchTable saved_dispatch{};

    void SetUp() override {
        saved_dispatch = dispatch;
        reset_search_state();
        reset_hash_pos_area();
        dispatch.op_analyze_position = FakeGame::analyze;
        dispatch.op_is_yo_mated = dispatch.op_is_hi_mated = FakeGame::mated;
        dispatch.op_is_yo_stalemated = dispatch.op_is_hi_stalemated = FakeGame::stalemated;
        dispatch.op_gen_hi_moves = FakeGame::generate<true>;
        dispatch.op_gen_yo_moves = FakeGame::generate<false>;
        dispatch.op_make_hi_move = FakeGame::make<true>;
        dispatch.op_make_yo_move = FakeGame::make<false>;
        // The fake moves capture by the plain rule; the search keys them so.
        dispatch.op_hash_hi_capture = hash_hi_capture_plain;
        dispatch.op_hash_yo_capture = hash_yo_capture_plain;
        search_opts = 0;
        scond_flags = fcond_flags = 0;
        run_phase = 0;
        solution_count = 0;
        solution_limit = 10;
        pass_count = 0;
        phase_count = phase_count_millions = 0;
        total_phase_count = total_phase_count_millions = 0;
        node_visits = 0;
        search_guided = false;
        progress_next = progress_interval = 100000;
        trace_level = 0;
        debug_flags = 0;
        // No MOVES= list: the area goes, with the capacity that tells of it.
        std::free(given_moves);
        given_moves = nullptr;
        given_moves_capacity = given_moves_count = 0;
        seq_first_moves = seq_last_moves = 0;
        output_file = nullptr;
        brief_output = 0;
        repetition_limit = 3;
        verbosity = 0;
        show_progress = 0;
        elapsed_time = 0;
        last_stats_time = 0;
        start_time = 0;
        // Every code is a plain piece that goes to hand when taken, so that the
        // search's move replay accepts the fake moves; set_attr adds the rest.
        for (int pc = 0; pc < PC_COUNT; ++pc) {
            saved_info[pc] = piece_info[pc];
            infos[pc] = PIECE_INFO{};
            infos[pc].attr = PLAIN_ATTR;
            piece_info[pc] = pc == 0 ? nullptr : &infos[pc];
        }
        std::memcpy(saved_hand_pcs, hand_pcs, sizeof hand_pcs);
        const uint8_t held[] = {PC_FU, PC_KY, PC_KE, PC_GI, PC_KI, PC_KA, PC_HI, 0xff};
        std::memcpy(hand_pcs, held, sizeof held);
    }
    void TearDown() override {
        dispatch = saved_dispatch;
        for (int pc = 0; pc < PC_COUNT; ++pc) piece_info[pc] = saved_info[pc];
        std::memcpy(hand_pcs, saved_hand_pcs, sizeof hand_pcs);
        phase_stack = nullptr;
        node_stack = nullptr;
        ndp_root = nullptr;
        stip_flags = STIP_MATE;
        scond_flags = fcond_flags = 0;
        search_opts = 0;
        run_phase = 0;
    }

    // A fresh fixture for the next case of a table.
    void restart() {
        TearDown();
        init_phase_template();
        game.clear();
        SetUp();
    }

    // Defender king on 51; attacker golds in hand.
    void standard_board(int golds = 1) {
        game.put(BB_YO, PC_OU, 5, 1);
        game.root.hi_hand[PC_KI] = static_cast<int16_t>(golds);
    }

    // Gives pc the attributes attr for the test.
    void set_attr(uint8_t pc, uint32_t attr) {
        infos[pc].attr = attr | PLAIN_ATTR;
        piece_info[pc] = &infos[pc];
    }

    // Root node and position, per-ply areas; the root's side follows defender_first.
    void prepare(uint32_t stip, int n, bool defender_first = false) {
        stip_flags = stip;
        move_limit = static_cast<uint16_t>(n);
        target_moves = move_limit;
        init_hash_keys();
        if (defender_first) game.root.phase_flags |= PF_YO_TO_MOVE;
        game.root.move = empty_move;
        FakeGame::analyze(&game.root);
        hash_position(&game.root);
        install_root(game.root);
        ndp_root->move = empty_move;
    }

    // The child of parent reached by m (nullptr when none).
    static NODE* child_by_move(const NODE* parent, const MOVE& m) {
        for (NODE* c = node_at(parent->next); c; c = node_at(c->sibling))
            if (c->move.pc == m.pc && c->move.from == m.from && c->move.to == m.to) return c;
        return nullptr;
    }
    // The node reached from the root by path in the search tree.
    NODE* tree_node(const FakeGame::Path& path) const {
        NODE* n = ndp_root;
        for (const MOVE& m : path) {
            if (!n) return nullptr;
            n = child_by_move(n, m);
        }
        return n;
    }

private:
    static constexpr uint32_t PLAIN_ATTR = B_PA_DEFINED | B_PA_PIECE | B_PA_HAND;
    PIECE_INFO infos[PC_COUNT] = {};
    PIECE_INFO* saved_info[PC_COUNT] = {};
    uint8_t saved_hand_pcs[sizeof hand_pcs] = {};
};
