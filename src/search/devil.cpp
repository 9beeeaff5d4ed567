// df-pn search of the devil stipulations E#, EO#, ES# and EOS#.
//
// Both node kinds are AND nodes: a node is proven when every child is, and
// disproven as soon as one child is, so the root is proven when every line,
// whatever either side plays, ends in a mate that meets the goal. A line that
// ends before move_limit is proven but excluded from selection, and so is a
// node all of whose lines end early. Positions repeated along the line count
// against devil_repeat_limit. A node is stored in its ply-keyed table when it
// leaves, never before its search.
#include "search/devil.h"

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "moves/line_rules.h"
#include "search/dfpns_node.h"
#include "search/node_recovery.h"
#include "search/node_tables.h"
#include "search/verification.h"

namespace {

// What the classification does with a child.
enum class Fate { kept, removed, set_aside };

// Repetitions after an attacker move run under the defender's checks, after a
// defender move under the attacker's.
template <Side S>
constexpr uint8_t repetition_mask = S == Side::Hi ? CHK_YO_CHECKED : CHK_HI_CHECKED;

constexpr char REPEATED_CHECKS[] = "非合法手（連続王手同一局面ｎ回目）";

template <Side S>
inline void store_devil(NODE* ndp) {
    if constexpr (S == Side::Hi) store_hi_node_devil(ndp);
    else store_yo_node_devil(ndp);
}

// A settled mate from the table that this child's last move may not give.
inline bool refused_mate(const NODE* c, const PHASE* cp) {
    return (c->status & NS_SETTLED) && node_proven(c) && !test_drop_mate_rule(cp);
}

// A mate before move_limit is short.
inline void give_mate(NODE* c) {
    bool early = c->depth < move_limit;
    give_verdict(c, early ? NS_SHORT_MATE : NS_MATE);
    trace_child(c, early ? "早詰" : "詰");
}

// Children of an E# attacker node: the attacker's move must mate by move_limit.
Fate classify_after_attack(NODE* c, PHASE* cp, int rep) {
    if (rep == -1) {
        trace_child(c, REPEATED_CHECKS);
        if (c->depth < move_limit) return Fate::removed;
        give_verdict(c, NS_NULL);
        return Fate::set_aside;
    }
    lookup_yo_node_devil(c);
    if (!is_fresh(c)) {
        if (!refused_mate(c, cp)) return Fate::kept;
        trace_child(c, "非合法手（反則詰2）");
        return Fate::removed;
    }
    if (dispatch.op_is_yo_mated(cp)) {
        if (test_goal(cp) != 1) {
            trace_child(c, "失敗詰（非条件適合詰）");
            return Fate::removed;
        }
        give_mate(c);
        store_yo_node_devil(c);
    } else if (c->depth >= move_limit) {
        give_verdict(c, NS_ESCAPE);
        store_yo_node_devil(c);
        trace_child(c, "疑似逃れ（手数不足）");
    }
    return Fate::kept;
}

// Children of an ES# attacker node: an attacker move that mates the defender
// is the defender's way out.
Fate classify_after_self_attack(NODE* c, PHASE* cp, int rep) {
    if (rep != 0) {
        trace_child(c, REPEATED_CHECKS);
        return Fate::removed;
    }
    lookup_yo_node_devil(c);
    if (!is_fresh(c)) {
        if (!refused_mate(c, cp)) return Fate::kept;
        trace_child(c, "非合法手（受方玉反則詰2）");
        return Fate::removed;
    }
    if (!dispatch.op_is_yo_mated(cp)) return Fate::kept;
    if (test_goal(cp) != 1) {
        trace_child(c, "逃れ（受方玉失敗詰）");
        return Fate::removed;
    }
    give_verdict(c, NS_ESCAPE);
    store_yo_node_devil(c);
    trace_child(c, "逃れ（受方玉詰）");
    return Fate::kept;
}

// Children of a defender node. Under E# the attacker node below tests for mate
// and length; under ES# the defender's move must mate the attacker by move_limit.
template <bool Self>
Fate classify_after_defence(NODE* c, PHASE* cp, int rep) {
    if (rep == -2) {
        if (stip_flags & (STIP_OLDDEVIL | STIP_OLDDEVILSELF)) {
            give_verdict(c, NS_HOLD);
            trace_child(c, "保留（同一局面ｎ回目）");
        } else {
            give_verdict(c, NS_ESCAPE);
            trace_child(c, "逃れ（同一局面ｎ回目）");
        }
        return Fate::set_aside;
    }
    if (rep == -1) {
        trace_child(c, REPEATED_CHECKS);
        if (!Self) return Fate::removed;
        give_verdict(c, NS_NULL);
        return Fate::set_aside;
    }
    lookup_hi_node_devil(c);
    if (!Self) return Fate::kept;
    if (!is_fresh(c)) {
        if (!refused_mate(c, cp)) return Fate::kept;
        trace_child(c, "非合法手（反則詰2）");
        return Fate::removed;
    }
    if ((cp->chk & CHK_HI_CHECKED) && dispatch.op_is_hi_mated(cp)) {
        if (test_goal(cp) != 1) {
            trace_child(c, "失敗詰（非合法詰/非条件適合詰）");
            return Fate::removed;
        }
        give_mate(c);
        store_hi_node_devil(c);
    } else if (c->depth >= move_limit) {
        give_verdict(c, NS_ESCAPE);
        store_hi_node_devil(c);
        trace_child(c, "疑似逃れ（手数不足）");
    }
    return Fate::kept;
}

template <Side S, bool Self>
Fate classify(NODE* c, PHASE* cp, int rep) {
    if constexpr (S == Side::Yo) return classify_after_defence<Self>(c, cp, rep);
    else if constexpr (Self) return classify_after_self_attack(c, cp, rep);
    else return classify_after_attack(c, cp, rep);
}

// Generation, keys and classification of the node's children.
template <Side S, bool Self>
void expand(NODE* ndp, PHASE* php) {
    poll_node_recovery();
    php->child_count = 0;
    if constexpr (S == Side::Hi) dispatch.op_gen_hi_moves(ndp, php);
    else dispatch.op_gen_yo_moves(ndp, php);
    phase_count += php->child_count;
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = phase_at(c->phase);
        key_child<S>(c, php, cp);
        c->phase = 0;
        int rep = count_devil_repetition(c, cp, repetition_mask<S>);
        Fate fate = classify<S, Self>(c, cp, rep);
        if (fate == Fate::removed) {
            drop_child(c, cp, ndp, php);
        } else {
            if (fate == Fate::set_aside) --php->child_count;
            free_phase(cp);
        }
        c = following;
    }
}

inline uint16_t proven_len(const NODE* ndp) {
    return ndp->next ? static_cast<uint16_t>(1 + calc_max_proven_len(ndp)) : 0;
}
inline uint16_t disproven_len(const NODE* ndp) {
    return ndp->next ? static_cast<uint16_t>(1 + calc_max_disproven_len(ndp)) : 0;
}

NODE* first_loop_child(const NODE* ndp) {
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if ((c->status & NS_LOOP) && !node_set_aside(c)) return c;
    return nullptr;
}

// A proven child reached by a repetition may owe its proof to another line, so
// it is searched again on this one. A short child must be selectable for that;
// its search excludes it anew when its proof still ends early.
void reopen(NODE* c) {
    c->PR_NO = 1;
    c->DP_NO = 1;
    c->status &= static_cast<uint16_t>(~(NS_LOOP | NS_SETTLED | NS_EXCLUDED));
    lookup_hi_node_devil(c);
}

template <Side S, bool Self>
void search_devil(NODE* ndp);

// The node kind below a node where S moves.
template <Side S, bool Self>
constexpr void (*below)(NODE*) = search_devil<SideTraits<S>::other, Self>;

template <Side S, bool Self>
void devil_loop(NODE* ndp, PHASE* php) {
    // Only the ES# defender node reopens its children; it never excludes itself.
    constexpr bool reopens = S == Side::Yo && Self;
    const int ply = ndp->depth;
    for (;;) {
        ndp->PR_NO = calc_sum_pn(ndp);
        ndp->DP_NO = calc_min_dn(ndp);
        if (children_tracing()) print_trace_children(ndp);
        while (ndp->PR_NO < pn_threshold[ply] && ndp->DP_NO < dn_threshold[ply]) {
            uint32_t second;
            NODE* c = select_child_devil(ndp, &second);
            if (c == nullptr) break;
            pn_threshold[ply + 1] = pn_threshold[ply] + c->PR_NO - ndp->PR_NO;
            dn_threshold[ply + 1] = dn_threshold[ply] < second + 1 ? dn_threshold[ply] : second + 1;
            descend_child<S, below<S, Self>>(ndp, php, c);
            trace_loop_step(ndp);
            ndp->PR_NO = calc_sum_pn(ndp);
            ndp->DP_NO = calc_min_dn(ndp);
            if (children_tracing()) print_trace_children(ndp);
        }
        if (node_proven(ndp)) {
            if (reopens && !(ndp->status & NS_EXCLUDED)) {
                if (NODE* c = first_loop_child(ndp)) {
                    reopen(c);
                    continue;
                }
            }
            ndp->rest_len = proven_len(ndp);
            if (!reopens && ndp->depth + ndp->rest_len < move_limit) ndp->status |= NS_EXCLUDED;
        } else if (node_disproven(ndp)) {
            ndp->rest_len = disproven_len(ndp);
        }
        break;
    }
    trace_loop_end(ndp, S == Side::Yo && !Self);
    store_devil<S>(ndp);
}

template <Side S, bool Self>
void search_devil(NODE* ndp) {
    if (enter_node(ndp)) return;
    const int ply = ndp->depth;
    PHASE* php = phase_stack[ply];
    // A revisited node's position was rebuilt without its count of children.
    if (ndp->next) php->child_count = count_open_children(ndp);
    else expand<S, Self>(ndp, php);
    const bool no_child = ndp->next == 0 || php->child_count == 0;
    if (S == Side::Hi && !Self && no_child) {
        give_verdict(ndp, NS_ESCAPE);
        store_hi_node_devil(ndp);
        trace_node(ndp, "逃れ（王手なし）");
        return;
    }
    mark_line_end(ply);
    if (trace_level) {
        search_every_child<S, below<S, Self>>(ndp, php);
        store_devil<S>(ndp);
        return;
    }
    if (S == Side::Yo && Self && no_child) {
        give_verdict(ndp, NS_ESCAPE);
        trace_node(ndp, "逃れ（受手なし）");
        return;
    }
    devil_loop<S, Self>(ndp, php);
}

// A root whose whole proof ends before move_limit has no solution of that
// length. The ES# defender node never marks itself so, hence the length test.
void solve_devil(NODE* root, void (*search)(NODE*)) {
    begin_root_search(root);
    search(root);
    bool full_length = root->depth + root->rest_len >= move_limit;
    if (node_proven(root) && !(root->status & NS_EXCLUDED) && full_length) post_process_devil(root);
    run_phase = 0;
}

}  // namespace

void search_hi_devil(NODE* ndp) { search_devil<Side::Hi, false>(ndp); }
void search_yo_devil(NODE* ndp) { search_devil<Side::Yo, false>(ndp); }
void search_hi_devil_self(NODE* ndp) { search_devil<Side::Hi, true>(ndp); }
void search_yo_devil_self(NODE* ndp) { search_devil<Side::Yo, true>(ndp); }

void solve_hi_devil(NODE* root) { solve_devil(root, search_hi_devil); }
void solve_yo_devil(NODE* root) { solve_devil(root, search_yo_devil); }
void solve_hi_devil_self(NODE* root) { solve_devil(root, search_hi_devil_self); }
void solve_yo_devil_self(NODE* root) { solve_devil(root, search_yo_devil_self); }
