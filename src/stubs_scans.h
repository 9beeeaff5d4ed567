// TEMPORARY: declarations of other modules that the scans, trials and replay
// use, until those modules are merged (make-move chains and placement rules,
// position analysis and its per-ply lists, the generators' non-check switch,
// the royal counts, the search's repetition and drop-mate tests). Deleted at
// the merge; the names and meanings are the owners'.
#pragma once

#include "side.h"
#include "zorp.h"

// ---- make-move chains (makemove.h) ----
extern uint64_t trial_move_count;
extern uint64_t made_move_count;
template <Side S> int make_trial(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int make_move(PHASE* parent, MOVE* mv, PHASE* child);
inline constexpr auto& make_hi_trial = make_trial<Side::Hi>;
inline constexpr auto& make_yo_trial = make_trial<Side::Yo>;
inline constexpr auto& make_hi_move = make_move<Side::Hi>;
inline constexpr auto& make_yo_move = make_move<Side::Yo>;

// ---- placement rules (place.h) ----
constexpr uint32_t PLACEMENT_ATTRS = B_PA_DEAD_SQ | B_PA_NO_TWO | B_PA_NO_THREE;
// One piece of code pc with side bits `bits` placed on target, the piece on
// `excluded` not counted: 0 allowed, nonzero refused.
template <Side S> int test_placement(const PHASE* php, int pc, uint8_t bits, int excluded, int target);
// The piece a retraction restores on to (cap), of the other side: 0 allowed.
template <Side S> int test_retraction_placement(const PHASE* php, const MOVE* mv);
inline constexpr auto& test_hi_placement = test_placement<Side::Hi>;
inline constexpr auto& test_yo_placement = test_placement<Side::Yo>;
inline constexpr auto& test_hi_retraction_placement = test_retraction_placement<Side::Hi>;
inline constexpr auto& test_yo_retraction_placement = test_retraction_placement<Side::Yo>;

// ---- position analysis (analyze.h) ----
// Plain members: check bits (test_checks) and the whole analysis (analyze_position).
int test_checks(PHASE* php);
int analyze_position(PHASE* php);
int analyze_pieces(PHASE* php);

constexpr int MAX_ATTACK_PC = 10;
struct ATTACK_ENTRY {
    uint8_t pos;                 // square, NOP for an entry not in use
    int8_t n_pcs;
    uint8_t pcs[MAX_ATTACK_PC];  // borrowed codes, 0xff after the last
};
static_assert(sizeof(ATTACK_ENTRY) == 12);
// Per ply (position depth): a block of entries ended by pos NOP.
extern ATTACK_ENTRY** hi_orphan;
extern ATTACK_ENTRY** yo_orphan;
extern ATTACK_ENTRY** hi_friend;
extern ATTACK_ENTRY** yo_friend;
// Per ply: the codes checking the side's royal, 0xff-terminated.
extern uint8_t (*hi_tenjiku_powers)[10];
extern uint8_t (*yo_tenjiku_powers)[10];

// ---- generators ----
extern uint8_t non_check_flag;  // 0xff while attacker moves need not give check

// ---- problem set-up (arrange.h) ----
void count_royals(const PHASE* php);
void count_board_royals(const PHASE* php);

// ---- search support (dfpns_sub.h) ----
int is_hi_perpetual_check(const PHASE* php);
int is_yo_perpetual_check(const PHASE* php);
// 1 when the drop may be played (legal and not a forbidden drop mate), else 0.
int test_hi_drop_mate(PHASE* parent, MOVE* mv);
int test_yo_drop_mate(PHASE* parent, MOVE* mv);
