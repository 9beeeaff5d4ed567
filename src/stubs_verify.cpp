// TEMPORARY: minimal stand-ins for the modules declared in stubs_verify.h and
// for the verdict half of the report module (its globals), until those modules
// are merged. Delete this file and stubs_verify.h at the merge.
#include "stubs_verify.h"

#include <cstring>
#include <ctime>

#include "report.h"

// ---- problem set-up ----
MOVE* last_line_moves = nullptr;
uint32_t* pn_threshold = nullptr;
uint32_t* dn_threshold = nullptr;
uint16_t target_moves = 0;
PHASE last_mate_phase;
char* mate_text = nullptr;
uint32_t mate_text_size = 0;

// ---- move replay: the plain capture rule only ----
namespace {

void replay(PHASE* parent, const MOVE* mv, PHASE* child, bool hi) {
    begin_child_phase(child, parent);
    const bool mover_hi = hi != ((mv->flag & MV_OTHER_SIDE) != 0);
    int16_t* hand = mover_hi ? child->hi_hand : child->yo_hand;
    const uint8_t side = mover_hi ? BB_HI : BB_YO;
    if (mv->from == NOP) {
        --hand[base_code(mv->pc)];
        child->board[mv->to] = static_cast<uint8_t>(side | mv->pc);
    } else {
        const uint8_t captured = child->board[mv->to];
        if (captured & BB_PC) ++hand[base_code(captured & BB_PC)];
        uint8_t moving = child->board[mv->from];
        if (mv->flag & MV_PROMOTE) moving |= BB_PROMOTED;
        child->board[mv->to] = moving;
        child->board[mv->from] = 0;
    }
    finish_child_phase(child, *mv, hi ? Derivation::HiMove : Derivation::YoMove, NOP);
}

}  // namespace

int apply_hi_move_board(PHASE* parent, const MOVE* mv, PHASE* child) {
    replay(parent, mv, child, true);
    return 0;
}
int apply_yo_move_board(PHASE* parent, const MOVE* mv, PHASE* child) {
    replay(parent, mv, child, false);
    return 0;
}

// ---- df-pn roots and node functions: no search ----
void solve_hi_direct(NODE*) {}
void solve_yo_direct(NODE*) {}
void solve_hi_self(NODE*) {}
void solve_yo_self(NODE*) {}
void search_hi_direct(NODE*) {}
void search_yo_direct(NODE*) {}
void search_hi_self(NODE*) {}
void search_yo_self(NODE*) {}
void search_hi_devil(NODE*) {}
void search_hi_devil_self(NODE*) {}
void search_yo_devil(NODE*) {}
void search_yo_devil_self(NODE*) {}

// ---- search counters and the verdict half of the report module ----
int solution_count = 0;
int pass_count = 0;
int64_t elapsed_time = 0;
int64_t last_stats_time = 0;
int64_t clock_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) + (int64_t{1} << 32);
}
PHASE solution_phase;
uint8_t board_pair_mode = 0;

// ---- exhaustive search ----
uint8_t short_search_flag = 0;
uint16_t full_move_limit = 0;

// ---- notation: destination, face, 成, origin or 打 ----
int format_move(const PHASE* php, char* buf) {
    const MOVE& m = php->move;
    if (m.to >= BOARD_SIZE || m.pc == NO_PIECE) {
        buf[0] = '\0';
        return 0;
    }
    const char* face = pc_text[m.pc] ? pc_text[m.pc] : "?";
    if (m.from == NOP)
        return std::snprintf(buf, NOTATION_SIZE, "%d%s打", square_number(m.to), face);
    return std::snprintf(buf, NOTATION_SIZE, "%d%s%s(%d)", square_number(m.to), face,
                         (m.flag & MV_PROMOTE) ? "成" : "", square_number(m.from));
}
int format_retro_move(const PHASE* php, char* buf) { return format_move(php, buf); }

char* write_problem_line(const PHASE*, char* buf, size_t size) {
    std::snprintf(buf, size, "問題\n");
    return buf;
}

// ---- messages and board printing ----
void emit_message(const char* text, int clear, int mode, int copy) {
    (void)clear;
    if (mode == 1 || mode == 9) {
        print_stats_line(stdout, -1);
        std::printf("\n\n%s", text);
    } else {
        std::fputs(text, stdout);
    }
    if (copy == 1 && output_file != nullptr && !brief_output) {
        if (mode == 1) {
            print_stats_line(output_file, -1);
            std::fprintf(output_file, "\n\n%s", text);
        } else {
            std::fputs(text, output_file);
        }
    }
}
void print_board(const PHASE*, FILE* out) { std::fputs("[盤面]\n", out); }

// ---- trace output ----
void print_proof_tree(const NODE*, FILE*) {}
