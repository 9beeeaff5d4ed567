// Node tables, repetition tests, proof-number arithmetic and child selection.
#include "search/node_tables.h"

#include "core/program.h"
#include "core/side.h"
#include "search/dfpns.h"
#include "search/node_recovery.h"
#include "search/proof_replay.h"

namespace {

template <Side S>
struct TableTraits;
template <>
struct TableTraits<Side::Hi> {
    static uint32_t* table() { return hi_hash; }
    static constexpr uint16_t bit = NS_HI_HASHED;
    static constexpr uint16_t cleared_on_copy = NS_TABLE_BITS;
};
template <>
struct TableTraits<Side::Yo> {
    static uint32_t* table() { return yo_hash; }
    static constexpr uint16_t bit = NS_YO_HASHED;
    static constexpr uint16_t cleared_on_copy = NS_YO_HASHED;
};

inline bool same_position(const NODE* a, const NODE* b) { return a->depth == b->depth && same_keys(a, b); }
inline bool full_match(const NODE* a, const NODE* b) {
    return same_position(a, b) && a->rep_count == b->rep_count;
}

inline void copy_values(NODE* to, const NODE* from, uint16_t cleared) {
    to->PR_NO = from->PR_NO;
    to->DP_NO = from->DP_NO;
    to->rest_len = from->rest_len;
    to->status = static_cast<uint16_t>(from->status & ~cleared);
}

// Entries are prepended: a match is unique (equal depth, keys and rep_count), so
// the order of a chain decides nothing.
template <Side S>
inline void link_into_table(uint32_t* head, NODE* ndp) {
    ndp->hash_next = *head;
    *head = node_index(ndp);
    ndp->status |= TableTraits<S>::bit;
}

template <Side S, bool Devil>
inline uint32_t* chain_of(const NODE* ndp) {
    return &TableTraits<S>::table()[Devil ? devil_node_bucket(ndp) : node_bucket(ndp)];
}

// Adds the node unless it is stored or an entry of equal depth and keys exists.
// 0 when added, 1 otherwise.
template <Side S, bool Devil>
int insert_node(NODE* ndp) {
    if (ndp->status & TableTraits<S>::bit) return 1;
    uint32_t* head = chain_of<S, Devil>(ndp);
    for (uint32_t i = *head; i; i = node_at(i)->hash_next)
        if (same_position(node_at(i), ndp)) return 1;
    link_into_table<S>(head, ndp);
    return 0;
}

// What a lookup does with the entry its walk found (nullptr: none).
template <Side S>
void take_match(NODE* child, const NODE* hsp) {
    if (hsp == nullptr) {
        if (!(child->PR_NO == 1 && child->DP_NO == 1))
            assertion_failed("dfpns_sub", __LINE__, "ndp->PR_NO == 1 && ndp->DP_NO == 1");
        return;
    }
    if constexpr (S == Side::Yo) {
        if (hsp == child) assertion_failed("dfpns_sub", __LINE__, "hsp != ndp && \"yo_hash\"");
    }
    if (node_set_aside(hsp)) return;
    copy_values(child, hsp, TableTraits<S>::cleared_on_copy);
}

template <Side S>
NODE* find_match(const NODE* child) {
    for (uint32_t i = *chain_of<S, false>(child); i; i = node_at(i)->hash_next)
        if (full_match(node_at(i), child)) return node_at(i);
    return nullptr;
}

template <Side S>
void lookup_node(NODE* child) {
    if (child->status & TableTraits<S>::bit) return;
    take_match<S>(child, find_match<S>(child));
}

// Whether the position of ndp stands on the current line, between the shallowest
// shallower entry of equal keys and ndp.
inline bool on_current_line(const NODE* ndp, int shallowest) {
    if (shallowest < 0) return false;
    for (int ply = ndp->depth - 2; ply >= shallowest; ply -= 2)
        if (same_keys(ndp, phase_stack[ply])) return true;
    return false;
}

template <Side S>
int store_node(NODE* ndp) {
    if (ndp->status & TableTraits<S>::bit) return 1;
    uint32_t* head = chain_of<S, false>(ndp);
    for (uint32_t i = *head; i; i = node_at(i)->hash_next) {
        NODE* hsp = node_at(i);
        if (!full_match(hsp, ndp)) continue;
        bool take = hsp->rest_len == 0xffff ||
                    (node_proven(hsp) && node_proven(ndp) && ndp->rest_len < hsp->rest_len) ||
                    (node_disproven(hsp) && node_disproven(ndp) && ndp->rest_len > hsp->rest_len);
        if (take) {
            copy_values(hsp, ndp, 0);
            hsp->status |= TableTraits<S>::bit;
        }
        return 1;
    }
    link_into_table<S>(head, ndp);
    return 0;
}

template <Side S>
NODE* lookup_node_devil(NODE* child) {
    if (child->status & TableTraits<S>::bit) return nullptr;
    for (uint32_t i = *chain_of<S, true>(child); i; i = node_at(i)->hash_next) {
        NODE* hsp = node_at(i);
        if (!full_match(hsp, child)) continue;
        bool keep_open = node_set_aside(hsp) || (node_proven(hsp) && (hsp->status & NS_LOOP));
        if (!keep_open) copy_values(child, hsp, TableTraits<S>::cleared_on_copy);
        return hsp;
    }
    return nullptr;
}

}  // namespace

void insert_hi_node(NODE* ndp) { insert_node<Side::Hi, false>(ndp); }
void insert_yo_node(NODE* ndp) { insert_node<Side::Yo, false>(ndp); }
NODE* find_hi_entry(const NODE* probe) { return find_match<Side::Hi>(probe); }
NODE* find_yo_entry(const NODE* probe) { return find_match<Side::Yo>(probe); }
void lookup_hi_node(NODE* child) { lookup_node<Side::Hi>(child); }
void lookup_yo_node(NODE* child) { lookup_node<Side::Yo>(child); }
int store_hi_node(NODE* ndp) { return store_node<Side::Hi>(ndp); }
int store_yo_node(NODE* ndp) { return store_node<Side::Yo>(ndp); }
int store_hi_node_devil(NODE* ndp) { return insert_node<Side::Hi, true>(ndp); }
int store_yo_node_devil(NODE* ndp) { return insert_node<Side::Yo, true>(ndp); }
NODE* lookup_hi_node_devil(NODE* child) { return lookup_node_devil<Side::Hi>(child); }
NODE* lookup_yo_node_devil(NODE* child) { return lookup_node_devil<Side::Yo>(child); }

namespace {
template <Side S>
bool refresh_node(NODE* child) {
    if ((child->status & NS_TABLE_BITS) || child->next != 0) return false;
    const NODE* hsp = find_match<S>(child);
    if (hsp == nullptr || hsp == child || (hsp->status & NS_LOOP)) return false;
    if (!node_proven(hsp) && !node_disproven(hsp)) return false;
    copy_values(child, hsp, TableTraits<S>::cleared_on_copy);
    return true;
}
}  // namespace

bool refresh_hi_node(NODE* child) { return refresh_node<Side::Hi>(child); }
bool refresh_yo_node(NODE* child) { return refresh_node<Side::Yo>(child); }

int test_path_loop(const NODE* ndp, int table) {
    const uint32_t* chains = table == 1 ? hi_hash : yo_hash;
    int shallowest = -1;
    for (uint32_t i = chains[node_bucket(ndp)]; i; i = node_at(i)->hash_next) {
        const NODE* hsp = node_at(i);
        if (hsp->depth < ndp->depth && same_keys(hsp, ndp) && (shallowest < 0 || hsp->depth < shallowest))
            shallowest = hsp->depth;
    }
    return on_current_line(ndp, shallowest) ? -1 : 0;
}

YoProbe probe_yo_node(const NODE* child) {
    YoProbe r{nullptr, false};
    int shallowest = -1;
    for (uint32_t i = yo_hash[node_bucket(child)]; i; i = node_at(i)->hash_next) {
        NODE* hsp = node_at(i);
        if (!same_keys(hsp, child)) continue;
        if (hsp->depth < child->depth) {
            if (shallowest < 0 || hsp->depth < shallowest) shallowest = hsp->depth;
        } else if (r.match == nullptr && full_match(hsp, child)) {
            r.match = hsp;
        }
    }
    r.loop = on_current_line(child, shallowest);
    return r;
}

void lookup_yo_probed(NODE* child, const YoProbe& probe) {
    if (child->status & NS_YO_HASHED) return;
    take_match<Side::Yo>(child, probe.match);
}

int count_devil_repetition(NODE* child, const PHASE* php, uint8_t side_mask) {
    if (devil_repeat_limit == 0x7fffffff) return 0;
    bool continuous = (php->chk & side_mask) != 0;
    for (int ply = child->depth - 2; ply >= 0; ply -= 2) {
        const PHASE* earlier = phase_stack[ply];
        if (!(earlier->chk & side_mask)) continuous = false;
        if (!same_keys(child, earlier)) continue;
        int b = node_stack[ply]->rep_count;
        child->status |= NS_LOOP;
        child->rep_count = static_cast<uint16_t>(b + 1);
        if (b < devil_repeat_limit) return 0;
        return continuous ? -1 : -2;
    }
    return 0;
}

namespace {

template <bool Disproof>
inline uint32_t value_of(const NODE* c) { return Disproof ? c->DP_NO : c->PR_NO; }

template <bool Disproof>
uint32_t calc_min(const NODE* ndp) {
    uint32_t least = PN_INF;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (!node_set_aside(c) && value_of<Disproof>(c) < least) least = value_of<Disproof>(c);
    return least;
}

// Transposed children count once, by their largest value; a sum beyond
// 10,000,000 gives way to the largest single value.
template <bool Disproof>
uint32_t calc_sum(const NODE* ndp) {
    uint64_t sum = 0;
    uint32_t largest = 0, transposed = 0;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        uint32_t v = value_of<Disproof>(c);
        if (v >= PN_INF) return PN_INF;
        if (c->status & NS_TRANSPOSED) {
            if (v > transposed) transposed = v;
        } else {
            sum += v;
            if (v > largest) largest = v;
        }
    }
    sum += transposed;
    if (sum <= 10000000) return static_cast<uint32_t>(sum);
    return largest > transposed ? largest : transposed;
}

// Least (Max false) or largest rest_len over the proven (Proven) or disproven
// children, 0xffff entries ignored. none is the result when no child qualifies;
// the least is never above none.
template <bool Proven, bool Max>
uint32_t calc_len(const NODE* ndp, uint32_t none) {
    bool found = false;
    uint32_t best = 0;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        if (!(Proven ? node_proven(c) : node_disproven(c)) || c->rest_len == 0xffff) continue;
        if (!found || (Max ? c->rest_len > best : c->rest_len < best)) best = c->rest_len;
        found = true;
    }
    if (!found || (!Max && none < best)) return none;
    return best;
}

// Least value (Disproof: DP_NO), ties won by a larger other value than that of the
// first child that set the minimum; the scan stops after a child whose other value
// is PN_INF.
template <bool Disproof, bool SkipExcluded>
NODE* select_child(const NODE* ndp, uint32_t* second) {
    NODE* chosen = nullptr;
    uint32_t best = PN_INF, tie = 0;
    *second = PN_INF;
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        if (node_set_aside(c)) continue;
        if (SkipExcluded && (c->status & NS_EXCLUDED)) continue;
        uint32_t v = value_of<Disproof>(c);
        uint32_t other = value_of<!Disproof>(c);
        if (v < best) {
            *second = best;
            best = v;
            chosen = c;
            tie = other;
        } else {
            if (v == best && other > tie) chosen = c;
            if (v < *second) *second = v;
        }
        if (other == PN_INF) break;
    }
    return chosen;
}

}  // namespace

// The drop whose turn it is: on the first square in the list (drops on one
// square stand together) that still has a drop not proven yet nor set aside,
// the last such drop there. None when every drop is proven or set aside.
template <bool And>
const NODE* drop_turn_of(const NODE* ndp) {
    int square = NOP;
    const NODE* last = nullptr;
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        if (c->move.from != NOP) continue;
        if (c->move.to != square) {
            if (last) return last;
            square = c->move.to;
        }
        if (value_of<!And>(c) != 0 && !node_set_aside(c)) last = c;
    }
    return last;
}

// The minimum, sum and selection rules above, merged into one walk of the list.
template <bool And>
ChildValues child_values(const NODE* ndp) {
    uint32_t least = PN_INF;
    uint64_t sum = 0;
    uint32_t largest = 0, transposed = 0;
    bool infinite = false;
    NODE* chosen = nullptr;
    uint32_t best = PN_INF, tie = 0, second = PN_INF;
    bool selecting = true;
    // In a guided main search the defender's drops are taken one at a time:
    // square by square in list order (the class sort puts the squares beside
    // the king first), and on a square (its drops generated together, the
    // strongest piece first) from the weakest piece up. A drop that is not
    // proven yet neither counts nor is chosen while it waits for its turn,
    // unless disproven. The proof of the weakest interposition needs the
    // least of what its capture brings, so it is the one that records and
    // replays carry over to the others; and the drops on the other squares
    // kept out of the sum leave the attacker's choice of checks to the
    // replies that can refute. The verification's searches take them in turn
    // too, but for the re-searches of the pruning's corrections.
    const bool drops_in_turn = And && in_turn_search();
    const NODE* drop_turn = drops_in_turn ? drop_turn_of<And>(ndp) : nullptr;
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        uint32_t v = value_of<And>(c);    // minimised and selected on
        uint32_t o = value_of<!And>(c);   // summed, the tie value
        if (drop_turn && c->move.from == NOP && c != drop_turn && o != 0 && !node_set_aside(c)) {
            if (v == 0) infinite = true, least = 0;
            continue;
        }
        if (o >= PN_INF) {
            infinite = true;
        } else if (c->status & NS_TRANSPOSED) {
            if (o > transposed) transposed = o;
        } else {
            sum += o;
            if (o > largest) largest = o;
        }
        if (node_set_aside(c)) continue;
        if (v < least) least = v;
        if (!selecting) continue;
        if (v < best) {
            second = best;
            best = v;
            chosen = c;
            tie = o;
        } else {
            if (v == best && o > tie) chosen = c;
            if (v < second) second = v;
        }
        if (o == PN_INF) selecting = false;
    }
    uint32_t total;
    if (infinite) total = PN_INF;
    else if (sum + transposed <= 10000000) total = static_cast<uint32_t>(sum + transposed);
    else total = largest > transposed ? largest : transposed;
    ChildValues r;
    r.pn = And ? total : least;
    r.dn = And ? least : total;
    r.chosen = chosen;
    r.second = second;
    return r;
}
template ChildValues child_values<false>(const NODE*);
template ChildValues child_values<true>(const NODE*);

uint32_t calc_min_pn(const NODE* ndp) { return calc_min<false>(ndp); }
uint32_t calc_min_dn(const NODE* ndp) { return calc_min<true>(ndp); }
uint32_t calc_sum_pn(const NODE* ndp) { return calc_sum<false>(ndp); }
uint32_t calc_sum_dn(const NODE* ndp) { return calc_sum<true>(ndp); }

uint32_t calc_min_proven_len(const NODE* ndp) { return calc_len<true, false>(ndp, move_limit); }
uint32_t calc_max_proven_len(const NODE* ndp) { return calc_len<true, true>(ndp, 0xffff); }
uint32_t calc_min_disproven_len(const NODE* ndp) { return calc_len<false, false>(ndp, 0xffff); }
uint32_t calc_max_disproven_len(const NODE* ndp) { return calc_len<false, true>(ndp, 0xffff); }

NODE* select_child_by_pn(const NODE* ndp, uint32_t* second) { return select_child<false, false>(ndp, second); }
NODE* select_child_by_dn(const NODE* ndp, uint32_t* second) { return select_child<true, false>(ndp, second); }
NODE* select_child_devil(const NODE* ndp, uint32_t* second) { return select_child<true, true>(ndp, second); }

// Stable: equal classes keep their order, in both directions. Done by classes
// (16 of them) in one pass instead of insertion.
void sort_children(NODE* ndp) {
    uint32_t head[16] = {}, tail[16] = {};
    for (uint32_t i = ndp->next; i;) {
        NODE* c = node_at(i);
        uint32_t following = c->sibling;
        int k = move_class(c);
        c->sibling = 0;
        if (head[k]) node_at(tail[k])->sibling = i;
        else head[k] = i;
        tail[k] = i;
        i = following;
    }
    bool descending = (fcond_flags & (FC_MAXI | FC_MINI)) != 0;
    uint32_t* link = &ndp->next;
    for (int n = 0; n < 16; ++n) {
        int k = descending ? 15 - n : n;
        if (!head[k]) continue;
        *link = head[k];
        link = &node_at(tail[k])->sibling;
    }
    *link = 0;
}
