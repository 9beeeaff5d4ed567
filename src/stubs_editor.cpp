// TEMPORARY: stand-in for the problem set-up's piece count, until that module
// is merged. Deleted at the merge.
#include "arrange.h"
#include "piece.h"
#include "stubs_editor.h"

// Counts the problem's pieces by base code, per side and in total, from board, imitator and hands,
// then stores each total in phase_template.yo_hand. With 2 on the board and 3 in the hands, that
// entry becomes 5. It also changes php: yo_hand is cleared for kinds that cannot be held.
void count_pieces(PHASE* php) {
    constexpr uint32_t used = B_PA_DEFINED | B_PA_PIECE;
    for (int pc = 0; pc < HAND_SIZE; ++pc) hi_pc_count[pc] = yo_pc_count[pc] = all_pc_count[pc] = 0;
    for (uint8_t b : php->board) {
        if (!(b & BB_NEUTRAL)) continue;
        const int base = b & BB_BASE;
        if ((piece_attr(base) & used) != used) continue;
        ++all_pc_count[base];
        // A neutral piece has both bits, so it fails this comparison and counts for Yo.
        if ((b & BB_NEUTRAL) == BB_HI) ++hi_pc_count[base];
        else ++yo_pc_count[base];
    }
    if (imitator_pc < HAND_SIZE && (piece_attr(imitator_pc) & used) == used) {
        ++yo_pc_count[imitator_pc];
        ++all_pc_count[imitator_pc];
    }
    for (int pc = PC_FU; pc < HAND_SIZE; ++pc) {
        if ((piece_attr(pc) & used) != used) continue;
        if (piece_attr(pc) & B_PA_HAND) {
            hi_pc_count[pc] = static_cast<int16_t>(hi_pc_count[pc] + php->hi_hand[pc]);
            yo_pc_count[pc] = static_cast<int16_t>(yo_pc_count[pc] + php->yo_hand[pc]);
            all_pc_count[pc] = static_cast<int16_t>(all_pc_count[pc] + php->hi_hand[pc] + php->yo_hand[pc]);
        } else {
            php->yo_hand[pc] = 0;
        }
        phase_template.yo_hand[pc] = all_pc_count[pc];
    }
}
