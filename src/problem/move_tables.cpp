// Move tables built from the catalogue vectors, shared between codes where
// they are identical, held in three bump allocators that never free.
#include "problem/move_tables.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/program.h"
#include "problem/fairy_definitions.h"
#include "problem/pieces.h"

// Turns the catalogue vectors of each code into per-square tables: target lists ended by 0xff, ray
// lists ended by a null pointer, and boards indexed by target square. init_pieces resets the rows,
// points the tables at their storage, binds the standard pieces and then runs build_piece_tables
// in table_pcs order. A build fills HI before YO, so a symmetric code can reuse its own pointers,
// and otherwise looks for an earlier code with the same vectors. Since the cells stay allocated, a
// borrowed pointer outlives a rebuild of its lender. Builds and swaps bump move_tables_generation,
// which dates the reach sets.
uint8_t** side_leap_tbl[2][PC_COUNT];
uint8_t*** side_ride_tbl[2][PC_COUNT];
uint8_t** side_reach_tbl[2][PC_COUNT];
uint8_t*** side_extra_tbl[2][PC_COUNT];
uint8_t* side_dead_tbl[2][PC_COUNT];

// Indexed [side][from][to], with 0xff where a merged list of that side leads from one square to
// the other. Rebuilding a code adds marks and removes none, so a mark means a piece may get there,
// not that one still does. alloc_move_tables clears both unions.
uint8_t side_leap_union[2][TABLE_SQUARES][TABLE_SQUARES];
uint8_t side_ride_union[2][TABLE_SQUARES][TABLE_SQUARES];

uint8_t* ou_step_board[TABLE_SQUARES];
uint8_t* ou_leap_tbl[TABLE_SQUARES];
uint8_t* rev_leap_tbl[TABLE_SQUARES];
uint8_t* rev_ride_tbl[TABLE_SQUARES];
uint8_t near_order[BOARD_SIZE][BOARD_SIZE];

uint32_t move_tables_generation = 0;

SquareSet reach_any_sets[2][TABLE_SQUARES];
SquareSet reach_from_sets[2][PC_COUNT][TABLE_SQUARES];
// Differs from the starting generation 0, so the sets count as stale until rebuild_reach_any
// stamps them.
uint32_t reach_any_generation = ~0u;

namespace {
// The tables changed: everything read off them is read again.
void tables_changed() { ++move_tables_generation; }
}  // namespace

// Inverts the reach boards: a board answers where s leads, while reach_from_sets[side][pc][t]
// collects the squares s that lead to t. Nonzero values of either kind count, so an equihopper's
// hurdle squares enter along with its landings. Codes outside table_pcs have null tables and are
// skipped.
void rebuild_reach_any() {
    std::memset(reach_any_sets, 0, sizeof reach_any_sets);
    std::memset(reach_from_sets, 0, sizeof reach_from_sets);
    for (int side = 0; side < 2; ++side)
        for (int pc = 0; pc < PC_COUNT; ++pc) {
            uint8_t** boards = side_reach_tbl[side][pc];
            if (!boards) continue;
            for (int s = 0; s < TABLE_SQUARES; ++s) {
                const uint8_t* reach = boards[s];
                if (!reach) continue;
                // The source square picks the word and the bit: s = 70 goes to word 70 >> 6 = 1,
                // bit 70 & 63 = 6.
                for (int t = 0; t < TABLE_SQUARES; ++t)
                    if (reach[t]) reach_from_sets[side][pc][t].w[s >> 6] |= uint64_t{1} << (s & 63);
            }
            for (int t = 0; t < TABLE_SQUARES; ++t) {
                reach_any_sets[side][t].w[0] |= reach_from_sets[side][pc][t].w[0];
                reach_any_sets[side][t].w[1] |= reach_from_sets[side][pc][t].w[1];
            }
        }
    reach_any_generation = move_tables_generation;
}

VECTOR leap_vectors_in_use[MAX_VECTORS_IN_USE + 1];
VECTOR ride_vectors_in_use[MAX_VECTORS_IN_USE + 1];
int leap_vector_count, ride_vector_count;

namespace {

// Fixed storage behind the side tables, one pointer per code and square. alloc_move_tables hooks
// it up once; building, sharing and swapping then change the pointers stored here and leave the
// outer table pointers alone.
uint8_t* leap_store[2][PC_COUNT][TABLE_SQUARES];
uint8_t** ride_store[2][PC_COUNT][TABLE_SQUARES];
uint8_t* reach_store[2][PC_COUNT][TABLE_SQUARES];
uint8_t** extra_store[2][PC_COUNT][TABLE_SQUARES];
// find_lender compares this with the code's current fp_id, so a code that has been bound to
// another row cannot lend its old tables before it is rebuilt.
int16_t built_row[PC_COUNT];  // the row a code's tables were built from, -1 none

// Shared empty entries; nothing ever writes them.
uint8_t empty_list[1] = {0xff};
// One ray that is itself empty. A RayList without pushes is the other empty form, null at its
// first entry, so a reader that looks at the first ray has to handle both.
uint8_t* empty_rays[2] = {empty_list, nullptr};
uint8_t zero_board[TABLE_SQUARES];
uint8_t* no_targets[TABLE_SQUARES];  // a per-target table with no lists

// ---------------------------------------------------------------------------
// Allocators
// ---------------------------------------------------------------------------

constexpr int TARGET_CHUNK = 10000;
constexpr int RAY_CHUNK = 1000;
constexpr int BOARD_CHUNK = 82;

// The position is the last cell handed out, the end is the last cell the open list may take.
// Starting the position at the chunk size makes the first request fetch a chunk, and the end at -1
// makes an extension without an open list fail.
uint8_t* target_chunk;
int target_pos = TARGET_CHUNK, target_end = -1;
uint8_t** ray_chunk;
int ray_pos = RAY_CHUNK, ray_end = -1;
uint8_t* board_chunk;
int board_pos = BOARD_CHUNK;

[[noreturn]] void list_overflow(const char* area) {
    fprintf(stderr, "%s: %s処理に異常がありました...\n", PROGRAM_NAME, area);
    exit_program(2);
}

}  // namespace

// With n >= 1 this opens a list and reserves n entries and a terminator; with 0 it extends the
// open list by one cell. The next list starts behind the last cell taken, not behind the reserve:
// reserve 8 from cell 0, push 3 squares, and cells 0 to 3 are used while the next list begins at
// 4. Only one list of the pool can therefore grow at a time, and n must be an upper bound.
uint8_t* alloc_target_cells(int n) {
    if (n >= 1) {
        // Lists do not cross chunks. n = 9999 just fits a fresh one, in cells 0 to 9999; anything
        // longer ends the program.
        if (n + 1 > TARGET_CHUNK) list_overflow("跳び移動先領域");
        // The list needs n entries and its terminator.
        if (target_pos + 1 + n >= TARGET_CHUNK) {
            target_chunk = static_cast<uint8_t*>(alloc_kept(TARGET_CHUNK, "跳び移動先領域"));
            target_pos = -1;
        }
        ++target_pos;
        target_end = target_pos + n;
    } else if (++target_pos > target_end) {
        list_overflow("跳び移動先領域");
    }
    target_chunk[target_pos] = 0xff;
    return target_chunk + target_pos;
}

// Works as alloc_target_cells does, with pointers and a null terminator. The two pools keep
// separate positions, so a ray list may stay open while the square lists it points to are being
// filled.
uint8_t** alloc_ray_cells(int n) {
    if (n >= 1) {
        if (n + 1 > RAY_CHUNK) list_overflow("走り移動先領域");
        if (ray_pos + 1 + n >= RAY_CHUNK) {
            ray_chunk = static_cast<uint8_t**>(alloc_kept(RAY_CHUNK * sizeof(uint8_t*), "走り移動先領域"));
            ray_pos = -1;
        }
        ++ray_pos;
        ray_end = ray_pos + n;
    } else if (++ray_pos > ray_end) {
        list_overflow("走り移動先領域");
    }
    ray_chunk[ray_pos] = nullptr;
    return ray_chunk + ray_pos;
}

// Nothing is cleared here: callers that write just the reached squares count on alloc_kept to hand
// out zeroed memory.
uint8_t* alloc_board_cells() {
    if (board_pos >= BOARD_CHUNK) {
        board_chunk = static_cast<uint8_t*>(alloc_kept(BOARD_CHUNK * TABLE_SQUARES, "移動先盤面領域"));
        board_pos = 0;
    }
    return board_chunk + TABLE_SQUARES * board_pos++;
}

namespace {

// A square list being filled: the cell to write next always holds the terminator.
struct SquareList {
    uint8_t* head;
    uint8_t* cur;
    // The reserve is raised to 1 because a request for 0 cells would extend the previous list
    // instead of opening a new one.
    explicit SquareList(int reserve) : head(alloc_target_cells(reserve < 1 ? 1 : reserve)), cur(head) {}
    void push(int sq) {
        *cur = static_cast<uint8_t>(sq);
        cur = alloc_target_cells(0);
    }
};

struct RayList {
    uint8_t** head;
    uint8_t** cur;
    explicit RayList(int reserve) : head(alloc_ray_cells(reserve < 1 ? 1 : reserve)), cur(head) {}
    void push(uint8_t* list) {
        *cur = list;
        cur = alloc_ray_cells(0);
    }
};

// An array of n pointers, all NULL, from the ray pool.
uint8_t** alloc_pointer_array(int n) {
    uint8_t** a = alloc_ray_cells(n);
    // Each call with 0 writes a null and claims its cell; without these calls the next ray list
    // would start inside the array. In all n + 1 cells are taken, the last being the terminator.
    for (int i = 0; i < n; ++i) alloc_ray_cells(0);
    return a;
}

bool on_board(int x, int y) { return x >= 0 && x < 9 && y >= 0 && y < 9; }
int square_at(int x, int y) { return x * 9 + y; }

// The vector (0, 0) ends a list whatever its n says. A move that stays on its square therefore
// cannot be a vector and is carried by the attribute B_PA_ZERO instead.
int vector_count(const VECTOR* v) {
    int n = 0;
    while (v[n].dx || v[n].dy) ++n;
    return n;
}

// Order counts: the same vectors listed differently compare unequal, which costs a separate table
// but never yields a wrong one. with_n is false for plain leaps, whose builder does not read n.
bool same_vectors(const VECTOR* a, const VECTOR* b, bool with_n) {
    for (;; ++a, ++b) {
        bool end_a = !a->dx && !a->dy, end_b = !b->dx && !b->dy;
        if (end_a || end_b) return end_a && end_b;
        if (a->dx != b->dx || a->dy != b->dy || (with_n && a->n != b->n)) return false;
    }
}

// ---------------------------------------------------------------------------
// Kinds of the two components
// ---------------------------------------------------------------------------

enum LeapKind { LK_NONE, LK_LEAP, LK_STEP, LK_MAO };
enum RideKind { RK_NONE, RK_RIDE, RK_BIRD, RK_EQUIHOP, RK_ROSE };

// The order of the tests decides when several bits are set: LEAP or LION wins over STEP, and STEP
// over MAO.
LeapKind leap_kind(uint32_t mk) {
    if (mk & (B_MK_LEAP | B_MK_LION)) return LK_LEAP;
    if (mk & B_MK_STEP) return LK_STEP;
    if (mk & B_MK_MAO) return LK_MAO;
    return LK_NONE;
}

RideKind ride_kind(uint32_t mk) {
    if (mk & B_MK_RIDE_FAMILY) return RK_RIDE;
    if (mk & B_MK_BIRD_FAMILY) return RK_BIRD;
    if (mk & B_MK_EQUIHOP_FAMILY) return RK_EQUIHOP;
    if (mk & B_MK_ROSE_FAMILY) return RK_ROSE;
    return RK_NONE;
}

// Straight rays are the same for riders, hoppers and birds; circle rays differ.
int ray_shape(RideKind k) { return k == RK_RIDE || k == RK_BIRD ? 1 : k == RK_ROSE ? 2 : 0; }

const FP_INFO& row_of(int pc) { return fp_info[PIECE(pc).fp_id]; }
const VECTOR* leaps_of(int pc, int side) { return side == SIDE_HI ? row_of(pc).hi_leaps : row_of(pc).yo_leaps; }
const VECTOR* rides_of(int pc, int side) { return side == SIDE_HI ? row_of(pc).hi_rides : row_of(pc).yo_rides; }
bool has_zero(int pc) { return PIECE(pc).attr & B_PA_ZERO; }

// The first earlier code of table_pcs, bound and built from its current row, that
// satisfies pred; -1 when none.
template <class Pred>
int find_lender(int pc, Pred pred) {
    // The scan stops at pc, so tables are lent from earlier codes to later ones, which matches the
    // order in which init_pieces builds them.
    for (const uint8_t* c = table_pcs; *c != pc && *c != 0xff; ++c)
        if (is_defined(*c) && built_row[*c] == PIECE(*c).fp_id && pred(*c)) return *c;
    return -1;
}

template <class E>
void copy_entries(E* dst, const E* src) {
    // Copies the pointers and not the lists, so both codes read the same cells afterwards, the NOP
    // entry included. Writing through one of them would change the other.
    memcpy(dst, src, sizeof(E) * TABLE_SQUARES);
}

// ---------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------

void make_leap_targets(int pc, int side) {
    const VECTOR* v = leaps_of(pc, side);
    int nv = vector_count(v);
    bool zero = has_zero(pc);
    uint8_t** out = side_leap_tbl[side][pc];
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int x = s / 9, y = s % 9;
        SquareList list(nv + zero);
        for (int i = 0; i < nv; ++i)
            if (on_board(x + v[i].dx, y + v[i].dy)) list.push(square_at(x + v[i].dx, y + v[i].dy));
        // The own square comes last and takes the extra cell reserved by nv + zero.
        if (zero) list.push(s);
        out[s] = list.head;
    }
    out[NOP] = empty_list;
}

// The ride table of pc for side: from each square (x, y), the rays that
// ray(x, y, w) builds for the vectors w of v, skipping those it builds none for.
template <typename Ray>
void make_rays(int pc, int side, const VECTOR* v, Ray ray) {
    int nv = vector_count(v);
    uint8_t*** out = side_ride_tbl[side][pc];
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int x = s / 9, y = s % 9;
        RayList rays(nv);
        for (int i = 0; i < nv; ++i)
            if (uint8_t* r = ray(x, y, v[i])) rays.push(r);
        out[s] = rays.head;
    }
    out[NOP] = empty_rays;
}

// Steps use the leap vectors but land in side_ride_tbl, one ray per vector with every square
// passed. A path exists only if its end is on the board: (0, 1) with n = 2 gives 7, 8 from square
// 6, and no ray from square 7. Values of n below 1 count as 1.
void make_step_rays(int pc, int side) {
    make_rays(pc, side, leaps_of(pc, side), [](int x, int y, const VECTOR& w) -> uint8_t* {
        int n = w.n < 1 ? 1 : w.n;
        if (!on_board(x + n * w.dx, y + n * w.dy)) return nullptr;
        SquareList path(n);
        for (int k = 1; k <= n; ++k) path.push(square_at(x + k * w.dx, y + k * w.dy));
        return path.head;
    });
}

// Here n limits the length of a ray: 0 means up to the edge, a negative value means no ray. Unlike
// a step, a ray that meets the edge is cut short and kept, so (0, 1) with n = 5 gives 7, 8 from
// square 6. The limit of 9 exceeds the 8 steps the board allows.
void make_ride_rays(int pc, int side) {
    make_rays(pc, side, rides_of(pc, side), [](int x, int y, const VECTOR& w) -> uint8_t* {
        if (w.n < 0 || !on_board(x + w.dx, y + w.dy)) return nullptr;
        int limit = w.n == 0 ? 9 : w.n;
        SquareList ray(limit);
        for (int k = 1; k <= limit && on_board(x + k * w.dx, y + k * w.dy); ++k)
            ray.push(square_at(x + k * w.dx, y + k * w.dy));
        return ray.head;
    });
}

// Rose paths: from each start vector, round the circle both ways. A path ends
// before it would come back to its own square.
void make_circle_rays(int pc, int side) {
    const VECTOR* v = rides_of(pc, side);
    int m = vector_count(v);
    uint8_t*** out = side_ride_tbl[side][pc];
    constexpr int MAX_CIRCLE = 32;
    if (m > MAX_CIRCLE) m = MAX_CIRCLE;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int x0 = s / 9, y0 = s % 9;
        RayList rays(2 * m + 1);
        uint8_t stored[2 * MAX_CIRCLE][MAX_CIRCLE];
        int stored_len[2 * MAX_CIRCLE];
        int nstored = 0;
        for (int j = 0; j < m; ++j)
            for (int dir = 1; dir >= -1; dir -= 2) {
                // A positive n shortens the path; without it the path may use each of the m
                // vectors once. The cap at m also keeps it within the path array.
                int steps = v[j].n > 0 ? v[j].n : m;
                if (steps > m) steps = m;
                uint8_t path[MAX_CIRCLE];
                int len = 0, x = x0, y = y0;
                for (int k = 0; k < steps; ++k) {
                    // The double modulo keeps the index in range when walking backwards: with m =
                    // 8, j = 0, dir = -1 and k = 1 it gives (-1 + 8) % 8 = 7.
                    const VECTOR& w = v[((j + dir * k) % m + m) % m];
                    x += w.dx;
                    y += w.dy;
                    if (!on_board(x, y) || square_at(x, y) == s) break;
                    path[len++] = static_cast<uint8_t>(square_at(x, y));
                }
                if (len == 0) continue;
                bool seen = false;
                // Both directions begin with vector j, so when neither gets past its first square
                // they yield the same one-square path. Comparing with the paths already stored for
                // s keeps such a ray from being listed twice.
                for (int r = 0; r < nstored && !seen; ++r)
                    seen = stored_len[r] == len && memcmp(stored[r], path, len) == 0;
                if (seen) continue;
                memcpy(stored[nstored], path, len);
                stored_len[nstored++] = len;
                SquareList ray(len);
                for (int k = 0; k < len; ++k) ray.push(path[k]);
                rays.push(ray.head);
            }
        out[s] = rays.head;
    }
    out[NOP] = empty_rays;
}

// A target list of the first n (at most two) squares of dest.
uint8_t* pair_list(const int dest[2], int n) {
    SquareList list(2);
    for (int k = 0; k < n; ++k) list.push(dest[k]);
    return list.head;
}

// Mao destinations beyond the leg square t reached by the leg (sx, sy).
int mao_destinations(int t, int sx, int sy, int dest[2]) {
    int tx = t / 9, ty = t % 9, n = 0;
    int cand[2][2];
    // An orthogonal leg continues one step diagonally outward, a diagonal leg one step
    // orthogonally outward. From square 40 the leg (0, 1) reaches 41 and goes on to 33 and 51; the
    // leg (1, 1) reaches 50 and goes on to 59 and 51.
    if (sx == 0) {
        cand[0][0] = tx - 1, cand[0][1] = ty + sy, cand[1][0] = tx + 1, cand[1][1] = ty + sy;
    } else if (sy == 0) {
        cand[0][0] = tx + sx, cand[0][1] = ty - 1, cand[1][0] = tx + sx, cand[1][1] = ty + 1;
    } else {
        cand[0][0] = tx + sx, cand[0][1] = ty, cand[1][0] = tx, cand[1][1] = ty + sy;
    }
    for (auto& c : cand)
        if (on_board(c[0], c[1])) dest[n++] = square_at(c[0], c[1]);
    return n;
}

// Fills extra[s][t] with the destinations behind leg square t, leaving null where t is not a leg
// square. The arrays are built from the HI vectors and the YO entries point to the same ones.
void make_mao_extra(int pc) {
    const VECTOR* v = leaps_of(pc, SIDE_HI);
    int nv = vector_count(v);
    uint8_t*** out = side_extra_tbl[SIDE_HI][pc];
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int x = s / 9, y = s % 9;
        uint8_t** by_target = alloc_pointer_array(TABLE_SQUARES);
        for (int i = 0; i < nv; ++i) {
            if (!on_board(x + v[i].dx, y + v[i].dy)) continue;
            int t = square_at(x + v[i].dx, y + v[i].dy), dest[2];
            // dest is filled while the arguments are evaluated, before pair_list reads it through
            // the same pointer.
            by_target[t] = pair_list(dest, mao_destinations(t, sign(v[i].dx), sign(v[i].dy), dest));
        }
        out[s] = by_target;
    }
    out[NOP] = no_targets;
    copy_entries(side_extra_tbl[SIDE_YO][pc], out);
}

// Mao leap lists: for every leg square, the destinations of every leg are
// appended, so each destination is listed once per on-board leg.
void make_mao_targets(int pc, int side) {
    uint8_t*** legs = side_ride_tbl[side][pc];
    uint8_t*** extra = side_extra_tbl[side][pc];
    uint8_t** out = side_leap_tbl[side][pc];
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int nlegs = 0;
        while (legs[s][nlegs]) ++nlegs;
        // Matches the double loop below, with two destinations per leg at most: four legs in
        // mid-board give 4 * 4 * 2 = 32 entries for 8 different squares. The legs and the extra
        // table must be complete before this runs.
        SquareList list(nlegs * nlegs * 2);
        for (int i = 0; i < nlegs; ++i)
            for (int j = 0; j < nlegs; ++j) {
                const uint8_t* dest = extra[s][legs[s][j][0]];
                for (; dest && *dest != 0xff; ++dest) list.push(*dest);
            }
        out[s] = list.head;
    }
    out[NOP] = empty_list;
}

// The squares next to t where a bird moving along (sx, sy) lands after its hurdle.
int bird_deflections(uint32_t mk, int t, int sx, int sy, int dest[2]) {
    // The offsets turn the direction of travel by 45 degrees for MOOSE, 90 for EAGLE, 135 for
    // SPARROW and 180 otherwise. Moving along (1, 0), they are (1, -1) and (1, 1), then (0, -1)
    // and (0, 1), then (-1, -1) and (-1, 1), and last (-1, 0), the square just before the hurdle.
    int d[2][2], n = 0;
    bool diagonal = sx && sy;
    if (mk & B_MK_MOOSE) {
        if (!diagonal && sx) d[0][0] = sx, d[0][1] = -1, d[1][0] = sx, d[1][1] = 1, n = 2;
        else if (!diagonal) d[0][0] = -1, d[0][1] = sy, d[1][0] = 1, d[1][1] = sy, n = 2;
        else d[0][0] = sx, d[0][1] = 0, d[1][0] = 0, d[1][1] = sy, n = 2;
    } else if (mk & B_MK_EAGLE) {
        if (!diagonal && sx) d[0][0] = 0, d[0][1] = -1, d[1][0] = 0, d[1][1] = 1, n = 2;
        else if (!diagonal) d[0][0] = -1, d[0][1] = 0, d[1][0] = 1, d[1][1] = 0, n = 2;
        else d[0][0] = -sx, d[0][1] = sy, d[1][0] = sx, d[1][1] = -sy, n = 2;
    } else if (mk & B_MK_SPARROW) {
        if (!diagonal && sx) d[0][0] = -sx, d[0][1] = -1, d[1][0] = -sx, d[1][1] = 1, n = 2;
        else if (!diagonal) d[0][0] = -1, d[0][1] = -sy, d[1][0] = 1, d[1][1] = -sy, n = 2;
        else d[0][0] = -sx, d[0][1] = 0, d[1][0] = 0, d[1][1] = -sy, n = 2;
    } else {
        d[0][0] = -sx, d[0][1] = -sy, n = 1;
    }
    int tx = t / 9, ty = t % 9, m = 0;
    for (int i = 0; i < n; ++i)
        if (on_board(tx + d[i][0], ty + d[i][1])) dest[m++] = square_at(tx + d[i][0], ty + d[i][1]);
    return m;
}

// Any square of a ray may turn out to hold the hurdle, so each gets its own list of landing
// squares, at most two, under extra[s][t]. The walk uses the same limit as make_ride_rays. As with
// the mao, HI vectors serve both sides.
void make_bird_extra(int pc) {
    const VECTOR* v = rides_of(pc, SIDE_HI);
    int nv = vector_count(v);
    uint32_t mk = PIECE(pc).mk;
    uint8_t*** out = side_extra_tbl[SIDE_HI][pc];
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int x = s / 9, y = s % 9;
        uint8_t** by_target = alloc_pointer_array(TABLE_SQUARES);
        for (int i = 0; i < nv; ++i) {
            int limit = v[i].n == 0 ? 9 : v[i].n;
            for (int k = 1; k <= limit && on_board(x + k * v[i].dx, y + k * v[i].dy); ++k) {
                int t = square_at(x + k * v[i].dx, y + k * v[i].dy), dest[2];
                by_target[t] = pair_list(dest, bird_deflections(mk, t, sign(v[i].dx), sign(v[i].dy), dest));
            }
        }
        out[s] = by_target;
    }
    out[NOP] = no_targets;
    copy_entries(side_extra_tbl[SIDE_YO][pc], out);
}

// Uses no vectors: each square t can be the hurdle, and the landing square is s mirrored in t, so
// s = 0 and t = 2 give 4. The four tables take on other meanings here: landing square by hurdle,
// reach marks, lists of landings with the squares between, and lists of hurdles. Mirroring has no
// forward direction, so YO copies the HI entries.
void make_equihopper_tables(int pc) {
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int sx = s / 9, sy = s % 9;
        uint8_t* landing = alloc_board_cells();
        uint8_t* reach = alloc_board_cells();
        // NOP marks a hurdle whose landing square falls off the board.
        memset(landing, NOP, TABLE_SQUARES);
        uint8_t land1[BOARD_SIZE], hurdle1[BOARD_SIZE], land2[BOARD_SIZE], hurdle2[BOARD_SIZE];
        int n1 = 0, n2 = 0;
        for (int t = 0; t < BOARD_SIZE; ++t) {
            if (t == s) continue;
            int tx = t / 9, ty = t % 9, rx = 2 * tx - sx, ry = 2 * ty - sy;
            if (!on_board(rx, ry)) continue;
            int r = square_at(rx, ry);
            landing[t] = static_cast<uint8_t>(r);
            // 1 stands for a landing square and 2 for a hurdle; a square that is both keeps
            // whichever was written last.
            reach[r] = 1;
            reach[t] = 2;
            land1[n1] = static_cast<uint8_t>(r), hurdle1[n1++] = static_cast<uint8_t>(t);
            int dx = tx - sx, dy = ty - sy;
            bool line = dx == 0 || dy == 0 || dx == dy || dx == -dy;
            int dist = abs(dx) > abs(dy) ? abs(dx) : abs(dy);
            // The second pair of lists holds the hops along a line with squares other than the
            // hurdle in between. A hurdle at distance 1 lands at distance 2 and has none, so it
            // stays out.
            if (line && dist >= 2) land2[n2] = static_cast<uint8_t>(r), hurdle2[n2++] = static_cast<uint8_t>(t);
        }
        // One list at a time from each pool: the square lists first, then the ray lists.
        auto make_list = [](const uint8_t* sq, int n) {
            SquareList l(n);
            for (int i = 0; i < n; ++i) l.push(sq[i]);
            return l.head;
        };
        uint8_t* between[BOARD_SIZE];
        uint8_t* landings1 = make_list(land1, n1);
        uint8_t* landings2 = make_list(land2, n2);
        for (int i = 0; i < n2; ++i) {
            int rx = land2[i] / 9, ry = land2[i] % 9;
            int ux = sign(rx - sx), uy = sign(ry - sy);
            int dist = abs(rx - sx) > abs(ry - sy) ? abs(rx - sx) : abs(ry - sy);
            // A landing square lies at most 8 away, so there are at most 7 squares between, less
            // the hurdle. For s = 0 and landing square 4 the list is 1, 3.
            uint8_t path[8];
            int len = 0;
            for (int k = 1; k < dist; ++k) {
                int q = square_at(sx + k * ux, sy + k * uy);
                if (q != hurdle2[i]) path[len++] = static_cast<uint8_t>(q);
            }
            between[i] = make_list(path, len);
        }
        uint8_t* hurdles1 = make_list(hurdle1, n1);
        uint8_t* hurdles2 = make_list(hurdle2, n2);
        // Entry 0 holds all landings and entry 1 those of the second kind; entry 2 + i lists the
        // squares between s and landing i of entry 1. The hurdle lists run parallel to entries 0
        // and 1, so the same index pairs a landing with its hurdle.
        RayList rays(2 + n2);
        rays.push(landings1);
        rays.push(landings2);
        for (int i = 0; i < n2; ++i) rays.push(between[i]);
        RayList hurdles(2);
        hurdles.push(hurdles1);
        hurdles.push(hurdles2);
        side_leap_tbl[SIDE_HI][pc][s] = landing;
        side_reach_tbl[SIDE_HI][pc][s] = reach;
        side_ride_tbl[SIDE_HI][pc][s] = rays.head;
        side_extra_tbl[SIDE_HI][pc][s] = hurdles.head;
    }
    side_leap_tbl[SIDE_HI][pc][NOP] = zero_board;
    side_reach_tbl[SIDE_HI][pc][NOP] = zero_board;
    side_ride_tbl[SIDE_HI][pc][NOP] = empty_rays;
    side_extra_tbl[SIDE_HI][pc][NOP] = empty_rays;
    copy_entries(side_leap_tbl[SIDE_YO][pc], side_leap_tbl[SIDE_HI][pc]);
    copy_entries(side_reach_tbl[SIDE_YO][pc], side_reach_tbl[SIDE_HI][pc]);
    copy_entries(side_ride_tbl[SIDE_YO][pc], side_ride_tbl[SIDE_HI][pc]);
    copy_entries(side_extra_tbl[SIDE_YO][pc], side_extra_tbl[SIDE_HI][pc]);
}

// Stops at BOARD_SIZE, so the NOP row stays zero.
void or_targets_into(uint8_t union_tbl[TABLE_SQUARES][TABLE_SQUARES], uint8_t** targets) {
    for (int s = 0; s < BOARD_SIZE; ++s)
        for (const uint8_t* t = targets[s]; *t != 0xff; ++t) union_tbl[s][*t] = 0xff;
}

void or_rays_into(uint8_t union_tbl[TABLE_SQUARES][TABLE_SQUARES], uint8_t*** rays) {
    for (int s = 0; s < BOARD_SIZE; ++s)
        for (uint8_t** r = rays[s]; *r; ++r)
            for (const uint8_t* t = *r; *t != 0xff; ++t) union_tbl[s][*t] = 0xff;
}

void mark_targets(uint8_t** boards, uint8_t** targets) {
    for (int s = 0; s < BOARD_SIZE; ++s)
        for (const uint8_t* t = targets[s]; *t != 0xff; ++t) boards[s][*t] = 0xff;
}

void mark_rays(uint8_t** boards, uint8_t*** rays) {
    for (int s = 0; s < BOARD_SIZE; ++s)
        for (uint8_t** r = rays[s]; *r; ++r)
            for (const uint8_t* t = *r; *t != 0xff; ++t) boards[s][*t] = 0xff;
}

// A reach board describes the code alone: it is shared only with a code whose
// leaper part and ray shape are the same, with the same lists.
bool same_reach(int a, int side_a, int b, int side_b) {
    LeapKind la = leap_kind(PIECE(a).mk), lb = leap_kind(PIECE(b).mk);
    int ra = ray_shape(ride_kind(PIECE(a).mk)), rb = ray_shape(ride_kind(PIECE(b).mk));
    if (la != lb || ra != rb) return false;
    if (la == LK_LEAP && has_zero(a) != has_zero(b)) return false;
    // n is compared for steps and maos because it sets the length of their rays; a leap ignores
    // it.
    if (la != LK_NONE && !same_vectors(leaps_of(a, side_a), leaps_of(b, side_b), la != LK_LEAP)) return false;
    if (ra && !same_vectors(rides_of(a, side_a), rides_of(b, side_b), true)) return false;
    return true;
}

bool reach_is_empty(int pc, int side) {
    LeapKind lk = leap_kind(PIECE(pc).mk);
    bool leaps = lk != LK_NONE && (vector_count(leaps_of(pc, side)) || (lk == LK_LEAP && has_zero(pc)));
    bool rides = ray_shape(ride_kind(PIECE(pc).mk)) && vector_count(rides_of(pc, side));
    return !leaps && !rides;
}

// Gives the code's reach boards of one side: shared (false) or fresh zero boards to mark (true).
bool prepare_reach(int pc, int side) {
    uint8_t** out = side_reach_tbl[side][pc];
    // A symmetric code shares its HI boards, which must have been prepared already. Returning
    // false keeps the caller from marking a board that other entries point to.
    if (side == SIDE_YO && same_reach(pc, SIDE_YO, pc, SIDE_HI)) {
        copy_entries(out, side_reach_tbl[SIDE_HI][pc]);
        return false;
    }
    if (!reach_is_empty(pc, side)) {
        int lender = find_lender(pc, [&](int d) { return same_reach(pc, side, d, side); });
        if (lender >= 0) {
            copy_entries(out, side_reach_tbl[side][lender]);
            return false;
        }
    }
    for (int s = 0; s < BOARD_SIZE; ++s) out[s] = alloc_board_cells();
    out[NOP] = zero_board;
    return true;
}

// A square is dead when the code has no move from it at all. The board holds 0xff where a move
// exists and 0 where none does, and is written only if some square is dead. Needs the finished
// leap and ride tables, and B_PA_DEAD_SQ cleared beforehand, since a side without dead squares
// leaves the attribute as it is.
void build_dead_squares(int pc) {
    PIECE_INFO& p = PIECE(pc);
    bool dead_side[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        uint8_t** leaps = side_leap_tbl[side][pc];
        uint8_t*** rays = side_ride_tbl[side][pc];
        bool has_move[BOARD_SIZE];
        bool all = true;
        for (int s = 0; s < BOARD_SIZE; ++s) {
            // Looking at the first leap and the first ray is enough, because the builders store no
            // empty ray ahead of a filled one.
            has_move[s] = leaps[s][0] != 0xff || (rays[s][0] && rays[s][0][0] != 0xff);
            all = all && has_move[s];
        }
        if (all) continue;
        uint8_t*& board = side_dead_tbl[side][pc];
        // The board is kept and reused when the code is rebuilt, hence the explicit clearing.
        if (!board) board = static_cast<uint8_t*>(alloc_kept(TABLE_SQUARES, "行き処のない駒領域"));
        memset(board, 0, TABLE_SQUARES);
        for (int s = 0; s < BOARD_SIZE; ++s)
            if (has_move[s]) board[s] = 0xff;
        // A code without vectors gets its board but not the attribute.
        if (vector_count(leaps_of(pc, side)) || vector_count(rides_of(pc, side))) {
            p.attr |= B_PA_DEAD_SQ;
            dead_side[side] = true;
        }
    }
    // A neutral piece is dead only where it is dead for both sides.
    if ((p.attr & B_PA_NEUTRAL) && (p.attr & B_PA_DEAD_SQ)) {
        if (!dead_side[SIDE_HI] || !dead_side[SIDE_YO]) {
            p.attr &= ~B_PA_DEAD_SQ;
            return;
        }
        bool any_dead = false;
        for (int s = 0; s < BOARD_SIZE; ++s) {
            // A square stays 0 only if it is 0 on both boards. With (0, -1) for HI and (0, 1) for
            // YO, HI is stuck at y = 0 and YO at y = 8; the merged board has no zero left and the
            // attribute is dropped.
            uint8_t m = side_dead_tbl[SIDE_HI][pc][s] | side_dead_tbl[SIDE_YO][pc][s];
            side_dead_tbl[SIDE_HI][pc][s] = side_dead_tbl[SIDE_YO][pc][s] = m;
            any_dead = any_dead || !m;
        }
        if (!any_dead) p.attr &= ~B_PA_DEAD_SQ;
    }
}

// Adds the vectors not yet present, comparing dx and dy alone, so the n of the first one seen is
// kept. The terminator is rewritten after each addition, which is why the arrays have one element
// more than MAX_VECTORS_IN_USE; vectors beyond that maximum are dropped.
void add_vectors_in_use(VECTOR* list, int& count, const VECTOR* v) {
    for (; v->dx || v->dy; ++v) {
        bool present = false;
        for (int i = 0; i < count && !present; ++i) present = list[i].dx == v->dx && list[i].dy == v->dy;
        if (present || count >= MAX_VECTORS_IN_USE) continue;
        list[count++] = *v;
        list[count] = {0, 0, 0};
    }
}

void collect_vectors_in_use(int pc) {
    uint32_t mk = PIECE(pc).mk;
    if (mk & B_MK_LEAP) add_vectors_in_use(leap_vectors_in_use, leap_vector_count, leaps_of(pc, SIDE_HI));
    if (mk & (B_MK_STEP | B_MK_RIDE | B_MK_GRASSHOPPER | B_MK_BIRD_FAMILY))
        add_vectors_in_use(ride_vectors_in_use, ride_vector_count, rides_of(pc, SIDE_HI));
}

// Points the entries at the shared empties, so lists, rays and boards can be read without a null
// test; the extra entries do become null. The old lists are left alone because other codes may
// have borrowed them.
void reset_code_tables(int pc) {
    tables_changed();
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < TABLE_SQUARES; ++s) {
            side_leap_tbl[side][pc][s] = empty_list;
            side_ride_tbl[side][pc][s] = empty_rays;
            side_reach_tbl[side][pc][s] = zero_board;
            side_extra_tbl[side][pc][s] = nullptr;
        }
}

// One table of one side: borrowed from the code's own attacker table when the
// lists agree, else from an earlier code, else built.
template <class E, class Same, class Build>
void share_or_build(E* (&tbl)[2][PC_COUNT], int pc, int side, Same same, Build build) {
    // Relies on the callers handling SIDE_HI first; otherwise the entries copied here would still
    // be the empty ones.
    if (side == SIDE_YO && same(pc, SIDE_HI, SIDE_YO)) {
        copy_entries(tbl[SIDE_YO][pc], tbl[SIDE_HI][pc]);
        return;
    }
    int lender = find_lender(pc, [&](int d) { return same(d, side, side); });
    if (lender >= 0)
        copy_entries(tbl[side][pc], tbl[side][lender]);
    else
        build(pc, side);
}

}  // namespace

// Hooks up storage for the codes in table_pcs and leaves the others null. Setting built_row to -1
// keeps any code from lending before its first build. Must run before build_piece_tables, which
// writes through these pointers.
void alloc_move_tables() {
    tables_changed();
    memset(side_leap_tbl, 0, sizeof side_leap_tbl);
    memset(side_ride_tbl, 0, sizeof side_ride_tbl);
    memset(side_reach_tbl, 0, sizeof side_reach_tbl);
    memset(side_extra_tbl, 0, sizeof side_extra_tbl);
    memset(side_leap_union, 0, sizeof side_leap_union);
    memset(side_ride_union, 0, sizeof side_ride_union);
    for (int i = 0; i < PC_COUNT; ++i) built_row[i] = -1;
    for (const uint8_t* c = table_pcs; *c != 0xff; ++c) {
        for (int side = 0; side < 2; ++side) {
            side_leap_tbl[side][*c] = leap_store[side][*c];
            side_ride_tbl[side][*c] = ride_store[side][*c];
            side_reach_tbl[side][*c] = reach_store[side][*c];
            side_extra_tbl[side][*c] = extra_store[side][*c];
        }
        reset_code_tables(*c);
    }
}

// Rebuilds a code from the row it is bound to now. The leaper part comes first, then the rider
// part, and both add their marks to the same reach boards. Dead squares are worked out last, from
// the finished tables.
void build_piece_tables(int pc) {
    PIECE_INFO& p = PIECE(pc);
    reset_code_tables(pc);
    p.attr &= ~B_PA_DEAD_SQ;
    LeapKind lk = leap_kind(p.mk);
    RideKind rk = ride_kind(p.mk);

    bool mark_reach[2] = {false, false};
    // Equihoppers bring their own boards, and a code with neither part keeps the zero boards from
    // the reset. The boards are prepared once, before either part, since a shared board already
    // carries the marks of both and must not be written.
    if (rk != RK_EQUIHOP && (lk != LK_NONE || rk != RK_NONE))
        for (int side = 0; side < 2; ++side) mark_reach[side] = prepare_reach(pc, side);

    // Leaper part.
    if (lk == LK_LEAP) {
        auto same = [pc](int d, int side_d, int side) {
            return leap_kind(PIECE(d).mk) == LK_LEAP && has_zero(d) == has_zero(pc) &&
                   same_vectors(leaps_of(d, side_d), leaps_of(pc, side), false);
        };
        for (int side = 0; side < 2; ++side) {
            share_or_build(side_leap_tbl, pc, side, same, make_leap_targets);
            if (mark_reach[side]) mark_targets(side_reach_tbl[side][pc], side_leap_tbl[side][pc]);
        }
        or_targets_into(side_leap_union[SIDE_YO], side_leap_tbl[SIDE_YO][pc]);
        or_targets_into(side_leap_union[SIDE_HI], side_leap_tbl[SIDE_HI][pc]);
    } else if (lk == LK_STEP) {
        auto same = [pc](int d, int side_d, int side_c) {
            return leap_kind(PIECE(d).mk) == LK_STEP && same_vectors(leaps_of(d, side_d), leaps_of(pc, side_c), true);
        };
        for (int side = 0; side < 2; ++side) {
            share_or_build(side_ride_tbl, pc, side, same, make_step_rays);
            if (mark_reach[side]) mark_rays(side_reach_tbl[side][pc], side_ride_tbl[side][pc]);
        }
        or_rays_into(side_ride_union[SIDE_YO], side_ride_tbl[SIDE_YO][pc]);
        or_rays_into(side_ride_union[SIDE_HI], side_ride_tbl[SIDE_HI][pc]);
    } else if (lk == LK_MAO) {
        // Maos borrow from their own HI side but not from other codes. The legs go to
        // side_ride_tbl and to the reach boards; the final destinations go to side_leap_tbl and to
        // the leap union.
        for (int side = 0; side < 2; ++side) {
            if (side == SIDE_YO && same_vectors(leaps_of(pc, SIDE_YO), leaps_of(pc, SIDE_HI), true))
                copy_entries(side_ride_tbl[SIDE_YO][pc], side_ride_tbl[SIDE_HI][pc]);
            else
                make_step_rays(pc, side);
            if (mark_reach[side]) mark_rays(side_reach_tbl[side][pc], side_ride_tbl[side][pc]);
        }
        or_rays_into(side_ride_union[SIDE_YO], side_ride_tbl[SIDE_YO][pc]);
        or_rays_into(side_ride_union[SIDE_HI], side_ride_tbl[SIDE_HI][pc]);
        make_mao_extra(pc);
        make_mao_targets(pc, SIDE_HI);
        make_mao_targets(pc, SIDE_YO);
        or_targets_into(side_leap_union[SIDE_YO], side_leap_tbl[SIDE_YO][pc]);
        or_targets_into(side_leap_union[SIDE_HI], side_leap_tbl[SIDE_HI][pc]);
    }

    // Rider part.
    if (rk == RK_RIDE || rk == RK_BIRD || rk == RK_ROSE) {
        bool circle = rk == RK_ROSE;
        // Straight rays may come from a rider or a bird, since both use make_ride_rays. Circle
        // paths come only from another rose, because the same vectors mean something else there.
        auto same = [pc, circle](int d, int side_d, int side_c) {
            RideKind dk = ride_kind(PIECE(d).mk);
            bool family = circle ? dk == RK_ROSE : (dk == RK_RIDE || dk == RK_BIRD);
            return family && same_vectors(rides_of(d, side_d), rides_of(pc, side_c), true);
        };
        for (int side = 0; side < 2; ++side) {
            share_or_build(side_ride_tbl, pc, side, same, circle ? make_circle_rays : make_ride_rays);
            if (mark_reach[side]) mark_rays(side_reach_tbl[side][pc], side_ride_tbl[side][pc]);
        }
        or_rays_into(side_ride_union[SIDE_YO], side_ride_tbl[SIDE_YO][pc]);
        or_rays_into(side_ride_union[SIDE_HI], side_ride_tbl[SIDE_HI][pc]);
        if (rk == RK_BIRD) make_bird_extra(pc);
    } else if (rk == RK_EQUIHOP) {
        make_equihopper_tables(pc);
    }

    // Left out are the codes whose tables do not show their moves directly: an equihopper's leap
    // entry is a board and not a list, and a bird's rays hold possible hurdle squares, not
    // landings.
    if (!(p.mk & (B_MK_BIRD_FAMILY | B_MK_EQUIHOP_FAMILY))) build_dead_squares(pc);
    collect_vectors_in_use(pc);
    // From here on the code can lend its tables to later ones.
    built_row[pc] = p.fp_id;
    tables_changed();
}

// Exchanges the entries in place, so the outer pointers still lead to each code's own storage.
// built_row moves along, which keeps lending right only if the caller also exchanges the fp_id of
// the two codes. The unions need no change, as they do not tell codes apart. Both codes must be in
// table_pcs, as null tables are not checked for.
void swap_piece_tables(int a, int b) {
    auto swap_entries = [](auto* x, auto* y) {
        for (int s = 0; s < TABLE_SQUARES; ++s) {
            auto t = x[s];
            x[s] = y[s];
            y[s] = t;
        }
    };
    for (int side = 0; side < 2; ++side) {
        swap_entries(side_leap_tbl[side][a], side_leap_tbl[side][b]);
        swap_entries(side_ride_tbl[side][a], side_ride_tbl[side][b]);
        swap_entries(side_reach_tbl[side][a], side_reach_tbl[side][b]);
        swap_entries(side_extra_tbl[side][a], side_extra_tbl[side][b]);
        uint8_t* dead = side_dead_tbl[side][a];
        side_dead_tbl[side][a] = side_dead_tbl[side][b];
        side_dead_tbl[side][b] = dead;
    }
    tables_changed();
    int16_t row = built_row[a];
    built_row[a] = built_row[b];
    built_row[b] = row;
}

// Lists for each target t the squares from which some HI vector in use would reach it, found by
// subtracting: (1, 2) leads to square 40 from (3, 2), which is square 29. The lists mix the
// vectors of different codes and ignore blocking, so they give candidates only. Run it after the
// builds that collect the vectors.
void build_reverse_leaps() {
    const VECTOR* lists[2] = {leap_vectors_in_use, ride_vectors_in_use};
    int counts[2] = {leap_vector_count, ride_vector_count};
    uint8_t** out[2] = {rev_leap_tbl, rev_ride_tbl};
    for (int k = 0; k < 2; ++k) {
        for (int t = 0; t < BOARD_SIZE; ++t) {
            int x = t / 9, y = t % 9;
            SquareList list(counts[k] + 1);
            for (int i = 0; i < counts[k]; ++i)
                if (on_board(x - lists[k][i].dx, y - lists[k][i].dy))
                    list.push(square_at(x - lists[k][i].dx, y - lists[k][i].dy));
            out[k][t] = list.head;
        }
        out[k][NOP] = empty_list;
    }
}

// Makes near_order[s] a permutation of the board: s itself, its eight neighbours, the squares that
// YO vectors reach at distance 2 to 8, then the rest by growing distance. Distance is the larger
// of the two coordinate differences. The vectors are gathered afresh here, from the bound pieces.
void build_near_order() {
    VECTOR leaps[MAX_VECTORS_IN_USE + 1], rides[MAX_VECTORS_IN_USE + 1];
    int nl = 0, nr = 0;
    leaps[0] = rides[0] = {0, 0, 0};
    for (const uint8_t* c = table_pcs; *c != 0xff; ++c) {
        if (!is_defined(*c) || !(PIECE(*c).attr & B_PA_PIECE)) continue;
        add_vectors_in_use(leaps, nl, leaps_of(*c, SIDE_YO));
        add_vectors_in_use(rides, nr, rides_of(*c, SIDE_YO));
    }
    for (int s = 0; s < BOARD_SIZE; ++s) {
        int x = s / 9, y = s % 9, n = 0;
        bool numbered[BOARD_SIZE] = {};
        auto take = [&](int qx, int qy) {
            if (!on_board(qx, qy) || numbered[square_at(qx, qy)]) return;
            numbered[square_at(qx, qy)] = true;
            near_order[s][n++] = static_cast<uint8_t>(square_at(qx, qy));
        };
        take(x, y);
        const int ring[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
        for (auto& r : ring) take(x + r[0], y + r[1]);
        for (int d = 2; d <= 8; ++d) {
            for (int i = 0; i < nl; ++i)
                if ((abs(leaps[i].dx) > abs(leaps[i].dy) ? abs(leaps[i].dx) : abs(leaps[i].dy)) == d)
                    take(x + leaps[i].dx, y + leaps[i].dy);
            for (int i = 0; i < nr; ++i) {
                int ax = abs(rides[i].dx), ay = abs(rides[i].dy);
                if (ax > d || ay > d) continue;
                // Takes the multiple whose distance is exactly d: for (1, 2) and d = 4 that is k =
                // 2, while d = 3 has none. The vector's own n is not looked at.
                for (int k = 1; k <= 8; ++k)
                    if ((k * ax > k * ay ? k * ax : k * ay) == d) take(x + k * rides[i].dx, y + k * rides[i].dy);
            }
        }
        // Scans whole squares and not just their rims, since take skips what is already numbered.
        // At r = 8 the scan covers the board from any s, which is what makes the count below come
        // out.
        for (int r = 2; r <= 8; ++r)
            for (int qy = y + r; qy >= y - r; --qy)
                for (int qx = x - r; qx <= x + r; ++qx) take(qx, qy);
        ZORP_ASSERT(n == BOARD_SIZE);
    }
}

// The order matters: rows are reset before codes are bound to them, storage is hooked up before
// tables are built, and the ou tables and near_order are read off the finished result.
void init_pieces() {
    hand_pcs[0] = 0xff;
    memset(pc_text, 0, sizeof pc_text);
    leap_vector_count = ride_vector_count = 0;
    leap_vectors_in_use[0] = ride_vectors_in_use[0] = {0, 0, 0};
    reset_definable_rows();
    alloc_piece_info();
    alloc_move_tables();
    bind_standard_pieces();
    // Going through table_pcs in order lets each code borrow from those built before it.
    for (const uint8_t* c = table_pcs; *c != 0xff; ++c)
        if (is_defined(*c) && (PIECE(*c).attr & B_PA_PIECE)) build_piece_tables(*c);
    for (int s = 0; s < BOARD_SIZE; ++s) {
        ou_step_board[s] = alloc_board_cells();
        for (const uint8_t* t = hi_leap_tbl[PC_OU][s]; *t != 0xff; ++t) ou_step_board[s][*t] = 0xff;
    }
    ou_step_board[NOP] = zero_board;
    // Copies the pointers, so ou_leap_tbl keeps these lists even if the entries of PC_OU are later
    // pointed elsewhere.
    copy_entries(ou_leap_tbl, hi_leap_tbl[PC_OU]);
    build_near_order();
    fairy_kinds_used = 0;
}
