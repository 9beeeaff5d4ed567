// Search states to write into a save file and read back: a helpmate with its
// line, last mate and escape tables, and a mate search with its proof tree.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "app/resume.h"
#include "app/save_file.h"
#include "problem/pieces.h"
#include "report/verdict.h"
#include "search/node_tables.h"
#include "search/position_tables.h"
#include "support/capture.h"
#include "support/fake_game.h"

// Builds binary save-file text.
struct Bytes {
    std::string s;
    Bytes& u8(uint32_t v) {
        s += static_cast<char>(v & 0xff);
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& tag(const char* t) {
        s.append(t, 4);
        return *this;
    }
    Bytes& raw(const void* p, size_t n) {
        s.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& move(const MOVE& m) { return raw(&m, sizeof m); }
};

struct EscapeEntry {
    uint32_t bucket;
    uint16_t rest_len;
    uint64_t board_key;
    uint32_t hand_key;
    uint8_t ref_count;
};

// The chain of an escape table's bucket as entries, head first.
inline std::vector<EscapeEntry> escape_chain(const uint32_t* heads, uint32_t bucket) {
    std::vector<EscapeEntry> v;
    for (uint32_t i = heads[bucket]; i; i = hash_pos_at(i)->next) {
        const HASH_POS* e = hash_pos_at(i);
        v.push_back({bucket, e->rest_len, e->board_key, e->hand_key, e->ref_count});
    }
    return v;
}

inline bool operator==(const EscapeEntry& a, const EscapeEntry& b) {
    return a.bucket == b.bucket && a.rest_len == b.rest_len && a.board_key == b.board_key &&
           a.hand_key == b.hand_key && a.ref_count == b.ref_count;
}

// mate_text is an array or an area of the set-up; the fixture supplies an area
// and takes it back (a later set-up frees what mate_text points to).
template <typename T>
void provide_mate_text(T& text, char* area, uint32_t size) {
    if constexpr (std::is_pointer_v<T>) {
        text = area;
        mate_text_size = size;
    }
}
template <typename T>
void withdraw_mate_text(T& text) {
    if constexpr (std::is_pointer_v<T>) {
        text = nullptr;
        mate_text_size = 0;
    } else {
        text[0] = '\0';
    }
}

class SaveFixture : public SearchFixture {
protected:
    static constexpr int LINE_SIZE = 400;
    std::vector<PHASE*> long_stack = std::vector<PHASE*>(LINE_SIZE);
    std::vector<MOVE> long_line = std::vector<MOVE>(LINE_SIZE);
    std::vector<uint32_t> long_pn = std::vector<uint32_t>(LINE_SIZE), long_dn = std::vector<uint32_t>(LINE_SIZE);
    std::vector<uint32_t> mhe_heads = std::vector<uint32_t>(16), mye_heads = std::vector<uint32_t>(8);
    char mate_area[1024] = {};
    NODE* a = nullptr;  // the proof tree's nodes (see build_tree)
    NODE* a1 = nullptr;
    NODE* a2 = nullptr;
    NODE* a2a = nullptr;
    NODE* b = nullptr;

    void SetUp() override {
        SearchFixture::SetUp();
        init_pieces();
        provide_mate_text(mate_text, mate_area, sizeof mate_area);
        mhe_bucket_count = mye_bucket_count = 0x100000;
        mhe_entry_count = mye_entry_count = 1000000;
        mhe_requested = mye_requested = 0;
        mhe_buckets = mye_buckets = nullptr;
        mhe_free = mye_free = 0;
        problem_title[0] = '\0';
    }
    void TearDown() override {
        mhe_buckets = mye_buckets = nullptr;
        mhe_free = mye_free = 0;
        mhe_bucket_count = mye_bucket_count = 0x100000;
        mhe_entry_count = mye_entry_count = 1000000;
        mhe_requested = mye_requested = 0;
        last_line_moves = nullptr;
        pn_threshold = dn_threshold = nullptr;
        withdraw_mate_text(mate_text);
        SearchFixture::TearDown();
    }

    // Root: defender king 51, attacker silver 53 and gold 63, a gold in hand.
    void place_pieces() {
        game.put(BB_YO, PC_OU, 5, 1);
        game.put(BB_HI, PC_GI, 5, 3);
        game.put(BB_HI, PC_KI, 6, 3);
        game.root.hi_hand[PC_KI] = 1;
    }

    // Per-ply areas long enough for every move count of the tests.
    void use_long_areas() {
        for (int i = 0; i < LINE_SIZE; ++i) long_stack[i] = i < PLIES ? stack[i] : alloc_phase();
        phase_stack = long_stack.data();
        last_line_moves = long_line.data();
        pn_threshold = long_pn.data();
        dn_threshold = long_dn.data();
    }

    // The line of moves as the search left it: plies 1..moves, then the end mark.
    void set_line(const std::vector<MOVE>& moves) {
        PHASE cur = *phase_stack[0];
        for (size_t j = 0; j < moves.size(); ++j) {
            PHASE next;
            if (cur.phase_flags & PF_YO_TO_MOVE) apply_yo_move_board(&cur, &moves[j], &next);
            else apply_hi_move_board(&cur, &moves[j], &next);
            *phase_stack[j + 1] = next;
            cur = next;
        }
        phase_stack[moves.size() + 1]->phase_flags = PF_LINE_END;
    }

    // A helpmate in n searched so far along three plies, with a last mate and
    // entries in both escape tables.
    void help_state(int n) {
        place_pieces();
        prepare(STIP_HELPMATE, n);
        use_long_areas();
        search_opts = SO_MHE | SO_MYE;
        set_line({board_move(PC_GI, 5, 3, 4, 2), board_move(PC_OU, 5, 1, 6, 1), drop_move(PC_KI, 5, 1)});
        last_mate_phase = *phase_stack[3];
        std::strcpy(mate_text, "▲４２銀 △６１玉 ▲５１金");
        std::fill(mhe_heads.begin(), mhe_heads.end(), 0u);
        std::fill(mye_heads.begin(), mye_heads.end(), 0u);
        mhe_buckets = mhe_heads.data();
        mhe_bucket_count = static_cast<int>(mhe_heads.size());
        mye_buckets = mye_heads.data();
        mye_bucket_count = static_cast<int>(mye_heads.size());
        const uint16_t far = static_cast<uint16_t>(n > 255 ? 0x123 : 5);
        add_escape(mhe_buckets, mhe_ref_hist, {3, far, 0x0102030405060708ull, 0x0a0b0c0d, 3});
        add_escape(mhe_buckets, mhe_ref_hist, {3, 2, 0x1111111122222222ull, 0x33333333, 255});
        add_escape(mhe_buckets, mhe_ref_hist, {15, 1, 0xffffffffffffffffull, 0xffffffff, 1});
        add_escape(mye_buckets, mye_ref_hist, {0, 4, 42, 43, 7});
    }

    void add_escape(uint32_t* heads, uint32_t* hist, const EscapeEntry& x) {
        uint32_t i = alloc_hash_pos_block(1);
        HASH_POS* e = hash_pos_at(i);
        e->rest_len = x.rest_len;
        e->board_key = x.board_key;
        e->hand_key = x.hand_key;
        e->ref_count = x.ref_count;
        e->tag = 50;
        e->next = heads[x.bucket];
        heads[x.bucket] = i;
        ++hist[x.ref_count];
    }

    // Nothing restored yet: empty line, last mate, tables and histograms, a
    // free list of a few entries per table.
    void clear_restored_state() {
        std::fill(long_line.begin(), long_line.end(), MOVE{});
        std::memset(&last_mate_phase, 0, sizeof last_mate_phase);
        mate_text[0] = '\0';
        std::fill(mhe_heads.begin(), mhe_heads.end(), 0u);
        std::fill(mye_heads.begin(), mye_heads.end(), 0u);
        std::memset(mhe_ref_hist, 0, sizeof mhe_ref_hist);
        std::memset(mye_ref_hist, 0, sizeof mye_ref_hist);
        mhe_free = alloc_hash_pos_block(8);
        mye_free = alloc_hash_pos_block(8);
        std::fill(long_pn.begin(), long_pn.end(), 0u);
        std::fill(long_dn.begin(), long_dn.end(), 0u);
    }

    NODE* tree_node_at(NODE* parent, NODE* previous, const MOVE& m, uint16_t status, uint32_t pr, uint32_t dp,
                       uint16_t rest) {
        NODE* c = bare_node();
        c->depth = static_cast<uint16_t>(parent->depth + 1);
        c->move = m;
        c->status = status;
        c->PR_NO = pr;
        c->DP_NO = dp;
        c->rest_len = rest;
        if (previous) previous->sibling = node_index(c);
        else parent->next = node_index(c);
        return c;
    }

    static MOVE move_a() { return board_move(PC_GI, 5, 3, 4, 2); }
    static MOVE move_a1() { return board_move(PC_OU, 5, 1, 6, 1); }
    static MOVE move_a2() { return board_move(PC_OU, 5, 1, 4, 1); }
    static MOVE move_a2a() { return drop_move(PC_KI, 5, 1); }
    static MOVE move_b() { return drop_move(PC_KI, 5, 2); }

    // A mate in n (3 unless given) with its tree under the root:
    //   a (proven, defender table) -> a1 (1, 1; attacker table), a2 (2, 70000) -> a2a (proven)
    //   b (1, 300)
    // searched along a, a2; thresholds per ply.
    void proof_state(int n = 3) {
        place_pieces();
        prepare(STIP_MATE, n);
        use_long_areas();
        a = tree_node_at(ndp_root, nullptr, move_a(), NS_MATE | NS_YO_HASHED, 0, PN_INF, 2);
        b = tree_node_at(ndp_root, a, move_b(), 0, 1, 300, 0xffff);
        a1 = tree_node_at(a, nullptr, move_a1(), NS_HI_HASHED, 1, 1, 0xffff);
        a2 = tree_node_at(a, a1, move_a2(), 0, 2, 70000, 0xffff);
        a2a = tree_node_at(a2, nullptr, move_a2a(), NS_MATE | NS_YO_HASHED, 0, PN_INF, 0);
        set_line({move_a(), move_a2()});
        for (int i = 0; i <= 2; ++i) {
            long_pn[i] = 100u + i;
            long_dn[i] = 0x10000u * (i + 1);
        }
    }

    // Keys of the position reached from the root by path.
    std::pair<uint64_t, uint32_t> keys_after(const FakeGame::Path& path) {
        PHASE p = game.after(path);
        hash_position(&p);
        return {uint64_t{p.board_key}, uint32_t{p.hand_key}};
    }
};

// Whether ndp stands in its chain of table (hi_hash or yo_hash).
inline bool in_table(const uint32_t* table, const NODE* ndp) {
    for (uint32_t i = table[node_bucket(ndp)]; i; i = node_at(i)->hash_next)
        if (i == node_index(ndp)) return true;
    return false;
}
