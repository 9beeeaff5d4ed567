// Mate sequences of a pruned solution tree: leftover hands, groups of like
// final positions, representatives, and the remarks that compare each line with
// the reference line.
#pragma once

#include "core/records.h"

// One line from the root to a mating leaf.
struct MSI {
    NODE** nodev;            // node of each ply, entry 0 the root; NULL after the last ply
    PHASE* phase;            // copy of the final position
    uint16_t flags;          // MSI_ bits
    uint16_t dual_flags;     // DF_ bits and the remark kinds of the line
    uint16_t mate_phase_id;  // group of like final positions, from 1; 0 not grouped
    int16_t left_count;      // pieces left in the attacker's hand
    uint16_t sort_keys[4];   // pieces, attacker material, defender material, area
    uint8_t left_kind;       // first kind of hand_print_order left in hand, 0xff none
};

// MSI.flags
constexpr uint16_t MSI_EXCLUDED = 0x1000;        // handled by an earlier printing
constexpr uint16_t MSI_MEMBER = 0x4000;          // in a group, not its representative
constexpr uint16_t MSI_REPRESENTATIVE = 0x8000;  // representative of its group

// MSI.dual_flags below the remark kinds
constexpr uint16_t DF_HI_ALIKE_FAR = 0x01;   // attacker pieces alike, boards differ by 1.5 or more
constexpr uint16_t DF_HI_ALIKE_NEAR = 0x02;  // ... by at most 1
constexpr uint16_t DF_YO_ALIKE_FAR = 0x04;   // defender pieces alike
constexpr uint16_t DF_YO_ALIKE_NEAR = 0x08;
constexpr uint16_t DF_MORE_LEFT = 0x20;      // more left in hand than the best line
constexpr uint16_t DF_OTHER_KIND = 0x40;     // as many left, another first kind
constexpr uint16_t DF_LEFT_OVER = 0x80;      // pieces left while another line leaves none
constexpr uint16_t DF_HAND_RANKED = DF_MORE_LEFT | DF_OTHER_KIND | DF_LEFT_OVER;

// One remark on one line.
struct REMARK {
    int16_t msi_index;  // the line the remark is about
    uint16_t flags;     // RK_PRINTED and one kind
    uint16_t ply;       // where the difference starts
    uint16_t end_ply;   // where a 非限定 stretch ends, else 0
};

constexpr uint16_t RK_PRINTED = 0x0001;
constexpr uint16_t RK_LAST_MOVE = 0x0100;         // 最終手余詰
constexpr uint16_t RK_BEFORE_LAST = 0x0200;       // 最終手前変化
constexpr uint16_t RK_VARIATION = 0x0400;         // 変化
constexpr uint16_t RK_COOK = 0x0800;              // 余詰
constexpr uint16_t RK_NOT_UNIQUE = 0x1000;        // 非限定
constexpr uint16_t RK_CAPTURE_ORDER = 0x2000;     // 獲順
constexpr uint16_t RK_INTERPOSITION = 0x4000;     // 合駒
constexpr uint16_t RK_PROMOTION = 0x8000;         // 成生
constexpr uint16_t RK_KINDS = 0xff00;
constexpr uint16_t RK_NOT_UNIQUE_FAMILY = 0xf000;

constexpr int MSI_FIRST_CAPACITY = 4096;
constexpr int MSI_MAX_ITEMS = 32766;  // the table never doubles past this
constexpr int REMARK_CAPACITY = 128;

extern MSI* msi_table;
extern int msi_capacity;  // 0 until first use
extern int msi_last;      // last item in use, -1 none
extern REMARK* remarks;
extern int remark_last;   // last remark, -1 none

// Mode 0 a fresh table, mode 1 the lines through new nodes after an earlier printing.
void build_mate_sequences(NODE* root, int mode);
void collect_mate_sequences(NODE* ndp, int mode);

void remove_duals(int mode);
int rank_leftover_hands();
int classify_final_positions();
void compare_mate_lines(int mode);

// Node of line i at ply d (nullptr beyond its end).
const NODE* line_node(int i, int d);
// -1 one line has no node at d; 0 same move; 1 promotion choice; 2 another piece;
// 3 the same piece from elsewhere; 4 any other difference.
int compare_lines_at_ply(int i, int j, int d);
void compare_msi_keys(int i, int* best, uint16_t keys[4]);
float score_board_difference(const uint8_t* a, const uint8_t* b);
int compare_piece_sets(const PHASE* a, const PHASE* b, uint8_t side_bits);
void swap_msi(int i, int j);

void alloc_remarks();
// The remark's index, or -1 when the table is full.
int add_remark(int item, uint16_t kind, int ply, int end_ply);
void sort_remarks();
// The table and the remarks back to their state before first use (tests only:
// a run keeps them, with their positions, to its end).
void reset_mate_sequences();

// The move a remark is about, and the move before it (nullptr at ply 1).
const MOVE* remark_move(const REMARK& r);
const MOVE* remark_previous_move(const REMARK& r);
