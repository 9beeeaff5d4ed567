// Solution, remark and trace-line printing: the lines the searches report at
// once, and the mate sequences of a verified proof tree with their remarks.
#pragma once

#include <cstdio>

#include "core/records.h"

// Trace mode: the "*** 詰 ***" line of a proven position.
void print_mate_trace_line(const PHASE* php);

struct REMARK;

// Size of the work texts that remark and listing moves are appended to.
constexpr int REMARK_TEXT_SIZE = 512;

// A line ended in the goal: counts it, prints it (or its trace lines) and marks the line.
void report_mate_found(PHASE* php);
// A solution printed at once: statistics line, solution, the same into the output file.
void print_solution_found(const PHASE* php);
// The mate sequences of the tree under root, their duals removed; mode 0 prints
// every remaining sequence, mode 1 only adds the new lines and their remarks.
void print_all_solutions(NODE* root, int mode);
// One solution into the output file and onto the console.
void print_solution(const PHASE* php);
// The node of php's width-first level with php's keys: mode 0 the first (marked
// NS_PROVEN), mode 0xff the first not yet marked (counted in pass_count), or the
// last of them when all are marked; nullptr when none.
NODE* find_child_by_key(const PHASE* php, int mode);
// Width-first searches: rebuilds the line of php from the level lists and prints it.
void print_exhaustive_solution(const PHASE* php);
// Board pair, label, moves and closing text of the solution ending at php.
void format_solution_lines(const PHASE* php, FILE* stream);
// The remark lines, in sorted order.
void print_remarks();
// Appends one move in remark notation to text (REMARK_TEXT_SIZE bytes): 同
// against prev, the defender's king face when defender is set.
void format_remark_move(const MOVE* mv, char* text, const MOVE* prev, int defender);
// Appends the move of remark i, or the bracket of a run of drops on one square;
// returns the index of the last remark used.
int format_remark_drops(int i, const REMARK* r, const NODE* node, const MOVE* mv, const MOVE* prev, char* text);
// One move of a variation listing, wrapping at 72 columns; the new column.
int print_line_move(const NODE* node, int column);
// The head "%4d%10s:" of a variation listing; the column reached.
int print_variation_header(int number, const char* label);
// Whether the move carried by a node at ply depth was the defender's, for remarks.
bool remark_defender_flag(int depth);
