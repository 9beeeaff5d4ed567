// Make-move chains and capture rules.
#include "moves/make_move.h"

#include "core/dispatch_table.h"
#include "moves/placement.h"
#include "moves/restrictions.h"
#include "moves/side_tables.h"

// Both counters go up on entry to a make step, so moves that are refused later are counted too.
uint64_t trial_move_count = 0;
uint64_t made_move_count = 0;

namespace {
constexpr uint8_t sq(int file, int rank) { return static_cast<uint8_t>(square_index(file, rank)); }
constexpr uint8_t END = 0xff;
}  // namespace

// Rows are indexed by base code and closed by END. The first row with squares is indexed by file
// minus one, and two-square rows list the lower file first; choose_rebirth relies on both orders.
const uint8_t hi_rebirth_squares[HAND_SIZE][10] = {
    {END},
    {sq(1, 7), sq(2, 7), sq(3, 7), sq(4, 7), sq(5, 7), sq(6, 7), sq(7, 7), sq(8, 7), sq(9, 7), END},
    {sq(1, 9), sq(9, 9), END},
    {sq(2, 9), sq(8, 9), END},
    {sq(3, 9), sq(7, 9), END},
    {sq(4, 9), sq(6, 9), END},
    {sq(8, 8), END},
    {sq(2, 8), END},
    {END}, {END}, {END}, {END}, {END}, {END}, {END}, {END}, {END},
    {sq(5, 9), END},
    {END}, {END}, {END}, {END},
};

// The other side's squares, turned by half a board: 8-8 becomes 2-2. Two-square rows still start
// with the lower file, so they are not simply the turned rows in the same order.
const uint8_t yo_rebirth_squares[HAND_SIZE][10] = {
    {END},
    {sq(1, 3), sq(2, 3), sq(3, 3), sq(4, 3), sq(5, 3), sq(6, 3), sq(7, 3), sq(8, 3), sq(9, 3), END},
    {sq(1, 1), sq(9, 1), END},
    {sq(2, 1), sq(8, 1), END},
    {sq(3, 1), sq(7, 1), END},
    {sq(4, 1), sq(6, 1), END},
    {sq(2, 2), END},
    {sq(8, 2), END},
    {END}, {END}, {END}, {END}, {END}, {END}, {END}, {END}, {END},
    {sq(5, 1), END},
    {END}, {END}, {END}, {END},
};

namespace {

template <Side S>
const uint8_t* rebirth_row(int base) {
    return S == Side::Hi ? hi_rebirth_squares[base] : yo_rebirth_squares[base];
}

// Rebirth square of a piece of base code b for a capture on `to`, from its
// row; NOP when the row is empty. On file 5 the first square is used unless
// the caller asked for the second or the first is taken; alt then reports
// that the second square is free too.
int choose_rebirth(const uint8_t* row, int b, int to, bool want_second, const PHASE* child, bool& alt) {
    alt = false;
    if (row[0] == END) return NOP;
    if (b == PC_FU) return row[square_file(to) - 1];
    if (row[1] == END) return row[0];
    int file = square_file(to);
    if (file < 5) return row[0];
    if (file > 5) return row[1];
    // The second square is returned without a look at whether it is free, so callers must test the
    // board before they place a piece there.
    if (want_second || child->board[row[0]] != 0) return row[1];
    alt = child->board[row[1]] == 0;
    return row[0];
}

// The slot is read from dispatch at each call, so a newly bound capture rule takes effect with the
// next move.
template <Side S, bool Child>
MakeOp apply_slot() {
    if constexpr (S == Side::Hi)
        return Child ? dispatch.op_apply_hi_move : dispatch.op_apply_hi_trial;
    else
        return Child ? dispatch.op_apply_yo_move : dispatch.op_apply_yo_trial;
}

// A captured piece goes to the capturer's hand by its base code, if it can be held.
template <Side S>
void capture_to_hand(PHASE* child, int pc) {
    // Whether the piece can be held is read from its full code, but the count goes under the base
    // code, so a promoted piece is held unpromoted.
    if (PIECE(pc).attr & B_PA_HAND) ++SideTraits<S>::hand(child)[pc & BB_BASE];
}

// The piece captured on the way goes to hand; via becomes empty.
template <Side S>
void capture_via(const PHASE* parent, MOVE* mv, PHASE* child) {
    // The caller must have ruled out NOP, as via is used as an index. Only an enemy piece sets
    // via_cap and reaches the hand, but the square is emptied in every case.
    uint8_t v = parent->board[mv->via];
    if (v & SideTraits<S>::enemy_bit) {
        mv->via_cap = v & BB_PC;
        capture_to_hand<S>(child, mv->via_cap);
    }
    child->board[mv->via] = 0;
}

inline void promote_on(PHASE* child, int square, const MOVE* mv) {
    if (mv->flag & MV_PROMOTE) child->board[square] |= BB_PROMOTED;
}

template <Side S>
void put_drop(PHASE* child, const MOVE* mv) {
    uint8_t side = (PIECE(mv->pc).attr & B_PA_NEUTRAL) ? BB_NEUTRAL : SideTraits<S>::own_bit;
    child->board[mv->to] = static_cast<uint8_t>(mv->pc | side);
    --SideTraits<S>::hand(child)[mv->pc];
}

// Chameleons: a dropped chameleon is counted under the representative; a
// moved one becomes the next code of its ring on its final square, keeping
// its side bits; captured members in hand join the representative's count.
// Returns the code the mover became, or 0xff.
template <Side S>
uint8_t chameleon_step(const MOVE* mv, PHASE* child) {
    if (chameleon_pc == 0xff) return 0xff;
    int16_t* hand = SideTraits<S>::hand(child);
    const PIECE_INFO& info = PIECE(mv->pc);
    if (mv->from == NOP) {
        if (info.attr & B_PA_CHAMELEON) {
            // put_drop has already taken one from the dropped code, so that is undone here and the
            // representative pays instead. With counts 0 and 2, put_drop leaves -1 and 2, and this
            // step leaves 0 and 1.
            ++hand[mv->pc];
            --hand[chameleon_pc];
        }
        return 0xff;
    }
    uint8_t next = 0xff;
    if ((info.attr & B_PA_CHAMELEON) && info.next_pc != 0xff) {
        // A capturer that left to (Rifle, AntiCirce) stands on reloc.
        int at = (child->board[mv->to] == 0 && (mv->flag & MV_RELOC)) ? mv->reloc : mv->to;
        next = info.next_pc;
        // Only the side bits survive; the promoted bit and the old code are replaced by the next
        // code.
        child->board[at] = static_cast<uint8_t>((child->board[at] & BB_NEUTRAL) | next);
    }
    for (int i = 0; i < chameleon_member_count; ++i) {
        int code = chameleon_members[i].code;
        if (code < HAND_SIZE && hand[code] >= 1) {
            hand[chameleon_pc] = static_cast<int16_t>(hand[chameleon_pc] + hand[code]);
            hand[code] = 0;
        }
    }
    return next;
}

// 同: the move ends where the previous one ended (the capturer's rebirth or
// firing square under AntiCirce and Rifle); never after a retraction.
void mark_same(const PHASE* parent, MOVE* mv) {
    if (parent->phase_flags & PF_RETRO) return;
    int ended = parent->move.to;
    if ((fcond_flags & (FC_ANTICIRCE | FC_RIFLE)) && parent->move.reloc != NOP) ended = parent->move.reloc;
    if (mv->to == ended) mv->flag |= MV_SAME;
}

// What a trial sets afresh: the move, flags, marks and the power board.
void finish_trial(PHASE* child, const MOVE* mv, uint8_t flags) {
    // Must run after the last change to the board and to mv, because eff_board and child->move are
    // copies taken here.
    child->move = *mv;
    child->phase_flags = flags;
    child->chk = 0;
    std::memcpy(child->sq_flags, phase_template.sq_flags, BOARD_SIZE);
    std::memcpy(child->eff_board, child->board, BOARD_SIZE);
}

template <Side S>
constexpr Derivation move_derivation = S == Side::Hi ? Derivation::HiMove : Derivation::YoMove;

// Restricted trials carry the side to move in their flags, while plain trials pass 0.
template <Side S>
uint8_t restricted_trial_flags() {
    return S == Side::Hi ? static_cast<uint8_t>(phase_flags_init | PF_YO_TO_MOVE) : phase_flags_init;
}

// Returns 0 when the move is made and -1 when it is refused. The order is fixed: placement test,
// child set up, capture rule, chameleon step, finish. The capture rule writes its results into mv,
// which is then copied to the child. A refusal by the capture rule comes after the child has been
// started, so the child must not be used then.
template <Side S, bool Child>
int make_plain(PHASE* parent, MOVE* mv, PHASE* child) {
    if constexpr (Child)
        ++made_move_count;
    else
        ++trial_move_count;
    // Only some capture rules write these, so values left from an earlier use of mv must go first.
    mv->reloc = NOP;
    mv->via_reloc = NOP;
    bool placed = (PIECE(mv->pc).attr & PLACEMENT_ATTRS) != 0;
    if (mv->from == NOP) {
        if (placed && test_move_placement<S>(parent, mv)) return -1;
        begin_child_phase(child, parent);
        mv->cap = mv->via_cap = NO_PIECE;
        put_drop<S>(child, mv);
    } else {
        // The piece is tested on its target only when the bound rule reports that it stays there
        // as it is. In other cases the capture rule has to make the test, as apply_anticirce and
        // apply_andernach do.
        if (placed && dispatch.op_is_mover_kept(parent, mv) == 1 && test_move_placement<S>(parent, mv))
            return -1;
        begin_child_phase(child, parent);
        // Capture rules write these fields only when something is taken, so they must start out as
        // NO_PIECE; apply_andernach reads via_cap to learn whether a capture happened.
        mv->cap = mv->via_cap = NO_PIECE;
        if (apply_slot<S, Child>()(parent, mv, child)) return -1;
    }
    uint8_t next = chameleon_step<S>(mv, child);
    if constexpr (Child) {
        mark_same(parent, mv);
        finish_child_phase(child, *mv, move_derivation<S>, NOP);
    } else {
        finish_trial(child, mv, 0);
    }
    // Set on the child after the finish step, which would otherwise overwrite it with the copy of
    // mv.
    if (next != 0xff) child->move.next_pc = next;
    return 0;
}

// Follows make_plain and adds the rules for repeated piece codes, imitators and contact. Any of
// them may refuse, some only after the child has been changed.
template <Side S, bool Child>
int make_restricted(PHASE* parent, MOVE* mv, PHASE* child) {
    if constexpr (Child)
        ++made_move_count;
    else
        ++trial_move_count;
    mv->reloc = NOP;
    mv->via_reloc = NOP;
    if ((scond_flags & SC_NO_MIMIC) && mv->pc == parent->move.pc) return -1;
    bool placed = (PIECE(mv->pc).attr & PLACEMENT_ATTRS) != 0;
    if (mv->from == NOP) {
        if (placed && test_move_placement<S>(parent, mv)) return -1;
        if (test_imitator_square(parent, mv)) return -1;
        begin_child_phase(child, parent);
        mv->cap = mv->via_cap = NO_PIECE;
        put_drop<S>(child, mv);
        child->imitator_pos = parent->imitator_pos;
    } else {
        if (placed && dispatch.op_is_mover_kept(parent, mv) == 1 && test_move_placement<S>(parent, mv))
            return -1;
        if (test_move_restrictions(parent, mv)) return -1;
        begin_child_phase(child, parent);
        mv->cap = mv->via_cap = NO_PIECE;
        if (apply_slot<S, Child>()(parent, mv, child)) return -1;
        // This writes to the parent, not the child, and the change outlasts the call. It is done
        // before the imitator test runs.
        if constexpr (S == Side::Hi)
            parent->phase_flags |= PF_HI_MOVING;
        else
            parent->phase_flags &= static_cast<uint8_t>(~PF_HI_MOVING);
        child->imitator_pos = parent->imitator_pos;
        if (test_imitator_move(parent, mv, child)) return -1;
    }
    // Tested before the chameleon step, so the mover still has its old code on the board here.
    if (test_koko_contact(parent, mv, child)) return -1;
    uint8_t next = chameleon_step<S>(mv, child);
    if constexpr (Child) {
        mark_same(parent, mv);
        finish_child_phase(child, *mv, move_derivation<S>, imitator_pc == 0xff ? NOP : child->imitator_pos);
    } else {
        finish_trial(child, mv, restricted_trial_flags<S>());
    }
    if (next != 0xff) child->move.next_pc = next;
    return 0;
}

}  // namespace

// mark_same only ever sets the flag, so it is cleared first to let a move be marked again against
// another parent.
void mark_same_destination(const PHASE* parent, MOVE* mv) {
    mv->flag = static_cast<uint16_t>(mv->flag & ~MV_SAME);
    mark_same(parent, mv);
}

// The entry points differ in two ways: trials use the trial slots and the short finish, moves the
// full ones, and the restricted pair adds the extra rules.
template <Side S>
int make_trial(PHASE* parent, MOVE* mv, PHASE* child) {
    return make_plain<S, false>(parent, mv, child);
}

template <Side S>
int make_move(PHASE* parent, MOVE* mv, PHASE* child) {
    return make_plain<S, true>(parent, mv, child);
}

template <Side S>
int make_trial_restricted(PHASE* parent, MOVE* mv, PHASE* child) {
    return make_restricted<S, false>(parent, mv, child);
}

template <Side S>
int make_move_restricted(PHASE* parent, MOVE* mv, PHASE* child) {
    return make_restricted<S, true>(parent, mv, child);
}

// Writes only the squares and hand counts that change, so the child must already hold the parent's
// board and hands. Pieces are read from the parent, which makes the order of the writes harmless.
template <Side S, bool Child>
int apply_plain(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    // The trial refuses captures only under 絶対取禁, so that a capture under
    // 取禁 still counts as a move that could be made.
    constexpr uint32_t refused = !Child             ? SC_ABS_NO_CAPTURE
                                 : S == Side::Hi    ? SC_NO_CAPTURE | SC_ABS_NO_CAPTURE | SC_HI_NO_CAPTURE
                                                    : SC_NO_CAPTURE | SC_ABS_NO_CAPTURE;
    if (mv->via != NOP) {
        if ((parent->board[mv->via] & T::enemy_bit) && (scond_flags & refused)) return -1;
        capture_via<S>(parent, mv, child);
    }
    // A move that ends where it began skips this block: the mover stays put and only a capture on
    // via, if any, has been carried out.
    if (mv->to != mv->from) {
        uint8_t victim = parent->board[mv->to];
        if (victim & T::enemy_bit) {
            if (scond_flags & refused) return -1;
            mv->cap = victim & BB_PC;
            capture_to_hand<S>(child, mv->cap);
        }
        child->board[mv->from] = 0;
        child->board[mv->to] = parent->board[mv->from];
    }
    promote_on(child, mv->to, mv);
    return 0;
}

// The captured piece goes back to a rebirth square of its own side, unpromoted, or to the
// capturer's hand when that square is taken or not allowed.
template <Side S>
int apply_circe(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    using O = SideTraits<T::other>;
    uint8_t victim = parent->board[mv->to];
    // The mover is placed before the rebirth square is chosen, so the square it left counts as
    // free and the one it reached as taken.
    child->board[mv->from] = 0;
    child->board[mv->to] = parent->board[mv->from];
    promote_on(child, mv->to, mv);
    if (mv->to == mv->from || !(victim & T::enemy_bit)) return 0;
    mv->cap = victim & BB_PC;
    int base = victim & BB_BASE;
    if (base < PC_FU || base > PC_HI) return 0;  // no rebirth square: the piece is gone
    bool alt;
    // For a capture on 5-5 with the row 1-1, 9-1 and both squares free, the piece lands on 1-1 and
    // MV_ALT is set below. Calling again with that flag still in mv gives 9-1.
    int square = choose_rebirth(rebirth_row<T::other>(base), base, mv->to, mv->flag & MV_ALT, child, alt);
    bool reborn = child->board[square] == 0;
    if (reborn && base == PC_FU && (PIECE(PC_FU).attr & PLACEMENT_ATTRS))
        reborn = test_square_placement_base<T::other>(parent, mv->to, square) == 0;
    if (reborn) {
        child->board[square] = static_cast<uint8_t>(O::own_bit | base);
        mv->reloc = static_cast<uint8_t>(square);
        mv->flag |= MV_RELOC | (alt ? MV_ALT : 0);
    } else {
        capture_to_hand<S>(child, mv->cap);
    }
    return 0;
}

// Here the capturer is reborn, on a square of its own side, and the captured piece goes to hand
// either way. If rebirth fails the capturer stands on the target square like an ordinary one.
template <Side S>
int apply_anticirce(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    uint8_t mover = parent->board[mv->from];
    uint8_t victim = parent->board[mv->to];
    child->board[mv->from] = 0;
    if (mv->to == mv->from || !(victim & T::enemy_bit)) {
        child->board[mv->to] = mover;
        promote_on(child, mv->to, mv);
        return 0;
    }
    mv->cap = victim & BB_PC;
    int base = mv->pc & BB_BASE;
    bool alt = false;
    int square = NOP;
    if ((base >= PC_FU && base <= PC_HI) || base == PC_OU)
        square = choose_rebirth(rebirth_row<S>(base), base, mv->to, mv->flag & MV_ALT, child, alt);
    // The square left is already empty, but the target still holds the captured piece, so a
    // rebirth square equal to the target counts as taken.
    bool reborn = square != NOP && child->board[square] == 0;
    // A promoting piece is judged by its promoted code, which may be free of the placement rules
    // that bind the unpromoted one.
    int kind = (mv->flag & MV_PROMOTE) ? promoted_code(mv->pc) : mv->pc;
    bool placed = (PIECE(kind).attr & PLACEMENT_ATTRS) != 0;
    // Rebirth on the starting square needs no test, as the piece stood there before the move.
    if (reborn && base == PC_FU && placed && square != mv->from &&
        test_square_placement<S>(parent, mv->from, square))
        reborn = false;
    if (reborn) {
        child->board[mv->to] = 0;
        child->board[square] = mover;
        promote_on(child, square, mv);
        mv->reloc = static_cast<uint8_t>(square);
        mv->flag |= MV_RELOC | (alt ? MV_ALT : 0);
    } else {
        // The capturer stays on the target after all, so the placement test is made here and can
        // still refuse the move.
        if (placed && test_move_placement<S>(parent, mv)) return -1;
        child->board[mv->to] = mover;
        promote_on(child, mv->to, mv);
    }
    capture_to_hand<S>(child, mv->cap);
    return 0;
}

// Moves and captures as usual, then decides whether the mover changes side, and writes it to the
// target only once that is settled.
template <Side S>
int apply_andernach(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    uint8_t mover = parent->board[mv->from];
    uint32_t attr = PIECE(mv->pc).attr;
    child->board[mv->from] = 0;
    bool captured = false;
    if (mv->via != NOP) {
        capture_via<S>(parent, mv, child);
        captured = mv->via_cap != NO_PIECE;
    }
    // A move with via may capture on to as well (a lion's double capture).
    if (mv->to != mv->from) {
        uint8_t victim = parent->board[mv->to];
        if (victim & T::enemy_bit) {
            mv->cap = victim & BB_PC;
            capture_to_hand<S>(child, mv->cap);
            captured = true;
        }
    }
    // Three forms: FC_ALLANDERNACH turns the mover on every move, FC_ANDERNACH only after a
    // capture, and otherwise only moves without capture turn it. A capture on via counts as much
    // as one on the target. Royal pieces keep their side in all three.
    bool turn;
    if (fcond_flags & FC_ALLANDERNACH)
        turn = true;
    else if (fcond_flags & FC_ANDERNACH)
        turn = captured;
    else
        turn = !captured;
    if (attr & B_PA_ROYAL) turn = false;
    if (attr & PLACEMENT_ATTRS) {
        if (turn) {
            // A side change that breaks the placement rules is not made; the
            // move stands only if the piece may stay there with its own side.
            if (test_recoloured_placement<S>(parent, mv)) {
                if (test_move_placement<S>(parent, mv)) return -1;
                turn = false;
            }
        } else if (dispatch.op_is_mover_kept(parent, mv) != 1 && test_move_placement<S>(parent, mv)) {
            return -1;  // kept its side where the make step did not test it
        }
    }
    // A turned piece is rebuilt from its code with the enemy bit, while an unturned one keeps its
    // byte and so its side bits.
    child->board[mv->to] = turn ? static_cast<uint8_t>(mv->pc | T::enemy_bit) : mover;
    promote_on(child, mv->to, mv);
    if (turn) mv->flag |= MV_TURN;
    return 0;
}

// Ordinary moves go to apply_plain; an exchange captures nothing and swaps two squares.
template <Side S, bool Child>
int apply_messigny(PHASE* parent, MOVE* mv, PHASE* child) {
    if (!(mv->flag & MV_SWAP)) return apply_plain<S, Child>(parent, mv, child);
    if (!is_exchange_partner<S>(parent->board[mv->to], parent->board[mv->from] & BB_PC)) return -1;
    if (parent->depth >= 1 && (parent->move.flag & MV_SWAP)) {
        uint32_t form = fcond_flags & FC_MESSIGNY_FAMILY;
        if (form == FC_MESSIGNY_EU) return -1;
        // An exchange back has the same from and to as the one before. If one side swaps 5-5 with
        // 3-3, the other side's piece then stands on 5-5, so undoing it is again 5-5 to 3-3. The
        // EU form bars any exchange right after another.
        if (form == FC_MESSIGNY_JP && mv->from == parent->move.from && mv->to == parent->move.to) return -1;
    }
    int partner = parent->board[mv->to] & BB_PC;
    // The partner lands on the square the mover leaves, so it is tested there by the rules of its
    // own side.
    if ((PIECE(partner).attr & PLACEMENT_ATTRS) &&
        test_square_placement<SideTraits<S>::other>(parent, mv->to, mv->from))
        return -1;
    child->board[mv->to] = parent->board[mv->from];
    child->board[mv->from] = parent->board[mv->to];
    return 0;
}

// The captured piece changes places with its capturer and keeps its full byte, promotion and side
// included.
template <Side S, bool Child>
int apply_pwc(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    uint8_t mover = parent->board[mv->from];
    uint8_t victim = parent->board[mv->to];
    if (mv->to != mv->from && (victim & T::enemy_bit)) {
        mv->cap = victim & BB_PC;
        uint32_t attr = PIECE(mv->cap).attr;
        // A captured piece that may not stand on the square left goes to hand. This is asked
        // before the royal test, so a royal is simply removed only if the placement rules do not
        // already rule it out.
        if ((attr & PLACEMENT_ATTRS) && test_square_placement<T::other>(parent, mv->to, mv->from)) {
            child->board[mv->from] = 0;
            capture_to_hand<S>(child, mv->cap);
        } else if (attr & B_PA_ROYAL) {
            child->board[mv->from] = 0;
        } else {
            child->board[mv->from] = victim;
            // Only the move chain records the relocation; in the trial chain reloc stays NOP.
            if constexpr (Child) {
                mv->reloc = mv->from;
                mv->flag |= MV_RELOC;
            }
        }
    } else {
        child->board[mv->from] = 0;
    }
    // A piece captured on the way goes to hand, in both chains, as the replay
    // and the keys take it.
    if (mv->via != NOP) capture_via<S>(parent, mv, child);
    child->board[mv->to] = mover;
    promote_on(child, mv->to, mv);
    return 0;
}

// A capture leaves the mover on its starting square, so that square is never cleared and promotion
// is applied there.
template <Side S, bool Child>
int apply_rifle(PHASE* parent, MOVE* mv, PHASE* child) {
    using T = SideTraits<S>;
    uint8_t victim = parent->board[mv->to];
    if (mv->to == mv->from || !(victim & T::enemy_bit)) return apply_plain<S, Child>(parent, mv, child);
    // The capturer shoots and stays; a piece on the way is taken as well.
    mv->cap = victim & BB_PC;
    capture_to_hand<S>(child, mv->cap);
    child->board[mv->to] = 0;
    if (mv->via != NOP) capture_via<S>(parent, mv, child);
    // chameleon_step and mark_same read reloc to find where the capturer really stands, since the
    // target is now empty.
    mv->reloc = mv->from;
    mv->flag |= MV_RELOC;
    promote_on(child, mv->from, mv);
    return 0;
}

// The templates are defined only in this source file, so each side, and for the second macro each
// chain, must be instantiated here for other units to link to it.
INSTANTIATE_BOTH_SIDES(make_trial)
INSTANTIATE_BOTH_SIDES(make_move)
INSTANTIATE_BOTH_SIDES(make_trial_restricted)
INSTANTIATE_BOTH_SIDES(make_move_restricted)
INSTANTIATE_BOTH_SIDES(apply_circe)
INSTANTIATE_BOTH_SIDES(apply_anticirce)
INSTANTIATE_BOTH_SIDES(apply_andernach)

#define INSTANTIATE_BOTH_CHAINS(f)                                \
    template int f<Side::Hi, false>(PHASE*, MOVE*, PHASE*);   \
    template int f<Side::Hi, true>(PHASE*, MOVE*, PHASE*);    \
    template int f<Side::Yo, false>(PHASE*, MOVE*, PHASE*);   \
    template int f<Side::Yo, true>(PHASE*, MOVE*, PHASE*);
INSTANTIATE_BOTH_CHAINS(apply_plain)
INSTANTIATE_BOTH_CHAINS(apply_messigny)
INSTANTIATE_BOTH_CHAINS(apply_pwc)
INSTANTIATE_BOTH_CHAINS(apply_rifle)
#undef INSTANTIATE_BOTH_CHAINS
