// Verification of a proven df-pn root: short mates, variation short mates,
// printing, cooks, and the devil driver.
#pragma once

#include "core/records.h"

// 0xff once a mate shorter than the announced length was found in the current
// post-processing.
extern uint8_t short_mate_found;
// move_limit before the cook check adds extra_cook_depth.
extern uint16_t saved_move_limit;

// The whole verification of a proven # or S# root, with the printing; returns
// with move_limit = target_moves (except after an unrecoverable failure).
void post_process_solution(NODE* root);
// Devil stipulations: correction, printing and remarks.
void post_process_devil(NODE* root);

// A mate at least two plies shorter than N, searched from a second root.
void check_short_mates(NODE* root);
// Variations that allow a quicker mate are re-searched and shortened.
void remove_variation_short_mates(NODE* root);
void scan_variation_short_mates(NODE* ndp);
// -1 when the node was proven again at the shortened move count, else 0.
int research_variation(NODE* ndp);
// Other attacker moves along the solution that also mate (with XXD: up to N + XXD).
void check_cooks(NODE* root);
void search_cooks(NODE* ndp);
