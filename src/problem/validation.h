// Problem validation: the checks that the problem read is one the solver
// supports, and the piece counts, placement checks and side-to-move rules the
// searches reuse.
#pragma once

#include <cstdint>

#include "core/records.h"

// The validation of the problem in work_phase and the rule words, up to the
// piece counts: 0, or -1 after its message.
int validate_problem();
// The placement rules of the problem as set up for its conditions (dead squares,
// 二歩, 三燕) and the drop-mate kinds: 0, or -1 after the message.
int check_problem_placement();
// Trims search_opts to the stipulation: the width-first search where it fits,
// the escape tables of the exhaustive searches.
void trim_search_options();

// Royal counters of both sides: board, royal pieces in hand under 複玉.
void count_royals(const PHASE* php);
// The same over the board only; the totals equal the board counts.
void count_board_royals(const PHASE* php);
// Adds to the totals the pieces that promote into a royal piece.
void count_promoted_royals(const PHASE* php);
// Per-code piece counters of the problem; writes the full set into phase_template.
void count_pieces(PHASE* php);
// Board squares with a bit of mask, plus the attacker's hand when mask has BB_HI.
int count_side_pieces(const PHASE* php, uint8_t mask);
// Placement rules over the whole board: -1 when broken, else 0.
int test_two_on_file(const PHASE* php);
int test_three_on_file(const PHASE* php);
int test_dead_pieces(const PHASE* php);

// The attacker makes the first move of a non-retro problem of n moves.
bool attacker_moves_first(uint32_t stip, unsigned n);
// The attacker moves first in a retro problem of n moves.
bool retro_attacker_first(uint32_t stip, uint32_t scond, unsigned n);

// Rules under which the Imitator's check pre-test holds: no series, no
// condition but check by move, none of the special conditions it cannot see
// through, no special fairy piece.
bool imitator_pretest_rules();

// Whether the attacker is to move at a node of ply d (N = move_limit).
inline bool attacker_to_move(int d) {
    const int n = move_limit;
    // The attacker moves at the plies of the other parity than N where the goal
    // is reached on the defender (and in the help repetition the defender
    // begins), at those of N's parity in the self family (and the other one).
    constexpr uint32_t ATTACKER_AT_ODD = STIP_DIRECT_FAMILY | STIP_HELPREP_YO;
    constexpr uint32_t ATTACKER_AT_EVEN =
        STIP_SELFMATE | STIP_HELPSELFMATE | STIP_HELPSELFSTALE | STIP_DEVILSELF | STIP_OLDDEVILSELF | STIP_HELPREP;
    const bool odd = ((d + n) & 1) != 0;
    if ((stip_flags & ATTACKER_AT_ODD) && odd) return true;
    if ((stip_flags & ATTACKER_AT_EVEN) && !odd) return true;
    if ((stip_flags & (STIP_SH | STIP_SH_STALE)) && d >= n - 1) return true;
    if ((stip_flags & (STIP_SS | STIP_SS_STALE | STIP_SHS | STIP_SHS_STALE)) && d < n - 1) return true;
    if ((stip_flags & (STIP_SER | STIP_SER_STALE)) && d < n) return true;
    return false;
}
