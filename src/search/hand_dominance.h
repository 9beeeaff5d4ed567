// Proofs and refutations shared between positions that differ only in the
// hands or the ply (plain # with the standard pieces, once the main search is
// guided).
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
// A refuted position records both hands and the plies it had left (none when
// no escape below it came from the count): the same
// board and side to move is refuted as well, with no more plies left, when
// the attacker holds no more of any kind and the defender no less. A
// refutation that rests on the line above it (an escape by a repetition with
// less in hand, a check removed as a perpetual) is not recorded; the node
// passes the tie up as far as it reaches. Refutations are taken only by the
// verification passes; the main search records them for those.
//
// Proofs and refutations live in a table each, paid out of the memory budget,
// opened when the main search turns guided and emptied when the verification
// of its proof ends. Each record holds within its own length or plies, so a
// pass at another count takes only the records that fit it.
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
// The length pruning released replies of this defender's node: its list no
// longer names every reply, so no proof is recorded from it until it is
// expanded again.
void note_replies_cut(const NODE* ndp);
// The node's list names every reply again (it was just expanded).
void note_replies_complete(const NODE* ndp);
// A fresh child refuted through a record: set disproven.
bool refute_by_dominance(NODE* child, const PHASE* cp);
// A node disproven under the count in force, its position php: recorded for
// whatever the count when it is unbounded (a node without a check) or its
// children refute it so; not recorded when the disproof rests on the line
// (the node takes the tie its children pass up).
void record_refutation(NODE* ndp, const PHASE* php, bool unbounded);
// The node's result rests on the line up to `plies` plies above it (7: all
// the way up).
void tie_to_line(NODE* ndp, int plies);

// Proof pieces of a proof replayed position by position (proof_replay.h),
// each node recorded as the search records its own: a leaf proven in the
// node table or by a record (the record's pieces, else the whole hand), a
// mate, an attacker's check with the pieces below it, a defender's node with
// the most of its replies' pieces.
using ProofPieces = uint64_t;
ProofPieces replayed_leaf_pieces(const PHASE* q, bool attacker, uint16_t len);
ProofPieces record_replayed_mate(const PHASE* q);
ProofPieces record_replayed_check(const PHASE* q, const MOVE& m, ProofPieces below, uint16_t len);
ProofPieces record_replayed_replies(const PHASE* q, ProofPieces below, uint16_t len);
ProofPieces most_pieces(ProofPieces a, ProofPieces b);

