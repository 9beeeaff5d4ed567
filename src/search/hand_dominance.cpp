// Proofs shared between positions that differ only in the hands.
#include "search/hand_dominance.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/pools.h"
#include "problem/pieces.h"
#include "problem/validation.h"
#include "search/node_recovery.h"

bool hand_dominance_on = false;

namespace {

// A hand of the seven standard kinds, one byte a kind (the pawn lowest).
using Hand = uint64_t;
constexpr int KINDS = 7;
constexpr Hand BYTE_HIGH_BITS = 0x0080808080808080ull;

Hand pack(const int16_t* hand) {
#ifdef __SSE2__
    // Entries 0-7 cut to their low bytes; entry 0 is shifted out.
    const __m128i counts = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hand)), _mm_set1_epi16(0xff));
    return static_cast<Hand>(_mm_cvtsi128_si64(_mm_packus_epi16(counts, counts))) >> 8;
#else
    Hand h = 0;
    for (int k = 1; k <= KINDS; ++k) h |= Hand(uint8_t(hand[k])) << (8 * (k - 1));
    return h;
#endif
}
inline int count_of(Hand h, int kind) { return int((h >> (8 * (kind - 1))) & 0xff); }
inline Hand with_count(Hand h, int kind, int n) {
    const int shift = 8 * (kind - 1);
    return (h & ~(Hand(0xff) << shift)) | (Hand(uint8_t(n)) << shift);
}
// No kind more in a than in b (the counts stay below 128).
inline bool within(Hand a, Hand b) { return (((b | BYTE_HIGH_BITS) - a) & BYTE_HIGH_BITS) == BYTE_HIGH_BITS; }
Hand each_most(Hand a, Hand b) {
    Hand r = 0;
    for (int k = 1; k <= KINDS; ++k) r = with_count(r, k, std::max(count_of(a, k), count_of(b, k)));
    return r;
}
Hand each_least(Hand a, Hand b) {
    Hand r = 0;
    for (int k = 1; k <= KINDS; ++k) r = with_count(r, k, std::min(count_of(a, k), count_of(b, k)));
    return r;
}

// The mover's hand after its move: a drop gives a piece up, a capture takes one in.
Hand after_move(Hand h, const MOVE& m) {
    if (m.from == NOP) h = with_count(h, m.pc, count_of(h, m.pc) - 1);
    if (m.cap != NO_PIECE) h = with_count(h, m.cap & BB_BASE, count_of(h, m.cap & BB_BASE) + 1);
    return h;
}

// The proof pieces before the attacker's move m, from those after it: a drop
// needs the piece dropped, a capture brings one in.
Hand before_check(Hand after, const MOVE& m) {
    Hand needed = after;
    if (m.from == NOP) needed = with_count(needed, m.pc, count_of(needed, m.pc) + 1);
    if (m.cap != NO_PIECE) {
        const int u = m.cap & BB_BASE;
        needed = with_count(needed, u, std::max(0, count_of(needed, u) - 1));
    }
    return needed;
}

struct Record {
    uint64_t board_key;
    // A proof: the proof pieces, and both hands together at the proven position.
    // A refutation: the attacker's hand and the defender's at the refuted one.
    Hand first, second;
    uint16_t rest_len;
    uint8_t attacker_to_move;
    uint8_t used;
    uint16_t reach;  // a refutation holds within this many plies
    uint8_t pad[2];
};
static_assert(sizeof(Record) == 32);

constexpr int WAYS = 4;
constexpr uint64_t MOST_BYTES = uint64_t{128} << 20;
constexpr uint64_t LEAST_BYTES = uint64_t{2} << 20;

// A set-associative table of records, on huge pages where the host has them.
struct RecordTable {
    Record* records = nullptr;
    uint64_t bytes = 0;
    int bucket_bits = 0;
    uint32_t next_victim = 0;

    bool open(uint64_t size) {
        records = static_cast<Record*>(map_huge_table(size));
        if (records == nullptr) return false;
        bytes = size;
        bucket_bits = __builtin_ctzll(size / (sizeof(Record) * WAYS));
        return true;
    }
    void close() {
        unmap_huge_table(records, bytes);
        *this = RecordTable{};
    }
    Record* bucket_of(uint64_t board_key, bool attacker) const {
        const uint64_t h = (board_key ^ (attacker ? 0x9e3779b97f4a7c15ull : 0)) * 0xff51afd7ed558ccdull;
        return records + (h >> (64 - bucket_bits)) * WAYS;
    }
    // The way a new record takes when none is free: the ways in turn.
    Record* victim(Record* b) { return &b[next_victim++ % WAYS]; }
};

RecordTable proofs, refutations;
bool judged = false;  // whether this main search was looked at
// One bit a node index: the defender's nodes whose replies were cut.
std::vector<uint64_t> replies_cut;

bool replies_were_cut(const NODE* ndp) {
    const uint32_t i = node_index(ndp);
    return i / 64 < replies_cut.size() && (replies_cut[i / 64] >> (i % 64) & 1) != 0;
}

// The shortest record that proves (board, side, hands) within max_len moves.
const Record* find(uint64_t board_key, bool attacker, Hand hi, Hand yo, uint32_t max_len) {
    const Record* best = nullptr;
    const Record* b = proofs.bucket_of(board_key, attacker);
    const Hand both = hi + yo;
    for (int i = 0; i < WAYS; ++i) {
        const Record& r = b[i];
        if (!r.used || r.board_key != board_key || r.attacker_to_move != attacker) continue;
        if (r.rest_len > max_len || !within(r.first, hi) || !within(both, r.second)) continue;
        if (best == nullptr || r.rest_len < best->rest_len) best = &r;
    }
    return best;
}

// A record that holds for all another one does keeps its place; one that
// holds for less gives it up; else a free way, else the ways in turn.
// covers(a, b): record a holds wherever b does.
template <class Covers>
void place(RecordTable& table, const Record& fresh, Covers covers) {
    Record* b = table.bucket_of(fresh.board_key, fresh.attacker_to_move);
    Record* slot = nullptr;
    for (int i = 0; i < WAYS; ++i) {
        Record& r = b[i];
        if (!r.used) {
            if (slot == nullptr) slot = &r;
            continue;
        }
        if (r.board_key != fresh.board_key || r.attacker_to_move != fresh.attacker_to_move) continue;
        if (covers(r, fresh)) return;
        if (covers(fresh, r)) slot = &r;
    }
    if (slot == nullptr) slot = table.victim(b);
    *slot = fresh;
}

void store(uint64_t board_key, bool attacker, Hand needed, Hand total, uint16_t rest_len) {
    place(proofs, Record{board_key, needed, total, rest_len, uint8_t(attacker), 1, 0, {}},
          [](const Record& a, const Record& b) {
              return within(a.first, b.first) && within(b.second, a.second) && a.rest_len <= b.rest_len;
          });
}

// A refutation of (board, side) that covers these hands within `plies`: the
// attacker holds no more, the defender no less, of any kind.
const Record* find_refutation(uint64_t board_key, bool attacker, Hand hi, Hand yo, uint32_t plies) {
    const Record* b = refutations.bucket_of(board_key, attacker);
    for (int i = 0; i < WAYS; ++i) {
        const Record& r = b[i];
        if (!r.used || r.board_key != board_key || r.attacker_to_move != attacker) continue;
        if (r.reach >= plies && within(hi, r.first) && within(r.second, yo)) return &r;
    }
    return nullptr;
}

void store_refutation(uint64_t board_key, bool attacker, Hand hi, Hand yo, uint16_t reach, uint16_t rest_len) {
    place(refutations, Record{board_key, hi, yo, rest_len, uint8_t(attacker), 1, reach, {}},
          [](const Record& a, const Record& b) {
              return within(b.first, a.first) && within(a.second, b.second) && a.reach >= b.reach;
          });
}

int defender_royal(const PHASE* php) {
    if (php->yo_ou_pos < BOARD_SIZE) return php->yo_ou_pos;
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if ((php->board[sq] & BB_NEUTRAL) == BB_YO && (php->board[sq] & BB_PC) == PC_OU) return sq;
    return -1;
}

// Whether a rook, bishop or lance of the attacker's sees the defender's king
// across at least one empty square.
bool drop_can_stop_check(const PHASE* php) {
    const int king = defender_royal(php);
    if (king < 0) return true;
    static constexpr int steps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& s : steps) {
        int f = square_file(king) + s[0], r = square_rank(king) + s[1];
        bool passed = false;
        auto on_board = [&] { return f >= 1 && f <= 9 && r >= 1 && r <= 9; };
        for (; on_board() && php->board[square_index(f, r)] == 0; f += s[0], r += s[1]) passed = true;
        if (!passed || !on_board()) continue;
        const uint8_t b = php->board[square_index(f, r)];
        if ((b & BB_NEUTRAL) != BB_HI) continue;
        const int code = b & BB_PC;
        const bool diagonal = s[0] != 0 && s[1] != 0;
        // The attacker's lance looks towards rank 1, so it stands below the king.
        const bool lance = s[0] == 0 && s[1] == 1 && code == PC_KY;
        if (diagonal ? code == PC_KA || code == PC_UM : code == PC_HI || code == PC_RY || lance) return true;
    }
    return false;
}

// The defender's position php with hands hi and yo: the kinds the defender
// lacks, where a drop could stop the check, are needed whole.
Hand with_interposable_kinds(Hand needed, const PHASE* php, Hand hi, Hand yo) {
    if (!drop_can_stop_check(php)) return needed;
    for (int k = 1; k <= KINDS; ++k)
        if (count_of(yo, k) == 0) needed = with_count(needed, k, std::max(count_of(needed, k), count_of(hi, k)));
    return needed;
}

// The proof pieces of a proven child whose hands are hi and yo: those of a
// record within the child's length, or else its whole hand.
Hand child_needs(const NODE* c, Hand hi, Hand yo) {
    const Record* r = find(c->board_key, attacker_to_move(c->depth), hi, yo, c->rest_len);
    return r ? r->first : hi;
}

// A mated position (the defender to move): it needs the kinds a drop could
// have stopped the check with.
Hand store_mate(uint64_t board_key, const PHASE* q) {
    const Hand hi = pack(q->hi_hand), yo = pack(q->yo_hand);
    const Hand needed = with_interposable_kinds(0, q, hi, yo);
    store(board_key, false, needed, hi + yo, 0);
    return needed;
}

bool qualifies() {
    if (fcond_flags != 0 || scond_flags != 0 || trace_level != 0 || (debug_flags & 0x03)) return false;
    if ((search_opts & (SO_HAS | SO_YAS)) || given_moves_capacity != 0 || fairy_kinds_used != 0) return false;
    if (stip_flags != STIP_MATE) return false;
    for (int pc = PC_F1; pc < HAND_SIZE; ++pc)
        if (pc != PC_OU && all_pc_count[pc] != 0) return false;
    return phase_stack[0]->hi_ou_pos >= BOARD_SIZE;
}

}  // namespace

void begin_hand_dominance() {
    if (judged) return;
    judged = true;
    if (!qualifies()) return;
    // Proofs and refutations take a table each.
    uint64_t bytes = MOST_BYTES;
    while (bytes > LEAST_BYTES && !budget_has_room(bytes * 16)) bytes /= 2;
    if (!budget_has_room(2 * bytes)) return;
    if (!proofs.open(bytes)) return;
    if (!refutations.open(bytes)) {
        proofs.close();
        return;
    }
    memory_limit -= 2 * bytes;
    hand_dominance_on = true;
}

void end_hand_dominance() {
    std::vector<uint64_t>().swap(replies_cut);
    memory_limit += proofs.bytes + refutations.bytes;
    proofs.close();
    refutations.close();
    hand_dominance_on = false;
    judged = false;
}

// The prefetches stand here, not in a member of RecordTable: GCC took such a
// member for a function without effects and dropped its calls.
void prefetch_dominance(const NODE* child) {
    const bool attacker = attacker_to_move(child->depth);
    for (const RecordTable* table : {&proofs, &refutations}) {
        const Record* b = table->bucket_of(child->board_key, attacker);
        __builtin_prefetch(b);
        __builtin_prefetch(b + 2);
    }
}

bool prove_by_dominance(NODE* child, const PHASE* cp) {
    const bool attacker = attacker_to_move(child->depth);
    // A mate by a pawn drop is no mate: the move into a defender's position counts.
    if (!attacker && is_restricted_drop(child->move)) return false;
    if (child->depth >= move_limit) return false;
    const Record* r = find(child->board_key, attacker, pack(cp->hi_hand), pack(cp->yo_hand),
                           uint32_t(move_limit - child->depth));
    if (r == nullptr) return false;
    child->PR_NO = 0;
    child->DP_NO = PN_INF;
    child->rest_len = r->rest_len;
    return true;
}

void record_mate_leaf(const NODE* child, const PHASE* cp) { store_mate(child->board_key, cp); }

void record_proof(const NODE* ndp, const PHASE* php) {
    if ((ndp->status & NS_LOOP) || ndp->rest_len == 0xffff) return;
    const Hand hi = pack(php->hi_hand), yo = pack(php->yo_hand);
    Hand needed = 0;
    if (attacker_to_move(ndp->depth)) {
        // The shortest proven child proves the node.
        const NODE* proof = nullptr;
        for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
            if (node_proven(c) && c->rest_len != 0xffff && (proof == nullptr || c->rest_len < proof->rest_len))
                proof = c;
        if (proof == nullptr) return;
        const MOVE& m = proof->move;
        needed = before_check(child_needs(proof, after_move(hi, m), yo), m);
    } else {
        // Every reply proven on its own; one set aside (held on the line) leaves
        // the proof to the line, and replies cut from the list leave it unknown.
        if (replies_were_cut(ndp)) return;
        for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
            if (!node_proven(c) || c->rest_len == 0xffff || (c->status & NS_LOOP)) return;
            needed = each_most(needed, child_needs(c, hi, after_move(yo, c->move)));
        }
        needed = with_interposable_kinds(needed, php, hi, yo);
    }
    store(ndp->board_key, attacker_to_move(ndp->depth), each_least(needed, hi), hi + yo, ndp->rest_len);
}

void note_replies_cut(const NODE* ndp) {
    if (!hand_dominance_on) return;
    const uint32_t i = node_index(ndp);
    if (i / 64 >= replies_cut.size()) replies_cut.resize(std::max<size_t>(i / 64 + 1, 2 * replies_cut.size()));
    replies_cut[i / 64] |= uint64_t{1} << (i % 64);
}

void note_replies_complete(const NODE* ndp) {
    const uint32_t i = node_index(ndp);
    if (i / 64 < replies_cut.size()) replies_cut[i / 64] &= ~(uint64_t{1} << (i % 64));
}

bool refute_by_dominance(NODE* child, const PHASE* cp) {
    // The main search only records them: taken there, they slowed its guided
    // choice of checks down.
    if (main_search_running) return false;
    if (child->depth >= move_limit) return false;
    const Record* r = find_refutation(child->board_key, attacker_to_move(child->depth), pack(cp->hi_hand),
                                      pack(cp->yo_hand), uint32_t(move_limit - child->depth));
    if (r == nullptr) return false;
    child->PR_NO = PN_INF;
    child->DP_NO = 0;
    child->rest_len = r->rest_len;
    if (r->reach == 0xffff) child->status |= NS_COUNT_FREE;
    return true;
}

namespace {

int line_tie(const NODE* ndp) { return (ndp->status & NS_LINE_TIE) >> 4; }

// What a disproven node takes from its children: the tie they pass up and
// whether they refute it whatever the count. An attacker's node takes the
// largest tie of its children and is count-free when all of them are; a
// defender's node takes the refuting child least tied, count-free first.
struct Refuted {
    int tie;
    bool count_free;
};
Refuted refuted_by_children(const NODE* ndp) {
    if (ndp->next == 0) return {0, false};
    const bool attacker = attacker_to_move(ndp->depth);
    Refuted r = attacker ? Refuted{0, true} : Refuted{8, false};
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        const bool disproven = node_disproven(c);
        if (!attacker && !disproven) continue;
        const int t = line_tie(c);
        const Refuted passed{t == 7 ? 7 : t > 0 ? t - 1 : 0, disproven && (c->status & NS_COUNT_FREE) != 0};
        if (attacker) {
            r.tie = std::max(r.tie, passed.tie);
            r.count_free = r.count_free && passed.count_free;
        } else if (passed.tie < r.tie || (passed.tie == r.tie && passed.count_free)) {
            r = passed;
        }
    }
    return r.tie == 8 ? Refuted{0, false} : r;
}

}  // namespace

void record_refutation(NODE* ndp, const PHASE* php, bool unbounded) {
    const Refuted from = refuted_by_children(ndp);
    tie_to_line(ndp, from.tie);
    const bool count_free = unbounded || from.count_free;
    if (count_free) ndp->status |= NS_COUNT_FREE;
    else ndp->status &= uint16_t(~NS_COUNT_FREE);
    if ((ndp->status & NS_LOOP) || line_tie(ndp) != 0 || ndp->depth > move_limit) return;
    const uint16_t reach = count_free ? 0xffff : uint16_t(move_limit - ndp->depth);
    store_refutation(ndp->board_key, attacker_to_move(ndp->depth), pack(php->hi_hand), pack(php->yo_hand), reach,
                     ndp->rest_len);
}

void tie_to_line(NODE* ndp, int plies) {
    if (plies > line_tie(ndp)) ndp->status = uint16_t((ndp->status & ~NS_LINE_TIE) | (plies << 4));
}

ProofPieces replayed_leaf_pieces(const PHASE* q, bool attacker, uint16_t len) {
    const Hand hi = pack(q->hi_hand), yo = pack(q->yo_hand);
    const Record* r = find(q->board_key, attacker, hi, yo, len);
    return r ? r->first : hi;
}

ProofPieces record_replayed_mate(const PHASE* q) { return store_mate(q->board_key, q); }

ProofPieces record_replayed_check(const PHASE* q, const MOVE& m, ProofPieces below, uint16_t len) {
    const Hand hi = pack(q->hi_hand), yo = pack(q->yo_hand);
    const Hand needed = each_least(before_check(below, m), hi);
    store(q->board_key, true, needed, hi + yo, len);
    return needed;
}

ProofPieces record_replayed_replies(const PHASE* q, ProofPieces below, uint16_t len) {
    const Hand hi = pack(q->hi_hand), yo = pack(q->yo_hand);
    const Hand needed = each_least(with_interposable_kinds(below, q, hi, yo), hi);
    store(q->board_key, false, needed, hi + yo, len);
    return needed;
}

ProofPieces most_pieces(ProofPieces a, ProofPieces b) { return each_most(a, b); }

