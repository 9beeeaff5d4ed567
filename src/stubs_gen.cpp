// TEMPORARY: stand-ins for the set-up module that generation uses, until it is
// merged. Deleted at the merge.
#include "piece.h"
#include "stubs_gen.h"

uint32_t imitator_pretest = 0;
int16_t hi_royal_count = 0, yo_royal_count = 0;

void count_royals(PHASE* php) {
    hi_royal_count = yo_royal_count = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        uint8_t b = php->board[sq];
        if (!(piece_attr(b & BB_PC) & B_PA_ROYAL)) continue;
        if (b & BB_HI) ++hi_royal_count;
        if (b & BB_YO) ++yo_royal_count;
    }
}
