// Test helpers for the problem reader, the notation and the printing: a fresh
// problem state, problems read from text, and what a printer writes.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "core/records.h"
#include "problem/notation.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "problem/reader.h"
#include "problem/rule_line.h"
#include "report/header.h"
#include "search/driver.h"
#include "search/setup.h"
#include "support/board_names.h"
#include "support/capture.h"

// Each problem starts from the standard pieces, as a run of the program does:
// the set-up adapts the piece records to the problem it reads.
inline void reset_problem_state() {
    init_pieces();
    init_phase_template();
    work_phase = phase_template;
    stip_flags = fcond_flags = scond_flags = 0;
    move_limit = seq_first_moves = seq_last_moves = retro_moves = 0;
    king_goal_sq[0] = king_goal_sq[1] = NOP;
    retro_word_used = 0;
    repetition_limit_given = -1;
    repetition_limit = 0;
    problem_title[0] = '\0';
    pyramid_count = rock_count = pit_count = 0;
    std::memset(square_objects, 0, sizeof square_objects);
    imitator_pc = 0xff;
    given_moves_count = 0;
    full_move_limit = 0;
    batch_mode = 0;
    brief_output = brief_output_default = 0;
    solution_limit_shown = SOLUTION_LIMIT_NONE;
    search_opts = 0;
    hint_flags = 0;
    run_phase = 0;
    // phase_stack stays: the set-up gives back the areas of the problem before.
}

struct ReadResult {
    int result;
    std::string err;  // the error stream
};

// How a problem is read: for solving (run_phase 0), or as the batch parent
// reads it (run_phase 8: validated and counted, not set up for a search).
constexpr int SOLVING_READ = 0;
constexpr int BATCH_PARENT_READ = 8;

// A fresh state, then read_problem on text.
inline ReadResult read_text(const std::string& text, int mode = SOLVING_READ) {
    reset_problem_state();
    run_phase = mode;
    FILE* in = text_stream(text);
    ReadResult r{0, {}};
    capture_stdout([&] { r.err = capture_stderr([&] { r.result = read_problem(in); }); });
    std::fclose(in);
    return r;
}

// The header of the problem just read, as printed into a file.
inline std::string header_text() {
    return written_text([](FILE* f) { print_header(f, 0); });
}

// A position whose last move is mv, made by the attacker (yo to move) or the defender.
inline PHASE position_after(const MOVE& mv, bool by_attacker, uint16_t depth = 1) {
    PHASE p = phase_template;
    p.move = mv;
    p.depth = depth;
    p.phase_flags = by_attacker ? PF_YO_TO_MOVE : 0;
    return p;
}

inline MOVE make_move(uint8_t pc, int from, int to, uint16_t flag = 0) {
    MOVE m = empty_move;
    m.pc = m.eff_pc = pc;
    m.from = static_cast<uint8_t>(from);
    m.to = static_cast<uint8_t>(to);
    m.flag = flag;
    m.next_pc = pc;
    return m;
}

