// Move restrictions of the fairy conditions.
#include "moves/restrictions.h"

#include <cstdlib>

#include "moves/placement.h"
#include "moves/side_tables.h"

namespace {

// Answers yes/no questions about single moves under the fairy conditions, on a board whose square
// index is file * 9 + rank. The has_quiet_move members walk 0xff-terminated target lists or rays
// from mv->from and pass each landing square to quiet_candidate, which adds the two-pawn test. The
// Imitator and restriction tests compare the position before the move (php) with the move and,
// where needed, the position after it (child). test_imitator_move joins both halves: it moves the
// Imitator in child, then calls the captured royal's quiet-move members on child.
constexpr int file0(int sq) { return sq / 9; }
constexpr int rank0(int sq) { return sq % 9; }

// A candidate of a quiet move: an empty square that passes the two-pawn test.
template <Side S>
bool quiet_candidate(PHASE* php, MOVE* mv, int sq) {
    if (php->board[sq] != 0) return false;
    // Stored before the two-pawn test because that test reads mv->to. A refused candidate
    // therefore leaves its square behind, so mv->to means something only after a member has
    // returned 1.
    mv->to = static_cast<uint8_t>(sq);
    return test_two_pawn_move<S>(php, mv) == 0;
}

// Index of the first hurdle on a ray from index i on, over empty squares and
// Pits; -1 at the end of the ray or at a Rock.
int hurdle_index(const PHASE* php, const uint8_t* ray, int i) {
    for (; ray[i] != 0xff; ++i) {
        uint8_t b = php->board[ray[i]];
        if (is_empty_or_pit(b)) continue;
        // The result is an index into the ray, not a square, so callers can read ray[i + 1]; at
        // worst that is the 0xff terminator.
        return is_hurdle(b) ? i : -1;
    }
    return -1;
}

// The plain equihopper's line rule: on a rank, file or diagonal every square
// strictly between from and to, but the hurdle, is empty or a Pit.
bool equihop_line_clear(const PHASE* php, int from, int to, int hurdle) {
    int dx = file0(to) - file0(from), dy = rank0(to) - rank0(from);
    // Targets off the rank, file and diagonal have no squares in between to check, so they pass.
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return true;
    // One step along the line as an index difference: from 0 to 20 is two files and two ranks, so
    // the step is 10 and only square 10 is examined.
    int step = sign(dx) * 9 + sign(dy);
    for (int sq = from + step; sq != to; sq += step)
        if (sq != hurdle && !is_empty_or_pit(php->board[sq])) return false;
    return true;
}

}  // namespace

// Looks for a second piece of the mover's family on the file of mv->to. The mover's side bits come
// from the board, so php must already hold the mover on mv->from.
template <Side S>
int test_two_pawn_move(const PHASE* php, const MOVE* mv) {
    using T = SideTraits<S>;
    if (!(scond_flags & SC_R2F)) return 0;
    uint32_t attr = PIECE(mv->pc).attr;
    if (!(attr & B_PA_NO_TWO)) return 0;
    // A promotable piece that starts or ends in the zone is exempt, as it could promote on this
    // move.
    if ((attr & B_PA_PROMOTABLE) && ((mv->from != NOP && T::in_zone(mv->from)) || T::in_zone(mv->to)))
        return 0;
    uint8_t bits = php->board[mv->from] & BB_NEUTRAL;
    int family = piece_family(mv->pc);
    // Bottom of the target's file: for mv->to 40 this is 36, and the loop covers 36 to 44.
    int first = mv->to - mv->to % 9;
    for (int sq = first; sq < first + 9; ++sq) {
        // The mover leaves this square; without the skip, a move along its own file would count
        // the mover as the second piece.
        if (sq == mv->from) continue;
        uint8_t b = php->board[sq];
        if ((b & bits) && piece_family(b & BB_PC) == family) return -1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_leap(PHASE* php, MOVE* mv) {
    for (const uint8_t* t = leap_table<SideTraits<S>::other>(mv->eff_pc)[mv->from]; *t != 0xff; ++t) {
        // An entry equal to the origin succeeds at once: the square holds the mover itself, so the
        // emptiness test would wrongly refuse it.
        if (*t == mv->from) {  // null move
            mv->to = *t;
            return 1;
        }
        if (quiet_candidate<S>(php, mv, *t)) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_step(PHASE* php, MOVE* mv) {
    for (uint8_t* const* ray = ride_table<SideTraits<S>::other>(mv->eff_pc)[mv->from]; *ray; ++ray) {
        const uint8_t* r = *ray;
        // An empty ray must be skipped here, because the loop below reads r[i + 1] and would run
        // past the terminator.
        if (r[0] == 0xff) continue;
        // Only the last square of a ray is a landing square. With three squares, i reaches 2 only
        // when the first two are empty or Pits; a blocked ray stops i earlier and fails the test
        // that follows.
        int i = 0;
        while (r[i + 1] != 0xff && is_empty_or_pit(php->board[r[i]])) ++i;
        if (r[i + 1] == 0xff && quiet_candidate<S>(php, mv, r[i])) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_mao(PHASE* php, MOVE* mv) {
    constexpr Side O = SideTraits<S>::other;
    for (uint8_t* const* ray = ride_table<O>(mv->eff_pc)[mv->from]; *ray; ++ray) {
        int leg = (*ray)[0];
        if (leg == 0xff || !is_empty_or_pit(php->board[leg])) continue;
        // The landing squares depend on the leg square passed through: at most two, ended early by
        // 0xff, and the entry may be null.
        const uint8_t* d = extra_table<O>(mv->eff_pc)[mv->from][leg];
        for (int j = 0; d && j < 2 && d[j] != 0xff; ++j)
            if (quiet_candidate<S>(php, mv, d[j])) return 1;
    }
    return 0;
}

// Tries the squares of each ray outwards. A square refused by the two-pawn test does not end the
// ray, so a farther one can still succeed.
template <Side S>
int has_quiet_move_ride(PHASE* php, MOVE* mv) {
    for (uint8_t* const* ray = ride_table<SideTraits<S>::other>(mv->eff_pc)[mv->from]; *ray; ++ray)
        for (const uint8_t* sq = *ray; *sq != 0xff && php->board[*sq] == 0; ++sq)
            if (quiet_candidate<S>(php, mv, *sq)) return 1;
    return 0;
}

template <Side S>
int has_quiet_move_grasshopper(PHASE* php, MOVE* mv) {
    for (uint8_t* const* ray = ride_table<SideTraits<S>::other>(mv->eff_pc)[mv->from]; *ray; ++ray) {
        const uint8_t* r = *ray;
        int h = hurdle_index(php, r, 0);
        // The only landing square is the one directly behind the first hurdle, and it must exist
        // and be empty.
        if (h >= 0 && r[h + 1] != 0xff && quiet_candidate<S>(php, mv, r[h + 1])) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_kangaroo(PHASE* php, MOVE* mv) {
    for (uint8_t* const* ray = ride_table<SideTraits<S>::other>(mv->eff_pc)[mv->from]; *ray; ++ray) {
        const uint8_t* r = *ray;
        int h = hurdle_index(php, r, 0);
        if (h < 0) continue;
        // The search resumes right behind the first hurdle, so two adjacent hurdles are enough;
        // the landing square is the one behind the second.
        h = hurdle_index(php, r, h + 1);
        if (h >= 0 && r[h + 1] != 0xff && quiet_candidate<S>(php, mv, r[h + 1])) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_dolphin(PHASE* php, MOVE* mv) {
    return has_quiet_move_grasshopper<S>(php, mv) || has_quiet_move_kangaroo<S>(php, mv);
}

template <Side S>
int has_quiet_move_lionhop(PHASE* php, MOVE* mv) {
    for (uint8_t* const* ray = ride_table<SideTraits<S>::other>(mv->eff_pc)[mv->from]; *ray; ++ray) {
        const uint8_t* r = *ray;
        int h = hurdle_index(php, r, 0);
        if (h < 0) continue;
        // Unlike the grasshopper, the piece may land on the squares farther behind the hurdle too,
        // up to the first occupied one.
        for (int i = h + 1; r[i] != 0xff && php->board[r[i]] == 0; ++i)
            if (quiet_candidate<S>(php, mv, r[i])) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_equihop(PHASE* php, MOVE* mv) {
    constexpr Side O = SideTraits<S>::other;
    // Row 0 of both tables is read as a pair of parallel lists: hurdles[i] is the square to be
    // jumped to reach targets[i].
    const uint8_t* targets = ride_table<O>(mv->eff_pc)[mv->from][0];
    const uint8_t* hurdles = extra_table<O>(mv->eff_pc)[mv->from][0];
    if (!targets || !hurdles) return 0;
    bool plain = (PIECE(mv->eff_pc).mk & B_MK_EQUIHOP) != 0;
    // An occupied target does not end the search: later targets may be free.
    for (int i = 0; targets[i] != 0xff; ++i) {
        if (!is_hurdle(php->board[hurdles[i]]) || php->board[targets[i]] != 0) continue;
        if (plain && !equihop_line_clear(php, mv->from, targets[i], hurdles[i])) continue;
        if (quiet_candidate<S>(php, mv, targets[i])) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_bird(PHASE* php, MOVE* mv) {
    constexpr Side O = SideTraits<S>::other;
    for (uint8_t* const* ray = ride_table<O>(mv->eff_pc)[mv->from]; *ray; ++ray) {
        const uint8_t* r = *ray;
        int h = hurdle_index(php, r, 0);
        if (h < 0) continue;
        // Deflection squares are looked up by origin and hurdle square, so the same hurdle can
        // turn the piece differently from another origin.
        const uint8_t* d = extra_table<O>(mv->eff_pc)[mv->from][r[h]];
        for (int j = 0; d && j < 2 && d[j] != 0xff; ++j)
            if (quiet_candidate<S>(php, mv, d[j])) return 1;
    }
    return 0;
}

template <Side S>
int has_quiet_move_none(PHASE*, MOVE*) {
    return 0;
}

// The templates are defined in this source file, so the header's Hi and Yo aliases link only for
// what is instantiated here; a new member needs its own line.
INSTANTIATE_BOTH_SIDES(test_two_pawn_move)
INSTANTIATE_BOTH_SIDES(has_quiet_move_leap)
INSTANTIATE_BOTH_SIDES(has_quiet_move_step)
INSTANTIATE_BOTH_SIDES(has_quiet_move_mao)
INSTANTIATE_BOTH_SIDES(has_quiet_move_ride)
INSTANTIATE_BOTH_SIDES(has_quiet_move_grasshopper)
INSTANTIATE_BOTH_SIDES(has_quiet_move_kangaroo)
INSTANTIATE_BOTH_SIDES(has_quiet_move_dolphin)
INSTANTIATE_BOTH_SIDES(has_quiet_move_lionhop)
INSTANTIATE_BOTH_SIDES(has_quiet_move_equihop)
INSTANTIATE_BOTH_SIDES(has_quiet_move_bird)
INSTANTIATE_BOTH_SIDES(has_quiet_move_none)

int test_koko_contact(const PHASE*, const MOVE* mv, const PHASE* child) {
    if (!(fcond_flags & FC_KOKO)) return 0;
    int sq = mv->to;
    // A reborn capturer no longer stands on mv->to, so contact is measured around its rebirth
    // square. Neighbours are read from child, where the vacated origin can't count as a contact.
    if ((fcond_flags & FC_ANTICIRCE) && (mv->flag & MV_RELOC)) sq = mv->reloc;
    for (const uint8_t* n = ou_leap_tbl[sq]; *n != 0xff; ++n)
        if (child->board[*n] & BB_NEUTRAL) return 0;
    return 1;
}

int test_imitator_square(const PHASE* php, const MOVE* mv) {
    if (imitator_pc == 0xff || php->imitator_pos == NOP) return 0;
    return mv->to == php->imitator_pos ? 1 : 0;
}

namespace {

// Squares the Imitator may pass: empty, a Pit, or the square the mover leaves.
struct FreeSquares {
    const PHASE* php;
    int from;
    // The board passed in is the one before the move, where the mover still occupies its origin;
    // without the exception it would block the Imitator.
    bool operator()(int sq) const { return sq == from || is_empty_or_pit(php->board[sq]); }
};

// Step, ride, grasshopper and hamster copies: a ray of the kind from I in the
// direction of the move reaching N over free squares.
template <Side S>
bool imitator_path(const PHASE* php, const MOVE* mv, int imitator, int target, uint32_t mk) {
    FreeSquares free{php, mv->from};
    // Direction signs from the Imitator to its target. From 40 to 60 both are +1, so a ray
    // starting at 50 is followed and one starting at 41 is not.
    int vf = sign(file0(target) - file0(imitator)), vr = sign(rank0(target) - rank0(imitator));
    bool grasshopper = (mk & B_MK_GRASSHOPPER) != 0, hamster = (mk & B_MK_HAMSTER) != 0;
    for (uint8_t* const* ray = ride_table<S>(mv->eff_pc)[imitator]; *ray; ++ray) {
        const uint8_t* r = *ray;
        if (r[0] == 0xff) continue;
        if (sign(file0(r[0]) - file0(imitator)) != vf || sign(rank0(r[0]) - rank0(imitator)) != vr) continue;
        int k = 0;
        while (r[k] != 0xff && r[k] != target) ++k;
        if (r[k] == 0xff) continue;
        int path_end = k;
        if (grasshopper) {
            // The square just before the target must be occupied to serve as hurdle, and the free
            // path then ends before it: with the target at index 3, r[2] is the hurdle and r[0]
            // and r[1] must be free.
            if (k == 0 || free(r[k - 1])) continue;
            path_end = k - 1;
        }
        // A hamster bounces back off the hurdle right behind the target.
        if (hamster && (r[k + 1] == 0xff || free(r[k + 1]))) continue;
        int i = 0;
        while (i < path_end && free(r[i])) ++i;
        if (i == path_end) return true;
    }
    return false;
}

// Sparrow, eagle and moose copies: a first hurdle on a ray from I whose
// deflection squares include N.
template <Side S>
bool imitator_path_bird(const PHASE* php, const MOVE* mv, int imitator, int target) {
    FreeSquares free{php, mv->from};
    for (uint8_t* const* ray = ride_table<S>(mv->eff_pc)[imitator]; *ray; ++ray) {
        const uint8_t* r = *ray;
        int i = 0;
        while (r[i] != 0xff && free(r[i])) ++i;
        // The first square that isn't free decides the ray: if it can't act as a hurdle, nothing
        // beyond it is considered.
        if (r[i] == 0xff || !is_hurdle(php->board[r[i]])) continue;
        const uint8_t* d = extra_table<S>(mv->eff_pc)[imitator][r[i]];
        for (int j = 0; d && j < 2 && d[j] != 0xff; ++j)
            if (d[j] == target) return true;
    }
    return false;
}

// Reads side S's own tables, since the Imitator repeats the mover's own move. For a piece that
// both leaps and rides, a hit in the leap list is enough; otherwise the ray test decides.
template <Side S>
bool imitator_can_copy(const PHASE* php, const MOVE* mv, int imitator, int target) {
    uint32_t mk = PIECE(mv->eff_pc).mk;
    if (mk & B_MK_LEAP)
        for (const uint8_t* t = leap_table<S>(mv->eff_pc)[imitator]; *t != 0xff; ++t)
            if (*t == target) return true;
    if (mk & (B_MK_STEP | B_MK_RIDE | B_MK_GRASSHOPPER | B_MK_HAMSTER))
        return imitator_path<S>(php, mv, imitator, target, mk);
    if (mk & (B_MK_SPARROW | B_MK_EAGLE | B_MK_MOOSE)) return imitator_path_bird<S>(php, mv, imitator, target);
    // A pure leaper must find the target in its list; other kinds need no path.
    return !(mk & B_MK_LEAP);
}

}  // namespace

int test_imitator_move(const PHASE* php, const MOVE* mv, PHASE* child) {
    bool hi = (php->phase_flags & PF_HI_MOVING) != 0;
    if (imitator_pc != 0xff && php->imitator_pos != NOP) {
        int imitator = php->imitator_pos;
        // Files and ranks are shifted separately so that leaving the board is noticed. With the
        // Imitator on 8 and a move 40 to 41, the rank becomes 9 and the move is refused, whereas
        // adding 1 to the index would wrap to the next file.
        int f = file0(imitator) + file0(mv->to) - file0(mv->from);
        int r = rank0(imitator) + rank0(mv->to) - rank0(mv->from);
        if (f < 0 || f > 8 || r < 0 || r > 8) return 1;
        int target = f * 9 + r;
        // Tested on child, so the square the mover has just left is available to the Imitator and
        // the one it has landed on is not.
        if (child->board[target] != 0) return 1;
        // Written before the path is tested, so a child refused below may already carry the new
        // square.
        child->imitator_pos = static_cast<uint8_t>(target);
        bool ok = hi ? imitator_can_copy<Side::Hi>(php, mv, imitator, target)
                     : imitator_can_copy<Side::Yo>(php, mv, imitator, target);
        if (!ok) return 1;
    }
    if (fcond_flags & FC_K_TAKE_MAKE) {
        // Taken from php because in child the capturer already stands on this square.
        uint8_t victim = php->board[mv->to];
        if (mv->to != mv->from && (victim & BB_NEUTRAL) && (PIECE(victim & BB_PC).attr & B_PA_ROYAL)) {
            // The capturer must go on with a quiet move of the captured royal.
            const PIECE_INFO& royal = PIECE(victim & BB_PC);
            MOVE q = empty_move;
            // The capturer keeps its own code, which the two-pawn test uses, while eff_pc selects
            // the royal's movement tables.
            q.pc = mv->pc;
            q.eff_pc = victim & BB_PC;
            q.from = mv->to;
            PieceMoveOp leaper = hi ? royal.has_hi_quiet_move_leaper : royal.has_yo_quiet_move_leaper;
            PieceMoveOp rider = hi ? royal.has_hi_quiet_move_rider : royal.has_yo_quiet_move_rider;
            // Either part may be absent, and one quiet move from either is enough.
            if (!((leaper && leaper(child, &q) == 1) || (rider && rider(child, &q) == 1))) return 1;
        }
    }
    return 0;
}

int test_move_restrictions(const PHASE* php, const MOVE* mv) {
    uint8_t victim = php->board[mv->to];
    // A null move ends on its own origin, where the mover itself stands, so it must not count as a
    // capture.
    bool captures_on_to = mv->to != mv->from && (victim & BB_NEUTRAL);
    // Each rule applies on its own: none of them lifts another.
    if ((fcond_flags & FC_LORTAP_FAMILY) && captures_on_to) {
        bool observed = (php->sq_flags[mv->from] & SQ_GUARDED) != 0;
        // The same guard flag works in opposite directions: with FC_LORTAP a guarded piece may not
        // capture, otherwise an unguarded one may not.
        if ((fcond_flags & FC_LORTAP) ? observed : !observed) return 1;
    }
    if (fcond_flags & FC_ALL_IN_SHOGI) {
        if (captures_on_to && (PIECE(victim & BB_PC).attr & B_PA_ROYAL)) return 1;
        const MOVE& prev = php->move;
        // Refuses to undo the move that led to php: after 40 to 41, the same piece may not go 41
        // to 40. If that move captured, or either move promotes, the old position would not
        // return, so the move is allowed.
        if (mv->pc == prev.pc && mv->from == prev.to && mv->to == prev.from && prev.cap == NO_PIECE &&
            prev.via_cap == NO_PIECE && !((mv->flag | prev.flag) & MV_PROMOTE))
            return 1;
    }
    // Swap moves are exempt from both indestructible tests, on the target and on the via square.
    if (!(mv->flag & MV_SWAP)) {
        if (captures_on_to && (PIECE(victim & BB_PC).attr & B_PA_INDESTRUCTIBLE)) return 1;
        if (mv->via != NOP) {
            uint8_t v = php->board[mv->via];
            if ((v & BB_NEUTRAL) && (PIECE(v & BB_PC).attr & B_PA_INDESTRUCTIBLE)) return 1;
        }
    }
    if ((scond_flags & SC_NO_MIMIC_CAPTURE) && (captures_on_to || mv->via != NOP) && mv->pc == php->move.pc)
        return 1;
    return 0;
}
