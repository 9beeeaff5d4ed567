// TEMPORARY: declarations of the modules the retractions and the retro drivers
// use that are not merged yet (move replay's retractions, the help searches),
// with the names and signatures their owners give them. Deleted, with
// stubs_retro.cpp, when those modules are merged.
#pragma once

#include "side.h"

struct NODE;

// ---- move replay, retractions (replay.h) ----
// Builds the position before a move of side S from a retraction move: 0, or -1
// when a restored piece would break the placement rules.
template <Side S> int unmake_move(PHASE* parent, MOVE* mv, PHASE* child);
inline constexpr auto& unmake_hi_move = unmake_move<Side::Hi>;
inline constexpr auto& unmake_yo_move = unmake_move<Side::Yo>;

// ---- help searches (helpsearch.h, zorp.h) ----
int walk_hi_help(NODE* ndp);
int walk_yo_help(NODE* ndp);
int walk_hi_helpself(NODE* ndp);
int walk_yo_helpself(NODE* ndp);
extern uint8_t short_search_flag;  // 0xff while a search at a shortened move count runs
