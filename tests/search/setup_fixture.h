// Shared set-up of the problem set-up tests: a fresh piece model, the rule and
// option words at their defaults, and a problem built by hand in work_phase the
// way the problem reader builds it.
#pragma once

#include <string>

#include "core/pools.h"
#include "moves/analysis.h"
#include "moves/attacker_moves.h"
#include "moves/defender_moves.h"
#include "moves/gives_check.h"
#include "moves/kind_analysis.h"
#include "moves/kind_moves.h"
#include "moves/kind_trials.h"
#include "moves/make_move.h"
#include "moves/mate_scans.h"
#include "moves/placement.h"
#include "moves/power_maps.h"
#include "moves/replay.h"
#include "moves/restrictions.h"
#include "moves/trials.h"
#include "problem/notation.h"
#include "problem/reader.h"
#include "problem/validation.h"
#include "search/position_tables.h"
#include "search/setup.h"
#include "support/capture.h"
#include "support/piece_fixture.h"

class ProblemSetUp : public PieceModel {
protected:
    void SetUp() override {
        PieceModel::SetUp();
        reset_pools();
        fairy_kinds_used = 0;
        stip_flags = fcond_flags = scond_flags = 0;
        search_opts = hint_flags = 0;
        move_limit = seq_first_moves = seq_last_moves = retro_moves = 0;
        extra_cook_depth = 0;
        no_cook_search = 0;
        mhe_requested = mye_requested = 0;
        mhe_entry_count = mye_entry_count = 1000000;
        mhe_bucket_count = mye_bucket_count = 0x100000;
        given_moves_count = 0;
        king_goal_sq[0] = king_goal_sq[1] = NOP;
        memory_reserve = 0x10000000;
        probe_depth_limit = 0;
        resume_requested = 0;
        yo_hand_written = neutral_piece_seen = 0;
        work_phase = phase_template;
    }

public:
    // A piece on square fr (file*10 + rank), taken from the defender's full set
    // unless it is the king.
    static void put(int fr, uint8_t code, uint8_t side) {
        const int sq = square_index(fr / 10, fr % 10);
        work_phase.board[sq] = static_cast<uint8_t>(code | side);
        if (PIECE(code).attr & B_PA_ROYAL) {
            if (side & BB_HI) work_phase.hi_ou_pos = static_cast<uint8_t>(sq);
            if (side & BB_YO) work_phase.yo_ou_pos = static_cast<uint8_t>(sq);
            if (code == PC_OU) return;
        }
        --work_phase.yo_hand[code & BB_BASE];
    }
    // n pieces of code into the attacker's hand.
    static void give(uint8_t code, int n = 1) {
        work_phase.hi_hand[code] = static_cast<int16_t>(work_phase.hi_hand[code] + n);
        work_phase.yo_hand[code] = static_cast<int16_t>(work_phase.yo_hand[code] - n);
    }
    // The "+0" form: the defender holds nothing.
    static void empty_yo_hand() {
        for (int pc = 1; pc < HAND_SIZE; ++pc) work_phase.yo_hand[pc] = 0;
        yo_hand_written = 0xff;
    }
    // The defender's king on 51: the smallest problem the set-up accepts.
    static void plain_problem(uint32_t stip, uint16_t n) {
        stip_flags = stip;
        move_limit = n;
        put(51, PC_OU, BB_YO);
    }

protected:
    // setup_problem with what it wrote to standard error.
    static int run(std::string* err = nullptr) {
        int result = 0;
        std::string text = capture_stderr([&] { result = setup_problem(); });
        if (err) *err = text;
        return result;
    }

    static std::string refusal(const std::string& message) { return "？？？　" + message + "...\n"; }
};
