// Exhaustive depth-first search of the helpmate, help-selfmate, help-repetition
// and series families.
//
// No proof tree is kept: a walker generates its node's children, tests them,
// walks them one after the other and frees them before it returns, so only the
// current line (phase_stack) and the children of its nodes are in memory. Every
// line that reaches the goal is reported at once and counted.
#include "search/help_search.h"

#include <cstring>

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/program.h"
#include "core/side.h"
#include "moves/analysis.h"
#include "moves/keys.h"
#include "moves/line_rules.h"
#include "moves/mobility.h"
#include "problem/pieces.h"
#include "problem/validation.h"
#include "report/solutions.h"
#include "search/dfpns.h"
#include "search/line_filters.h"
#include "search/position_tables.h"
#include "search/trace.h"
#include "search/width_first.h"

uint64_t ympc2_fail_count = 0;

namespace {

using Walker = int (*)(NODE*);

// Moves the mover still has after a move that reaches ply d.
inline int moves_left(int d) { return (move_limit - d) / 2; }

inline bool free_checks() { return (scond_flags & (SC_NON_CHECK | SC_CHECK_OPTIONAL)) != 0; }

inline bool is_dropmate_kind(int pc) {
    return pc != 0xff && (pc == dropmate_kinds[0] || pc == dropmate_kinds[1]);
}
inline bool holds_dropmate_kind(const int16_t* hand) {
    for (int k = 0; k < 2; ++k) {
        int pc = dropmate_kinds[k];
        if (pc < HAND_SIZE && hand[pc] > 0) return true;
    }
    return false;
}

int hand_total(const int16_t* hand) {
    int n = 0;
    for (const uint8_t* p = hand_pcs; *p != 0xff; ++p) n += hand[*p];
    return n;
}

// The position enters the current line at its ply; the line ends after it.
inline void put_on_line(PHASE* php) {
    phase_stack[php->depth] = php;
    phase_stack[php->depth + 1] = nullptr;
}

// A goal reached at php. Under ヘルプセルフ the help-self step reports instead.
void report_goal(PHASE* php) {
    if (fcond_flags & FC_HELPSELF) return;
    put_on_line(php);
    report_mate_found(php);
    key_poll_due = true;
}

inline bool keeps_ply_lists() {
    return (fcond_flags & FC_MADRASI) || (scond_flags & SC_TENJIKU) || orphan_pc != NO_PIECE || friend_pc != NO_PIECE;
}
// The per-ply analysis lists of these conditions must be those of the current line.
inline void reanalyze(PHASE* php) {
    if (keeps_ply_lists()) dispatch.op_analyze_position(php);
}

// The position of a walker's node, counted, traced and re-analysed; null when
// the node ends at its entry: the limit is reached, the node lies beyond ply N
// (a moving node: at ply N), or the trace stops it. moving: the node's side
// always moves, and the walker stops at the trace level; help_family: the four
// help walkers skip retracted positions at the trace level during a shortened
// search.
PHASE* enter_node(NODE* ndp, bool moving, bool help_family) {
    const int ply = ndp->depth;
    if (limit_reached() || ply > move_limit - (moving ? 1 : 0)) return nullptr;
    PHASE* php = position_of(ndp);
    count_visit();
    open_escape_watch(ply);
    if (trace_level >= 1 && ply >= 1) {
        if (help_family && ply >= trace_level && short_search_flag == 0xff && (php->phase_flags & PF_RETRO))
            return nullptr;
        if (print_trace_line(php)) return nullptr;
        if (moving && ply >= trace_level) return nullptr;
    }
    reanalyze(php);
    return php;
}

inline void generate_hi(NODE* ndp, PHASE* php, bool all) { generate_hi_moves(ndp, php, all); }

void generate_yo(NODE* ndp, PHASE* php) {
    php->child_count = 0;
    ndp->next = 0;
    dispatch.op_gen_yo_moves(ndp, php);
}

void generate_final(NODE* ndp, PHASE* php, void (*gen)(NODE*, PHASE*)) {
    php->child_count = 0;
    ndp->next = 0;
    gen(ndp, php);
}

// The last defender move of the helpself and series-self families. checks: only
// moves that give check are of use (the defender cooperates and must mate).
void generate_yo_last(NODE* ndp, PHASE* php, bool checks) {
    if (capture_filters()) generate_yo(ndp, php);
    else if (drop_mate_rule()) generate_final(ndp, php, dispatch.op_gen_yo_final_drops);
    else if (checks) generate_yo_checking_moves(ndp, php);
    else generate_yo(ndp, php);
}

// Keys and move of each child; a repeated check is removed (S is the mover).
template <Side S>
void take_children(NODE* ndp, PHASE* php) {
    const bool repetition = (search_opts & (S == Side::Hi ? SO_HAS : SO_YAS)) != 0;
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = position_of(c);
        key_child<S>(c, php, cp);
        if (repetition && c->depth >= 2 && (cp->chk & SideTraits<S>::enemy_checked_bit)) {
            const int perpetual = S == Side::Hi ? is_hi_perpetual_check(cp) : is_yo_perpetual_check(cp);
            if (perpetual) remove_child(c, ndp, php);
        }
        c = following;
    }
}

// The children of side S that the capture conditions refuse leave.
template <Side S>
void filter_conditions(NODE* ndp, PHASE* php) {
    if constexpr (S == Side::Hi) {
        if (scond_flags & SC_ABSTINENT) prune_hi_abstinent(ndp, php);
        else if (scond_flags & SC_GREEDY) prune_hi_greedy(ndp, php);
    } else {
        if (scond_flags & SC_ABSTINENT) filter_yo_abstinent(ndp, php);
        else if (scond_flags & SC_GREEDY) filter_yo_greedy(ndp, php);
        else if (fcond_flags & FC_MAXI) filter_yo_maxi(ndp, php);
        else if (fcond_flags & FC_MINI) filter_yo_mini(ndp, php);
    }
}

// The children just generated (moves of S), keyed, less those refused for a
// repeated check or by the capture conditions.
template <Side S>
void settle_children(NODE* ndp, PHASE* php) {
    take_children<S>(ndp, php);
    filter_conditions<S>(ndp, php);
}

// A child already entered into the in-sequence table of its mover S leaves it.
template <Side S>
void drop_entered_child(NODE* c, NODE* ndp, PHASE* php) {
    if constexpr (S == Side::Hi) remove_hi_sph(position_of(c));
    else remove_yo_sph(position_of(c));
    remove_child(c, ndp, php);
}

// What a walker's pruning does with a child: keeps it, removes it (a child
// filter refused it) or drops it (it leaves the in-sequence table too).
enum class Fate : uint8_t { Keep, Remove, Drop };

// Each child of ndp (moves of S) meets the fate that fate(c, cp) tells.
template <Side S, typename Verdict>
void prune_children(NODE* ndp, PHASE* php, Verdict fate) {
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        switch (fate(c, position_of(c))) {
            case Fate::Remove: remove_child(c, ndp, php); break;
            case Fate::Drop: drop_entered_child<S>(c, ndp, php); break;
            case Fate::Keep: break;
        }
        c = following;
    }
}

// Every child still linked is freed (S is the mover of the children); entered:
// the children leave the in-sequence table first (not so those of the help-self
// regeneration, which never entered it).
template <Side S, bool entered = true>
void free_walked_children(NODE* ndp, PHASE* php) {
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        if (PHASE* cp = position_of(c)) {
            if constexpr (entered) {
                if constexpr (S == Side::Hi) remove_hi_sph(cp);
                else remove_yo_sph(cp);
            }
            free_phase(cp);
        }
        c->phase = 0;
        c->next = c->sibling = 0;
        free_node(c);
        c = following;
    }
    ndp->next = 0;
    php->child_count = 0;
}

// 煙: the mated side keeps its royal only, the other side at most two pieces.
inline bool smoke_drops(const PHASE* cp, uint8_t mask, int limit) {
    return (scond_flags & SC_SMOKE) && count_side_pieces(cp, mask) - moves_left(cp->depth) > limit;
}

inline bool root_out_of_reach(const PHASE* x) {
    return (stip_flags & STIP_HELPREP_FAMILY) && !(fcond_flags & FC_CIRCE_FAMILY) && is_root_unreachable(x);
}

// The hint windows: 0 applies the hint at every ply.
inline bool in_window(uint16_t window, int d) { return window == 0 || d >= move_limit - window; }

// Attacker pieces counted by the analysis of this position.
int hi_pieces_of(PHASE* php) {
    dispatch.op_analyze_position(php);
    return count_hi_pieces();
}

inline bool outside_given_moves(const PHASE* cp) {
    return given_moves_count != 0 && cp->depth <= given_moves_count && !match_move_pattern(cp);
}

// The child's position, put on the line; null when the resumed line or the
// given moves pass the child by.
PHASE* enter_line_child(NODE* c) {
    PHASE* cp = position_of(c);
    put_on_line(cp);
    if (!follow_saved_line(c, cp) || outside_given_moves(cp)) return nullptr;
    return cp;
}

// Walks child c with walker at a shortened move count: the position is tested as
// the last of the line.
void run_short_search(NODE* c, int limit, Walker walker) {
    full_move_limit = move_limit;
    const uint16_t saved_trace = trace_level;
    move_limit = static_cast<uint16_t>(limit);
    short_search_flag = 0xff;
    trace_level = 0;
    walker(c);
    move_limit = full_move_limit;
    trace_level = saved_trace;
    short_search_flag = 0;
    full_move_limit = 0;
}

// ---- goal tests ----

inline bool stip_is(uint32_t goal) {
    return stip_flags == goal || stip_flags == (goal | STIP_FHR) || stip_flags == (goal | STIP_HR);
}

// Side S is mated (stalemated) in php and the goal test agrees.
template <Side S>
bool mated(PHASE* php) {
    if (!(php->chk & SideTraits<S>::checked_bit)) return false;
    const int r = S == Side::Yo ? dispatch.op_is_yo_mated(php) : dispatch.op_is_hi_mated(php);
    return r && test_goal(php) == 1;
}
template <Side S>
bool stalemated(PHASE* php) {
    if (php->chk & SideTraits<S>::checked_bit) return false;
    const int r = S == Side::Yo ? dispatch.op_is_yo_stalemated(php) : dispatch.op_is_hi_stalemated(php);
    return r && test_goal(php) == 1;
}

// The defender to move has no move left before ply N.
int help_no_move(PHASE* php) {
    if (!(stip_flags & STIP_HELPMATE) || !mated<Side::Yo>(php)) return 0;
    report_goal(php);
    return 1;
}

// The attacker to move has no move left before ply N.
int helpself_no_move(PHASE* php) {
    bool goal = false;
    if (stip_is(STIP_HELPSELFSTALE)) goal = stalemated<Side::Hi>(php);
    else if (stip_is(STIP_HELPSELFMATE)) goal = mated<Side::Hi>(php);
    if (!goal) return 0;
    report_goal(php);
    return 1;
}

// Republican: the royal of side S is placed by the opponent where it is mated.
template <Side S>
int test_republican_goal(PHASE* x) {
    using T = SideTraits<S>;
    // Only a royal that is not on the board is placed.
    if (T::royal(x) != NOP) return 0;
    const uint32_t mate_goal = S == Side::Yo ? STIP_HELPMATE : STIP_HELPSELFMATE;
    const uint32_t stale_goal = S == Side::Yo ? STIP_HELPSTALE : STIP_HELPSELFSTALE;
    const uint8_t saved_chk = x->chk;
    int found = 0;
    for (int sq = 0; sq < BOARD_SIZE && !limit_reached(); ++sq) {
        if (x->board[sq] != 0) continue;
        x->board[sq] = x->eff_board[sq] = static_cast<uint8_t>(T::own_bit | PC_OU);
        T::royal(x) = static_cast<uint8_t>(sq);
        dispatch.op_analyze_position(x);
        const uint8_t chk = x->chk;
        bool goal = false;
        if ((stip_flags & mate_goal) && (chk & T::checked_bit) && !(chk & T::enemy_checked_bit)) {
            const int mated = S == Side::Yo ? dispatch.op_is_yo_mated(x) : dispatch.op_is_hi_mated(x);
            goal = mated && test_goal(x) == 1;
        }
        if ((stip_flags & stale_goal) && !(chk & (CHK_HI_CHECKED | CHK_YO_CHECKED))) {
            const int stalemated = S == Side::Yo ? dispatch.op_is_yo_stalemated(x) : dispatch.op_is_hi_stalemated(x);
            goal = goal || (stalemated && test_goal(x) == 1);
        }
        if (goal) {
            report_goal(x);
            found = 1;
        }
        x->board[sq] = x->eff_board[sq] = 0;
        x->chk = saved_chk;
        T::royal(x) = NOP;
    }
    return found;
}

template <Side S>
int scan_republican_children(NODE* ndp) {
    int found = 0;
    for (NODE* c = node_at(ndp->next); c && !limit_reached(); c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        put_on_line(cp);
        found |= test_republican_goal<S>(cp);
    }
    return found;
}

// The last move made, side S to move: mated or stalemated as the goal (mate,
// stale) asks, placed royals of Republican included; or, under the repetition
// stipulation rep, the root position again.
template <Side S>
int terminal_goal(PHASE* php, bool mate, bool stale, uint32_t rep) {
    const bool in_check = (php->chk & SideTraits<S>::checked_bit) != 0;
    if (mate) {
        if (in_check) {
            if (!mated<S>(php)) return 0;
            report_goal(php);
            return 1;
        }
        return (fcond_flags & FC_REPUBLICAN) ? test_republican_goal<S>(php) : 0;
    }
    if (stale) {
        if (in_check) return 0;
        if (fcond_flags & FC_REPUBLICAN) return test_republican_goal<S>(php);
        if (!stalemated<S>(php)) return 0;
        report_goal(php);
        return 1;
    }
    if (stip_flags == rep && board_equals_root(php)) report_goal(php);
    return 0;
}

// walk_yo_help at ply N: the attacker has made the last move.
int help_terminal(PHASE* php) {
    const uint32_t s = stip_flags;
    const bool mate = stip_is(STIP_HELPMATE) || s == (STIP_HELPMATE | STIP_YSHR) || s == STIP_SH || s == STIP_SER;
    const bool stale =
        stip_is(STIP_HELPSTALE) || s == (STIP_HELPSTALE | STIP_YSHR) || s == STIP_SH_STALE || s == STIP_SER_STALE;
    return terminal_goal<Side::Yo>(php, mate, stale, STIP_HELPREP_YO);
}

// walk_hi_helpself at ply N: the defender has made the last move.
int helpself_terminal(PHASE* php) {
    const uint32_t s = stip_flags;
    const bool mate = stip_is(STIP_HELPSELFMATE) || s == STIP_SS || s == STIP_SHS;
    const bool stale = stip_is(STIP_HELPSELFSTALE) || s == STIP_SS_STALE || s == STIP_SHS_STALE;
    return terminal_goal<Side::Hi>(php, mate, stale, STIP_HELPREP);
}

// Side S stalemated under the stipulation stale, mated under mate; 1 when the
// goal is reached (and reported unless help-self), 0.
template <Side S>
int test_last_goal(PHASE* x, uint32_t stale, uint32_t mate) {
    reanalyze(x);
    bool goal = false;
    if (stip_flags == stale) goal = stalemated<S>(x);
    else if (stip_flags == mate) goal = mated<S>(x);
    if (!goal) return 0;
    report_goal(x);
    return 1;
}

// ---- node steps shared by the help walkers ----

// Each child of ndp that already mates side S (in check, when mate) or
// stalemates it (not in check, when stale) is reported; true when one was.
template <Side S>
bool report_early_goals(NODE* ndp, bool mate, bool stale) {
    bool found = false;
    for (NODE* c = node_at(ndp->next); c && !limit_reached(); c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        const bool check = (cp->chk & SideTraits<S>::checked_bit) != 0;
        int r = 0;
        if (check && mate) {
            put_on_line(cp);
            r = S == Side::Yo ? dispatch.op_is_yo_mated(cp) : dispatch.op_is_hi_mated(cp);
        } else if (!check && stale) {
            put_on_line(cp);
            r = S == Side::Yo ? dispatch.op_is_yo_stalemated(cp) : dispatch.op_is_hi_stalemated(cp);
        }
        if (r > 0 && test_goal(cp) == 1) {
            report_goal(cp);
            found = true;
        }
    }
    return found;
}

// Early goals of walk_hi_help: a child that already mates or stalemates.
bool hi_early_goals(NODE* ndp) {
    if (fcond_flags & FC_REPUBLICAN) return scan_republican_yo_children(ndp) == 1;
    const bool free = free_checks();
    if (!free && !(stip_flags & STIP_HELPSTALE)) return false;
    return report_early_goals<Side::Yo>(ndp, free && (stip_flags & STIP_HELPMATE), stip_flags & STIP_HELPSTALE);
}

// Early goals of walk_yo_helpself: a child that already mates or stalemates the attacker.
bool yo_early_goals(NODE* ndp) {
    if (fcond_flags & FC_REPUBLICAN) {
        if (!(stip_flags & (STIP_HELPSELFMATE | STIP_HELPSELFSTALE))) return false;
        return scan_republican_hi_children(ndp) == 1;
    }
    if (!free_checks()) return false;
    return report_early_goals<Side::Hi>(ndp, stip_flags & STIP_HELPSELFMATE, stip_flags & STIP_HELPSELFSTALE);
}

// Each child of ndp is tested with goal as the last move of the line, with
// ヘルプセルフ lifted so that every goal is reported.
template <int (*goal)(PHASE*)>
void report_child_goals(NODE* ndp) {
    fcond_flags &= ~FC_HELPSELF;
    for (NODE* c = node_at(ndp->next); c && !limit_reached(); c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        put_on_line(cp);
        goal(cp);
    }
    fcond_flags |= FC_HELPSELF;
}

// ヘルプセルフ in walk_hi_help: the goal counts only when every attacker move
// reaches it; then each of them is a solution.
void hi_helpself_step(NODE* ndp, PHASE* php) {
    free_walked_children<Side::Hi>(ndp, php);
    generate_hi(ndp, php, true);
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) hash_child<Side::Hi>(php, position_of(c));
    bool all = true;
    for (NODE* c = node_at(ndp->next); c && all; c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        put_on_line(cp);
        all = test_help_goal(cp) != 0;
    }
    if (all) report_child_goals<test_help_goal>(ndp);
    free_walked_children<Side::Hi, false>(ndp, php);
}

// ヘルプセルフ in walk_yo_helpself: every defender reply reaches the goal.
void yo_helpself_step(NODE* ndp) { report_child_goals<test_helpself_goal>(ndp); }

// The children of a helpmate walker (moves of S) that its child filter rejects
// leave; so do those that 煙 (the opponent's pieces over smoke_limit) or the
// hint hand_hint (more pieces in S's hand than moves left, counted in cuts) drop.
template <Side S, int (*filter)(PHASE*, PHASE*)>
void prune_help_children(NODE* ndp, PHASE* php, int smoke_limit, uint32_t hand_hint, uint64_t& cuts) {
    prune_children<S>(ndp, php, [&](NODE*, PHASE* cp) {
        if (filter(php, cp) != 0) return Fate::Remove;
        if (smoke_drops(cp, SideTraits<S>::enemy_bit, smoke_limit)) return Fate::Drop;
        if ((hint_flags & hand_hint) && hand_total(SideTraits<S>::hand(cp)) > moves_left(cp->depth)) {
            ++cuts;
            return Fate::Drop;
        }
        return Fate::Keep;
    });
}

// The root position again under the repetition stipulation rep is a goal, and
// the DSQC hint may cut: either ends the node before it generates.
bool ends_before_moves(PHASE* php, int ply, uint32_t rep) {
    if (ply >= 1 && (stip_flags & rep) && keys_equal_root(php)) {
        report_goal(php);
        return true;
    }
    return dsqc_cuts(php, ply);
}

// Walks with next each child (moves of S) that the saved line, 非王手 and the
// given moves leave. skip_solved: children marked solved are passed over;
// checks_before_end: before the last move only checks are walked. 0 when the
// walk of a child returned 0, else 1.
template <Side S, Walker next>
int walk_children(NODE* ndp, bool skip_solved, bool checks_before_end = false) {
    const int n = move_limit;
    int m = 1;
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        const bool check = (cp->chk & SideTraits<S>::enemy_checked_bit) != 0;
        const bool before_end = c->depth < n;
        put_on_line(cp);
        if (!follow_saved_line(c, cp)) continue;
        if (checks_before_end && !check && before_end) continue;
        if ((scond_flags & SC_NON_CHECK) && check && before_end) continue;
        if (skip_solved && (cp->move.flag & MV_SOLVED)) continue;
        if (outside_given_moves(cp)) continue;
        if (next(c) == 0) m = 0;
    }
    return m;
}

// The attacker's series children: a quiet move continues the series with
// series; the last one, at ply N - tail, and a check, which ends the series
// early, go on with the defender's walker last (a check with a shortened search
// that ends tail plies after it, not under NSMT). tail: the defender plies that
// follow the series.
template <Walker series, Walker last>
void walk_series_children(NODE* ndp, int tail) {
    const int n = move_limit;
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        PHASE* cp = enter_line_child(c);
        if (!cp) continue;
        const int d = c->depth;
        if (d >= n - tail) {
            last(c);
        } else if (!(cp->chk & CHK_YO_CHECKED)) {
            series(c);
        } else if (!(hint_flags & HINT_NSMT)) {
            // A check ends the series: it counts only if it reaches the goal at once.
            run_short_search(c, d + tail, last);
        }
    }
}

int solve_root(NODE* root, Walker walker, Walker sweep) {
    run_phase = 2;
    root->phase = phase_index(phase_stack[0]);
    if (node_stack != nullptr) node_stack[root->depth] = root;
    if (search_opts & SO_WFS) {
        sweep(root);
    } else {
        phase_stack[root->depth + 1] = nullptr;
        walker(root);
        refuse_unfollowed_save();
    }
    run_phase = 0;
    return 0;
}

}  // namespace

void generate_hi_moves(NODE* ndp, PHASE* php, bool all) {
    php->child_count = 0;
    ndp->next = 0;
    if (all) non_check_flag = 0xff;
    dispatch.op_gen_hi_moves(ndp, php);
    non_check_flag = 0;
}

void generate_yo_checking_moves(NODE* ndp, PHASE* php) {
    auto saved_move = dispatch.op_add_yo_move;
    auto saved_drop = dispatch.op_add_yo_drop;
    dispatch.op_add_yo_move = dispatch.op_add_yo_checking_move;
    dispatch.op_add_yo_drop = dispatch.op_add_yo_checking_drop;
    php->child_count = 0;
    ndp->next = 0;
    dispatch.op_gen_yo_moves(ndp, php);
    dispatch.op_add_yo_move = saved_move;
    dispatch.op_add_yo_drop = saved_drop;
}

bool keys_equal_root(const PHASE* php) {
    const PHASE* root = phase_stack[0];
    return php->board_key == root->board_key && php->hand_key == root->hand_key;
}

bool board_equals_root(const PHASE* php) {
    const PHASE* root = phase_stack[0];
    if (std::memcmp(php->board, root->board, BOARD_SIZE) != 0) return false;
    for (int pc = 1; pc <= 21; ++pc)
        if (php->hi_hand[pc] != root->hi_hand[pc]) return false;
    return true;
}

bool dsqc_cuts(const PHASE* php, int ply) {
    if (!(hint_flags & HINT_DSQC)) return false;
    const int left = move_limit - ply;
    if (left > dsqc_td || count_changed_squares(php) <= dsqc_margin + left) return false;
    ++dsqc_fail_count;
    return true;
}

void refuse_unfollowed_save() {
    if (resume_requested != 0xff) return;
    // The saved line is not a line of this problem's tree (a damaged or changed
    // save file): what was searched says nothing.
    std::fputs("退避ファイルエラー（最終検索手順照合中）...\n", stderr);
    exit_program(1);
}

bool follow_saved_line(NODE* c, PHASE* cp) {
    if (resume_requested != 0xff) return true;
    // A save made before the first move: the search starts afresh.
    if (last_line_moves[1].pc == 0xff) {
        resume_requested = 0;
        return true;
    }
    const int d = cp->depth;
    const MOVE& s = last_line_moves[d];
    const MOVE& m = cp->move;
    if (m.pc != s.pc || m.eff_pc != s.eff_pc || m.from != s.from || m.to != s.to || m.reloc != s.reloc ||
        m.via != s.via || m.via_reloc != s.via_reloc || ((m.flag ^ s.flag) & MV_PROMOTE))
        return false;
    cp->move.flag = s.flag;
    c->move.flag = s.flag;
    --phase_count;
    if (last_line_moves[d + 1].pc == 0xff) {
        --phase_count;
        resume_requested = 0;
    }
    return true;
}

void free_hi_walked_children(NODE* ndp, PHASE* php) { free_walked_children<Side::Hi>(ndp, php); }
void free_yo_walked_children(NODE* ndp, PHASE* php) { free_walked_children<Side::Yo>(ndp, php); }

// ---- roots ----

int solve_hi_help(NODE* root) { return solve_root(root, walk_hi_help, sweep_hi_help); }
int solve_yo_help(NODE* root) { return solve_root(root, walk_yo_help, sweep_yo_help); }
int solve_hi_helpself(NODE* root) { return solve_root(root, walk_hi_helpself, sweep_hi_helpself); }
int solve_yo_helpself(NODE* root) { return solve_root(root, walk_yo_helpself, sweep_yo_helpself); }
int solve_yo_series(NODE* root) { return solve_root(root, walk_yo_series, sweep_yo_series); }
int solve_hi_series(NODE* root) { return solve_root(root, walk_hi_series, sweep_hi_series); }
int solve_hi_series_self(NODE* root) { return solve_root(root, walk_hi_series_self, sweep_hi_series_self); }

// ---- walkers ----

int walk_hi_help(NODE* ndp) {
    PHASE* php = enter_node(ndp, true, true);
    if (!php) return 0;
    const int ply = ndp->depth, n = move_limit;

    const bool stale = (stip_flags & (STIP_HELPSTALE | STIP_HELPSELFSTALE)) != 0;
    if (!stale && php->yo_ou_pos == NOP && !(fcond_flags & FC_REPUBLICAN) && !free_checks()) return 0;
    if (stale || (ply >= n - 1 && (stip_flags & STIP_SH_STALE))) {
        // A stalemating last move gives no check.
        generate_hi(ndp, php, true);
    } else if (ply >= n - 1) {
        if (drop_mate_rule() && !capture_filters()) generate_final(ndp, php, dispatch.op_gen_hi_final_drops);
        else generate_hi(ndp, php, (fcond_flags & FC_REPUBLICAN) || (scond_flags & SC_CHECK_OPTIONAL));
    } else {
        generate_hi(ndp, php, (fcond_flags & FC_REPUBLICAN) || free_checks());
    }
    settle_children<Side::Hi>(ndp, php);

    prune_help_children<Side::Hi, filter_hi_help_child>(ndp, php, 1, HINT_HHPC, hhpc_fail_count);

    const bool early = ply < n - 1 && hi_early_goals(ndp);
    const int m = walk_children<Side::Hi, walk_yo_help>(ndp, true, (stip_flags & STIP_HELPSTALE) && !free_checks());

    if ((fcond_flags & FC_HELPSELF) && (m == 1 || early)) hi_helpself_step(ndp, php);
    free_walked_children<Side::Hi>(ndp, php);
    if (short_search_flag != 0xff) record_yo_escape(php);
    return 0;
}

int walk_yo_help(NODE* ndp) {
    PHASE* php = enter_node(ndp, false, true);
    if (!php) return 0;
    const int ply = ndp->depth, n = move_limit;
    if (ply == n) return help_terminal(php);

    if (ends_before_moves(php, ply, STIP_HELPREP_YO)) return 0;
    generate_yo(ndp, php);
    settle_children<Side::Yo>(ndp, php);

    prune_help_children<Side::Yo, filter_yo_help_child>(ndp, php, 2, HINT_YHPC, yhpc_cut_count);

    walk_children<Side::Yo, walk_hi_help>(ndp, false);

    if (php->child_count == 0) return help_no_move(php);
    free_walked_children<Side::Yo>(ndp, php);
    record_hi_escape(php);
    return 0;
}

int walk_hi_helpself(NODE* ndp) {
    PHASE* php = enter_node(ndp, false, true);
    if (!php) return 0;
    const int ply = ndp->depth, n = move_limit;
    if (ply == n) return helpself_terminal(php);

    if (ends_before_moves(php, ply, STIP_HELPREP)) return 0;
    if (php->yo_ou_pos == NOP && !free_checks()) return 0;
    generate_hi(ndp, php, free_checks());
    settle_children<Side::Hi>(ndp, php);

    const bool hmpc = (hint_flags & HINT_HMPC) && dispatch.op_count_hi_mobile != nullptr;
    prune_children<Side::Hi>(ndp, php, [=](NODE* c, PHASE* cp) {
        const int d = c->depth;
        if (filter_hi_helpself_child(php, cp) != 0) return Fate::Remove;
        if (smoke_drops(cp, BB_YO, 2)) return Fate::Drop;
        if (hmpc && in_window(hmpc_window, d) && dispatch.op_count_hi_mobile(cp) >= hmpc_margin + (n - d)) {
            ++hmpc_fail_count;
            return Fate::Drop;
        }
        if ((hint_flags & HINT_HPPA) && cp->move.from != NOP) return Fate::Drop;
        return Fate::Keep;
    });

    walk_children<Side::Hi, walk_yo_helpself>(ndp, false);

    if (php->child_count == 0) return helpself_no_move(php);
    free_walked_children<Side::Hi>(ndp, php);
    record_yo_escape(php);
    return 0;
}

int walk_yo_helpself(NODE* ndp) {
    PHASE* php = enter_node(ndp, true, true);
    if (!php) return 0;
    const int ply = ndp->depth, n = move_limit;

    if (ply >= n - 1)
        generate_yo_last(ndp, php, (stip_flags & STIP_HELPSELFMATE) && !(fcond_flags & FC_HELPSELF));
    else
        generate_yo(ndp, php);
    settle_children<Side::Yo>(ndp, php);

    const bool hmpc2 = (hint_flags & HINT_HMPC2) && dispatch.op_count_hi_mobile != nullptr;
    bool capture_seen = false;
    prune_children<Side::Yo>(ndp, php, [&](NODE* c, PHASE* cp) {
        const int d = c->depth;
        if (filter_yo_helpself_child(php, cp) != 0) return Fate::Remove;
        if (smoke_drops(cp, BB_HI, 1)) return Fate::Drop;
        if (cp->move.cap != NO_PIECE) capture_seen = true;
        if (hmpc2 && in_window(hmpc2_window, d) && dispatch.op_count_hi_mobile(cp) > moves_left(d) + hmpc2_margin) {
            ++hmpc2_fail_count;
            return Fate::Drop;
        }
        if ((hint_flags & HINT_HPC) && in_window(hpc_window, d) && hi_pieces_of(cp) > moves_left(d) + hpc_margin) {
            ++hpc_fail_count;
            return Fate::Drop;
        }
        if ((hint_flags & HINT_YMSPA) && d >= 2 && !(cp->move.flag & MV_SAME)) return Fate::Drop;
        if ((hint_flags & HINT_YCPA) && cp->move.cap == NO_PIECE) return Fate::Drop;
        return Fate::Keep;
    });
    if ((hint_flags & HINT_YWCPA) && capture_seen) {
        prune_children<Side::Yo>(ndp, php, [](NODE*, PHASE* cp) {
            return cp->move.cap == NO_PIECE ? Fate::Drop : Fate::Keep;
        });
    }

    const bool early = ply < n - 1 && yo_early_goals(ndp);
    const int m = walk_children<Side::Yo, walk_hi_helpself>(ndp, true);

    if ((fcond_flags & FC_HELPSELF) && (m == 1 || early)) yo_helpself_step(ndp);
    free_walked_children<Side::Yo>(ndp, php);
    if (short_search_flag != 0xff) record_hi_escape(php);
    return 0;
}

int walk_hi_series(NODE* ndp) {
    PHASE* php = enter_node(ndp, false, false);
    if (!php) return 0;
    const int ply = ndp->depth, n = move_limit;

    generate_hi(ndp, php, ply < n - 1 || (stip_flags & STIP_SER_STALE));
    settle_children<Side::Hi>(ndp, php);

    int yo_mobile = -1;  // of the node's own position, counted once
    prune_children<Side::Hi>(ndp, php, [&](NODE*, PHASE* cp) {
        if (filter_hi_helpself_child(php, cp) != 0) return Fate::Remove;
        if (hint_flags & HINT_YMPC2) {
            if (yo_mobile < 0) yo_mobile = count_yo_mobile(php);
            if (yo_mobile > ympc2_margin + (n - ply)) {
                ++ympc2_fail_count;
                return Fate::Drop;
            }
        }
        if ((hint_flags & HINT_HCPA) && (hcpa_min_ply == 0 || ply >= hcpa_min_ply) && cp->move.cap == NO_PIECE)
            return Fate::Drop;
        return Fate::Keep;
    });
    filter_conditions<Side::Hi>(ndp, php);

    walk_series_children<walk_hi_series, walk_yo_help>(ndp, 0);

    free_walked_children<Side::Hi>(ndp, php);
    record_hi_escape(php);
    return 0;
}

int walk_hi_series_self(NODE* ndp) {
    PHASE* php = enter_node(ndp, false, false);
    if (!php) return 0;
    const int n = move_limit;

    generate_hi(ndp, php, true);
    settle_children<Side::Hi>(ndp, php);

    const bool hmpc2 = (hint_flags & HINT_HMPC2) && dispatch.op_count_hi_mobile != nullptr;
    prune_children<Side::Hi>(ndp, php, [=](NODE* c, PHASE* cp) {
        if (filter_hi_helpself_child(php, cp) != 0) return Fate::Remove;
        if (hmpc2 && dispatch.op_count_hi_mobile(cp) > hmpc2_margin + (n - c->depth)) {
            ++hmpc2_fail_count;
            return Fate::Drop;
        }
        return Fate::Keep;
    });

    walk_series_children<walk_hi_series_self, walk_yo_series_self>(ndp, 1);

    free_walked_children<Side::Hi>(ndp, php);
    record_hi_escape(php);
    return 0;
}

int walk_yo_series_self(NODE* ndp) {
    PHASE* php = enter_node(ndp, true, false);
    if (!php) return 0;

    // SS#: the defender is forced and may answer with any move; SHS#: it helps.
    generate_yo_last(ndp, php, (stip_flags & STIP_SHS) != 0);
    settle_children<Side::Yo>(ndp, php);

    const bool forced = (stip_flags & (STIP_SS | STIP_SS_STALE)) != 0;
    const bool helped = (stip_flags & (STIP_SHS | STIP_SHS_STALE)) != 0;
    int r = -1;
    for (NODE* c = node_at(ndp->next); c && !limit_reached(); c = node_at(c->sibling)) {
        PHASE* cp = position_of(c);
        put_on_line(cp);
        if (!follow_saved_line(c, cp)) continue;
        r = test_series_self_goal(cp);
        if (r == 0 && helped) report_goal(cp);
        if (r == -1 && forced) break;
    }
    if (forced && r == 0) {
        for (NODE* c = node_at(ndp->next); c && !limit_reached(); c = node_at(c->sibling)) report_goal(position_of(c));
    }

    free_walked_children<Side::Yo>(ndp, php);
    return 0;
}

int walk_yo_series(NODE* ndp) {
    PHASE* php = enter_node(ndp, false, false);
    if (!php) return 0;
    const int n = move_limit;

    generate_yo(ndp, php);
    settle_children<Side::Yo>(ndp, php);
    prune_children<Side::Yo>(ndp, php, [=](NODE*, PHASE* cp) {
        return filter_yo_help_child(php, cp) != 0 ? Fate::Remove : Fate::Keep;
    });

    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        PHASE* cp = enter_line_child(c);
        if (!cp) continue;
        const int d = c->depth;
        if (d >= n - 1) {
            walk_hi_help(c);
            continue;
        }
        if (!(hint_flags & HINT_NSMT)) {
            // Can the attacker reach the goal at once from here?
            const int before = solution_count;
            run_short_search(c, d + 1, walk_hi_help);
            if (solution_count != before) continue;
            put_on_line(cp);
        }
        if (cp->chk & CHK_HI_CHECKED) continue;
        walk_yo_series(c);
    }

    free_walked_children<Side::Yo>(ndp, php);
    record_yo_escape(php);
    return 0;
}

// ---- child filters ----

namespace {

// Under SC_DROP_MATE a move that mates side S is refused, but for the drops
// that the rule restricts.
template <Side S>
bool mates_against_drop_rule(PHASE* x) {
    if (!(scond_flags & SC_DROP_MATE) || !(x->chk & SideTraits<S>::checked_bit) || is_restricted_drop(x->move))
        return false;
    put_on_line(x);
    return (S == Side::Yo ? dispatch.op_is_yo_mated(x) : dispatch.op_is_hi_mated(x)) != 0;
}

}  // namespace

int filter_hi_help_child(PHASE* parent, PHASE* x) {
    (void)parent;
    const int d = x->depth, n = move_limit;
    // The mate must come from a drop of a drop-mate kind at ply N.
    if (d == n - 2 && drop_mate_rule() && !holds_dropmate_kind(x->hi_hand) &&
        !(x->move.from == NOP && is_dropmate_kind(x->move.pc)))
        return -1;
    if (mates_against_drop_rule<Side::Yo>(x)) return -1;
    if ((scond_flags & SC_NO_LEFTOVER) && hand_total(x->hi_hand) > moves_left(d)) return -1;
    if (root_out_of_reach(x)) return -1;
    if ((search_opts & (SO_MHE_STORE | SO_YAS)) && !(search_opts & SO_HAS) && d <= n && find_hi_position(x) == 1 &&
        !(scond_flags & SC_EXACT))
        return -1;
    return 0;
}

int filter_yo_help_child(PHASE* parent, PHASE* x) {
    (void)parent;
    const int d = x->depth;
    if (mates_against_drop_rule<Side::Hi>(x)) return -1;
    if (root_out_of_reach(x)) return -1;
    if (d < move_limit && (search_opts & SO_MYE_STORE) && find_yo_position(x) == 1 && !(scond_flags & SC_EXACT))
        return -1;
    return 0;
}

int filter_hi_helpself_child(PHASE* parent, PHASE* x) {
    (void)parent;
    const int d = x->depth, n = move_limit;
    if (mates_against_drop_rule<Side::Yo>(x)) return -1;
    if ((scond_flags & SC_NO_LEFTOVER) && hand_total(x->hi_hand) > moves_left(d)) return -1;
    if (root_out_of_reach(x)) return -1;
    if ((hint_flags & HINT_HRPA) && (d == n - 3 || d == n - 5) && hi_royal_unreachable(x)) return -1;
    if (d < n && (search_opts & SO_MHE_STORE) && find_hi_position(x) == 1 && !(scond_flags & SC_EXACT)) return -1;
    return 0;
}

int filter_yo_helpself_child(PHASE*, PHASE* x) {
    const int d = x->depth, n = move_limit;
    // The mate must come from a drop at ply N, and after this move the defender
    // holds nothing to drop (a capture may just have given it the piece).
    if (d == n - 2 && drop_mate_rule() && !holds_dropmate_kind(x->yo_hand)) {
        if (x->move.from == NOP && is_dropmate_kind(x->move.pc)) {
            put_on_line(x);
            if ((x->chk & CHK_HI_CHECKED) && dispatch.op_is_hi_mated(x) && test_goal(x) == 1) {
                report_mate_found(x);
                key_poll_due = true;
            }
        }
        return -1;
    }
    if (mates_against_drop_rule<Side::Hi>(x)) return -1;
    if (root_out_of_reach(x)) return -1;
    if ((search_opts & (SO_MYE_STORE | SO_HAS)) && !(search_opts & SO_YAS) && d <= n && find_yo_position(x) == 1 &&
        !(scond_flags & SC_EXACT))
        return -1;
    return 0;
}

int hi_royal_unreachable(const PHASE* x) {
    if (x->hi_ou_pos != NOP) return 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = x->board[sq];
        const int pc = b & BB_PC;
        if (!(b & BB_HI) || !(piece_attr(pc) & B_PA_PROMOTABLE)) continue;
        if (piece_attr(promoted_code(static_cast<uint8_t>(pc))) & B_PA_ROYAL) return 0;
    }
    const bool last_chance = x->depth == move_limit - 5;
    for (const uint8_t* p = hand_print_order; *p != 0xff; ++p) {
        if (*p >= HAND_SIZE || x->hi_hand[*p] <= 0) continue;
        const uint32_t a = piece_attr(*p);
        if (a & B_PA_ROYAL) return 0;
        if (last_chance && (a & B_PA_PROMOTABLE) && (piece_attr(promoted_code(*p)) & B_PA_ROYAL)) return 0;
    }
    return 1;
}

void filter_yo_abstinent(NODE* ndp, PHASE* php) { prune_yo_abstinent(ndp, php); }
void filter_yo_greedy(NODE* ndp, PHASE* php) { prune_yo_greedy(ndp, php); }
void filter_yo_maxi(NODE* ndp, PHASE* php) { prune_yo_maxi(ndp, php); }
void filter_yo_mini(NODE* ndp, PHASE* php) { prune_yo_mini(ndp, php); }

// ---- goal tests ----

int test_help_goal(PHASE* x) { return test_last_goal<Side::Yo>(x, STIP_HELPSTALE, STIP_HELPMATE); }
int test_helpself_goal(PHASE* x) { return test_last_goal<Side::Hi>(x, STIP_HELPSELFSTALE, STIP_HELPSELFMATE); }

int test_series_self_goal(PHASE* x) {
    count_visit();
    if (trace_level >= 1) print_trace_line(x);
    reanalyze(x);
    bool goal = false;
    if (stip_flags == STIP_SHS_STALE || stip_flags == STIP_SS_STALE) goal = stalemated<Side::Hi>(x);
    else if (stip_flags == STIP_SHS || stip_flags == STIP_SS) goal = mated<Side::Hi>(x);
    return goal ? 0 : -1;
}

int test_republican_yo_goal(PHASE* php) { return test_republican_goal<Side::Yo>(php); }
int test_republican_hi_goal(PHASE* php) { return test_republican_goal<Side::Hi>(php); }
int scan_republican_yo_children(NODE* ndp) { return scan_republican_children<Side::Yo>(ndp); }
int scan_republican_hi_children(NODE* ndp) { return scan_republican_children<Side::Hi>(ndp); }
