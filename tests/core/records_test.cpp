// Layout of the records the save file and the position copy rely on.
#include <gtest/gtest.h>

#include "core/records.h"

TEST(Records, SquareIndexMapping) {
    // The index runs through the ranks of a file first: (file - 1) * 9 + (rank - 1). File 9, rank
    // 1 gives 8 * 9 + 0 = 72 and 5,5 gives 40, which square_number turns back into 55.
    struct { int file, rank, index; } cases[] = {{1, 1, 0}, {1, 9, 8}, {9, 1, 72}, {9, 9, 80}, {5, 5, 40}};
    for (auto c : cases) {
        EXPECT_EQ(square_index(c.file, c.rank), c.index) << c.file << c.rank;
        EXPECT_EQ(square_number(c.index), c.file * 10 + c.rank);
    }
    // The four squares lie on either side of a zone's edge: rank 3 is in and 4 is out for hi, 7 is
    // in and 6 is out for yo.
    EXPECT_TRUE(in_hi_zone(square_index(7, 3)));
    EXPECT_FALSE(in_hi_zone(square_index(7, 4)));
    EXPECT_TRUE(in_yo_zone(square_index(2, 7)));
    EXPECT_FALSE(in_yo_zone(square_index(2, 6)));
}

TEST(Records, EmptyMoveBytes) {
    const uint8_t expected[12] = {0xff, 0xff, 0x51, 0x51, 0x51, 0x51, 0x51, 0xff, 0xff, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&empty_move, expected, 12), 0);
}

TEST(Records, NeutralPieceHasBothSideBits) {
    uint8_t neutral = BB_NEUTRAL | PC_KI;
    // A neutral piece passes the mask test of either side, so telling it from a one-sided piece
    // takes a look at both bits.
    EXPECT_TRUE(neutral & BB_HI);
    EXPECT_TRUE(neutral & BB_YO);
    EXPECT_EQ(neutral & BB_PC, PC_KI);
}

TEST(Records, TemplateHoldsFullDefenderSet) {
    init_phase_template();
    const int16_t set[] = {0, 18, 4, 4, 4, 4, 2, 2};
    for (int pc = 1; pc <= 7; ++pc) EXPECT_EQ(phase_template.yo_hand[pc], set[pc]);
    EXPECT_EQ(phase_template.hi_hand[PC_FU], 0);
    EXPECT_EQ(phase_template.hi_ou_pos, NOP);
    EXPECT_EQ(phase_template.yo_ou_pos, NOP);
    EXPECT_EQ(phase_template.imitator_pos, NOP);
    EXPECT_TRUE(moves_equal(phase_template.move, empty_move));
}

TEST(Records, ChildPositionIsSetAfresh) {
    init_phase_template();
    PHASE parent;
    // The two fills differ, so a byte that begin_child_phase fails to copy shows as 0x5a against
    // 0xa5.
    std::memset(&parent, 0xa5, sizeof parent);
    parent.depth = 4;
    PHASE child;
    std::memset(&child, 0x5a, sizeof child);
    begin_child_phase(&child, &parent);
    const auto* c = reinterpret_cast<const uint8_t*>(&child);
    const auto* p = reinterpret_cast<const uint8_t*>(&parent);
    EXPECT_EQ(std::memcmp(c, p, offsetof(PHASE, depth)), 0);
    EXPECT_EQ(child.depth, 5);
    EXPECT_EQ(std::memcmp(c + offsetof(PHASE, hi_hand), p + offsetof(PHASE, hi_hand),
                          PHASE_INHERITED_BYTES - offsetof(PHASE, hi_hand)), 0);
    MOVE mv = empty_move;
    mv.to = 40;
    finish_child_phase(&child, mv, Derivation::HiMove, NOP);
    EXPECT_EQ(child.phase_flags, PF_YO_TO_MOVE);
    EXPECT_EQ(child.chk, 0);
    EXPECT_EQ(child.hi_ou_pos, NOP);
    EXPECT_EQ(child.yo_ou_pos, NOP);
    EXPECT_EQ(child.child_count, 0);
    EXPECT_EQ(child.reserved_201, 0);
    EXPECT_EQ(child.reserved_205, 0);
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        EXPECT_EQ(child.sq_flags[sq], 0);
        EXPECT_EQ(child.eff_board[sq], child.board[sq]);
    }
    EXPECT_TRUE(moves_equal(child.move, mv));

    struct { Derivation how; uint8_t flags; } cases[] = {
        {Derivation::HiMove, 0x40}, {Derivation::YoMove, 0x00},
        {Derivation::HiRetraction, 0x80}, {Derivation::YoRetraction, 0xc0}};
    for (auto c : cases) {
        // The start value is ORed into the side bits of the derivation. YoMove adds no bits, so
        // its result is PF_NO_CAPTURE alone.
        phase_flags_init = PF_NO_CAPTURE;
        finish_child_phase(&child, mv, c.how, NOP);
        EXPECT_EQ(child.phase_flags, c.flags | PF_NO_CAPTURE);
    }
    // The start value is global and would otherwise reach later tests.
    phase_flags_init = 0;
}
