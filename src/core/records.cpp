// The empty problem every position starts from.
#include "core/dispatch_table.h"
#include "core/zorp.h"

PHASE phase_template;
uint8_t phase_flags_init = 0;

namespace {
constexpr int16_t standard_set[8] = {0, 18, 4, 4, 4, 4, 2, 2};  // FU..HI
}

void init_phase_template() {
    std::memset(&phase_template, 0, sizeof phase_template);
    for (int pc = PC_FU; pc <= PC_HI; ++pc) phase_template.yo_hand[pc] = standard_set[pc];
    phase_template.move = empty_move;
    phase_template.hi_ou_pos = NOP;
    phase_template.yo_ou_pos = NOP;
    phase_template.imitator_pos = NOP;
}

uint32_t stip_flags = 0;
uint32_t fcond_flags = 0;
uint32_t scond_flags = 0;

// The current line and the root of the search tree.
PHASE** phase_stack = nullptr;
NODE** node_stack = nullptr;
NODE* ndp_root = nullptr;

// Counters of the search.
int phase_count = 0, phase_count_millions = 0;
int total_phase_count = 0, total_phase_count_millions = 0;
uint32_t node_visits = 0;
int progress_next = 100000, progress_interval = 100000;
int64_t elapsed_time = 0;
uint16_t solution_depth = 0;
uint8_t short_search_flag = 0;
uint16_t full_move_limit = 0;
uint16_t wfs_depth = 0;

DispatchTable dispatch;
