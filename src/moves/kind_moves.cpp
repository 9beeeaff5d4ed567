// Per-kind move generators of both sides.
#include "moves/kind_moves.h"

#include "core/dispatch_table.h"
#include "core/program.h"
#include "moves/lion_moves.h"
#include "problem/move_tables.h"

namespace {

constexpr uint8_t END = 0xff;

// Square classes of a board byte.
inline bool is_open(uint8_t b) { return b == 0 || b == PC_PT; }           // a path crosses it
inline bool is_hurdle(uint8_t b) { return (b & BB_NEUTRAL) || b == PC_PD; }  // a hopper jumps it

template <Side S>
inline bool is_enemy(uint8_t b) {
    return b & SideTraits<S>::enemy_bit;
}

// Empty or enemy: a square a move may end on.
template <Side S>
inline bool is_landing(uint8_t b) {
    return b == 0 || is_enemy<S>(b);
}

template <Side S>
inline void pass(NODE* ndp, PHASE* php, MOVE* mv, int to) {
    mv->to = static_cast<uint8_t>(to);
    if constexpr (S == Side::Hi)
        dispatch.op_add_hi_move(ndp, php, mv);
    else
        dispatch.op_add_yo_move(ndp, php, mv);
}

template <Side S>
inline uint8_t** rays_of(const MOVE* mv) {
    return side_ride_tbl[SideTraits<S>::index][mv->eff_pc][mv->from];
}

template <Side S>
inline uint8_t** extra_of(const MOVE* mv) {
    return side_extra_tbl[SideTraits<S>::index][mv->eff_pc][mv->from];
}

template <Side S>
inline const uint8_t* leaps_of(int pc, int sq) {
    return side_leap_tbl[SideTraits<S>::index][pc][sq];
}

// Targets already passed on in one call.
struct TargetSet {
    static constexpr int SIZE = 32;
    uint8_t sq[SIZE];
    int k = 0;

    // True when t is new (and now entered).
    bool enter(int t) {
        for (int i = 0; i < k; ++i)
            if (sq[i] == t) return false;
        if (k >= SIZE) assertion_failed("escape", __LINE__, "k < 32");
        sq[k++] = static_cast<uint8_t>(t);
        return true;
    }
};

// Skips empty squares and Pits; returns the first other square or the end.
inline const uint8_t* skip_open(const uint8_t* q, const uint8_t* board) {
    while (*q != END && is_open(board[*q])) ++q;
    return q;
}

// The square behind the first hurdle of a ray, or nullptr when the ray has no
// hurdle (a Rock or the board edge ends it first).
inline const uint8_t* beyond_hurdle(const uint8_t* q, const uint8_t* board) {
    q = skip_open(q, board);
    if (*q == END || !is_hurdle(board[*q])) return nullptr;
    return q + 1;
}

// Passes the empty squares of a ray from q, crossing Pits; returns the first
// occupied square or the end.
template <Side S>
const uint8_t* pass_open(NODE* ndp, PHASE* php, MOVE* mv, const uint8_t* q) {
    for (; *q != END; ++q) {
        uint8_t b = php->board[*q];
        if (b == 0)
            pass<S>(ndp, php, mv, *q);
        else if (b != PC_PT)
            break;
    }
    return q;
}

// A ride beyond q: empty squares passed, Pits crossed, the first occupied square
// ends it and is passed when it is an enemy.
template <Side S>
void ride_from(NODE* ndp, PHASE* php, MOVE* mv, const uint8_t* q, TargetSet* seen) {
    for (; *q != END; ++q) {
        uint8_t b = php->board[*q];
        if (b == PC_PT) continue;
        if (b == 0 || is_enemy<S>(b)) {
            if (!seen || seen->enter(*q)) pass<S>(ndp, php, mv, *q);
        }
        if (b != 0) return;
    }
}

// The capture of a locust-type piece at the first occupied square q of a ray:
// an enemy there with an empty square right behind it.
template <Side S>
void locust_capture(NODE* ndp, PHASE* php, MOVE* mv, const uint8_t* q) {
    if (*q == END || !is_enemy<S>(php->board[*q]) || (php->phase_flags & PF_NO_CAPTURE)) return;
    if (q[1] == END || php->board[q[1]] != 0) return;
    mv->via = *q;
    pass<S>(ndp, php, mv, q[1]);
    mv->via = NOP;
}

template <Side S>
void gen_grasshopper_part(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = beyond_hurdle(*r, php->board);
        if (q && *q != END && is_landing<S>(php->board[*q])) pass<S>(ndp, php, mv, *q);
    }
}

template <Side S>
void gen_kangaroo_part(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = beyond_hurdle(*r, php->board);
        if (q) q = beyond_hurdle(q, php->board);
        if (q && *q != END && is_landing<S>(php->board[*q])) pass<S>(ndp, php, mv, *q);
    }
}

}  // namespace

int gen_moves_none(NODE*, PHASE*, MOVE*) { return 0; }

template <Side S>
int gen_kind_leap(NODE* ndp, PHASE* php, MOVE* mv) {
    for (const uint8_t* t = leaps_of<S>(mv->eff_pc, mv->from); *t != END; ++t)
        if (is_landing<S>(php->board[*t]) || *t == mv->from) pass<S>(ndp, php, mv, *t);
    return 0;
}

template <Side S>
int gen_kind_step(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = *r;
        if (*q == END) continue;
        while (q[1] != END && is_open(php->board[*q])) ++q;
        if (q[1] == END && is_landing<S>(php->board[*q])) pass<S>(ndp, php, mv, *q);
    }
    return 0;
}

template <Side S>
int gen_kind_mao(NODE* ndp, PHASE* php, MOVE* mv) {
    uint8_t** beyond = extra_of<S>(mv);
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        int leg = (*r)[0];
        if (leg == END || !is_open(php->board[leg]) || !beyond[leg]) continue;
        for (const uint8_t* d = beyond[leg]; *d != END; ++d)
            if (is_landing<S>(php->board[*d])) pass<S>(ndp, php, mv, *d);
    }
    return 0;
}

template <Side S>
int gen_kind_ride(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) ride_from<S>(ndp, php, mv, *r, nullptr);
    return 0;
}

// Several circle paths reach one square; it is passed on the first.
template <Side S>
int gen_kind_rose(NODE* ndp, PHASE* php, MOVE* mv) {
    TargetSet seen;
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) ride_from<S>(ndp, php, mv, *r, &seen);
    return 0;
}

template <Side S>
int gen_kind_grasshopper(NODE* ndp, PHASE* php, MOVE* mv) {
    gen_grasshopper_part<S>(ndp, php, mv);
    return 0;
}

template <Side S>
int gen_kind_kangaroo(NODE* ndp, PHASE* php, MOVE* mv) {
    gen_kangaroo_part<S>(ndp, php, mv);
    return 0;
}

template <Side S>
int gen_kind_dolphin(NODE* ndp, PHASE* php, MOVE* mv) {
    gen_grasshopper_part<S>(ndp, php, mv);
    gen_kangaroo_part<S>(ndp, php, mv);
    return 0;
}

// Lion-hopper and rose lion: every square beyond the first hurdle up to the
// first occupied one. The rose lion's circle paths meet, so its targets go
// through a distinct-target set as the rose's do.
template <Side S>
int gen_kind_lionhop(NODE* ndp, PHASE* php, MOVE* mv) {
    TargetSet seen;
    TargetSet* once = (PIECE(mv->eff_pc).mk & B_MK_ROSELION) ? &seen : nullptr;
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = beyond_hurdle(*r, php->board);
        if (q) ride_from<S>(ndp, php, mv, q, once);
    }
    return 0;
}

template <Side S>
int gen_kind_pao(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = pass_open<S>(ndp, php, mv, *r);
        if (*q == END || !is_hurdle(php->board[*q])) continue;
        q = skip_open(q + 1, php->board);
        if (*q != END && is_enemy<S>(php->board[*q])) pass<S>(ndp, php, mv, *q);
    }
    return 0;
}

template <Side S>
int gen_kind_locust(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) locust_capture<S>(ndp, php, mv, skip_open(*r, php->board));
    return 0;
}

template <Side S>
int gen_kind_siren(NODE* ndp, PHASE* php, MOVE* mv) {
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = pass_open<S>(ndp, php, mv, *r);
        locust_capture<S>(ndp, php, mv, q);
    }
    return 0;
}

// Ray 0 lists every landing with the hurdles of extra ray 0 alongside; ray 1
// lists the landings that have squares between, in the same order, and ray
// 2 + j the squares between for the j-th of them.
template <Side S>
int gen_kind_equihop(NODE* ndp, PHASE* php, MOVE* mv) {
    uint8_t** rays = rays_of<S>(mv);
    const uint8_t* land = rays[0];
    const uint8_t* mid = extra_of<S>(mv)[0];
    const uint8_t* lined = rays[1];
    bool stopping = PIECE(mv->eff_pc).mk & B_MK_EQUIHOP;
    int j = 0;
    for (int k = 0; land[k] != END; ++k) {
        const uint8_t* between = nullptr;
        if (lined[j] != END && lined[j] == land[k]) between = rays[2 + j++];
        if (!is_hurdle(php->board[mid[k]]) || !is_landing<S>(php->board[land[k]])) continue;
        if (stopping && between && *skip_open(between, php->board) != END) continue;
        pass<S>(ndp, php, mv, land[k]);
    }
    return 0;
}

template <Side S>
int gen_kind_bird(NODE* ndp, PHASE* php, MOVE* mv) {
    TargetSet seen;
    uint8_t** deflect = extra_of<S>(mv);
    for (uint8_t** r = rays_of<S>(mv); *r; ++r) {
        const uint8_t* q = skip_open(*r, php->board);
        if (*q == END || !is_hurdle(php->board[*q])) continue;
        const uint8_t* d = deflect[*q];
        if (!d || d[0] == END) continue;
        if ((d[0] == mv->from || is_landing<S>(php->board[d[0]])) && seen.enter(d[0]))
            pass<S>(ndp, php, mv, d[0]);
        if (d[1] != END && d[1] != mv->from && is_landing<S>(php->board[d[1]]) && seen.enter(d[1]))
            pass<S>(ndp, php, mv, d[1]);
    }
    return 0;
}

// The lion kinds (see for_each_lion_move).
template <Side S>
int gen_kind_lion(NODE* ndp, PHASE* php, MOVE* mv) {
    for_each_lion_move<S>(php, mv->pc, mv->eff_pc, mv->from, [&](int to, int via) {
        mv->via = static_cast<uint8_t>(via);
        pass<S>(ndp, php, mv, to);
        return false;
    });
    mv->via = NOP;
    return 0;
}

#define ZORP_GEN_KIND(name)                                          \
    template int name<Side::Hi>(NODE* ndp, PHASE* php, MOVE* mv); \
    template int name<Side::Yo>(NODE* ndp, PHASE* php, MOVE* mv);
ZORP_GEN_KIND(gen_kind_leap)
ZORP_GEN_KIND(gen_kind_lion)
ZORP_GEN_KIND(gen_kind_step)
ZORP_GEN_KIND(gen_kind_mao)
ZORP_GEN_KIND(gen_kind_ride)
ZORP_GEN_KIND(gen_kind_rose)
ZORP_GEN_KIND(gen_kind_grasshopper)
ZORP_GEN_KIND(gen_kind_locust)
ZORP_GEN_KIND(gen_kind_kangaroo)
ZORP_GEN_KIND(gen_kind_dolphin)
ZORP_GEN_KIND(gen_kind_bird)
ZORP_GEN_KIND(gen_kind_pao)
ZORP_GEN_KIND(gen_kind_lionhop)
ZORP_GEN_KIND(gen_kind_equihop)
ZORP_GEN_KIND(gen_kind_siren)
#undef ZORP_GEN_KIND
