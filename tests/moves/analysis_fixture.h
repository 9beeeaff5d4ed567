// Shared set-up of the analysis tests: the piece model with the analyze and
// gives-check roles bound by kind, and positions written square by square.
#pragma once

#include <initializer_list>
#include <utility>

#include "core/dispatch_table.h"
#include "moves/analysis.h"
#include "moves/gives_check.h"
#include "moves/kind_analysis.h"
#include "moves/power_maps.h"
#include "support/board_names.h"
#include "support/piece_fixture.h"

// Prepares the tables the analysis tests run on and builds the positions they are given. SetUp
// saves the dispatch table, clears the counters and conditions and binds each piece record to its
// analysis functions; TearDown puts the table back. A test then makes a PHASE with position, runs
// an analysis on it and reads the marked squares with flagged. bind_roles goes by the kinds as
// they stand at the call, so it has to run again after a definition changes them.
class AnalysisModel : public PieceModel {
protected:
    void SetUp() override {
        PieceModel::SetUp();
        // Saved after the base set-up, so TearDown returns to the table as PieceModel left it.
        saved_dispatch = dispatch;
        fcond_flags = scond_flags = 0;
        analysis_count = check_test_count = 0;
        hi_check_pos_idx = yo_check_pos_idx = 0;
        // Cleared so that no operation bound earlier stays in these slots; a test that wants one
        // sets it itself.
        dispatch.op_set_power_map = nullptr;
        dispatch.op_test_hi_move = dispatch.op_test_yo_move = nullptr;
        bind_roles(false);
    }
    void TearDown() override {
        dispatch = saved_dispatch;
        fcond_flags = scond_flags = 0;
    }

    // A fairy piece from the catalogue or a definition, on code F<n>.
    static void define_quietly(const std::string& item) {
        // A failed ASSERT_EQ leaves only the lambda, so the test is marked as failed but carries
        // on. The text stderr_of returns is dropped.
        stderr_of([&] { ASSERT_EQ(define(item), 0) << item; });
    }

    // The analyze and gives-check roles of every piece record by its kinds;
    // cond takes the board-condition leap and ride members.
    static void bind_roles(bool cond) {
        // The code list ends with 0xff, and codes without a record are skipped.
        for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
            PIECE_INFO* pi = piece_info[*c];
            if (!pi) continue;
            uint32_t mk = pi->mk;
            // A piece has a leaper part and a rider part, chosen by two separate chains, so one
            // with both a leap and a ride bit gets both. Within a chain the first matching bit
            // wins; with none, the part keeps the none operations.
            PieceSquareOp al = analyze_none, ayl = analyze_none, tl = test_check_none, tyl = test_check_none;
            if (mk & B_MK_LEAP) {
                al = cond ? analyze_hi_leap_cond : analyze_hi_leap;
                ayl = cond ? analyze_yo_leap_cond : analyze_yo_leap;
                tl = cond ? test_hi_check_leap_cond : test_hi_check_leap;
                tyl = cond ? test_yo_check_leap_cond : test_yo_check_leap;
            } else if (mk & B_MK_LION) {
                // Lions take the board-condition leap members even when cond is false.
                al = analyze_hi_leap_cond, ayl = analyze_yo_leap_cond;
                tl = test_hi_check_leap_cond, tyl = test_yo_check_leap_cond;
            } else if (mk & B_MK_STEP) {
                al = analyze_hi_step, ayl = analyze_yo_step, tl = test_hi_check_step, tyl = test_yo_check_step;
            } else if (mk & B_MK_MAO) {
                al = analyze_hi_mao, ayl = analyze_yo_mao, tl = test_hi_check_mao, tyl = test_yo_check_mao;
            }
            PieceSquareOp ar = analyze_none, ayr = analyze_none, tr = test_check_none, tyr = test_check_none;
            if (mk & B_MK_RIDE) {
                ar = cond ? analyze_hi_ride_cond : analyze_hi_ride;
                ayr = cond ? analyze_yo_ride_cond : analyze_yo_ride;
                tr = cond ? test_hi_check_ride_cond : test_hi_check_ride;
                tyr = cond ? test_yo_check_ride_cond : test_yo_check_ride;
            } else if (mk & B_MK_ROSE) {
                // Roses likewise take the board-condition ride members whatever cond says.
                ar = analyze_hi_ride_cond, ayr = analyze_yo_ride_cond;
                tr = test_hi_check_ride_cond, tyr = test_yo_check_ride_cond;
            } else if (mk & B_MK_GRASSHOPPER) {
                ar = analyze_hi_grasshopper, ayr = analyze_yo_grasshopper;
                tr = test_hi_check_grasshopper, tyr = test_yo_check_grasshopper;
            } else if (mk & (B_MK_LOCUST | B_MK_SIREN)) {
                ar = analyze_hi_locust, ayr = analyze_yo_locust;
                tr = test_hi_check_locust, tyr = test_yo_check_locust;
            } else if (mk & B_MK_KANGAROO) {
                ar = analyze_hi_kangaroo, ayr = analyze_yo_kangaroo;
                tr = test_hi_check_kangaroo, tyr = test_yo_check_kangaroo;
            } else if (mk & B_MK_DOLPHIN) {
                ar = analyze_hi_dolphin, ayr = analyze_yo_dolphin;
                tr = test_hi_check_dolphin, tyr = test_yo_check_dolphin;
            } else if (mk & B_MK_BIRD_FAMILY) {
                ar = analyze_hi_bird, ayr = analyze_yo_bird, tr = test_hi_check_bird, tyr = test_yo_check_bird;
            } else if (mk & (B_MK_PAO | B_MK_LIONHOP | B_MK_ROSELION)) {
                ar = analyze_hi_pao, ayr = analyze_yo_pao, tr = test_hi_check_pao, tyr = test_yo_check_pao;
            } else if (mk & B_MK_EQUIHOP_FAMILY) {
                ar = analyze_hi_equihop, ayr = analyze_yo_equihop;
                tr = test_hi_check_equihop, tyr = test_yo_check_equihop;
            }
            // The eight pointers are written for every record, none operations included, so
            // binding again with the other cond leaves nothing of the previous choice.
            pi->analyze_hi_leaper = al, pi->analyze_yo_leaper = ayl;
            pi->analyze_hi_rider = ar, pi->analyze_yo_rider = ayr;
            pi->test_hi_check_leaper = tl, pi->test_yo_check_leaper = tyl;
            pi->test_hi_check_rider = tr, pi->test_yo_check_rider = tyr;
        }
        note_roles_bound();
    }

    // A position holding the pieces (printed square, board byte), as make-move
    // leaves it: chk 0, no royal squares, no marks, eff_board a copy of board.
    static PHASE position(std::initializer_list<std::pair<int, uint8_t>> pieces) {
        // Starting from the template gives the fields not set below a defined value.
        PHASE p = phase_template;
        memset(p.board, 0, sizeof p.board);
        // The byte goes in as given, and a square listed twice keeps its last byte.
        for (auto [square, byte] : pieces) p.board[sq(square)] = byte;
        p.chk = 0;
        p.phase_flags = 0;
        // They stay NOP even if a royal piece is among the pieces, so a test that needs a royal
        // square sets it afterwards.
        p.hi_ou_pos = p.yo_ou_pos = NOP;
        memset(p.sq_flags, 0, sizeof p.sq_flags);
        // Copied after the pieces are placed, or eff_board would miss them. A test that changes
        // board later must change eff_board too.
        memcpy(p.eff_board, p.board, sizeof p.board);
        return p;
    }

    // The squares (printed form) whose sq_flags carry bit.
    static std::vector<int> flagged(const PHASE& p, uint8_t bit) {
        std::vector<int> v;
        // Squares come in the order of the board index, not sorted by printed number, so an
        // expected list must follow that order.
        for (int s = 0; s < BOARD_SIZE; ++s)
            if (p.sq_flags[s] & bit) v.push_back(square_number(s));
        return v;
    }

    DispatchTable saved_dispatch{};
};
