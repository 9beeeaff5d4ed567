// Attacked squares of each movement kind, walked once for the check analysis
// and for the gives-check tests.
//
// A walker visits, for the piece on s moving with the tables of kind k, every
// square it attacks (where it could capture) and hands it to a sink:
//     bool hit(int t, const uint8_t* line, int line_len, uint8_t kind_bit, int to, int via)
// line[0..line_len) are the squares a check from t would run through (marked
// as check line by the analysis), kind_bit is CHK_LEAP or CHK_LINE, to and via
// the to-square and intermediate square of the capturing move. A sink returns
// true to end the walk; the walker then returns true as well.
#pragma once

#include <cstring>

#include "core/dispatch_table.h"
#include "core/side.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

// Crossed by every line: an empty square or a Pit.
inline bool open_square(uint8_t b) { return b == 0 || b == PC_PT; }
// What a hopper may jump over: a piece of either side or a Pyramid.
inline bool hurdle_square(uint8_t b) { return (b & BB_NEUTRAL) != 0 || b == PC_PD; }

// Calls f(square) for every square holding a piece of either side, in board
// order, reading the board eight squares at a time.
template <class F>
[[gnu::always_inline]] inline void for_each_piece_square(const uint8_t* board, F f) {
    constexpr uint64_t side_bits = 0xc0c0c0c0c0c0c0c0ull;
    for (int base = 0; base + 8 <= BOARD_SIZE; base += 8) {
        uint64_t w;
        std::memcpy(&w, board + base, 8);
        for (w &= side_bits; w; w &= w - 1) f(base + (__builtin_ctzll(w) >> 3));
    }
    if (board[BOARD_SIZE - 1] & BB_NEUTRAL) f(BOARD_SIZE - 1);
}

// Every square of the leap list except the piece's own (a null move captures nothing).
struct LeapWalk {
    template <Side S, class Sink>
    static bool run(const PHASE*, int s, int k, Sink& sink) {
        for (const uint8_t* t = side_leap_tbl[SideTraits<S>::index][k][s]; *t != 0xff; ++t)
            if (*t != s && sink.hit(*t, nullptr, 0, CHK_LEAP, *t, NOP)) return true;
        return false;
    }
};

// The last square of each step path whose earlier squares are open.
struct StepWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][k][s]; *r; ++r) {
            const uint8_t* path = *r;
            if (*path == 0xff) continue;
            int j = 0;
            while (path[j + 1] != 0xff && open_square(php->board[path[j]])) ++j;
            if (path[j + 1] != 0xff) continue;
            if (sink.hit(path[j], path, j, CHK_LINE, path[j], NOP)) return true;
        }
        return false;
    }
};

// Through each open leg square, the destinations listed for that leg.
struct MaoWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        constexpr int side = SideTraits<S>::index;
        uint8_t* const* dest = side_extra_tbl[side][k][s];
        for (uint8_t** r = side_ride_tbl[side][k][s]; *r; ++r) {
            const uint8_t* leg = *r;
            if (*leg == 0xff || !open_square(php->board[*leg])) continue;
            for (const uint8_t* d = dest[*leg]; d && *d != 0xff; ++d)
                if (sink.hit(*d, leg, 1, CHK_LINE, *d, NOP)) return true;
        }
        return false;
    }
};

// Riders and roses: the first square of each ray that is not open.
struct RideWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][k][s]; *r; ++r) {
            const uint8_t* ray = *r;
            for (int j = 0; ray[j] != 0xff; ++j) {
                if (open_square(php->board[ray[j]])) continue;
                if (sink.hit(ray[j], ray, j, CHK_LINE, ray[j], NOP)) return true;
                break;
            }
        }
        return false;
    }
};

// Index of the first hurdle at or after j on the ray, or -1 when the ray ends
// or a Rock closes it first.
inline int next_hurdle(const PHASE* php, const uint8_t* ray, int j) {
    for (; ray[j] != 0xff; ++j) {
        uint8_t b = php->board[ray[j]];
        if (open_square(b)) continue;
        return b == PC_RK ? -1 : j;
    }
    return -1;
}

// The square right after the hurdles-th hurdle of each ray (grasshopper 1, kangaroo 2).
template <int Hurdles>
struct HopWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][k][s]; *r; ++r) {
            const uint8_t* ray = *r;
            int h = -1;
            for (int n = 0; n < Hurdles; ++n)
                if ((h = next_hurdle(php, ray, h + 1)) < 0) break;
            if (h < 0 || ray[h + 1] == 0xff) continue;
            if (sink.hit(ray[h + 1], ray, h + 1, CHK_LINE, ray[h + 1], NOP)) return true;
        }
        return false;
    }
};
using GrasshopperWalk = HopWalk<1>;
using KangarooWalk = HopWalk<2>;

struct DolphinWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        return GrasshopperWalk::run<S>(php, s, k, sink) || KangarooWalk::run<S>(php, s, k, sink);
    }
};

// Locust and siren: the first square t of each ray that is not open, captured
// by landing on the next square of the ray, which must exist and be empty.
struct LocustWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][k][s]; *r; ++r) {
            const uint8_t* ray = *r;
            int j = 0;
            while (ray[j] != 0xff && open_square(php->board[ray[j]])) ++j;
            if (ray[j] == 0xff || ray[j + 1] == 0xff || php->board[ray[j + 1]] != 0) continue;
            if (sink.hit(ray[j], ray, j + 2, CHK_LINE, ray[j + 1], ray[j])) return true;
        }
        return false;
    }
};

// Pao, lion hopper, rose lion: beyond the first hurdle, the first square that is not open.
struct PaoWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][k][s]; *r; ++r) {
            const uint8_t* ray = *r;
            int j = next_hurdle(php, ray, 0);
            if (j < 0) continue;
            do ++j;
            while (ray[j] != 0xff && open_square(php->board[ray[j]]));
            if (ray[j] == 0xff) continue;
            if (sink.hit(ray[j], ray, j, CHK_LINE, ray[j], NOP)) return true;
        }
        return false;
    }
};

// Birds: the deflection squares listed for the first hurdle of each ray.
struct BirdWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        constexpr int side = SideTraits<S>::index;
        uint8_t* const* dest = side_extra_tbl[side][k][s];
        for (uint8_t** r = side_ride_tbl[side][k][s]; *r; ++r) {
            const uint8_t* ray = *r;
            int j = next_hurdle(php, ray, 0);
            if (j < 0) continue;
            for (const uint8_t* d = dest[ray[j]]; d && *d != 0xff; ++d)
                if (sink.hit(*d, ray, j, CHK_LINE, *d, NOP)) return true;
        }
        return false;
    }
};

// Equihoppers: every landing whose hurdle (the middle square) holds a piece or
// a Pyramid. The ray list holds the landings, the landings that have path
// squares and then the path squares of each of those; the extra list holds
// the hurdles of the first two lists. The stopping form needs open path squares.
struct EquihopWalk {
    template <Side S, class Sink>
    static bool run(const PHASE* php, int s, int k, Sink& sink) {
        constexpr int side = SideTraits<S>::index;
        uint8_t** rays = side_ride_tbl[side][k][s];
        uint8_t** hurdles = side_extra_tbl[side][k][s];
        const uint8_t* hurdle_with_path = hurdles[1];
        uint8_t** path_of = rays + 2;
        bool stopping = PIECE(k).mk & B_MK_EQUIHOP;
        const uint8_t* hurdle = hurdles[0];
        for (const uint8_t* land = rays[0]; *land != 0xff; ++land, ++hurdle) {
            const uint8_t* path = nullptr;
            if (*hurdle_with_path != 0xff && *hurdle_with_path == *hurdle) {
                path = *path_of++;
                ++hurdle_with_path;
            }
            if (!hurdle_square(php->board[*hurdle])) continue;
            if (path && stopping) {
                int n = 0;
                while (path[n] != 0xff && open_square(php->board[path[n]])) ++n;
                if (path[n] != 0xff) continue;
                if (sink.hit(*land, path, n, CHK_LINE, *land, NOP)) return true;
            } else if (sink.hit(*land, nullptr, 0, CHK_LEAP, *land, NOP)) {
                return true;
            }
        }
        return false;
    }
};

// The move test of the side, asked whether a capturing move can be made.
template <Side S>
inline int test_side_move(PHASE* php, int pc, int kind, int from, int to, int via) {
    if constexpr (S == Side::Hi) return dispatch.op_test_hi_move(php, pc, kind, from, to, via);
    else return dispatch.op_test_yo_move(php, pc, kind, from, to, via);
}

// Explicit instantiation of a side template for both sides.
#define ZORP_BOTH_SIDES(f)                      \
    template decltype(f<Side::Hi>) f<Side::Hi>; \
    template decltype(f<Side::Yo>) f<Side::Yo>;
