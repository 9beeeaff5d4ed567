// Search set-up: reads a problem and prepares its search. After the reader and
// the validation it sizes and allocates the per-problem areas, fixes the memory
// budget, builds the root and its keys, prints the header, binds the dispatch
// table and checks the side to move.
#include "search/setup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/pools.h"
#include "core/program.h"
#include "host/process.h"
#include "moves/dispatch.h"
#include "moves/keys.h"
#include "moves/mobility.h"
#include "problem/input_errors.h"
#include "problem/pieces.h"
#include "problem/reader.h"
#include "problem/validation.h"
#include "report/header.h"
#include "search/position_tables.h"

// The set-up's own phase_stack area (callers may point phase_stack elsewhere).
static PHASE** allocated_phase_stack = nullptr;

namespace {

// Stipulations searched by df-pn, and the series helpmates whose attacker moves first.
constexpr uint32_t S_DFPN = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;
constexpr uint32_t S_SH = STIP_SH | STIP_SH_STALE;

int refuse(const char* message) {
    report_input_error(message, nullptr);
    return -1;
}

bool in_use(uint8_t code) { return code != 0xff; }

template <typename T>
T* alloc_area(size_t count, const char* area) {
    void* p = std::calloc(count ? count : 1, sizeof(T));
    if (p == nullptr) fatal_alloc_error(area);
    return static_cast<T*>(p);
}

// Z, the size count of the per-ply areas. Under sequential search the last
// count is searched with the extra cook depth too, so it is part of Z.
uint32_t size_count() {
    if (!(stip_flags & STIP_BEST_PLAY)) extra_cook_depth = 0;
    uint32_t z = uint32_t{move_limit} + extra_cook_depth;
    if (seq_last_moves) {
        z = uint32_t{seq_last_moves} + extra_cook_depth;
        move_limit = seq_first_moves ? seq_first_moves : (seq_last_moves & 1 ? 1 : 2);
    }
    target_moves = move_limit;
    return z;
}

// ---- areas ----

// The areas a set-up allocated, each with the global it was given to. A later
// set-up (several problems in one process) frees exactly these, whatever the
// globals point to by then, and empties a global that still holds its area.
struct OwnedArea {
    void** global;
    void* area;
    uint32_t lists;  // a per-ply list of lists: the count of lists, else 0
};
// A plain array: it must outlive the exit handlers (no destructor), so that the
// areas stay reachable to the end.
constexpr int OWNED_AREA_MAX = 32;
OwnedArea owned_areas[OWNED_AREA_MAX];
int owned_area_count = 0;

template <typename T>
T* own(T*& global, T* area, uint32_t lists = 0) {
    ZORP_ASSERT(owned_area_count < OWNED_AREA_MAX);
    owned_areas[owned_area_count++] = {reinterpret_cast<void**>(&global), area, lists};
    global = area;
    return area;
}

void release_areas() {
    if (phase_stack == allocated_phase_stack) phase_stack = nullptr;
    std::free(allocated_phase_stack);
    allocated_phase_stack = nullptr;
    for (int i = 0; i < owned_area_count; ++i) {
        const OwnedArea& a = owned_areas[i];
        if (a.lists != 0) {
            auto** lists = static_cast<ATTACK_ENTRY**>(a.area);
            for (uint32_t i = 0; i < a.lists; ++i) std::free(lists[i]);
        }
        std::free(a.area);
        if (*a.global == a.area) *a.global = nullptr;
    }
    owned_area_count = 0;
}

void alloc_ply_lists(ATTACK_ENTRY**& global, uint32_t plies, int entries, const char* area) {
    ATTACK_ENTRY** lists = own(global, alloc_area<ATTACK_ENTRY*>(plies, area), plies);
    for (uint32_t i = 0; i < plies; ++i) lists[i] = alloc_area<ATTACK_ENTRY>(static_cast<size_t>(entries), area);
}

PHASE* build_root(uint32_t plies) {
    ndp_root = alloc_node();
    ZORP_ASSERT(ndp_root != NULL);
    if (search_opts & SO_WFS) ndp_root->sibling = 0;
    PHASE* root = phase_at(ndp_root->phase);
    *root = work_phase;
    root->next = 0;
    phase_stack[0] = root;
    phase_flags_init = 0;
    if (scond_flags & SC_NO_CAPTURE) {
        phase_flags_init |= PF_NO_CAPTURE;
        root->phase_flags |= PF_NO_CAPTURE;
    }
    std::memcpy(root->eff_board, root->board, BOARD_SIZE);
    const unsigned n = move_limit;
    const bool attacker_first = (stip_flags & STIP_RETRO) ? retro_attacker_first(stip_flags, scond_flags, n)
                                                         : attacker_moves_first(stip_flags, n) || (stip_flags & S_SH);
    if (attacker_first) root->phase_flags &= static_cast<uint8_t>(~PF_YO_TO_MOVE);
    else root->phase_flags |= PF_YO_TO_MOVE;
    if ((stip_flags & S_DFPN) || (search_opts & SO_WFS))
        for (uint32_t i = 1; i < plies; ++i) phase_stack[i] = alloc_phase();
    return root;
}

void alloc_ply_areas(uint32_t z) {
    const uint32_t plies = z + ply_headroom;
    if (in_use(orphan_pc) || in_use(friend_pc)) {
        const int orphans = in_use(orphan_pc) ? all_pc_count[orphan_pc & BB_BASE] + 1 : 0;
        const int friends = in_use(friend_pc) ? all_pc_count[friend_pc & BB_BASE] + 1 : 0;
        if (in_use(orphan_pc)) {
            alloc_ply_lists(hi_orphan, plies, orphans, "Orphan用利き駒保存配列領域");
            alloc_ply_lists(yo_orphan, plies, orphans, "Orphan用利き駒保存配列領域");
        }
        if (in_use(friend_pc)) {
            alloc_ply_lists(hi_friend, plies, friends, "Friend用利き駒保存配列領域");
            alloc_ply_lists(yo_friend, plies, friends, "Friend用利き駒保存配列領域");
        }
    }
    own(node_stack, alloc_area<NODE*>(plies, "作業用ノード構造体配列領域"));
    node_stack[0] = ndp_root;
    mate_text_size = (z + 8) * 32;
    own(mate_text, alloc_area<char>(mate_text_size, "詰手順編集領域"));
    last_mate_phase = phase_template;
    own(last_line_moves, alloc_area<MOVE>(plies, "最終検索手順用手構造体配列領域"));
    if (scond_flags & SC_TENJIKU) {
        own(hi_tenjiku_powers, alloc_area<uint8_t[10]>(plies, "天竺用王手駒保存配列領域"));
        own(yo_tenjiku_powers, alloc_area<uint8_t[10]>(plies, "天竺用王手駒保存配列領域"));
    }
}

void enter_root_keys(PHASE* root) {
    init_hash_keys();
    hash_position(root);
    const uint32_t s = stip_flags;
    if ((s & S_DFPN) || (search_opts & SO_WFS)) {
        ndp_root->board_key = root->board_key;
        ndp_root->hand_key = root->hand_key;
        return;
    }
    if (s & STIP_HELPREP_FAMILY) return;
    const uint32_t bucket = (root->hand_key ^ static_cast<uint32_t>(root->board_key)) & 0xfff;
    const bool into_hi = (s & STIP_RETRO) ? retro_attacker_first(s, scond_flags, move_limit)
                                          : !attacker_moves_first(s, move_limit);
    if (into_hi) add_hi_sph(root, bucket);
    else add_yo_sph(root, bucket);
}

// The defender's has-move members are the empty stub for some fairy piece:
// the defender's mobility cannot be counted.
void trim_ympc2() {
    if (!(hint_flags & HINT_YMPC2)) return;
    for (int pc = PC_F1; pc <= PC_F9; ++pc) {
        if (!is_defined(pc)) continue;
        const PIECE_INFO& p = PIECE(pc);
        if ((p.attr & (B_PA_ROYAL | B_PA_ZERO)) == (B_PA_ROYAL | B_PA_ZERO)) continue;
        if (p.has_yo_move_leaper == &has_move_none || p.has_yo_move_rider == &has_move_none) {
            hint_flags &= ~HINT_YMPC2;
            return;
        }
    }
}

int check_side_to_move(const PHASE* root) {
    const unsigned n = move_limit;
    const bool multi = scond_flags & SC_MULTI_KING;
    if (attacker_moves_first(stip_flags, n)) {
        if ((root->chk & CHK_YO_CHECKED) && !(multi && yo_royal_total != 1)) return refuse("攻方開始：受方玉既王手");
        return 0;
    }
    if ((root->chk & CHK_HI_CHECKED) && !(multi && hi_royal_total != 1)) return refuse("受方開始：攻方王既王手");
    if (!(root->chk & CHK_YO_CHECKED)) {
        if (n == 0) return refuse("詰手数エラー");
        if ((stip_flags & STIP_HELPREP_FAMILY) && !(scond_flags & SC_CHECK_OPTIONAL))
            return refuse("受方開始協力千日手：受方玉非王手");
    }
    return 0;
}

void alloc_escape_table(int& buckets, int entries, uint32_t*& heads, uint32_t& free_list, const char* head_area,
                        const char* entry_area) {
    if (buckets == 0x100000 && entries > 1000000) buckets = escape_bucket_count(entries);
    own(heads, alloc_area<uint32_t>(static_cast<size_t>(buckets), head_area));
    free_list = alloc_hash_pos_block(static_cast<uint32_t>(entries));
    if (free_list == 0) fatal_alloc_error(entry_area);
}

void alloc_search_tables(uint32_t z) {
    if (!(stip_flags & S_DFPN) && !(search_opts & SO_WFS)) {
        if (search_opts & SO_MHE)
            alloc_escape_table(mhe_bucket_count, mhe_entry_count, mhe_buckets, mhe_free, "攻方逃れ局面ヘッダ領域",
                               "攻方逃れ局面構造体配列領域");
        if (search_opts & SO_MYE)
            alloc_escape_table(mye_bucket_count, mye_entry_count, mye_buckets, mye_free, "受方逃れ局面ヘッダ領域",
                               "受方逃れ局面構造体配列領域");
        std::fill_n(mhe_ref_hist, 257, 0u);
        std::fill_n(mye_ref_hist, 257, 0u);
    } else {
        own(pn_threshold, alloc_area<uint32_t>(z + 1, "証明数配列領域"));
        own(dn_threshold, alloc_area<uint32_t>(z + 1, "反証数配列領域"));
        std::fill_n(mhe_ref_hist, 257, 0u);
    }
    escape_age_limit = escape_age_for(z);
}

}  // namespace

// ---- budget and sizes ----

uint64_t memory_budget(uint64_t available, uint64_t reserve) {
    if (available <= reserve) return 0;
    return available - reserve;
}

uint64_t problem_memory_limit(uint64_t available) {
    constexpr uint64_t FOUR_GIB = uint64_t{1} << 32;
    const uint64_t limit = memory_budget(available, memory_reserve);
    // The exhaustive help and devil searches stay below 2 GiB unless an escape
    // table size is given or the width-first search runs.
    if ((stip_flags & (STIP_HELP | STIP_DEVIL_FAMILY)) && !mhe_requested && !mye_requested && !(search_opts & SO_WFS))
        return std::min<uint64_t>(limit, 0x80000000u);
    // The df-pn searches of # and S# go beyond 4 GiB where the machine has the
    // memory (the pools' 32-bit indexes reach much further). There the default
    // reserve grows to a sixteenth of the memory: without swap, a search that
    // takes all but 256 MiB starves every other process and is the one the
    // kernel kills. A reserve given with /ESM is kept as given.
    if (stip_flags & STIP_BEST_PLAY) {
        const uint64_t host_share = available / 16;
        if (limit <= FOUR_GIB || memory_reserve != DEFAULT_MEMORY_RESERVE || host_share <= memory_reserve) return limit;
        return std::max(FOUR_GIB, memory_budget(available, host_share));
    }
    return std::min<uint64_t>(limit, UINT32_MAX);
}

// Z/2 up to Z = 17, then Z - 8.
uint16_t escape_age_for(uint32_t z) { return static_cast<uint16_t>(z / 2 <= 8 ? z / 2 : z - 8); }

int escape_bucket_count(int entries) {
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(entries) / 10, 0x40000000);
    uint64_t n = 1;
    while (n <= wanted) n <<= 1;
    return static_cast<int>(std::min<uint64_t>(n, 0x40000000));
}

// ---- the set-up ----

int setup_problem() {
    if (validate_problem() != 0) return -1;
    const uint32_t z = size_count();
    if (replay_moves_lines() != 0) return -1;
    if (run_phase == 9 || run_phase == 8) return 0;
    if (check_problem_placement() != 0) return -1;

    trim_search_options();
    release_areas();
    const uint32_t plies = z + ply_headroom;
    phase_stack = allocated_phase_stack = alloc_area<PHASE*>(plies, "局面構造体ポインタ配列領域");
    memory_limit = problem_memory_limit(available_physical_memory());
    PHASE* root = build_root(plies);
    alloc_ply_areas(z);
    ply_area_size = plies;
    enter_root_keys(root);

    print_header(stdout, resume_requested);
    init_dispatch();
    trim_ympc2();
    dispatch.op_test_mirror(root);
    child_analysis_flag = 0xff;
    const int illegal = dispatch.op_analyze_position(root);
    child_analysis_flag = 0;
    if (illegal != 0) return refuse("盤上制約エラー");
    if (!(stip_flags & STIP_RETRO) && check_side_to_move(root) != 0) return -1;
    alloc_search_tables(z);
    return 0;
}

int read_problem(FILE* in) {
    if (read_problem_text(in) != 0) return -1;
    return setup_problem();
}
