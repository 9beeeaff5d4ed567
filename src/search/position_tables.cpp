// In-sequence tables and the escape tables MHE/MYE.
//
// Every HASH_POS lives in one range of address space reserved at the first
// request and committed as it grows; links are indices into it.
#include "search/position_tables.h"
#include "report/verdict.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "core/pools.h"
#include "core/program.h"
#include "core/side.h"
#include "core/text.h"
#include "host/console.h"
#include "problem/pieces.h"

HASH_POS* hash_pos_base = nullptr;
uint32_t hi_sph[SPH_SIZE];
uint32_t yo_sph[SPH_SIZE];
uint32_t hash_pos_free = 0;
uint32_t* mhe_buckets = nullptr;
uint32_t* mye_buckets = nullptr;
uint32_t mhe_free = 0, mye_free = 0;
uint32_t mhe_ref_hist[257];
uint32_t mye_ref_hist[257];

namespace {

size_t area_reserved = 0;     // bytes of address space
size_t area_committed = 0;    // bytes usable, a page multiple
uint32_t area_used = 1;       // entries handed out in blocks; entry 0 stays unused

size_t page_round(uint64_t bytes) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return static_cast<size_t>((bytes + page - 1) / page * page);
}

// Entries the in-sequence tables may take beside the escape tables.
constexpr uint64_t SEQUENCE_ENTRIES = uint64_t{1} << 22;

// Room for the escape tables as they are set up, for all the entries their
// growth under the budget can add, and for the in-sequence tables.
bool reserve_area() {
    uint64_t entries = memory_limit / sizeof(HASH_POS) + static_cast<uint64_t>(std::max(mhe_entry_count, 0)) +
                       static_cast<uint64_t>(std::max(mye_entry_count, 0)) + SEQUENCE_ENTRIES;
    entries = std::min<uint64_t>(entries, uint64_t{UINT32_MAX} / 4);
    void* p = nullptr;
    size_t bytes = reserve_address_space(entries * sizeof(HASH_POS), SPH_BLOCK * sizeof(HASH_POS), &p);
    if (bytes == 0) return false;
    hash_pos_base = static_cast<HASH_POS*>(p);
    area_reserved = bytes;
    return true;
}

inline bool same_keys(const HASH_POS* e, const PHASE* php) {
    return e->board_key == php->board_key && e->hand_key == php->hand_key;
}

// What differs between the attacker's and the defender's tables.
template <Side S>
struct TableSide;
template <>
struct TableSide<Side::Hi> {
    static uint32_t* sph() { return hi_sph; }
    static uint32_t*& buckets() { return mhe_buckets; }
    static int& bucket_count() { return mhe_bucket_count; }
    static int& entry_count() { return mhe_entry_count; }
    static uint32_t& free_list() { return mhe_free; }
    static uint32_t* hist() { return mhe_ref_hist; }
    static uint8_t requested() { return mhe_requested; }
    static constexpr uint32_t use_bit = SO_MHE;
    static constexpr uint32_t store_bit = SO_MHE_STORE;
    static constexpr int store_ply_margin = 1;  // stored below move_limit - 1
    static constexpr const char* diff_source = "hi_diff";
    static constexpr const char* reuse_message = "*** %s個の MHE テーブル（参照回数 %d以下）を再使用します...\n\n";
};
template <>
struct TableSide<Side::Yo> {
    static uint32_t* sph() { return yo_sph; }
    static uint32_t*& buckets() { return mye_buckets; }
    static int& bucket_count() { return mye_bucket_count; }
    static int& entry_count() { return mye_entry_count; }
    static uint32_t& free_list() { return mye_free; }
    static uint32_t* hist() { return mye_ref_hist; }
    static uint8_t requested() { return mye_requested; }
    static constexpr uint32_t use_bit = SO_MYE;
    static constexpr uint32_t store_bit = SO_MYE_STORE;
    static constexpr int store_ply_margin = 0;
    static constexpr const char* diff_source = "yo_diff";
    static constexpr const char* reuse_message = "*** %s個の MYE テーブル（参照回数 %d以下）を再使用します...\n\n";
};

inline bool pwc() { return (fcond_flags & FC_PWC) != 0; }

// A failure with more moves left is one with fewer where a line may end in its
// goal early (the help families report early goals); a series must go on to
// its count, so there a failure holds for its own count of moves only.
inline bool escape_holds(uint16_t stored, int left) {
    return (stip_flags & STIP_SERIES) ? stored == left : stored >= left;
}

// Per ply of the line: the shallowest ply a refusal below that node rested on.
std::vector<int> refusal_anchor;

// An in-sequence entry keeps, in rest_len (unused there), the ply of the
// position that entered it.
inline int entry_ply(const HASH_POS* e) { return e->rest_len; }

// A child at ply depth refused by the in-sequence entry e: when e is the line
// position of its ply the refusal rests on that ply, when it is one of the
// children of a node (a sibling of a line position) on that node.
void note_sph_refusal(const HASH_POS* e, int depth) {
    const int q = entry_ply(e);
    const PHASE* on_line = q < depth && phase_stack ? phase_stack[q] : nullptr;
    const bool line_position = on_line && same_keys(e, on_line);
    note_line_refusal(line_position ? q : q - 1, depth);
}

template <Side S>
void add_sph(const PHASE* php, uint32_t bucket) {
    const MOVE& m = php->move;
    if ((piece_attr(m.pc) & B_PA_NO_DROP_MATE)) {
        bool drop = m.from == NOP;
        bool drop_rule = (scond_flags & (SC_DROP_MATE | SC_SIMPLE_DROP_MATE)) != 0;
        if (drop != drop_rule) return;
    }
    HASH_POS* e = alloc_hash_pos();
    e->board_key = php->board_key;
    e->hand_key = php->hand_key;
    e->rest_len = static_cast<uint16_t>(php->depth);
    e->tag = static_cast<uint8_t>(m.to | (php->phase_flags & PF_RETRO));
    uint32_t* head = &TableSide<S>::sph()[bucket];
    e->next = *head;
    *head = hash_pos_index(e);
}

template <Side S>
HASH_POS* remove_sph(const PHASE* php) {
    for (uint32_t* link = &TableSide<S>::sph()[sph_bucket(php)]; *link;) {
        HASH_POS* hsp = hash_pos_at(*link);
        if (hsp->next == *link) assertion_failed(TableSide<S>::diff_source, __LINE__, "hsp != hsp->next");
        // Only the entry the position itself made: a position that never
        // entered (not filtered, or a pawn drop kept out) leaves an equal
        // entry of another ply alone.
        if (same_keys(hsp, php) && entry_ply(hsp) == php->depth && (!pwc() || (hsp->tag & 0x7f) == php->move.to)) {
            *link = hsp->next;
            hsp->next = hash_pos_free;
            hash_pos_free = hash_pos_index(hsp);
            return hsp;
        }
        link = &hsp->next;
    }
    return nullptr;
}

template <Side S>
int find_position(const PHASE* php) {
    using T = TableSide<S>;
    uint32_t bucket = sph_bucket(php);
    for (uint32_t i = T::sph()[bucket]; i;) {
        HASH_POS* e = hash_pos_at(i);
        if (e->next == i) assertion_failed(T::diff_source, __LINE__, "sph_hsp != sph_hsp->next");
        if (same_keys(e, php) && (e->tag & 0x80) == (php->phase_flags & PF_RETRO) &&
            (!pwc() || (e->tag & 0x7f) == php->move.to)) {
            note_sph_refusal(e, php->depth);
            return 1;
        }
        i = e->next;
    }
    if ((search_opts & T::use_bit) && T::bucket_count() > 0) {
        int left = move_limit - php->depth;
        uint32_t mask = static_cast<uint32_t>(T::bucket_count()) - 1;
        uint32_t* heads = T::buckets();
        for (uint32_t i = heads[(static_cast<uint32_t>(php->board_key) ^ php->hand_key) & mask]; i;) {
            HASH_POS* e = hash_pos_at(i);
            if (e->next == i) assertion_failed(T::diff_source, __LINE__, "hash_hsp != hash_hsp->next");
            if (escape_holds(e->rest_len, left) && same_keys(e, php) && (!pwc() || e->tag == php->move.to)) {
                if (e->ref_count < 255) {
                    --T::hist()[e->ref_count];
                    ++e->ref_count;
                    ++T::hist()[e->ref_count];
                }
                return 1;
            }
            i = e->next;
        }
    }
    add_sph<S>(php, bucket);
    return 0;
}

template <Side S>
void record_escape(const PHASE* php) {
    using T = TableSide<S>;
    if ((search_opts & (T::store_bit | T::use_bit)) != (T::store_bit | T::use_bit)) return;
    // Refusals of the line: a repeated position above the node, or a
    // repeated check (whose test reads the line) anywhere.
    const int d = php->depth;
    if (d < static_cast<int>(refusal_anchor.size()) && refusal_anchor[d] < d) return;
    if (search_opts & (SO_HAS | SO_YAS)) return;
    if (php->depth >= move_limit - T::store_ply_margin) return;
    if (php->move.flag & MV_NO_ESCAPE) return;
    if (solution_count >= solution_limit) return;
    if (php->depth == 0 && (stip_flags & STIP_HELPREP_FAMILY)) return;
    if constexpr (S == Side::Hi) store_hi_escape(php);
    else store_yo_escape(php);
}

// Bytes of both pools, of every escape entry plus one more block, and of both
// bucket arrays.
uint64_t escape_growth_need() {
    uint64_t entries = uint64_t{phase_blocks} * 186000 + uint64_t{node_blocks} * 260000 +
                       static_cast<uint64_t>(mhe_entry_count) + static_cast<uint64_t>(mye_entry_count) + ESCAPE_BLOCK;
    return 4 * (5 * entries + static_cast<uint64_t>(mhe_bucket_count) + static_cast<uint64_t>(mye_bucket_count));
}

template <Side S>
bool grow_escape_table() {
    using T = TableSide<S>;
    if (T::requested() == 0xff) return false;
    uint64_t need = escape_growth_need();
    if (need > memory_limit) return false;
    uint32_t first = alloc_hash_pos_block(ESCAPE_BLOCK);
    if (first == 0) {
        // Budget against what could not be had, so the same block is not tried again.
        memory_limit = need - 1;
        return false;
    }
    T::free_list() = first;
    T::entry_count() += static_cast<int>(ESCAPE_BLOCK);
    erase_eos_win32(console_out);
    print_stats_line(stdout, 0);
    return true;
}

// Frees the little-used entries stored with few moves left; see the reuse rule.
template <Side S>
void reuse_escape_entries() {
    using T = TableSide<S>;
    uint32_t* hist = T::hist();
    uint32_t* heads = T::buckets();
    uint32_t buckets = static_cast<uint32_t>(T::bucket_count());
    uint64_t freed = 0;
    int threshold = 255;
    for (;;) {
        uint64_t target = static_cast<uint64_t>(T::entry_count()) / 5 * 2;
        threshold = 255;
        uint64_t sum = 0;
        for (int k = 1; k <= 254; ++k) {
            sum += hist[k];
            if (sum >= target) {
                threshold = k + 1;
                break;
            }
        }
        freed = 0;
        for (uint32_t b = 0; b < buckets; ++b) {
            for (uint32_t* link = &heads[b]; *link;) {
                HASH_POS* e = hash_pos_at(*link);
                if (e->ref_count < threshold && e->rest_len < escape_age_limit) {
                    *link = e->next;
                    --hist[e->ref_count];
                    e->ref_count = 0;
                    e->next = T::free_list();
                    T::free_list() = hash_pos_index(e);
                    ++freed;
                    continue;
                }
                if (e->ref_count >= 2) {
                    --hist[e->ref_count];
                    --e->ref_count;
                    ++hist[e->ref_count];
                }
                link = &e->next;
            }
        }
        if (freed >= target) {
            --escape_age_limit;
            break;
        }
        ++escape_age_limit;
        if (freed > 0) break;
    }
    char count_text[32];
    erase_eos_win32(console_out);
    printf(T::reuse_message, format_count(count_text, freed), threshold - 1);
    print_stats_line(stdout, 0);
}

template <Side S>
void store_escape(const PHASE* php) {
    using T = TableSide<S>;
    if (T::bucket_count() <= 0 || T::buckets() == nullptr) return;
    uint32_t mask = static_cast<uint32_t>(T::bucket_count()) - 1;
    uint32_t* head = &T::buckets()[(static_cast<uint32_t>(php->board_key) ^ php->hand_key) & mask];
    uint16_t left = static_cast<uint16_t>(move_limit - php->depth);
    for (uint32_t i = *head; i;) {
        HASH_POS* e = hash_pos_at(i);
        if (same_keys(e, php) && (!pwc() || e->tag == php->move.to)) {
            // A series keeps the count of the last failure; the others the greatest.
            if ((stip_flags & STIP_SERIES) || left > e->rest_len) e->rest_len = left;
            return;
        }
        i = e->next;
    }
    if (T::free_list() == 0 && !grow_escape_table<S>()) {
        if (T::entry_count() <= 0) return;  // nothing stored that could be reused
        reuse_escape_entries<S>();
        if (T::free_list() == 0) return;
    }
    HASH_POS* e = hash_pos_at(T::free_list());
    T::free_list() = e->next;
    e->rest_len = left;
    e->ref_count = 1;
    ++T::hist()[1];
    e->board_key = php->board_key;
    e->hand_key = php->hand_key;
    e->tag = php->move.to;
    e->next = *head;
    *head = hash_pos_index(e);
}

}  // namespace

uint32_t alloc_hash_pos_block(uint32_t count) {
    if (hash_pos_base == nullptr && !reserve_area()) return 0;
    uint64_t end_entry = uint64_t{area_used} + count;
    uint64_t end_bytes = page_round(end_entry * sizeof(HASH_POS));
    if (end_bytes > area_reserved) return 0;
    if (end_bytes > area_committed) {
        if (mprotect(reinterpret_cast<uint8_t*>(hash_pos_base) + area_committed, end_bytes - area_committed,
                     PROT_READ | PROT_WRITE) != 0)
            return 0;
        area_committed = end_bytes;
    }
    uint32_t first = area_used;
    area_used += count;
    for (uint32_t i = first; i < area_used; ++i) hash_pos_base[i].next = i + 1 < area_used ? i + 1 : 0;
    return first;
}

HASH_POS* alloc_hash_pos() {
    if (hash_pos_free == 0) {
        hash_pos_free = alloc_hash_pos_block(SPH_BLOCK);
        if (hash_pos_free == 0) fatal_alloc_error("手順中局面構造体配列領域");
    }
    HASH_POS* e = hash_pos_at(hash_pos_free);
    hash_pos_free = e->next;
    return e;
}

void reset_hash_pos_area() {
    // The next request reserves afresh, for the budget and tables then in force.
    if (hash_pos_base) munmap(hash_pos_base, area_reserved);
    hash_pos_base = nullptr;
    area_reserved = 0;
    area_committed = 0;
    area_used = 1;
    hash_pos_free = mhe_free = mye_free = 0;
    std::memset(hi_sph, 0, sizeof hi_sph);
    std::memset(yo_sph, 0, sizeof yo_sph);
    std::memset(mhe_ref_hist, 0, sizeof mhe_ref_hist);
    std::memset(mye_ref_hist, 0, sizeof mye_ref_hist);
    refusal_anchor.clear();
}

void add_hi_sph(const PHASE* php, uint32_t bucket) { add_sph<Side::Hi>(php, bucket); }
void add_yo_sph(const PHASE* php, uint32_t bucket) { add_sph<Side::Yo>(php, bucket); }
HASH_POS* remove_hi_sph(const PHASE* php) { return remove_sph<Side::Hi>(php); }
HASH_POS* remove_yo_sph(const PHASE* php) { return remove_sph<Side::Yo>(php); }
int find_hi_position(const PHASE* php) { return find_position<Side::Hi>(php); }
int find_yo_position(const PHASE* php) { return find_position<Side::Yo>(php); }
void open_escape_watch(int ply) {
    if (ply < 0) return;
    if (static_cast<size_t>(ply) >= refusal_anchor.size()) refusal_anchor.resize(ply + 1, INT_MAX);
    refusal_anchor[ply] = INT_MAX;
}

void note_line_refusal(int anchor, int depth) {
    const int top = std::min(depth, static_cast<int>(refusal_anchor.size()));
    for (int k = 0; k < top; ++k) refusal_anchor[k] = std::min(refusal_anchor[k], anchor);
}

void record_hi_escape(const PHASE* php) { record_escape<Side::Hi>(php); }
void record_yo_escape(const PHASE* php) { record_escape<Side::Yo>(php); }
void store_hi_escape(const PHASE* php) { store_escape<Side::Hi>(php); }
void store_yo_escape(const PHASE* php) { store_escape<Side::Yo>(php); }
