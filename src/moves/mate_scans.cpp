// Mate and stalemate scans.
#include "moves/mate_scans.h"

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "moves/kind_trials.h"
#include "moves/trials.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"
#include "problem/validation.h"

namespace {

enum class Family { Plain, Allin, Messigny, Orphan, Tenjiku };

struct BoardOrder {
    uint8_t sq[BOARD_SIZE];
    constexpr BoardOrder() : sq{} {
        for (int i = 0; i < BOARD_SIZE; ++i) sq[i] = static_cast<uint8_t>(i);
    }
};
constexpr BoardOrder board_order;

// The mate scans start next to the royal piece; a side without one on the
// board is walked in board order.
template <Side S, bool Mate>
inline const uint8_t* scan_order(const PHASE* php) {
    int royal = SideTraits<S>::royal(php);
    if (Mate && royal < BOARD_SIZE) return near_order[royal];
    return board_order.sq;
}

template <Side S>
inline TryOp mate_drops() {
    return S == Side::Hi ? dispatch.op_try_hi_mate_drops : dispatch.op_try_yo_mate_drops;
}

template <Side S>
inline int all_drops(PHASE* php, MOVE* mv) {
    return try_drops<S>(php, mv);
}

// The drops onto the empty square s: the mating drops, or all of them; 0 ends the scan.
template <Side S, bool Mate>
inline int drops_on(PHASE* php, MOVE& mv, int s) {
    mv.from = NOP;
    mv.via = NOP;
    mv.to = static_cast<uint8_t>(s);
    return Mate ? mate_drops<S>()(php, &mv) : all_drops<S>(php, &mv);
}

// 複玉: a side that owns two or more royal pieces is not mated.
template <Side S>
inline bool has_spare_royal(const PHASE* php) {
    if (!(scond_flags & SC_MULTI_KING)) return false;
    count_royals(php);
    return (S == Side::Hi ? hi_royal_total : yo_royal_total) >= 2;
}

// The try roles of side R for the piece on s with the powers of kind.
template <Side R>
inline int try_kind(PHASE* php, int s, int kind) {
    const PIECE_INFO& p = PIECE(kind);
    if constexpr (R == Side::Hi)
        return p.try_hi_moves_leaper(php, s, kind) == 0 || p.try_hi_moves_rider(php, s, kind) == 0 ? 0 : 1;
    else
        return p.try_yo_moves_leaper(php, s, kind) == 0 || p.try_yo_moves_rider(php, s, kind) == 0 ? 0 : 1;
}

// Once for each code of a 0xff-terminated list of at most ten borrowed powers.
template <Side R>
int try_borrowed(PHASE* php, int s, const uint8_t* codes) {
    for (int i = 0; i < MAX_ATTACK_PC && codes[i] != 0xff; ++i)
        if (try_kind<R>(php, s, codes[i]) == 0) return 0;
    return 1;
}

template <Side S>
int try_orphan(PHASE* php, int s, ATTACK_ENTRY* const* lists) {
    if (!lists || !lists[php->depth]) return 1;
    for (const ATTACK_ENTRY* e = lists[php->depth]; e->pos != NOP; ++e)
        if (e->pos == s) return try_borrowed<S>(php, s, e->pcs);
    return 1;  // no entry: the piece has no move
}

template <Side S, Family F>
int try_piece(PHASE* php, int s, uint8_t b) {
    int code = b & BB_PC;
    int eff = php->eff_board[s] & BB_PC;
    if constexpr (F == Family::Orphan) {
        if (code == orphan_pc) return try_orphan<S>(php, s, S == Side::Hi ? hi_orphan : yo_orphan);
        if (code == friend_pc) return try_orphan<S>(php, s, S == Side::Hi ? hi_friend : yo_friend);
    }
    if constexpr (F == Family::Tenjiku) {
        uint8_t (*powers)[10] = S == Side::Hi ? hi_tenjiku_powers : yo_tenjiku_powers;
        if ((piece_attr(code) & B_PA_ROYAL) && powers && powers[php->depth][0] != 0xff)
            return try_borrowed<S>(php, s, powers[php->depth]);
    }
    if constexpr (F == Family::Messigny) {
        MOVE mv = empty_move;
        mv.pc = static_cast<uint8_t>(code);
        mv.eff_pc = static_cast<uint8_t>(eff);
        mv.from = static_cast<uint8_t>(s);
        if (try_exchanges<S>(php, &mv) == 0) return 0;
    }
    return try_kind<S>(php, s, eff);
}

template <Side S, Family F, bool Mate>
int walk_board(PHASE* php) {
    using T = SideTraits<S>;
    constexpr Side O = T::other;
    const uint8_t* order = scan_order<S, Mate>(php);
    MOVE mv = empty_move;
    for (int i = 0; i < BOARD_SIZE; ++i) {
        int s = order[i];
        uint8_t b = php->board[s];
        if (b == 0) {
            if (drops_on<S, Mate>(php, mv, s) == 0) return 0;
            if constexpr (F == Family::Allin) {
                mv.from = NOP;
                mv.to = static_cast<uint8_t>(s);
                if ((Mate ? mate_drops<O>()(php, &mv) : all_drops<O>(php, &mv)) == 0) return 0;
            }
        } else if (b & T::own_bit) {
            if (try_piece<S, F>(php, s, b) == 0) return 0;
        } else if constexpr (F == Family::Allin) {
            if ((b & SideTraits<O>::own_bit) && try_kind<O>(php, s, php->eff_board[s] & BB_PC) == 0) return 0;
        }
    }
    return 1;
}

// All-in-Shogi: the side's own sink, and the by-other sink for the pieces of
// the other side that it moves or drops.
template <Side S>
void install_allin_sinks() {
    if constexpr (S == Side::Hi) {
        dispatch.op_try_hi_move = &try_hi_move;
        dispatch.op_try_yo_move = &try_yo_move_by_hi;
    } else {
        dispatch.op_try_yo_move = &try_yo_move;
        dispatch.op_try_hi_move = &try_hi_move_by_yo;
    }
}

template <Side S, Family F, bool Mate>
int scan(PHASE* php) {
    if constexpr (Mate) {
        if (has_spare_royal<S>(php)) return 0;
    }
    if constexpr (F == Family::Allin) install_allin_sinks<S>();
    if constexpr (F == Family::Messigny && Mate) {
        // The position enters the line for the drop-mate sink's look back.
        int d = php->depth;
        if (phase_stack && !phase_stack[d]) {
            phase_stack[d] = php;
            phase_stack[d + 1] = nullptr;
            int r = walk_board<S, F, Mate>(php);
            phase_stack[d] = nullptr;
            return r;
        }
    }
    return walk_board<S, F, Mate>(php);
}

// ---- Take&Make ----

template <Side S>
inline PieceNodeOp gen_leaper(const PIECE_INFO& p) {
    return S == Side::Hi ? p.gen_hi_moves_leaper : p.gen_yo_moves_leaper;
}
template <Side S>
inline PieceNodeOp gen_rider(const PIECE_INFO& p) {
    return S == Side::Hi ? p.gen_hi_moves_rider : p.gen_yo_moves_rider;
}

// Children of the attacker need not give check here; the switch is put back.
template <Side S>
void generate(PieceNodeOp gen, NODE* node, PHASE* php, const MOVE& working) {
    MOVE mv = working;
    if constexpr (S == Side::Hi) {
        uint8_t saved = non_check_flag;
        non_check_flag = 0xff;
        gen(node, php, &mv);
        non_check_flag = saved;
    } else {
        gen(node, php, &mv);
    }
    // The generators leave the move in the child's position only.
    for (NODE* c = node_at(node->next); c; c = node_at(c->sibling)) c->move = phase_at(c->phase)->move;
}

// The children of node that captured nothing, each offered from php as a move
// of the working piece; for a stalemate scan the first one is enough.
template <Side S, bool Mate>
int offer_quiet_children(PHASE* php, const NODE* node, const MOVE& working) {
    for (NODE* c = node_at(node->next); c; c = node_at(c->sibling)) {
        if (c->move.cap != NO_PIECE) continue;
        if (!Mate) return 0;
        MOVE mv = working;
        mv.to = c->move.to;
        mv.via = c->move.via;
        mv.flag = 0;
        if (trial_sink<S>()(php, &mv) == 0) return 0;
    }
    return 1;
}

// The table entries of code c on square t swapped for the other side's while
// one generation runs: the captured piece moves in its own direction.
template <class E>
struct EntrySwap {
    E* own;
    int t;
    E saved;
    EntrySwap(E* own_entries, E* other_entries, int square) : own(own_entries), t(square), saved() {
        if (own && other_entries) saved = own[t], own[t] = other_entries[t];
        else own = nullptr;
    }
    ~EntrySwap() {
        if (own) own[t] = saved;
    }
};

// Second legs of the first-leg child e, which captured code c on its to.
template <Side S, bool Mate>
int second_legs(NODE* e) {
    constexpr int own = SideTraits<S>::index, other = SideTraits<SideTraits<S>::other>::index;
    PHASE* ep = phase_at(e->phase);
    int t = e->move.to, c = e->move.cap;
    if (!ep || !piece_info[c]) return 1;
    MOVE working = empty_move;
    working.pc = ep->board[t] & BB_PC;
    working.eff_pc = static_cast<uint8_t>(c);
    working.from = static_cast<uint8_t>(t);
    int r;
    {
        EntrySwap<uint8_t*> leaps(side_leap_tbl[own][c], side_leap_tbl[other][c], t);
        generate<S>(gen_leaper<S>(PIECE(c)), e, ep, working);
    }
    r = offer_quiet_children<S, Mate>(ep, e, working);
    free_children(e);
    if (r == 0) return 0;
    {
        EntrySwap<uint8_t**> rides(side_ride_tbl[own][c], side_ride_tbl[other][c], t);
        EntrySwap<uint8_t**> extras(side_extra_tbl[own][c], side_extra_tbl[other][c], t);
        generate<S>(gen_rider<S>(PIECE(c)), e, ep, working);
    }
    r = offer_quiet_children<S, Mate>(ep, e, working);
    free_children(e);
    return r;
}

template <Side S, bool Mate>
int first_legs(PHASE* php, NODE* tmp, PieceNodeOp gen, const MOVE& working) {
    generate<S>(gen, tmp, php, working);
    int r = offer_quiet_children<S, Mate>(php, tmp, working);
    for (NODE* e = node_at(tmp->next); r && e; e = node_at(e->sibling))
        if (e->move.cap != NO_PIECE) r = second_legs<S, Mate>(e);
    free_children(tmp);
    return r;
}

template <Side S, bool Mate>
int walk_takemake(PHASE* php, NODE* tmp) {
    using T = SideTraits<S>;
    const uint8_t* order = scan_order<S, true>(php);
    MOVE mv = empty_move;
    for (int i = 0; i < BOARD_SIZE; ++i) {
        int s = order[i];
        uint8_t b = php->board[s];
        if (b == 0) {
            if (drops_on<S, Mate>(php, mv, s) == 0) return 0;
            continue;
        }
        if (!(b & T::own_bit)) continue;
        MOVE working = empty_move;
        working.pc = b & BB_PC;
        working.eff_pc = php->eff_board[s] & BB_PC;
        working.from = static_cast<uint8_t>(s);
        const PIECE_INFO& p = PIECE(working.eff_pc);
        if (first_legs<S, Mate>(php, tmp, gen_leaper<S>(p), working) == 0) return 0;
        if (first_legs<S, Mate>(php, tmp, gen_rider<S>(p), working) == 0) return 0;
    }
    return 1;
}

// The legs are real children under a temporary node; everything is given back
// and the position's child count is left as it was.
template <Side S, bool Mate>
int scan_takemake(PHASE* php) {
    if constexpr (Mate) {
        if (has_spare_royal<S>(php)) return 0;
    }
    uint16_t count = php->child_count;
    NODE* tmp = alloc_node();
    free_phase(phase_at(tmp->phase));
    tmp->phase = 0;
    int r = walk_takemake<S, Mate>(php, tmp);
    free_node(tmp);
    php->child_count = count;
    return r;
}

}  // namespace

template <Side S> int is_mated(PHASE* php) { return scan<S, Family::Plain, true>(php); }
template <Side S> int is_mated_allin(PHASE* php) { return scan<S, Family::Allin, true>(php); }
template <Side S> int is_mated_messigny(PHASE* php) { return scan<S, Family::Messigny, true>(php); }
template <Side S> int is_mated_orphan(PHASE* php) { return scan<S, Family::Orphan, true>(php); }
template <Side S> int is_mated_tenjiku(PHASE* php) { return scan<S, Family::Tenjiku, true>(php); }
template <Side S> int is_mated_takemake(PHASE* php) { return scan_takemake<S, true>(php); }

template <Side S> int is_stalemated(PHASE* php) { return scan<S, Family::Plain, false>(php); }
template <Side S> int is_stalemated_allin(PHASE* php) { return scan<S, Family::Allin, false>(php); }
template <Side S> int is_stalemated_messigny(PHASE* php) { return scan<S, Family::Messigny, false>(php); }
template <Side S> int is_stalemated_orphan(PHASE* php) { return scan<S, Family::Orphan, false>(php); }
template <Side S> int is_stalemated_tenjiku(PHASE* php) { return scan<S, Family::Tenjiku, false>(php); }
template <Side S> int is_stalemated_takemake(PHASE* php) { return scan_takemake<S, false>(php); }

#define INSTANTIATE_SCAN(f)           \
    template int f<Side::Hi>(PHASE*); \
    template int f<Side::Yo>(PHASE*);
INSTANTIATE_SCAN(is_mated)
INSTANTIATE_SCAN(is_mated_allin)
INSTANTIATE_SCAN(is_mated_messigny)
INSTANTIATE_SCAN(is_mated_orphan)
INSTANTIATE_SCAN(is_mated_tenjiku)
INSTANTIATE_SCAN(is_mated_takemake)
INSTANTIATE_SCAN(is_stalemated)
INSTANTIATE_SCAN(is_stalemated_allin)
INSTANTIATE_SCAN(is_stalemated_messigny)
INSTANTIATE_SCAN(is_stalemated_orphan)
INSTANTIATE_SCAN(is_stalemated_tenjiku)
INSTANTIATE_SCAN(is_stalemated_takemake)
#undef INSTANTIATE_SCAN
