// Mobility: has-move roles per movement kind and the mobility counts.
#include "moves/mobility.h"

#include "core/dispatch_table.h"
#include "moves/attack_walk.h"

namespace {

constexpr uint8_t END = 0xff;

// Offers the moves of the piece on one square to the side's trial sink.
// Also the sink of the attack walks: a walked square is a candidate when it
// is empty or holds an enemy piece (Capture: when the jumped square holds one).
template <Side S, bool Capture = false>
struct Trial {
    PHASE* php;
    TryOp sink;
    uint8_t pc, eff_pc, from;

    // The piece on s moving as kind k (its effective code).
    Trial(PHASE* p, int s, int k)
        : php(p),
          sink(S == Side::Hi ? dispatch.op_try_hi_move : dispatch.op_try_yo_move),
          pc(static_cast<uint8_t>(p->board[s] & BB_PC)),
          eff_pc(static_cast<uint8_t>(k)),
          from(static_cast<uint8_t>(s)) {}

    bool legal(int to, int via = NOP) {
        MOVE mv = empty_move;
        mv.pc = pc;
        mv.eff_pc = eff_pc;
        mv.from = from;
        mv.to = static_cast<uint8_t>(to);
        mv.via = static_cast<uint8_t>(via);
        return sink(php, &mv) == 0;
    }
    bool enemy(int t) const { return php->board[t] & SideTraits<S>::enemy_bit; }
    bool landing(int t) const { return php->board[t] == 0 || enemy(t); }
    bool to_landing(int t) { return landing(t) && legal(t); }

    bool hit(int t, const uint8_t*, int, uint8_t, int to, int via) {
        if constexpr (Capture) return enemy(t) && legal(to, via);
        else return to_landing(t);
    }
};

template <Side S, class Walk, bool Capture = false>
inline int walk_trials(PHASE* php, int s, int k) {
    Trial<S, Capture> trial(php, s, k);
    return Walk::template run<S>(php, s, k, trial) ? 1 : 0;
}

template <Side S>
inline uint8_t** rays_of(int k, int s) {
    return side_ride_tbl[SideTraits<S>::index][k][s];
}

// The locust capture at ray[j]: an enemy piece with an empty square behind it.
template <Side S>
inline bool locust_capture(Trial<S>& trial, const uint8_t* ray, int j) {
    return trial.enemy(ray[j]) && ray[j + 1] != END && trial.php->board[ray[j + 1]] == 0 &&
           trial.legal(ray[j + 1], ray[j]);
}

// The squares of ray from j on: each empty one (Pits crossed) is tried, then
// the first other one if it is an enemy (Locust: as a locust capture); 1 at
// the first legal move.
template <Side S, bool Locust = false>
inline int ride_tries(Trial<S>& trial, const uint8_t* ray, int j) {
    for (; ray[j] != END; ++j) {
        uint8_t b = trial.php->board[ray[j]];
        if (b == PC_PT) continue;
        if (b == 0) {
            if (trial.legal(ray[j])) return 1;
            continue;
        }
        if constexpr (Locust) return locust_capture<S>(trial, ray, j) ? 1 : 0;
        else return trial.enemy(ray[j]) && trial.legal(ray[j]) ? 1 : 0;
    }
    return 0;
}

}  // namespace

template <Side S> int has_move_leap(PHASE* php, int sq, int kind) { return walk_trials<S, LeapWalk>(php, sq, kind); }
template <Side S> int has_move_step(PHASE* php, int sq, int kind) { return walk_trials<S, StepWalk>(php, sq, kind); }
template <Side S> int has_move_mao(PHASE* php, int sq, int kind) { return walk_trials<S, MaoWalk>(php, sq, kind); }
template <Side S> int has_move_grasshopper(PHASE* php, int sq, int kind) { return walk_trials<S, GrasshopperWalk>(php, sq, kind); }
template <Side S> int has_move_kangaroo(PHASE* php, int sq, int kind) { return walk_trials<S, KangarooWalk>(php, sq, kind); }
template <Side S> int has_move_dolphin(PHASE* php, int sq, int kind) { return walk_trials<S, DolphinWalk>(php, sq, kind); }
template <Side S> int has_move_locust(PHASE* php, int sq, int kind) { return walk_trials<S, LocustWalk, true>(php, sq, kind); }
template <Side S> int has_move_equihop(PHASE* php, int sq, int kind) { return walk_trials<S, EquihopWalk>(php, sq, kind); }

// Every empty square of each ray (Pits crossed), then the first other one if it is an enemy.
template <Side S>
int has_move_ride(PHASE* php, int sq, int kind) {
    Trial<S> trial(php, sq, kind);
    for (uint8_t** r = rays_of<S>(kind, sq); *r; ++r)
        if (ride_tries<S>(trial, *r, 0)) return 1;
    return 0;
}

// The empty squares of each ray as a rider, then the locust capture.
template <Side S>
int has_move_siren(PHASE* php, int sq, int kind) {
    Trial<S> trial(php, sq, kind);
    for (uint8_t** r = rays_of<S>(kind, sq); *r; ++r)
        if (ride_tries<S, true>(trial, *r, 0)) return 1;
    return 0;
}

// The empty squares before the first hurdle, then a capture of the first
// piece beyond it. A Rock ends the ray.
template <Side S>
int has_move_pao(PHASE* php, int sq, int kind) {
    Trial<S> trial(php, sq, kind);
    for (uint8_t** r = rays_of<S>(kind, sq); *r; ++r) {
        const uint8_t* ray = *r;
        int j = 0;
        for (; ray[j] != END; ++j) {
            uint8_t b = php->board[ray[j]];
            if (b == PC_PT) continue;
            if (b != 0) break;
            if (trial.legal(ray[j])) return 1;
        }
        if (ray[j] == END || !hurdle_square(php->board[ray[j]])) continue;
        do ++j;
        while (ray[j] != END && open_square(php->board[ray[j]]));
        if (ray[j] != END && trial.enemy(ray[j]) && trial.legal(ray[j])) return 1;
    }
    return 0;
}

// Beyond the first hurdle: every empty square (Pits crossed) and the first
// other square if it is an enemy.
template <Side S>
int has_move_lionhop(PHASE* php, int sq, int kind) {
    Trial<S> trial(php, sq, kind);
    for (uint8_t** r = rays_of<S>(kind, sq); *r; ++r) {
        const uint8_t* ray = *r;
        const int j = next_hurdle(php, ray, 0);
        if (j < 0) continue;
        if (ride_tries<S>(trial, ray, j + 1)) return 1;
    }
    return 0;
}

// The landings listed for the first hurdle of each ray; the first of them may
// be the bird's own square.
template <Side S>
int has_move_bird(PHASE* php, int sq, int kind) {
    Trial<S> trial(php, sq, kind);
    uint8_t* const* dest = side_extra_tbl[SideTraits<S>::index][kind][sq];
    for (uint8_t** r = rays_of<S>(kind, sq); *r; ++r) {
        int j = next_hurdle(php, *r, 0);
        if (j < 0) continue;
        const uint8_t* d = dest[(*r)[j]];
        if (!d || d[0] == END) continue;
        if ((d[0] == sq || trial.landing(d[0])) && trial.legal(d[0])) return 1;
        if (d[1] != END && trial.to_landing(d[1])) return 1;
    }
    return 0;
}

int has_move_none(PHASE*, int, int) { return 0; }

namespace {

template <Side S>
inline int piece_has_move(PHASE* php, int s, int k) {
    const PIECE_INFO& pi = PIECE(k);
    if constexpr (S == Side::Hi) return pi.has_hi_move_leaper(php, s, k) || pi.has_hi_move_rider(php, s, k);
    else return pi.has_yo_move_leaper(php, s, k) || pi.has_yo_move_rider(php, s, k);
}

// Pieces of side S (neutral pieces included) with a legal move, plus its hand.
// Mapped: by the codes of the power map, else by the board codes.
template <Side S, bool Mapped>
int count_mobile(PHASE* php) {
    int sum = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & SideTraits<S>::own_bit)) continue;
        int k;
        if constexpr (Mapped) {
            k = php->eff_board[s] & BB_PC;
        } else {
            php->eff_board[s] &= BB_PC;
            k = b & BB_PC;
        }
        if (piece_has_move<S>(php, s, k)) ++sum;
    }
    const int16_t* hand = SideTraits<S>::hand(php);
    for (const uint8_t* c = hand_pcs; *c != END; ++c) sum += hand[*c];
    return sum;
}

}  // namespace

int count_hi_mobile(PHASE* php) { return count_mobile<Side::Hi, false>(php); }

int count_hi_mobile_transform(PHASE* php) {
    dispatch.op_set_power_map(php);
    return count_mobile<Side::Hi, true>(php);
}

int count_yo_mobile(PHASE* php) { return count_mobile<Side::Yo, false>(php); }

#define HI_ONLY(f) template decltype(f<Side::Hi>) f<Side::Hi>;
HI_ONLY(has_move_step)
HI_ONLY(has_move_mao)
HI_ONLY(has_move_grasshopper)
HI_ONLY(has_move_kangaroo)
HI_ONLY(has_move_dolphin)
HI_ONLY(has_move_locust)
HI_ONLY(has_move_siren)
HI_ONLY(has_move_pao)
HI_ONLY(has_move_lionhop)
HI_ONLY(has_move_bird)
HI_ONLY(has_move_equihop)
#undef HI_ONLY
ZORP_BOTH_SIDES(has_move_leap)
ZORP_BOTH_SIDES(has_move_ride)
