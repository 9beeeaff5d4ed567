// The editor's problem files, its solving run, the undo stack and the resets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"

constexpr int LAST_FILE_SIZE = 260;
constexpr int UNDO_STACK_SIZE = 300;
constexpr int UNDO_TRIM_TO = 270;
constexpr const char SOLVER_INPUT_NAME[] = "zorp_in.txt";
constexpr const char SOLVER_OUTPUT_NAME[] = "ZR999.zro";

// Marks of a snapshot, set after these keys.
constexpr uint8_t SNAP_SOLVED = 0x80;   // '.'
constexpr uint8_t SNAP_READ = 0x40;     // '<'
constexpr uint8_t SNAP_WRITTEN = 0x20;  // '>'

// The settings a problem file carries besides its rule, board and pieces: the
// /E, /H, /L, /M and /X values, the retro split and the special-square counts.
#define EDITOR_PROBLEM_SETTINGS(X)                                                                      \
    X(search_opts) X(hint_flags) X(hmpc_margin) X(hmpc_window) X(hmpc2_margin) X(hmpc2_window)           \
    X(hpc_margin) X(hpc_window) X(ympc2_margin) X(ympc2_window) X(dsqc_margin) X(dsqc_td) X(hcpa_min_ply) \
    X(retro_moves) X(variation_check_depth) X(extra_cook_depth) X(pl_enabled) X(no_cook_search)         \
    X(mhe_bucket_count) X(mye_bucket_count) X(mhe_entry_count) X(mye_entry_count) X(ye2_entry_count)     \
    X(mhe_requested) X(mye_requested) X(ye2_requested) X(solution_limit) X(solution_limit_shown)         \
    X(no_board_diagrams) X(continue_on_error) X(show_progress) X(xo_enabled) X(xs_enabled)               \
    X(show_lines_before_pruning) X(probe_depth_limit) X(verbosity) X(debug_flags) X(pyramid_count)      \
    X(rock_count) X(pit_count)
#define EDITOR_SETTING_SIZE(v) +sizeof(v)
constexpr size_t PROBLEM_SETTINGS_SIZE = 0 EDITOR_PROBLEM_SETTINGS(EDITOR_SETTING_SIZE);

// The fixed part of a snapshot; compared byte for byte.
struct SNAPSHOT_FIELDS {
    uint32_t fcond_flags, scond_flags, stip_flags;
    int32_t devil_repeat_limit, repetition_limit_given, repetition_limit;
    uint16_t move_limit, seq_last_moves, seq_first_moves;
    int16_t pc_max_count[HAND_SIZE];
    int16_t hi_hand[HAND_SIZE];
    int16_t yo_hand[HAND_SIZE];
    uint8_t board[BOARD_SIZE];
    uint8_t hi_ou_pos, yo_ou_pos, imitator_pos;
    uint8_t mark;
    uint8_t hand_pcs[22];
    uint8_t king_goal_sq[2];
    char problem_title[PROBLEM_TITLE_SIZE];
    uint8_t square_objects[BOARD_SIZE];
    uint8_t settings[PROBLEM_SETTINGS_SIZE];
};

// The whole problem as it was after a change.
struct UNDO_SNAPSHOT : SNAPSHOT_FIELDS {
    // Option texts of the fairy definitions, each ended by a NUL.
    std::string fairy_texts;
    // The given move sequence, entries 1 to its count.
    std::vector<MOVE> given_moves;
};

extern char last_problem_file[LAST_FILE_SIZE];
extern long last_problem_pos;  // -1 after the end of the last file was reached
extern char* solver_argv[4];
extern char solver_trace_arg[16];
extern UNDO_SNAPSHOT undo_stack[UNDO_STACK_SIZE];
extern int undo_count;     // index of the newest snapshot
extern int undo_position;  // snapshot on show, -1 for the newest state

// next_flag -1: the next problem of the last file at once; 0: ask for a name.
// 0 when a problem was read, -1 otherwise.
int read_problem_file(int next_flag);
// last_flag -1: append to the last file at once; 0: ask for a name. 0 when written.
int write_problem_file(int last_flag);
// The problem in problem-text form.
void write_problem_text(FILE* out);
void prepare_solver_run();
int write_solver_input();
// The '.' key: writes the solver input, runs the program on it and waits.
void solve_edited_problem();

// Snapshot 0, the empty problem, and the start of the stack.
void make_base_snapshot();
void push_undo_state();
void restore_undo_state();
void mark_newest_snapshot(uint8_t mark);
// The current problem as a snapshot (mark 0).
void take_snapshot(UNDO_SNAPSHOT* s);
// Equal problems; the mark is no part of the problem.
bool same_snapshot(const UNDO_SNAPSHOT& a, const UNDO_SNAPSHOT& b);

// Nothing that resetting the problem would clear: board and hands as in the
// template, no rule, count, title, given moves, hints or special squares.
bool problem_is_empty();
// The problem shown would be lost on leaving: it is not empty, and it is not the
// state last read from or written to a file.
bool work_is_unsaved();

// The editor's resets: DEL, ESC and the file reader. Their own namespace keeps
// them apart from helpers of the same name elsewhere.
inline namespace editor_resets {
void reset_problem();
void reset_problem_state();
void reset_fairy_pieces();
}  // namespace editor_resets
