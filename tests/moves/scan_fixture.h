// Shared set-up of the scan, trial and replay tests: the standard pieces and
// the dispatch table bound by the real set-up for the rule words of the test,
// and positions written as lists of pieces.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "moves/analysis.h"
#include "moves/dispatch.h"
#include "moves/keys.h"
#include "moves/kind_trials.h"
#include "moves/make_move.h"
#include "moves/mate_scans.h"
#include "moves/placement.h"
#include "moves/replay.h"
#include "moves/trials.h"
#include "problem/fairy_definitions.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"
#include "problem/reader.h"
#include "problem/validation.h"
#include "search/position_tables.h"
#include "support/board_names.h"

// A move of code pc from the printed square from (0: a drop) to to.
inline MOVE square_move(int pc, int from, int to, uint16_t flag = 0) {
    MOVE mv = empty_move;
    mv.pc = mv.eff_pc = static_cast<uint8_t>(pc);
    mv.from = static_cast<uint8_t>(from ? sq(from) : NOP);
    mv.to = static_cast<uint8_t>(sq(to));
    mv.flag = flag;
    return mv;
}

struct Placed {
    int square;    // as written on the board
    uint8_t byte;  // board byte with side bits
};
using Pieces = std::vector<Placed>;
using Hand = std::vector<std::pair<int, int>>;  // code, count

// Binds every bound piece's roles for the rule words in force, the way the
// dispatch set-up does, and keeps the slots a test has set.
inline void bind_piece_roles() {
    const DispatchTable kept = dispatch;
    init_dispatch();
    dispatch = kept;
}

class ScanModel : public ::testing::Test {
protected:
    void SetUp() override {
        saved_dispatch = dispatch;
        init_phase_template();
        run_phase = 0;
        stip_flags = STIP_MATE;
        fcond_flags = scond_flags = 0;
        search_opts = 0;
        output_file = nullptr;
        move_limit = 9;
        std::memset(all_pc_count, 0, sizeof all_pc_count);
        init_pieces();
        init_hash_keys();  // the drop-mate and repetition trials key their scratch positions
        rebind();
        std::fill(std::begin(line), std::end(line), nullptr);
        phase_stack = line;  // the current line, empty
    }

    // The dispatch table of the rule words in force, as the set-up binds it.
    static void rebind() { init_dispatch(); }

    void TearDown() override {
        dispatch = saved_dispatch;
        orphan_pc = friend_pc = chameleon_pc = imitator_pc = 0xff;
        yo_orphan = hi_orphan = yo_friend = hi_friend = nullptr;
        yo_tenjiku_powers = hi_tenjiku_powers = nullptr;
        phase_stack = nullptr;
        fcond_flags = scond_flags = 0;
        move_limit = 0;
    }

    // An analysed position at ply 0.
    static PHASE position(const Pieces& pieces, const Hand& yo_hand = {}, const Hand& hi_hand = {}) {
        PHASE p = phase_template;
        std::memset(p.board, 0, BOARD_SIZE);
        std::memset(p.hi_hand, 0, sizeof p.hi_hand);
        std::memset(p.yo_hand, 0, sizeof p.yo_hand);
        for (const Placed& x : pieces) p.board[sq(x.square)] = x.byte;
        for (auto [pc, n] : yo_hand) p.yo_hand[pc] = static_cast<int16_t>(n);
        for (auto [pc, n] : hi_hand) p.hi_hand[pc] = static_cast<int16_t>(n);
        p.depth = 0;
        p.move = empty_move;
        p.phase_flags = 0;
        p.hi_ou_pos = p.yo_ou_pos = p.imitator_pos = NOP;
        p.child_count = 0;
        std::memcpy(p.eff_board, p.board, BOARD_SIZE);
        analyze(p);
        return p;
    }

    // The analysis relies on what make-move leaves: no check bits, no royal
    // squares, no square marks, eff_board a copy of the board.
    static void analyze(PHASE& p) {
        p.chk = 0;
        p.hi_ou_pos = p.yo_ou_pos = NOP;
        std::memset(p.sq_flags, 0, BOARD_SIZE);
        std::memcpy(p.eff_board, p.board, BOARD_SIZE);
        dispatch.op_analyze_position(&p);
    }

    // The same position seen from the other side: the board turned round, the
    // sides and hands exchanged.
    static PHASE mirrored(const PHASE& src) {
        PHASE p = src;
        for (int s = 0; s < BOARD_SIZE; ++s) {
            uint8_t b = src.board[s];
            uint8_t sides = b & BB_NEUTRAL;
            if (sides == BB_HI || sides == BB_YO) b = static_cast<uint8_t>((b & BB_PC) | (sides ^ BB_NEUTRAL));
            p.board[80 - s] = b;
        }
        std::memcpy(p.hi_hand, src.yo_hand, sizeof p.hi_hand);
        std::memcpy(p.yo_hand, src.hi_hand, sizeof p.yo_hand);
        analyze(p);
        return p;
    }

    DispatchTable saved_dispatch;
    PHASE* line[16];
};

// Case tables: the test names and failure lines show each case's name.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        std::string n;
        for (const char* s = info.param.name; *s; ++s)
            n += (*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9') ? *s : '_';
        return n + "_" + std::to_string(info.index);
    }
};
#define PRINTS_BY_NAME(T) \
    [[maybe_unused]] inline void PrintTo(const T& c, std::ostream* os) { *os << c.name; }
