// Position and node pools, free lists and child lists.
//
// Each pool lives in one range of address space reserved at its first growth,
// large enough for every block the budget can allow (less under an
// address-space limit); blocks are committed as the pool grows, so an index
// turns into a pointer with one add. Record 0 of each range is never handed
// out: index 0 means "none".
#include "core/pools.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/program.h"
#include "core/text.h"
#include "host/process.h"

PHASE* phase_pool_base = nullptr;
NODE* node_pool_base = nullptr;

uint64_t memory_limit = 0;
uint32_t phase_blocks = 0;
uint32_t node_blocks = 0;
uint32_t phase_free = 0;
uint32_t node_free = 0;
uint32_t node_free_hashed = 0;
uint32_t node_free_backup = 0;
bool node_recovery_due = false;
namespace {
uint32_t first_hi_hash[NODE_TABLE_SIZE];
uint32_t first_yo_hash[NODE_TABLE_SIZE];
}  // namespace
uint32_t node_table_mask = NODE_TABLE_SIZE - 1;
uint32_t* hi_hash = first_hi_hash;
uint32_t* yo_hash = first_yo_hash;
bool node_tables_due = false;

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

// Room for the blocks the budget allows this pool (the other pool's blocks count
// against the same budget, so each can at most take all of it), within what
// 32-bit indices reach.
bool reserve_area(PoolArea& a, uint64_t block_bytes, uint32_t per_block, size_t record) {
    uint64_t blocks = std::max<uint64_t>(memory_limit / block_bytes, 1);
    blocks = std::min<uint64_t>(blocks, (UINT32_MAX - 1) / per_block);
    void* p = nullptr;
    size_t bytes = reserve_address_space(area_bytes(static_cast<uint32_t>(blocks), per_block, record),
                                         area_bytes(1, per_block, record), &p);
    if (bytes == 0) return false;
    a.base = static_cast<uint8_t*>(p);
    a.reserved = bytes;
    a.committed = 0;
    a.capacity = static_cast<uint32_t>(std::min<uint64_t>((bytes / record - 1) / per_block, blocks));
    return true;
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
    printf("\n\n空メモリ：%sMB  ", format_count(budget_text, (memory_limit + 0xFFFFF) >> 20));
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

// Heads for the nodes the budget allows, four to a chain, a power of two.
uint64_t table_heads_wanted() {
    const uint64_t nodes = memory_limit / NODE_BLOCK_BYTES * NODE_BLOCK;
    uint64_t heads = NODE_TABLE_SIZE;
    while (heads < (uint64_t{1} << 26) && heads * 4 < nodes) heads <<= 1;
    return heads;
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
    if (uint64_t{node_blocks} * NODE_BLOCK > 4 * (uint64_t{node_table_mask} + 1) && table_heads_wanted() > node_table_mask + 1)
        node_tables_due = true;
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

size_t reserve_address_space(uint64_t wanted, uint64_t least, void** base) {
    const uint64_t left = address_space_left();
    if (left != UINT64_MAX) wanted = std::min(wanted, left / 2);
    least = round_to_page(std::max<uint64_t>(least, 1));
    uint64_t bytes = std::max<uint64_t>(round_to_page(wanted), least);
    for (;;) {
        void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            *base = p;
            return static_cast<size_t>(bytes);
        }
        if (bytes == least) return 0;
        bytes = std::max<uint64_t>(round_to_page(bytes / 2), least);
    }
}

void* map_huge_table(size_t bytes) {
    constexpr uintptr_t HUGE_PAGE = uintptr_t{2} << 20;
    bytes = round_to_page(bytes);
    const size_t span = bytes + HUGE_PAGE;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Only the whole huge pages of a range can be huge: the mapping is cut to
    // start on one.
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (aligned > start) munmap(p, aligned - start);
    if (start + span > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), start + span - (aligned + bytes));
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void unmap_huge_table(void* table, size_t bytes) {
    if (table) munmap(table, round_to_page(bytes));
}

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
    // The free list runs through released nodes anywhere in the pool: the next
    // one is fetched while this one is filled.
    __builtin_prefetch(node_pool_base + node_free, 1);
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

bool is_child_of(const NODE* child, const NODE* parent) {
    for (const NODE* c = node_at(parent->next); c; c = node_at(c->sibling))
        if (c == child) return true;
    return false;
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

void refuse_node_block() { refuse_block(node_block_need(), "ノード構造体領域"); }

void recount_node_free() {
    node_free_count = count_list(node_free);
    // A recovery that gained little lowers the mark, so that the next one comes
    // after some search rather than at once.
    node_low_water = node_free_count / 2 < NODE_RESERVE ? node_free_count / 2 : NODE_RESERVE;
}

NodeListCounts count_node_lists() {
    return {count_list(node_free), count_list(node_free_hashed), count_list(node_free_backup),
            ndp_root ? count_subtree_nodes(ndp_root) : 0};
}

void clear_node_tables() {
    std::memset(hi_hash, 0, (size_t{node_table_mask} + 1) * sizeof(uint32_t));
    std::memset(yo_hash, 0, (size_t{node_table_mask} + 1) * sizeof(uint32_t));
}

namespace {

// The grown tables: one reserved range each, committed as they double.
struct TableArea {
    uint32_t* base = nullptr;
    uint64_t heads = 0;  // what the reservation holds
};
TableArea hi_area, yo_area;

// Makes room for heads chains in area a (reserving it first), the current
// chains copied in when they still lie in the first arrays.
bool widen_table(TableArea& a, uint32_t*& table, uint64_t heads, uint64_t most) {
    if (a.base == nullptr) {
        void* p = nullptr;
        size_t bytes = reserve_address_space(most * sizeof(uint32_t), heads * sizeof(uint32_t), &p);
        if (bytes == 0) return false;
        a.base = static_cast<uint32_t*>(p);
        a.heads = bytes / sizeof(uint32_t);
    }
    if (heads > a.heads) return false;
    const size_t bytes = round_to_page(heads * sizeof(uint32_t));
    if (mprotect(a.base, bytes, PROT_READ | PROT_WRITE) != 0) return false;
    if (table != a.base) {
        std::memcpy(a.base, table, (size_t{node_table_mask} + 1) * sizeof(uint32_t));
        table = a.base;
    }
    return true;
}

// Chain b of the old heads splits into b and b + old_heads of the doubled table.
void split_chains(uint32_t* table, uint32_t old_heads, bool devil) {
    for (uint32_t b = 0; b < old_heads; ++b) {
        uint32_t i = table[b];
        table[b] = 0;
        while (i) {
            NODE* n = node_at(i);
            const uint32_t following = n->hash_next;
            uint32_t* head = &table[devil ? devil_node_bucket(n) : node_bucket(n)];
            n->hash_next = *head;
            *head = i;
            i = following;
        }
    }
}

}  // namespace

bool budget_has_room(uint64_t bytes) {
    const uint64_t used = uint64_t{node_blocks} * NODE_BLOCK_BYTES + uint64_t{phase_blocks} * PHASE_BLOCK_BYTES;
    return used + bytes <= memory_limit;
}

void grow_node_tables() {
    node_tables_due = false;
    const uint64_t old_heads = uint64_t{node_table_mask} + 1;
    const uint64_t most = table_heads_wanted();
    if (most <= old_heads) return;
    const uint64_t heads = 2 * old_heads;
    // The wider heads come out of the budget the pools grow in; where it or the
    // address space refuses, the tables stay as they are: longer chains, nothing lost.
    const uint64_t added = 2 * (heads - old_heads) * sizeof(uint32_t);
    if (!budget_has_room(added)) return;
    if (!widen_table(hi_area, hi_hash, heads, most) || !widen_table(yo_area, yo_hash, heads, most)) return;
    memory_limit -= added;
    node_table_mask = static_cast<uint32_t>(heads - 1);
    const bool devil = (stip_flags & STIP_DEVIL_FAMILY) != 0;
    split_chains(hi_hash, static_cast<uint32_t>(old_heads), devil);
    split_chains(yo_hash, static_cast<uint32_t>(old_heads), devil);
}

void reset_pools() {
    // The next growth reserves afresh, for the budget then in force.
    for (PoolArea* a : {&phase_area, &node_area}) {
        if (a->base) munmap(a->base, a->reserved);
        *a = PoolArea{};
    }
    phase_pool_base = nullptr;
    node_pool_base = nullptr;
    phase_blocks = node_blocks = 0;
    phase_free = node_free = node_free_hashed = node_free_backup = 0;
    node_free_count = 0;
    node_low_water = NODE_RESERVE;
    node_recovery_due = false;
    node_tables_due = false;
}
