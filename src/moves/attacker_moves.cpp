// Children of attacker nodes, and the adders, drops and child test that the
// defender shares with the attacker as side templates.
#include "moves/attacker_moves.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "core/side.h"
#include "moves/analysis.h"
#include "moves/attack_walk.h"
#include "moves/kind_analysis.h"
#include "moves/make_move.h"
#include "moves/placement.h"
#include "problem/fairy_definitions.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"
#include "problem/validation.h"

uint8_t non_check_flag = 0;
uint8_t child_analysis_flag = 0;

namespace {

constexpr uint8_t END = 0xff;

template <Side S>
inline MakeOp make_slot() {
    return S == Side::Hi ? dispatch.op_make_hi_move : dispatch.op_make_yo_move;
}

template <Side S>
inline NodeMoveOp drop_adder() {
    return S == Side::Hi ? dispatch.op_add_hi_drop : dispatch.op_add_yo_drop;
}

template <Side S>
inline NodeMoveOp drop_generator() {
    return S == Side::Hi ? dispatch.op_gen_hi_drops : dispatch.op_gen_yo_drops;
}

// The royal a move of side S must check.
template <Side S>
inline int target_royal(const PHASE* php) {
    return SideTraits<S>::enemy_royal(php);
}

template <Side S>
inline const uint8_t* reach(int pc, int sq) {
    return side_reach_tbl[SideTraits<S>::index][pc][sq];
}

// Squares on the lines that end on the royal k: an enemy rider's rays from k.
template <Side S>
inline const uint8_t* lines_to(int k) {
    return side_ride_union[SideTraits<SideTraits<S>::other>::index][k];
}

// A piece put on sq may become the hurdle a rose lion needs to check k.
template <Side S>
inline bool may_complete_hurdle(int k, int sq) {
    return (fairy_kinds_used & B_MK_ROSELION) && lines_to<S>(k)[sq];
}

// Whether a board move of code pc can check the royal k: it reaches k from its
// destination, or leaves a square (its origin, or the square it captured on the
// way) on a line to k, or becomes a rose lion's hurdle.
template <Side S>
inline bool may_check(const MOVE* mv, int pc, int k) {
    const uint8_t* lines = lines_to<S>(k);
    return reach<S>(pc, mv->to)[k] || lines[mv->from] || (mv->via != NOP && lines[mv->via]) ||
           may_complete_hurdle<S>(k, mv->to);
}

template <Side S>
inline bool may_promote(const MOVE* mv) {
    return (PIECE(mv->pc).attr & B_PA_PROMOTABLE) && mv->from != NOP &&
           (SideTraits<S>::in_zone(mv->from) || SideTraits<S>::in_zone(mv->to));
}

// An attacker move the child test would refuse as not checking, told on the
// parent's board before anything is made; counted as made and analysed.
bool refused_unmade(PHASE* php, MOVE* mv);
bool unmade_test_applies(const PHASE* php);
bool refused_unmade_yo(PHASE* php, MOVE* mv);

template <Side S>
inline void make_child(NODE* ndp, PHASE* php, MOVE* mv, uint16_t flag) {
    mv->flag = flag;
    if constexpr (S == Side::Hi) {
        if (refused_unmade(php, mv)) return;
    } else {
        if (refused_unmade_yo(php, mv)) return;
    }
    build_child<S, S>(ndp, php, mv);
}

// Squares in front of and behind sq in S's orientation, NOP at the edge.
template <Side S>
inline int square_in_front(int sq) {
    int rank = sq % 9 + SideTraits<S>::forward;
    return rank >= 0 && rank <= 8 ? sq + SideTraits<S>::forward : NOP;
}

template <Side S>
inline int square_behind(int sq) {
    int rank = sq % 9 - SideTraits<S>::forward;
    return rank >= 0 && rank <= 8 ? sq - SideTraits<S>::forward : NOP;
}

// A drop that borrows from a neighbour (対面, 背面): the enemy piece on lender,
// neutral included, lends its code.
template <Side S>
void add_drop_borrowing(NODE* ndp, PHASE* php, MOVE* mv, int lender) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    if (lender != NOP && (php->board[lender] & SideTraits<S>::enemy_bit)) mv->eff_pc = php->board[lender] & BB_PC;
    if (reach<S>(mv->eff_pc, mv->to)[k] || may_complete_hurdle<S>(k, mv->to)) make_child<S>(ndp, php, mv, 0);
}

// 安南 (lender behind, receiver in front) and 安北 (the other way round): the
// dropped piece takes the code of an own piece on lender and lends its own code
// to an own piece on receiver.
template <Side S>
void add_drop_lending(NODE* ndp, PHASE* php, MOVE* mv, int lender, int receiver) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    constexpr uint8_t own = SideTraits<S>::own_bit;
    int dropped = mv->pc;
    if (lender != NOP && (php->board[lender] & own)) mv->eff_pc = php->board[lender] & BB_PC;
    bool checks = reach<S>(mv->eff_pc, mv->to)[k] || may_complete_hurdle<S>(k, mv->to) ||
                  (receiver != NOP && (php->board[receiver] & own) && reach<S>(dropped, receiver)[k]);
    if (checks) make_child<S>(ndp, php, mv, 0);
}

// ネコ鮮 / ネコネコ鮮: the run on the drop square's file that holds the drop
// square reverses its powers, as in the power map; the drop square itself
// counts as holding the dropped code. Under ネコネコ鮮 a run takes in square
// objects too, but starts at a piece. Made when some own square of the run
// checks with its new code.
template <Side S, bool EitherSide>
void add_drop_run(NODE* ndp, PHASE* php, MOVE* mv) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    constexpr uint8_t own = SideTraits<S>::own_bit;
    const uint8_t* board = php->board;
    int to = mv->to, file_base = to - to % 9;
    auto joins = [&](int r) { return EitherSide ? board[file_base + r] != 0 : (board[file_base + r] & own) != 0; };
    auto piece_at = [&](int r) { return file_base + r == to || (board[file_base + r] & BB_NEUTRAL); };
    int top = to % 9, bottom = to % 9;
    while (top > 0 && joins(top - 1)) --top;
    while (!piece_at(top)) ++top;  // square objects above the run's first piece
    while (bottom < 8 && joins(bottom + 1)) ++bottom;
    auto code_at = [&](int sq) { return sq == to ? mv->pc : board[sq] & BB_PC; };
    bool checks = false;
    for (int r = top; r <= bottom; ++r) {
        int sq = file_base + r;
        int power = code_at(file_base + top + bottom - r);
        if (sq == to) mv->eff_pc = static_cast<uint8_t>(power);
        if (power == PC_PD || power == PC_RK || power == PC_PT) continue;  // a square object's: no move
        if ((sq == to || (board[sq] & own)) && reach<S>(power, sq)[k]) checks = true;
    }
    if (checks || may_complete_hurdle<S>(k, to)) make_child<S>(ndp, php, mv, 0);
}

// Each held code of hand_pcs through the side's drop adder.
template <Side S, bool ExpandChameleon>
void drop_held(NODE* ndp, PHASE* php, MOVE* mv) {
    const int16_t* hand = SideTraits<S>::hand(php);
    for (const uint8_t* c = hand_pcs; *c != END; ++c) {
        if (hand[*c] <= 0) continue;
        if (ExpandChameleon && *c == chameleon_pc) {
            for (int i = 0; i < chameleon_member_count; ++i) {
                mv->pc = mv->eff_pc = chameleon_members[i].code;
                drop_adder<S>()(ndp, php, mv);
            }
        } else {
            mv->pc = mv->eff_pc = *c;
            drop_adder<S>()(ndp, php, mv);
        }
    }
}

// Does the catalogue list v hold the vector (dx, dy)?
bool lists_vector(const VECTOR* v, int dx, int dy) {
    for (; v->dx || v->dy; ++v)
        if (v->dx == dx && v->dy == dy) return true;
    return false;
}

// A piece on the board already bears on the defender's royal k, so whether it
// checks is up to the Imitator and the pre-filter cannot tell.
bool imitator_decides_check(const PHASE* php, int k) {
    const uint8_t* board = php->board;
    int kx = k / 9, ky = k % 9;
    for (const uint8_t* s = rev_leap_tbl[k]; *s != END; ++s) {
        if (!(board[*s] & BB_HI)) continue;
        const FP_INFO& row = fp_info[PIECE(board[*s] & BB_PC).fp_id];
        if (lists_vector(row.hi_leaps, kx - *s / 9, ky - *s % 9)) return true;
    }
    for (const uint8_t* s = rev_ride_tbl[k]; *s != END; ++s) {
        uint8_t b = board[*s];
        if ((b & BB_NEUTRAL) == BB_YO) continue;
        int dx = kx - *s / 9, dy = ky - *s % 9;  // the ride vector toward k
        int x = *s / 9, y = *s % 9;
        while (b == 0 || b == PC_PT) {
            x -= dx, y -= dy;
            if (x < 0 || x > 8 || y < 0 || y > 8) break;
            b = board[x * 9 + y];
        }
        if (!(b & BB_HI)) continue;
        if (lists_vector(fp_info[PIECE(b & BB_PC).fp_id].hi_rides, dx, dy)) return true;
    }
    return false;
}

// ---- children the child test would refuse, told without the analysis ----
//
// Under plain rules the child test refuses an attacker move that leaves the
// defender's royal unchecked, and a defender move that leaves it in check.
// When the royal was not in check before an attacker move, only the moved
// piece and a line through the vacated square can check it, so those two are
// looked at (before the move is made where the make slot allows, else on the
// child's board). A defender's move or drop of another piece onto a square
// off every check line, capturing no checking piece, leaves each check
// standing; a royal move is refused when an attacker piece is found to attack
// its square. Each test only claims what it has found; anything else goes to
// the analysis.

inline bool plain_hi_roles(int pc) {
    const PIECE_INFO* pi = piece_info[pc];
    return pi && (pi->analyze_hi_leaper == &analyze_leap<Side::Hi> || pi->analyze_hi_leaper == &analyze_none) &&
           (pi->analyze_hi_rider == &analyze_ride<Side::Hi> || pi->analyze_hi_rider == &analyze_none);
}

// Rules under which every check of a child comes from the plain walks.
inline bool plain_checks() {
    return fcond_flags == 0 && fairy_kinds_used == 0 &&
           !(scond_flags & (SC_MULTI_KING | SC_MULTI_ROYAL | SC_TRANSFORMATION | SC_MIMIC_FAMILY)) &&
           (orphan_pc & friend_pc & chameleon_pc & imitator_pc & equihopper_pc) == 0xff &&
           dispatch.op_analyze_position == &analyze_position && dispatch.op_test_checks == &test_checks;
}

// What plain_checks and unmade_test_applies say of one position's moves, read
// once while gen_side_moves generates them (the rules do not change meanwhile).
struct RulesScope {
    const PHASE* parent;
    bool plain, unmade;
};
RulesScope rules_scope{nullptr, false, false};

inline bool plain_checks_for(const PHASE* parent) {
    return rules_scope.parent == parent ? rules_scope.plain : plain_checks();
}

// Does an attacker piece of code pc on s attack k, open(q) telling the squares
// its rides pass?
template <class Open>
bool plain_code_attacks(int pc, int s, int k, Open open) {
    for (const uint8_t* t = side_leap_tbl[0][pc][s]; *t != END; ++t)
        if (*t == k && *t != s) return true;
    for (uint8_t** r = side_ride_tbl[0][pc][s]; *r; ++r)
        for (const uint8_t* t = *r; *t != END; ++t) {
            if (open(*t)) continue;
            if (*t == k) return true;
            break;
        }
    return false;
}

// Does the attacker piece on s (plain roles) attack k on the board?
bool plain_piece_attacks(const uint8_t* board, int s, int k) {
    return plain_code_attacks(board[s] & BB_PC, s, k, [board](int q) { return open_square(board[q]); });
}

// From each square, the eight lines to the board's edge (dx, then dy, from -1
// up), each ended by END, and the two knight squares in front of a defender
// piece (END where off the board).
struct SquareLines {
    uint8_t line[BOARD_SIZE][8][9];
    uint8_t knight[BOARD_SIZE][2];
    constexpr SquareLines() : line{}, knight{} {
        for (int t = 0; t < BOARD_SIZE; ++t) {
            const int tx = t / 9, ty = t % 9;
            int d = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    if (dx == 0 && dy == 0) continue;
                    int n = 0;
                    for (int x = tx + dx, y = ty + dy; x >= 0 && x < 9 && y >= 0 && y < 9; x += dx, y += dy)
                        line[t][d][n++] = static_cast<uint8_t>(x * 9 + y);
                    line[t][d++][n] = END;
                }
            for (int i = 0; i < 2; ++i) {
                const int x = tx + (i == 0 ? -1 : 1), y = ty + 2;
                knight[t][i] = x >= 0 && x < 9 && y < 9 ? static_cast<uint8_t>(x * 9 + y) : END;
            }
        }
    }
};
constexpr SquareLines square_lines;

// True when the first piece beyond k on the line through the vacated square
// mv.from certainly gives no check; open(q) tells the squares the line passes.
// The mover, already found not to check, may stand on the line at mv.to.
template <class Open>
bool no_check_through(const uint8_t* board, int k, const MOVE& mv, Open open) {
    int dx = mv.from / 9 - k / 9, dy = mv.from % 9 - k % 9;
    if (dx != 0 && dy != 0 && dx != dy && dx != -dy) return false;
    const int line = (sign(dx) + 1) * 3 + sign(dy) + 1;
    if (line == 4) return true;
    for (const uint8_t* q = square_lines.line[k][line < 4 ? line : line - 1]; *q != END; ++q) {
        if (open(*q)) continue;
        if (*q == mv.to || !(board[*q] & BB_HI)) return true;
        return plain_hi_roles(board[*q] & BB_PC) && !side_reach_tbl[0][board[*q] & BB_PC][*q][k];
    }
    return true;
}

// True when the child certainly leaves the defender's royal k unchecked.
bool quiet_hi_child(const PHASE* parent, const PHASE* child) {
    const int k = parent->yo_ou_pos;
    const MOVE& mv = child->move;
    if (k == NOP || mv.reloc != NOP || mv.via != NOP || child->board[k] != parent->board[k]) return false;
    const uint8_t* board = child->board;
    const int pc = board[mv.to] & BB_PC;
    if (!plain_hi_roles(pc)) return false;
    // The reach board holds every square the walks can hit.
    uint8_t** reach_of = side_reach_tbl[0][pc];
    if ((reach_of == nullptr || reach_of[mv.to][k]) && plain_piece_attacks(board, mv.to, k)) return false;
    if (mv.from == NOP || !lines_to<Side::Hi>(k)[mv.from]) return true;
    return no_check_through(board, k, mv, [&](int q) { return open_square(board[q]); });
}

// The same certainty as quiet_hi_child, read before the move is made: the
// mover will stand on mv.to and mv.from will be empty. Only under the plain
// make slots, where a move is refused only by its placement.
bool quiet_hi_move(const PHASE* php, const MOVE& mv) {
    const int k = php->yo_ou_pos;
    if (k == NOP || mv.via != NOP || mv.to == k || mv.to == mv.from) return false;
    const uint8_t* board = php->board;
    const int pc = mv.from == NOP ? mv.pc : (board[mv.from] & BB_PC) | ((mv.flag & MV_PROMOTE) ? BB_PROMOTED : 0);
    if (pc >= PC_COUNT || !plain_hi_roles(pc)) return false;
    auto open_after = [&](int q) { return q == mv.from || (q != mv.to && open_square(board[q])); };
    uint8_t** reach_of = side_reach_tbl[0][pc];
    if ((reach_of == nullptr || reach_of[mv.to][k]) && plain_code_attacks(pc, mv.to, k, open_after)) return false;
    if (mv.from == NOP || !lines_to<Side::Hi>(k)[mv.from]) return true;
    return no_check_through(board, k, mv, open_after);
}

// Does an attacker piece with plain roles on q attack t on the board?
bool plain_attacker_on(const uint8_t* board, int q, int t) {
    if (!(board[q] & BB_HI)) return false;
    int pc = board[q] & BB_PC;
    if (!plain_hi_roles(pc)) return false;
    uint8_t** reach_of = side_reach_tbl[0][pc];
    return (reach_of == nullptr || reach_of[q][t]) && plain_piece_attacks(board, q, t);
}

#ifdef __SSE2__
// The lines of square_lines as bit sets (squares 0-63, 64-80); the first four
// run towards lower squares, the last four towards higher ones.
struct LineSets {
    uint64_t set[BOARD_SIZE][8][2];
    constexpr LineSets() : set{} {
        for (int t = 0; t < BOARD_SIZE; ++t)
            for (int d = 0; d < 8; ++d)
                for (const uint8_t* q = square_lines.line[t][d]; *q != END; ++q)
                    set[t][d][*q >> 6] |= uint64_t{1} << (*q & 63);
    }
};
constexpr LineSets line_sets;

// The squares that stop a line: neither empty nor passable.
inline void stopping_squares(const uint8_t* board, uint64_t (&stops)[2]) {
    const __m128i empty = _mm_setzero_si128(), passable = _mm_set1_epi8(static_cast<char>(PC_PT));
    stops[0] = stops[1] = 0;
#pragma GCC unroll 8
    for (int base = 0; base < 80; base += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + base));
        const __m128i open = _mm_or_si128(_mm_cmpeq_epi8(v, empty), _mm_cmpeq_epi8(v, passable));
        const uint64_t bits = ~static_cast<uint32_t>(_mm_movemask_epi8(open)) & 0xffffu;
        stops[base >> 6] |= bits << (base & 63);
    }
    if (!open_square(board[BOARD_SIZE - 1])) stops[1] |= uint64_t{1} << (BOARD_SIZE - 1 - 64);
}

// The nearest square of line d from t that stops it, or -1.
inline int nearest_stop(const uint64_t (&stops)[2], int t, int d) {
    const uint64_t lo = line_sets.set[t][d][0] & stops[0], hi = line_sets.set[t][d][1] & stops[1];
    if (d < 4) return hi ? 127 - __builtin_clzll(hi) : lo ? 63 - __builtin_clzll(lo) : -1;
    return lo ? __builtin_ctzll(lo) : hi ? 64 + __builtin_ctzll(hi) : -1;
}
#endif

// Whether the attacker's standard piece on q, the nearest piece of a line
// through t or on a knight square of t, attacks t: such a piece moves along
// straight lines or leaps, so its reach board tells. -1 when it cannot tell.
inline int standard_attacker_on(const uint8_t* board, int q, int t) {
    if (!(board[q] & BB_HI)) return 0;
    const int pc = board[q] & BB_PC;
    uint8_t** reach_of = side_reach_tbl[0][pc];
    if (reach_of == nullptr || !plain_hi_roles(pc)) return -1;
    return reach_of[q][t] != 0;
}

// An attacker piece found attacking t: the nearest piece of each line through
// t, the neighbours and the two knight squares. A miss proves nothing.
bool attacker_found_on(const uint8_t* board, int t) {
    const bool standard = fairy_kinds_used == 0;
#ifdef __SSE2__
    uint64_t stops[2];
    stopping_squares(board, stops);
#pragma GCC unroll 8
    for (int d = 0; d < 8; ++d) {
        const int q = nearest_stop(stops, t, d);
        if (q < 0) continue;
        const int found = standard ? standard_attacker_on(board, q, t) : -1;
        if (found > 0 || (found < 0 && plain_attacker_on(board, q, t))) return true;
    }
#else
    for (const auto& line : square_lines.line[t])
        for (const uint8_t* q = line; *q != END; ++q) {
            if (open_square(board[*q])) continue;
            const int found = standard ? standard_attacker_on(board, *q, t) : -1;
            if (found > 0 || (found < 0 && plain_attacker_on(board, *q, t))) return true;
            break;
        }
#endif
    for (uint8_t q : square_lines.knight[t]) {
        if (q == END) continue;
        const int found = standard ? standard_attacker_on(board, q, t) : -1;
        if (found > 0 || (found < 0 && plain_attacker_on(board, q, t))) return true;
    }
    return false;
}

// True when the defender's child certainly leaves its royal in check: a move
// or drop of another piece off every check line that captures no checking
// piece, or a royal move onto a square an attacker piece is found to attack.
bool checked_yo_child(const PHASE* parent, const PHASE* child) {
    const MOVE& mv = child->move;
    if (mv.reloc != NOP || mv.via != NOP) return false;
    const PIECE_INFO* pi = piece_info[child->board[mv.to] & BB_PC];
    if (pi == nullptr) return false;
    if (pi->attr & B_PA_ROYAL) return mv.from != NOP && attacker_found_on(child->board, mv.to);
    if (parent->sq_flags[mv.to] & SQ_HI_CHECK) return false;
    if (mv.cap == NO_PIECE) return true;
    const uint8_t* board = parent->board;
    const int k = parent->yo_ou_pos;
    if (k == NOP || !(board[mv.to] & BB_HI) || !plain_hi_roles(board[mv.to] & BB_PC)) return false;
    return !plain_attacker_on(board, mv.to, k);
}

}  // namespace

bool plain_check_rules() { return plain_checks(); }

namespace {
// Rules under which refused_unmade judges every attacker move made through make_child.
bool unmade_test_read(const PHASE* php) {
    return non_check_flag == 0 && !(php->chk & CHK_YO_CHECKED) && phase_flags_init == 0 &&
           !(scond_flags & SC_NO_CAPTURE_FAMILY) && dispatch.op_make_hi_move == &make_hi_move &&
           dispatch.op_apply_hi_move == &apply_hi_move && plain_checks();
}

bool unmade_test_applies(const PHASE* php) {
    return rules_scope.parent == php ? rules_scope.unmade : unmade_test_read(php);
}

bool refused_unmade(PHASE* php, MOVE* mv) {
    if (!unmade_test_applies(php) || !quiet_hi_move(php, *mv)) return false;
    ++made_move_count;
    bool placed = (PIECE(mv->pc).attr & PLACEMENT_ATTRS) != 0;
    if (placed && (mv->from == NOP || dispatch.op_is_mover_kept(php, mv) == 1) && test_move_placement<Side::Hi>(php, mv))
        return true;
    ++analysis_count;
    return true;
}

// A defender move in check that the child test would refuse as leaving the
// royal in check, told on the parent's board before anything is made: another
// piece's move or drop onto a square off every check line, capturing nothing
// (checked_yo_child's judgement of the made move). Counted as made and
// analysed, as the made move would be.
bool refused_unmade_yo(PHASE* php, MOVE* mv) {
    if (!(php->chk & CHK_YO_CHECKED) || !(php->chk & (CHK_LEAP | CHK_LINE)) || !plain_checks_for(php)) return false;
    if (dispatch.op_make_yo_move != &make_yo_move || dispatch.op_apply_yo_move != &apply_yo_move) return false;
    if (mv->via != NOP || (php->sq_flags[mv->to] & SQ_HI_CHECK)) return false;
    if (mv->from != NOP && mv->to != mv->from && (php->board[mv->to] & BB_HI)) return false;
    uint8_t code = mv->from == NOP ? mv->pc : php->board[mv->from];
    if (mv->flag & MV_PROMOTE) code |= BB_PROMOTED;
    const PIECE_INFO* pi = piece_info[code & BB_PC];
    if (pi == nullptr || (pi->attr & B_PA_ROYAL)) return false;
    ++made_move_count;
    bool placed = (PIECE(mv->pc).attr & PLACEMENT_ATTRS) != 0;
    if (placed && (mv->from == NOP || dispatch.op_is_mover_kept(php, mv) == 1) &&
        test_move_placement<Side::Yo>(php, mv))
        return true;
    ++analysis_count;
    return true;
}
}  // namespace

// The kind bits tell a position of the analysis, whose check lines are
// marked, from one of the check test, whose lines are not.
bool yo_child_stays_checked(const PHASE* parent, const PHASE* child) {
    return (parent->chk & CHK_YO_CHECKED) && (parent->chk & (CHK_LEAP | CHK_LINE)) && plain_checks_for(parent) &&
           checked_yo_child(parent, child);
}

namespace {

// The child test's refusal of the child, when it is certain without the analysis.
template <Side Mover, Side Tester>
inline bool refused_unanalysed(const PHASE* parent, const PHASE* child) {
    if constexpr (Mover != Tester) {
        return false;
    } else if constexpr (Mover == Side::Hi) {
        // Where the move was judged before it was made, it needs no second look.
        return non_check_flag == 0 && !(parent->chk & CHK_YO_CHECKED) && plain_checks_for(parent) &&
               !unmade_test_applies(parent) && quiet_hi_child(parent, child);
    } else {
        return yo_child_stays_checked(parent, child);
    }
}

}  // namespace

template <Side Mover, Side Tester>
void build_child(NODE* ndp, PHASE* php, MOVE* mv) {
    NODE* child = alloc_node();
    PHASE* cp = phase_at(child->phase);
    bool refused = make_slot<Mover>()(php, mv, cp) != 0;
    if (!refused && refused_unanalysed<Mover, Tester>(php, cp)) {
        ++analysis_count;  // the statistics count it as analysed
        refused = true;
    }
    if (refused || test_child<Tester>(php, cp) != 0) {
        free_phase(cp);
        child->phase = 0;
        free_node(child);
        return;
    }
    push_child(ndp, child);
    child->depth = cp->depth;
}

template <Side S>
void add_move(NODE* ndp, PHASE* php, MOVE* mv) {
    make_child<S>(ndp, php, mv, 0);
    if (may_promote<S>(mv)) make_child<S>(ndp, php, mv, MV_PROMOTE);
}

// A capture with a second rebirth square reports it through MV_ALT in the
// working move; the alternative becomes a child of its own.
template <Side S>
void add_move_circe(NODE* ndp, PHASE* php, MOVE* mv) {
    make_child<S>(ndp, php, mv, 0);
    if (mv->flag & MV_ALT) make_child<S>(ndp, php, mv, MV_ALT);
    if (!may_promote<S>(mv)) return;
    make_child<S>(ndp, php, mv, MV_PROMOTE);
    if (mv->flag & MV_ALT) make_child<S>(ndp, php, mv, MV_ALT | MV_PROMOTE);
}

template <Side S>
void add_move_prefilter(NODE* ndp, PHASE* php, MOVE* mv) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    if (may_check<S>(mv, mv->pc, k)) make_child<S>(ndp, php, mv, 0);
    if (may_promote<S>(mv) && may_check<S>(mv, promoted_code(mv->pc), k)) make_child<S>(ndp, php, mv, MV_PROMOTE);
}

template <Side S>
void add_move_prefilter_circe(NODE* ndp, PHASE* php, MOVE* mv) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    if (may_check<S>(mv, mv->pc, k)) {
        make_child<S>(ndp, php, mv, 0);
        if (mv->flag & MV_ALT) make_child<S>(ndp, php, mv, MV_ALT);
    }
    if (may_promote<S>(mv) && may_check<S>(mv, promoted_code(mv->pc), k)) {
        make_child<S>(ndp, php, mv, MV_PROMOTE);
        if (mv->flag & MV_ALT) make_child<S>(ndp, php, mv, MV_ALT | MV_PROMOTE);
    }
}

template <Side S>
void add_move_by_other(NODE* ndp, PHASE* php, MOVE* mv) {
    constexpr Side O = SideTraits<S>::other;
    mv->flag = MV_OTHER_SIDE;
    build_child<S, O>(ndp, php, mv);
    if (!may_promote<S>(mv)) return;
    mv->flag = MV_OTHER_SIDE | MV_PROMOTE;
    build_child<S, O>(ndp, php, mv);
}

template <Side S>
void add_drop(NODE* ndp, PHASE* php, MOVE* mv) {
    make_child<S>(ndp, php, mv, 0);
}

template <Side S>
void add_drop_by_other(NODE* ndp, PHASE* php, MOVE* mv) {
    mv->flag = MV_OTHER_SIDE;
    build_child<S, SideTraits<S>::other>(ndp, php, mv);
}

template <Side S>
void add_drop_prefilter(NODE* ndp, PHASE* php, MOVE* mv) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    if (reach<S>(mv->pc, mv->to)[k] || may_complete_hurdle<S>(k, mv->to)) make_child<S>(ndp, php, mv, 0);
}

// Madrasi: also where the analysis marked that a drop may free a checking piece.
template <Side S>
void add_drop_madrasi(NODE* ndp, PHASE* php, MOVE* mv) {
    int k = target_royal<S>(php);
    if (k == NOP) return;
    constexpr uint8_t mark = S == Side::Hi ? SQ_HI_MARK2 : SQ_YO_MARK2;
    if (reach<S>(mv->pc, mv->to)[k] || (php->sq_flags[mv->to] & mark) || may_complete_hurdle<S>(k, mv->to))
        make_child<S>(ndp, php, mv, 0);
}

template <Side S>
void add_drop_annan(NODE* ndp, PHASE* php, MOVE* mv) {
    add_drop_lending<S>(ndp, php, mv, square_behind<S>(mv->to), square_in_front<S>(mv->to));
}

template <Side S>
void add_drop_anhoku(NODE* ndp, PHASE* php, MOVE* mv) {
    add_drop_lending<S>(ndp, php, mv, square_in_front<S>(mv->to), square_behind<S>(mv->to));
}

template <Side S>
void add_drop_taimen(NODE* ndp, PHASE* php, MOVE* mv) {
    add_drop_borrowing<S>(ndp, php, mv, square_in_front<S>(mv->to));
}

template <Side S>
void add_drop_haimen(NODE* ndp, PHASE* php, MOVE* mv) {
    add_drop_borrowing<S>(ndp, php, mv, square_behind<S>(mv->to));
}

template <Side S>
void add_drop_nekosen(NODE* ndp, PHASE* php, MOVE* mv) {
    add_drop_run<S, false>(ndp, php, mv);
}

template <Side S>
void add_drop_nekonekosen(NODE* ndp, PHASE* php, MOVE* mv) {
    add_drop_run<S, true>(ndp, php, mv);
}

template <Side S>
void gen_drops(NODE* ndp, PHASE* php, MOVE* mv) {
    drop_held<S, true>(ndp, php, mv);
}

template <Side S>
[[gnu::noinline]] void drop_held_kinds(NODE* ndp, PHASE* php, MOVE* mv) {
    drop_held<S, false>(ndp, php, mv);
}

template <Side S>
void drop_mate_kinds(NODE* ndp, PHASE* php, SquareFilter wanted) {
    const int16_t* hand = SideTraits<S>::hand(php);
    int a = dropmate_kinds[0], b = dropmate_kinds[1];
    bool has_a = a != END && hand[a] > 0, has_b = b != END && hand[b] > 0;
    if (!has_a && !has_b) return;
    MOVE mv = empty_move;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        if (php->board[sq] != 0 || (wanted && !wanted(php, sq))) continue;
        mv.from = NOP;
        mv.to = static_cast<uint8_t>(sq);
        if (has_a) {
            mv.pc = mv.eff_pc = static_cast<uint8_t>(a);
            drop_adder<S>()(ndp, php, &mv);
        }
        if (has_b) {
            mv.pc = mv.eff_pc = static_cast<uint8_t>(b);
            drop_adder<S>()(ndp, php, &mv);
        }
    }
}

template <Side S>
void gen_final_drops(NODE* ndp, PHASE* php) {
    drop_mate_kinds<S>(ndp, php, nullptr);
}

// The attacker's kinds in hand, in hand_pcs order, with the squares from which
// each reaches the defender's royal, and the squares the filter of
// gen_hi_drops_prefilter passes where some kind held may check (all of the
// filter's where a drop may complete a hurdle), for the plain drop filter and
// adder taken in line (none where they are not the ones bound).
struct PlainDrops {
    uint8_t kinds[22];
    const SquareSet* checking_from[22];
    int count = 0;
    bool on = false;
    uint64_t squares[2] = {0, 0};
    PlainDrops(const PHASE* php, bool attacker) {
        on = attacker && dispatch.op_gen_hi_drops == &gen_hi_drops_prefilter &&
             dispatch.op_add_hi_drop == &add_hi_drop_prefilter;
        const int k = php->yo_ou_pos;
        if (!on || k == NOP) return;
        SquareSet checking{{0, 0}};
        for (const uint8_t* c = hand_pcs; *c != END; ++c) {
            if (php->hi_hand[*c] <= 0) continue;
            const SquareSet& from = reach_from(SIDE_HI, *c, k);
            checking.w[0] |= from.w[0];
            checking.w[1] |= from.w[1];
            checking_from[count] = &from;
            kinds[count++] = *c;
        }
        if (count == 0) return;
        if (fairy_kinds_used & B_MK_ROSELION) checking = SquareSet{{~uint64_t{0}, ~uint64_t{0}}};
#ifdef __SSE2__
        const uint8_t *leaps = yo_leap_union[k], *rides = yo_ride_union[k];
#pragma GCC unroll 8
        for (int base = 0; base < 80; base += 16) {
            const __m128i either = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leaps + base)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(rides + base)));
            const uint64_t none = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())));
            squares[base >> 6] |= (~none & 0xffffu) << (base & 63);
        }
        if (leaps[BOARD_SIZE - 1] || rides[BOARD_SIZE - 1]) squares[1] |= uint64_t{1} << (BOARD_SIZE - 1 - 64);
#else
        for (int sq = 0; sq < BOARD_SIZE; ++sq)
            if (yo_leap_union[k][sq] || yo_ride_union[k][sq]) squares[sq >> 6] |= uint64_t{1} << (sq & 63);
#endif
        squares[0] &= checking.w[0];
        squares[1] &= checking.w[1];
    }
};

// gen_hi_drops_prefilter and add_drop_prefilter of every kind held, on the
// empty square of mv, one of drops.squares.
inline void plain_drops_on(NODE* ndp, PHASE* php, MOVE* mv, const PlainDrops& drops) {
    const int k = php->yo_ou_pos;
    for (int i = 0; i < drops.count; ++i) {
        if (!drops.checking_from[i]->has(mv->to) && !may_complete_hurdle<Side::Hi>(k, mv->to)) continue;
        mv->pc = mv->eff_pc = drops.kinds[i];
        make_child<Side::Hi>(ndp, php, mv, 0);
    }
}

// The squares of a checking line (SQ_HI_CHECK, the top bit of sq_flags).
inline SquareSet check_line_squares(const PHASE* php) {
    static_assert(SQ_HI_CHECK == 0x80, "the mask reads the top bits");
    SquareSet line{{0, 0}};
#ifdef __SSE2__
#pragma GCC unroll 8
    for (int base = 0; base < 80; base += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(php->sq_flags + base));
        line.w[base >> 6] |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(v))} << (base & 63);
    }
    const int last = BOARD_SIZE - 1;
#else
    const int last = 0;
#endif
    for (int sq = last; sq < BOARD_SIZE; ++sq)
        if (php->sq_flags[sq] & SQ_HI_CHECK) line.w[sq >> 6] |= uint64_t{1} << (sq & 63);
    return line;
}

// The squares gen_side_moves has work on: the mover's pieces (its own and the
// neutral ones) and the empty squares, only those the plain drops pass where
// they are the drops bound, and only those of the checking line where the
// defender's plain drops answer a check.
template <Side S>
SquareSet squares_to_visit(const PHASE* php, const PlainDrops& drops) {
    constexpr uint8_t own = SideTraits<S>::own_bit;
    SquareSet mine{{0, 0}}, empty{{0, 0}};
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), own_bits = _mm_set1_epi8(static_cast<char>(own));
#pragma GCC unroll 8
    for (int base = 0; base < 80; base += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(php->board + base));
        const uint64_t blank = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        const uint64_t other =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, own_bits), zero)));
        mine.w[base >> 6] |= (~other & 0xffffu) << (base & 63);
        empty.w[base >> 6] |= blank << (base & 63);
    }
    const int last = BOARD_SIZE - 1;
#else
    const int last = 0;
#endif
    for (int sq = last; sq < BOARD_SIZE; ++sq) {
        if (php->board[sq] & own) mine.w[sq >> 6] |= uint64_t{1} << (sq & 63);
        if (php->board[sq] == 0) empty.w[sq >> 6] |= uint64_t{1} << (sq & 63);
    }
    if (drops.on) {
        empty.w[0] &= drops.squares[0];
        empty.w[1] &= drops.squares[1];
    }
    if (S == Side::Yo && (php->chk & CHK_YO_CHECKED) && dispatch.op_gen_yo_drops == &gen_yo_interpose_drops) {
        const SquareSet line = (php->chk & SINGLE_LINE_CHECK) == SINGLE_LINE_CHECK ? check_line_squares(php)
                                                                                  : SquareSet{{0, 0}};
        empty.w[0] &= line.w[0];
        empty.w[1] &= line.w[1];
    }
    return SquareSet{{mine.w[0] | empty.w[0], mine.w[1] | empty.w[1]}};
}

template <Side S>
void gen_side_moves(NODE* ndp, PHASE* php) {
    if constexpr (S == Side::Hi)
        if (imitator_pretest & 0x80000000u) select_hi_move_adder(php);
    const PlainDrops plain_drops(php, S == Side::Hi);
    const RulesScope outer = rules_scope;
    rules_scope = {php, plain_checks(), unmade_test_read(php)};
    const SquareSet visited = squares_to_visit<S>(php, plain_drops);
    for (int word = 0; word < 2; ++word) {
        for (uint64_t bits = visited.w[word]; bits; bits &= bits - 1) {
            const int sq = word * 64 + __builtin_ctzll(bits);
            uint8_t b = php->board[sq];
            MOVE mv = empty_move;
            if (b == 0) {
                mv.from = NOP;
                mv.to = static_cast<uint8_t>(sq);
                if (plain_drops.on) plain_drops_on(ndp, php, &mv, plain_drops);
                else drop_generator<S>()(ndp, php, &mv);
            } else if (b & SideTraits<S>::own_bit) {
                mv.pc = b & BB_PC;
                mv.eff_pc = php->eff_board[sq] & BB_PC;
                mv.from = static_cast<uint8_t>(sq);
                const PIECE_INFO& info = PIECE(mv.eff_pc);
                if constexpr (S == Side::Hi) {
                    info.gen_hi_moves_leaper(ndp, php, &mv);
                    info.gen_hi_moves_rider(ndp, php, &mv);
                } else {
                    info.gen_yo_moves_leaper(ndp, php, &mv);
                    info.gen_yo_moves_rider(ndp, php, &mv);
                }
            }
        }
    }
    rules_scope = outer;
}

template <Side S>
int test_child(PHASE* parent, PHASE* child) {
    if ((fcond_flags & FC_TAKE_MAKE_FAMILY) && child->move.cap != NO_PIECE) {
        ++parent->child_count;
        return 0;
    }
    child_analysis_flag = 0xff;
    int illegal = dispatch.op_analyze_position(child);
    child_analysis_flag = 0;
    if (illegal) return -1;
    if (child->chk & SideTraits<S>::checked_bit) {
        if (!(scond_flags & SC_MULTI_KING)) return -1;
        count_royals(child);
        if ((S == Side::Hi ? hi_royal_count : yo_royal_count) == 1) return -1;
    }
    if constexpr (S == Side::Hi)
        if (!(child->chk & CHK_YO_CHECKED) && non_check_flag == 0) return -1;
    if (parent->phase_flags & PF_SYMMETRIC) {
        if (dispatch.op_filter_mirror_move(child) == 0) return -1;
    } else if (xs_enabled == 0xff) {
        dispatch.op_test_mirror(child);
    }
    ++parent->child_count;
    return 0;
}

void gen_yo_interpose_drops(NODE* ndp, PHASE* php, MOVE* mv) {
    uint8_t chk = php->chk;
    if ((chk & CHK_YO_CHECKED) &&
        ((chk & SINGLE_LINE_CHECK) != SINGLE_LINE_CHECK || !(php->sq_flags[mv->to] & SQ_HI_CHECK)))
        return;
    drop_held_kinds<Side::Yo>(ndp, php, mv);
}

// Most squares fail the filter: the call that passes it stays out of line.
void gen_hi_drops_prefilter(NODE* ndp, PHASE* php, MOVE* mv) {
    int k = php->yo_ou_pos;
    if (k == NOP || !(yo_leap_union[k][mv->to] || yo_ride_union[k][mv->to])) return;
    drop_held_kinds<Side::Hi>(ndp, php, mv);
}

void gen_hi_final_drops_prefilter(NODE* ndp, PHASE* php) {
    if (php->yo_ou_pos == NOP) return;
    drop_mate_kinds<Side::Hi>(ndp, php, [](const PHASE* p, int sq) {
        return yo_leap_union[p->yo_ou_pos][sq] || yo_ride_union[p->yo_ou_pos][sq];
    });
}

void select_hi_move_adder(PHASE* php) {
    // Non-checking moves are wanted: nothing may be filtered.
    if (non_check_flag || (php->yo_ou_pos != NOP && imitator_decides_check(php, php->yo_ou_pos)))
        dispatch.op_add_hi_move = add_hi_move;
    else
        dispatch.op_add_hi_move = add_hi_move_prefilter;
}

#undef ZORP_BOTH_SIDES
#define ZORP_BOTH_SIDES(fn)                                \
    template void fn<Side::Hi>(NODE*, PHASE*, MOVE*); \
    template void fn<Side::Yo>(NODE*, PHASE*, MOVE*);
ZORP_BOTH_SIDES(add_move)
ZORP_BOTH_SIDES(add_move_circe)
ZORP_BOTH_SIDES(add_move_prefilter)
ZORP_BOTH_SIDES(add_move_prefilter_circe)
ZORP_BOTH_SIDES(add_move_by_other)
ZORP_BOTH_SIDES(add_drop)
ZORP_BOTH_SIDES(add_drop_by_other)
ZORP_BOTH_SIDES(add_drop_prefilter)
ZORP_BOTH_SIDES(add_drop_madrasi)
ZORP_BOTH_SIDES(add_drop_annan)
ZORP_BOTH_SIDES(add_drop_anhoku)
ZORP_BOTH_SIDES(add_drop_taimen)
ZORP_BOTH_SIDES(add_drop_haimen)
ZORP_BOTH_SIDES(add_drop_nekosen)
ZORP_BOTH_SIDES(add_drop_nekonekosen)
ZORP_BOTH_SIDES(gen_drops)
ZORP_BOTH_SIDES(drop_held_kinds)
#undef ZORP_BOTH_SIDES

template void build_child<Side::Hi, Side::Hi>(NODE*, PHASE*, MOVE*);
template void build_child<Side::Hi, Side::Yo>(NODE*, PHASE*, MOVE*);
template void build_child<Side::Yo, Side::Yo>(NODE*, PHASE*, MOVE*);
template void build_child<Side::Yo, Side::Hi>(NODE*, PHASE*, MOVE*);
template void drop_mate_kinds<Side::Hi>(NODE*, PHASE*, SquareFilter);
template void drop_mate_kinds<Side::Yo>(NODE*, PHASE*, SquareFilter);
template void gen_final_drops<Side::Hi>(NODE*, PHASE*);
template void gen_final_drops<Side::Yo>(NODE*, PHASE*);
template void gen_side_moves<Side::Hi>(NODE*, PHASE*);
template void gen_side_moves<Side::Yo>(NODE*, PHASE*);
template int test_child<Side::Hi>(PHASE*, PHASE*);
template int test_child<Side::Yo>(PHASE*, PHASE*);
