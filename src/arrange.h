// Problem reader, validation and search set-up.
#pragma once

#include "zorp.h"

extern PHASE** phase_stack;  // position at each ply of the current line
extern NODE** node_stack;    // node at each ply of the current line
extern NODE* ndp_root;
