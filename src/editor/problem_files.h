// The editor's problem files, its solving run, the undo stack and the resets.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

constexpr int LAST_FILE_SIZE = 260;
constexpr int UNDO_STACK_SIZE = 300;
constexpr int UNDO_TRIM_TO = 270;
constexpr int FAIRY_TEXT_AREA = 444;
constexpr const char SOLVER_INPUT_NAME[] = "zorp_in.txt";
constexpr const char SOLVER_OUTPUT_NAME[] = "ZR999.zro";

// Marks of a snapshot, set after these keys.
constexpr uint8_t SNAP_SOLVED = 0x80;   // '.'
constexpr uint8_t SNAP_READ = 0x40;     // '<'
constexpr uint8_t SNAP_WRITTEN = 0x20;  // '>'

// The problem as it was after a change; compared byte for byte.
struct UNDO_SNAPSHOT {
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
    // Option texts of the fairy definitions, one after another, each ended by
    // a NUL; an empty text ends the list.
    char fairy_texts[FAIRY_TEXT_AREA];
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

// The editor's resets: DEL, ESC and the file reader. Their own namespace keeps
// them apart from helpers of the same name elsewhere.
inline namespace editor_resets {
void reset_problem();
void reset_problem_state();
void reset_fairy_pieces();
}  // namespace editor_resets
