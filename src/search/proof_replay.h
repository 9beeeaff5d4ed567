// Proofs replayed from a sibling: a defender's move to the square another of
// its moves went to (another piece interposed on the same square) is often
// answered by the same attacker's moves. The sibling's proof tree is walked
// on the new position: at each attacker's node the proof's move, where it is
// legal there; at each defender's node every legal reply, each one answered
// by the proof of the same reply or else of another reply to its square. A
// position is settled where the node table holds it proven, where a
// hand-dominance record proves it, or where it is mate; anything else ends
// the replay without a result.
#pragma once

#include "core/records.h"

// Set while the short-mate check searches from its second root.
extern bool short_mate_check_running;
// Plain # with the standard pieces while the main search, guided, or its
// short-mate check runs (the other verification passes do not replay).
bool proof_replay_on();
// The child `proven` of the defender's node ndp (position php) was searched
// and proven: its proof is replayed on the siblings still open that moved to
// the same square. True when one of them was proven so.
bool replay_to_siblings(const NODE* ndp, PHASE* php, const NODE* proven);
