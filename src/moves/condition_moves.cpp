// Whole-side move generation by condition: Messigny, All-in-Shogi,
// Orphan/Friend, 天竺 and Take&Make.
#include "moves/condition_moves.h"

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/program.h"
#include "moves/attacker_moves.h"
#include "moves/defender_moves.h"
#include "moves/make_move.h"
#include "moves/side_tables.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

namespace {

constexpr uint8_t END = 0xff;

// The gen_moves role of mv->eff_pc for side S: leaper part, then rider part.
template <Side S>
inline void gen_piece(NODE* ndp, PHASE* php, MOVE* mv) {
    const PIECE_INFO& pi = PIECE(mv->eff_pc);
    if constexpr (S == Side::Hi) {
        pi.gen_hi_moves_leaper(ndp, php, mv);
        pi.gen_hi_moves_rider(ndp, php, mv);
    } else {
        pi.gen_yo_moves_leaper(ndp, php, mv);
        pi.gen_yo_moves_rider(ndp, php, mv);
    }
}

// The working move of the piece on sq moving with the powers of eff.
inline MOVE piece_move(const PHASE* php, int sq, int eff) {
    MOVE mv = empty_move;
    mv.pc = php->board[sq] & BB_PC;
    mv.eff_pc = static_cast<uint8_t>(eff);
    mv.from = static_cast<uint8_t>(sq);
    return mv;
}

// The drops of side S onto the empty square sq.
template <Side S>
inline void gen_drops_on(NODE* ndp, PHASE* php, int sq) {
    MOVE mv = empty_move;
    mv.from = NOP;
    mv.to = static_cast<uint8_t>(sq);
    (S == Side::Hi ? dispatch.op_gen_hi_drops : dispatch.op_gen_yo_drops)(ndp, php, &mv);
}

// The moves of the piece on sq with its board code's powers, or with each
// borrowed code of a 0xff-terminated list of at most ten.
template <Side S>
inline void gen_borrowed(NODE* ndp, PHASE* php, int sq, const uint8_t* codes) {
    for (int i = 0; i < MAX_ATTACK_PC && codes[i] != END; ++i) {
        MOVE mv = piece_move(php, sq, codes[i]);
        gen_piece<S>(ndp, php, &mv);
    }
}

// Over the board: the drops of side S onto each empty square, own(sq, code) for
// each square with a piece of S of board code code.
template <Side S, typename Own>
inline void gen_over_board(NODE* ndp, PHASE* php, Own own) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = php->board[sq];
        if (b == 0) gen_drops_on<S>(ndp, php, sq);
        else if (b & SideTraits<S>::own_bit) own(sq, b & BB_PC);
    }
}

// The move a child was made with (children still hold their positions).
inline const MOVE& child_move(const NODE* c) { return phase_at(c->phase)->move; }

}  // namespace

// ---- Messigny ----

template <Side S>
void gen_exchanges(NODE* ndp, PHASE* php, MOVE* mv) {
    for (int t = 0; t < BOARD_SIZE; ++t) {
        uint8_t b = php->board[t];
        if (t == mv->from || !is_exchange_partner<S>(b, mv->pc)) continue;
        MOVE x = *mv;
        x.to = static_cast<uint8_t>(t);
        x.flag = MV_SWAP;
        build_child<S, S>(ndp, php, &x);
    }
}

template <Side S>
void gen_moves_messigny(NODE* ndp, PHASE* php) {
    gen_over_board<S>(ndp, php, [=](int sq, int) {
        MOVE mv = piece_move(php, sq, php->eff_board[sq] & BB_PC);
        gen_exchanges<S>(ndp, php, &mv);
        gen_piece<S>(ndp, php, &mv);
    });
}

// ---- All-in-Shogi ----

template <Side S>
void gen_moves_allin(NODE* ndp, PHASE* php) {
    using T = SideTraits<S>;
    constexpr Side O = T::other;
    DispatchTable& d = dispatch;
    if constexpr (S == Side::Hi) {
        d.op_add_hi_drop = &add_hi_drop;
        d.op_add_hi_move = &add_hi_move;
        d.op_add_yo_drop = &add_yo_drop_by_hi;
        d.op_add_yo_move = d.op_add_yo_checking_move = &add_yo_move_by_hi;
    } else {
        d.op_add_hi_drop = &add_hi_drop_by_yo;
        d.op_add_yo_drop = &add_yo_drop;
        d.op_add_hi_move = &add_hi_move_by_yo;
        d.op_add_yo_move = d.op_add_yo_checking_move = &add_yo_move;
    }
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        if (b == 0) {
            gen_drops_on<S>(ndp, php, sq);
            gen_drops_on<O>(ndp, php, sq);
        } else if (b & T::own_bit) {
            MOVE mv = piece_move(php, sq, php->eff_board[sq] & BB_PC);
            gen_piece<S>(ndp, php, &mv);
        } else if (b & SideTraits<O>::own_bit) {
            MOVE mv = piece_move(php, sq, php->eff_board[sq] & BB_PC);
            gen_piece<O>(ndp, php, &mv);
        }
    }
    // Every child leaves the other side to move, whichever side's piece moved.
    for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        PHASE* cp = phase_at(c->phase);
        if constexpr (S == Side::Hi) cp->phase_flags |= PF_YO_TO_MOVE;
        else cp->phase_flags &= static_cast<uint8_t>(~PF_YO_TO_MOVE);
    }
}

// ---- Orphan and Friend ----

template <Side S>
void gen_moves_orphan(NODE* ndp, PHASE* php) {
    const int d = php->depth;
    gen_over_board<S>(ndp, php, [=](int sq, int code) {
        if (code == orphan_pc || code == friend_pc) {
            ATTACK_ENTRY* e = code == orphan_pc ? (S == Side::Hi ? hi_orphan : yo_orphan)[d]
                                                : (S == Side::Hi ? hi_friend : yo_friend)[d];
            for (; e->pos != NOP; ++e)
                if (e->pos == sq) {
                    gen_borrowed<S>(ndp, php, sq, e->pcs);
                    break;
                }
        } else {
            MOVE mv = piece_move(php, sq, code);
            gen_piece<S>(ndp, php, &mv);
        }
    });
    // Two borrowed powers reaching one square make one move: the child nearest
    // the head stays. A promoted and an unpromoted arrival are two moves.
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        const MOVE& m = child_move(c);
        if (m.pc == orphan_pc || m.pc == friend_pc) {
            for (NODE* h = node_at(ndp->next); h != c; h = node_at(h->sibling)) {
                const MOVE& k = child_move(h);
                if (k.pc == m.pc && k.from == m.from && k.to == m.to && k.via == m.via &&
                    (k.flag & MV_PROMOTE) == (m.flag & MV_PROMOTE)) {
                    remove_child(c, ndp, php);
                    break;
                }
            }
        }
        c = following;
    }
}

// ---- 天竺 ----

template <Side S>
void gen_moves_tenjiku(NODE* ndp, PHASE* php) {
    const uint8_t* powers = (S == Side::Hi ? hi_tenjiku_powers : yo_tenjiku_powers)[php->depth];
    int royal_pc = -1;
    gen_over_board<S>(ndp, php, [=, &royal_pc](int sq, int code) {
        if (PIECE(code).attr & B_PA_ROYAL) {
            royal_pc = code;
            if (powers[0] != END) {
                gen_borrowed<S>(ndp, php, sq, powers);
                return;
            }
        }
        MOVE mv = piece_move(php, sq, code);
        gen_piece<S>(ndp, php, &mv);
    });
    if (royal_pc < 0) return;
    // One child per destination of the royal; the one nearest the head stays.
    bool reached[TABLE_SQUARES] = {};
    for (NODE* c = node_at(ndp->next); c;) {
        NODE* following = node_at(c->sibling);
        const MOVE& m = child_move(c);
        if (m.pc == royal_pc) {
            if (reached[m.to]) remove_child(c, ndp, php);
            else reached[m.to] = true;
        }
        c = following;
    }
}

// ---- Take&Make ----

namespace {

// Gives the side S's table entries of code c on square t those of the other
// side while it lives, so that a captured piece moves in its own direction.
template <Side S>
struct BorrowedTables {
    static constexpr int own = SideTraits<S>::index;
    static constexpr int other = SideTraits<SideTraits<S>::other>::index;
    int c, t;
    uint8_t* leap;
    uint8_t** ride;
    uint8_t** extra;

    BorrowedTables(int code, int sq)
        : c(code), t(sq), leap(side_leap_tbl[own][c][t]), ride(side_ride_tbl[own][c][t]),
          extra(side_extra_tbl[own][c][t]) {
        side_leap_tbl[own][c][t] = side_leap_tbl[other][c][t];
        side_ride_tbl[own][c][t] = side_ride_tbl[other][c][t];
        side_extra_tbl[own][c][t] = side_extra_tbl[other][c][t];
    }
    ~BorrowedTables() {
        side_leap_tbl[own][c][t] = leap;
        side_ride_tbl[own][c][t] = ride;
        side_extra_tbl[own][c][t] = extra;
    }
};

// A two-leg child of ndp before stop with the same combined move.
bool converted_before(const NODE* ndp, const NODE* stop, const MOVE& two) {
    for (const NODE* h = node_at(ndp->next); h != stop; h = node_at(h->sibling)) {
        const MOVE& m = child_move(h);
        if (m.pc == two.pc && m.from == two.from && m.via == two.via && m.to == two.to &&
            m.via_cap == two.via_cap && ((m.flag ^ two.flag) & MV_PROMOTE) == 0)
            return true;
    }
    return false;
}

// The capturing child e of ndp becomes its two-leg moves (none when the
// captured piece has no quiet move from the capture square).
template <Side S>
void convert_capture(NODE* ndp, PHASE* php, NODE* e) {
    PHASE* ep = phase_at(e->phase);
    const MOVE first = ep->move;
    const int t = first.to, c = first.cap;
    {
        BorrowedTables<S> borrowed(c, t);
        MOVE second = piece_move(ep, t, c);
        gen_piece<S>(e, ep, &second);
    }
    for (NODE* q = node_at(e->next); q;) {
        NODE* following = node_at(q->sibling);
        PHASE* qp = phase_at(q->phase);
        MOVE two = qp->move;
        two.pc = first.pc;
        two.from = first.from;
        two.via = static_cast<uint8_t>(t);
        two.via_cap = static_cast<uint8_t>(c);
        two.flag = static_cast<uint16_t>((two.flag & ~MV_SAME) | (first.flag & (MV_SAME | MV_PROMOTE)));
        if (qp->move.cap != NO_PIECE || converted_before(ndp, e, two)) {
            remove_child(q, e, ep);
        } else {
            unlink_child(q, e);
            qp->move = two;
            q->move = two;
            --qp->depth;
            --q->depth;
            q->sibling = e->sibling;
            e->sibling = node_index(q);
            ++php->child_count;
        }
        q = following;
    }
    const NODE* ndq = e;
    if (ndq->next != 0) assertion_failed(S == Side::Hi ? "src/check" : "src/escape", __LINE__, "ndq->next == NULL");
    remove_child(e, ndp, php);
}

}  // namespace

template <Side S>
void gen_moves_takemake(NODE* ndp, PHASE* php) {
    gen_side_moves<S>(ndp, php);
    for (NODE* e = node_at(ndp->next); e;) {
        NODE* following = node_at(e->sibling);
        if (child_move(e).cap != NO_PIECE) convert_capture<S>(ndp, php, e);
        e = following;
    }
}

INSTANTIATE_BOTH_SIDES(gen_exchanges)
INSTANTIATE_BOTH_SIDES(gen_moves_messigny)
INSTANTIATE_BOTH_SIDES(gen_moves_allin)
INSTANTIATE_BOTH_SIDES(gen_moves_orphan)
INSTANTIATE_BOTH_SIDES(gen_moves_tenjiku)
INSTANTIATE_BOTH_SIDES(gen_moves_takemake)
