// TEMPORARY: stand-ins for the modules that the reader, the notation and the
// printing need and that are built on other branches (pieces, problem set-up,
// the searches, solution printing). Delete this file when they are merged.
#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "piece.h"
#include "print.h"
#include "search.h"
#include "stubs_reader.h"
#include "zorp.h"

// ---- pieces: the standard bindings only ----
FP_INFO fp_info[FP_COUNT];
PIECE_INFO* piece_info[PC_COUNT];
int console_notice_count = 0;
uint8_t imitator_pc = 0xff;
uint8_t chameleon_pc = 0xff;
const uint8_t info_pcs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                            20, 21, 29, 30, 31, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                            0xff};
uint8_t hand_pcs[22];
const uint8_t hand_print_order[] = {7, 6, 5, 4, 3, 2, 1, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xff};
const char* pc_text[256];
const char* gyoku_text;
char fairy_move_texts[10][MOVE_TEXT_SIZE];
char promoted_move_texts[10][MOVE_TEXT_SIZE];

namespace {

PIECE_INFO records[PC_COUNT];

struct Standard {
    uint8_t code;
    const char* name;
    uint32_t attr;
    const char* aliases[5];  // face first
};
const Standard standard[] = {
    {PC_FU, "歩兵", 0x49050000, {"歩", "FU"}},
    {PC_KY, "香車", 0x49000000, {"香", "KY"}},
    {PC_KE, "桂馬", 0x49000000, {"桂", "KE"}},
    {PC_GI, "銀将", 0x49000000, {"銀", "GI"}},
    {PC_KI, "金将", 0x41000000, {"金", "KI"}},
    {PC_KA, "角行", 0x49000000, {"角", "KA"}},
    {PC_HI, "飛車", 0x49000000, {"飛", "HI"}},
    {PC_OU, "王将", 0x60000000, {"王", "OU", "玉", "GY"}},
    {PC_TO, "と金", 0x43000000, {"と", "TO"}},
    {PC_NY, "成香", 0x43000000, {"杏", "NY"}},
    {PC_NK, "成桂", 0x43000000, {"圭", "NK"}},
    {PC_NG, "成銀", 0x43000000, {"全", "NG"}},
    {PC_UM, "龍馬", 0x43000000, {"馬", "UM"}},
    {PC_RY, "龍王", 0x43000000, {"龍", "RY"}},
    {PC_EMPTY, "空", 0x8800, {"・", "  ", "　"}},
    {PC_PD, "Pyramid（不動、不滅駒）", 0x2800, {"◆", "PD", "塔", "▲"}},
    {PC_RK, "岩（着手、通過不可領域）", 0x2800, {"●", "RK", "岩", "石", "IS"}},
    {PC_PT, "穽（着手不可、通過可能領域）", 0x8800, {"○", "PT", "穽", "穴", "AN"}},
};

char texts[PC_COUNT][3][8];  // face, attacker form, defender form

const Standard* standard_of(int pc) {
    for (const Standard& s : standard)
        if (s.code == pc) return &s;
    return nullptr;
}

}  // namespace

void init_pieces() {
    std::memset(records, 0, sizeof records);
    std::memset(piece_info, 0, sizeof piece_info);
    std::memset(pc_text, 0, sizeof pc_text);
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
        piece_info[*c] = &records[*c];
        records[*c].fp_id = FP_COUNT;
        records[*c].next_pc = 0xff;
    }
    int held = 0;
    for (const Standard& s : standard) {
        PIECE_INFO& p = records[s.code];
        p.name = s.name;
        p.attr = s.attr | B_PA_DEFINED;
        const bool royal = s.attr & B_PA_ROYAL;
        std::snprintf(texts[s.code][0], 8, "%s", s.aliases[0]);
        std::snprintf(texts[s.code][1], 8, "%s%s", royal ? "_" : " ", s.aliases[0]);
        std::snprintf(texts[s.code][2], 8, "%s%s", royal ? "~" : "v", s.code == PC_OU ? "玉" : s.aliases[0]);
        if (s.attr & B_PA_SQUARE) {
            pc_text[s.code] = texts[s.code][1];
        } else {
            pc_text[s.code] = texts[s.code][0];
            pc_text[0x80 | s.code] = texts[s.code][1];
            pc_text[0x40 | s.code] = texts[s.code][2];
        }
        if ((s.attr & B_PA_HAND) && !(s.attr & B_PA_PROMOTED)) hand_pcs[held++] = s.code;
    }
    hand_pcs[held] = 0xff;
    gyoku_text = "玉";
}

void build_fairy_texts() {}

uint32_t piece_attr(int pc) {
    return pc >= 0 && pc < PC_COUNT && piece_info[pc] != nullptr ? piece_info[pc]->attr : 0;
}

// Longest face or code of a code in use; a '$' first admits royal pieces only.
uint8_t parse_piece_name(const char*& cursor) {
    const char* p = cursor;
    bool royal_only = *p == '$';
    if (royal_only) ++p;
    size_t best_len = 0;
    uint8_t best = NO_PIECE;
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
        if (!is_defined(*c) || (royal_only && !(PIECE(*c).attr & B_PA_ROYAL))) continue;
        const Standard* s = standard_of(*c);
        if (s == nullptr) continue;
        for (const char* a : s->aliases) {
            if (a == nullptr) break;
            size_t n = std::strlen(a);
            if (n > best_len && std::strncmp(p, a, n) == 0) best_len = n, best = *c;
        }
    }
    if (best != NO_PIECE) cursor = p + best_len;
    return best;
}

void build_reverse_leaps() {}

// ---- problem set-up: the root position is the problem as read ----
int16_t hi_pc_count[HAND_SIZE], yo_pc_count[HAND_SIZE], all_pc_count[HAND_SIZE];

int setup_problem() {
    static PHASE* root_stack[1];
    root_stack[0] = &work_phase;
    phase_stack = root_stack;
    if (replay_moves_lines() != 0) return -1;
    print_header(stdout, 0);
    return 0;
}

// ---- searches and solution printing ----
uint16_t full_move_limit = 0;
uint8_t board_pair_mode = 0;
PHASE* solution_phase = nullptr;
