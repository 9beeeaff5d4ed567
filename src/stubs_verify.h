// TEMPORARY: declarations of the modules that the proof-tree passes, the mate
// sequences, the cook search and the solution printing use before those modules
// are merged (problem set-up areas, move replay, the df-pn node functions, the
// search counters, the exhaustive search flags, notation, messages and board
// printing, trace output). Names and meanings are the owners'. Deleted at the
// merge, together with stubs_verify.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zorp.h"

// ---- problem set-up: per-ply areas (arrange.h) ----
extern MOVE* last_line_moves;   // moves of the last searched line, per ply
extern uint32_t* pn_threshold;  // df-pn thresholds per ply
extern uint32_t* dn_threshold;
extern uint16_t target_moves;   // the move count being searched
extern PHASE last_mate_phase;   // final position of the last mate found
extern char* mate_text;         // notation of the last mate, mate_text_size bytes
extern uint32_t mate_text_size;

// ---- move replay (replay.h) ----
// Rebuilds the child of a recorded attacker (defender) move from its outcome and
// analyses it; always 0.
int apply_hi_move_board(PHASE* parent, const MOVE* mv, PHASE* child);
int apply_yo_move_board(PHASE* parent, const MOVE* mv, PHASE* child);

// ---- df-pn roots and node functions (dfpns.h) ----
void solve_hi_direct(NODE* root);
void solve_yo_direct(NODE* root);
void solve_hi_self(NODE* root);
void solve_yo_self(NODE* root);
void search_hi_direct(NODE* ndp);
void search_yo_direct(NODE* ndp);
void search_hi_self(NODE* ndp);
void search_yo_self(NODE* ndp);
void search_hi_devil(NODE* ndp);
void search_hi_devil_self(NODE* ndp);
void search_yo_devil(NODE* ndp);
void search_yo_devil_self(NODE* ndp);

// ---- search counters (zorp.h, search section) ----
extern int solution_count;        // solutions found
extern int pass_count;            // cooks of the verification pass
extern int64_t elapsed_time;      // seconds spent on the problem
extern int64_t last_stats_time;   // elapsed_time at the last statistics line
// Seconds on the search clock (sub2.h), the origin of start_time.
int64_t clock_seconds();

// ---- exhaustive search ----
extern uint8_t short_search_flag;  // 0xff while a shortened search runs
extern uint16_t full_move_limit;   // the problem's move count meanwhile, else 0

// ---- notation (notation.h) ----
constexpr int NOTATION_SIZE = 80;        // one move or retraction, terminator included
constexpr int PROBLEM_LINE_SIZE = 2048;  // a problem as one line
int format_move(const PHASE* php, char* buf);
int format_retro_move(const PHASE* php, char* buf);
char* write_problem_line(const PHASE* php, char* buf, size_t size = PROBLEM_LINE_SIZE);

// ---- messages and board printing (print.h) ----
void emit_message(const char* text, int clear, int mode, int copy);
void print_board(const PHASE* php, FILE* out);

// ---- trace output (trace.h) ----
void print_proof_tree(const NODE* ndp, FILE* stream);
