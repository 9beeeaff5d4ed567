// Position and node pools, free lists, child lists and the node shortage recovery.
//
// Each pool lives in one range of address space reserved at its first growth,
// large enough for every block a 32-bit budget can allow; blocks are committed
// as the pool grows, so an index turns into a pointer with one add. Record 0 of
// each range is never handed out: index 0 means "none".
#include "core/pools.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "problem/reader.h"
#include "host/console.h"
#include "moves/dispatch.h"
#include "problem/pieces.h"
#include "report/verdict.h"
#include "problem/validation.h"
#include "app/save_file.h"
#include "core/side.h"
#include "search/node_tables.h"
#include "problem/notation.h"
#include "report/header.h"
#include "core/program.h"
#include "search/trace.h"
#include "search/proof_pruning.h"

PHASE* phase_pool_base = nullptr;
NODE* node_pool_base = nullptr;

uint32_t memory_limit = 0;
uint32_t phase_blocks = 0;
uint32_t node_blocks = 0;
uint32_t phase_free = 0;
uint32_t node_free = 0;
uint32_t node_free_hashed = 0;
uint32_t node_free_backup = 0;
bool node_recovery_due = false;

// The pool assertions name their historical source, as their messages always have.
#define POOL_ASSERT(cond, text) ((cond) ? (void)0 : assertion_failed("sub2", __LINE__, text))

namespace {

// Stipulations searched by df-pn (#, S#, E#, ES#, EO#, EOS#): they recover from a
// node shortage instead of ending.
constexpr uint32_t DFPN_STIPS = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;

struct PoolArea {
    uint8_t* base = nullptr;
    size_t reserved = 0;      // bytes of address space
    size_t committed = 0;     // bytes readable and writable, a page multiple
    uint32_t capacity = 0;    // blocks that fit in the reservation
};

PoolArea phase_area;
PoolArea node_area;

// Nodes on node_free as this module counts them. Other code that splices lists
// onto node_free leaves it low; the recovery walks the list again.
uint32_t node_free_count = 0;
// Below this many free nodes alloc_node checks whether the pool can still grow.
uint32_t node_low_water = NODE_RESERVE;

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

size_t round_to_page(uint64_t bytes) {
    size_t p = page_size();
    return static_cast<size_t>((bytes + p - 1) / p * p);
}

// Bytes from the start of the range to the end of block number blocks - 1.
uint64_t area_bytes(uint32_t blocks, uint32_t per_block, size_t record) {
    return (1 + uint64_t{blocks} * per_block) * record;
}

bool reserve_area(PoolArea& a, uint64_t block_bytes, uint32_t per_block, size_t record) {
    uint32_t wanted = static_cast<uint32_t>(UINT32_MAX / block_bytes);
    // Where address space is limited, settle for what the present budget allows.
    uint32_t fallback = static_cast<uint32_t>(memory_limit / block_bytes);
    for (uint32_t blocks : {wanted, fallback}) {
        if (blocks == 0) continue;
        size_t bytes = round_to_page(area_bytes(blocks, per_block, record));
        void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) continue;
        a.base = static_cast<uint8_t*>(p);
        a.reserved = bytes;
        a.committed = 0;
        a.capacity = blocks;
        return true;
    }
    return false;
}

// Makes block number blocks_now usable (zero-filled); false when that fails.
bool commit_block(PoolArea& a, uint32_t blocks_now, uint64_t block_bytes, uint32_t per_block,
                  size_t record) {
    if (a.base == nullptr && !reserve_area(a, block_bytes, per_block, record)) return false;
    if (blocks_now >= a.capacity) return false;
    size_t end = round_to_page(area_bytes(blocks_now + 1, per_block, record));
    if (end > a.committed) {
        if (mprotect(a.base + a.committed, end - a.committed, PROT_READ | PROT_WRITE) != 0) return false;
        a.committed = end;
    }
    return true;
}

uint64_t phase_block_need() {
    return (uint64_t{phase_blocks} + 1) * PHASE_BLOCK_BYTES + uint64_t{node_blocks} * NODE_BLOCK_BYTES;
}

uint64_t node_block_need() {
    return (uint64_t{node_blocks} + 1) * NODE_BLOCK_BYTES + uint64_t{phase_blocks} * PHASE_BLOCK_BYTES;
}

// The two memory lines of a refused block, then the fatal end.
[[noreturn]] void refuse_block(uint64_t need, const char* area) {
    char budget_text[32], need_text[32];
    printf("\n\n空メモリ：%sMB  ", format_count(budget_text, (uint64_t{memory_limit} + 0xFFFFF) >> 20));
    printf("要求メモリ：%sMB", format_count(need_text, (need + 0xFFFFF) >> 20));
    fflush(stdout);
    fatal_alloc_error(area);
}

void grow_phase_pool() {
    uint64_t need = phase_block_need();
    if (need > memory_limit) refuse_block(need, "局面構造体領域");
    if (!commit_block(phase_area, phase_blocks, PHASE_BLOCK_BYTES, PHASE_BLOCK, sizeof(PHASE)))
        fatal_alloc_error("局面構造体領域(2)");
    phase_pool_base = reinterpret_cast<PHASE*>(phase_area.base);
    uint32_t first = 1 + phase_blocks * PHASE_BLOCK;
    uint32_t last = first + PHASE_BLOCK - 1;
    for (uint32_t i = first; i < last; ++i) phase_pool_base[i].next = i + 1;
    phase_pool_base[last].next = 0;
    phase_free = first;
    ++phase_blocks;
}

// Adds a node block when the budget and the address space allow it.
bool grow_node_pool() {
    if (node_block_need() > memory_limit) return false;
    if (!commit_block(node_area, node_blocks, NODE_BLOCK_BYTES, NODE_BLOCK, sizeof(NODE))) return false;
    node_pool_base = reinterpret_cast<NODE*>(node_area.base);
    uint32_t first = 1 + node_blocks * NODE_BLOCK;
    uint32_t last = first + NODE_BLOCK - 1;
    for (uint32_t i = first; i <= last; ++i) {
        NODE* n = node_pool_base + i;
        n->next = i < last ? i + 1 : 0;
        n->sibling = 0;
        n->phase = 0;
    }
    node_free = first;
    node_free_count = NODE_BLOCK;
    ++node_blocks;
    return true;
}

bool node_pool_can_grow() {
    return node_block_need() <= memory_limit && (node_area.base == nullptr || node_blocks < node_area.capacity);
}

// The free list is down to its reserve: under the df-pn stipulations, once the
// pool cannot grow any more, ask for the recovery at the search's next safe point.
void check_node_reserve() {
    if (node_recovery_due || !(stip_flags & DFPN_STIPS)) return;
    if (!node_pool_can_grow()) node_recovery_due = true;
}

uint32_t count_list(uint32_t head) {
    uint32_t n = 0;
    for (uint32_t i = head; i; i = node_at(i)->next) ++n;
    return n;
}

void push_free(NODE* ndp) {
    ndp->next = node_free;
    node_free = node_index(ndp);
    ++node_free_count;
}

}  // namespace

PHASE* alloc_phase() {
    if (phase_free == 0) grow_phase_pool();
    PHASE* php = phase_pool_base + phase_free;
    phase_free = php->next;
    php->next = 0;
    return php;
}

void free_phase(PHASE* php) {
    POOL_ASSERT(php->next == 0, "php->next == NULL");
    php->board_key = 0;
    php->hand_key = 0;
    php->next = phase_free;
    phase_free = phase_index(php);
}

NODE* alloc_node() {
    if (node_free == 0 && !grow_node_pool()) {
        // Under the df-pn stipulations the recovery was due while the reserve
        // lasted; with the list empty there is nothing left to hand out.
        refuse_block(node_block_need(), "ノード構造体領域");
    }
    NODE* ndp = node_pool_base + node_free;
    node_free = ndp->next;
    if (node_free_count) --node_free_count;
    if (node_free_count < node_low_water) check_node_reserve();
    ndp->next = 0;
    ndp->sibling = 0;
    ndp->PR_NO = 1;
    ndp->DP_NO = 1;
    ndp->board_key = 0;
    ndp->hand_key = 0;
    ndp->depth = 0;
    ndp->rest_len = 0xffff;
    ndp->status = 0;
    ndp->rep_count = 0;
    ndp->phase = phase_index(alloc_phase());
    return ndp;
}

void unhash_node(NODE* ndp) {
    uint32_t* table = (ndp->status & NS_HI_HASHED) ? hi_hash : yo_hash;
    uint32_t bucket = (stip_flags & STIP_DEVIL_FAMILY) ? devil_node_bucket(ndp) : node_bucket(ndp);
    uint32_t self = node_index(ndp);
    for (uint32_t* link = &table[bucket]; *link; link = &node_at(*link)->hash_next) {
        if (*link == self) {
            *link = ndp->hash_next;
            ndp->status &= static_cast<uint16_t>(~NS_TABLE_BITS);
            ndp->hash_next = 0;
            return;
        }
    }
}

void free_node(NODE* ndp) {
    if (ndp->status & NS_TABLE_BITS) unhash_node(ndp);
    push_free(ndp);
}

void release_node(NODE* ndp) {
    if ((ndp->status & NS_TABLE_BITS) && (node_proven(ndp) || node_disproven(ndp))) {
        ndp->next = node_free_hashed;
        node_free_hashed = node_index(ndp);
        return;
    }
    free_node(ndp);
}

namespace {

template <bool Release>
void free_list_with_children(NODE* ndp) {
    while (ndp) {
        NODE* following = node_at(ndp->sibling);
        if (ndp->next) free_list_with_children<Release>(node_at(ndp->next));
        ndp->next = 0;
        ndp->sibling = 0;
        if constexpr (Release) release_node(ndp);
        else free_node(ndp);
        ndp = following;
    }
}

}  // namespace

void free_subtree(NODE* ndp) { free_list_with_children<false>(ndp); }
void release_subtree(NODE* ndp) { free_list_with_children<true>(ndp); }

NODE* unlink_child(NODE* child, NODE* parent) {
    NODE* following = nullptr;
    uint32_t self = node_index(child);
    for (uint32_t* link = &parent->next; *link; link = &node_at(*link)->sibling) {
        if (*link == self) {
            *link = child->sibling;
            following = node_at(child->sibling);
            break;
        }
    }
    child->next = 0;
    child->sibling = 0;
    return following;
}

void push_child(NODE* parent, NODE* child) {
    child->sibling = parent->next;
    parent->next = node_index(child);
}

void remove_child(NODE* child, NODE* parent, PHASE* parent_php) {
    --parent_php->child_count;
    unlink_child(child, parent);
    if (child->phase) free_phase(phase_at(child->phase));
    child->phase = 0;
    free_node(child);
}

void free_children(NODE* parent) {
    NODE* ndq = node_at(parent->next);
    while (ndq) {
        NODE* following = node_at(ndq->sibling);
        if (ndq->phase) free_phase(phase_at(ndq->phase));
        ndq->phase = 0;
        POOL_ASSERT(ndq->next == 0, "ndq->next == NULL");
        free_node(ndq);
        ndq = following;
    }
    parent->next = 0;
}

uint32_t count_subtree_nodes(const NODE* ndp) {
    uint32_t n = 0;
    for (; ndp; ndp = node_at(ndp->sibling)) {
        ++n;
        if (ndp->next) n += count_subtree_nodes(node_at(ndp->next));
    }
    return n;
}

NodeListCounts count_node_lists() {
    return {count_list(node_free), count_list(node_free_hashed), count_list(node_free_backup),
            ndp_root ? count_subtree_nodes(ndp_root) : 0};
}

void run_node_recovery() {
    node_recovery_due = false;
    if (verbosity >= 9) {
        print_stats_line(stdout, 0);
        fputs("\n", stdout);
        print_memory_stats("ノード不足発生時\n");
    }
    int saved_phase = run_phase;
    run_phase = 10;
    if (ndp_root) prune_to_optimal_lengths(ndp_root);
    run_phase = saved_phase;

    NodeListCounts c = count_node_lists();
    uint32_t threshold = static_cast<uint32_t>(uint64_t{node_blocks} * NODE_BLOCK / 10);
    if (c.free < threshold) {
        if (uint64_t{c.hashed} + c.backup + c.free < 10000) refuse_block(node_block_need(), "ノード構造体領域");
        if (c.backup > 0) sweep_node_tables(9);
        // Mode 9 may have stored every backup node again; reclaim what it put on
        // the hashed list rather than leave the free list empty.
        if (c.hashed > 0 || (node_free == 0 && node_free_hashed != 0)) sweep_node_tables(7);
    }
    node_free_count = count_list(node_free);
    // A recovery that gained little lowers the mark, so that the next one comes
    // after some search rather than at once.
    node_low_water = node_free_count / 2 < NODE_RESERVE ? node_free_count / 2 : NODE_RESERVE;
    if (verbosity >= 9) print_memory_stats("ノード不足発生対処後\n");
}

void reset_pools() {
    for (PoolArea* a : {&phase_area, &node_area}) {
        if (a->base && a->committed) {
            madvise(a->base, a->committed, MADV_DONTNEED);
            mprotect(a->base, a->committed, PROT_NONE);
        }
        a->committed = 0;
    }
    phase_blocks = node_blocks = 0;
    phase_free = node_free = node_free_hashed = node_free_backup = 0;
    node_free_count = 0;
    node_low_water = NODE_RESERVE;
    node_recovery_due = false;
}

// ---- progress, key polling, goal and probe tests ----

int phase_count = 0, phase_count_millions = 0;
int total_phase_count = 0, total_phase_count_millions = 0;
uint32_t node_visits = 0;
int progress_next = 100000, progress_interval = 100000;
int64_t elapsed_time = 0;
int progress_display_count = 0;
uint8_t show_line_once = 0, show_mate_once = 0;
volatile int interrupt_signal_pending = 0;

namespace {

constexpr uint32_t DFPN_FAMILY = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;

// The root board with pos beside it.
void print_board_pair(const PHASE* pos) {
    solution_phase = *pos;
    board_pair_mode = 0xff;
    print_board(phase_stack[0], stdout);
    board_pair_mode = 0;
}

void show_progress_line() {
    if (show_mate_once) {
        if (last_mate_phase.depth < 1) return;
        print_board_pair(&last_mate_phase);
        fputs(mate_text, stdout);
        fputs("\n", stdout);
        return;
    }
    int j = 1;
    while (j <= move_limit + 1 && phase_stack[j] != nullptr && !(phase_stack[j]->phase_flags & PF_LINE_END)) ++j;
    print_board_pair(phase_stack[j - 1]);
    print_last_line(1, stdout);
    fputs("\n", stdout);
}

// Squares: s is q, or 91-99 any rank of file s - 90, or 101-109 any file of rank s - 100.
bool square_fits(uint8_t s, uint8_t q) {
    if (q >= BOARD_SIZE) return s == q;
    if (s == q) return true;
    if (s > GM_FILE_BASE && s <= GM_FILE_BASE + 9) return square_file(q) == s - GM_FILE_BASE;
    if (s > GM_RANK_BASE && s <= GM_RANK_BASE + 9) return square_rank(q) == s - GM_RANK_BASE;
    return false;
}

}  // namespace

void on_interrupt_signal(int) { interrupt_signal_pending = 1; }

int64_t clock_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) + (int64_t{1} << 32);
}

void tick_progress() {
    elapsed_time = clock_seconds() - start_time;
    progress_next += progress_interval;
    poll_search_keys();
    int64_t d = elapsed_time - last_stats_time;
    if (d > 2) {
        progress_interval -= 100000;
        progress_next -= 100000;
    } else if (d < 2) {
        progress_interval += 100000;
        progress_next += 100000;
    }
    if (run_phase != 3) {
        carriage_return_win32(console_out);
        if (show_progress == 0xff && !(stip_flags & DFPN_FAMILY) && !(search_opts & SO_WFS)) {
            // At least: a key sets the count to 5 so that the next tick shows the line.
            if (++progress_display_count >= 5) {
                progress_display_count = 0;
                show_progress_line();
            }
        }
        if (show_line_once || show_mate_once) {
            show_line_once = show_mate_once = 0;
            show_progress = 0;
        }
        print_stats_line(stdout, -1);
    }
    last_stats_time = elapsed_time;
}

void poll_search_keys() {
    if (interrupt_signal_pending) on_interrupt(2);
    while (key_waiting()) {
        int key = read_key();
        switch (key) {
            case 3:
            case 17:
                fputs(key == 3 ? "^C\n" : "^Q\n", stderr);
                while (key_waiting()) read_key();
                on_interrupt(key == 3 ? 2 : 3);
            case 'C':
            case 'c':
                show_line_once = 0xff;
                progress_display_count = 5;
                show_progress = 0xff;
                break;
            case 'M':
            case 'm':
                show_mate_once = 0xff;
                progress_display_count = 5;
                show_progress = 0xff;
                break;
            case 'D':
            case 'd':
                if (show_progress == 0xff) {
                    show_progress = 0;
                } else {
                    show_progress = 0xff;
                    progress_display_count = 5;
                }
                break;
            default:
                break;
        }
    }
}

int match_move_pattern(const PHASE* php) {
    const MOVE& p = given_moves[php->depth];
    const MOVE& m = php->move;
    const MOVE& prev = phase_stack[php->depth - 1]->move;
    if (p.via == NOP) {
        if ((p.flag & GM_VIA_SAME) && m.via != prev.to) return 0;
    } else if (!square_fits(p.via, m.via)) {
        return 0;
    }
    if ((p.flag & GM_ANY_VIA) && m.via == NOP) return 0;
    if (p.to == NOP) {
        if (p.flag & GM_SAME) {
            bool relocated = (fcond_flags & (FC_ANTICIRCE | FC_RIFLE)) && prev.reloc != NOP && m.to == prev.reloc;
            if (m.to != prev.to && !relocated) return 0;
        }
    } else if (!square_fits(p.to, m.to)) {
        return 0;
    }
    if (p.pc != NO_PIECE && p.pc != m.pc) return 0;
    bool hi_moved = (php->phase_flags & PF_YO_TO_MOVE) != 0;
    if (p.flag & GM_OTHER_SIDE) {
        uint8_t b = m.to < BOARD_SIZE ? php->board[m.to] : 0;
        if (b & (hi_moved ? BB_HI : BB_YO)) return 0;
    }
    if (p.flag & GM_DROP) {
        if (m.from != NOP) return 0;
    } else if (p.flag & GM_STAY) {
        if (m.from != m.to) return 0;
    } else if (p.from != NOP) {
        if (m.from == NOP || !square_fits(p.from, m.from)) return 0;
    } else if ((p.flag & GM_ANY_ORIGIN) && m.from == NOP) {
        return 0;
    }
    if ((p.flag & GM_PROMOTE) && !(m.flag & MV_PROMOTE)) return 0;
    if (p.flag & GM_NO_PROMOTE) {
        if (m.flag & (MV_PROMOTE | MV_SWAP)) return 0;
        if (!(piece_attr(m.pc) & B_PA_PROMOTABLE)) return 0;
        auto zone = [hi_moved](uint8_t sq) { return sq < BOARD_SIZE && (hi_moved ? in_hi_zone(sq) : in_yo_zone(sq)); };
        if (!zone(m.from) && !zone(m.to)) return 0;
    }
    if ((p.flag & GM_TURN) && !(m.flag & MV_TURN)) return 0;
    return 1;
}

int test_goal(PHASE* php) {
    if (scond_flags & SC_KING_POS) {
        bool yo_to_move = (php->phase_flags & PF_YO_TO_MOVE) != 0;
        uint8_t mover_royal = yo_to_move ? php->yo_ou_pos : php->hi_ou_pos;
        uint8_t other_royal = yo_to_move ? php->hi_ou_pos : php->yo_ou_pos;
        if (king_goal_sq[0] < BOARD_SIZE && mover_royal != king_goal_sq[0]) return 0;
        if (king_goal_sq[1] < BOARD_SIZE && other_royal != king_goal_sq[1]) return 0;
    }
    if ((scond_flags & SC_EXACT) && php->depth != move_limit) return 0;
    if (scond_flags & SC_NO_LEFTOVER) {
        for (int pc = 1; pc <= 21; ++pc)
            if (php->hi_hand[pc] != 0) return 0;
    }
    if ((scond_flags & SC_SMOKE) && count_side_pieces(php, BB_HI | BB_YO) > 3) return 0;
    constexpr uint32_t STALE_GOALS = 0x05005500;
    bool drop_rule = (scond_flags & (SC_DROP_MATE | SC_SIMPLE_DROP_MATE)) != 0;
    if ((scond_flags & SC_DROP_MATE_OK) || ((stip_flags & STALE_GOALS) && !drop_rule)) return 1;
    if (php->depth == 0) return 0;
    bool restricted = is_restricted_drop(php->move);
    bool ok = drop_rule ? restricted && move_limit != 0 : !restricted;
    if (!ok) {
        php->move.flag |= MV_NO_ESCAPE;
        return 0;
    }
    return 1;
}

int test_drop_mate_rule(const PHASE* php) {
    bool restricted = is_restricted_drop(php->move);
    if (scond_flags & SC_DROP_MATE) return restricted;
    if (!(scond_flags & (SC_DROP_MATE_OK | SC_SIMPLE_DROP_MATE))) return !restricted;
    return 1;
}

int count_changed_squares(const PHASE* php) {
    const PHASE* root = phase_stack[0];
    int n = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) n += php->board[sq] != root->board[sq];
    return n;
}

int is_root_unreachable(const PHASE* php) {
    const PHASE* root = phase_stack[0];
    int n = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) n += root->board[sq] != 0 && php->board[sq] != root->board[sq];
    return n != 0 && n > move_limit - php->depth;
}

namespace {

// The probe's children have no in-sequence entries of their own (retraction
// generation adds none), so dismantling one frees its position and node only.
void dismantle_children(NODE* ndp) {
    NODE* c = node_at(ndp->next);
    while (c) {
        NODE* following = node_at(c->sibling);
        if (c->phase) free_phase(phase_at(c->phase));
        c->phase = 0;
        c->next = c->sibling = 0;
        free_node(c);
        c = following;
    }
    ndp->next = 0;
    if (ndp->phase) phase_at(ndp->phase)->child_count = 0;
}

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
    dismantle_children(ndp);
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

// ---- the interrupt handler ----

void on_interrupt(int sig) {
    signal(SIGINT, SIG_IGN);
    if (phase_count == 0 && phase_count_millions == 0) {
        fprintf(stderr, "%s: シグナル受信 - %d\n", PROGRAM_NAME, sig);
        exit_program(9);
    }
    fputs("\n中断\n\n", stdout);
    if (!(search_opts & SO_WFS)) {
        print_last_line(0, stdout);
        fputs("\n", stdout);
    }
    print_stats_line(stdout, 0);
    fputs("\n\n", stdout);
    if (output_file != nullptr && !brief_output) {
        fputs("中断\n\n", output_file);
        if (!(search_opts & SO_WFS)) {
            print_last_line(0, output_file);
            fputs("\n", output_file);
        }
        print_stats_line(output_file, -1);
        fputs("\n\n", output_file);
        fflush(output_file);
    }
    constexpr uint32_t SAVED_HELP = STIP_HELPMATE | STIP_HELPSTALE | STIP_HELPSELFMATE | STIP_HELPSELFSTALE | STIP_SERIES;
    if (sig != 0 && run_phase == 2 &&
        (((stip_flags & SAVED_HELP) && !(search_opts & SO_WFS)) || (stip_flags & STIP_RETRO)))
        write_save_file();
    print_memory_report();
    fprintf(stderr, "%s: シグナル受信 - %d\n", PROGRAM_NAME, sig);
    exit_program(9);
}
