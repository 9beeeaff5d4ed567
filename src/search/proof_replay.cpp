// Proofs replayed from a sibling's proof tree.
#include "search/proof_replay.h"

#include <algorithm>

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/side.h"
#include "moves/keys.h"
#include "moves/line_rules.h"
#include "moves/replay.h"
#include "search/dfpns.h"
#include "search/hand_dominance.h"
#include "search/node_recovery.h"
#include "search/node_tables.h"

namespace {

// Positions one replay may visit before it gives up.
constexpr uint32_t REPLAY_POSITIONS = 4000;
// Proven siblings tried for one reply, proven checks for one attacker's node.
constexpr int SIBLINGS_TRIED = 2;
constexpr int MOVES_TRIED = 2;

uint32_t positions_left;

// A replayed proof: its length and its proof pieces.
struct Proof {
    uint16_t len = 0;
    ProofPieces pieces = 0;
};

inline bool same_move(const MOVE& a, const MOVE& b) {
    return a.pc == b.pc && a.from == b.from && a.to == b.to && (a.flag & MV_PROMOTE) == (b.flag & MV_PROMOTE);
}

inline bool proven_result(const NODE* n) {
    return node_proven(n) && !(n->status & NS_LOOP) && n->rest_len != 0xffff;
}

// The position proven in the node table or by a hand-dominance record.
bool proven_elsewhere(const PHASE* q, bool attacker, Proof& out) {
    NODE probe{};
    probe.board_key = q->board_key;
    probe.hand_key = q->hand_key;
    probe.depth = q->depth;
    probe.move = q->move;
    const NODE* e = attacker ? find_hi_entry(&probe) : find_yo_entry(&probe);
    if (e && proven_result(e)) out.len = e->rest_len;
    else if (prove_by_dominance(&probe, q)) out.len = probe.rest_len;
    else return false;
    out.pieces = replayed_leaf_pieces(q, attacker, out.len);
    return true;
}

// The node whose children prove t's position: t itself, or the table's entry
// for it when t took its result from there. What is read from it only picks
// the moves to try; every result is settled on the replayed position itself.
const NODE* with_children(const NODE* t, bool attacker) {
    if (t->next) return t;
    const NODE* e = attacker ? find_hi_entry(t) : find_yo_entry(t);
    return e && e->next && proven_result(e) ? e : nullptr;
}

// The moves of side S at q, keyed, as the children of holder.
template <Side S>
void generate(NODE& holder, PHASE* q) {
    holder.next = 0;
    holder.depth = q->depth;
    q->child_count = 0;
    if constexpr (S == Side::Hi) dispatch.op_gen_hi_moves(&holder, q);
    else dispatch.op_gen_yo_moves(&holder, q);
    phase_count += q->child_count;
    for (NODE* g = node_at(holder.next); g; g = node_at(g->sibling)) key_child<S>(g, q, phase_at(g->phase));
}

void discard(NODE& holder) {
    for (NODE* g = node_at(holder.next); g; g = node_at(g->sibling)) {
        if (g->phase) free_phase(phase_at(g->phase));
        g->phase = 0;
    }
    if (holder.next) free_subtree(node_at(holder.next));
    holder.next = 0;
}

NODE* find_move(const NODE& holder, const MOVE& m) {
    for (NODE* g = node_at(holder.next); g; g = node_at(g->sibling))
        if (same_move(g->move, m)) return g;
    return nullptr;
}

bool replay_defender(const NODE* proof, PHASE* q, Proof& out);

// q: the attacker to move; proof: a proven node of the sibling's tree.
bool replay_attacker(const NODE* proof, PHASE* q, Proof& out) {
    if (positions_left == 0) return false;
    --positions_left;
    if (proven_elsewhere(q, true, out)) return true;
    if (q->depth >= move_limit) return false;
    const NODE* t = with_children(proof, true);
    if (t == nullptr) return false;
    // The proven checks, shortest first.
    const NODE* tried[MOVES_TRIED] = {};
    NODE holder{};
    bool proven = false;
    for (int i = 0; i < MOVES_TRIED && !proven; ++i) {
        const NODE* best = nullptr;
        for (const NODE* y = node_at(t->next); y; y = node_at(y->sibling)) {
            if (!proven_result(y) || std::find(tried, tried + i, y) != tried + i) continue;
            if (best == nullptr || y->rest_len < best->rest_len) best = y;
        }
        if (best == nullptr) break;
        tried[i] = best;
        if (i == 0) generate<Side::Hi>(holder, q);
        NODE* g = find_move(holder, best->move);
        if (g == nullptr) continue;
        Proof below;
        if (!replay_defender(best, phase_at(g->phase), below)) continue;
        out.len = static_cast<uint16_t>(below.len + 1);
        out.pieces = record_replayed_check(q, g->move, below.pieces, out.len);
        proven = true;
    }
    discard(holder);
    return proven;
}

// The defender's reply g answered by the proof below t's reply of the same
// move, or else by that of another proven reply to the same square.
bool replay_reply(const NODE* t, NODE* g, Proof& out) {
    PHASE* gq = phase_at(g->phase);
    for (const NODE* y = node_at(t->next); y; y = node_at(y->sibling))
        if (same_move(y->move, g->move)) {
            if (proven_result(y)) return replay_attacker(y, gq, out);
            break;
        }
    const MOVE& m = g->move;
    if (m.pc == PC_OU || m.cap != NO_PIECE) return false;
    int tries = 0;
    for (const NODE* y = node_at(t->next); y && tries < SIBLINGS_TRIED; y = node_at(y->sibling)) {
        if (y->move.to != m.to || same_move(y->move, m) || !proven_result(y)) continue;
        ++tries;
        if (replay_attacker(y, gq, out)) return true;
    }
    return false;
}

// q: the defender to move, after the attacker's check.
bool replay_defender(const NODE* proof, PHASE* q, Proof& out) {
    if (positions_left == 0) return false;
    --positions_left;
    if (proven_elsewhere(q, false, out)) return true;
    NODE holder{};
    generate<Side::Yo>(holder, q);
    if (holder.next == 0) {
        if (!(q->chk & CHK_YO_CHECKED) || !test_goal(q)) return false;
        out.len = 0;
        out.pieces = record_replayed_mate(q);
        return true;
    }
    const NODE* t = q->depth < move_limit ? with_children(proof, false) : nullptr;
    bool proven = t != nullptr;
    Proof most;
    for (NODE* g = node_at(holder.next); g && proven; g = node_at(g->sibling)) {
        Proof below;
        proven = replay_reply(t, g, below);
        most.len = std::max(most.len, below.len);
        most.pieces = most_pieces(most.pieces, below.pieces);
    }
    discard(holder);
    if (!proven) return false;
    out.len = static_cast<uint16_t>(most.len + 1);
    out.pieces = record_replayed_replies(q, most.pieces, out.len);
    return true;
}

// Replays the proof of a on b's position; true when b is proven by it.
bool replay_sibling(const NODE* a, PHASE* php, NODE* b) {
    PHASE* bq = alloc_phase();
    bool proven = false;
    Proof p;
    if (apply_yo_move_board(php, &b->move, bq) == 0) {
        bq->board_key = b->board_key;
        bq->hand_key = b->hand_key;
        positions_left = REPLAY_POSITIONS;
        proven = replay_attacker(a, bq, p) && b->depth + p.len <= move_limit;
    }
    free_phase(bq);
    if (!proven) return false;
    // What b's own search built goes: its result no longer rests on it.
    if (b->next) release_subtree(node_at(b->next));
    b->next = 0;
    b->PR_NO = 0;
    b->DP_NO = PN_INF;
    b->rest_len = p.len;
    return true;
}

}  // namespace

bool short_mate_check_running = false;
bool variation_pass_running = false;
bool cook_search_running = false;

bool in_turn_search() {
    return search_guided &&
           (main_search_running || short_mate_check_running || variation_pass_running || cook_search_running);
}

bool proof_replay_on() { return hand_dominance_on && in_turn_search(); }

bool replay_to_siblings(const NODE* ndp, PHASE* php, const NODE* proven) {
    if (!proven_result(proven)) return false;
    bool any = false;
    for (NODE* b = node_at(ndp->next); b; b = node_at(b->sibling)) {
        const MOVE& m = b->move;
        if (b == proven || m.to != proven->move.to || m.pc == PC_OU || m.cap != NO_PIECE) continue;
        if (node_proven(b) || node_disproven(b) || node_set_aside(b)) continue;
        any |= replay_sibling(proven, php, b);
    }
    return any;
}
