// Verification driver of a proven # or S# root: the whole-problem short mate,
// the mate two plies shorter from a second root, the variation short mates, the
// printing, the cook search (with XXD longer cooks), the recovery re-search after
// a broken variation pass, and the devil driver.
#include "search/verification.h"

#include <cstdio>
#include <cstring>

#include "core/pools.h"
#include "core/program.h"
#include "moves/replay.h"
#include "problem/validation.h"
#include "report/header.h"
#include "report/solutions.h"
#include "search/dfpns.h"
#include "search/node_recovery.h"
#include "search/node_tables.h"
#include "search/proof_pruning.h"
#include "search/proof_replay.h"
#include "search/trace.h"

uint8_t short_mate_found = 0;
uint16_t saved_move_limit = 0;

namespace {

// Set once per variation pass when it announced itself.
uint8_t variation_announced = 0;

// Notices shown on the console after the statistics line, and in the output
// file with (always) or from verbosity 1 on (when_verbose).
void notice(const char* text, bool when_verbose) {
    const bool copy = !when_verbose || verbosity >= 1;
    emit_message(text, 0, copy ? 1 : 9, copy ? 1 : 0);
}

// A node from the pool without a position, holding ndp's record set back to an
// unsearched node.
NODE* fresh_copy(const NODE* ndp) {
    NODE* copy = alloc_node();
    free_phase(phase_at(copy->phase));
    *copy = *ndp;
    copy->phase = 0;
    copy->sibling = 0;
    copy->next = 0;
    copy->PR_NO = copy->DP_NO = 1;
    copy->rest_len = 0xffff;
    copy->status = 0;
    return copy;
}

void search_fresh(NODE* ndp) {
    const int d = ndp->depth;
    node_stack[d] = ndp;
    pn_threshold[d] = dn_threshold[d] = PN_INF;
    research_node(ndp);
}

inline void search_defender(NODE* ndp) { (direct_family() ? search_yo_direct : search_yo_self)(ndp); }

// A # node proven by a line that no search can shorten: a mate, a mate in
// one, or a defender to move whose every reply is mated at once.
bool shortest_possible_proof(const NODE* ndp) {
    if (!node_proven(ndp)) return false;
    if (attacker_to_move(ndp->depth)) return ndp->rest_len == 1;
    return ndp->rest_len == 0 || ndp->rest_len == 2;
}

// The listing of the alternatives that the variation pass looks at.
int list_variation_node(const NODE* ndp) {
    char text[REMARK_TEXT_SIZE] = "";
    if (attacker_to_move(ndp->depth)) {
        constexpr size_t LISTING_ROOM = 59;
        for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
            if (!node_proven(c)) continue;
            char one[REMARK_TEXT_SIZE] = " ";
            format_remark_move(&c->move, one, &ndp->move, 1);
            if (std::strlen(text) + std::strlen(one) > LISTING_ROOM) break;
            std::strcat(text, one);
        }
    } else {
        std::strcpy(text, "－");
    }
    return print_variation_header(ndp->depth + 1, text);
}

}  // namespace

void post_process_solution(NODE* root) {
    const uint16_t td0 = variation_check_depth;
    short_mate_found = 0;
    cook_search_cut = false;
    bool restarted = false;
    char text[160];
    int kept = 0;  // P: the cook count in force before the printing
    for (;;) {
        variation_check_depth = td0;
        terminal_fix_announced = 0;
        const int length = root->depth + root->rest_len;
        if (length < move_limit) {
            move_limit = static_cast<uint16_t>(length);
            drop_too_long_proofs();
            std::snprintf(text, sizeof text, "%d手の早詰を検出しました...\n\n", length);
            notice(text, false);
            short_mate_found = 0xff;
        }
        prune_to_optimal(root);
        if (show_lines_before_pruning) {
            emit_message("早詰確認、変化手順除去前の詰手順を表示します...\n\n", 1, 0, 1);
            print_all_solutions(root, 0);
            solution_count = 0;
        }
        check_short_mates(root);
        remove_variation_short_mates(root);
        if (short_mate_found == 0xff) move_limit = target_moves;
        kept = pass_count;
        pass_count = 0;
        print_all_solutions(root, 0);
        if (short_mate_found != 0xff) {
            saved_move_limit = move_limit;
            move_limit = static_cast<uint16_t>(move_limit + extra_cook_depth);
            check_cooks(root);
            if (pass_count != 0) {
                if (debug_flags & 0x80) print_proof_tree(root, output_file ? output_file : stdout);
                print_all_solutions(root, 1);
            }
            break;
        }
        if (solution_count != 0) {
            // The short mate is the solution: other mates of its length (other
            // short mates) are its cooks, looked for as those of a problem of
            // that length.
            const uint16_t short_length = static_cast<uint16_t>(root->depth + root->rest_len);
            saved_move_limit = move_limit = short_length;
            check_cooks(root);
            if (pass_count != 0) print_all_solutions(root, 1);
            move_limit = short_length;
            break;
        }
        // The variation pass has broken the solution: one full re-search at the
        // root's proven length.
        move_limit = root->rest_len;
        if (!restarted) {
            restarted = true;
            std::snprintf(text, sizeof text, "変化早詰整理で★不具合★が検出されたので、詰手数 %d で再実行します...\n\n",
                          move_limit);
            notice(text, false);
            if (root->next) free_subtree(node_at(root->next));
            root->next = 0;
            root->PR_NO = root->DP_NO = 1;
            root->rest_len = 0xffff;
            root->status &= NS_TABLE_BITS;
            search_fresh(root);
            if (node_proven(root)) continue;
        }
        emit_message("変化早詰除去で★不具合★を検出後、復旧できなかったので処理を終了します...\n\n", 1, 0, 1);
        return;
    }
    pass_count = 0;
    print_remarks();
    pass_count += kept;
    solution_count += pass_count;
    move_limit = target_moves;
}

void post_process_devil(NODE* root) {
    cook_search_cut = false;
    correct_devil_tree(root);
    print_all_solutions(root, 0);
    print_remarks();
    solution_count += pass_count;
}

void check_short_mates(NODE* root) {
    const uint16_t n = move_limit;
    if (n <= 2) return;
    drop_nonoptimal_subtrees(root);
    char text[96];
    if (short_mate_found == 0xff) std::snprintf(text, sizeof text, "%d手以下の早詰の有無を確認します...\n\n", n - 2);
    else std::snprintf(text, sizeof text, "早詰の有無を確認します...\n\n");
    notice(text, true);
    sweep_node_tables(1);
    move_limit = static_cast<uint16_t>(n - 2);
    // A guided run takes back at once the solved positions set aside by the
    // sweep, as a node recovery would: the disproofs hold at the smaller
    // count, and the proofs that do not fit it are left out.
    if (search_guided) sweep_node_tables(9);
    if (root != ndp_root) assertion_failed("print", __LINE__, "ndp == ndp_root");

    NODE* second = fresh_copy(root);
    root->sibling = node_index(second);
    ndp_root = second;
    open_subtrees_releasable = short_mate_check_running = true;
    search_fresh(second);
    open_subtrees_releasable = short_mate_check_running = false;
    if (node_proven(second)) {
        const int length = second->depth + second->rest_len;
        std::snprintf(text, sizeof text, "%d手の早詰を検出しました...\n\n", length);
        notice(text, false);
        move_limit = static_cast<uint16_t>(length);
        drop_too_long_proofs();
        short_mate_found = 0xff;
        if (root->next) free_subtree(node_at(root->next));
        root->next = 0;
        // The old record takes the new tree; the table entry stays with the
        // second record, which is freed.
        if (second->status & NS_TABLE_BITS) unhash_node(second);
        *root = *second;
        root->sibling = 0;
        second->next = 0;
        free_node(second);
        ndp_root = root;
        node_stack[root->depth] = root;
        prune_to_optimal(root);
        // A proof's length is that of the line it found first, not always its
        // shortest: look again below it, so that the line kept is the shortest
        // (a longer one would lose its short ending as a variation).
        check_short_mates(root);
        return;
    }
    release_subtree(second);
    root->sibling = 0;
    ndp_root = root;
    node_stack[root->depth] = root;
    move_limit = n;
}

void remove_variation_short_mates(NODE* root) {
    if (solution_depth < 5) return;
    const uint16_t n = move_limit;
    variation_announced = 0;
    if (short_mate_found == 0xff) sweep_node_tables(0);
    if (variation_check_depth == 0xffff) variation_check_depth = static_cast<uint16_t>(n - 2);
    else if ((variation_check_depth ^ n) & 1) ++variation_check_depth;
    variation_pass_running = true;
    scan_variation_short_mates(root);
    variation_pass_running = false;
    if (variation_announced && verbosity >= 2) std::fputs("\n", stdout);
    prune_to_optimal(root);
    move_limit = n;
}

void scan_variation_short_mates(NODE* ndp) {
    const int d = ndp->depth;
    if (ndp->next == 0 || move_limit - d <= 1) return;
    replay_node_move(ndp);
    NODE* first = node_at(ndp->next);
    if (first->sibling == 0) {
        scan_variation_short_mates(first);
        return;
    }
    if (!variation_announced) {
        variation_announced = 0xff;
        char text[96];
        std::snprintf(text, sizeof text, "検査深度 %d で変化早詰を除去します...\n\n", variation_check_depth);
        notice(text, true);
    }
    const bool listing = verbosity >= 2;
    int column = 0;
    if (listing) column = list_variation_node(ndp);
    bool changed = false;
    // The child searched again stays in the list (research_target), so the
    // walk goes on from it.
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        bool candidate = !node_disproven(c) && !(node_set_aside(c) && !(c->status & NS_LOOP));
        if (candidate && node_proven(c) && !attacker_to_move(c->depth) && short_mate_found != 0xff) candidate = false;
        if (candidate) {
            if (listing) column = print_line_move(c, column);
            if (research_variation(c) == -1) changed = true;
        }
    }
    if (changed) {
        for (int ply = d; ply >= 0; --ply) {
            NODE* n = node_stack[ply];
            uint32_t len = attacker_to_move(ply) ? calc_min_proven_len(n) : calc_max_proven_len(n);
            const uint16_t value = static_cast<uint16_t>(1 + len);
            if (value == n->rest_len) break;
            n->rest_len = value;
        }
    }
    if (listing) emit_message("\n", 0, 0, 1);
    // The walk follows the lines of full length only, a short mate of the whole
    // problem or not: the proofs its own searches attach are shorter, and are
    // not walked again.
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (node_proven(c) && c->depth + c->rest_len == move_limit) scan_variation_short_mates(c);
}

int research_variation(NODE* ndp) {
    replay_node_move(ndp);
    const int d = ndp->depth;
    int limit = d + variation_check_depth;
    if (limit > move_limit - 2) limit = move_limit - 2;
    // Searched again, a line that cannot be shorter is found again as it is: a
    // mate or a mate in one at any ply (the count stops only the defender's
    // moves), mates in one after every defender move within the count.
    if (direct_family() && shortest_possible_proof(ndp)) return ndp->rest_len != 2 || d + 2 <= limit ? -1 : 0;
    full_move_limit = move_limit;
    move_limit = static_cast<uint16_t>(limit);
    NODE* copy = fresh_copy(ndp);
    research_target = ndp;
    search_fresh(copy);
    research_target = nullptr;
    int result = 0;
    if (node_proven(copy)) {
        if (ndp->next) release_subtree(node_at(ndp->next));
        ndp->next = copy->next;
        copy->next = 0;
        ndp->PR_NO = copy->PR_NO;
        ndp->DP_NO = copy->DP_NO;
        ndp->rest_len = copy->rest_len;
        ndp->status = static_cast<uint16_t>((ndp->status & NS_TABLE_BITS) | (copy->status & ~NS_TABLE_BITS));
        result = -1;
    } else if (copy->next) {
        release_subtree(node_at(copy->next));
        copy->next = 0;
    }
    release_node(copy);
    node_stack[d] = ndp;
    move_limit = full_move_limit;
    full_move_limit = 0;
    return result;
}

void check_cooks(NODE* root) {
    if (no_cook_search == 0xff || solution_count >= solution_limit) return;
    run_phase = 4;
    char text[96];
    if (extra_cook_depth == 0) std::snprintf(text, sizeof text, "余詰の有無を確認します...\n\n");
    else std::snprintf(text, sizeof text, "%d手までの余詰の有無を確認します...\n\n", move_limit);
    notice(text, true);
    sweep_node_tables(0);
    sweep_node_tables(7);
    sweep_node_tables(9);
    open_subtrees_releasable = cook_search_running = true;
    search_cooks(root);
    open_subtrees_releasable = cook_search_running = false;
    if (pass_count != 0) {
        terminal_fix_announced = 0xff;
        prune_to_optimal(root);
    }
}

void search_cooks(NODE* ndp) {
    if (pass_count > solution_limit) {
        cook_search_cut = true;
        return;
    }
    for (;;) {
        const int d = ndp->depth;
        if (move_limit - d <= 1) return;
        if (ndp->next == 0) {
            if (!attacker_to_move(d) && extra_cook_depth != 0 && d == target_moves && !node_proven(ndp) &&
                !node_set_aside(ndp)) {
                replay_node_move(ndp);
                pn_threshold[d] = dn_threshold[d] = PN_INF;
                node_stack[d] = ndp;
                search_defender(ndp);
                if (node_proven(ndp)) ++pass_count;  // a longer cook
            }
            return;
        }
        replay_node_move(ndp);
        NODE* first = node_at(ndp->next);
        if (first->sibling != 0) break;
        if (pass_count > solution_limit) {
            cook_search_cut = true;
            return;
        }
        ndp = first;
    }
    if (attacker_to_move(ndp->depth)) {
        for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
            if (node_proven(c) || node_disproven(c) || node_set_aside(c)) continue;
            replay_node_move(c);
            pn_threshold[c->depth] = dn_threshold[c->depth] = PN_INF;
            search_defender(c);
            if (node_proven(c)) ++pass_count;
        }
    }
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        const bool full = node_proven(c) && c->depth + c->rest_len == saved_move_limit;
        if (full || (extra_cook_depth != 0 && c->depth == saved_move_limit)) search_cooks(c);
    }
}
