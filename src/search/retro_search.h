// Retro search drivers: R retractions walked depth-first, then the forward help
// search from every position reached (plies R+1 to N).
#pragma once

#include "core/records.h"

struct NODE;

// Roots chosen by the search driver: the attacker (defender) takes back first.
int solve_hi_retro(NODE* root);
int solve_yo_retro(NODE* root);

// The attacker (defender) takes back its last move from the node's position.
int walk_hi_retro(NODE* ndp);
int walk_yo_retro(NODE* ndp);

// Child filters (parent position, retracted position): 0 keep, -1 reject. They
// also give the retracted position its keys.
int filter_hi_retro_child(PHASE* parent, PHASE* child);
int filter_yo_retro_child(PHASE* parent, PHASE* child);

// The forward walkers the drivers hand positions to.
struct RetroForward {
    int (*hi_help)(NODE*);
    int (*yo_help)(NODE*);
    int (*hi_helpself)(NODE*);
    int (*yo_helpself)(NODE*);
};
extern RetroForward retro_forward;

// Full-width retraction probe: -1 when every line of retractions dies out.
int run_probe(NODE* ndp);
int probe_hi_moves(NODE* ndp, int depth);
int probe_yo_moves(NODE* ndp, int depth);
