// Whole-side move generation under the conditions that change what a move is
// (op_gen_hi_moves / op_gen_yo_moves members): Messigny exchanges, All-in-Shogi,
// the borrowed powers of Orphans, Friends and 天竺 royals, and the two-leg
// captures of Take&Make. Each walks squares 0-80 and builds the children of
// the node through the adder slots and the pieces' gen_moves roles.
#pragma once

#include "core/side.h"

struct NODE;

template <Side S> void gen_moves_messigny(NODE* ndp, PHASE* php);
// Messigny: one child per piece of the moving piece's code of the other side
// (flag MV_SWAP).
template <Side S> void gen_exchanges(NODE* ndp, PHASE* php, MOVE* mv);
// All-in-Shogi: installs the adders for the rest of the search.
template <Side S> void gen_moves_allin(NODE* ndp, PHASE* php);
template <Side S> void gen_moves_orphan(NODE* ndp, PHASE* php);
template <Side S> void gen_moves_tenjiku(NODE* ndp, PHASE* php);
template <Side S> void gen_moves_takemake(NODE* ndp, PHASE* php);

inline constexpr auto& gen_hi_moves_messigny = gen_moves_messigny<Side::Hi>;
inline constexpr auto& gen_yo_moves_messigny = gen_moves_messigny<Side::Yo>;
inline constexpr auto& gen_hi_exchanges = gen_exchanges<Side::Hi>;
inline constexpr auto& gen_yo_exchanges = gen_exchanges<Side::Yo>;
inline constexpr auto& gen_hi_moves_allin = gen_moves_allin<Side::Hi>;
inline constexpr auto& gen_yo_moves_allin = gen_moves_allin<Side::Yo>;
inline constexpr auto& gen_hi_moves_orphan = gen_moves_orphan<Side::Hi>;
inline constexpr auto& gen_yo_moves_orphan = gen_moves_orphan<Side::Yo>;
inline constexpr auto& gen_hi_moves_tenjiku = gen_moves_tenjiku<Side::Hi>;
inline constexpr auto& gen_yo_moves_tenjiku = gen_moves_tenjiku<Side::Yo>;
inline constexpr auto& gen_hi_moves_takemake = gen_moves_takemake<Side::Hi>;
inline constexpr auto& gen_yo_moves_takemake = gen_moves_takemake<Side::Yo>;
