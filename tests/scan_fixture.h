// Shared set-up of the scan, trial and replay tests: the standard pieces with
// their try roles bound, the plain chains in the dispatch table, and positions
// written as lists of pieces.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "arrange.h"
#include "dispatch.h"
#include "fairy.h"
#include "movetab.h"
#include "piece.h"
#include "replay.h"
#include "scan.h"
#include "stubs_scans.h"
#include "trial.h"
#include "try_kind.h"

// A square written as on the board: 55 is file 5, rank 5.
inline int sq(int n) { return square_index(n / 10, n % 10); }
inline uint8_t hi(int pc) { return static_cast<uint8_t>(BB_HI | pc); }
inline uint8_t yo(int pc) { return static_cast<uint8_t>(BB_YO | pc); }

struct Placed {
    int square;    // as written on the board
    uint8_t byte;  // board byte with side bits
};
using Pieces = std::vector<Placed>;
using Hand = std::vector<std::pair<int, int>>;  // code, count

// Picks the function for a piece's single steps and leaps from its movement bits. The first match
// wins, so the order of the tests matters when several bits are set. A piece with none of them
// gets try_moves_none, so the role is always callable.
template <Side S>
PieceSquareOp try_leaper_for(uint32_t mk) {
    if (mk & B_MK_LION) return &try_moves_lion<S>;
    if (mk & B_MK_LEAP) return &try_moves_leap<S>;
    if (mk & B_MK_STEP) return &try_moves_step<S>;
    if (mk & B_MK_MAO) return &try_moves_mao<S>;
    return &try_moves_none<S>;
}

// The counterpart for the remaining movement bits. It is asked separately from try_leaper_for(),
// so a piece with bits of both groups gets a working function in both roles. Within this group the
// first match wins again.
template <Side S>
PieceSquareOp try_rider_for(uint32_t mk) {
    if (mk & (B_MK_RIDE | B_MK_ROSE)) return &try_moves_ride<S>;
    if (mk & B_MK_GRASSHOPPER) return &try_moves_grasshopper<S>;
    if (mk & B_MK_LOCUST) return &try_moves_locust<S>;
    if (mk & B_MK_KANGAROO) return &try_moves_kangaroo<S>;
    if (mk & B_MK_DOLPHIN) return &try_moves_dolphin<S>;
    if (mk & B_MK_BIRD_FAMILY) return &try_moves_bird<S>;
    if (mk & B_MK_PAO) return &try_moves_pao<S>;
    if (mk & (B_MK_LIONHOP | B_MK_ROSELION)) return &try_moves_lionhop<S>;
    if (mk & B_MK_EQUIHOP_FAMILY) return &try_moves_equihop<S>;
    if (mk & B_MK_SIREN) return &try_moves_siren<S>;
    return &try_moves_none<S>;
}

// Fills the four try roles of each listed piece, one leaper and one rider for each side. It reads
// mk, so init_pieces() has to run first. The list ends at 0xff, and codes without a PIECE_INFO are
// skipped.
inline void bind_try_roles() {
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
        PIECE_INFO* p = piece_info[*c];
        if (!p) continue;
        p->try_hi_moves_leaper = try_leaper_for<Side::Hi>(p->mk);
        p->try_hi_moves_rider = try_rider_for<Side::Hi>(p->mk);
        p->try_yo_moves_leaper = try_leaper_for<Side::Yo>(p->mk);
        p->try_yo_moves_rider = try_rider_for<Side::Yo>(p->mk);
    }
}

// A test describes a position as a list of pieces and hands, and position() returns it already
// analysed. SetUp() binds the global dispatch table to the plain functions, so code that calls
// through the table runs the real chain. These are process-wide globals, which is why TearDown()
// puts them back.
class ScanModel : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before any entry is changed, as TearDown() copies the whole table back.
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
        // Needs the movement bits that init_pieces() has just set up.
        bind_try_roles();
        dispatch.op_make_hi_trial = &make_hi_trial;
        dispatch.op_make_yo_trial = &make_yo_trial;
        dispatch.op_make_hi_move = &make_hi_move;
        dispatch.op_make_yo_move = &make_yo_move;
        dispatch.op_test_checks = &test_checks;
        dispatch.op_analyze_position = &analyze_position;
        dispatch.op_try_hi_move = &try_hi_move;
        dispatch.op_try_yo_move = &try_yo_move;
        // The mate drop entries get the interposing drop functions here, one for each side.
        dispatch.op_try_hi_mate_drops = &try_hi_interpose_drops;
        dispatch.op_try_yo_mate_drops = &try_yo_interpose_drops;
    }

    void TearDown() override {
        dispatch = saved_dispatch;
        // 0xff means that no piece has the role, so a fairy piece bound by one test does not reach
        // the next.
        orphan_pc = friend_pc = chameleon_pc = imitator_pc = 0xff;
        yo_orphan = hi_orphan = yo_friend = hi_friend = nullptr;
        yo_tenjiku_powers = hi_tenjiku_powers = nullptr;
        phase_stack = nullptr;
        fcond_flags = scond_flags = 0;
        move_limit = 0;
    }

    // An analysed position at ply 0.
    static PHASE position(const Pieces& pieces, const Hand& yo_hand = {}, const Hand& hi_hand = {}) {
        // Starts from the template, then clears the board and both hands, so that only the listed
        // pieces are present. Hand counts are set and not added: if a piece is listed twice, the
        // last count stands.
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
        // Must follow the placing of the pieces and come before the analysis, so that both boards
        // agree when it runs.
        std::memcpy(p.eff_board, p.board, BOARD_SIZE);
        analyze(p);
        return p;
    }

    static void analyze(PHASE& p) {
        // The king squares are cleared first, because mirrored() passes a copy that still holds
        // those of the unturned board.
        p.hi_ou_pos = p.yo_ou_pos = NOP;
        dispatch.op_analyze_position(&p);
    }

    // The same position seen from the other side: the board turned round, the
    // sides and hands exchanged.
    static PHASE mirrored(const PHASE& src) {
        PHASE p = src;
        for (int s = 0; s < BOARD_SIZE; ++s) {
            uint8_t b = src.board[s];
            uint8_t sides = b & BB_NEUTRAL;
            // BB_NEUTRAL covers both side bits, so the exclusive or turns one side into the other.
            // Empty squares and neutral pieces fall outside the test and keep their byte.
            if (sides == BB_HI || sides == BB_YO) b = static_cast<uint8_t>((b & BB_PC) | (sides ^ BB_NEUTRAL));
            // Turns the board by half a turn: index 0 goes to 80, and the centre, 40, stays.
            // Reading from src matters, since p is being overwritten.
            p.board[80 - s] = b;
        }
        std::memcpy(p.hi_hand, src.yo_hand, sizeof p.hi_hand);
        std::memcpy(p.yo_hand, src.hi_hand, sizeof p.yo_hand);
        std::memcpy(p.eff_board, p.board, BOARD_SIZE);
        // The other analysis results in p were copied from src and belong to the unturned board,
        // so they are worked out again.
        analyze(p);
        return p;
    }

    DispatchTable saved_dispatch;
};

// Case tables: the test names and failure lines show each case's name.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        // Test names may not contain spaces or punctuation, so every character but ASCII letters
        // and digits becomes an underscore. The index keeps names apart that would otherwise be
        // equal: "a b" at index 3 gives a_b_3.
        std::string n;
        for (const char* s = info.param.name; *s; ++s)
            n += (*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9') ? *s : '_';
        return n + "_" + std::to_string(info.index);
    }
};
// googletest finds PrintTo() through the namespace of the type, so the macro has to be used in the
// namespace where T is declared. T needs a printable member called name.
#define PRINTS_BY_NAME(T) \
    [[maybe_unused]] inline void PrintTo(const T& c, std::ostream* os) { *os << c.name; }
