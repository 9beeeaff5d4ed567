// Whole-board analysis and check tests under every condition family.
//
// Positions come from make-move with chk 0, royal squares NOP, sq_flags 0 and
// eff_board a copy of board; nothing here clears them first.
#include "moves/analysis.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/dispatch_table.h"
#include "core/side.h"
#include "moves/attack_walk.h"
#include "moves/gives_check.h"
#include "moves/kind_analysis.h"
#include "problem/move_tables.h"

uint64_t analysis_count = 0;
uint64_t check_test_count = 0;
int hi_piece_count = 0;
uint8_t side_check_pos[2][MAX_CHECK_POS];
int side_check_pos_idx[2];

namespace {

inline bool is_royal(uint8_t b) { return PIECE(b & BB_PC).attr & B_PA_ROYAL; }
inline bool is_neutral(uint8_t b) { return (b & BB_NEUTRAL) == BB_NEUTRAL; }

// ---- reach filter of the plain roles ----
//
// The plain leap and ride roles only look for an enemy royal on the squares of
// the piece's tables. A piece whose reach board (its leap targets and ray
// squares) holds no enemy royal cannot check, so its roles are not called.
// Take&Make lends a code the other side's tables for a while; there the unions
// of every piece's tables of both sides stand in for the reach board.

struct RoyalTargets {
    static constexpr int MAX = 4;
    uint8_t sq[2][MAX];  // by the index of the side that would give the check
    int count[2];        // MAX + 1: too many to list, nothing is skipped
};

// The squares holding a piece of either side, in board order; the royals
// among them become the targets.
struct PieceSquares {
    uint8_t sq[BOARD_SIZE];
    bool royal[BOARD_SIZE];  // by list entry
    int count = 0;
    RoyalTargets rt;
};

// Counters live in locals: the byte stores of the lists would otherwise make
// the compiler reload them for every piece.
inline void collect_pieces(const PHASE* php, PieceSquares& ps) {
    const uint8_t* board = php->board;
    int n = 0, n0 = 0, n1 = 0;
    auto add = [&](int s) {
        uint8_t b = board[s];
        bool royal = piece_info[b & BB_PC]->attr & B_PA_ROYAL;
        ps.royal[n] = royal;
        ps.sq[n++] = static_cast<uint8_t>(s);
        if (!royal) return;
        // A defender royal is the attacker's target, and the other way round.
        if (b & BB_YO) {
            if (n0 < RoyalTargets::MAX) ps.rt.sq[0][n0] = static_cast<uint8_t>(s);
            if (n0 <= RoyalTargets::MAX) ++n0;
        }
        if (b & BB_HI) {
            if (n1 < RoyalTargets::MAX) ps.rt.sq[1][n1] = static_cast<uint8_t>(s);
            if (n1 <= RoyalTargets::MAX) ++n1;
        }
    };
    for_each_piece_square(board, add);
    ps.count = n;
    ps.rt.count[0] = n0;
    ps.rt.count[1] = n1;
}

inline bool reaches_by_union(int s, int t) {
    return (side_leap_union[0][s][t] | side_leap_union[1][s][t] | side_ride_union[0][s][t] |
            side_ride_union[1][s][t]) != 0;
}

template <Side S>
inline bool no_target_in_reach(const RoyalTargets& rt, int s, int k) {
    constexpr int side = SideTraits<S>::index;
    int n = rt.count[side];
    if (n > RoyalTargets::MAX) return false;
    if (fcond_flags & FC_TAKE_MAKE_FAMILY) {
        for (int i = 0; i < n; ++i)
            if (reaches_by_union(s, rt.sq[side][i])) return false;
        return true;
    }
    uint8_t** boards = side_reach_tbl[side][k];
    if (boards == nullptr) return false;
    const uint8_t* reach = boards[s];
    for (int i = 0; i < n; ++i)
        if (reach[rt.sq[side][i]]) return false;
    return true;
}

template <Side S>
inline bool plain_analyze_roles(const PIECE_INFO& pi) {
    PieceSquareOp leaper = S == Side::Hi ? pi.analyze_hi_leaper : pi.analyze_yo_leaper;
    PieceSquareOp rider = S == Side::Hi ? pi.analyze_hi_rider : pi.analyze_yo_rider;
    return (leaper == &analyze_leap<S> || leaper == &analyze_none) &&
           (rider == &analyze_ride<S> || rider == &analyze_none);
}

template <Side S>
inline bool plain_check_roles(const PIECE_INFO& pi) {
    PieceSquareOp leaper = S == Side::Hi ? pi.test_hi_check_leaper : pi.test_yo_check_leaper;
    PieceSquareOp rider = S == Side::Hi ? pi.test_hi_check_rider : pi.test_yo_check_rider;
    return (leaper == &test_check_leap<S> || leaper == &test_check_none) &&
           (rider == &test_check_ride<S> || rider == &test_check_none);
}

// True when the plain roles of the piece of side S on s (kind k) can be skipped.
template <Side S, bool Check>
inline bool idle_piece(const RoyalTargets& rt, int s, int k) {
    if (!no_target_in_reach<S>(rt, s, k)) return false;
    const PIECE_INFO& pi = PIECE(k);
    return Check ? plain_check_roles<S>(pi) : plain_analyze_roles<S>(pi);
}

template <Side S>
inline void analyze_roles(PHASE* php, int s, int k) {
    PIECE_INFO& pi = PIECE(k);
    if constexpr (S == Side::Hi) {
        pi.analyze_hi_leaper(php, s, k);
        pi.analyze_hi_rider(php, s, k);
    } else {
        pi.analyze_yo_leaper(php, s, k);
        pi.analyze_yo_rider(php, s, k);
    }
}

// The analyze roles, stopping when one finds the position illegal: true then.
template <Side S>
inline bool analyze_roles_illegal(PHASE* php, int s, int k) {
    PIECE_INFO& pi = PIECE(k);
    if constexpr (S == Side::Hi) {
        pi.analyze_hi_leaper(php, s, k);
        if (php->phase_flags & PF_ILLEGAL) return true;
        pi.analyze_hi_rider(php, s, k);
    } else {
        pi.analyze_yo_leaper(php, s, k);
        if (php->phase_flags & PF_ILLEGAL) return true;
        pi.analyze_yo_rider(php, s, k);
    }
    return php->phase_flags & PF_ILLEGAL;
}

// The gives-check roles: the rider is skipped once the leaper found a check.
// True when both royals are in check, which ends the walk.
template <Side S>
inline bool check_roles(PHASE* php, int s, int k) {
    PIECE_INFO& pi = PIECE(k);
    int r;
    if constexpr (S == Side::Hi) r = pi.test_hi_check_leaper(php, s, k);
    else r = pi.test_yo_check_leaper(php, s, k);
    if (r != 0) return r < 0;
    if constexpr (S == Side::Hi) r = pi.test_hi_check_rider(php, s, k);
    else r = pi.test_yo_check_rider(php, s, k);
    return r < 0;
}

// Royal squares (a neutral royal sets both) and the count of attacker non-royal pieces.
inline void note_piece(PHASE* php, int s, uint8_t b, bool royal) {
    if (royal) {
        if (b & BB_HI) php->hi_ou_pos = static_cast<uint8_t>(s);
        if (b & BB_YO) php->yo_ou_pos = static_cast<uint8_t>(s);
    } else if ((b & BB_NEUTRAL) == BB_HI) {
        ++hi_piece_count;
    }
}

// Under the mimic bans: a piece of the side to move with the code of the last
// move's piece does not act (a neutral piece belongs to both sides).
inline bool mimic_barred(const PHASE* php, uint8_t b) {
    if ((b & BB_PC) != php->move.pc) return false;
    if (is_neutral(b)) return true;
    bool yo_to_move = php->phase_flags & PF_YO_TO_MOVE;
    return (b & BB_YO) ? yo_to_move : !yo_to_move;
}

inline bool transform_mimic(const PHASE* php) { return (scond_flags & SC_NO_MIMIC) && php->depth >= 1; }

// The full analysis by board codes: strip, royals and count, roles.
template <bool NoMimic>
void board_analysis(PHASE* php) {
    PieceSquares ps;
    collect_pieces(php, ps);
    int hi_pieces = 0;
    for (int i = 0; i < ps.count; ++i) {
        int s = ps.sq[i];
        uint8_t b = php->board[s];
        int k = b & BB_PC;
        php->eff_board[s] = static_cast<uint8_t>(k);
        if (ps.royal[i]) {
            if (b & BB_HI) php->hi_ou_pos = static_cast<uint8_t>(s);
            if (b & BB_YO) php->yo_ou_pos = static_cast<uint8_t>(s);
        } else if ((b & BB_NEUTRAL) == BB_HI) {
            ++hi_pieces;
        }
        if (NoMimic && mimic_barred(php, b)) continue;
        if ((b & BB_HI) && !idle_piece<Side::Hi, false>(ps.rt, s, k)) analyze_roles<Side::Hi>(php, s, k);
        if ((b & BB_YO) && !idle_piece<Side::Yo, false>(ps.rt, s, k)) analyze_roles<Side::Yo>(php, s, k);
    }
    hi_piece_count = hi_pieces;
}

// ---- the analysis by words ----
//
// Where every piece code moves by the plain roles and one code is royal, the
// analysis reads the board sixteen squares at a time: the codes stripped, the
// pieces of each side and the royals as bit sets, and the roles run only for
// the pieces standing where some code could reach a royal. It leaves what
// board_analysis leaves.

// The attacker's non-royal pieces of the last analysis by words.
SquareSet counted_hi_pieces;

#ifdef __SSE2__
struct BoardSets {
    SquareSet hi, yo, royal;  // pieces holding each side's bit; royal pieces
};

// The sets read for royal code c, sixteen squares at a time, and with
// StoreCodes eff_board stripped.
template <bool StoreCodes>
inline BoardSets read_board(PHASE* php, int c) {
    const __m128i low_bits = _mm_set1_epi8(BB_PC);
    const __m128i royal = _mm_set1_epi8(static_cast<char>(c));
    uint64_t hi[2] = {0, 0}, yo[2] = {0, 0}, ro[2] = {0, 0};
#pragma GCC unroll 8
    for (int base = 0; base < 80; base += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(php->board + base));
        const __m128i codes = _mm_and_si128(w, low_bits);
        if (StoreCodes) _mm_storeu_si128(reinterpret_cast<__m128i*>(php->eff_board + base), codes);
        const uint64_t h = static_cast<uint32_t>(_mm_movemask_epi8(w));
        const uint64_t y = static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(w, 1)));
        const uint64_t r = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(codes, royal))) & (h | y);
        const int word = base >> 6, shift = base & 63;
        hi[word] |= h << shift;
        yo[word] |= y << shift;
        ro[word] |= r << shift;
    }
    constexpr int last = BOARD_SIZE - 1;
    const uint8_t b = php->board[last];
    if (StoreCodes) php->eff_board[last] = b & BB_PC;
    const uint64_t bit = uint64_t{1} << (last - 64);
    if (b & BB_HI) hi[1] |= bit;
    if (b & BB_YO) yo[1] |= bit;
    if ((b & BB_NEUTRAL) && (b & BB_PC) == c) ro[1] |= bit;
    return BoardSets{{{hi[0], hi[1]}}, {{yo[0], yo[1]}}, {{ro[0], ro[1]}}};
}

template <class F>
inline void for_each_square(const SquareSet& set, F f) {
    for (int i = 0; i < 2; ++i)
        for (uint64_t w = set.w[i]; w; w &= w - 1) f(i * 64 + __builtin_ctzll(w));
}

// The pieces of side's set that some code could move onto one of its targets
// (all of them where the targets are too many to list).
inline SquareSet near_royals(const SquareSet& pieces, const RoyalTargets& rt, int side) {
    const int n = rt.count[side];
    if (n > RoyalTargets::MAX) return pieces;
    SquareSet reach{};
    for (int i = 0; i < n; ++i) {
        const SquareSet& r = reach_any(side, rt.sq[side][i]);
        reach.w[0] |= r.w[0];
        reach.w[1] |= r.w[1];
    }
    return SquareSet{{pieces.w[0] & reach.w[0], pieces.w[1] & reach.w[1]}};
}

// The roles of side S's pieces that some code could move onto one of the targets.
template <Side S>
inline void near_royal_roles(PHASE* php, const RoyalTargets& rt, const SquareSet& pieces) {
    constexpr int side = SideTraits<S>::index;
    if (rt.count[side] == 0) return;
    for_each_square(near_royals(pieces, rt, side), [&](int s) {
        const int k = php->board[s] & BB_PC;
        if (!idle_piece<S, false>(rt, s, k)) analyze_roles<S>(php, s, k);
    });
}

void word_analysis(PHASE* php, int royal_code) {
    const BoardSets bs = read_board<true>(php, royal_code);
    RoyalTargets rt{};
    for_each_square(bs.royal, [&](int s) {
        const uint8_t b = php->board[s];
        if (b & BB_HI) php->hi_ou_pos = static_cast<uint8_t>(s);
        if (b & BB_YO) php->yo_ou_pos = static_cast<uint8_t>(s);
        // A defender royal is the attacker's target, and the other way round.
        for (int side = 0; side < 2; ++side) {
            if (!(b & (side == 0 ? BB_YO : BB_HI))) continue;
            int& n = rt.count[side];
            if (n < RoyalTargets::MAX) rt.sq[side][n] = static_cast<uint8_t>(s);
            if (n <= RoyalTargets::MAX) ++n;
        }
    });
    // Counted when asked for.
    counted_hi_pieces = {{bs.hi.w[0] & ~bs.yo.w[0] & ~bs.royal.w[0], bs.hi.w[1] & ~bs.yo.w[1] & ~bs.royal.w[1]}};
    hi_piece_count = -1;
    near_royal_roles<Side::Hi>(php, rt, bs.hi);
    near_royal_roles<Side::Yo>(php, rt, bs.yo);
}

// test_yo_checked by words: the attacker's pieces that can reach a defender
// royal, in board order, up to the first check.
void word_yo_check(PHASE* php, int royal_code) {
    const BoardSets bs = read_board<false>(php, royal_code);
    RoyalTargets rt{};
    int& n = rt.count[0];
    for_each_square(bs.royal, [&](int s) {
        if (!(php->board[s] & BB_YO)) return;
        if (n < RoyalTargets::MAX) rt.sq[0][n] = static_cast<uint8_t>(s);
        if (n <= RoyalTargets::MAX) ++n;
    });
    if (n == 0) return;
    const SquareSet near = near_royals(bs.hi, rt, 0);
    for (int i = 0; i < 2; ++i)
        for (uint64_t w = near.w[i]; w; w &= w - 1) {
            const int s = i * 64 + __builtin_ctzll(w);
            const int k = php->board[s] & BB_PC;
            if (idle_piece<Side::Hi, true>(rt, s, k)) continue;
            check_roles<Side::Hi>(php, s, k);
            if (php->chk & CHK_YO_CHECKED) return;
        }
}
#endif

// Whether the word analysis holds for the tables and roles now bound: the
// royal code, or -1. Read again when either changes.
uint32_t word_analysis_tables = ~0u;
bool word_analysis_roles_bound = false;
int word_analysis_royal = -1;

int word_analysis_code() {
    if (word_analysis_roles_bound && word_analysis_tables == move_tables_generation) return word_analysis_royal;
    word_analysis_roles_bound = true;
    word_analysis_tables = move_tables_generation;
    int royal = -1;
    for (int k = 0; k < PC_COUNT && k <= BB_PC; ++k) {
        const PIECE_INFO* pi = piece_info[k];
        // Only the pieces stand on the board with a side's bit.
        if (pi == nullptr || !(pi->attr & B_PA_PIECE)) continue;
        const bool plain = plain_analyze_roles<Side::Hi>(*pi) && plain_analyze_roles<Side::Yo>(*pi) &&
                           plain_check_roles<Side::Hi>(*pi) && plain_check_roles<Side::Yo>(*pi) &&
                           side_reach_tbl[0][k] != nullptr && side_reach_tbl[1][k] != nullptr;
        if (!plain) return word_analysis_royal = -1;
        if (pi->attr & B_PA_ROYAL) {
            if (royal >= 0) return word_analysis_royal = -1;
            royal = k;
        }
    }
    return word_analysis_royal = royal;
}

// The full analysis by mapped powers; neutral pieces take no part.
void transform_analysis(PHASE* php) {
    dispatch.op_set_power_map(php);
    hi_piece_count = 0;
    bool mimic = transform_mimic(php);
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL) || is_neutral(b)) continue;
        note_piece(php, s, b, is_royal(b));
        if (mimic && mimic_barred(php, b)) continue;
        if (b & BB_HI) analyze_roles<Side::Hi>(php, s, php->eff_board[s]);
        else analyze_roles<Side::Yo>(php, s, php->eff_board[s]);
    }
}

// The analyze roles of every attacker and defender piece, -1 at PF_ILLEGAL;
// with Royals also the royal squares and the count.
template <bool Mapped, bool Royals>
int checked_analysis(PHASE* php) {
    if (Mapped) dispatch.op_set_power_map(php);
    if (Royals) hi_piece_count = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL) || is_neutral(b)) continue;
        if (!Mapped) php->eff_board[s] = b & BB_PC;
        if (Royals) note_piece(php, s, b, is_royal(b));
        int k = php->eff_board[s];
        if ((b & BB_HI) ? analyze_roles_illegal<Side::Hi>(php, s, k) : analyze_roles_illegal<Side::Yo>(php, s, k))
            return -1;
    }
    return 0;
}

// First pass of the Madrasi and Lortap check tests: the analyze roles only.
template <bool Mapped, bool Neutrals>
void roles_pass(PHASE* php) {
    if (Mapped) dispatch.op_set_power_map(php);
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL) || (!Neutrals && is_neutral(b))) continue;
        if (!Mapped) php->eff_board[s] = b & BB_PC;
        int k = php->eff_board[s];
        if (b & BB_HI) analyze_roles<Side::Hi>(php, s, k);
        if (b & BB_YO) analyze_roles<Side::Yo>(php, s, k);
    }
}

// Second pass of the Madrasi and Lortap analyses over the pieces not skipped,
// by the codes the first pass left in eff_board; royal squares stay.
template <class Skip>
void second_analysis(PHASE* php, Skip skip) {
    hi_piece_count = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL) || is_neutral(b) || skip(s)) continue;
        if ((b & BB_HI) && !is_royal(b)) ++hi_piece_count;
        if (b & BB_HI) analyze_roles<Side::Hi>(php, s, php->eff_board[s]);
        else analyze_roles<Side::Yo>(php, s, php->eff_board[s]);
    }
}

// The gives-check walk over the pieces not skipped; Mapped takes the codes of
// eff_board, else those of board.
template <bool Mapped, bool Neutrals, class Skip>
void check_walk(PHASE* php, Skip skip) {
    PieceSquares ps;
    collect_pieces(php, ps);
    for (int i = 0; i < ps.count; ++i) {
        int s = ps.sq[i];
        uint8_t b = php->board[s];
        if ((!Neutrals && is_neutral(b)) || skip(s, b)) continue;
        int k = Mapped ? php->eff_board[s] : (b & BB_PC);
        if ((b & BB_HI) && !idle_piece<Side::Hi, true>(ps.rt, s, k) && check_roles<Side::Hi>(php, s, k)) return;
        if ((b & BB_YO) && !idle_piece<Side::Yo, true>(ps.rt, s, k) && check_roles<Side::Yo>(php, s, k)) return;
    }
}

inline bool never(int, uint8_t) { return false; }

void clear_check_pos() { hi_check_pos_idx = yo_check_pos_idx = 0; }

template <Side S>
void mark_checker_lines(PHASE* php) {
    constexpr int side = SideTraits<S>::index;
    constexpr uint8_t mark = S == Side::Hi ? SQ_HI_MARK : SQ_YO_MARK;
    constexpr uint8_t mark2 = S == Side::Hi ? SQ_HI_MARK2 : SQ_YO_MARK2;
    constexpr uint32_t line_kinds = B_MK_STEP | B_MK_RIDE | B_MK_GRASSHOPPER | B_MK_LOCUST | B_MK_PAO |
                                    B_MK_LIONHOP | B_MK_KANGAROO | B_MK_DOLPHIN | B_MK_SIREN | B_MK_ROSE |
                                    B_MK_ROSELION;
    for (int i = 0; i < side_check_pos_idx[side]; ++i) {
        int s = side_check_pos[side][i];
        int c = php->board[s] & BB_PC;
        uint32_t mk = PIECE(c).mk;
        bool paralysed = php->sq_flags[s] & SQ_PARALYSED;
        if (!paralysed && (mk & (B_MK_LEAP | B_MK_LION)))
            for (const uint8_t* t = side_leap_tbl[side][c][s]; *t != 0xff; ++t) php->sq_flags[*t] |= mark;
        if (mk & line_kinds) {
            uint8_t bit = paralysed ? mark2 : mark;
            for (uint8_t** r = side_ride_tbl[side][c][s]; *r; ++r)
                for (const uint8_t* t = *r; *t != 0xff && open_square(php->board[*t]); ++t) php->sq_flags[*t] |= bit;
        }
    }
}

inline bool paralysed(const PHASE* php, int s) { return php->sq_flags[s] & SQ_PARALYSED; }

// Lortap: a guarded piece does not act; Patrol: only a guarded piece acts.
inline bool lortap_idle(const PHASE* php, int s) {
    bool guarded = php->sq_flags[s] & SQ_GUARDED;
    return (fcond_flags & FC_LORTAP) ? guarded : !guarded;
}

void clear_after_lortap_pass(PHASE* php) {
    php->chk = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) php->sq_flags[s] &= ~(SQ_HI_CHECK | SQ_YO_CHECK | SQ_PARALYSED);
}

}  // namespace

int count_hi_pieces() {
    if (hi_piece_count < 0)
        hi_piece_count = __builtin_popcountll(counted_hi_pieces.w[0]) + __builtin_popcountll(counted_hi_pieces.w[1]);
    return hi_piece_count;
}

void fix_power_map_marks(PHASE* php) {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        php->sq_flags[s] &= ~(SQ_HI_CHECK | SQ_YO_CHECK | SQ_GUARDED);
        if (php->sq_flags[s] & SQ_PARALYSED) php->eff_board[s] = PC_RK;
    }
    mark_checker_lines<Side::Hi>(php);
    mark_checker_lines<Side::Yo>(php);
}

int analyze_pieces(PHASE* php) { return checked_analysis<false, false>(php); }
int analyze_pieces_transform(PHASE* php) { return checked_analysis<true, false>(php); }

// ---- op_analyze_position ----

#ifdef __SSE2__
bool word_analysis_applies() { return !(fcond_flags & FC_TAKE_MAKE_FAMILY) && word_analysis_code() >= 0; }

int analyze_position(PHASE* php) {
    ++analysis_count;
    if (word_analysis_applies()) word_analysis(php, word_analysis_royal);
    else board_analysis<false>(php);
    return 0;
}
#else
bool word_analysis_applies() { return false; }

int analyze_position(PHASE* php) {
    ++analysis_count;
    board_analysis<false>(php);
    return 0;
}
#endif

int analyze_position_by_pieces(PHASE* php) {
    ++analysis_count;
    board_analysis<false>(php);
    return 0;
}

void note_roles_bound() { word_analysis_roles_bound = false; }

int analyze_position_nomimic(PHASE* php) {
    ++analysis_count;
    board_analysis<true>(php);
    return 0;
}

int analyze_position_transform(PHASE* php) {
    ++analysis_count;
    transform_analysis(php);
    return 0;
}

int analyze_position_isardam(PHASE* php) {
    ++analysis_count;
    return checked_analysis<false, true>(php);
}

int analyze_position_isardam_transform(PHASE* php) {
    ++analysis_count;
    return checked_analysis<true, true>(php);
}

// Madrasi: the first pass marks the paralysed pieces and lists the checking
// ones; the second lets only the unparalysed pieces check and observe.
int analyze_position_madrasi(PHASE* php) {
    ++analysis_count;
    clear_check_pos();
    board_analysis<false>(php);
    php->chk = 0;
    fix_power_map_marks(php);
    clear_check_pos();
    second_analysis(php, [php](int s) { return paralysed(php, s); });
    return 0;
}

int analyze_position_madrasi_transform(PHASE* php) {
    ++analysis_count;
    clear_check_pos();
    transform_analysis(php);
    php->chk = 0;
    fix_power_map_marks(php);
    clear_check_pos();
    second_analysis(php, [php](int s) { return paralysed(php, s); });
    return 0;
}

// Lortap and Patrol: the first pass marks the guarded pieces, the second lets
// only the pieces that may capture give check.
int analyze_position_lortap(PHASE* php) {
    ++analysis_count;
    board_analysis<false>(php);
    clear_after_lortap_pass(php);
    second_analysis(php, [php](int s) { return lortap_idle(php, s); });
    return 0;
}

// ---- op_test_checks ----

int test_checks(PHASE* php) {
    ++check_test_count;
    check_walk<false, true>(php, never);
    return 0;
}

int test_yo_checked(PHASE* php) {
    ++check_test_count;
#ifdef __SSE2__
    if (word_analysis_applies()) {
        word_yo_check(php, word_analysis_royal);
        return 0;
    }
#endif
    PieceSquares ps;
    collect_pieces(php, ps);
    for (int i = 0; i < ps.count; ++i) {
        int s = ps.sq[i];
        uint8_t b = php->board[s];
        if (!(b & BB_HI)) continue;
        int k = b & BB_PC;
        if (idle_piece<Side::Hi, true>(ps.rt, s, k)) continue;
        check_roles<Side::Hi>(php, s, k);
        if (php->chk & CHK_YO_CHECKED) break;
    }
    return 0;
}

int test_checks_nomimic(PHASE* php) {
    ++check_test_count;
    check_walk<false, true>(php, [php](int, uint8_t b) { return mimic_barred(php, b); });
    return 0;
}

int test_checks_transform(PHASE* php) {
    ++check_test_count;
    dispatch.op_set_power_map(php);
    if (transform_mimic(php)) check_walk<true, false>(php, [php](int, uint8_t b) { return mimic_barred(php, b); });
    else check_walk<true, false>(php, never);
    return 0;
}

int test_checks_isardam(PHASE* php) {
    ++analysis_count;
    if (analyze_pieces(php) < 0) return -1;
    php->chk = 0;
    check_walk<false, false>(php, never);
    return 0;
}

int test_checks_isardam_transform(PHASE* php) {
    ++analysis_count;
    if (analyze_pieces_transform(php) < 0) return -1;
    php->chk = 0;
    check_walk<true, false>(php, never);
    return 0;
}

int test_checks_madrasi(PHASE* php) {
    ++check_test_count;
    clear_check_pos();
    roles_pass<false, true>(php);
    php->chk = 0;
    fix_power_map_marks(php);
    clear_check_pos();
    check_walk<false, false>(php, [php](int s, uint8_t) { return paralysed(php, s); });
    return 0;
}

int test_checks_madrasi_transform(PHASE* php) {
    ++check_test_count;
    clear_check_pos();
    roles_pass<true, false>(php);
    php->chk = 0;
    fix_power_map_marks(php);
    clear_check_pos();
    check_walk<true, false>(php, [php](int s, uint8_t) { return paralysed(php, s); });
    return 0;
}

int test_checks_lortap(PHASE* php) {
    ++check_test_count;
    roles_pass<false, false>(php);
    clear_after_lortap_pass(php);
    check_walk<false, false>(php, [php](int s, uint8_t) { return lortap_idle(php, s); });
    return 0;
}
