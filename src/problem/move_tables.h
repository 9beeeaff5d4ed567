// Move tables: per code and square, for each side, the leap targets, rays,
// reach boards, extra lists and dead-square boards; per square the unions,
// the reverse lists and the proximity order.
//
// Square lists end with 0xff, ray lists with NULL. Every per-square array has
// 82 entries; entry 81 (NOP) is always empty. A code without a part keeps the
// shared empty entries (empty list, one empty ray, zero board).
#pragma once

#include "core/records.h"

constexpr int SIDE_HI = 0, SIDE_YO = 1;
constexpr int TABLE_SQUARES = 82;

// [side][code] -> array of 82 entries, NULL for codes without tables.
extern uint8_t** side_leap_tbl[2][PC_COUNT];    // square list; equihoppers: board of landings by hurdle
extern uint8_t*** side_ride_tbl[2][PC_COUNT];   // ray list
extern uint8_t** side_reach_tbl[2][PC_COUNT];   // board: 0xff attacked (equihoppers 1 landing, 2 hurdle)
extern uint8_t*** side_extra_tbl[2][PC_COUNT];  // Mao, birds: 82 lists by target; equihoppers: ray list
extern uint8_t* side_dead_tbl[2][PC_COUNT];     // one board per code: 0xff has a move, 0 dead

// A set of squares 0-81, one bit each.
struct SquareSet {
    uint64_t w[2];
    bool has(int s) const { return (w[s >> 6] >> (s & 63)) & 1; }
};

// Counts the changes of the tables, so that what is read off them can tell
// when to read again.
extern uint32_t move_tables_generation;

// Per side and target square: the squares whose reach board of some code holds
// the target (reach_any), and of one code (reach_from). Rebuilt on first use
// after the tables change.
extern SquareSet reach_any_sets[2][TABLE_SQUARES];
extern SquareSet reach_from_sets[2][PC_COUNT][TABLE_SQUARES];
extern uint32_t reach_any_generation;
void rebuild_reach_any();
inline const SquareSet& reach_any(int side, int t) {
    if (reach_any_generation != move_tables_generation) [[unlikely]]
        rebuild_reach_any();
    return reach_any_sets[side][t];
}
inline const SquareSet& reach_from(int side, int pc, int t) {
    if (reach_any_generation != move_tables_generation) [[unlikely]]
        rebuild_reach_any();
    return reach_from_sets[side][pc][t];
}

inline constexpr auto& hi_leap_tbl = side_leap_tbl[SIDE_HI];
inline constexpr auto& yo_leap_tbl = side_leap_tbl[SIDE_YO];
inline constexpr auto& hi_ride_tbl = side_ride_tbl[SIDE_HI];
inline constexpr auto& yo_ride_tbl = side_ride_tbl[SIDE_YO];
inline constexpr auto& hi_reach_tbl = side_reach_tbl[SIDE_HI];
inline constexpr auto& yo_reach_tbl = side_reach_tbl[SIDE_YO];
inline constexpr auto& hi_extra_tbl = side_extra_tbl[SIDE_HI];
inline constexpr auto& yo_extra_tbl = side_extra_tbl[SIDE_YO];
inline constexpr auto& hi_dead_tbl = side_dead_tbl[SIDE_HI];
inline constexpr auto& yo_dead_tbl = side_dead_tbl[SIDE_YO];

// Per square: boards of every leap target / ray square of every piece built so far.
extern uint8_t side_leap_union[2][TABLE_SQUARES][TABLE_SQUARES];
extern uint8_t side_ride_union[2][TABLE_SQUARES][TABLE_SQUARES];
inline constexpr auto& hi_leap_union = side_leap_union[SIDE_HI];
inline constexpr auto& yo_leap_union = side_leap_union[SIDE_YO];
inline constexpr auto& hi_ride_union = side_ride_union[SIDE_HI];
inline constexpr auto& yo_ride_union = side_ride_union[SIDE_YO];

extern uint8_t* ou_step_board[TABLE_SQUARES];  // king steps from each square
extern uint8_t* ou_leap_tbl[TABLE_SQUARES];    // the king's attacker leap lists at start-up
extern uint8_t* rev_leap_tbl[TABLE_SQUARES];   // squares from which a leap in use lands on t
extern uint8_t* rev_ride_tbl[TABLE_SQUARES];   // first ray squares of the ride vectors in use
extern uint8_t near_order[BOARD_SIZE][BOARD_SIZE];

// Distinct (dx, dy) vectors of the pieces built so far; every on-board delta fits.
constexpr int MAX_VECTORS_IN_USE = 17 * 17 - 1;
extern VECTOR leap_vectors_in_use[MAX_VECTORS_IN_USE + 1];
extern VECTOR ride_vectors_in_use[MAX_VECTORS_IN_USE + 1];
extern int leap_vector_count, ride_vector_count;

// List allocators: n >= 1 starts a list of at most n entries (returns its first
// cell, holding the terminator); n = 0 moves to the next cell of the list.
uint8_t* alloc_target_cells(int n);
uint8_t** alloc_ray_cells(int n);
uint8_t* alloc_board_cells();

void alloc_move_tables();
void build_piece_tables(int pc);
void build_reverse_leaps();
void build_near_order();
// Exchanges the tables of two codes (chameleon renumbering).
void swap_piece_tables(int a, int b);
