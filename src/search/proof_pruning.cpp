// Proof-tree correction and pruning: optimal lines, terminal lines rebuilt by
// re-search, open replies proven, the node-table sweeps, the line replay and the
// devil variants.
#include "search/proof_pruning.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/pools.h"
#include "moves/replay.h"
#include "problem/validation.h"
#include "report/header.h"
#include "report/verdict.h"
#include "search/devil.h"
#include "search/dfpns.h"
#include "search/hand_dominance.h"
#include "search/node_tables.h"
#include "search/verification.h"

// Shortens a solved proof tree to the lines that matter and repairs the places where a proven node
// no longer shows its moves. A tree is first pruned by line length, then proven nodes without a
// usable continuation are searched again, then unproven defender replies are searched. Each search
// can create new work, so the drivers loop on prune_changed until a round leaves it clear.
// Recursion runs from the root down because each step replays its node's move before searching
// there. Separate sweeps empty, back up, refill or trim the two node hash tables, and the devil
// stipulations have their own variants of pruning and correction.
uint8_t prune_changed = 0;
uint8_t terminal_fix_announced = 0;
const NODE* research_target = nullptr;

namespace {

inline bool set_aside_open(const NODE* c) { return node_set_aside(c) && !(c->status & NS_LOOP); }

// The recovery (run_phase 10) can run in the middle of a walk of the tree that
// searches as it goes: the line in node_stack, each node of which the walk or
// its search still holds, and the node a re-search will write into, stay
// whatever the lengths say. The walk's own pruning takes them afterwards.
inline bool held_by_line(const NODE* n) {
    // Outside run_phase 10 nothing is held, so the ordinary pruning passes can release every node
    // they choose.
    return run_phase == 10 && (node_stack[n->depth] == n || n == research_target);
}

// A child leaves the tree: its subtree is released, then the node itself (a
// stored solved node stays in its table). False when the line holds it.
bool release_child(NODE* c, NODE* parent) {
    // A held child is left wholly untouched, subtree included, so callers must not count it as cut
    // when this returns false.
    if (held_by_line(c)) return false;
    if (c->next) release_subtree(node_at(c->next));
    c->next = 0;
    unlink_child(c, parent);
    release_node(c);
    return true;
}

bool has_refuted_child(const NODE* ndp) {
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (node_disproven(c)) return true;
    return false;
}

// The node is refuted (by a refuted child); its subtree goes.
void refute_node(NODE* ndp) {
    // A held node also keeps its old proof numbers, not just its children, because the walk above
    // it is still working with them.
    if (held_by_line(ndp)) return;
    ndp->PR_NO = PN_INF;
    ndp->DP_NO = 0;
    ndp->status |= NS_DISPROVEN;
    if (ndp->next) release_subtree(node_at(ndp->next));
    ndp->next = 0;
}

// Only the children of the longest proven lines stay (and no set-aside open one).
void keep_longest_lines(NODE* ndp) {
    // With proven lengths 3, 5 and 5, greatest becomes 5 and the child of length 3 goes. Children
    // that are unproven but not set aside stay. With no proven child greatest stays 0 and only
    // set-aside open ones go.
    uint32_t greatest = 0;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (node_proven(c) && c->rest_len > greatest) greatest = c->rest_len;
    for (NODE* c = node_at(ndp->next); c;) {
        // The sibling link is read first because release_child may unlink c and give it back.
        NODE* following = node_at(c->sibling);
        if ((set_aside_open(c) || (node_proven(c) && c->rest_len < greatest)) && release_child(c, ndp))
            note_replies_cut(ndp);
        c = following;
    }
}

bool has_full_line_child(const NODE* ndp) {
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (on_full_line(c)) return true;
    return false;
}

void announce_terminal_fix() {
    if (terminal_fix_announced) return;
    terminal_fix_announced = 0xff;
    emit_message("末端詰手順を補正します...\n\n", 0, verbosity >= 1 ? 1 : 9, verbosity >= 1 ? 1 : 0);
}

template <bool Cooks>
void prune_lengths(NODE* ndp) {
    if (attacker_to_move(ndp->depth)) {
        uint32_t least = 0xffff;
        for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
            // Recursion comes before the length is read, since the pass below may refute c, and a
            // refuted child must not set the least length.
            if (!node_disproven(c) && !set_aside_open(c)) prune_lengths<Cooks>(c);
            if (node_proven(c) && c->rest_len < least) least = c->rest_len;
        }
        for (NODE* c = node_at(ndp->next); c;) {
            NODE* following = node_at(c->sibling);
            bool drop;
            // Without Cooks, a refuted move survives only when extra_cook_depth is set and the
            // child lies at target_moves or deeper. Proven moves of lengths 3 and 5 lose the 5 in
            // the normal pass, while the Cooks pass keeps both as alternatives.
            if (node_disproven(c)) drop = Cooks || extra_cook_depth == 0 || c->depth < target_moves;
            else if (set_aside_open(c)) drop = true;
            else drop = !Cooks && node_proven(c) && c->rest_len > least;
            if (drop) release_child(c, ndp);
            c = following;
        }
        return;
    }
    // Can be read before the recursion: the attacker branch never refutes its own node, so pruning
    // the replies does not change the answer.
    const bool refuted = has_refuted_child(ndp);
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (!set_aside_open(c)) prune_lengths<Cooks>(c);
    if (refuted) refute_node(ndp);
    else keep_longest_lines(ndp);
}

// The devil searches prove every node through all its children (both sides'
// nodes are AND nodes there) and a node's length is its longest proven line:
// every node keeps the children of its longest lines, and a refuted child
// refutes it.
void prune_lengths_devil(NODE* ndp) {
    // One refuted child settles the node for either side, so nothing below it needs pruning first.
    if (has_refuted_child(ndp)) {
        refute_node(ndp);
        return;
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (!set_aside_open(c)) prune_lengths_devil(c);
    keep_longest_lines(ndp);
}

// Choosing a search takes two tests, the side to move at this depth and the direct or self family;
// the thresholds for that depth must be set beforehand.
inline void search_devil_node(NODE* ndp) {
    bool direct = direct_family();
    if (attacker_to_move(ndp->depth)) (direct ? search_hi_devil : search_hi_devil_self)(ndp);
    else (direct ? search_yo_devil : search_yo_devil_self)(ndp);
}

}  // namespace

bool on_full_line(const NODE* ndp) {
    // With move_limit 7, a proven node at depth 3 counts when rest_len is 4 and not when it is 2,
    // unless short_mate_found is 0xff, which admits both.
    return node_proven(ndp) && (short_mate_found == 0xff || ndp->depth + ndp->rest_len == move_limit);
}

void research_node(NODE* ndp) {
    bool direct = direct_family();
    if (attacker_to_move(ndp->depth)) (direct ? search_hi_direct : search_hi_self)(ndp);
    else (direct ? search_yo_direct : search_yo_self)(ndp);
}

void prune_to_optimal_lengths(NODE* ndp) {
    if (stip_flags & STIP_DEVIL_FAMILY) prune_lengths_devil(ndp);
    else prune_lengths<false>(ndp);
}
void prune_to_optimal_lengths_cooks(NODE* ndp) { prune_lengths<true>(ndp); }

void prune_lengths_for_pass(NODE* ndp) {
    if (pass_count != 0) prune_to_optimal_lengths_cooks(ndp);
    else prune_to_optimal_lengths(ndp);
}

void prune_to_optimal(NODE* root) {
    debug_flags &= static_cast<uint8_t>(~0x03);
    const int saved_phase = run_phase;
    // The caller's phase is put back at the end. Phase 3 also switches off held_by_line for this
    // function's own pruning, so lines kept during a recovery can now be released.
    run_phase = 3;
    prune_lengths_for_pass(root);
    // The inner loop rebuilds terminal lines until none changes. Pruning then runs before the
    // replies are checked, so that no search is spent on replies of lines about to go. Newly
    // searched replies may bring terminal lines of their own, hence the outer repeat.
    for (;;) {
        do {
            prune_changed = 0;
            correct_terminal_lines(root);
        } while (prune_changed);
        prune_lengths_for_pass(root);
        prune_changed = 0;
        complete_reply_proofs(root);
        if (!prune_changed) break;
    }
    // measure_solution_depth only ever raises the value, so it must start from zero.
    solution_depth = 0;
    measure_solution_depth(root);
    run_phase = saved_phase;
}

void correct_terminal_lines(NODE* ndp) {
    replay_node_move(ndp);
    const int d = ndp->depth;
    const int n = move_limit;
    if (node_proven(ndp) && !(ndp->status & NS_SETTLED) && d + ndp->rest_len == n) {
        const bool had_children = ndp->next != 0;
        // With move_limit 5, a node at depth 3 with rest_len 2 promises two more moves. It is
        // searched again if it has no children, or if none of them is on a full line.
        if (!had_children || (d < n && !has_full_line_child(ndp))) {
            int repeated = -1;
            // Steps of two plies compare only positions with the same side to move, and the
            // nearest earlier match wins.
            for (int k = d - 2; k >= 0; k -= 2) {
                if (same_keys(ndp, phase_stack[k])) {
                    repeated = k;
                    break;
                }
            }
            announce_terminal_fix();
            print_stats_line(stdout, 1);
            // Unlimited thresholds keep the search from stopping early on a proof-number bound.
            pn_threshold[d] = dn_threshold[d] = PN_INF;
            research_node(ndp);
            // Only a gain raises the flag: children where there were none, or a full line where
            // there was none. A search that adds nothing must not raise it, or the driver would
            // repeat for the same node.
            if ((!had_children && ndp->next) || (had_children && has_full_line_child(ndp))) prune_changed = 0xff;
            // Under STIP_BEST_PLAY the earlier occurrence of the position on the current line
            // takes over the length just found.
            if (repeated >= 0 && (stip_flags & STIP_BEST_PLAY)) node_stack[repeated]->rest_len = ndp->rest_len;
        }
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (on_full_line(c)) correct_terminal_lines(c);
}

void complete_reply_proofs(NODE* ndp) {
    const int d = ndp->depth;
    // With at most one move left there is no reply level worth completing, and a leaf has nothing
    // to check.
    if (ndp->next == 0 || move_limit - d <= 1) return;
    replay_node_move(ndp);
    if (!attacker_to_move(d)) {
        bool open = false;
        for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) open |= !node_proven(c);
        if (open) {
            const bool direct = direct_family();
            for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
                if (node_proven(c)) continue;
                // The reply's own position has to be in place before its search; the parent's was
                // replayed above. The recursion below replays again, since searching later
                // siblings has moved the line on.
                replay_node_move(c);
                print_stats_line(stdout, 1);
                pn_threshold[c->depth] = dn_threshold[c->depth] = PN_INF;
                (direct ? search_hi_direct : search_hi_self)(c);
                prune_changed = 0xff;
            }
        }
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (on_full_line(c)) complete_reply_proofs(c);
}

void measure_solution_depth(NODE* ndp) {
    if (ndp->next == 0) {
        if (ndp->depth > solution_depth) solution_depth = ndp->depth;
        return;
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (node_proven(c)) measure_solution_depth(c);
}

void drop_nonoptimal_subtrees(NODE* ndp) {
    while (ndp->next && node_at(ndp->next)->sibling == 0 && move_limit - ndp->depth > 1) ndp = node_at(ndp->next);
    // The loop above steps down through forced single moves without recursion, so freeing starts
    // only at a node with a real choice.
    if (ndp->next == 0 || node_at(ndp->next)->sibling == 0) return;
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        if (on_full_line(c)) continue;
        // The child itself stays in the list as a bare leaf; only what lies below it is freed.
        if (c->next) free_subtree(node_at(c->next));
        c->next = 0;
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (on_full_line(c)) drop_nonoptimal_subtrees(c);
}

// ---- node-table sweeps ----

namespace {

// f(head) for every chain head of both tables that is not empty, in order;
// most heads are, and eight of them are passed by at a time.
template <class F>
void for_each_used_head(F f) {
    // Widened before adding, so a mask of 0xffffffff gives 2^32 heads instead of wrapping to 0.
    const uint64_t heads = uint64_t{node_table_mask} + 1;
    for (uint32_t* table : {hi_hash, yo_hash}) {
        uint64_t b = 0;
        for (; b + 8 <= heads; b += 8) {
            // Four 64-bit words cover eight 32-bit heads, and the memcpy avoids any alignment or
            // aliasing trouble.
            uint64_t words[4];
            std::memcpy(words, table + b, sizeof words);
            if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
            for (uint64_t j = b; j < b + 8; ++j)
                if (table[j]) f(table[j]);
        }
        // Takes the remainder when the count is no multiple of eight; a table of four heads is
        // handled here alone.
        for (; b < heads; ++b)
            if (table[b]) f(table[b]);
    }
}

}  // namespace

void drop_too_long_proofs() {
    for_each_used_head([](uint32_t& head) {
        // link points at whichever field leads to the current node, so the head needs no special
        // case. After a removal it stays put, because that field already holds the next node.
        // Removed nodes are only unhooked, not freed.
        for (uint32_t* link = &head; *link;) {
            NODE* n = node_at(*link);
            if (!proof_too_long(n)) {
                link = &n->hash_next;
                continue;
            }
            *link = n->hash_next;
            n->status &= static_cast<uint16_t>(~NS_TABLE_BITS);
            n->hash_next = 0;
        }
    });
}

// Mode 0 empties both tables, and mode 1 does so after copying solved nodes to a backup list. Mode
// 7 returns the hashed free list to the plain one, and mode 9 stores the backup again. Other
// values do nothing.
void sweep_node_tables(int mode) {
    if (mode == 0 || mode == 1) {
        for_each_used_head([mode](uint32_t& head) {
            uint32_t i = head;
            head = 0;
            while (i) {
                NODE* n = node_at(i);
                i = n->hash_next;
                n->status &= static_cast<uint16_t>(~NS_TABLE_BITS);
                n->hash_next = 0;
                if (mode == 1 && (node_proven(n) || node_disproven(n))) {
                    NODE* copy = alloc_node();
                    // The phase that came with the new node is given back first, because the copy
                    // overwrites the only reference to it. The copy then drops phase, sibling and
                    // children, so it shares nothing with the original, and next serves as the
                    // list link.
                    free_phase(phase_at(copy->phase));
                    *copy = *n;
                    copy->sibling = 0;
                    copy->phase = 0;
                    copy->next = node_free_backup;
                    node_free_backup = node_index(copy);
                }
            }
        });
        return;
    }
    if (mode == 7) {
        // An empty list must leave here, since last would still be null at the splice below.
        if (node_free_hashed == 0) return;
        NODE* last = nullptr;
        for (uint32_t i = node_free_hashed; i;) {
            last = node_at(i);
            i = last->next;
            unhash_node(last);
        }
        last->next = node_free;
        node_free = node_free_hashed;
        node_free_hashed = 0;
        return;
    }
    if (mode == 9) {
        uint32_t i = node_free_backup;
        node_free_backup = 0;
        while (i) {
            NODE* n = node_at(i);
            i = n->next;
            n->next = 0;
            // A proof too long for the current count is treated as refused without trying the
            // table. Refused nodes go to the plain free list, stored ones to the hashed list that
            // mode 7 later unhooks.
            const int refused = proof_too_long(n) ? 1 : attacker_to_move(n->depth) ? store_hi_node(n) : store_yo_node(n);
            uint32_t& list = refused == 0 ? node_free_hashed : node_free;
            n->next = list;
            list = node_index(n);
        }
    }
}

// ---- devil stipulations ----

void correct_devil_tree(NODE* root) {
    debug_flags &= static_cast<uint8_t>(~0x03);
    remove_nonoptimal_children(root);
    // Emptying the tables after each removal means the next re-search meets no entries from the
    // tree as it was before.
    sweep_node_tables(0);
    do {
        prune_changed = 0;
        correct_terminal_lines_devil(root);
        remove_nonoptimal_children(root);
        sweep_node_tables(0);
    } while (prune_changed);
    solution_depth = static_cast<uint16_t>(root->rest_len + root->depth);
}

void remove_nonoptimal_children(NODE* ndp) {
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        // Stricter than on_full_line: short_mate_found makes no exception here, so a proven child
        // whose depth plus rest_len falls short of move_limit is freed.
        if (!node_proven(c) || c->depth + c->rest_len != move_limit) {
            if (c->next) free_subtree(node_at(c->next));
            c->next = 0;
            unlink_child(c, ndp);
            free_node(c);
        }
        c = following;
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) remove_nonoptimal_children(c);
}

int correct_terminal_lines_devil(NODE* ndp) {
    replay_node_move(ndp);
    const int d = ndp->depth;
    const int n = move_limit;
    // NS_DONE limits each node to one re-search, which lets the driver's loop come to an end even
    // when a search builds nothing.
    if (node_proven(ndp) && !(ndp->status & (NS_SETTLED | NS_DONE)) && ndp->next == 0 && d + ndp->rest_len >= n) {
        announce_terminal_fix();
        pn_threshold[d] = dn_threshold[d] = PN_INF;
        search_devil_node(ndp);
        if (ndp->next && node_proven(ndp) && d + ndp->rest_len < n) {
            // A shorter line: this node keeps its place in the longer one.
            free_subtree(node_at(ndp->next));
            ndp->next = 0;
            // With move_limit 7 and depth 4, a search returning rest_len 1 ends at 5, so the
            // length is set back to 3 and the node remains a leaf.
            ndp->rest_len = static_cast<uint16_t>(n - d);
            ndp->status |= NS_DONE;
            return 0;
        }
        // Newly built children are not visited in this call; the raised flag brings the driver
        // round again to correct them.
        if (ndp->next) prune_changed = 0xff;
        ndp->status |= NS_DONE;
        return 0;
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (node_proven(c) && c->depth + c->rest_len >= n) correct_terminal_lines_devil(c);
    return 0;
}

