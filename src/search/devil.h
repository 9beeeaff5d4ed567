// df-pn search of the devil stipulations: E#, EO# (the attacker's moves mate)
// and ES#, EOS# (the defender's moves mate the attacker).
#pragma once

#include "core/records.h"

// Roots: attacker first / defender first.
void solve_hi_devil(NODE* root);
void solve_yo_devil(NODE* root);
void solve_hi_devil_self(NODE* root);
void solve_yo_devil_self(NODE* root);

// Node functions (attacker to move / defender to move): search the node until
// its thresholds are crossed or it is solved.
void search_hi_devil(NODE* ndp);
void search_yo_devil(NODE* ndp);
void search_hi_devil_self(NODE* ndp);
void search_yo_devil_self(NODE* ndp);
