// Width-first search of the helpmate and series families.
//
// A level is a list of the nodes of one ply linked through sibling. A level
// function generates the children of every node of its level and joins them into
// the next level (hung from the level's holder), hands that to the next level
// function and frees it whole when the deeper search returns. Positions are
// freed early: a node keeps copies of its keys and move. hi_hash and yo_hash
// serve as level tables: a position reached twice at one ply is searched once
// (the second node is linked to the first), one reached again at a later ply is
// dropped.
#include "search/width_first.h"

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/side.h"
#include "moves/keys.h"
#include "moves/line_rules.h"
#include "moves/mobility.h"
#include "report/solutions.h"
#include "search/dfpns.h"
#include "search/help_search.h"
#include "search/line_filters.h"

namespace {

// What a node of a level comes to.
enum class Verdict : uint8_t {
    Expand,  // its children join the next level
    Solved,  // it met the goal: printed
    Cut,     // cut off by a hint: its position is freed
    Leave,   // not expanded
};

struct Level {
    NODE* holder;  // the node whose next holds the next level
    bool settled;  // a solution was printed at this level
    bool stopped;  // the solution limit was reached
};

// ---- level tables ----

template <Side S>
inline uint32_t* level_table() {
    if constexpr (S == Side::Hi) return hi_hash;
    else return yo_hash;
}

inline uint32_t level_bucket(const NODE* n) {
    return (static_cast<uint32_t>(n->board_key) ^ n->hand_key) & node_table_mask;
}

template <Side S>
int insert_level(NODE* n) {
    uint32_t& head = level_table<S>()[level_bucket(n)];
    for (NODE* e = node_at(head); e; e = node_at(e->PR_NO)) {
        if (e->board_key != n->board_key || e->hand_key != n->hand_key) continue;
        if (e->depth != n->depth) return -2;
        n->PR_NO = node_index(e);
        n->status |= NS_LINKED;
        return -1;
    }
    n->PR_NO = head;
    head = node_index(n);
    return 0;
}

// A node not found in its chain (its keys changed after it was taken out) is
// left alone.
template <Side S>
void unlink_level(NODE* n) {
    const uint32_t self = node_index(n);
    for (uint32_t* link = &level_table<S>()[level_bucket(n)]; *link; link = &node_at(*link)->PR_NO) {
        if (*link != self) continue;
        *link = n->PR_NO;
        n->PR_NO = 0;
        return;
    }
}

template <Side S>
void free_level(NODE* first) {
    for (NODE* n = first; n;) {
        NODE* following = node_at(n->sibling);
        if (!(n->status & NS_LINKED)) unlink_level<S>(n);
        if (n->phase) free_phase(position_of(n));
        n->phase = 0;
        n->sibling = n->next = 0;
        free_node(n);
        n = following;
    }
}

// ---- one level ----

template <Side S>
void filter_children(NODE* n) {
    if constexpr (S == Side::Hi) {
        if (scond_flags & SC_ABSTINENT) wfs_filter_hi_abstinent(n);
        else if (scond_flags & SC_GREEDY) wfs_filter_hi_greedy(n);
    } else {
        if (scond_flags & SC_ABSTINENT) wfs_filter_yo_abstinent(n);
        else if (scond_flags & SC_GREEDY) wfs_filter_yo_greedy(n);
        else if (fcond_flags & FC_MAXI) wfs_filter_yo_maxi(n);
        else if (fcond_flags & FC_MINI) wfs_filter_yo_mini(n);
    }
}

// Keys, move and table entry of each child of n (moves of S). keep: the
// positions of linked children are kept.
template <Side S>
void offer_children(NODE* n, PHASE* php, bool keep) {
    const bool reach_test = (stip_flags & STIP_HELPREP_FAMILY) && !(fcond_flags & FC_CIRCE_FAMILY);
    for (NODE* c = node_at(n->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = position_of(c);
        if (reach_test && is_root_unreachable(cp)) {
            remove_child(c, n, php);
            c = following;
            continue;
        }
        key_child<S>(c, php, cp);
        const int r = insert_level<S>(c);
        if (r == -2) {
            remove_child(c, n, php);
        } else if (r == -1 && !keep) {
            free_phase(cp);
            c->phase = 0;
        }
        c = following;
    }
}

void cut_node(NODE* n) {
    if (n->phase) free_phase(position_of(n));
    n->phase = 0;
    n->status |= NS_DISPROVEN;
}

// Removes the children of n that drop answers true for (before they are offered).
template <class Drop>
void remove_children_if(NODE* n, PHASE* php, Drop drop) {
    for (NODE* c = node_at(n->next); c;) {
        NODE* following = node_at(c->sibling);
        if (drop(position_of(c))) remove_child(c, n, php);
        c = following;
    }
}

// The level starting at first, S to move. test decides a node before its
// generation, generate makes its children, after looks at them once the
// condition filter has run. keep: positions stay (a shortened search is run on
// this level and the level goes on afterwards).
template <Side S, class Test, class Generate, class After>
Level build_level(NODE* first, Test test, Generate generate, After after, bool keep) {
    Level lv{first, false, false};
    const int ply = first->depth;
    wfs_depth = static_cast<uint16_t>(ply + 1);
    NODE* tail = nullptr;  // last child of the next level so far
    for (NODE* n = first; n; n = node_at(n->sibling)) {
        if (n->status & (NS_LINKED | NS_DISPROVEN)) continue;
        count_visit();
        // Children of an earlier search on this level (a series probe) are gone.
        n->next = 0;
        PHASE* php = position_of(n);
        Verdict v = test(n, php);
        if (v == Verdict::Expand) {
            php->child_count = 0;
            generate(n, php);
            filter_children<S>(n);
            v = after(n, php);
            if (v == Verdict::Expand) offer_children<S>(n, php, keep);
        }
        if (v == Verdict::Solved) {
            print_exhaustive_solution(php);
            key_poll_due = true;
            n->status |= NS_MATE;
            lv.holder->status |= NS_SETTLED;
            lv.settled = true;
            if (limit_reached()) {
                if (tail != nullptr) free_level<S>(node_at(lv.holder->next));
                lv.holder->next = 0;
                lv.stopped = true;
                return lv;
            }
        } else if (v == Verdict::Cut) {
            cut_node(n);
        }
        if (tail == nullptr) lv.holder = n;
        if (n->next) {
            if (tail != nullptr) tail->sibling = n->next;
            tail = node_at(n->next);
            while (tail->sibling) tail = node_at(tail->sibling);
        }
        if (v == Verdict::Expand && ply >= 1 && !keep) {
            free_phase(php);
            n->phase = 0;
        }
    }
    // The mark goes with the holder when a later node took its place.
    if (lv.settled) lv.holder->status |= NS_SETTLED;
    return lv;
}

// Hands the next level (moves of Mover) to fn when go, then frees it.
template <Side Mover>
void descend(Level& lv, int (*fn)(NODE*), bool go) {
    NODE* next = node_at(lv.holder->next);
    if (next == nullptr) return;
    const int next_ply = next->depth;
    if (go) {
        node_stack[next_ply] = next;
        fn(next);
    }
    free_level<Mover>(next);
    node_stack[next_ply] = nullptr;
    lv.holder->next = 0;
}

// Runs fn on a level at the shortened move count limit.
void run_short_level(NODE* level, int limit, int (*fn)(NODE*)) {
    const int ply = level->depth;
    const uint16_t level_ply = wfs_depth;
    node_stack[ply] = level;
    full_move_limit = move_limit;
    move_limit = static_cast<uint16_t>(limit);
    short_search_flag = 0xff;
    fn(level);
    move_limit = full_move_limit;
    short_search_flag = 0;
    wfs_depth = level_ply;
    full_move_limit = 0;
}

// The next level of an attacker series below ply N: the checks end the series
// and are searched at once for a short solution (probe at the move count
// probe_limit); the quiet moves go on with more only when that printed nothing.
void split_series(Level& lv, int probe_limit, int (*probe)(NODE*), int (*more)(NODE*)) {
    NODE* next = node_at(lv.holder->next);
    lv.holder->next = 0;
    if (next == nullptr) return;
    const int next_ply = next->depth;
    NODE* heads[2] = {nullptr, nullptr};
    NODE* tails[2] = {nullptr, nullptr};
    for (NODE* c = next; c;) {
        NODE* following = node_at(c->sibling);
        c->sibling = 0;
        const NODE* own = (c->status & NS_LINKED) ? node_at(c->PR_NO) : c;
        const int k = (position_of(own)->chk & CHK_YO_CHECKED) ? 0 : 1;
        if (tails[k] != nullptr) tails[k]->sibling = node_index(c);
        else heads[k] = c;
        tails[k] = c;
        c = following;
    }
    const int before = solution_count;
    if (heads[0] != nullptr && !(hint_flags & HINT_NSMT)) run_short_level(heads[0], probe_limit, probe);
    if (heads[0] != nullptr) free_level<Side::Hi>(heads[0]);
    if (heads[1] != nullptr && solution_count == before) {
        node_stack[next_ply] = heads[1];
        more(heads[1]);
    }
    if (heads[1] != nullptr) free_level<Side::Hi>(heads[1]);
    node_stack[next_ply] = nullptr;
}

// ---- tests ----

// sweep_yo_help at ply N.
Verdict help_goal(PHASE* php) {
    const uint32_t s = stip_flags;
    bool goal = false;
    if (s == STIP_HELPREP_YO) return board_equals_root(php) ? Verdict::Solved : Verdict::Leave;
    if (s == STIP_SH_STALE || s == STIP_SER_STALE || s == STIP_HELPSTALE)
        goal = !(php->chk & CHK_YO_CHECKED) && dispatch.op_is_yo_stalemated(php);
    else if (s == STIP_SH || s == STIP_SER || s == STIP_HELPMATE)
        goal = dispatch.op_is_yo_mated(php);
    return goal && test_goal(php) == 1 ? Verdict::Solved : Verdict::Leave;
}

// sweep_hi_helpself at ply N, and a node of it without children.
Verdict helpself_goal(PHASE* php) {
    const uint32_t s = stip_flags;
    bool goal = false;
    if (s == STIP_HELPREP) return board_equals_root(php) ? Verdict::Solved : Verdict::Leave;
    if (s == STIP_SHS_STALE || s == STIP_SS_STALE || s == STIP_HELPSELFSTALE)
        goal = !(php->chk & CHK_HI_CHECKED) && dispatch.op_is_hi_stalemated(php);
    else if (s == STIP_SHS || s == STIP_SS || s == STIP_HELPSELFMATE)
        goal = (php->chk & CHK_HI_CHECKED) && dispatch.op_is_hi_mated(php);
    return goal && test_goal(php) == 1 ? Verdict::Solved : Verdict::Leave;
}

void generate_yo(NODE* n, PHASE* php) { dispatch.op_gen_yo_moves(n, php); }

}  // namespace

// ---- level functions ----

int sweep_hi_help(NODE* first) {
    const int ply = first->depth, n = move_limit;
    const bool keep = short_search_flag == 0xff;
    auto test = [](NODE*, PHASE*) { return Verdict::Expand; };
    auto generate = [ply, n](NODE* nd, PHASE* php) {
        if (ply < n - 1) {
            generate_hi_moves(nd, php, (scond_flags & SC_CHECK_OPTIONAL) != 0);
        } else if (drop_mate_rule() && !capture_filters()) {
            dispatch.op_gen_hi_final_drops(nd, php);
        } else {
            // A stalemating last move gives no check.
            const bool quiet = (stip_flags & (STIP_HELPSTALE | STIP_SH_STALE)) || (scond_flags & SC_CHECK_OPTIONAL);
            generate_hi_moves(nd, php, quiet);
        }
    };
    auto after = [](NODE*, PHASE*) { return Verdict::Expand; };
    Level lv = build_level<Side::Hi>(first, test, generate, after, keep);
    if (!lv.stopped) descend<Side::Hi>(lv, sweep_yo_help, true);
    return 0;
}

int sweep_yo_help(NODE* first) {
    const int ply = first->depth, n = move_limit;
    auto test = [ply, n](NODE*, PHASE* php) {
        if (ply >= n) return help_goal(php);
        if (ply >= 1 && (stip_flags & STIP_HELPREP_YO) && keys_equal_root(php)) return Verdict::Solved;
        if (dsqc_cuts(php, ply)) return Verdict::Cut;
        return Verdict::Expand;
    };
    auto after = [](NODE* nd, PHASE* php) {
        if (nd->next == 0 && (stip_flags & STIP_HELPMATE) && (php->chk & CHK_YO_CHECKED) &&
            dispatch.op_is_yo_mated(php)) {
            if (test_goal(php) == 1) return Verdict::Solved;
            // A mate that misses the goal must not shut out the same position
            // reached later: out of the table, and a key nothing else has.
            wfs_unlink_hi(nd);
            nd->hand_key ^= wfs_key;
        }
        return Verdict::Expand;
    };
    Level lv = build_level<Side::Yo>(first, test, generate_yo, after, false);
    if (!lv.stopped) descend<Side::Yo>(lv, sweep_hi_help, ply < n && !lv.settled);
    return 0;
}

int sweep_hi_helpself(NODE* first) {
    const int ply = first->depth, n = move_limit;
    auto test = [ply, n](NODE*, PHASE* php) {
        if (ply >= n) return helpself_goal(php);
        if (ply >= 1 && (stip_flags & STIP_HELPREP) && keys_equal_root(php)) return Verdict::Solved;
        if (dsqc_cuts(php, ply)) return Verdict::Cut;
        if ((hint_flags & HINT_HMPC2) && dispatch.op_count_hi_mobile != nullptr &&
            dispatch.op_count_hi_mobile(php) > (n - ply) / 2 + hmpc2_margin) {
            ++hmpc2_fail_count;
            return Verdict::Cut;
        }
        return Verdict::Expand;
    };
    auto generate = [](NODE* nd, PHASE* php) {
        generate_hi_moves(nd, php, (scond_flags & (SC_NON_CHECK | SC_CHECK_OPTIONAL)) != 0);
    };
    auto after = [](NODE* nd, PHASE* php) {
        if (nd->next == 0 && helpself_goal(php) == Verdict::Solved) return Verdict::Solved;
        return Verdict::Expand;
    };
    Level lv = build_level<Side::Hi>(first, test, generate, after, false);
    if (!lv.stopped) descend<Side::Hi>(lv, sweep_yo_helpself, !lv.settled);
    return 0;
}

int sweep_yo_helpself(NODE* first) {
    const int ply = first->depth, n = move_limit;
    auto test = [ply, n](NODE*, PHASE* php) {
        if ((hint_flags & HINT_HMPC) && ply >= n - 5 && dispatch.op_count_hi_mobile != nullptr &&
            dispatch.op_count_hi_mobile(php) >= hmpc_margin + (n - ply)) {
            ++hmpc_fail_count;
            return Verdict::Cut;
        }
        return Verdict::Expand;
    };
    auto generate = [ply, n](NODE* nd, PHASE* php) {
        if (ply < n - 1 || capture_filters()) generate_yo(nd, php);
        else if (drop_mate_rule()) dispatch.op_gen_yo_final_drops(nd, php);
        else if (stip_flags & (STIP_SELFMATE | STIP_HELPSELFMATE | STIP_DEVILSELF)) generate_yo_checking_moves(nd, php);
        else generate_yo(nd, php);
    };
    auto after = [ply, n](NODE* nd, PHASE* php) {
        if ((hint_flags & HINT_YMSPA) && ply >= 1) {
            const uint8_t to = nd->move.to;
            remove_children_if(nd, php, [to](const PHASE* cp) { return cp->move.to != to; });
        }
        if (hint_flags & HINT_YCPA) remove_children_if(nd, php, [](const PHASE* cp) { return cp->move.cap == NO_PIECE; });
        if (hint_flags & HINT_YWCPA) {
            bool capture = false;
            for (const NODE* c = node_at(nd->next); c && !capture; c = node_at(c->sibling))
                capture = position_of(c)->move.cap != NO_PIECE;
            if (capture) remove_children_if(nd, php, [](const PHASE* cp) { return cp->move.cap == NO_PIECE; });
        }
        // SS#, SS=: the defender is forced; one reply that misses the goal refutes.
        if ((stip_flags & (STIP_SS | STIP_SS_STALE)) && ply >= n - 1) {
            bool refuted = false;
            for (NODE* c = node_at(nd->next); c && !refuted; c = node_at(c->sibling))
                refuted = helpself_goal(position_of(c)) != Verdict::Solved;
            if (refuted) remove_children_if(nd, php, [](const PHASE*) { return true; });
        }
        return Verdict::Expand;
    };
    Level lv = build_level<Side::Yo>(first, test, generate, after, false);
    if (!lv.stopped) descend<Side::Yo>(lv, sweep_hi_helpself, ply < n && !lv.settled);
    return 0;
}

int sweep_hi_series(NODE* first) {
    const int ply = first->depth, n = move_limit;
    auto test = [ply, n](NODE*, PHASE* php) {
        if ((hint_flags & HINT_YMPC2) && count_yo_mobile(php) > ympc2_margin + (n - ply)) {
            ++ympc2_fail_count;
            return Verdict::Cut;
        }
        return Verdict::Expand;
    };
    auto generate = [ply, n](NODE* nd, PHASE* php) {
        generate_hi_moves(nd, php, ply < n - 1 || (stip_flags & STIP_SER_STALE));
    };
    auto after = [](NODE*, PHASE*) { return Verdict::Expand; };
    Level lv = build_level<Side::Hi>(first, test, generate, after, false);
    if (lv.stopped) return 0;
    if (ply + 1 >= n) descend<Side::Hi>(lv, sweep_yo_help, true);
    else split_series(lv, ply + 1, sweep_yo_help, sweep_hi_series);
    return 0;
}

int sweep_hi_series_self(NODE* first) {
    const int ply = first->depth, n = move_limit;
    auto test = [](NODE*, PHASE*) { return Verdict::Expand; };
    auto generate = [](NODE* nd, PHASE* php) { generate_hi_moves(nd, php, true); };
    auto after = [](NODE*, PHASE*) { return Verdict::Expand; };
    Level lv = build_level<Side::Hi>(first, test, generate, after, false);
    if (lv.stopped) return 0;
    if (ply + 1 >= n - 1) descend<Side::Hi>(lv, sweep_yo_helpself, true);
    else split_series(lv, ply + 2, sweep_yo_helpself, sweep_hi_series_self);
    return 0;
}

int sweep_yo_series(NODE* first) {
    const int ply = first->depth, n = move_limit;
    auto test = [](NODE*, PHASE* php) {
        return (php->chk & CHK_HI_CHECKED) ? Verdict::Leave : Verdict::Expand;
    };
    auto after = [](NODE*, PHASE*) { return Verdict::Expand; };
    Level lv = build_level<Side::Yo>(first, test, generate_yo, after, false);
    if (lv.stopped) return 0;
    const int next_ply = ply + 1;
    if (next_ply >= n - 1) {
        descend<Side::Yo>(lv, sweep_hi_help, true);
        return 0;
    }
    if (hint_flags & HINT_NSMT) {
        descend<Side::Yo>(lv, sweep_yo_series, true);
        return 0;
    }
    NODE* next = node_at(lv.holder->next);
    if (next == nullptr) return 0;
    // Can the attacker reach the goal at once from a position of the next level?
    const int before = solution_count;
    run_short_level(next, next_ply + 1, sweep_hi_help);
    // A check on the attacker ends the defender's series.
    for (NODE* c = next; c; c = node_at(c->sibling))
        if (!(c->status & NS_LINKED) && c->phase && (position_of(c)->chk & CHK_HI_CHECKED)) cut_node(c);
    for (NODE* c = next; c; c = node_at(c->sibling))
        if ((c->status & NS_LINKED) && node_at(c->PR_NO)->phase == 0) c->status |= NS_DISPROVEN;
    descend<Side::Yo>(lv, sweep_yo_series, solution_count == before);
    return 0;
}

// ---- level tables ----

int wfs_insert_hi(NODE* ndp) { return insert_level<Side::Hi>(ndp); }
int wfs_insert_yo(NODE* ndp) { return insert_level<Side::Yo>(ndp); }
void wfs_unlink_hi(NODE* ndp) { unlink_level<Side::Hi>(ndp); }
void wfs_unlink_yo(NODE* ndp) { unlink_level<Side::Yo>(ndp); }
void wfs_free_level_hi(NODE* first) { free_level<Side::Hi>(first); }
void wfs_free_level_yo(NODE* first) { free_level<Side::Yo>(first); }

// ---- condition filters ----

void wfs_filter_hi_abstinent(NODE* ndp) { prune_hi_abstinent(ndp, position_of(ndp)); }
void wfs_filter_hi_greedy(NODE* ndp) { prune_hi_greedy(ndp, position_of(ndp)); }
void wfs_filter_yo_abstinent(NODE* ndp) { prune_yo_abstinent(ndp, position_of(ndp)); }
void wfs_filter_yo_greedy(NODE* ndp) { prune_yo_greedy(ndp, position_of(ndp)); }
void wfs_filter_yo_maxi(NODE* ndp) { prune_yo_maxi(ndp, position_of(ndp)); }
void wfs_filter_yo_mini(NODE* ndp) { prune_yo_mini(ndp, position_of(ndp)); }
