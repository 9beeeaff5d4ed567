// The state the shared header declares for every layer: the empty problem
// every position starts from, the rule words, the run's files and phase, the
// current line of the search and its counters, and the dispatch table.
#include "core/records.h"

#include <cstdio>

#include "core/dispatch_table.h"
#include "host/files.h"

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

// The run: its phase, the files the command line and the option lines name.
int run_phase = 0;
char input_file_name[288];
char output_file_name[288];
char output_file_name_default[288];
char save_file_name[256] = "ZR000.zrs";
FILE* output_file = nullptr;
AppendedFile output_file_made;
FILE* resume_file = nullptr;
uint8_t resume_requested = 0;
uint8_t pause_at_exit = 0, pause_at_exit_default = 0;
const char* e_option_text = nullptr;
uint8_t win10_console = 0;
int trace_print_width = 50;

// The search in hand: its move count, the current line, the root of its tree,
// the thresholds per ply and the last line and mate.
uint16_t target_moves = 0;
uint32_t ply_area_size = 0;
PHASE** phase_stack = nullptr;
NODE** node_stack = nullptr;
NODE* ndp_root = nullptr;
uint32_t* pn_threshold = nullptr;
uint32_t* dn_threshold = nullptr;
uint16_t escape_age_limit = 0;
MOVE* last_line_moves = nullptr;
PHASE last_mate_phase;
char* mate_text = nullptr;
uint32_t mate_text_size = 0;
// Per-ply keys of the devil stipulations (init_hash_keys fills them); the
// node-table chains of the pools read them.
uint32_t* ply_keys = nullptr;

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
