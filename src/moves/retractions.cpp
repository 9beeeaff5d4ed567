// Retractions of both sides: the whole-side generators, the per-kind origins,
// the variants of one origin and the child build with its tests.
//
// The origins of a move of side S onto t are read from the other side's tables
// at t: its leap lists and rays are the reversed vectors of S's.
#include "moves/retractions.h"

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "moves/attacker_moves.h"
#include "moves/make_move.h"
#include "moves/placement.h"
#include "moves/replay.h"
#include "moves/side_tables.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

uint8_t side_retro_lenders[2][BOARD_SIZE + 1];
uint8_t side_retro_lender[2] = {NOP, NOP};

namespace {

constexpr uint8_t END = 0xff;
constexpr int CENTRE = 40;  // its own point mirror
constexpr int PROBE_PHASE = 11;
constexpr uint8_t no_row[1] = {END};

inline int mirror_of(int sq) { return BOARD_SIZE - 1 - sq; }

template <Side S>
constexpr Side other = SideTraits<S>::other;

template <Side S>
inline uint8_t& lender() {
    return side_retro_lender[SideTraits<S>::index];
}

// AntiCirce rebirth squares of the piece of code pc (by its base code).
template <Side S>
const uint8_t* rebirth_row(int pc) {
    int base = pc & BB_BASE;
    if (base >= HAND_SIZE) return no_row;
    return S == Side::Hi ? hi_rebirth_squares[base] : yo_rebirth_squares[base];
}

// Under AntiCirce a capture on to leaves the capturer there when to is its
// rebirth square or the rebirth square the capture would choose is occupied
// (from is already empty when the square is chosen).
template <Side S>
bool capturer_stays(const PHASE* php, const MOVE* m) {
    const uint8_t* row = rebirth_row<S>(m->pc);
    if (row[0] == END || is_rebirth_square<S>(php, m)) return true;
    auto taken = [&](int sq) { return sq != m->from && php->board[sq] != 0; };
    const int file = square_file(m->to);
    if ((m->pc & BB_BASE) == PC_FU) return taken(row[file - 1]);
    if (row[1] == END) return taken(row[0]);
    if (file < 5) return taken(row[0]);
    if (file > 5) return taken(row[1]);
    return taken(row[0]) && taken(row[1]);
}

// 点鏡: whether the piece could have moved from m->from with the power this
// pass reverses. A piece uses the code of the piece on its point mirror, its
// own code when the mirror holds none; before the move to held the piece now
// restored there (m->cap) or nothing.
template <Side S>
bool tenkyo_admits(const PHASE* php, const MOVE* m) {
    if (!(scond_flags & SC_TENKYO)) return true;
    const int l = lender<S>(), o = m->from, t = m->to;
    if (l == t) return o == mirror_of(t) && m->cap == m->eff_pc;  // the captured piece lent its power
    if (l != NOP) return o == mirror_of(l);
    if (o == CENTRE) return true;
    const int mirror = mirror_of(o);
    if (mirror == t) return m->cap == NO_PIECE;
    return !(php->board[mirror] & BB_NEUTRAL);
}

// The variants of one origin; uncaptures false when a piece on to would have
// stood in the mover's way (the Hamster's path crosses its landing square).
template <Side S>
void add_variants(NODE* ndp, PHASE* php, const MOVE* mv, bool uncaptures) {
    using T = SideTraits<S>;
    const int o = mv->from;
    if ((mv->flag & MV_PROMOTE) && !T::in_zone(o) && !T::in_zone(mv->to)) return;
    MOVE m = *mv;
    m.cap = NO_PIECE;
    m.reloc = NOP;
    const uint8_t b = php->board[o];
    if (b == 0) {
        if (tenkyo_admits<S>(php, &m)) add_retraction<S>(ndp, php, &m);
        if (!uncaptures || ((fcond_flags & FC_ANTICIRCE) && !capturer_stays<S>(php, &m))) return;
        const bool pwc = fcond_flags & FC_PWC;
        const int16_t* hand = T::hand(php);
        for (const uint8_t* c = hand_pcs; *c != END; ++c) {
            if (hand[*c] <= 0) continue;
            const int codes[2] = {*c, (PIECE(*c).attr & B_PA_PROMOTABLE) ? promoted_code(*c) : -1};
            for (int cap : codes) {
                if (cap < 0) continue;
                m.cap = static_cast<uint8_t>(cap);
                // Under PWC a captured piece goes to hand only when it cannot be placed.
                if (pwc && !test_uncapture<S>(php, &m)) continue;
                if (tenkyo_admits<S>(php, &m)) add_retraction<S>(ndp, php, &m);
            }
        }
    } else if ((fcond_flags & FC_PWC) && (b & T::enemy_bit) && uncaptures) {
        // The piece on the origin was captured on to and placed there.
        m.cap = b & BB_PC;
        m.reloc = static_cast<uint8_t>(o);
        m.flag |= MV_RELOC;
        if (tenkyo_admits<S>(php, &m)) add_retraction<S>(ndp, php, &m);
    }
}

// A capture on m->to from m->from, the capturer reborn on m->reloc: one child
// per code the side holds (and its promoted form).
template <Side S>
void add_rebirth_uncaptures(NODE* ndp, PHASE* php, MOVE* m) {
    using T = SideTraits<S>;
    if ((m->flag & MV_PROMOTE) && !T::in_zone(m->from) && !T::in_zone(m->to)) return;
    const int16_t* hand = T::hand(php);
    for (const uint8_t* c = hand_pcs; *c != END; ++c) {
        if (hand[*c] <= 0) continue;
        m->cap = *c;
        add_retraction<S>(ndp, php, m);
        if (PIECE(*c).attr & B_PA_PROMOTABLE) {
            m->cap = promoted_code(*c);
            add_retraction<S>(ndp, php, m);
        }
    }
}

// AntiCirce: the piece standing on its rebirth square R came there by a
// capture elsewhere. Before the move R was empty, so it does not block a path
// and may be the origin itself (a piece reborn where it started).
template <Side S, bool Rides>
void add_rebirth_retractions(NODE* ndp, PHASE* php, const MOVE* mv) {
    if (!(fcond_flags & FC_ANTICIRCE) || lender<S>() == mv->to) return;
    const int base = mv->pc & BB_BASE;
    const bool kind = Rides ? base == PC_KY || base == PC_KA || base == PC_HI
                            : (base >= PC_FU && base <= PC_HI) || base == PC_OU;
    if (!kind) return;
    MOVE m = *mv;
    int i = 0;
    if (!find_rebirth_square<S>(php, &m, &i)) return;
    const int r = m.reloc;
    int first = 0, last = BOARD_SIZE - 1;
    if (base == PC_FU) {
        first = i * 9, last = first + 8;
    } else if (base <= PC_KI) {
        if (i == 0) last = 44;
        else first = 36;
    }
    m.flag |= MV_RELOC;
    auto open = [&](int sq) { return sq == r || php->board[sq] == 0; };
    for (int x = first; x <= last; ++x) {
        if (x == r || php->board[x] != 0) continue;
        m.to = static_cast<uint8_t>(x);
        if constexpr (Rides) {
            uint8_t** const* rays = ride_table<other<S>>(m.eff_pc);
            if (!rays) return;
            for (uint8_t** ray = rays[x]; *ray; ++ray)
                for (const uint8_t* q = *ray; *q != END; ++q) {
                    if (open(*q)) {
                        m.from = *q;
                        add_rebirth_uncaptures<S>(ndp, php, &m);
                    } else if (php->board[*q] != PC_PT) {
                        break;
                    }
                }
        } else {
            uint8_t* const* leaps = leap_table<other<S>>(m.eff_pc);
            if (!leaps) return;
            for (const uint8_t* q = leaps[x]; *q != END; ++q) {
                if (!open(*q)) continue;
                m.from = *q;
                add_rebirth_uncaptures<S>(ndp, php, &m);
            }
        }
    }
}

// Both parts of the gen_retractions role of code eff for the piece of code pc on t.
template <Side S>
void run_roles(NODE* ndp, PHASE* php, int pc, int eff, int t, uint16_t flag) {
    const PIECE_INFO& info = PIECE(eff);
    MOVE m = empty_move;
    m.pc = static_cast<uint8_t>(pc);
    m.eff_pc = static_cast<uint8_t>(eff);
    m.to = static_cast<uint8_t>(t);
    m.flag = flag;
    MOVE r = m;
    if constexpr (S == Side::Hi) {
        info.gen_hi_retractions_leaper(ndp, php, &m);
        info.gen_hi_retractions_rider(ndp, php, &r);
    } else {
        info.gen_yo_retractions_leaper(ndp, php, &m);
        info.gen_yo_retractions_rider(ndp, php, &r);
    }
}

// Retractions of the piece of code pc on t, plain and as an un-promotion, with
// the power of code eff; with its own power (eff 0) a promoted piece moved as
// its base code before it promoted.
template <Side S>
void run_both_forms(NODE* ndp, PHASE* php, int pc, int eff, int t) {
    run_roles<S>(ndp, php, pc, eff ? eff : pc, t, 0);
    if (pc & BB_PROMOTED) run_roles<S>(ndp, php, base_code(pc), eff ? eff : base_code(pc), t, MV_PROMOTE);
}

// 点鏡: the moves made with a borrowed power. A lender L lent its code to a
// piece on its mirror, the origin; so the origin must be free now (or hold the
// piece PWC placed there). The piece captured on t lent its code when the
// origin was t's own mirror.
template <Side S>
void add_lent_retractions(NODE* ndp, PHASE* php, int pc, int t) {
    using T = SideTraits<S>;
    const bool pwc = fcond_flags & FC_PWC;
    auto origin_free = [&](int o) { return php->board[o] == 0 || (pwc && (php->board[o] & T::enemy_bit)); };
    for (const uint8_t* l = side_retro_lenders[T::index]; *l != NOP; ++l) {
        if (*l == t || !origin_free(mirror_of(*l))) continue;
        lender<S>() = *l;
        run_both_forms<S>(ndp, php, pc, php->board[*l] & BB_PC, t);
    }
    const int o = mirror_of(t);
    if (o != t && origin_free(o)) {
        lender<S>() = static_cast<uint8_t>(t);
        const uint8_t ob = php->board[o];
        if (ob != 0) {
            run_both_forms<S>(ndp, php, pc, ob & BB_PC, t);
        } else {
            const int16_t* hand = T::hand(php);
            for (const uint8_t* c = hand_pcs; *c != END; ++c) {
                if (hand[*c] <= 0) continue;
                run_both_forms<S>(ndp, php, pc, *c, t);
                if (PIECE(*c).attr & B_PA_PROMOTABLE) run_both_forms<S>(ndp, php, pc, promoted_code(*c), t);
            }
        }
    }
    lender<S>() = NOP;
}

inline bool is_capture(const MOVE& m) { return m.cap != NO_PIECE || m.via_cap != NO_PIECE; }

// 禁欲 (Greedy false) and 強欲: a child whose retraction took back a capture
// (a quiet move under 強欲) goes when the side's moves before it include a
// quiet move (a capture under 強欲).
template <Side S, bool Greedy>
void drop_refuted_retractions(NODE* ndp, PHASE* php) {
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        PHASE* cp = phase_at(c->phase);
        if ((cp->move.cap != NO_PIECE) != Greedy) {
            if constexpr (S == Side::Hi) dispatch.op_gen_hi_moves(c, cp);
            else dispatch.op_gen_yo_moves(c, cp);
            bool refuted = false;
            for (NODE* g = node_at(c->next); g && !refuted; g = node_at(g->sibling))
                refuted = is_capture(phase_at(g->phase)->move) == Greedy;
            free_children(c);
            cp->child_count = 0;
            if (refuted) remove_child(c, ndp, php);
        }
        c = following;
    }
}

}  // namespace

template <Side S>
void gen_retractions(NODE* ndp, PHASE* php) {
    using T = SideTraits<S>;
    const bool tenkyo = scond_flags & SC_TENKYO;
    if (tenkyo) {
        uint8_t* lenders = side_retro_lenders[T::index];
        int n = 0;
        for (int sq = 0; sq < BOARD_SIZE; ++sq)
            if (sq != CENTRE && (php->board[sq] & BB_NEUTRAL)) lenders[n++] = static_cast<uint8_t>(sq);
        lenders[n] = NOP;
    }
    for (int t = 0; t < BOARD_SIZE; ++t) {
        const uint8_t b = php->board[t];
        if (!(b & T::own_bit)) continue;
        const int pc = b & BB_PC;
        run_both_forms<S>(ndp, php, pc, 0, t);
        if (!(pc & BB_PROMOTED) && (PIECE(pc).attr & B_PA_HAND)) {
            MOVE m = empty_move;
            m.pc = m.eff_pc = static_cast<uint8_t>(pc);
            m.to = static_cast<uint8_t>(t);
            m.flag = 0;
            add_retraction<S>(ndp, php, &m);
        }
        if (tenkyo) add_lent_retractions<S>(ndp, php, pc, t);
    }
}

template <Side S>
void gen_retractions_abstinent(NODE* ndp, PHASE* php) {
    gen_retractions<S>(ndp, php);
    drop_refuted_retractions<S, false>(ndp, php);
}

template <Side S>
void gen_retractions_greedy(NODE* ndp, PHASE* php) {
    gen_retractions<S>(ndp, php);
    drop_refuted_retractions<S, true>(ndp, php);
}

template <Side S>
int gen_retractions_leap(NODE* ndp, PHASE* php, MOVE* mv) {
    if (uint8_t* const* leaps = leap_table<other<S>>(mv->eff_pc)) {
        for (const uint8_t* o = leaps[mv->to]; *o != END; ++o) {
            mv->from = *o;
            add_variants<S>(ndp, php, mv, true);
        }
    }
    add_rebirth_retractions<S, false>(ndp, php, mv);
    return 0;
}

template <Side S>
int gen_retractions_ride(NODE* ndp, PHASE* php, MOVE* mv) {
    if (uint8_t** const* rays = ride_table<other<S>>(mv->eff_pc)) {
        for (uint8_t** ray = rays[mv->to]; *ray; ++ray)
            for (const uint8_t* q = *ray; *q != END; ++q) {
                mv->from = *q;
                add_variants<S>(ndp, php, mv, true);
                if (!is_empty_or_pit(php->board[*q])) break;
            }
    }
    add_rebirth_retractions<S, true>(ndp, php, mv);
    return 0;
}

// A bird on t came from a square O of a line through a hurdle H next to t, H
// being the first piece on the way from O, and was deflected onto t. The lines
// are the reversed rays from H; the deflections are those listed for a move
// through the ray's nearest square onto H, the same for every origin of the ray.
template <Side S>
int gen_retractions_bird(NODE* ndp, PHASE* php, MOVE* mv) {
    uint8_t** const* rays = ride_table<other<S>>(mv->eff_pc);
    uint8_t** const* deflections = extra_table<S>(mv->eff_pc);
    if (!rays || !deflections) return 0;
    const int t = mv->to;
    bool seen[BOARD_SIZE] = {};
    for (const uint8_t* h = ou_leap_tbl[t]; *h != END; ++h) {
        if (!is_hurdle(php->board[*h])) continue;
        for (uint8_t** ray = rays[*h]; *ray; ++ray) {
            const uint8_t* q = *ray;
            if (*q == END || !deflections[*q]) continue;
            const uint8_t* d = deflections[*q][*h];
            if (!d || (d[0] != t && (d[0] == END || d[1] != t))) continue;
            bool crosses_t = false;
            for (; *q != END; ++q) {
                if (*q == t) {  // the Hamster turns back onto a square of its path
                    crosses_t = true;
                    continue;
                }
                if (!seen[*q]) {
                    seen[*q] = true;
                    mv->from = *q;
                    add_variants<S>(ndp, php, mv, !crosses_t);
                }
                if (!is_empty_or_pit(php->board[*q])) break;
            }
        }
    }
    return 0;
}

template <Side S>
void add_retraction_variants(NODE* ndp, PHASE* php, MOVE* mv) {
    add_variants<S>(ndp, php, mv, true);
}

template <Side S>
void add_retraction(NODE* ndp, PHASE* php, MOVE* mv) {
    mv->flag &= 0x00ff;
    NODE* child = alloc_node();
    PHASE* cp = phase_at(child->phase);
    int refused = unmake_move<S>(php, mv, cp);
    if (refused == 0)
        refused = run_phase == PROBE_PHASE ? test_retraction<S>(php, cp) : test_child<other<S>>(php, cp);
    if (refused != 0) {
        free_phase(cp);
        child->phase = 0;
        free_node(child);
        return;
    }
    push_child(ndp, child);
    child->depth = cp->depth;
}

template <Side S>
int test_retraction(PHASE* parent, PHASE* child) {
    child_analysis_flag = 0xff;
    int illegal = dispatch.op_analyze_position(child);
    child_analysis_flag = 0;
    if (illegal || (child->chk & SideTraits<S>::enemy_checked_bit)) return -1;
    ++parent->child_count;
    return 0;
}

template <Side S>
int test_uncapture(const PHASE* php, const MOVE* mv) {
    constexpr Side O = other<S>;
    const uint32_t attr = PIECE(mv->cap).attr;
    if (!(attr & PLACEMENT_ATTRS)) return 0;
    const uint8_t bits = (attr & B_PA_NEUTRAL) ? BB_NEUTRAL : SideTraits<O>::own_bit;
    return test_placement<O>(php, mv->cap, bits, mv->to, mv->from) != 0;
}

template <Side S>
int is_rebirth_square(const PHASE* php, const MOVE* mv) {
    MOVE m = *mv;
    int i;
    return find_rebirth_square<S>(php, &m, &i);
}

template <Side S>
int find_rebirth_square(const PHASE*, MOVE* mv, int* index) {
    const uint8_t* row = rebirth_row<S>(mv->pc);
    for (int i = 0; row[i] != END; ++i) {
        if (row[i] != mv->to) continue;
        mv->reloc = mv->to;
        *index = i;
        return 1;
    }
    return 0;
}

template void gen_retractions<Side::Hi>(NODE*, PHASE*);
template void gen_retractions<Side::Yo>(NODE*, PHASE*);
template void gen_retractions_abstinent<Side::Hi>(NODE*, PHASE*);
template void gen_retractions_abstinent<Side::Yo>(NODE*, PHASE*);
template void gen_retractions_greedy<Side::Hi>(NODE*, PHASE*);
template void gen_retractions_greedy<Side::Yo>(NODE*, PHASE*);
INSTANTIATE_BOTH_SIDES(gen_retractions_leap)
INSTANTIATE_BOTH_SIDES(gen_retractions_ride)
INSTANTIATE_BOTH_SIDES(gen_retractions_bird)
INSTANTIATE_BOTH_SIDES(add_retraction_variants)
INSTANTIATE_BOTH_SIDES(add_retraction)
INSTANTIATE_BOTH_SIDES(test_retraction)
INSTANTIATE_BOTH_SIDES(test_uncapture)
INSTANTIATE_BOTH_SIDES(is_rebirth_square)
INSTANTIATE_BOTH_SIDES(find_rebirth_square)
