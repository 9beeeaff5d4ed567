// Check analysis of one piece per movement kind.
#include "moves/kind_analysis.h"

#include "moves/attack_walk.h"

namespace {

// Records what one attacked square means for the piece on s (board code c,
// moving with kind k). Plain: checks only. Board conditions: a check counts
// only if the capture can be made when checks need a move; a same-code enemy
// is paralysed (Madrasi) or makes the position illegal (Isardam); a friendly
// piece is guarded (Lortap, Patrol).
template <Side S, bool Cond>
struct AnalyzeSink {
    using T = SideTraits<S>;
    PHASE* php;
    int s, c, k;

    AnalyzeSink(PHASE* p, int sq, int kind) : php(p), s(sq), c(p->board[sq] & BB_PC), k(kind) {}

    void record_check(const uint8_t* line, int n, uint8_t kind_bit) {
        php->chk |= T::enemy_checked_bit | kind_bit;
        for (int i = 0; i < n; ++i) php->sq_flags[line[i]] |= T::check_line_bit;
        if constexpr (Cond) {
            if (scond_flags & (SC_TAIMEN | SC_HAIMEN | SC_NEKONEKOSEN)) mark_power_source<S>(php, s);
            if (fcond_flags & FC_MADRASI_FAMILY) {
                // The lists hold MAX_CHECK_POS squares; a further checker adds no
                // square a drop could need, as every paralysing drop must also
                // observe the checkers already listed.
                int& idx = side_check_pos_idx[T::index];
                if (idx < MAX_CHECK_POS) side_check_pos[T::index][idx++] = static_cast<uint8_t>(s);
            }
        }
    }

    bool hit(int t, const uint8_t* line, int n, uint8_t kind_bit, int to, int via) {
        uint8_t b = php->board[t];
        if (b & T::enemy_bit) {
            int pc = b & BB_PC;
            bool royal = PIECE(pc).attr & B_PA_ROYAL;
            if constexpr (!Cond) {
                if (royal) record_check(line, n, kind_bit);
            } else {
                if (royal && (!(fcond_flags & FC_CHECK_BY_MOVE) || test_side_move<S>(php, c, k, s, to, via) == 0))
                    record_check(line, n, kind_bit);
                if ((fcond_flags & (FC_MADRASI_FAMILY | FC_ISARDAM_FAMILY)) && pc == c) {
                    if (fcond_flags & FC_MADRASI_FAMILY) {
                        if (!royal || (fcond_flags & FC_K_MADRASI)) php->sq_flags[t] |= SQ_PARALYSED;
                    } else if (!royal || (fcond_flags & FC_ISARDAM_K)) {
                        php->phase_flags |= PF_ILLEGAL;
                        return true;
                    }
                }
            }
        } else if (Cond && (b & T::own_bit) && (fcond_flags & FC_LORTAP_FAMILY)) {
            php->sq_flags[t] |= SQ_GUARDED;
        }
        return false;
    }
};

template <Side S, bool Cond, class Walk>
inline int analyze_with(PHASE* php, int sq, int kind) {
    AnalyzeSink<S, Cond> sink(php, sq, kind);
    Walk::template run<S>(php, sq, kind, sink);
    return 0;
}

}  // namespace

template <Side S> int analyze_leap(PHASE* php, int sq, int kind) { return analyze_with<S, false, LeapWalk>(php, sq, kind); }
template <Side S> int analyze_ride(PHASE* php, int sq, int kind) { return analyze_with<S, false, RideWalk>(php, sq, kind); }
template <Side S> int analyze_leap_cond(PHASE* php, int sq, int kind) { return analyze_with<S, true, LeapWalk>(php, sq, kind); }
template <Side S> int analyze_ride_cond(PHASE* php, int sq, int kind) { return analyze_with<S, true, RideWalk>(php, sq, kind); }
template <Side S> int analyze_step(PHASE* php, int sq, int kind) { return analyze_with<S, true, StepWalk>(php, sq, kind); }
template <Side S> int analyze_mao(PHASE* php, int sq, int kind) { return analyze_with<S, true, MaoWalk>(php, sq, kind); }
template <Side S> int analyze_grasshopper(PHASE* php, int sq, int kind) { return analyze_with<S, true, GrasshopperWalk>(php, sq, kind); }
template <Side S> int analyze_kangaroo(PHASE* php, int sq, int kind) { return analyze_with<S, true, KangarooWalk>(php, sq, kind); }
template <Side S> int analyze_dolphin(PHASE* php, int sq, int kind) { return analyze_with<S, true, DolphinWalk>(php, sq, kind); }
template <Side S> int analyze_locust(PHASE* php, int sq, int kind) { return analyze_with<S, true, LocustWalk>(php, sq, kind); }
template <Side S> int analyze_pao(PHASE* php, int sq, int kind) { return analyze_with<S, true, PaoWalk>(php, sq, kind); }
template <Side S> int analyze_bird(PHASE* php, int sq, int kind) { return analyze_with<S, true, BirdWalk>(php, sq, kind); }
template <Side S> int analyze_equihop(PHASE* php, int sq, int kind) { return analyze_with<S, true, EquihopWalk>(php, sq, kind); }

int analyze_none(PHASE*, int, int) { return 0; }

template <Side S>
void mark_power_source(PHASE* php, int sq) {
    constexpr uint8_t mark = S == Side::Hi ? SQ_HI_MARK : SQ_YO_MARK;
    auto on_file = [](int q, int d) { int r = q % 9 + d; return r >= 0 && r <= 8; };
    switch (scond_flags & (SC_TAIMEN | SC_HAIMEN | SC_NEKONEKOSEN)) {
        case SC_TAIMEN:
        case SC_HAIMEN: {
            // The lender: in front of the checker under 対面, behind it under 背面.
            int d = (scond_flags & SC_TAIMEN) ? SideTraits<S>::forward : -SideTraits<S>::forward;
            if (on_file(sq, d)) php->sq_flags[sq + d] |= mark;
            break;
        }
        case SC_NEKONEKOSEN:
            // The two squares that bound the occupied squares (pieces and square
            // objects) round the checker on its file: a piece placed on either
            // changes the run that gives the checker its power.
            for (int d = -1; d <= 1; d += 2) {
                int q = sq;
                while (on_file(q, d) && php->board[q + d] != 0) q += d;
                if (on_file(q, d)) php->sq_flags[q + d] |= mark;
            }
            break;
        default:
            break;
    }
}

ZORP_BOTH_SIDES(analyze_leap)
ZORP_BOTH_SIDES(analyze_ride)
ZORP_BOTH_SIDES(analyze_leap_cond)
ZORP_BOTH_SIDES(analyze_ride_cond)
ZORP_BOTH_SIDES(analyze_step)
ZORP_BOTH_SIDES(analyze_mao)
ZORP_BOTH_SIDES(analyze_grasshopper)
ZORP_BOTH_SIDES(analyze_kangaroo)
ZORP_BOTH_SIDES(analyze_dolphin)
ZORP_BOTH_SIDES(analyze_locust)
ZORP_BOTH_SIDES(analyze_pao)
ZORP_BOTH_SIDES(analyze_bird)
ZORP_BOTH_SIDES(analyze_equihop)
ZORP_BOTH_SIDES(mark_power_source)
