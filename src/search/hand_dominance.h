// Proofs shared between positions that differ only in the hands (plain # with
// the standard pieces, once the main search is guided).
//
// A proven position records its proof pieces P: the part of the attacker's
// hand its proof needs. A position with the same board and side to move is
// proven as well, within the same length, when the attacker holds at least P
// and the two hands together hold no more of any kind than they did (so the
// defender holds at most what the attacker does without). Where the defender
// held none of a kind and a drop could stop the check, P takes all the
// attacker's pieces of that kind, so that a derived position never gives the
// defender an interposition the proof did not answer.
//
// The records live in a table of their own, paid out of the memory budget,
// opened when the main search turns guided and emptied when the verification
// of its proof ends. Only proofs are shared, each within its own length, so a
// verification pass at a lower count takes only the records that fit it.
#pragma once

#include "core/records.h"

// Opens the table for this main search when the problem qualifies (plain #,
// standard pieces, no condition, no attacker king, no trace) and the budget
// has room; from then on hand_dominance_on is set.
void begin_hand_dominance();
void end_hand_dominance();
extern bool hand_dominance_on;

// Loads the records of a new child's position ahead of prove_by_dominance.
void prefetch_dominance(const NODE* child);
// A fresh child proven through a record: set proven, with the record's length.
bool prove_by_dominance(NODE* child, const PHASE* cp);
// A mate leaf: the defender to move, mated.
void record_mate_leaf(const NODE* child, const PHASE* cp);
// A node proven by its search, its position php on the current line.
void record_proof(const NODE* ndp, const PHASE* php);
