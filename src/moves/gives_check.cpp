// Gives-check tests of one piece per movement kind.
#include "moves/gives_check.h"

#include "moves/attack_walk.h"

namespace {

// Stops at the first attacked square holding an enemy royal whose capture
// counts; the result is 1, or -1 when the own royal was flagged before.
template <Side S, bool Cond>
struct CheckSink {
    using T = SideTraits<S>;
    PHASE* php;
    // The square and kind handed on to test_side_move; the piece's code is read from board[s], so
    // the piece must still stand there during the walk.
    int s, k;
    // Stays 0 when the walk ends without a counted attack; chk is then left as it was.
    int result = 0;

    bool hit(int t, const uint8_t*, int, uint8_t, int to, int via) {
        uint8_t b = php->board[t];
        // The side bit is tested first, so the piece record is looked up only for squares that
        // carry an enemy piece.
        if (!(b & T::enemy_bit) || !(PIECE(b & BB_PC).attr & B_PA_ROYAL)) return false;
        // With Cond false this test drops out at compile time. Otherwise a nonzero result from
        // test_side_move means the capture cannot be made, and returning false lets the walk go on
        // to further squares.
        if (Cond && (fcond_flags & FC_CHECK_BY_MOVE) &&
            test_side_move<S>(php, php->board[s] & BB_PC, k, s, to, via) != 0)
            return false;
        // Reads the own royal's bit as it stands on entry, so the own side must be tested before
        // this call for -1 to appear. If that bit is set, the result is -1 and the enemy bit is
        // still added below.
        result = (php->chk & T::checked_bit) ? -1 : 1;
        php->chk |= T::enemy_checked_bit;
        return true;
    }
};

template <Side S, bool Cond, class Walk>
inline int test_with(PHASE* php, int sq, int kind) {
    // A fresh sink per call, so no result carries over from one piece to the next.
    CheckSink<S, Cond> sink{php, sq, kind};
    Walk::template run<S>(php, sq, kind, sink);
    return sink.result;
}

}  // namespace

template <Side S> int test_check_leap(PHASE* php, int sq, int kind) { return test_with<S, false, LeapWalk>(php, sq, kind); }
template <Side S> int test_check_ride(PHASE* php, int sq, int kind) { return test_with<S, false, RideWalk>(php, sq, kind); }
// Differs from the plain leap only while FC_CHECK_BY_MOVE is set; without that flag both give the
// same answer.
template <Side S> int test_check_leap_cond(PHASE* php, int sq, int kind) { return test_with<S, true, LeapWalk>(php, sq, kind); }
template <Side S> int test_check_ride_cond(PHASE* php, int sq, int kind) { return test_with<S, true, RideWalk>(php, sq, kind); }
template <Side S> int test_check_step(PHASE* php, int sq, int kind) { return test_with<S, true, StepWalk>(php, sq, kind); }
template <Side S> int test_check_mao(PHASE* php, int sq, int kind) { return test_with<S, true, MaoWalk>(php, sq, kind); }
template <Side S> int test_check_grasshopper(PHASE* php, int sq, int kind) { return test_with<S, true, GrasshopperWalk>(php, sq, kind); }
template <Side S> int test_check_kangaroo(PHASE* php, int sq, int kind) { return test_with<S, true, KangarooWalk>(php, sq, kind); }
template <Side S> int test_check_dolphin(PHASE* php, int sq, int kind) { return test_with<S, true, DolphinWalk>(php, sq, kind); }
template <Side S> int test_check_locust(PHASE* php, int sq, int kind) { return test_with<S, true, LocustWalk>(php, sq, kind); }
template <Side S> int test_check_pao(PHASE* php, int sq, int kind) { return test_with<S, true, PaoWalk>(php, sq, kind); }
template <Side S> int test_check_bird(PHASE* php, int sq, int kind) { return test_with<S, true, BirdWalk>(php, sq, kind); }
template <Side S> int test_check_equihop(PHASE* php, int sq, int kind) { return test_with<S, true, EquihopWalk>(php, sq, kind); }

int test_check_none(PHASE*, int, int) { return 0; }

// The template bodies are visible only here, so both sides are instantiated for the references in
// the header; a new test needs its own line too.
ZORP_BOTH_SIDES(test_check_leap)
ZORP_BOTH_SIDES(test_check_ride)
ZORP_BOTH_SIDES(test_check_leap_cond)
ZORP_BOTH_SIDES(test_check_ride_cond)
ZORP_BOTH_SIDES(test_check_step)
ZORP_BOTH_SIDES(test_check_mao)
ZORP_BOTH_SIDES(test_check_grasshopper)
ZORP_BOTH_SIDES(test_check_kangaroo)
ZORP_BOTH_SIDES(test_check_dolphin)
ZORP_BOTH_SIDES(test_check_locust)
ZORP_BOTH_SIDES(test_check_pao)
ZORP_BOTH_SIDES(test_check_bird)
ZORP_BOTH_SIDES(test_check_equihop)
