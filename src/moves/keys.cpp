// Random numbers, Zobrist key tables, full and incremental position keys.
//
// A board key is the XOR of one 64-bit key per piece on the board (attacker
// pieces in hi_board_keys, defender and neutral pieces in yo_board_keys); the hand
// key is the XOR of one 32-bit key per count of each code in the attacker's hand.
// Neither includes the side to move; the defender's hand is not hashed.
#include "moves/keys.h"

#include <cstdlib>
#include <random>

#include "core/dispatch_table.h"
#include "core/program.h"
#include "core/side.h"
#include "problem/pieces.h"

uint64_t (*hi_board_keys)[PC_COUNT] = nullptr;
uint64_t (*yo_board_keys)[PC_COUNT] = nullptr;
uint32_t* hand_keys[PC_COUNT] = {};
uint32_t wfs_key = 0;
uint8_t key_pc_flags[PC_COUNT] = {};

namespace {

using KeyTable = uint64_t (*)[PC_COUNT];

constexpr size_t BOARD_KEY_ENTRIES = size_t{BOARD_SIZE} * 2 * PC_COUNT + 1;  // 7,939

uint64_t* board_key_area = nullptr;
uint32_t* hand_key_area = nullptr;

// Codes that own a piece record; only these have board keys.
constexpr bool pc_has_info(int pc) {
    return pc <= 21 || (pc >= PC_PD && pc <= PC_PT) || (pc >= PC_TO && pc <= PC_NG) ||
           (pc >= PC_UM && pc <= PC_P9);
}

std::mt19937& generator() {
    static std::mt19937 mt(0);  // the standard seeding routine, seed 0
    return mt;
}

uint64_t next_key64() {
    uint64_t high = next_random();
    uint64_t low = next_random();
    return high << 32 | low;
}

template <typename T>
T* alloc_keys(size_t count, const char* area) {
    void* p = std::calloc(count, sizeof(T));
    if (p == nullptr) fatal_alloc_error(area);
    return static_cast<T*>(p);
}

inline uint8_t code_of(uint8_t board_byte) { return board_byte & BB_PC; }
inline bool neutral_byte(uint8_t board_byte) { return (board_byte & BB_NEUTRAL) == BB_NEUTRAL; }
inline bool neutral_code(int pc) { return key_pc_flags[pc] & KEY_PC_NEUTRAL; }

// The last-move term of All-in-Shogi and rifle: low word of the mover's key on from.
inline uint32_t last_move_term(int from, int pc) { return static_cast<uint32_t>(yo_board_keys[from][pc]); }

template <Side S>
inline KeyTable own_keys() { return S == Side::Hi ? hi_board_keys : yo_board_keys; }
template <Side S>
inline KeyTable enemy_keys() { return S == Side::Hi ? yo_board_keys : hi_board_keys; }

// Table of a piece of side S that may be neutral (neutral pieces use yo_board_keys).
template <Side S>
inline KeyTable keys_by_byte(uint8_t board_byte) {
    return (S == Side::Yo || neutral_byte(board_byte)) ? yo_board_keys : hi_board_keys;
}
template <Side S>
inline KeyTable keys_by_code(int pc) {
    return (S == Side::Yo || neutral_code(pc)) ? yo_board_keys : hi_board_keys;
}
// Table of a piece captured by side S that may be neutral.
template <Side S>
inline KeyTable captured_keys_by_byte(uint8_t board_byte) {
    return (S == Side::Hi || neutral_byte(board_byte)) ? yo_board_keys : hi_board_keys;
}
template <Side S>
inline KeyTable captured_keys_by_code(int pc) {
    return (S == Side::Hi || neutral_code(pc)) ? yo_board_keys : hi_board_keys;
}

// Hand-key change of an attacker capture: the unpromoted code went from n - 1 to n.
inline void hand_gains(PHASE* child, uint8_t captured) {
    int u = captured & BB_BASE;
    if (!(key_pc_flags[u] & KEY_PC_HAND)) return;
    int n = child->hi_hand[u];
    child->hand_key ^= hand_keys[u][n - 1] ^ hand_keys[u][n];
}
// ... and of its inverse: the count went from n + 1 back to n.
inline void hand_loses(PHASE* php, uint8_t captured) {
    int u = captured & BB_BASE;
    if (!(key_pc_flags[u] & KEY_PC_HAND)) return;
    int n = php->hi_hand[u];
    php->hand_key ^= hand_keys[u][n] ^ hand_keys[u][n + 1];
}

// A captured piece leaves sq: keyed off in table K, into the attacker's hand.
template <Side S>
inline void take_capture(PHASE* child, KeyTable K, int sq, uint8_t captured) {
    child->board_key ^= K[sq][captured];
    if constexpr (S == Side::Hi) hand_gains(child, captured);
}

// The mover leaves from in table from_keys and stands on dest in to_keys.
inline void move_piece(const PHASE* parent, PHASE* child, KeyTable from_keys, int from, KeyTable to_keys,
                       int dest) {
    child->board_key ^= from_keys[from][code_of(parent->board[from])] ^ to_keys[dest][code_of(child->board[dest])];
}

template <Side S>
void capture_plain(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    KeyTable K = keys_by_byte<S>(parent->board[from]);
    move_piece(parent, child, K, from, K, to);
    if (fcond_flags & FC_ALL_IN_SHOGI) child->hand_key ^= last_move_term(from, m.pc);
    if (m.via != NOP && m.via_cap != NO_PIECE)
        take_capture<S>(child, captured_keys_by_byte<S>(parent->board[m.via]), m.via, m.via_cap);
    if (m.cap != NO_PIECE) take_capture<S>(child, captured_keys_by_byte<S>(parent->board[to]), to, m.cap);
}

// The mover turns to the other side with MV_TURN. The code keyed on to is the one
// standing there, also after a capture on the way (a promotion shows in it).
template <Side S>
void capture_andernach(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    move_piece(parent, child, own_keys<S>(), from, (m.flag & MV_TURN) ? enemy_keys<S>() : own_keys<S>(), to);
    if (m.via != NOP) {
        if (m.via_cap != NO_PIECE) take_capture<S>(child, enemy_keys<S>(), m.via, m.via_cap);
    } else if (m.cap != NO_PIECE) {
        take_capture<S>(child, enemy_keys<S>(), to, m.cap);
    }
}

// A capturing piece is reborn on reloc.
template <Side S>
void capture_anticirce(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    int dest = (m.cap != NO_PIECE && (m.flag & MV_RELOC)) ? m.reloc : to;
    move_piece(parent, child, own_keys<S>(), from, own_keys<S>(), dest);
    if (m.cap != NO_PIECE) take_capture<S>(child, enemy_keys<S>(), to, m.cap);
}

// A captured piece is reborn unpromoted on reloc instead of going to hand.
template <Side S>
void capture_circe(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    move_piece(parent, child, own_keys<S>(), from, own_keys<S>(), to);
    if (m.cap == NO_PIECE) return;
    if (m.flag & MV_RELOC) {
        child->board_key ^= enemy_keys<S>()[to][m.cap] ^ enemy_keys<S>()[m.reloc][m.cap & BB_BASE];
    } else {
        take_capture<S>(child, enemy_keys<S>(), to, m.cap);
    }
}

// MV_SWAP exchanges the mover with the enemy piece on to.
template <Side S>
void capture_messigny(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    move_piece(parent, child, own_keys<S>(), from, own_keys<S>(), to);
    if (m.via != NOP && m.via_cap != NO_PIECE) take_capture<S>(child, enemy_keys<S>(), m.via, m.via_cap);
    if (m.flag & MV_SWAP) {
        child->board_key ^= enemy_keys<S>()[to][code_of(parent->board[to])] ^
                            enemy_keys<S>()[from][code_of(child->board[from])];
    } else if (m.cap != NO_PIECE) {
        take_capture<S>(child, enemy_keys<S>(), to, m.cap);
    }
}

// A captured piece is placed on reloc as it stood instead of going to hand.
template <Side S>
void capture_pwc(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    KeyTable K = keys_by_byte<S>(parent->board[from]);
    move_piece(parent, child, K, from, K, to);
    if (m.cap == NO_PIECE) return;
    KeyTable C = captured_keys_by_byte<S>(parent->board[to]);
    if (m.flag & MV_RELOC) {
        child->board_key ^= C[to][m.cap] ^ C[m.reloc][m.cap];
    } else {
        take_capture<S>(child, C, to, m.cap);
    }
}

// A capturing piece stays on from (promoting there when the move promotes).
template <Side S>
void capture_rifle(const PHASE* parent, PHASE* child, int from, int to) {
    const MOVE& m = child->move;
    KeyTable K = keys_by_byte<S>(parent->board[from]);
    if (m.cap != NO_PIECE) {
        move_piece(parent, child, K, from, K, from);
        take_capture<S>(child, captured_keys_by_byte<S>(parent->board[to]), to, m.cap);
    } else {
        move_piece(parent, child, K, from, K, to);
    }
    child->hand_key ^= last_move_term(from, m.pc);
}

template <Side S>
void hash_move(const PHASE* parent, PHASE* child) {
    const MOVE& m = child->move;
    if (child->depth >= 2) {
        const MOVE& pm = parent->move;
        if ((fcond_flags & FC_ALL_IN_SHOGI) && pm.from != NOP) child->hand_key ^= last_move_term(pm.from, pm.pc);
        if (scond_flags & SC_MIMIC_FAMILY) child->hand_key ^= hand_keys[pm.pc][0];
    }
    if (m.from == NOP) {
        child->board_key ^= keys_by_code<S>(m.pc)[m.to][m.pc];
        if constexpr (S == Side::Hi) {
            int n = child->hi_hand[m.pc];
            child->hand_key ^= hand_keys[m.pc][n] ^ hand_keys[m.pc][n + 1];
        }
        return;
    }
    if constexpr (S == Side::Hi) dispatch.op_hash_hi_capture(parent, child, m.from, m.to);
    else dispatch.op_hash_yo_capture(parent, child, m.from, m.to);
    if (imitator_pc != NO_PIECE) {
        if (parent->imitator_pos < BOARD_SIZE) child->board_key ^= yo_board_keys[parent->imitator_pos][imitator_pc];
        if (child->imitator_pos < BOARD_SIZE) child->board_key ^= yo_board_keys[child->imitator_pos][imitator_pc];
    }
}

template <Side S>
int hash_takeback(const PHASE* moved, PHASE* restored) {
    const MOVE& m = moved->move;
    if (fcond_flags & FC_ALL_IN_SHOGI) {
        const MOVE& own = restored->move;
        if (own.from != NOP) restored->hand_key ^= last_move_term(own.from, own.pc);
        if (m.from != NOP) restored->hand_key ^= last_move_term(m.from, m.pc);
    }
    if (m.from == NOP) {
        restored->board_key ^= keys_by_code<S>(m.pc)[m.to][m.pc];
        if constexpr (S == Side::Hi) {
            int n = restored->hi_hand[m.pc];
            restored->hand_key ^= hand_keys[m.pc][n - 1] ^ hand_keys[m.pc][n];
        }
        return 0;
    }
    KeyTable K = keys_by_byte<S>(restored->board[m.from]);
    restored->board_key ^= K[m.to][code_of(moved->board[m.to])] ^ K[m.from][code_of(restored->board[m.from])];
    if (m.cap == NO_PIECE) return 0;
    KeyTable C = captured_keys_by_code<S>(m.cap);
    if ((fcond_flags & FC_PWC) && (m.flag & MV_RELOC)) {
        restored->board_key ^= C[m.reloc][m.cap] ^ C[m.to][m.cap];
    } else {
        restored->board_key ^= C[m.to][m.cap];
        if constexpr (S == Side::Hi) hand_loses(restored, m.cap);
    }
    return 0;
}

template <Side S>
void hash_retraction(const PHASE* before, PHASE* after) {
    const MOVE& m = after->move;
    if (m.from == NOP) {
        after->board_key ^= keys_by_code<S>(m.pc)[m.to][m.pc];
        if constexpr (S == Side::Hi) {
            int n = after->hi_hand[m.pc];
            after->hand_key ^= hand_keys[m.pc][n - 1] ^ hand_keys[m.pc][n];
        }
        return;
    }
    KeyTable K = keys_by_byte<S>(after->board[m.from]);
    after->board_key ^= K[m.to][code_of(before->board[m.to])] ^ K[m.from][code_of(after->board[m.from])];
    if (m.cap == NO_PIECE) return;
    after->board_key ^= captured_keys_by_code<S>(m.cap)[m.to][m.cap];
    if constexpr (S == Side::Hi) hand_loses(after, m.cap);
}

}  // namespace

uint32_t next_random() { return static_cast<uint32_t>(generator()()); }

void init_hash_keys() {
    for (int pc = 0; pc < PC_COUNT; ++pc) {
        uint32_t attr = pc_has_info(pc) ? piece_attr(pc) : 0;
        key_pc_flags[pc] = static_cast<uint8_t>(((attr & B_PA_HAND) ? KEY_PC_HAND : 0) |
                                                ((attr & B_PA_NEUTRAL) ? KEY_PC_NEUTRAL : 0));
    }

    std::free(board_key_area);
    board_key_area = alloc_keys<uint64_t>(BOARD_KEY_ENTRIES, "ハッシュ盤面領域");
    hi_board_keys = reinterpret_cast<KeyTable>(board_key_area);
    yo_board_keys = reinterpret_cast<KeyTable>(board_key_area + size_t{BOARD_SIZE} * PC_COUNT);
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        for (int pc = 0; pc < PC_COUNT; ++pc) {
            if (!pc_has_info(pc)) continue;
            hi_board_keys[sq][pc] = next_key64();
            yo_board_keys[sq][pc] = next_key64();
        }
    }

    // One word before the rows, the rows of codes 0-21 by count, the single keys
    // of codes 33-48, spare words (one of them the zero key of the other codes).
    int max_count[HAND_SIZE];
    size_t words = 1 + 22;
    for (int pc = 0; pc < HAND_SIZE; ++pc) {
        max_count[pc] = phase_template.yo_hand[pc] > 0 ? phase_template.yo_hand[pc] : 0;
        words += static_cast<size_t>(max_count[pc]) + 1;
    }
    std::free(hand_key_area);
    hand_key_area = alloc_keys<uint32_t>(words, "ハッシュ持駒領域");
    uint32_t* w = hand_key_area + 1;
    for (int pc = 0; pc < HAND_SIZE; ++pc) {
        hand_keys[pc] = w;
        for (int n = 0; n <= max_count[pc]; ++n) *w++ = next_random();
    }
    uint32_t empty_hand = 0;
    for (int pc = PC_FU; pc <= PC_F9; ++pc) empty_hand ^= hand_keys[pc][0];
    phase_template.hand_key = empty_hand;
    for (int pc = PC_TO; pc <= PC_P9; ++pc) {
        hand_keys[pc] = w;
        *w++ = next_random();
    }
    for (int pc = HAND_SIZE; pc < PC_TO; ++pc) hand_keys[pc] = w;  // stays 0

    std::free(ply_keys);
    ply_keys = nullptr;
    if (stip_flags & STIP_DEVIL_FAMILY) {
        // As many as the per-ply arrays: with sequential search they are sized for
        // the last move count, not the first.
        size_t plies = size_t{move_limit > seq_last_moves ? move_limit : seq_last_moves} + extra_cook_depth + 30;
        ply_keys = alloc_keys<uint32_t>(plies, "ハッシュ手数領域");
        for (size_t i = 0; i < plies; ++i) ply_keys[i] = next_random();
    }
    if (search_opts & SO_WFS) wfs_key = next_random();
}

void hash_position(PHASE* php) {
    uint32_t hand = 0;
    for (int pc = PC_FU; pc <= PC_F9; ++pc) hand ^= hand_keys[pc][php->hi_hand[pc]];
    uint64_t board = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        uint8_t side = b & BB_NEUTRAL;
        if (side == 0) continue;  // empty, or a Pyramid, Rock or Pit square
        board ^= (side == BB_HI ? hi_board_keys : yo_board_keys)[sq][code_of(b)];
    }
    if (imitator_pc != NO_PIECE && php->imitator_pos < BOARD_SIZE) board ^= yo_board_keys[php->imitator_pos][imitator_pc];
    php->board_key = board;
    php->hand_key = hand;
}

void hash_hi_move(const PHASE* parent, PHASE* child) { hash_move<Side::Hi>(parent, child); }
void hash_yo_move(const PHASE* parent, PHASE* child) { hash_move<Side::Yo>(parent, child); }

void hash_hi_capture_plain(const PHASE* p, PHASE* c, int from, int to) { capture_plain<Side::Hi>(p, c, from, to); }
void hash_hi_capture_andernach(const PHASE* p, PHASE* c, int from, int to) { capture_andernach<Side::Hi>(p, c, from, to); }
void hash_hi_capture_anticirce(const PHASE* p, PHASE* c, int from, int to) { capture_anticirce<Side::Hi>(p, c, from, to); }
void hash_hi_capture_circe(const PHASE* p, PHASE* c, int from, int to) { capture_circe<Side::Hi>(p, c, from, to); }
void hash_hi_capture_messigny(const PHASE* p, PHASE* c, int from, int to) { capture_messigny<Side::Hi>(p, c, from, to); }
void hash_hi_capture_pwc(const PHASE* p, PHASE* c, int from, int to) { capture_pwc<Side::Hi>(p, c, from, to); }
void hash_hi_capture_rifle(const PHASE* p, PHASE* c, int from, int to) { capture_rifle<Side::Hi>(p, c, from, to); }
void hash_yo_capture_plain(const PHASE* p, PHASE* c, int from, int to) { capture_plain<Side::Yo>(p, c, from, to); }
void hash_yo_capture_andernach(const PHASE* p, PHASE* c, int from, int to) { capture_andernach<Side::Yo>(p, c, from, to); }
void hash_yo_capture_anticirce(const PHASE* p, PHASE* c, int from, int to) { capture_anticirce<Side::Yo>(p, c, from, to); }
void hash_yo_capture_circe(const PHASE* p, PHASE* c, int from, int to) { capture_circe<Side::Yo>(p, c, from, to); }
void hash_yo_capture_messigny(const PHASE* p, PHASE* c, int from, int to) { capture_messigny<Side::Yo>(p, c, from, to); }
void hash_yo_capture_pwc(const PHASE* p, PHASE* c, int from, int to) { capture_pwc<Side::Yo>(p, c, from, to); }
void hash_yo_capture_rifle(const PHASE* p, PHASE* c, int from, int to) { capture_rifle<Side::Yo>(p, c, from, to); }

int hash_hi_takeback(const PHASE* moved, PHASE* restored) { return hash_takeback<Side::Hi>(moved, restored); }
int hash_yo_takeback(const PHASE* moved, PHASE* restored) { return hash_takeback<Side::Yo>(moved, restored); }
void hash_hi_retraction(const PHASE* before, PHASE* after) { hash_retraction<Side::Hi>(before, after); }
void hash_yo_retraction(const PHASE* before, PHASE* after) { hash_retraction<Side::Yo>(before, after); }
