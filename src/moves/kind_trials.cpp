// Per-kind try generators, exchanges and drop feeders.
#include "moves/kind_trials.h"

#include "moves/line_rules.h"
#include "moves/lion_moves.h"
#include "moves/make_move.h"
#include "moves/trials.h"
#include "problem/fairy_definitions.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

namespace {

// Tries the moves, exchanges and drops of one side one at a time and stops at the first that is
// accepted: 0 means one was accepted, 1 that none was. The piece generators set up a Walk, follow
// 0xff-terminated square lists from the side's tables across the board and offer each landing to
// the function trial_sink<S>() returns. The drop feeders work on the caller's MOVE, whose target
// square must already be set, and fill in each held kind in turn. Drop-mate tests answer the other
// way round, nonzero for a playable drop, so their results are inverted.
constexpr uint8_t END = 0xff;

// The working move of one piece together with the board it walks on. A generator keeps one Walk
// for all its offers, so each offer has to leave the move ready for the next.
template <Side S>
struct Walk {
    using T = SideTraits<S>;
    PHASE* php;
    MOVE mv;

    // pc is read from the board with the bits outside BB_PC removed, while eff_pc is the caller's
    // kind. The two may differ, and the tables are read through eff_pc.
    Walk(PHASE* p, int from, int kind) : php(p), mv(empty_move) {
        mv.pc = p->board[from] & BB_PC;
        mv.eff_pc = static_cast<uint8_t>(kind);
        mv.from = static_cast<uint8_t>(from);
    }
    uint8_t at(int sq) const { return php->board[sq]; }
    static bool empty(uint8_t b) { return b == 0; }
    static bool pit(uint8_t b) { return b == PC_PT; }
    static bool passable(uint8_t b) { return b == 0 || b == PC_PT; }
    static bool opposing(uint8_t b) { return (b & T::enemy_bit) != 0; }
    static bool target(uint8_t b) { return b == 0 || (b & T::enemy_bit); }
    // Any BB_NEUTRAL bit or PC_PD can be jumped. A Pit is passable instead, and a square that is
    // neither passable nor a hurdle blocks the ray.
    static bool hurdle(uint8_t b) { return (b & BB_NEUTRAL) != 0 || b == PC_PD; }
    // 0 when the sink accepted the move to `to`.
    int offer(int to) {
        mv.to = static_cast<uint8_t>(to);
        // Cleared for each offer, because the sink gets a pointer to this same move and the next
        // trial must not start from an old flag.
        mv.flag = 0;
        return trial_sink<S>()(php, &mv);
    }
    int offer_via(int to, int via) {
        mv.via = static_cast<uint8_t>(via);
        int r = offer(to);
        // Reset so that a later quiet offer from the same Walk, as on the siren's next ray, does
        // not still name a captured square.
        mv.via = NOP;
        return r;
    }
    uint8_t* const* leaps() const { return side_leap_tbl[T::index][mv.eff_pc]; }
    // Indexed by square, this gives a null-terminated list of rays, each ended by 0xff. The extras
    // are indexed by square too, but what their second index means depends on the kind.
    uint8_t** const* rides() const { return side_ride_tbl[T::index][mv.eff_pc]; }
    uint8_t** const* extras() const { return side_extra_tbl[T::index][mv.eff_pc]; }
};

// The square after sq on a 0xff-terminated ray, END when sq is the last.
inline int behind(const uint8_t* sq) { return sq[1]; }

// On a ray, the first hurdle at or after p (squares before it passable), or
// nullptr when the ray ends or a Rock blocks first.
template <Side S>
const uint8_t* find_hurdle(const Walk<S>& w, const uint8_t* p) {
    for (; *p != END; ++p) {
        uint8_t b = w.at(*p);
        if (Walk<S>::passable(b)) continue;
        return Walk<S>::hurdle(b) ? p : nullptr;
    }
    return nullptr;
}

// Offers the squares of a ray from p on, up to the first piece (taken when it
// is a target); 0 as soon as an offer is accepted.
template <Side S>
int offer_ray(Walk<S>& w, const uint8_t* p) {
    for (; *p != END; ++p) {
        uint8_t b = w.at(*p);
        // Tested before the target check, so a Pit is crossed without being offered and without
        // ending the ray.
        if (Walk<S>::pit(b)) continue;
        if (!Walk<S>::target(b)) break;
        if (w.offer(*p) == 0) return 0;
        // An enemy whose capture was refused still ends the ray; only an empty square lets the
        // walk go on.
        if (b) break;
    }
    return 1;
}

// Jumps the given number of hurdles and offers only the square directly behind the last one. With
// two hurdles on a ray 10, 11, 12, 13 and pieces on 10 and 12, the search restarts at 11, stops on
// 12 and offers 13.
template <Side S>
int hop_ray(Walk<S>& w, const uint8_t* ray, int hurdles) {
    const uint8_t* p = ray;
    for (int h = 0; h < hurdles; ++h) {
        p = find_hurdle(w, p);
        if (!p) return 1;
        // Steps off a hurdle only when another is still to be found; after the last one p must
        // stay on it for behind(p).
        if (h + 1 < hurdles) ++p;
    }
    int t = behind(p);
    if (t != END && Walk<S>::target(w.at(t)) && w.offer(t) == 0) return 0;
    return 1;
}

template <Side S>
int hop_rays(PHASE* php, int from, int kind, int hurdles) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray)
        if (hop_ray(w, *ray, hurdles) == 0) return 0;
    return 1;
}

// A ray walked by the capture-on-the-way kinds: quiet ride moves (siren only),
// then the hop over the first opposing piece onto the empty square behind it.
template <Side S>
int locust_rays(PHASE* php, int from, int kind, bool quiet) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray)
        for (const uint8_t* p = *ray; *p != END; ++p) {
            uint8_t b = w.at(*p);
            if (Walk<S>::empty(b)) {
                if (quiet && w.offer(*p) == 0) return 0;
                // Without quiet, empty squares are merely crossed on the way to the first piece.
                continue;
            }
            if (Walk<S>::pit(b)) continue;
            if (Walk<S>::opposing(b)) {
                // The landing must be truly empty: a Pit, an enemy or the end of the ray behind
                // the piece rules the capture out. The move goes to t, with the captured piece's
                // square as via.
                int t = behind(p);
                if (t != END && Walk<S>::empty(w.at(t)) && w.offer_via(t, *p) == 0) return 0;
            }
            // The first occupied square other than a Pit ends the ray, whether or not a capture
            // was offered.
            break;
        }
    return 1;
}

}  // namespace

template <Side S>
int try_moves_leap(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    // A leap back to the starting square needs its own test, since that square still holds the
    // moving piece and so is no target.
    for (const uint8_t* t = w.leaps()[from]; *t != END; ++t)
        if ((Walk<S>::target(w.at(*t)) || *t == from) && w.offer(*t) == 0) return 0;
    return 1;
}

template <Side S>
int try_moves_lion(PHASE* php, int from, int kind) {
    MOVE mv = empty_move;
    mv.pc = php->board[from] & BB_PC;
    mv.eff_pc = static_cast<uint8_t>(kind);
    mv.from = static_cast<uint8_t>(from);
    // The callback reports acceptance as true, so the result is turned back into the 0 and 1 used
    // here. via is written for each candidate and needs no reset.
    bool accepted = for_each_lion_move<S>(php, mv.pc, kind, from, [&](int to, int via) {
        mv.to = static_cast<uint8_t>(to);
        mv.via = static_cast<uint8_t>(via);
        mv.flag = 0;
        return trial_sink<S>()(php, &mv) == 0;
    });
    return accepted ? 0 : 1;
}

template <Side S>
int try_moves_step(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray) {
        const uint8_t* p = *ray;
        // An empty ray must be skipped, because the loop below reads p[1].
        if (*p == END) continue;
        while (p[1] != END && Walk<S>::passable(w.at(*p))) ++p;
        // A ray is the path to one landing, its last square. With a piece on 40 of the ray 40, 41
        // the walk stops at 40, p[1] is 41 rather than the end, and nothing is offered.
        if (p[1] == END && Walk<S>::target(w.at(*p)) && w.offer(*p) == 0) return 0;
    }
    return 1;
}

template <Side S>
int try_moves_mao(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray) {
        int leg = (*ray)[0];
        if (leg == END || !Walk<S>::passable(w.at(leg))) continue;
        // The extras are indexed by the leg square and hold at most two destinations beyond it;
        // the entry may be null, which the loop condition checks.
        const uint8_t* dest = w.extras()[from][leg];
        for (int i = 0; dest && i < 2 && dest[i] != END; ++i)
            if (Walk<S>::target(w.at(dest[i])) && w.offer(dest[i]) == 0) return 0;
    }
    return 1;
}

// No set of seen squares is kept, unlike in gen_kind_rose: a square lying on two rays is offered
// once for each.
template <Side S>
int try_moves_ride(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray)
        if (offer_ray(w, *ray) == 0) return 0;
    return 1;
}

template <Side S>
int try_moves_grasshopper(PHASE* php, int from, int kind) {
    return hop_rays<S>(php, from, kind, 1);
}

template <Side S>
int try_moves_kangaroo(PHASE* php, int from, int kind) {
    return hop_rays<S>(php, from, kind, 2);
}

// Takes the one-hurdle landings first and the two-hurdle ones only if all of those were refused;
// both read the same rays.
template <Side S>
int try_moves_dolphin(PHASE* php, int from, int kind) {
    if (hop_rays<S>(php, from, kind, 1) == 0) return 0;
    return hop_rays<S>(php, from, kind, 2);
}

template <Side S>
int try_moves_lionhop(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray) {
        const uint8_t* p = find_hurdle(w, *ray);
        // Starts behind the hurdle, so every empty square there is offered up to the first piece,
        // not just the nearest as in hop_ray.
        if (p && offer_ray(w, p + 1) == 0) return 0;
    }
    return 1;
}

template <Side S>
int try_moves_locust(PHASE* php, int from, int kind) {
    return locust_rays<S>(php, from, kind, false);
}

template <Side S>
int try_moves_siren(PHASE* php, int from, int kind) {
    return locust_rays<S>(php, from, kind, true);
}

// Moves quietly up to the screen and captures only beyond it. On a ray 30, 31, 32, 33 with a piece
// on 31 and an enemy on 33, square 30 is offered, 32 is passed over and 33 is offered as a
// capture.
template <Side S>
int try_moves_pao(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray) {
        const uint8_t* p = *ray;
        for (; *p != END; ++p) {
            uint8_t b = w.at(*p);
            if (Walk<S>::pit(b)) continue;
            if (!Walk<S>::empty(b)) break;  // the screen, or a Rock
            if (w.offer(*p) == 0) return 0;
        }
        if (*p == END || !Walk<S>::hurdle(w.at(*p))) continue;  // a Rock is no screen
        for (++p; *p != END; ++p) {
            uint8_t b = w.at(*p);
            if (Walk<S>::passable(b)) continue;
            if (Walk<S>::opposing(b) && w.offer(*p) == 0) return 0;
            break;
        }
    }
    return 1;
}

template <Side S>
int try_moves_equihop(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    uint8_t** rays = w.rides()[from];
    uint8_t** hurdles = w.extras()[from];
    if (!rays || !rays[0] || !hurdles || !hurdles[0]) return 1;
    bool blockable = (PIECE(kind).mk & B_MK_EQUIHOP) != 0;
    const uint8_t* land = rays[0];
    const uint8_t* mid = hurdles[0];
    // Landings and hurdles are parallel lists, so both pointers must advance together, also when a
    // candidate is skipped.
    for (; *land != END; ++land, ++mid) {
        if (!Walk<S>::hurdle(w.at(*mid)) || !Walk<S>::target(w.at(*land))) continue;
        if (blockable) {
            // Squares are numbered nine to a file, so dividing by 9 and taking the remainder give
            // the two coordinates. From 0 to 40 both differences are 4 and the step is 10: squares
            // 10 and 30 must be passable, while 20, the hurdle, is exempt.
            int dx = *land / 9 - from / 9, dy = *land % 9 - from % 9;
            // Only orthogonal and diagonal hops are checked for squares between; for these a unit
            // step is certain to reach the landing, which ends the loop.
            if (dx == 0 || dy == 0 || dx == dy || dx == -dy) {
                int ux = sign(dx), uy = sign(dy);
                bool open = true;
                for (int q = from + ux * 9 + uy; q != *land && open; q += ux * 9 + uy)
                    open = q == *mid || Walk<S>::passable(w.at(q));
                if (!open) continue;
            }
        }
        if (w.offer(*land) == 0) return 0;
    }
    return 1;
}

template <Side S>
int try_moves_bird(PHASE* php, int from, int kind) {
    Walk<S> w(php, from, kind);
    for (uint8_t* const* ray = w.rides()[from]; *ray; ++ray) {
        const uint8_t* p = find_hurdle(w, *ray);
        if (!p) continue;
        // The extras are indexed by the hurdle's square and give up to two deflected landings. The
        // first may be the starting square, which is allowed although the moving piece still
        // stands there.
        const uint8_t* dest = w.extras()[from][*p];
        if (!dest || dest[0] == END) continue;
        if ((Walk<S>::target(w.at(dest[0])) || dest[0] == from) && w.offer(dest[0]) == 0) return 0;
        if (dest[1] != END && Walk<S>::target(w.at(dest[1])) && w.offer(dest[1]) == 0) return 0;
    }
    return 1;
}

// Returns 1 because nothing was accepted; a 0 as in gen_moves_none would here report a playable
// move.
template <Side S>
int try_moves_none(PHASE*, int, int) {
    return 1;
}

// The caller supplies pc and from. On success mv holds the accepted exchange; after a refusal it
// still carries the last partner tried and MV_SWAP.
template <Side S>
int try_exchanges(PHASE* php, MOVE* mv) {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        if (s == mv->from || !is_exchange_partner<S>(php->board[s], mv->pc)) continue;
        mv->to = static_cast<uint8_t>(s);
        mv->flag = MV_SWAP;
        if (trial_sink<S>()(php, mv) == 0) return 0;
    }
    return 1;
}

namespace {

template <Side S>
inline int drop_mate_test(PHASE* php, MOVE* mv) {
    return S == Side::Hi ? test_hi_drop_mate(php, mv) : test_yo_drop_mate(php, mv);
}

// Sets kind and flag only; the target square stays as the caller left it.
template <Side S>
inline void set_drop(MOVE* mv, int pc) {
    mv->pc = mv->eff_pc = static_cast<uint8_t>(pc);
    mv->flag = 0;
}

// A held kind offered to the sink, or through the drop-mate test when the kind
// falls under the drop-mate rule: 0 when the drop may be played.
template <Side S>
int offer_drop(PHASE* php, MOVE* mv, int pc, bool by_other) {
    set_drop<S>(mv, pc);
    if (!(piece_attr(pc) & B_PA_NO_DROP_MATE) || by_other) return trial_sink<S>()(php, mv);
    // The test is nonzero when the drop may be played, so it is inverted to match the sink's 0.
    return drop_mate_test<S>(php, mv) ? 0 : 1;
}

// The held kinds dropped on mv->to (no chameleon expansion, no by-other sink).
template <Side S>
int drop_held_kinds(PHASE* php, MOVE* mv) {
    const int16_t* hand = SideTraits<S>::hand(php);
    for (const uint8_t* h = hand_pcs; *h != END; ++h)
        if (hand[*h] > 0 && offer_drop<S>(php, mv, *h, false) == 0) return 0;
    return 1;
}

// A drop answers a check only on the line of a single line check.
template <Side S>
bool on_single_line_check(const PHASE* php, int sq) {
    using T = SideTraits<S>;
    // Compared for equality, so any further bit in chk fails the test. The line mark belongs to
    // the other side, which is the one giving check.
    return php->chk == (T::checked_bit | CHK_LINE) &&
           (php->sq_flags[sq] & SideTraits<T::other>::check_line_bit);
}

}  // namespace

template <Side S>
int try_drops(PHASE* php, MOVE* mv) {
    using T = SideTraits<S>;
    const int16_t* hand = T::hand(php);
    // When the current sink is this one, offer_drop skips the drop-mate test and hands every kind
    // straight to it.
    TryOp by_other = S == Side::Hi ? &try_hi_move_by_yo : &try_yo_move_by_hi;
    for (const uint8_t* h = hand_pcs; *h != END; ++h) {
        if (hand[*h] <= 0) continue;
        // A held chameleon is tried as each of its member kinds, straight through the sink, and
        // not under its own code.
        if (*h == chameleon_pc) {
            for (int i = 0; i < chameleon_member_count; ++i) {
                set_drop<S>(mv, chameleon_members[i].code);
                if (trial_sink<S>()(php, mv) == 0) return 0;
            }
            continue;
        }
        if (offer_drop<S>(php, mv, *h, trial_sink<S>() == by_other) == 0) return 0;
    }
    return 1;
}

template <Side S>
int try_interpose_drops(PHASE* php, MOVE* mv) {
    return on_single_line_check<S>(php, mv->to) ? drop_held_kinds<S>(php, mv) : 1;
}

// Madrasi, 対面, 背面, ネコネコ鮮: a drop may also take a checking piece's power
// away, whatever kind of check it gives (a leap check included).
template <Side S>
int try_interpose_drops_transform(PHASE* php, MOVE* mv) {
    // The mark is that of the checking side, so a Hi defender looks for the Yo mark.
    constexpr uint8_t mark = S == Side::Hi ? SQ_YO_MARK : SQ_HI_MARK;
    bool wanted = on_single_line_check<S>(php, mv->to) || (php->sq_flags[mv->to] & mark);
    return wanted ? drop_held_kinds<S>(php, mv) : 1;
}

template <Side S>
int try_drops_dropmate(PHASE* php, MOVE* mv) {
    using T = SideTraits<S>;
    const int16_t* hand = T::hand(php);
    bool circe = (fcond_flags & (FC_CIRCE | FC_ANTICIRCE)) != 0;
    for (const uint8_t* h = hand_pcs; *h != END; ++h) {
        if (hand[*h] <= 0) continue;
        if (*h == chameleon_pc) {
            for (int i = 0; i < chameleon_member_count; ++i) {
                set_drop<S>(mv, chameleon_members[i].code);
                if (drop_mate_test<S>(php, mv)) return 0;
            }
            continue;
        }
        set_drop<S>(mv, *h);
        // The attribute is read the opposite way from offer_drop: kinds without it, and all
        // chameleon members, go through the drop-mate test, while kinds with it take the ordinary
        // trial, in its Circe form when either Circe flag is set.
        if (!(piece_attr(*h) & B_PA_NO_DROP_MATE)) {
            if (drop_mate_test<S>(php, mv)) return 0;
        } else if ((circe ? try_move_circe<S>(php, mv) : try_move<S>(php, mv)) == 0) {
            return 0;
        }
    }
    return 1;
}

#define INSTANTIATE_TRY(f)                                   \
    template int f<Side::Hi>(PHASE*, int, int);              \
    template int f<Side::Yo>(PHASE*, int, int);
// The template bodies are in this file, so a generator used elsewhere needs its line here for both
// sides to link.
INSTANTIATE_TRY(try_moves_leap)
INSTANTIATE_TRY(try_moves_lion)
INSTANTIATE_TRY(try_moves_step)
INSTANTIATE_TRY(try_moves_mao)
INSTANTIATE_TRY(try_moves_ride)
INSTANTIATE_TRY(try_moves_grasshopper)
INSTANTIATE_TRY(try_moves_kangaroo)
INSTANTIATE_TRY(try_moves_dolphin)
INSTANTIATE_TRY(try_moves_lionhop)
INSTANTIATE_TRY(try_moves_locust)
INSTANTIATE_TRY(try_moves_siren)
INSTANTIATE_TRY(try_moves_pao)
INSTANTIATE_TRY(try_moves_equihop)
INSTANTIATE_TRY(try_moves_bird)
INSTANTIATE_TRY(try_moves_none)
#undef INSTANTIATE_TRY

#define INSTANTIATE_FEED(f)                        \
    template int f<Side::Hi>(PHASE*, MOVE*);       \
    template int f<Side::Yo>(PHASE*, MOVE*);
INSTANTIATE_FEED(try_exchanges)
INSTANTIATE_FEED(try_drops)
INSTANTIATE_FEED(try_interpose_drops)
INSTANTIATE_FEED(try_interpose_drops_transform)
INSTANTIATE_FEED(try_drops_dropmate)
#undef INSTANTIATE_FEED
