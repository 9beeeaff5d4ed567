// Retro search drivers.
//
// The retractions are walked depth-first like the forward help walks: a node
// generates its retractions, filters them, walks them one after the other and
// frees them before it returns. The two sides take back alternately, the
// defender alone under YSHR. From each position after the last retraction the
// forward search runs at the full move count N; from the root and from earlier
// retracted positions a shortened forward search of the same length looks for
// solutions that need fewer retractions.
#include "search/retro_search.h"

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/side.h"
#include "moves/keys.h"
#include "search/help_search.h"
#include "search/position_tables.h"
#include "search/progress.h"
#include "search/trace.h"

RetroForward retro_forward = {&walk_hi_help, &walk_yo_help, &walk_hi_helpself, &walk_yo_helpself};

namespace {

using Walker = int (*)(NODE*);

inline bool series_retro() { return (stip_flags & STIP_YSHR) != 0; }
inline bool help_goal() { return (stip_flags & (STIP_HELPMATE | STIP_HELPSTALE)) != 0; }

// The forward part of `plies` moves: after the defender's series retractions
// (series) the attacker moves first whatever the count; otherwise the count's
// parity and the goal decide (H#, H=: the attacker makes the last move).
inline bool odd_part(int plies, bool series) { return series || (plies & 1); }

bool forward_attacker_first(int plies, bool series) { return odd_part(plies, series) == help_goal(); }

Walker forward_walker(int plies, bool series) {
    const bool odd = odd_part(plies, series);
    if (help_goal()) return odd ? retro_forward.hi_help : retro_forward.yo_help;
    return odd ? retro_forward.yo_helpself : retro_forward.hi_helpself;
}

// The forward search from the node's position with move count m.
void search_forward(NODE* ndp, int m, bool series) {
    forward_walker(m - position_of(ndp)->depth, series)(ndp);
}

// A shortened forward search: its solutions print as short, and it is traced
// only under /TA.
void search_short(NODE* ndp, int m, bool series) {
    const uint16_t saved_trace = trace_level;
    if (!trace_all) trace_level = 0;
    short_search_flag = 0xff;
    move_limit = static_cast<uint16_t>(m);
    search_forward(ndp, m, series);
    move_limit = target_moves;
    short_search_flag = 0;
    trace_level = saved_trace;
}

// The shortened forward search after a retraction of the attacker (hi) or of
// the defender: the side that took its move back moves first. The forward
// part keeps its length when that side can open it; otherwise (an odd
// distance to the last retraction, under /XO) it is one move shorter, and
// with no move left there is nothing to search.
void search_short_after(NODE* ndp, bool hi, bool series) {
    const int ply = position_of(ndp)->depth;
    int plies = target_moves - retro_moves;
    if (!series && forward_attacker_first(plies, false) != hi) --plies;
    if (plies >= 1) search_short(ndp, ply + plies, series);
}

template <Side S>
int filter_retro_child(PHASE* parent, PHASE* x) {
    const int c = x->depth, r = retro_moves;
    if (S == Side::Yo && series_retro()) {
        // The attacker moves next.
        if (x->chk & CHK_YO_CHECKED) return -1;
    } else if (c >= r) {
        // The side that does not open the forward part must not stand in check.
        const bool attacker_first = forward_attacker_first(target_moves - r, false);
        if (x->chk & (attacker_first ? CHK_YO_CHECKED : CHK_HI_CHECKED)) return -1;
    }
    // The forward searches from x derive their keys from x's, so x always gets them.
    if constexpr (S == Side::Hi) hash_hi_retraction(parent, x);
    else hash_yo_retraction(parent, x);
    if (c < move_limit) {
        if constexpr (S == Side::Hi) {
            if ((search_opts & SO_MHE_STORE) && find_hi_position(x)) return -1;
        } else {
            if ((search_opts & SO_MYE_STORE) && find_yo_position(x)) return -1;
        }
    }
    return 0;
}

template <Side S>
inline void take_out_of_sequence(const PHASE* php) {
    if constexpr (S == Side::Hi) remove_hi_sph(php);
    else remove_yo_sph(php);
}

template <Side S>
void generate(NODE* ndp, PHASE* php) {
    php->child_count = 0;
    ndp->next = 0;
    if constexpr (S == Side::Hi) {
        dispatch.op_gen_hi_retractions(ndp, php);
    } else {
        const uint8_t saved = non_check_flag;
        if (stip_flags & (STIP_FHR | STIP_YSHR)) non_check_flag = 0xff;
        dispatch.op_gen_yo_retractions(ndp, php);
        non_check_flag = saved;
    }
}

template <Side S>
int walk_retro(NODE* ndp) {
    constexpr bool hi = S == Side::Hi;
    PHASE* php = position_of(ndp);
    const int d = php->depth, n = move_limit, r = retro_moves;
    const bool series = !hi && series_retro();
    if (solution_count >= solution_limit) return 0;
    if (hi ? d >= n : d > n) return 0;
    poll_keys_between_ticks(++phase_count);
    if (phase_count >= progress_next) tick_progress();
    if (trace_level >= 1 && d >= 1 && print_trace_line(php)) return 0;
    open_escape_watch(d);

    generate<S>(ndp, php);
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = position_of(c);
        if (filter_retro_child<S>(php, cp) != 0) {
            remove_child(c, ndp, php);
        } else if (!hi && (hint_flags & HINT_YCPA) && cp->move.cap == NO_PIECE) {
            take_out_of_sequence<S>(cp);
            remove_child(c, ndp, php);
        } else {
            c->board_key = cp->board_key;
            c->hand_key = cp->hand_key;
            c->move = cp->move;
        }
        c = following;
    }

    const bool shortened = !(hint_flags & HINT_NSMT);
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        const int k = cp->depth;
        phase_stack[k] = cp;
        phase_stack[k + 1] = nullptr;
        if (!follow_saved_line(c, cp)) continue;
        if (k < r) {
            const bool even_rest = (r - k) % 2 == 0;
            if (shortened && ((r >= 2 && even_rest) || xo_enabled || series)) search_short_after(c, hi, series);
            if (hi || series) walk_retro<Side::Yo>(c);
            else walk_retro<Side::Hi>(c);
        } else {
            if (!series && probe_depth_limit > 0 && run_probe(c) != 0) continue;
            search_forward(c, n, series);
        }
    }

    if constexpr (hi) free_hi_walked_children(ndp, php);
    else free_yo_walked_children(ndp, php);
    if (series) record_yo_escape(php);
    else record_hi_escape(php);
    return 0;
}

template <Side S>
int solve_retro(NODE* root) {
    run_phase = 2;
    const int r = retro_moves;
    const bool series = S == Side::Yo && series_retro();
    if (!(hint_flags & HINT_NSMT) && r >= 2 && r % 2 == 0) search_short(root, move_limit - r, series);
    walk_retro<S>(root);
    refuse_unfollowed_save();
    run_phase = 0;
    return 0;
}

}  // namespace

int solve_hi_retro(NODE* root) { return solve_retro<Side::Hi>(root); }
int solve_yo_retro(NODE* root) { return solve_retro<Side::Yo>(root); }
int walk_hi_retro(NODE* ndp) { return walk_retro<Side::Hi>(ndp); }
int walk_yo_retro(NODE* ndp) { return walk_retro<Side::Yo>(ndp); }
int filter_hi_retro_child(PHASE* parent, PHASE* child) { return filter_retro_child<Side::Hi>(parent, child); }
int filter_yo_retro_child(PHASE* parent, PHASE* child) { return filter_retro_child<Side::Yo>(parent, child); }

// ---- the full-width retraction probe ----

namespace {

template <Side S>
int probe_moves(NODE* ndp, int depth) {
    PHASE* php = phase_at(ndp->phase);
    uint8_t saved = non_check_flag;
    non_check_flag = 0xff;
    if constexpr (S == Side::Hi) dispatch.op_gen_hi_retractions(ndp, php);
    else dispatch.op_gen_yo_retractions(ndp, php);
    non_check_flag = saved;
    if (ndp->next == 0) return -1;
    int answer = -1;
    if (depth == 0) {
        answer = 0;
    } else {
        for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
            int r = S == Side::Hi ? probe_yo_moves(c, depth - 1) : probe_hi_moves(c, depth - 1);
            if (r == 0) {
                answer = 0;
                break;
            }
        }
    }
    // The probe's children have no in-sequence entries of their own (retraction
    // generation adds none), so each gives back its position and node only.
    free_children(ndp);
    if (ndp->phase) phase_at(ndp->phase)->child_count = 0;
    return answer;
}

}  // namespace

int probe_hi_moves(NODE* ndp, int depth) { return probe_moves<Side::Hi>(ndp, depth); }
int probe_yo_moves(NODE* ndp, int depth) { return probe_moves<Side::Yo>(ndp, depth); }

int run_probe(NODE* ndp) {
    run_phase = 11;
    const PHASE* php = phase_at(ndp->phase);
    int r = (php->phase_flags & PF_YO_TO_MOVE) ? probe_hi_moves(ndp, probe_depth_limit)
                                               : probe_yo_moves(ndp, probe_depth_limit);
    run_phase = 2;
    return r;
}
