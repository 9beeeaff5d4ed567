// TEMPORARY: stand-ins for the modules declared in stubs_setup.h, so that the
// problem set-up and the dispatch set-up link and their tests run. Deleted when
// the branches that build those modules are merged.
#include "stubs_setup.h"

#include "arrange.h"
#include "movetab.h"
#include "piece.h"

// ---- problem reader ----
PHASE work_phase;
uint8_t yo_hand_written = 0;
uint8_t neutral_piece_seen = 0;
// Returns 0 without reading a line or touching work_phase, so the position stays as the caller
// left it.
int replay_moves_lines() { return 0; }

// ---- searches ----
uint32_t hi_sph[4096];
uint32_t yo_sph[4096];
uint32_t* mhe_buckets = nullptr;
uint32_t* mye_buckets = nullptr;
uint32_t mhe_free = 0, mye_free = 0;
uint32_t mhe_ref_hist[257];
uint32_t mye_ref_hist[257];

// Hands out index ranges by advancing a counter and touches no entry. From the start value 1, a
// request for 3 returns 1 and moves the counter to 4, and a request for 2 then returns 4.
uint32_t alloc_hash_pos_block(uint32_t count) {
    // Starts at 1 because callers read index 0 as failure.
    static uint32_t used = 1;
    uint32_t first = used;
    used += count;
    return first;
}
// Only the low 12 bits pick the entry, so buckets 1 and 4097 share entry 1. Marking twice changes
// nothing, and the position is not looked at.
void add_hi_sph(const PHASE*, uint32_t bucket) { hi_sph[bucket & 4095] = 1; }
void add_yo_sph(const PHASE*, uint32_t bucket) { yo_sph[bucket & 4095] = 1; }

// ---- generators ----
uint8_t child_analysis_flag = 0;

// ---- notation ----
void format_rebirth_circe(const PHASE*, char*) {}
// Writes nothing to the buffer, not even a terminator, so a caller that prints it must have put a
// valid string there first.
void format_rebirth_anticirce(const PHASE*, char*) {}
void format_rebirth_rifle(const PHASE*, char*) {}
void format_rebirth_pwc(const PHASE*, char*) {}
void format_rebirth_messigny(const PHASE*, char*) {}

// ---- make-move ----
#define STUB_BOTH_SIDES(f)                      \
    template decltype(f<Side::Hi>) f<Side::Hi>; \
    template decltype(f<Side::Yo>) f<Side::Yo>;

// This and the other make and apply functions below return -1 and leave parent, move and child
// untouched, so the child must not be read after the call.
template <Side S> int make_trial(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S> int make_move(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S> int make_trial_restricted(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S> int make_move_restricted(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S, bool Child> int apply_plain(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S> int apply_circe(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S> int apply_anticirce(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S> int apply_andernach(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S, bool Child> int apply_messigny(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S, bool Child> int apply_pwc(PHASE*, MOVE*, PHASE*) { return -1; }
template <Side S, bool Child> int apply_rifle(PHASE*, MOVE*, PHASE*) { return -1; }
// The template bodies live in this source file, so other files can link to them only if both sides
// are instantiated here. Templates that also take the Child flag need four instantiations and go
// through STUB_BOTH_CHAINS.
STUB_BOTH_SIDES(make_trial)
STUB_BOTH_SIDES(make_move)
STUB_BOTH_SIDES(make_trial_restricted)
STUB_BOTH_SIDES(make_move_restricted)
STUB_BOTH_SIDES(apply_circe)
STUB_BOTH_SIDES(apply_anticirce)
STUB_BOTH_SIDES(apply_andernach)
#define STUB_BOTH_CHAINS(f)                                     \
    template int f<Side::Hi, false>(PHASE*, MOVE*, PHASE*);     \
    template int f<Side::Hi, true>(PHASE*, MOVE*, PHASE*);      \
    template int f<Side::Yo, false>(PHASE*, MOVE*, PHASE*);     \
    template int f<Side::Yo, true>(PHASE*, MOVE*, PHASE*);
STUB_BOTH_CHAINS(apply_plain)
STUB_BOTH_CHAINS(apply_messigny)
STUB_BOTH_CHAINS(apply_pwc)
STUB_BOTH_CHAINS(apply_rifle)

int is_mover_kept_always(const PHASE*, const MOVE*) { return 1; }
int is_mover_kept_quiet(const PHASE*, const MOVE*) { return 1; }
int is_mover_kept_capture(const PHASE*, const MOVE*) { return 1; }
int is_mover_kept_royal(const PHASE*, const MOVE*) { return 1; }

// ---- twins that do nothing ----
#define STUB_TWIN_DEF(t, h, y, ret, params, body) \
    template <Side S> ret t params body           \
    STUB_BOTH_SIDES(t)

// The parentheses around the parameter list keep its commas from splitting the macro argument. h
// and y go unused because the header already binds those names to the two instantiations.
#define STUB_SQUARE_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, int, (PHASE*, int, int), { return 0; })
#define STUB_NODE_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, int, (NODE*, PHASE*, MOVE*), { return 0; })
#define STUB_GEN_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, void, (NODE*, PHASE*), {})
#define STUB_ADD_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, void, (NODE*, PHASE*, MOVE*), {})
#define STUB_SCAN_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, int, (PHASE*), { return 0; })
// The trial functions answer 1, while the other int twins answer 0.
#define STUB_TRY_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, int, (PHASE*, MOVE*), { return 1; })
#define STUB_TEST_MOVE_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, int, (PHASE*, int, int, int, int, int), { return 0; })
#define STUB_QUIET_DEF(t, h, y) STUB_TWIN_DEF(t, h, y, int, (PHASE*, MOVE*), { return 0; })

// The header expands the same lists into declarations, so a row added there gets its declaration,
// body and both instantiations together.
STUB_SQUARE_TWINS(STUB_SQUARE_DEF)
STUB_NODE_TWINS(STUB_NODE_DEF)
STUB_GEN_TWINS(STUB_GEN_DEF)
STUB_ADD_TWINS(STUB_ADD_DEF)
STUB_SCAN_TWINS(STUB_SCAN_DEF)
STUB_TRY_TWINS(STUB_TRY_DEF)
STUB_TEST_MOVE_TWINS(STUB_TEST_MOVE_DEF)
STUB_QUIET_TWINS(STUB_QUIET_DEF)

int analyze_none(PHASE*, int, int) { return 0; }
int test_check_none(PHASE*, int, int) { return 0; }
int gen_moves_none(NODE*, PHASE*, MOVE*) { return 0; }
void gen_hi_drops_prefilter(NODE*, PHASE*, MOVE*) {}
void gen_hi_final_drops_prefilter(NODE*, PHASE*) {}
void gen_yo_final_drops_prefilter(NODE*, PHASE*) {}
void add_yo_move_imitator(NODE*, PHASE*, MOVE*) {}
void gen_yo_drops_imitator(NODE*, PHASE*, MOVE*) {}
void gen_yo_interpose_drops(NODE*, PHASE*, MOVE*) {}
void gen_yo_interpose_drops_transform(NODE*, PHASE*, MOVE*) {}

// ---- analysis: a plain check analysis of the standard move tables ----
namespace {

// Tells whether a piece of this side on sq attacks target over the board as it stands. Leaps are
// tried before rides, so a piece that can do both reports CHK_LEAP. *kind is written only on
// success.
bool reaches(const PHASE* php, int side, int pc, int sq, int target, uint8_t* kind) {
    // A null table means the piece has no leaps; otherwise each square's list ends at 0xff.
    if (uint8_t** leaps = side_leap_tbl[side][pc])
        for (const uint8_t* t = leaps[sq]; *t != 0xff; ++t)
            if (*t == target) return *kind = CHK_LEAP, true;
    // Rides have one more level: a null-terminated list of rays for the square, each ray a list
    // ending at 0xff.
    if (uint8_t*** rays = side_ride_tbl[side][pc])
        for (uint8_t** ray = rays[sq]; *ray; ++ray)
            for (const uint8_t* t = *ray; *t != 0xff; ++t) {
                // The target is tested before the blocker, because the king standing there would
                // otherwise end the ray first.
                if (*t == target) return *kind = CHK_LINE, true;
                // Any occupant except PC_PT blocks. The break ends this ray only, and the next one
                // is still walked.
                if (php->board[*t] != 0 && php->board[*t] != PC_PT) break;
            }
    return false;
}

// Finds checks in two passes over the board. With full set it also locates the kings and records
// the kind of check; without it the king squares already in php are used. Bits are only added to
// chk, so earlier ones survive.
int plain_analysis(PHASE* php, bool full) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        if (!(b & BB_NEUTRAL)) continue;
        int pc = b & BB_PC;
        php->eff_board[sq] = static_cast<uint8_t>(pc);
        // A royal piece with both side bits sets both king squares. If a side has several royals,
        // the one on the highest square number wins.
        if (full && (piece_attr(pc) & B_PA_ROYAL)) {
            if (b & BB_HI) php->hi_ou_pos = static_cast<uint8_t>(sq);
            if (b & BB_YO) php->yo_ou_pos = static_cast<uint8_t>(sq);
        }
    }
    // Needs the first pass to be complete, since an attacker may stand on a lower square than the
    // king it checks.
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq], kind = 0;
        int pc = b & BB_PC;
        // Without a king on the board there is nothing to check, and NOP must not be passed on as
        // a target square.
        if ((b & BB_HI) && php->yo_ou_pos != NOP && reaches(php, SIDE_HI, pc, sq, php->yo_ou_pos, &kind))
            php->chk |= static_cast<uint8_t>(CHK_YO_CHECKED | (full ? kind : 0));
        if ((b & BB_YO) && php->hi_ou_pos != NOP && reaches(php, SIDE_YO, pc, sq, php->hi_ou_pos, &kind))
            php->chk |= static_cast<uint8_t>(CHK_HI_CHECKED | (full ? kind : 0));
    }
    // The result is in php->chk; the return value is 0 whether or not there is a check.
    return 0;
}

}  // namespace

int analyze_position(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_nomimic(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_transform(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_isardam(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_isardam_transform(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_madrasi(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_madrasi_transform(PHASE* php) { return plain_analysis(php, true); }
int analyze_position_lortap(PHASE* php) { return plain_analysis(php, true); }
// The king squares must already be set in php, because this mode does not look for them. It still
// rewrites eff_board for occupied squares.
int test_checks(PHASE* php) { return plain_analysis(php, false); }
int test_checks_nomimic(PHASE* php) { return plain_analysis(php, false); }
int test_checks_transform(PHASE* php) { return plain_analysis(php, false); }
int test_checks_isardam(PHASE* php) { return plain_analysis(php, false); }
int test_checks_isardam_transform(PHASE* php) { return plain_analysis(php, false); }
int test_checks_madrasi(PHASE* php) { return plain_analysis(php, false); }
int test_checks_madrasi_transform(PHASE* php) { return plain_analysis(php, false); }
int test_checks_lortap(PHASE* php) { return plain_analysis(php, false); }

void set_power_map_annan(PHASE*) {}
void set_power_map_anhoku(PHASE*) {}
void set_power_map_taimen(PHASE*) {}
void set_power_map_haimen(PHASE*) {}
void set_power_map_nekosen(PHASE*) {}
void set_power_map_nekonekosen(PHASE*) {}
void set_power_map_tenkyo(PHASE*) {}
