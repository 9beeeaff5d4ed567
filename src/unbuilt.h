// Dispatch members that are not built yet. Each is a function of its slot's
// type that ends the run through report_unbuilt if it is ever called; the
// problem set-up refuses a problem that would reach one (find_unbuilt_member).
// When a member gets built, its line leaves this list.
#pragma once

#include "zorp.h"

// (result, name, parameters)
#define UNBUILT_MEMBERS(X)                                      \
    X(int, has_hi_move_leap, (PHASE*, int, int))                \
    X(int, has_hi_move_step, (PHASE*, int, int))                \
    X(int, has_hi_move_mao, (PHASE*, int, int))                 \
    X(int, has_hi_move_ride, (PHASE*, int, int))                \
    X(int, has_hi_move_grasshopper, (PHASE*, int, int))         \
    X(int, has_hi_move_locust, (PHASE*, int, int))              \
    X(int, has_hi_move_kangaroo, (PHASE*, int, int))            \
    X(int, has_hi_move_dolphin, (PHASE*, int, int))             \
    X(int, has_hi_move_bird, (PHASE*, int, int))                \
    X(int, has_hi_move_pao, (PHASE*, int, int))                 \
    X(int, has_hi_move_lionhop, (PHASE*, int, int))             \
    X(int, has_hi_move_equihop, (PHASE*, int, int))             \
    X(int, has_hi_move_siren, (PHASE*, int, int))               \
    X(int, has_yo_move_leap, (PHASE*, int, int))                \
    X(int, has_yo_move_ride, (PHASE*, int, int))                \
    X(int, has_move_none, (PHASE*, int, int))                   \
    X(int, count_hi_mobile, (PHASE*))                           \
    X(int, count_hi_mobile_transform, (PHASE*))                 \
    X(int, analyze_position_orphan, (PHASE*))                   \
    X(int, test_checks_orphan, (PHASE*))                        \
    X(int, analyze_position_tenjiku, (PHASE*))                  \
    X(int, test_checks_tenjiku, (PHASE*))                       \
    X(int, analyze_hi_leap_orphan, (PHASE*, int, int))          \
    X(int, analyze_yo_leap_orphan, (PHASE*, int, int))          \
    X(int, analyze_hi_ride_orphan, (PHASE*, int, int))          \
    X(int, analyze_yo_ride_orphan, (PHASE*, int, int))          \
    X(int, test_hi_check_leap_orphan, (PHASE*, int, int))       \
    X(int, test_yo_check_leap_orphan, (PHASE*, int, int))       \
    X(int, test_hi_check_ride_orphan, (PHASE*, int, int))       \
    X(int, test_yo_check_ride_orphan, (PHASE*, int, int))       \
    X(void, gen_hi_retractions, (NODE*, PHASE*))                \
    X(void, gen_yo_retractions, (NODE*, PHASE*))                \
    X(void, gen_hi_retractions_abstinent, (NODE*, PHASE*))      \
    X(void, gen_yo_retractions_abstinent, (NODE*, PHASE*))      \
    X(void, gen_hi_retractions_greedy, (NODE*, PHASE*))         \
    X(void, gen_yo_retractions_greedy, (NODE*, PHASE*))         \
    X(int, gen_hi_retractions_leap, (NODE*, PHASE*, MOVE*))     \
    X(int, gen_yo_retractions_leap, (NODE*, PHASE*, MOVE*))     \
    X(int, gen_hi_retractions_ride, (NODE*, PHASE*, MOVE*))     \
    X(int, gen_yo_retractions_ride, (NODE*, PHASE*, MOVE*))     \
    X(int, gen_hi_retractions_bird, (NODE*, PHASE*, MOVE*))     \
    X(int, gen_yo_retractions_bird, (NODE*, PHASE*, MOVE*))     \
    X(void, gen_hi_moves_tenjiku, (NODE*, PHASE*))              \
    X(void, gen_yo_moves_tenjiku, (NODE*, PHASE*))              \
    X(void, gen_hi_moves_orphan, (NODE*, PHASE*))               \
    X(void, gen_yo_moves_orphan, (NODE*, PHASE*))               \
    X(void, gen_hi_moves_messigny, (NODE*, PHASE*))             \
    X(void, gen_yo_moves_messigny, (NODE*, PHASE*))             \
    X(void, gen_hi_moves_takemake, (NODE*, PHASE*))             \
    X(void, gen_yo_moves_takemake, (NODE*, PHASE*))             \
    X(void, gen_hi_moves_allin, (NODE*, PHASE*))                \
    X(void, gen_yo_moves_allin, (NODE*, PHASE*))

#define UNBUILT_DECLARE(result, name, params) result name params;
UNBUILT_MEMBERS(UNBUILT_DECLARE)
#undef UNBUILT_DECLARE

// Any function pointer, for comparing slot contents with the members.
using AnyFn = void (*)();
template <typename F>
AnyFn any_fn(F* f) {
    return reinterpret_cast<AnyFn>(f);
}

// The name of an unbuilt member, or null for anything else (null included).
const char* unbuilt_member_name(AnyFn f);
