// df-pn search of the mates (#) and selfmates (S#).
//
// Attacker-to-move positions are OR nodes, defender-to-move positions AND nodes.
// A node's children are generated and classified on its first visit and keep
// their values; their positions are freed at once and rebuilt in phase_stack
// only along the line being searched.
#include "search/dfpns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/side.h"
#include "moves/attack_walk.h"
#include "moves/keys.h"
#include "moves/kind_analysis.h"
#include "moves/line_rules.h"
#include "moves/replay.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"
#include "report/solutions.h"
#include "search/dfpns_node.h"
#include "search/hand_dominance.h"
#include "search/line_filters.h"
#include "search/node_recovery.h"
#include "search/node_tables.h"
#include "search/progress.h"
#include "search/proof_replay.h"
#include "search/trace.h"
#include "search/verification.h"

ATTACK_BOARD hi_attack_tbl[PC_COUNT][BOARD_SIZE];
ATTACK_BOARD yo_attack_tbl[PC_COUNT][BOARD_SIZE];
ATTACK_BOARD hi_attacks, yo_attacks, hi_king_zone, yo_king_zone;
bool search_guided = false;

namespace {

bool royal_code[PC_COUNT];

// Analysis that the generators do not leave complete.
inline bool needs_analysis() {
    return (scond_flags & SC_TENJIKU) || orphan_pc != NO_PIECE || friend_pc != NO_PIECE;
}

// A new child's position, taken off its node for classification and analysed
// where the generators leave the analysis incomplete.
inline PHASE* detach_position(NODE* c) {
    PHASE* cp = phase_at(c->phase);
    c->phase = 0;
    if (needs_analysis()) dispatch.op_analyze_position(cp);
    return cp;
}

inline bool is_capture(const MOVE& m) {
    return m.cap != NO_PIECE || m.via_cap != NO_PIECE || ((fcond_flags & FC_CIRCE) && (m.flag & 0x000C));
}

inline uint32_t capped(uint64_t v) { return v > PN_INF ? PN_INF : static_cast<uint32_t>(v); }

// The chosen child's threshold on the value it is chosen by: one more than the
// second-best value; guided, a quarter more on top, so that the search stays
// with a child until it is clearly worse than its sibling.
inline uint32_t with_margin(uint32_t second) {
    return capped(uint64_t{second} + 1 + (search_guided ? second / 4 : 0));
}

inline uint64_t positions_so_far() {
    return uint64_t(static_cast<uint32_t>(phase_count_millions)) * 1000000 + static_cast<uint32_t>(phase_count);
}

// A main search that outgrows its first positions is guided from then on.
inline void update_guidance() {
    if (!search_guided && main_search_running && positions_so_far() >= UNGUIDED_POSITIONS) search_guided = true;
    if (search_guided && main_search_running && !hand_dominance_on) begin_hand_dominance();
}

bool has_open_child(const NODE* ndp) {
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (!node_set_aside(c)) return true;
    return false;
}

inline void hold_child(NODE* c, PHASE* php) {
    give_verdict(c, NS_HOLD, NS_TABLE_BITS);
    --php->child_count;
}

// The whole node is an escape: the current child's position cp and the positions
// of the children still to be classified (from rest on) are freed, then the list.
void escape_whole_node(NODE* ndp, PHASE* php, PHASE* cp, NODE* rest, bool store) {
    free_phase(cp);
    for (NODE* x = rest; x; x = node_at(x->sibling)) {
        if (x->phase) free_phase(phase_at(x->phase));
        x->phase = 0;
    }
    if (ndp->next) free_subtree(node_at(ndp->next));
    ndp->next = 0;
    php->child_count = 0;
    give_verdict(ndp, NS_ESCAPE);
    if (store) store_yo_node(ndp);
    // Not stored, the escape rests on the position four plies up: it ties
    // this node and the two above it.
    else if (hand_dominance_on) tie_to_line(ndp, 3);
}

// Every child set aside, none by a repetition, some outside the given sequence:
// the node itself is outside it.
template <Side S>
bool out_of_sequence_node(NODE* ndp) {
    bool loop = false, off = false;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        if (!node_set_aside(c)) return false;
        loop |= (c->status & NS_LOOP) != 0;
        off |= (c->status & NS_OFF_SEQUENCE) != 0;
    }
    if (loop || !off || ndp->next == 0) return false;
    free_subtree(node_at(ndp->next));
    ndp->next = 0;
    give_verdict(ndp, NS_OUT_OF_SEQUENCE);
    if constexpr (S == Side::Hi) store_hi_node(ndp);
    else store_yo_node(ndp);
    return true;
}

// ---- hold patterns of the # OR node (child c at ply d, d >= 3) ----

bool is_hold_follow_king(const MOVE& m2, const MOVE& m1, const MOVE& c) {
    return m2.from == NOP && m1.pc == PC_OU && m1.from != NOP && c.from == m2.to && c.to == m1.from;
}

bool is_hold_redrop_vacated(const MOVE& m2, const MOVE& m1, const MOVE& c, const PHASE* php) {
    if (!(m2.from == NOP && m1.from != NOP && m1.to == m2.to && c.from == NOP && c.to == m1.from)) return false;
    // The boards of the node's position, where the capturing piece stands on X.
    build_attack_boards(php);
    int x = m2.to;
    set_piece_attack_board(x, php->board[x] & BB_PC, BB_YO);
    return yo_square_control(x) != 0;
}

bool is_hold_redrop_origin(const MOVE& m2, const MOVE& m1, const MOVE& c) {
    return m2.from != NOP && m1.pc == PC_OU && m1.to == m2.to && c.from == NOP && c.pc == m2.pc && c.to == m2.from;
}

bool is_hold_shuttle(const MOVE& m2, const MOVE& m1, const MOVE& c) {
    return m2.from != NOP && !(m2.flag & MV_PROMOTE) && m1.pc == PC_OU && m1.to != m2.to && c.from == m2.to &&
           c.to == m2.from && !(c.flag & MV_PROMOTE);
}

// The root's move is no move: the patterns need a real attacker move two plies up.
const char* hold_pattern(const NODE* c, const PHASE* php) {
    int d = c->depth;
    if (d < 3) return nullptr;
    const MOVE& m2 = node_stack[d - 2]->move;
    const MOVE& m1 = node_stack[d - 1]->move;
    if (is_hold_follow_king(m2, m1, c->move) || is_hold_redrop_vacated(m2, m1, c->move, php) ||
        is_hold_redrop_origin(m2, m1, c->move) || is_hold_shuttle(m2, m1, c->move))
        return "保留（ケズラチェック）";
    return nullptr;
}

// Under the plain rules only the attacker's move follows a defender's move to
// square t on the way down to the cousin's ply, so t is still occupied there:
// a defender's move to an empty square of c's position leads to no cousin.
inline bool plain_rules() { return fcond_flags == 0 && scond_flags == 0 && fairy_kinds_used == 0; }

// The same position under another branch of the AND node four plies up: both
// branches are marked, so that the sums count them once. cp is c's position.
void mark_transposed_cousins(const NODE* c, const PHASE* cp) {
    int d = c->depth;
    NODE* g = node_stack[d - 4];
    NODE* p = node_stack[d - 3];
    if (g == nullptr || g->next == 0 || node_at(g->next)->sibling == 0) return;
    const bool occupied_test = plain_rules();
    for (NODE* x = node_at(g->next); x; x = node_at(x->sibling)) {
        if (x == p) continue;
        for (NODE* y = node_at(x->next); y; y = node_at(y->sibling)) {
            if (y == node_stack[d - 2]) continue;
            for (NODE* z = node_at(y->next); z; z = node_at(z->sibling)) {
                if (z == node_stack[d - 1] || z->next == 0) continue;
                if (occupied_test && cp->board[z->move.to] == 0) continue;
                for (NODE* k = node_at(z->next); k; k = node_at(k->sibling)) {
                    if (!same_keys(k, c)) continue;
                    x->status |= NS_TRANSPOSED;
                    p->status |= NS_TRANSPOSED;
                    return;
                }
            }
        }
    }
}

// ---- expansion ----

// Keys and moves of new children, then the perpetual-check test.
template <Side S>
void take_new_children(NODE* ndp, PHASE* php) {
    bool repetition_test = (search_opts & (S == Side::Hi ? SO_HAS : SO_YAS)) || run_phase == 4;
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = phase_at(c->phase);
        key_child<S>(c, php, cp);
        // The classification that follows walks this chain.
        __builtin_prefetch(&(S == Side::Hi ? yo_hash : hi_hash)[node_bucket(c)]);
        if (hand_dominance_on) prefetch_dominance(c);
        if (repetition_test && c->depth >= 2) {
            if (needs_analysis()) dispatch.op_analyze_position(cp);
            bool gives_check = (cp->chk & SideTraits<S>::enemy_checked_bit) != 0;
            int perpetual = 0;
            if (gives_check) {
                if constexpr (S == Side::Hi) perpetual = count_hi_perpetual_check(cp, c);
                else perpetual = count_yo_perpetual_check(cp, c);
            }
            if (perpetual) {
                if (hand_dominance_on) tie_to_line(ndp, 7);
                trace_child(c, "連続王手ループ");
                remove_child(c, ndp, php);
            }
        }
        c = following;
    }
    // The heads have come in meanwhile: the first node of each chain follows.
    const uint32_t* heads = S == Side::Hi ? yo_hash : hi_hash;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (const uint32_t first = heads[node_bucket(c)]) __builtin_prefetch(node_at(first));
}

// Generation and classification of an OR node; false when the node was settled.
template <bool Self>
bool expand_or(NODE* ndp, PHASE* php) {
    poll_node_recovery();
    update_guidance();
    uint8_t saved_flag = non_check_flag;
    if (scond_flags & (SC_CHECK_OPTIONAL | SC_NON_CHECK)) non_check_flag = 0xff;
    php->child_count = 0;
    dispatch.op_gen_hi_moves(ndp, php);
    non_check_flag = saved_flag;
    phase_count += php->child_count;
    take_new_children<Side::Hi>(ndp, php);
    if (scond_flags & SC_ABSTINENT) prune_hi_abstinent(ndp, php);
    else if (scond_flags & SC_GREEDY) prune_hi_greedy(ndp, php);

    ChildAttackBoards boards(php, BB_HI);
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = detach_position(c);
        int d = c->depth;
        const char* held = nullptr;
        if (!Self) held = hold_pattern(c, php);
        // The loop test and the lookup walk the same chain: walked once.
        YoProbe probe{nullptr, false};
        const bool probed = !held && !(search_opts & SO_HAS);
        if (probed) probe = probe_yo_node(c);
        if (probe.loop) held = "保留（ループ）";
        if (held) {
            hold_child(c, php);
            trace_child(c, held);
        } else if (given_moves_capacity != 0 && d <= given_moves_count && !match_move_pattern(cp)) {
            give_verdict(c, NS_OUT_OF_SEQUENCE);
            --php->child_count;
            trace_child(c, "指定手順外");
        } else {
            if (probed) lookup_yo_probed(c, probe);
            else lookup_yo_node(c);
            if (is_fresh(c)) {
                bool check = (cp->chk & CHK_YO_CHECKED) != 0;
                if (check && dispatch.op_is_yo_mated(cp)) {
                    if (!test_goal(cp)) {
                        trace_child(c, Self ? "失敗詰（受方非条件適合詰）" : "失敗詰（非条件適合詰）");
                        drop_child(c, cp, ndp, php);
                        c = following;
                        continue;
                    }
                    // A selfmate's attacker must not mate.
                    give_verdict(c, Self ? NS_ESCAPE : NS_MATE);
                    store_yo_node(c);
                    if (!Self && hand_dominance_on) record_mate_leaf(c, cp);
                    trace_child(c, Self ? "失敗詰（受方玉詰）" : "詰");
                } else if (!check && dispatch.op_is_yo_stalemated(cp)) {
                    trace_child(c, "ステイルメイト");
                    drop_child(c, cp, ndp, php);
                    c = following;
                    continue;
                } else if (d >= move_limit) {
                    give_verdict(c, NS_ESCAPE);
                    store_yo_node(c);
                    trace_child(c, "疑似逃れ（手数不足）");
                } else if (!Self && hand_dominance_on && !prove_by_dominance(c, cp)) {
                    refute_by_dominance(c, cp);
                }
            } else if ((c->status & NS_SETTLED) && node_proven(c) && !test_drop_mate_rule(cp)) {
                trace_child(c, Self ? "非合法手（受方玉反則詰2）" : "非合法手（反則詰2）");
                drop_child(c, cp, ndp, php);
                c = following;
                continue;
            } else if (!Self && d >= 4) {
                mark_transposed_cousins(c, cp);
            }
        }
        if (!Self) {
            classify_hi_move(&c->move, cp, &boards);
            if (search_guided && is_fresh(c)) c->PR_NO = estimated_replies(c->move, cp);
        }
        free_phase(cp);
        c = following;
    }
    if (!Self) sort_children(ndp);

    if (ndp->next == 0) {
        if (!Self) {
            give_verdict(ndp, NS_ESCAPE);
            store_hi_node(ndp);
            if (hand_dominance_on) record_refutation(ndp, php, true);
            trace_node(ndp, "逃れ（王手なし）");
        } else if ((php->chk & CHK_HI_CHECKED) && dispatch.op_is_hi_mated(php)) {
            if (test_goal(php)) {
                give_verdict(ndp, NS_MATE);
                store_hi_node(ndp);
                trace_node(ndp, "詰2");
            } else {
                give_verdict(ndp, NS_FAILED_MATE);
                trace_node(ndp, "失敗詰（非合法詰/非条件適合詰）");
            }
        } else {
            give_verdict(ndp, NS_ESCAPE);
            store_hi_node(ndp);
            trace_node(ndp, "王手なし逃れ");
        }
        return false;
    }
    return !out_of_sequence_node<Side::Hi>(ndp);
}

// 0 when the attacker holds no more of any code 1-14 than at the earlier position.
bool attacker_hand_grew(const PHASE* now, const PHASE* then) {
    for (int pc = 1; pc <= 14; ++pc)
        if (now->hi_hand[pc] > then->hi_hand[pc]) return true;
    return false;
}

template <bool Self>
bool expand_and(NODE* ndp, PHASE* php) {
    poll_node_recovery();
    update_guidance();
    php->child_count = 0;
    dispatch.op_gen_yo_moves(ndp, php);
    phase_count += php->child_count;
    if (ndp->next == 0) {
        if (Self) return true;
        bool goal_mate = (php->chk & CHK_YO_CHECKED) && dispatch.op_is_yo_mated(php) && test_goal(php);
        if (goal_mate) return true;
        give_verdict(ndp, NS_ESCAPE);
        store_yo_node(ndp);
        trace_node(ndp, "逃れ（受手なし）");
        return false;
    }
    take_new_children<Side::Yo>(ndp, php);
    if (hand_dominance_on) note_replies_complete(ndp);
    if (scond_flags & SC_ABSTINENT) prune_yo_abstinent(ndp, php);
    else if (scond_flags & SC_GREEDY) prune_yo_greedy(ndp, php);
    else if (fcond_flags & FC_MAXI) prune_yo_maxi(ndp, php);
    else if (fcond_flags & FC_MINI) prune_yo_mini(ndp, php);

    ChildAttackBoards boards(php, BB_YO);
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = detach_position(c);
        int d = c->depth;
        int t = 3;
        if (d >= 4) {
            const PHASE* then = phase_stack[d - 4];
            if (then->board_key != cp->board_key) {
                t = 2;
            } else if (then->hand_key == cp->hand_key) {
                t = 0;
            } else if (Self || then->hi_ou_pos < BOARD_SIZE || (scond_flags & SC_ABSTINENT) ||
                       attacker_hand_grew(cp, then)) {
                t = 1;
            } else if (run_phase == 2) {
                // The attacker repeats the position with less in hand. The verdict
                // rests on the line, so it is not shared through the table.
                trace_node(ndp, "疑似逃れ（持駒損攻め）");
                escape_whole_node(ndp, php, cp, following, false);
                return false;
            } else {
                t = -1;
            }
        }
        if (t == 0 && !(search_opts & SO_YAS)) {
            hold_child(c, php);
            trace_child(c, "保留（ループ）");
        } else if (given_moves_capacity != 0 && d <= given_moves_count && !match_move_pattern(cp)) {
            give_verdict(c, NS_OUT_OF_SEQUENCE);
            --php->child_count;
            trace_child(c, "指定手順外");
        } else {
            lookup_hi_node(c);
            if (is_fresh(c)) {
                bool mates = (cp->chk & CHK_HI_CHECKED) && dispatch.op_is_hi_mated(cp);
                if (mates && Self && test_goal(cp)) {
                    give_verdict(c, NS_MATE);
                    store_hi_node(c);
                    trace_child(c, "詰");
                } else if (mates) {
                    if (test_drop_mate_rule(cp)) {
                        trace_node(ndp, Self ? "逃れ（非条件適合詰）" : "逃れ（攻方王詰）");
                        escape_whole_node(ndp, php, cp, following, true);
                        return false;
                    }
                    trace_child(c, Self ? "非合法手（反則詰）" : "非合法手（攻方王反則詰）");
                    drop_child(c, cp, ndp, php);
                    c = following;
                    continue;
                } else if (Self && d >= move_limit) {
                    trace_node(ndp, "疑似逃れ（手数不足）");
                    escape_whole_node(ndp, php, cp, following, true);
                    return false;
                } else if (!Self && hand_dominance_on && !prove_by_dominance(c, cp)) {
                    refute_by_dominance(c, cp);
                }
            } else if ((c->status & NS_SETTLED) && node_proven(c) && !test_drop_mate_rule(cp)) {
                trace_child(c, Self ? "非合法手（反則詰2）" : "非合法手（攻方王反則詰2）");
                drop_child(c, cp, ndp, php);
                c = following;
                continue;
            }
        }
        if (!Self) classify_move(&c->move, cp, &boards);
        free_phase(cp);
        c = following;
    }
    if (!Self) sort_children(ndp);
    return !out_of_sequence_node<Side::Yo>(ndp);
}

// ---- the threshold loops ----

template <bool Self>
void search_and(NODE* ndp);
template <bool Self>
void search_or(NODE* ndp);

// The node kind below a node where S moves.
template <Side S, bool Self>
constexpr void (*below)(NODE*) = S == Side::Hi ? search_and<Self> : search_or<Self>;

template <Side S, bool Self>
void descend(NODE* ndp, PHASE* php, NODE* c) {
    descend_child<S, below<S, Self>>(ndp, php, c);
}

template <Side S, bool Self>
void trace_walk(NODE* ndp, PHASE* php) {
    search_every_child<S, below<S, Self>>(ndp, php);
}

template <bool Disproof>
NODE* first_loop_child(const NODE* ndp) {
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (c->status & NS_LOOP) return c;
    return nullptr;
}

// A child set aside on a repetition is opened again before a result it could change stands.
template <Side S>
void reopen(NODE* c) {
    c->PR_NO = 1;
    c->DP_NO = 1;
    c->status &= static_cast<uint16_t>(~(NS_LOOP | NS_SETTLED));
    if constexpr (S == Side::Hi) lookup_hi_node(c);
    else lookup_yo_node(c);
}

// The threshold loop of a node of side S (an OR node for the attacker, an AND
// node for the defender): descend into the chosen child while the node stays
// under both thresholds. A result against the node's side first reopens a
// child held on a repetition; the node's line length follows its result.
template <Side S, bool Self>
void threshold_loop(NODE* ndp, PHASE* php) {
    constexpr bool Or = S == Side::Hi;
    const int ply = ndp->depth;
    for (;;) {
        ChildValues v = child_values<!Or>(ndp);
        ndp->PR_NO = v.pn;
        ndp->DP_NO = v.dn;
        if (children_tracing()) print_trace_children(ndp);
        while (ndp->PR_NO < pn_threshold[ply] && ndp->DP_NO < dn_threshold[ply]) {
            NODE* c = v.chosen;
            if (c == nullptr) break;
            // A child classified before its position was solved elsewhere takes that result.
            if (search_guided && (Or ? refresh_yo_node(c) : refresh_hi_node(c))) {
                v = child_values<!Or>(ndp);
                ndp->PR_NO = v.pn;
                ndp->DP_NO = v.dn;
                continue;
            }
            const uint32_t margin = with_margin(v.second);
            if constexpr (Or) {
                pn_threshold[ply + 1] = pn_threshold[ply] < margin ? pn_threshold[ply] : margin;
                dn_threshold[ply + 1] = capped(uint64_t{dn_threshold[ply]} + c->DP_NO - ndp->DP_NO);
            } else {
                pn_threshold[ply + 1] = pn_threshold[ply] + c->PR_NO - ndp->PR_NO;
                dn_threshold[ply + 1] = dn_threshold[ply] < margin ? dn_threshold[ply] : margin;
            }
            descend<S, Self>(ndp, php, c);
            // Another piece dropped or moved where the proven child went: its proof may hold.
            if constexpr (!Or && !Self)
                if (node_proven(c) && proof_replay_on()) replay_to_siblings(ndp, php, c);
            trace_loop_step(ndp);
            v = child_values<!Or>(ndp);
            ndp->PR_NO = v.pn;
            ndp->DP_NO = v.dn;
            if (children_tracing()) print_trace_children(ndp);
        }
        const bool won = Or ? node_proven(ndp) : node_disproven(ndp);
        const bool lost = Or ? node_disproven(ndp) : node_proven(ndp);
        if (won) {
            if (ndp->next == 0) ndp->rest_len = 0;
            else ndp->rest_len = static_cast<uint16_t>(1 + (Or ? calc_min_proven_len(ndp) : calc_min_disproven_len(ndp)));
        } else if (lost) {
            // A held child may still turn the result: the attacker's node reopens
            // one on disproof, the defender's on proof.
            if (NODE* c = first_loop_child<Or>(ndp)) {
                reopen<SideTraits<S>::other>(c);
                continue;
            }
            if (ndp->next == 0) ndp->rest_len = 0;
            else ndp->rest_len = static_cast<uint16_t>(1 + (Or ? calc_max_disproven_len(ndp) : calc_max_proven_len(ndp)));
        }
        break;
    }
    trace_loop_end(ndp, Or && !Self);
    if (!Self && hand_dominance_on) {
        if (node_proven(ndp)) record_proof(ndp, php);
        else if (node_disproven(ndp)) record_refutation(ndp, php, false);
    }
    if constexpr (Or) store_hi_node(ndp);
    else store_yo_node(ndp);
}

template <bool Self>
void search_or(NODE* ndp) {
    if (enter_node(ndp)) return;
    const int ply = ndp->depth;
    PHASE* php = phase_stack[ply];
    // A revisited OR node reads nothing from its position's child count.
    if (ndp->next == 0 && !expand_or<Self>(ndp, php)) return;
    insert_hi_node(ndp);
    mark_line_end(ply);
    if (trace_level) {
        trace_walk<Side::Hi, Self>(ndp, php);
        store_hi_node(ndp);
        return;
    }
    threshold_loop<Side::Hi, Self>(ndp, php);
}

template <bool Self>
void search_and(NODE* ndp) {
    if (enter_node(ndp)) return;
    const int ply = ndp->depth;
    PHASE* php = phase_stack[ply];
    if (!Self && ply >= move_limit) {
        if ((php->chk & CHK_YO_CHECKED) && dispatch.op_is_yo_mated(php)) {
            if (test_goal(php)) {
                give_verdict(ndp, NS_MATE);
                store_yo_node(ndp);
            } else if (ply >= 1) {
                trace_node(ndp, "失敗詰（非条件適合詰）");
                // A child leaves its parent's list; a re-searched copy, which
                // stands outside the tree, stays with its caller, set aside.
                if (is_child_of(ndp, node_stack[ply - 1])) {
                    unlink_child(ndp, node_stack[ply - 1]);
                    free_node(ndp);
                } else {
                    give_verdict(ndp, NS_FAILED_MATE);
                }
            } else {
                give_verdict(ndp, NS_FAILED_MATE);
            }
            return;
        }
        give_verdict(ndp, NS_ESCAPE);
        store_yo_node(ndp);
        trace_node(ndp, "疑似逃れ（手数不足）");
        return;
    }
    // A revisited AND node needs only to know whether a child is still open,
    // and only in a selfmate.
    if (ndp->next) php->child_count = Self && has_open_child(ndp) ? 1 : 0;
    else if (!expand_and<Self>(ndp, php)) return;
    if (Self && (ndp->next == 0 || php->child_count == 0)) {
        give_verdict(ndp, NS_ESCAPE);
        trace_node(ndp, "逃れ（受手なし）");
        return;
    }
    insert_yo_node(ndp);
    mark_line_end(ply);
    if (trace_level) {
        trace_walk<Side::Yo, Self>(ndp, php);
        store_yo_node(ndp);
        return;
    }
    threshold_loop<Side::Yo, Self>(ndp, php);
}

void solve_root(NODE* root, bool direct, void (*search)(NODE*)) {
    begin_root_search(root);
    if (direct) prepare_attack_tables();
    main_search_running = open_subtrees_releasable = true;
    search(root);
    main_search_running = open_subtrees_releasable = false;
    // The proof pieces stay for the verification: its re-searches of lines
    // proven through them would otherwise prove those lines again from scratch.
    if (node_proven(root)) post_process_solution(root);
    end_hand_dominance();
    run_phase = 0;
}

// ---- filters ----

// Whether a child of the kind the filter looks for makes the filter act.
template <Side S>
bool qualifies(PHASE* cp) {
    if constexpr (S == Side::Hi) {
        if (!(cp->chk & CHK_YO_CHECKED) || !dispatch.op_is_yo_mated(cp)) return true;
        if (test_goal(cp)) return true;
        return (scond_flags & SC_SIMPLE_DROP_MATE) && !is_restricted_drop(cp->move);
    } else {
        if (!(cp->chk & CHK_HI_CHECKED) || !dispatch.op_is_hi_mated(cp)) return true;
        return test_goal(cp) || test_drop_mate_rule(cp);
    }
}

// Abstinent (Greedy false): a qualifying non-capture removes every capture.
// Greedy: a qualifying capture removes every non-capture.
template <Side S, bool Greedy>
void prune_by_capture(NODE* ndp, PHASE* php) {
    bool found = false;
    for (NODE* c = node_at(ndp->next); c && !found; c = node_at(c->sibling))
        if (is_capture(c->move) == Greedy && qualifies<S>(phase_at(c->phase))) found = true;
    if (!found) return;
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        if (is_capture(c->move) != Greedy) remove_child(c, ndp, php);
        c = following;
    }
}

inline int squared_length(const MOVE& m) {
    if (m.from == NOP) return 1;
    int dx = square_file(m.from) - square_file(m.to), dy = square_rank(m.from) - square_rank(m.to);
    return dx * dx + dy * dy;
}

template <bool Maxi>
void prune_by_length(NODE* ndp, PHASE* php) {
    int best = Maxi ? -1 : 1 << 30;
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        int len = squared_length(c->move);
        c->move.next_pc = static_cast<uint8_t>(len);
        if (Maxi ? len > best : len < best) best = len;
    }
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        if (Maxi ? c->move.next_pc < best : c->move.next_pc > best) remove_child(c, ndp, php);
        c = following;
    }
}

inline ATTACK_BOARD attacks_of(const ATTACK_BOARD (&tbl)[PC_COUNT][BOARD_SIZE], int code, int sq) {
    return code < PC_COUNT && sq < BOARD_SIZE ? tbl[code][sq] : ATTACK_BOARD{0, 0};
}

void fill_attack_table(ATTACK_BOARD (&tbl)[PC_COUNT][BOARD_SIZE], int side) {
    for (int pc = 1; pc < PC_COUNT; ++pc) {
        for (int sq = 0; sq < BOARD_SIZE; ++sq) tbl[pc][sq] = {0, 0};
        const PIECE_INFO* p = piece_info[pc];
        if (p == nullptr) continue;
        // The leap table holds target lists only for a piece with a leaper
        // member (an equihopper's is a board of landings by hurdle).
        PieceSquareOp leaper = side == SIDE_HI ? p->analyze_hi_leaper : p->analyze_yo_leaper;
        uint8_t** leaps = leaper && leaper != &analyze_none ? side_leap_tbl[side][pc] : nullptr;
        uint8_t*** rides = side_ride_tbl[side][pc];
        for (int sq = 0; sq < BOARD_SIZE; ++sq) {
            ATTACK_BOARD& b = tbl[pc][sq];
            if (leaps && leaps[sq])
                for (const uint8_t* t = leaps[sq]; *t != 0xff; ++t) board_add(b, *t);
            if (rides && rides[sq])
                for (uint8_t** ray = rides[sq]; *ray; ++ray)
                    for (const uint8_t* t = *ray; *t != 0xff; ++t) board_add(b, *t);
        }
    }
}

}  // namespace

uint16_t count_open_children(const NODE* ndp) {
    uint16_t n = 0;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) n += !node_set_aside(c);
    return n;
}

void drop_child(NODE* c, PHASE* cp, NODE* ndp, PHASE* php) {
    --php->child_count;
    unlink_child(c, ndp);
    free_phase(cp);
    free_node(c);
}

bool enter_node(NODE* ndp) {
    poll_keys_between_ticks(++node_visits);
    if (static_cast<int64_t>(node_visits) >= progress_next) {
        tick_progress();
        if (node_visits > 999999) {
            uint32_t m = node_visits / 1000000 * 1000000;
            node_visits -= m;
            progress_next -= static_cast<int>(m);
        }
    }
    if (node_tracing()) {
        print_trace_rule();
        print_trace_node(ndp);
    }
    if (trace_level == 0) return false;
    int d = ndp->depth;
    const PHASE* php = phase_stack[d];
    if (d >= 1 && d <= trace_level) {
        print_trace_line(php);
        if (node_proven(ndp)) print_mate_trace_line(php);
    }
    if (d < trace_level) return false;
    ndp->PR_NO = PN_INF;
    ndp->DP_NO = 0;
    ndp->status = static_cast<uint16_t>((ndp->status & NS_VERDICT_KEEP) | NS_ESCAPE);
    ndp->rest_len = 0;
    return true;
}

void begin_root_search(NODE* root) {
    run_phase = 2;
    root->phase = 0;
    node_stack[root->depth] = root;
    pn_threshold[root->depth] = PN_INF;
    dn_threshold[root->depth] = PN_INF;
    // A resumed run keeps the count it restored.
    if (phase_count == 0 && phase_count_millions == 0) phase_count = 1;
}

void search_hi_direct(NODE* ndp) { search_or<false>(ndp); }
void search_yo_direct(NODE* ndp) { search_and<false>(ndp); }
void search_hi_self(NODE* ndp) { search_or<true>(ndp); }
void search_yo_self(NODE* ndp) { search_and<true>(ndp); }

void solve_hi_direct(NODE* root) { solve_root(root, true, search_hi_direct); }
void solve_yo_direct(NODE* root) { solve_root(root, true, search_yo_direct); }
void solve_hi_self(NODE* root) { solve_root(root, false, search_hi_self); }
void solve_yo_self(NODE* root) { solve_root(root, false, search_yo_self); }

void prepare_attack_tables() {
    for (int pc = 0; pc < PC_COUNT; ++pc) royal_code[pc] = (piece_attr(pc) & B_PA_ROYAL) != 0;
    fill_attack_table(hi_attack_tbl, SIDE_HI);
    fill_attack_table(yo_attack_tbl, SIDE_YO);
}

void build_attack_boards(const PHASE* php) {
    ATTACK_BOARD hi{0, 0}, yo{0, 0};
    for_each_piece_square(php->board, [&](int sq) {
        uint8_t b = php->board[sq];
        int code = b & BB_PC;
        if (royal_code[code]) return;
        if (b & BB_HI) board_merge(hi, hi_attack_tbl[code][sq]);
        if (b & BB_YO) board_merge(yo, yo_attack_tbl[code][sq]);
    });
    hi_attacks = hi;
    yo_attacks = yo;
    hi_king_zone = attacks_of(hi_attack_tbl, PC_OU, php->hi_ou_pos);
    yo_king_zone = attacks_of(yo_attack_tbl, PC_OU, php->yo_ou_pos);
}

void ChildAttackBoards::prepare() {
    prepared_ = true;
    usable_ = plain_rules() && pyramid_count == 0 && rock_count == 0 && pit_count == 0;
    if (!usable_) return;
    std::memset(slot_, 0xff, sizeof slot_);
    const ATTACK_BOARD* boards[2][BOARD_SIZE];
    ATTACK_BOARD sum[2] = {{0, 0}, {0, 0}};
    for_each_piece_square(parent_->board, [&](int sq) {
        const uint8_t b = parent_->board[sq];
        const int code = b & BB_PC;
        if ((b & BB_NEUTRAL) == BB_NEUTRAL) usable_ = false;
        if (royal_code[code]) return;
        const int side = b & BB_HI ? 0 : 1;
        const int i = count_[side]++;
        slot_[side][sq] = static_cast<uint8_t>(i);
        before_[side][i] = sum[side];
        boards[side][i] = &(side == 0 ? hi_attack_tbl : yo_attack_tbl)[code][sq];
        board_merge(sum[side], *boards[side][i]);
    });
    for (int side = 0; side < 2; ++side) {
        ATTACK_BOARD rest{0, 0};
        before_[side][count_[side]] = sum[side];
        for (int i = count_[side]; i > 0; --i) {
            after_[side][i] = rest;
            board_merge(rest, *boards[side][i - 1]);
        }
        after_[side][0] = rest;
    }
}

inline ATTACK_BOARD ChildAttackBoards::without(int side, int sq) const {
    const int i = sq < BOARD_SIZE ? slot_[side][sq] : 0xff;
    if (i == 0xff) return before_[side][count_[side]];
    ATTACK_BOARD b = before_[side][i];
    board_merge(b, after_[side][i + 1]);
    return b;
}

void ChildAttackBoards::build(const PHASE* child) {
    if (!prepared_) prepare();
    const MOVE& mv = child->move;
    constexpr uint16_t moved_more = MV_TURN | MV_SWAP | MV_RELOC | MV_OTHER_SIDE | MV_ALT;
    const uint8_t mover_bit = mover_ == 0 ? BB_HI : BB_YO, other_bit = mover_ == 0 ? BB_YO : BB_HI;
    if (!usable_ || mv.via != NOP || mv.reloc != NOP || (mv.flag & moved_more) || mv.to >= BOARD_SIZE ||
        mv.from == mv.to || (child->board[mv.to] & BB_NEUTRAL) != mover_bit) {
        build_attack_boards(child);
        return;
    }
    const int code = child->board[mv.to] & BB_PC;
    ATTACK_BOARD moved = without(mover_, mv.from);
    if (!royal_code[code]) board_merge(moved, (mover_ == 0 ? hi_attack_tbl : yo_attack_tbl)[code][mv.to]);
    const ATTACK_BOARD other = parent_->board[mv.to] & other_bit ? without(1 - mover_, mv.to)
                                                                  : before_[1 - mover_][count_[1 - mover_]];
    hi_attacks = mover_ == 0 ? moved : other;
    yo_attacks = mover_ == 0 ? other : moved;
    hi_king_zone = attacks_of(hi_attack_tbl, PC_OU, child->hi_ou_pos);
    yo_king_zone = attacks_of(yo_attack_tbl, PC_OU, child->yo_ou_pos);
}

int hi_square_control(int sq) { return (board_has(hi_attacks, sq) ? 2 : 0) + (board_has(hi_king_zone, sq) ? 1 : 0); }
int yo_square_control(int sq) { return (board_has(yo_attacks, sq) ? 2 : 0) + (board_has(yo_king_zone, sq) ? 1 : 0); }

void set_piece_attack_board(int sq, int code, int side) {
    if (side & BB_HI) board_merge(hi_attacks, attacks_of(hi_attack_tbl, code, sq));
    if (side & BB_YO) board_merge(yo_attacks, attacks_of(yo_attack_tbl, code, sq));
}

namespace {
inline void set_class(MOVE* mv, int k) {
    mv->flag = static_cast<uint16_t>((mv->flag & ~MV_CLASS_MASK) | (k << MV_CLASS_SHIFT));
}
}  // namespace

void classify_hi_move(MOVE* mv, const PHASE* child, ChildAttackBoards* boards) {
    // Class by the defender's control of the destination: [control][supported].
    static constexpr int classes[4][2] = {{2, 2}, {5, 1}, {7, 4}, {6, 3}};
    if (boards) boards->build(child);
    else build_attack_boards(child);
    int w = mv->to;
    bool supported = board_has(hi_attacks, w) || board_has(hi_king_zone, w);
    set_class(mv, classes[yo_square_control(w)][supported]);
}

// Ranges are not blocked on the boards, so escapes are undercounted.
uint32_t estimated_replies(const MOVE& m, const PHASE* child) {
    uint32_t n = 1;
    ATTACK_BOARD zone = yo_king_zone;
    zone.low &= ~(hi_attacks.low | hi_king_zone.low);
    zone.high &= ~(hi_attacks.high | hi_king_zone.high);
    for (uint64_t b = zone.low; b; b &= b - 1)
        n += !(child->board[__builtin_ctzll(b)] & BB_YO);
    for (uint32_t b = zone.high; b; b &= b - 1)
        n += !(child->board[__builtin_ctz(b) + 53] & BB_YO);
    if (m.to < BOARD_SIZE && yo_square_control(m.to) != 0) ++n;
    return n;
}

void classify_move(MOVE* mv, const PHASE* child, ChildAttackBoards* boards) {
    if (mv->cap != NO_PIECE || mv->via_cap != NO_PIECE) {
        set_class(mv, mv->pc == PC_OU ? 2 : 1);
        return;
    }
    if (mv->pc == PC_OU) {
        set_class(mv, 7);
        return;
    }
    if (boards) boards->build(child);
    else build_attack_boards(child);
    int to = mv->to;
    int g = yo_square_control(to);
    int royal = child->yo_ou_pos;
    bool beside = royal < BOARD_SIZE && std::abs(square_file(to) - square_file(royal)) <= 1 &&
                  std::abs(square_rank(to) - square_rank(royal)) <= 1;
    bool attacked = board_has(hi_attacks, to);
    int k;
    if (!beside) k = g != 0 ? 6 : 8;
    else if (g == 1) k = attacked ? 9 : 4;
    else k = attacked ? 5 : 3;
    set_class(mv, k);
}

void prune_hi_abstinent(NODE* ndp, PHASE* php) { prune_by_capture<Side::Hi, false>(ndp, php); }
void prune_hi_greedy(NODE* ndp, PHASE* php) { prune_by_capture<Side::Hi, true>(ndp, php); }
void prune_yo_abstinent(NODE* ndp, PHASE* php) { prune_by_capture<Side::Yo, false>(ndp, php); }
void prune_yo_greedy(NODE* ndp, PHASE* php) { prune_by_capture<Side::Yo, true>(ndp, php); }
void prune_yo_maxi(NODE* ndp, PHASE* php) { prune_by_length<true>(ndp, php); }
void prune_yo_mini(NODE* ndp, PHASE* php) { prune_by_length<false>(ndp, php); }
