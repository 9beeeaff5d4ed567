// TEMPORARY: declarations of the modules the problem set-up and the dispatch
// set-up use that are built on other branches right now (problem reader,
// searches, make-move, analysis, generators, scans, notation). Names and meanings
// are the owners'. Deleted, with stubs_setup.cpp, when those branches are merged.
#pragma once

#include <cstdint>

#include "side.h"
#include "zorp.h"

// ---- problem reader ----
extern PHASE work_phase;

// ---- searches: in-sequence and escape tables ----
// count zero-filled entries threaded in address order through next; the index of
// the first, 0 when the area cannot grow.
uint32_t alloc_hash_pos_block(uint32_t count);
// Callers may pass a full 32-bit bucket number; the definition reduces it to the table's range of
// 0 to 4095.
void add_hi_sph(const PHASE* php, uint32_t bucket);
// Marks go into yo_sph alone, so a position marked for one side does not show up as marked for the
// other.
void add_yo_sph(const PHASE* php, uint32_t bucket);
// The size is a power of two, which lets a mask with 4095 replace a division. If the size changes,
// the masks in add_hi_sph and add_yo_sph must change with it.
extern uint32_t hi_sph[4096];  // positions reached by attacker moves on the line
extern uint32_t yo_sph[4096];
// Both bucket pointers start out null and must be pointed at storage before anything indexes
// through them.
extern uint32_t* mhe_buckets;
extern uint32_t* mye_buckets;
// Both start at 0, a value that alloc_hash_pos_block reserves for failure and does not use for its
// first block, which begins at index 1.
extern uint32_t mhe_free, mye_free;
// Valid indexes run from 0 to 256, one more than a byte can hold, so a uint8_t index would not
// reach the last entry.
extern uint32_t mhe_ref_hist[257];
extern uint32_t mye_ref_hist[257];

// ---- generators ----
extern uint8_t child_analysis_flag;  // 0xff around the analysis of a new child

// ---- notation: op_format_rebirth members ----
void format_rebirth_circe(const PHASE* php, char* buf);
// The rebirth formatters share one signature, so a single function pointer type can hold whichever
// one the rule needs. No buffer length is passed, so the caller must provide enough room.
void format_rebirth_anticirce(const PHASE* php, char* buf);
void format_rebirth_rifle(const PHASE* php, char* buf);
void format_rebirth_pwc(const PHASE* php, char* buf);
void format_rebirth_messigny(const PHASE* php, char* buf);

// ---- make-move chains, board updates, placement, restrictions ----
template <Side S> int make_trial(PHASE* parent, MOVE* mv, PHASE* child);
// Only declared here, so a use in another file relies on the instantiations in stubs_setup.cpp.
// Those exist for Side::Hi and Side::Yo; another argument would compile but fail to link.
template <Side S> int make_move(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int make_trial_restricted(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int make_move_restricted(PHASE* parent, MOVE* mv, PHASE* child);
// Each name is a reference bound to one instantiation, not a wrapper. Calling it, or storing its
// address in a function pointer, gives make_trial<Side::Hi> itself, so pointer comparisons between
// the two spellings hold. Being inline, the definition may appear in every file that includes this
// header.
inline constexpr auto& make_hi_trial = make_trial<Side::Hi>;
inline constexpr auto& make_yo_trial = make_trial<Side::Yo>;
inline constexpr auto& make_hi_move = make_move<Side::Hi>;
inline constexpr auto& make_yo_move = make_move<Side::Yo>;
// The restricted versions are templates of their own with the same type as the unrestricted ones.
// Either fits the same pointer, so the compiler will not notice if the wrong one is chosen.
inline constexpr auto& make_hi_trial_restricted = make_trial_restricted<Side::Hi>;
inline constexpr auto& make_yo_trial_restricted = make_trial_restricted<Side::Yo>;
inline constexpr auto& make_hi_move_restricted = make_move_restricted<Side::Hi>;
inline constexpr auto& make_yo_move_restricted = make_move_restricted<Side::Yo>;

// Child is a compile-time flag, so the trial and the move version are separate functions and the
// choice costs no test at run time. The names below bind false to trial and true to move.
template <Side S, bool Child> int apply_plain(PHASE* parent, MOVE* mv, PHASE* child);
// There is no Child flag here, nor on the anticirce and andernach templates, so one function per
// side serves both trial and move.
template <Side S> int apply_circe(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int apply_anticirce(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S> int apply_andernach(PHASE* parent, MOVE* mv, PHASE* child);
// The flag returns for messigny, pwc and rifle, which therefore have four instantiations each: two
// sides times two values of Child.
template <Side S, bool Child> int apply_messigny(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S, bool Child> int apply_pwc(PHASE* parent, MOVE* mv, PHASE* child);
template <Side S, bool Child> int apply_rifle(PHASE* parent, MOVE* mv, PHASE* child);
// The two template arguments must agree with the name: hi and trial give <Side::Hi, false>, yo and
// move give <Side::Yo, true>. A mismatch still compiles, because all four have the same type.
inline constexpr auto& apply_hi_trial = apply_plain<Side::Hi, false>;
inline constexpr auto& apply_yo_trial = apply_plain<Side::Yo, false>;
inline constexpr auto& apply_hi_move = apply_plain<Side::Hi, true>;
inline constexpr auto& apply_yo_move = apply_plain<Side::Yo, true>;
// This and apply_hi_move_circe name the same function. Code that compares pointers cannot use them
// to tell a trial from a move.
inline constexpr auto& apply_hi_trial_circe = apply_circe<Side::Hi>;
inline constexpr auto& apply_yo_trial_circe = apply_circe<Side::Yo>;
inline constexpr auto& apply_hi_move_circe = apply_circe<Side::Hi>;
inline constexpr auto& apply_yo_move_circe = apply_circe<Side::Yo>;
// As with circe, the trial and move names of one side share an address; only the side makes a
// difference.
inline constexpr auto& apply_hi_trial_anticirce = apply_anticirce<Side::Hi>;
inline constexpr auto& apply_yo_trial_anticirce = apply_anticirce<Side::Yo>;
inline constexpr auto& apply_hi_move_anticirce = apply_anticirce<Side::Hi>;
inline constexpr auto& apply_yo_move_anticirce = apply_anticirce<Side::Yo>;
// Two functions stand behind these four names, one per side. Giving trial and move different
// behaviour would mean adding a Child parameter to the template and to its instantiations.
inline constexpr auto& apply_hi_trial_andernach = apply_andernach<Side::Hi>;
inline constexpr auto& apply_yo_trial_andernach = apply_andernach<Side::Yo>;
inline constexpr auto& apply_hi_move_andernach = apply_andernach<Side::Hi>;
inline constexpr auto& apply_yo_move_andernach = apply_andernach<Side::Yo>;
// From here on trial and move are distinct functions again, so their addresses differ even for the
// same side.
inline constexpr auto& apply_hi_trial_messigny = apply_messigny<Side::Hi, false>;
inline constexpr auto& apply_yo_trial_messigny = apply_messigny<Side::Yo, false>;
inline constexpr auto& apply_hi_move_messigny = apply_messigny<Side::Hi, true>;
inline constexpr auto& apply_yo_move_messigny = apply_messigny<Side::Yo, true>;
inline constexpr auto& apply_hi_trial_pwc = apply_pwc<Side::Hi, false>;
inline constexpr auto& apply_yo_trial_pwc = apply_pwc<Side::Yo, false>;
inline constexpr auto& apply_hi_move_pwc = apply_pwc<Side::Hi, true>;
inline constexpr auto& apply_yo_move_pwc = apply_pwc<Side::Yo, true>;
inline constexpr auto& apply_hi_trial_rifle = apply_rifle<Side::Hi, false>;
inline constexpr auto& apply_yo_trial_rifle = apply_rifle<Side::Yo, false>;
inline constexpr auto& apply_hi_move_rifle = apply_rifle<Side::Hi, true>;
inline constexpr auto& apply_yo_move_rifle = apply_rifle<Side::Yo, true>;

// These four take const pointers, so they answer from the position and the move without changing
// either. They share one type and can be swapped in a single function pointer.
int is_mover_kept_always(const PHASE* php, const MOVE* mv);
int is_mover_kept_quiet(const PHASE* php, const MOVE* mv);
int is_mover_kept_capture(const PHASE* php, const MOVE* mv);
int is_mover_kept_royal(const PHASE* php, const MOVE* mv);

// ---- stand-in twins by slot type: (template, attacker name, defender name) ----
#define STUB_TWIN_DECL(tmpl, hi, yo, ret, params) \
    template <Side S> ret tmpl params;            \
    inline constexpr auto& hi = tmpl<Side::Hi>;   \
    inline constexpr auto& yo = tmpl<Side::Yo>;

// Per-piece roles (position, square, kind).
#define STUB_SQUARE_TWINS(X)                                                     \
    X(analyze_leap, analyze_hi_leap, analyze_yo_leap)                            \
    X(analyze_leap_cond, analyze_hi_leap_cond, analyze_yo_leap_cond)             \
    X(analyze_step, analyze_hi_step, analyze_yo_step)                            \
    X(analyze_mao, analyze_hi_mao, analyze_yo_mao)                               \
    X(analyze_ride, analyze_hi_ride, analyze_yo_ride)                            \
    X(analyze_ride_cond, analyze_hi_ride_cond, analyze_yo_ride_cond)             \
    X(analyze_grasshopper, analyze_hi_grasshopper, analyze_yo_grasshopper)       \
    X(analyze_locust, analyze_hi_locust, analyze_yo_locust)                      \
    X(analyze_kangaroo, analyze_hi_kangaroo, analyze_yo_kangaroo)                \
    X(analyze_dolphin, analyze_hi_dolphin, analyze_yo_dolphin)                   \
    X(analyze_bird, analyze_hi_bird, analyze_yo_bird)                            \
    X(analyze_pao, analyze_hi_pao, analyze_yo_pao)                               \
    X(analyze_equihop, analyze_hi_equihop, analyze_yo_equihop)                   \
    X(test_check_leap, test_hi_check_leap, test_yo_check_leap)                   \
    X(test_check_leap_cond, test_hi_check_leap_cond, test_yo_check_leap_cond)    \
    X(test_check_step, test_hi_check_step, test_yo_check_step)                   \
    X(test_check_mao, test_hi_check_mao, test_yo_check_mao)                      \
    X(test_check_ride, test_hi_check_ride, test_yo_check_ride)                   \
    X(test_check_ride_cond, test_hi_check_ride_cond, test_yo_check_ride_cond)    \
    X(test_check_grasshopper, test_hi_check_grasshopper, test_yo_check_grasshopper) \
    X(test_check_locust, test_hi_check_locust, test_yo_check_locust)             \
    X(test_check_kangaroo, test_hi_check_kangaroo, test_yo_check_kangaroo)       \
    X(test_check_dolphin, test_hi_check_dolphin, test_yo_check_dolphin)          \
    X(test_check_bird, test_hi_check_bird, test_yo_check_bird)                   \
    X(test_check_pao, test_hi_check_pao, test_yo_check_pao)                      \
    X(test_check_equihop, test_hi_check_equihop, test_yo_check_equihop)          \
    X(try_moves_leap, try_hi_moves_leap, try_yo_moves_leap)                      \
    X(try_moves_lion, try_hi_moves_lion, try_yo_moves_lion)                      \
    X(try_moves_step, try_hi_moves_step, try_yo_moves_step)                      \
    X(try_moves_mao, try_hi_moves_mao, try_yo_moves_mao)                         \
    X(try_moves_ride, try_hi_moves_ride, try_yo_moves_ride)                      \
    X(try_moves_grasshopper, try_hi_moves_grasshopper, try_yo_moves_grasshopper) \
    X(try_moves_locust, try_hi_moves_locust, try_yo_moves_locust)                \
    X(try_moves_kangaroo, try_hi_moves_kangaroo, try_yo_moves_kangaroo)          \
    X(try_moves_dolphin, try_hi_moves_dolphin, try_yo_moves_dolphin)             \
    X(try_moves_bird, try_hi_moves_bird, try_yo_moves_bird)                      \
    X(try_moves_pao, try_hi_moves_pao, try_yo_moves_pao)                         \
    X(try_moves_lionhop, try_hi_moves_lionhop, try_yo_moves_lionhop)             \
    X(try_moves_equihop, try_hi_moves_equihop, try_yo_moves_equihop)             \
    X(try_moves_siren, try_hi_moves_siren, try_yo_moves_siren)                   \
    X(try_moves_none, try_hi_moves_none, try_yo_moves_none)

// Per-piece generators (node, position, move).
#define STUB_NODE_TWINS(X)                                                       \
    X(gen_kind_leap, gen_hi_moves_leap, gen_yo_moves_leap)                      \
    X(gen_kind_lion, gen_hi_moves_lion, gen_yo_moves_lion)                      \
    X(gen_kind_step, gen_hi_moves_step, gen_yo_moves_step)                      \
    X(gen_kind_mao, gen_hi_moves_mao, gen_yo_moves_mao)                         \
    X(gen_kind_ride, gen_hi_moves_ride, gen_yo_moves_ride)                      \
    X(gen_kind_rose, gen_hi_moves_rose, gen_yo_moves_rose)                      \
    X(gen_kind_grasshopper, gen_hi_moves_grasshopper, gen_yo_moves_grasshopper) \
    X(gen_kind_locust, gen_hi_moves_locust, gen_yo_moves_locust)                \
    X(gen_kind_kangaroo, gen_hi_moves_kangaroo, gen_yo_moves_kangaroo)          \
    X(gen_kind_dolphin, gen_hi_moves_dolphin, gen_yo_moves_dolphin)             \
    X(gen_kind_bird, gen_hi_moves_bird, gen_yo_moves_bird)                      \
    X(gen_kind_pao, gen_hi_moves_pao, gen_yo_moves_pao)                         \
    X(gen_kind_lionhop, gen_hi_moves_lionhop, gen_yo_moves_lionhop)             \
    X(gen_kind_equihop, gen_hi_moves_equihop, gen_yo_moves_equihop)             \
    X(gen_kind_siren, gen_hi_moves_siren, gen_yo_moves_siren)

// Whole-side generation and final drops (node, position).
#define STUB_GEN_TWINS(X)                                                        \
    X(gen_side_moves, gen_hi_moves, gen_yo_moves)                                \
    X(gen_final_drops, gen_hi_final_drops, gen_yo_final_drops)

// Adders and drop generators (node, position, move).
#define STUB_ADD_TWINS(X)                                                        \
    X(add_move, add_hi_move, add_yo_move)                                        \
    X(add_move_circe, add_hi_move_circe, add_yo_move_circe)                      \
    X(add_move_prefilter, add_hi_move_prefilter, add_yo_move_prefilter)          \
    X(add_move_prefilter_circe, add_hi_move_prefilter_circe, add_yo_move_prefilter_circe) \
    X(add_drop, add_hi_drop, add_yo_drop)                                        \
    X(add_drop_prefilter, add_hi_drop_prefilter, add_yo_drop_prefilter)          \
    X(add_drop_madrasi, add_hi_drop_madrasi, add_yo_drop_madrasi)                \
    X(add_drop_annan, add_hi_drop_annan, add_yo_drop_annan)                      \
    X(add_drop_anhoku, add_hi_drop_anhoku, add_yo_drop_anhoku)                   \
    X(add_drop_taimen, add_hi_drop_taimen, add_yo_drop_taimen)                   \
    X(add_drop_haimen, add_hi_drop_haimen, add_yo_drop_haimen)                   \
    X(add_drop_nekosen, add_hi_drop_nekosen, add_yo_drop_nekosen)                \
    X(add_drop_nekonekosen, add_hi_drop_nekonekosen, add_yo_drop_nekonekosen)    \
    X(gen_drops, gen_hi_drops, gen_yo_drops)

// Scans (position).
#define STUB_SCAN_TWINS(X)                                                       \
    X(is_stalemated, is_hi_stalemated, is_yo_stalemated)                         \
    X(is_mated, is_hi_mated, is_yo_mated)                                        \
    X(is_stalemated_tenjiku, is_hi_stalemated_tenjiku, is_yo_stalemated_tenjiku) \
    X(is_mated_tenjiku, is_hi_mated_tenjiku, is_yo_mated_tenjiku)                \
    X(is_stalemated_orphan, is_hi_stalemated_orphan, is_yo_stalemated_orphan)    \
    X(is_mated_orphan, is_hi_mated_orphan, is_yo_mated_orphan)                   \
    X(is_mated_messigny, is_hi_mated_messigny, is_yo_mated_messigny)             \
    X(is_stalemated_takemake, is_hi_stalemated_takemake, is_yo_stalemated_takemake) \
    X(is_mated_takemake, is_hi_mated_takemake, is_yo_mated_takemake)             \
    X(is_stalemated_allin, is_hi_stalemated_allin, is_yo_stalemated_allin)       \
    X(is_mated_allin, is_hi_mated_allin, is_yo_mated_allin)

// Trial sinks and drop feeders (position, move).
#define STUB_TRY_TWINS(X)                                                        \
    X(try_move, try_hi_move, try_yo_move)                                        \
    X(try_move_dropmate_messigny, try_hi_move_dropmate_messigny, try_yo_move_dropmate_messigny) \
    X(try_move_dropmate, try_hi_move_dropmate, try_yo_move_dropmate)             \
    X(try_move_devil, try_hi_move_devil, try_yo_move_devil)                      \
    X(try_move_circe, try_hi_move_circe, try_yo_move_circe)                      \
    X(try_drops, try_hi_drops, try_yo_drops)                                     \
    X(try_drops_dropmate, try_hi_drops_dropmate, try_yo_drops_dropmate)          \
    X(try_interpose_drops, try_hi_interpose_drops, try_yo_interpose_drops)       \
    X(try_interpose_drops_transform, try_hi_interpose_drops_transform, try_yo_interpose_drops_transform)

// Move tests (position, code, effective code, from, to, via).
#define STUB_TEST_MOVE_TWINS(X)                                                  \
    X(test_move, test_hi_move, test_yo_move)                                     \
    X(test_move_none, test_hi_move_none, test_yo_move_none)                      \
    X(test_move_isardam, test_hi_move_isardam, test_yo_move_isardam)

// Quiet-move roles (position, move).
#define STUB_QUIET_TWINS(X)                                                      \
    X(has_quiet_move_leap, has_hi_quiet_move_leap, has_yo_quiet_move_leap)       \
    X(has_quiet_move_step, has_hi_quiet_move_step, has_yo_quiet_move_step)       \
    X(has_quiet_move_mao, has_hi_quiet_move_mao, has_yo_quiet_move_mao)          \
    X(has_quiet_move_ride, has_hi_quiet_move_ride, has_yo_quiet_move_ride)       \
    X(has_quiet_move_grasshopper, has_hi_quiet_move_grasshopper, has_yo_quiet_move_grasshopper) \
    X(has_quiet_move_kangaroo, has_hi_quiet_move_kangaroo, has_yo_quiet_move_kangaroo) \
    X(has_quiet_move_dolphin, has_hi_quiet_move_dolphin, has_yo_quiet_move_dolphin) \
    X(has_quiet_move_lionhop, has_hi_quiet_move_lionhop, has_yo_quiet_move_lionhop) \
    X(has_quiet_move_equihop, has_hi_quiet_move_equihop, has_yo_quiet_move_equihop) \
    X(has_quiet_move_bird, has_hi_quiet_move_bird, has_yo_quiet_move_bird)       \
    X(has_quiet_move_none, has_hi_quiet_move_none, has_yo_quiet_move_none)

// Turns one list row into a template declaration and two names. For analyze_leap it declares int
// analyze_leap(PHASE*, int, int) as a template over Side, then binds analyze_hi_leap to the Hi
// instantiation and analyze_yo_leap to the Yo one. The types must match STUB_SQUARE_DEF, or the
// body would belong to a different template.
#define STUB_SQUARE_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, int, (PHASE*, int, int))
// Has the same parameters as STUB_ADD_DECL but returns int instead of void. A row moved between
// the two lists changes its function's type and no longer fits the pointers it was assigned to.
#define STUB_NODE_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, int, (NODE*, PHASE*, MOVE*))
// Takes no move, unlike the per-piece generators and the adders, so these functions need a pointer
// type of their own.
#define STUB_GEN_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, void, (NODE*, PHASE*))
#define STUB_ADD_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, void, (NODE*, PHASE*, MOVE*))
#define STUB_SCAN_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, int, (PHASE*))
// The type is the same as in STUB_QUIET_DECL, but the definitions differ: a row in the try list
// answers 1 and a row in the quiet list answers 0. Moving a row from one list to the other
// compiles and silently flips its answer.
#define STUB_TRY_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, int, (PHASE*, MOVE*))
// The five integers are code, effective code, from, to and via, in that order. They are all plain
// int, so the compiler does not catch swapped arguments.
#define STUB_TEST_MOVE_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, int, (PHASE*, int, int, int, int, int))
#define STUB_QUIET_DECL(t, h, y) STUB_TWIN_DECL(t, h, y, int, (PHASE*, MOVE*))

// The expansions need no semicolons because each row already ends in one. The list macros stay
// defined after this header, which lets stubs_setup.cpp expand them again into bodies.
STUB_SQUARE_TWINS(STUB_SQUARE_DECL)
STUB_NODE_TWINS(STUB_NODE_DECL)
STUB_GEN_TWINS(STUB_GEN_DECL)
STUB_ADD_TWINS(STUB_ADD_DECL)
STUB_SCAN_TWINS(STUB_SCAN_DECL)
STUB_TRY_TWINS(STUB_TRY_DECL)
STUB_TEST_MOVE_TWINS(STUB_TEST_MOVE_DECL)
STUB_QUIET_TWINS(STUB_QUIET_DECL)

// ---- stand-ins without a twin ----
int analyze_none(PHASE* php, int sq, int kind);
// No side appears in the type or the name, so one function can fill the slot of either side. The
// signature is that of the square twins.
int test_check_none(PHASE* php, int sq, int kind);
// Matches the type of the per-piece generators, so it fits where gen_hi_moves_leap or
// gen_yo_moves_leap would go.
int gen_moves_none(NODE* ndp, PHASE* php, MOVE* mv);
// The drop generators take a move while the final-drop generators below do not, so the two groups
// match the adder twins and the whole-side twins respectively and cannot share a pointer.
void gen_hi_drops_prefilter(NODE* ndp, PHASE* php, MOVE* mv);
void gen_hi_final_drops_prefilter(NODE* ndp, PHASE* php);
void gen_yo_final_drops_prefilter(NODE* ndp, PHASE* php);
// This and the three functions below are ordinary functions for the yo side, not template
// instantiations, so they need no explicit instantiation to link.
void add_yo_move_imitator(NODE* ndp, PHASE* php, MOVE* mv);
void gen_yo_drops_imitator(NODE* ndp, PHASE* php, MOVE* mv);
void gen_yo_interpose_drops(NODE* ndp, PHASE* php, MOVE* mv);
void gen_yo_interpose_drops_transform(NODE* ndp, PHASE* php, MOVE* mv);

// Whole-board analysis and check tests.
int analyze_position(PHASE* php);
// The analysis functions take a non-const position because their results are stored in it:
// eff_board, the king squares and the check bits. Callers should read php->chk, not the return
// value.
int analyze_position_nomimic(PHASE* php);
int analyze_position_transform(PHASE* php);
int analyze_position_isardam(PHASE* php);
int analyze_position_isardam_transform(PHASE* php);
int analyze_position_madrasi(PHASE* php);
int analyze_position_madrasi_transform(PHASE* php);
int analyze_position_lortap(PHASE* php);
// Finds checks against king squares already stored in the position, so an analysis or other code
// must have set them first. It records which side is in check but not whether by leap or by line.
int test_checks(PHASE* php);
// Each test has an analysis counterpart with the same suffix and the same type. Using a test where
// the analysis is needed compiles, but leaves the king squares and the kind of check unset.
int test_checks_nomimic(PHASE* php);
int test_checks_transform(PHASE* php);
int test_checks_isardam(PHASE* php);
int test_checks_isardam_transform(PHASE* php);
int test_checks_madrasi(PHASE* php);
int test_checks_madrasi_transform(PHASE* php);
int test_checks_lortap(PHASE* php);

// Power maps of the transformation conditions.
void set_power_map_annan(PHASE* php);
// Each takes the position alone and returns nothing, so an outcome can reach the caller only
// through php. The shared type lets one pointer select the map for the condition in force.
void set_power_map_anhoku(PHASE* php);
void set_power_map_taimen(PHASE* php);
void set_power_map_haimen(PHASE* php);
void set_power_map_nekosen(PHASE* php);
void set_power_map_nekonekosen(PHASE* php);
void set_power_map_tenkyo(PHASE* php);
