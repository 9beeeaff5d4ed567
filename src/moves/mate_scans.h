// Mate and stalemate scans (op_is_*_mated, op_is_*_stalemated): 1 when the
// side has no legal move, 0 as soon as one exists. The mate scans start next
// to the side's royal piece and offer only the drops of the mate-drop feeder;
// the stalemate scans walk the board in order and offer every drop.
#pragma once

#include "core/side.h"
#include "core/records.h"

template <Side S> int is_mated(PHASE* php);
template <Side S> int is_mated_allin(PHASE* php);
template <Side S> int is_mated_messigny(PHASE* php);
template <Side S> int is_mated_orphan(PHASE* php);
template <Side S> int is_mated_tenjiku(PHASE* php);
template <Side S> int is_mated_takemake(PHASE* php);

template <Side S> int is_stalemated(PHASE* php);
template <Side S> int is_stalemated_allin(PHASE* php);
template <Side S> int is_stalemated_messigny(PHASE* php);
template <Side S> int is_stalemated_orphan(PHASE* php);
template <Side S> int is_stalemated_tenjiku(PHASE* php);
template <Side S> int is_stalemated_takemake(PHASE* php);

inline constexpr auto& is_hi_mated = is_mated<Side::Hi>;
inline constexpr auto& is_yo_mated = is_mated<Side::Yo>;
inline constexpr auto& is_hi_mated_allin = is_mated_allin<Side::Hi>;
inline constexpr auto& is_yo_mated_allin = is_mated_allin<Side::Yo>;
inline constexpr auto& is_hi_mated_messigny = is_mated_messigny<Side::Hi>;
inline constexpr auto& is_yo_mated_messigny = is_mated_messigny<Side::Yo>;
inline constexpr auto& is_hi_mated_orphan = is_mated_orphan<Side::Hi>;
inline constexpr auto& is_yo_mated_orphan = is_mated_orphan<Side::Yo>;
inline constexpr auto& is_hi_mated_tenjiku = is_mated_tenjiku<Side::Hi>;
inline constexpr auto& is_yo_mated_tenjiku = is_mated_tenjiku<Side::Yo>;
inline constexpr auto& is_hi_mated_takemake = is_mated_takemake<Side::Hi>;
inline constexpr auto& is_yo_mated_takemake = is_mated_takemake<Side::Yo>;

inline constexpr auto& is_hi_stalemated = is_stalemated<Side::Hi>;
inline constexpr auto& is_yo_stalemated = is_stalemated<Side::Yo>;
inline constexpr auto& is_hi_stalemated_allin = is_stalemated_allin<Side::Hi>;
inline constexpr auto& is_yo_stalemated_allin = is_stalemated_allin<Side::Yo>;
// Messigny: the stalemate scan offers the exchanges too.
inline constexpr auto& is_hi_stalemated_messigny = is_stalemated_messigny<Side::Hi>;
inline constexpr auto& is_yo_stalemated_messigny = is_stalemated_messigny<Side::Yo>;
inline constexpr auto& is_hi_stalemated_orphan = is_stalemated_orphan<Side::Hi>;
inline constexpr auto& is_yo_stalemated_orphan = is_stalemated_orphan<Side::Yo>;
inline constexpr auto& is_hi_stalemated_tenjiku = is_stalemated_tenjiku<Side::Hi>;
inline constexpr auto& is_yo_stalemated_tenjiku = is_stalemated_tenjiku<Side::Yo>;
inline constexpr auto& is_hi_stalemated_takemake = is_stalemated_takemake<Side::Hi>;
inline constexpr auto& is_yo_stalemated_takemake = is_stalemated_takemake<Side::Yo>;
