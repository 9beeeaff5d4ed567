// Children of defender nodes: the reply generator, the adders, the drops that
// may answer a check, final drops and the child test. The twins of attacker
// members are the Yo instances of the templates in attacker_moves.h.
#pragma once

#include "moves/attacker_moves.h"

inline constexpr auto& add_yo_move = add_move<Side::Yo>;
inline constexpr auto& add_yo_move_circe = add_move_circe<Side::Yo>;
inline constexpr auto& add_yo_move_by_hi = add_move_by_other<Side::Yo>;
// Checking adders (op_add_yo_checking_move, op_add_yo_checking_drop): nothing is
// made when the attacker has no royal on the board.
inline constexpr auto& add_yo_move_prefilter = add_move_prefilter<Side::Yo>;
inline constexpr auto& add_yo_move_prefilter_circe = add_move_prefilter_circe<Side::Yo>;
inline constexpr auto& add_yo_drop = add_drop<Side::Yo>;
inline constexpr auto& add_yo_drop_by_hi = add_drop_by_other<Side::Yo>;
inline constexpr auto& add_yo_drop_prefilter = add_drop_prefilter<Side::Yo>;
inline constexpr auto& add_yo_drop_madrasi = add_drop_madrasi<Side::Yo>;
inline constexpr auto& add_yo_drop_annan = add_drop_annan<Side::Yo>;
inline constexpr auto& add_yo_drop_anhoku = add_drop_anhoku<Side::Yo>;
inline constexpr auto& add_yo_drop_taimen = add_drop_taimen<Side::Yo>;
inline constexpr auto& add_yo_drop_haimen = add_drop_haimen<Side::Yo>;
inline constexpr auto& add_yo_drop_nekosen = add_drop_nekosen<Side::Yo>;
inline constexpr auto& add_yo_drop_nekonekosen = add_drop_nekonekosen<Side::Yo>;
inline constexpr auto& gen_yo_drops = gen_drops<Side::Yo>;
inline constexpr auto& gen_yo_final_drops = gen_final_drops<Side::Yo>;
inline constexpr auto& gen_yo_moves = gen_side_moves<Side::Yo>;
inline constexpr auto& test_yo_child = test_child<Side::Yo>;

// With an Imitator: a non-royal move while in check is dropped when the
// Imitator cannot follow its vector on the board.
void add_yo_move_imitator(NODE* ndp, PHASE* php, MOVE* mv);

// Drops onto the empty square mv->to that may answer a check (and
// gen_yo_interpose_drops, in attacker_moves.h).
void gen_yo_interpose_drops_transform(NODE* ndp, PHASE* php, MOVE* mv);
void gen_yo_drops_imitator(NODE* ndp, PHASE* php, MOVE* mv);
// Final drops only onto the line of a single line check.
void gen_yo_final_drops_prefilter(NODE* ndp, PHASE* php);
