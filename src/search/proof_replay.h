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

// Set while the short-mate check searches from its second root, while the
// variation pass walks the solution, and while the cook search runs.
extern bool short_mate_check_running;
extern bool variation_pass_running;
extern bool cook_search_running;
// A guided run's main search, short-mate check, variation pass or cook
// search: the searches that take the defender's drops in turn and replay
// proofs (the corrections of the pruning do neither).
bool in_turn_search();
// Plain # with the standard pieces during those searches.
bool proof_replay_on();
// The child `proven` of the defender's node ndp (position php) was searched
// and proven: its proof is replayed on the siblings still open that moved to
// the same square. True when one of them was proven so.
bool replay_to_siblings(const NODE* ndp, PHASE* php, const NODE* proven);
