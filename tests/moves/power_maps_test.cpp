// Power maps of the transformation conditions: borrowed codes and marks.
#include <map>

#include "moves/analysis_fixture.h"

using PowerMap = AnalysisModel;

namespace {
// Runs each power map function on a small board and compares the two things it writes: the code in
// eff_board that gives a piece its borrowed power, and the side marks in sq_flags. A case names
// the pieces, the member to run and both results. The results are gathered from the whole board
// into maps keyed by printed square number, so each case lists only the squares that matter.
constexpr uint8_t HM = SQ_HI_MARK2, YM = SQ_YO_MARK2, BOTH = SQ_HI_MARK2 | SQ_YO_MARK2;
}

// Each member on a small file: the mapped code of every occupied square (an
// empty square or square object keeps its entry), and every square mark.
// Running a member again gives the same map.
TEST_F(PowerMap, BorrowedCodesAndMarks) {
    struct Case {
        const char* what;
        void (*member)(PHASE*);
        std::map<int, uint8_t> pieces;
        // Codes come out without side bits. What lies behind depends on the side: under 安南 the
        // attacker pawn on 55 takes the bishop's code from 56, and the defender gold on 52 takes
        // the silver's from 51.
        std::map<int, uint8_t> codes;  // mapped code per occupied square
        // A square left out must carry no mark. Marks also fall on empty squares, such as 53 and
        // 56 in the first case.
        std::map<int, uint8_t> marks;
    } cases[] = {
        {"安北: the friendly rook in front", set_power_map_anhoku, {{55, hi(PC_FU)}, {54, hi(PC_HI)}},
         {{55, PC_HI}, {54, PC_HI}}, {{53, HM}, {54, HM}, {55, HM}, {56, HM}}},
        {"安北: an enemy rook in front lends nothing", set_power_map_anhoku, {{55, hi(PC_FU)}, {54, yo(PC_HI)}},
         {{55, PC_FU}, {54, PC_HI}}, {{53, YM}, {54, HM}, {55, YM}, {56, HM}}},
        {"安南: the friendly piece behind", set_power_map_annan, {{55, hi(PC_FU)}, {56, hi(PC_KA)}, {52, yo(PC_KI)}, {51, yo(PC_GI)}},
         {{55, PC_KA}, {56, PC_KA}, {52, PC_GI}, {51, PC_GI}},
         {{51, YM}, {52, YM}, {53, YM}, {54, HM}, {55, HM}, {56, HM}, {57, HM}}},
        {"対面: the enemy in front", set_power_map_taimen, {{53, hi(PC_FU)}, {52, yo(PC_HI)}},
         {{53, PC_HI}, {52, PC_FU}}, {{52, YM}, {53, HM}}},
        {"対面: nothing in front on rank 1", set_power_map_taimen, {{51, hi(PC_KI)}, {59, yo(PC_KI)}},
         {{51, PC_KI}, {59, PC_KI}}, {}},
        {"背面: the enemy behind", set_power_map_haimen, {{53, yo(PC_FU)}, {52, hi(PC_KA)}},
         {{53, PC_KA}, {52, PC_FU}}, {{52, HM}, {53, YM}}},
        {"ネコ鮮: one side's run reversed", set_power_map_nekosen,
         {{53, hi(PC_FU)}, {54, hi(PC_KI)}, {55, hi(PC_HI)}, {56, yo(PC_GI)}},
         {{53, PC_HI}, {54, PC_KI}, {55, PC_FU}, {56, PC_GI}},
         {{52, HM}, {55, YM}, {56, HM}, {57, YM}}},
        {"ネコネコ鮮: both sides in one run", set_power_map_nekonekosen,
         {{53, hi(PC_FU)}, {54, hi(PC_KI)}, {55, hi(PC_HI)}, {56, yo(PC_GI)}},
         {{53, PC_GI}, {54, PC_HI}, {55, PC_KI}, {56, PC_FU}}, {{52, BOTH}, {57, BOTH}}},
        {"ネコネコ鮮: a run down to rank 9", set_power_map_nekonekosen, {{58, hi(PC_FU)}, {59, yo(PC_KA)}},
         {{58, PC_KA}, {59, PC_FU}}, {{57, BOTH}}},
        {"ネコネコ鮮: a square object belongs to the run, its partner has no move", set_power_map_nekonekosen,
         {{53, hi(PC_FU)}, {54, PC_PT}, {55, hi(PC_KI)}, {56, yo(PC_HI)}},
         {{53, PC_HI}, {54, PC_PT}, {55, PC_RK}, {56, PC_FU}}, {{52, BOTH}, {57, BOTH}}},
        {"ネコネコ鮮: a run starts at a piece; marked above the objects over it", set_power_map_nekonekosen,
         {{52, PC_RK}, {53, hi(PC_FU)}, {54, yo(PC_KI)}},
         {{52, PC_RK}, {53, PC_KI}, {54, PC_FU}}, {{51, BOTH}, {55, BOTH}}},
        {"点鏡: alone keeps its power", set_power_map_tenkyo, {{11, hi(PC_FU)}}, {{11, PC_FU}}, {}},
        {"点鏡: a mirrored pair exchanges", set_power_map_tenkyo, {{11, hi(PC_FU)}, {99, yo(PC_HI)}, {55, hi(PC_KA)}},
         {{11, PC_HI}, {99, PC_FU}, {55, PC_KA}}, {}},
        {"plain: side bits stripped", set_power_map_plain, {{11, hi(PC_FU)}, {12, yo(PC_HI)}, {13, PC_RK}},
         {{11, PC_FU}, {12, PC_HI}, {13, PC_RK}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PHASE p = position({});
        // Both boards start with the side bits in place, so codes without them can only come from
        // the member.
        for (auto [s, b] : c.pieces) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        // The second round starts from the eff_board the first one left. Under ネコ鮮 the run pawn,
        // gold, rook becomes rook, gold, pawn; a member that read eff_board instead of board would
        // turn it round again and end with the starting order.
        for (int round = 0; round < 2; ++round) {
            c.member(&p);
            std::map<int, uint8_t> codes, marks;
            for (int s = 0; s < BOARD_SIZE; ++s) {
                if (p.board[s]) codes[square_number(s)] = p.eff_board[s];
                else EXPECT_EQ(p.eff_board[s], 0) << square_number(s);
                if (p.sq_flags[s]) marks[square_number(s)] = p.sq_flags[s];
            }
            // Comparing whole maps also catches an entry too many or too few.
            EXPECT_EQ(codes, c.codes) << "round " << round;
            EXPECT_EQ(marks, c.marks) << "round " << round;
        }
    }
}
