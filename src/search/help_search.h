// Exhaustive depth-first search of the helpmate, help-selfmate, help-repetition
// and series families: the roots, the walkers, their child filters and goal tests.
#pragma once

#include "core/side.h"
#include "core/records.h"
#include "moves/keys.h"
#include "search/progress.h"

// Small tests of the exhaustive walkers, shared with the width-first search.
inline PHASE* position_of(const NODE* n) { return phase_at(n->phase); }
inline bool limit_reached() { return solution_count >= solution_limit; }
inline bool drop_mate_rule() { return (scond_flags & (SC_DROP_MATE | SC_SIMPLE_DROP_MATE)) != 0; }
inline bool capture_filters() { return (scond_flags & (SC_GREEDY | SC_ABSTINENT)) || (fcond_flags & FC_MAXI_MINI); }
// A position visited: counted, and the progress shown when it is due.
inline void count_visit() {
    poll_keys_between_ticks(++phase_count);
    if (phase_count >= progress_next) tick_progress();
}

// Roots chosen by the search driver; each returns 0, the solutions having been
// reported on the way.
int solve_hi_help(NODE* root);
int solve_yo_help(NODE* root);
int solve_hi_helpself(NODE* root);
int solve_yo_helpself(NODE* root);
int solve_yo_series(NODE* root);
int solve_hi_series(NODE* root);
int solve_hi_series_self(NODE* root);

// Walkers: a node whose phase is the position to move from. walk_yo_help and
// walk_hi_helpself return 1 when the node itself met the goal, the others 0.
int walk_hi_help(NODE* ndp);
int walk_yo_help(NODE* ndp);
int walk_hi_helpself(NODE* ndp);
int walk_yo_helpself(NODE* ndp);
int walk_hi_series(NODE* ndp);
int walk_hi_series_self(NODE* ndp);
int walk_yo_series_self(NODE* ndp);
int walk_yo_series(NODE* ndp);

// Child filters (parent position, child position): 0 keep, -1 reject.
int filter_hi_help_child(PHASE* parent, PHASE* child);
int filter_hi_helpself_child(PHASE* parent, PHASE* child);
int filter_yo_help_child(PHASE* parent, PHASE* child);
int filter_yo_helpself_child(PHASE* parent, PHASE* child);

// Condition filters of defender children.
void filter_yo_abstinent(NODE* ndp, PHASE* php);
void filter_yo_greedy(NODE* ndp, PHASE* php);
void filter_yo_maxi(NODE* ndp, PHASE* php);
void filter_yo_mini(NODE* ndp, PHASE* php);

// Goal tests.
int test_help_goal(PHASE* php);         // 1 goal (reported unless help-self), 0
int test_helpself_goal(PHASE* php);     // 1 goal (reported unless help-self), 0
int test_series_self_goal(PHASE* php);  // 0 goal, -1 not
// Royal placements of the Republican condition: 1 when one was reported.
int test_republican_yo_goal(PHASE* php);
int test_republican_hi_goal(PHASE* php);
int scan_republican_yo_children(NODE* ndp);
int scan_republican_hi_children(NODE* ndp);
// 1 when the attacker can no longer have a royal in time (HRPA hint).
int hi_royal_unreachable(const PHASE* php);

// Generation shared with the width-first search: the attacker's moves (all of
// them, or only checks), the defender's with the checking adders installed.
void generate_hi_moves(NODE* ndp, PHASE* php, bool all);
void generate_yo_checking_moves(NODE* ndp, PHASE* php);

// Line and root tests shared with the width-first search and the retro drivers.
// The root's keys, and the root's board with the attacker's hand of codes 1 to 21.
bool keys_equal_root(const PHASE* php);
bool board_equals_root(const PHASE* php);
// DSQC: too many squares changed for the moves left from ply; the node ends.
bool dsqc_cuts(const PHASE* php, int ply);
// Replaying a saved line (resume): only the child that made the saved move of
// its ply is walked, until the line's end; false when c is to be skipped.
bool follow_saved_line(NODE* c, PHASE* cp);
// Ends the run with a save-file error when a resumed walk never met the end of
// its saved line (it cannot have searched what the save left open).
void refuse_unfollowed_save();
// Every child still linked below ndp is freed and leaves the in-sequence table
// of its mover (the attacker, the defender).
void free_hi_walked_children(NODE* ndp, PHASE* php);
void free_yo_walked_children(NODE* ndp, PHASE* php);
