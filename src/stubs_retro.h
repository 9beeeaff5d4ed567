// TEMPORARY: declarations of the help searches that the retro drivers use, with
// the names and signatures their owner gives them, until that module is merged.
// Deleted, with stubs_retro.cpp, at the merge.
#pragma once

#include "side.h"

struct NODE;

// ---- help searches (helpsearch.h, zorp.h) ----
int walk_hi_help(NODE* ndp);
int walk_yo_help(NODE* ndp);
int walk_hi_helpself(NODE* ndp);
int walk_yo_helpself(NODE* ndp);
extern uint8_t short_search_flag;  // 0xff while a search at a shortened move count runs
