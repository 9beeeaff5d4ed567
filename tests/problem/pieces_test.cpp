// Piece catalogue, standard bindings, name recognition, face clashes and the
// adjustment of attributes to the shogi conditions.
#include "support/piece_fixture.h"

using Pieces = PieceModel;

TEST_F(Pieces, NamesOfStandardPieces) {
    struct {
        const char* text;
        uint8_t code;
        int length;
    } cases[] = {
        {"飛", PC_HI, 2}, {"HI", PC_HI, 2}, {"王", PC_OU, 2}, {"玉", PC_OU, 2}, {"OU", PC_OU, 2},
        {"GY", PC_OU, 2}, {"・", PC_EMPTY, 2}, {"◆", PC_PD, 2}, {"PD", PC_PD, 2}, {"塔", PC_PD, 2},
        {"▲", PC_PD, 2}, {"岩", PC_RK, 2}, {"穴", PC_PT, 2}, {"と55", PC_TO, 2}, {"NY", PC_NY, 2},
        {"$王", PC_OU, 3}, {"$歩", 0xff, 0}, {"XY", 0xff, 0}, {"騎", 0xff, 0}, {"", 0xff, 0},
    };
    for (auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(parse_piece_name(cursor), c.code) << c.text;
        EXPECT_EQ(cursor - c.text, c.length) << c.text;
    }
}

TEST_F(Pieces, StandardBindings) {
    std::vector<int> hand;
    for (const uint8_t* p = hand_pcs; *p != 0xff; ++p) hand.push_back(*p);
    EXPECT_EQ(hand, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_STREQ(pc_text[BB_HI | PC_HI], " 飛");
    EXPECT_STREQ(pc_text[BB_YO | PC_HI], "v飛");
    EXPECT_STREQ(pc_text[PC_HI], "飛");
    EXPECT_STREQ(pc_text[BB_YO | PC_OU], "~玉");
    EXPECT_STREQ(pc_text[BB_HI | PC_OU], "_王");
    EXPECT_STREQ(gyoku_text, "玉");
    EXPECT_STREQ(pc_text[PC_EMPTY], " ・");
    EXPECT_STREQ(pc_text[PC_PD], " ◆");
    EXPECT_EQ(pc_text[BB_HI | PC_PD], nullptr);
    EXPECT_EQ(pc_max_count[PC_FU], 18);
    EXPECT_EQ(PIECE(PC_FU).attr, 0x49050000u | B_PA_DEFINED | B_PA_DEAD_SQ);
    EXPECT_EQ(piece_info[22], nullptr);
    EXPECT_EQ(piece_info[37], nullptr);
    EXPECT_STREQ(fp_text[25][FP_TEXT_YO], "v騎");  // catalogue texts from build_fairy_texts
}

// The defender lists are the point reflections; a list that is its own
// reflection serves both sides, and the asymmetry mark follows the vectors.
TEST_F(Pieces, CatalogueVectorLists) {
    for (int row = 1; row < FP_COUNT; ++row) {
        const FP_INFO& r = fp_info[row];
        const VECTOR* pairs[2][2] = {{r.hi_leaps, r.yo_leaps}, {r.hi_rides, r.yo_rides}};
        bool symmetric = true;
        for (auto& p : pairs) {
            auto hi = vectors(p[0]), yo = vectors(p[1]);
            ASSERT_EQ(hi.size(), yo.size()) << row;
            for (auto& v : hi) {
                bool found = false, mirror = false;
                for (auto& w : yo) found = found || (w.dx == -v.dx && w.dy == -v.dy && w.n == v.n);
                for (auto& w : hi) mirror = mirror || (w.dx == -v.dx && w.dy == v.dy && w.n == v.n);
                EXPECT_TRUE(found) << row;
                symmetric = symmetric && mirror;
            }
            bool self = true;
            for (auto& v : hi) {
                bool f = false;
                for (auto& w : hi) f = f || (w.dx == -v.dx && w.dy == -v.dy);
                self = self && f;
            }
            if (self) {
                EXPECT_EQ(p[0], p[1]) << row;
            }
        }
        if (r.attr & B_PA_PIECE) {
            EXPECT_EQ(!symmetric, (r.attr & B_PA_ASYMMETRIC) != 0) << row;
        }
    }
    EXPECT_EQ(vector_text(fp_info[FP_KI].yo_leaps), "(-1,0,0) (-1,1,0) (0,-1,0) (0,1,0) (1,0,0) (1,1,0)");
    EXPECT_EQ(vector_text(fp_info[136].hi_rides), "(-1,-1,0) (-1,1,2) (1,-1,0) (1,1,2) (0,1,0)");
}

// Every built-in piece can be bound to a fairy code and its tables built.
TEST_F(Pieces, EveryCatalogueRowBinds) {
    for (int row = 20; row < FP_CX; ++row) {
        const FP_INFO& r = fp_info[row];
        if (!(r.attr & B_PA_PIECE) || !r.alias[1]) continue;
        std::string item = std::string("F1=") + r.alias[1];
        std::string err = stderr_of([&] { EXPECT_EQ(define(item), 0) << item; });
        EXPECT_TRUE(is_defined(PC_F1)) << item << err;
        if (PIECE(PC_F1).attr & B_PA_PROMO_PENDING) {
            EXPECT_EQ(complete_promoted_fairies(), 0) << item;
            EXPECT_TRUE(is_defined(PC_P1)) << item;
        }
        undefine_fairy_piece(1);
        undefine_promoted_fairy(1);
        // standard pieces replaced by a face clash are not rebound; start afresh
        init_phase_template();
        init_pieces();
        build_fairy_texts();
    }
}

TEST_F(Pieces, ThreeLetterCodesAndLongestMatch) {
    stderr_of([] {
        ASSERT_EQ(define("F1=CSS"), 0);
        ASSERT_EQ(define("F2=F*/KIX{+0+1}"), 0);
    });
    struct {
        const char* text;
        uint8_t code;
        int length;
    } cases[] = {{"CSS", PC_F1, 3}, {"獅", PC_F1, 2}, {"KIX", PC_F2, 3}, {"KI", PC_KI, 2}, {"SS", 0xff, 0}};
    for (auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(parse_piece_name(cursor), c.code) << c.text;
        EXPECT_EQ(cursor - c.text, c.length) << c.text;
    }
}

TEST_F(Pieces, NeutralNames) {
    stderr_of([] { ASSERT_EQ(define("F1=KN@N"), 0); });
    EXPECT_STREQ(pc_text[PC_F1], "n騎");
    EXPECT_STREQ(pc_text[BB_NEUTRAL | PC_F1], "n騎");
    EXPECT_EQ(pc_text[BB_HI | PC_F1], nullptr);
    for (const char* text : {"N騎", "NKN"}) {
        const char* cursor = text;
        EXPECT_EQ(parse_piece_name(cursor), PC_F1) << text;
        EXPECT_EQ(*cursor, 0) << text;
    }
}

TEST_F(Pieces, FaceClashes) {
    // A non-royal 歩 replaces the pawn and its promoted form.
    std::string err = stderr_of([] { EXPECT_EQ(define("F1=KN:歩"), 0); });
    EXPECT_EQ(err, "☆☆  標準駒「歩/と」を指定されたフェアリー駒に置き換えます...\n");
    EXPECT_FALSE(is_defined(PC_FU));
    EXPECT_FALSE(is_defined(PC_TO));
    EXPECT_EQ(hand_pcs[0], PC_KY);
    EXPECT_EQ(console_notice_count, 1);

    // A second fairy piece with the same face and royalty is refused.
    err = stderr_of([] { EXPECT_EQ(define("F2=WA:歩"), -1); });
    EXPECT_EQ(err, "zorp: /EF2オプションエラー：同駒面...\n      F2=WA:歩\n");
    EXPECT_FALSE(is_defined(PC_F2));

    // A royal piece may share a face: it is marked and unbinds nothing.
    err = stderr_of([] { EXPECT_EQ(define("F3=WA@R:香"), 0); });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(is_defined(PC_KY));
    EXPECT_TRUE(PIECE(PC_F3).attr & B_PA_DOLLAR);
    const char* cursor = "$香";
    EXPECT_EQ(parse_piece_name(cursor), PC_F3);
    cursor = "香";
    EXPECT_EQ(parse_piece_name(cursor), PC_KY);

    // The defender king's face counts as the king's.
    err = stderr_of([] { EXPECT_EQ(define("F5=DA:玉"), 0); });
    EXPECT_EQ(err, "");
    EXPECT_TRUE(PIECE(PC_OU).attr & B_PA_DOLLAR);
    cursor = "玉";
    EXPECT_EQ(parse_piece_name(cursor), PC_F5);
    cursor = "$玉";
    EXPECT_EQ(parse_piece_name(cursor), PC_OU);

    // Replacing a promoted piece unbinds its unpromoted form too.
    err = stderr_of([] { EXPECT_EQ(define("F4=FE:馬"), 0); });
    EXPECT_EQ(err, "☆☆  標準駒「角/馬」を指定されたフェアリー駒に置き換えます...\n");
    EXPECT_FALSE(is_defined(PC_KA));
    EXPECT_FALSE(is_defined(PC_UM));
}

TEST_F(Pieces, ReplacementNoticeGoesToOutputFile) {
    FILE* out = tmpfile();
    output_file = out;
    verbosity = 1;
    stderr_of([] { EXPECT_EQ(define("F1=KN:金"), 0); });
    output_file = nullptr;
    verbosity = 0;
    rewind(out);
    char buf[256] = {};
    fread(buf, 1, sizeof buf - 1, out);
    fclose(out);
    EXPECT_STREQ(buf, "☆☆  標準駒「金」を指定されたフェアリー駒に置き換えます...\n\n");
}

// A chameleon member is not a standard piece: a fairy piece showing its face clashes.
TEST_F(Pieces, ChameleonMemberFaceIsNotReplaced) {
    stderr_of([] {
        ASSERT_EQ(define("F1=CX"), 0);
        ASSERT_EQ(define_chameleons("CX1:甲{=KN>FU},CX2:乙{=FU>KN}", "CX1:甲{=KN>FU},CX2:乙{=FU>KN}"), 0);
    });
    std::string err = stderr_of([] { EXPECT_EQ(define("F2=WA:甲"), -1); });
    EXPECT_EQ(err, "zorp: /EF2オプションエラー：同駒面...\n      F2=WA:甲\n");
    EXPECT_TRUE(is_defined(PC_CX1));
}

TEST_F(Pieces, HandList) {
    // A promoted row bound to an unpromoted code is never held as such.
    stderr_of([] { ASSERT_EQ(define("F1=TO:甲"), 0); });
    for (const uint8_t* p = hand_pcs; *p != 0xff; ++p) EXPECT_NE(*p, PC_F1);
    // A royal piece leaves the hand list; @@HR gives a royal that may be held.
    stderr_of([] {
        ASSERT_EQ(define("F2=WA@R:乙"), 0);
        ASSERT_EQ(define("F3=FE@@HR:丙"), 0);
    });
    std::vector<int> hand;
    for (const uint8_t* p = hand_pcs; *p != 0xff; ++p) hand.push_back(*p);
    EXPECT_EQ(hand, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, PC_F3}));
    EXPECT_EQ(PIECE(PC_F3).attr & (B_PA_ROYAL | B_PA_HAND), B_PA_ROYAL | B_PA_HAND);
}

TEST_F(Pieces, AdaptToPromotionRules) {
    scond_flags = SC_NO_PROMOTE;
    adapt_pieces_to_conditions();
    EXPECT_EQ(PIECE(PC_FU).attr & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED), B_PA_PROMOTE_LIMITED);
    init_pieces();
    scond_flags = SC_ABS_NO_PROMOTE;
    adapt_pieces_to_conditions();
    EXPECT_EQ(PIECE(PC_FU).attr & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED), 0u);
    EXPECT_TRUE(PIECE(PC_TO).attr & B_PA_DEFINED);
}

TEST_F(Pieces, AdaptDropMate) {
    scond_flags = SC_DROP_MATE_OK;
    adapt_pieces_to_conditions();
    EXPECT_FALSE(PIECE(PC_FU).attr & B_PA_NO_DROP_MATE);
}

TEST_F(Pieces, AdaptDeadSquaresToTransformations) {
    auto dead = [](const uint8_t* board) { return marked(board, 0); };
    // 安北: only the far rank stays dead.
    scond_flags = SC_ANHOKU;
    adapt_pieces_to_conditions();
    EXPECT_EQ(dead(hi_dead_tbl[PC_KE]), (std::vector<int>{0, 9, 18, 27, 36, 45, 54, 63, 72}));
    EXPECT_EQ(dead(yo_dead_tbl[PC_KE]), (std::vector<int>{8, 17, 26, 35, 44, 53, 62, 71, 80}));

    // 安南: no dead squares at all.
    init_pieces();
    scond_flags = SC_ANNAN;
    adapt_pieces_to_conditions();
    EXPECT_FALSE(PIECE(PC_KE).attr & B_PA_DEAD_SQ);

    // 点鏡: a piece off the centre may borrow a power, so only a piece without a
    // move from the centre keeps a dead square there, and nowhere else.
    init_pieces();
    build_fairy_texts();
    stderr_of([] { ASSERT_EQ(define("F1=R6"), 0); });
    ASSERT_TRUE(PIECE(PC_F1).attr & B_PA_DEAD_SQ);
    ASSERT_EQ(hi_dead_tbl[PC_F1][40], 0);
    scond_flags = SC_TENKYO;
    adapt_pieces_to_conditions();
    EXPECT_TRUE(PIECE(PC_F1).attr & B_PA_DEAD_SQ);
    EXPECT_EQ(dead(hi_dead_tbl[PC_F1]), std::vector<int>{40});
    EXPECT_EQ(dead(yo_dead_tbl[PC_F1]), std::vector<int>{40});
    EXPECT_FALSE(PIECE(PC_FU).attr & B_PA_DEAD_SQ);
}

// The editor's new problem binds the standard pieces again.
TEST_F(Pieces, ResetStandardPieces) {
    stderr_of([] { ASSERT_EQ(define("F1=KN:歩"), 0); });
    ASSERT_FALSE(is_defined(PC_FU));
    reset_standard_pieces();
    EXPECT_TRUE(is_defined(PC_FU));
    EXPECT_TRUE(is_defined(PC_TO));
    std::vector<int> hand;
    for (const uint8_t* p = hand_pcs; *p != 0xff; ++p) hand.push_back(*p);
    EXPECT_EQ(hand, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}
