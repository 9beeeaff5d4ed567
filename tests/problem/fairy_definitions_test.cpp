// Fairy-piece definitions: the definition and move-text languages with their
// messages, promoted forms, chameleons, the environment section and the
// option-line print-back.
#include "support/piece_fixture.h"

using Definitions = PieceModel;

namespace {
// An item error takes two lines: the option head with its message, then the item indented by six
// spaces. Head "/EFP", message "駒数不備" and item "F1=KN#1a" give "zorp: /EFPオプションエラー：駒数不備...", a
// line break, six spaces and "F1=KN#1a". In the rows below, items numbered 1 come with the heads
// /EFP and /EPP, items numbered 2 with /EF2 and /EP2.
std::string ef_error(const char* head, const char* message, const char* item) {
    return std::string("zorp: ") + head + "オプションエラー：" + message + "...\n      " + item + "\n";
}
}  // namespace

// Each item with its result and exact message; setup items must succeed first.
TEST_F(Definitions, ItemsAndMessages) {
    // Item text must come back unchanged in the message. The rows with %d%s hold this down: an
    // item used as a printf format would not be echoed literally.
    struct Case {
        // Context that changes the outcome of the item: "F1=WA" is refused as 既指定 only because
        // "F1=KN" came first.
        std::vector<std::string> setup;
        const char* item;
        int result;
        const char* head;     // NULL: no message expected
        const char* message;
    } cases[] = {
        {{}, "F1=KN", 0, nullptr, nullptr},
        {{}, "F1=KN/NY", 0, nullptr, nullptr},
        {{}, "F1=KN`50%d%s`", 0, nullptr, nullptr},
        {{}, "F1=KN/NY@N", -1, "/EFP", "中立駒字不備"},
        {{}, "F1=KN/9X", -1, "/EFP", "駒字不備"},
        {{}, "F1=KN/ABCDE", -1, "/EFP", "駒字不備"},
        {{}, "F1=F*", -1, "/EFP", "移動ベクトル不明"},
        {{}, "F1=ZZ", -1, "/EFP", "移動ベクトル不明"},
        {{}, "F1=%d%s", -1, "/EFP", "対象駒不備"},
        {{}, "F1=ABCDE", -1, "/EFP", "対象駒不備"},
        {{}, "F1KN", -1, "/EFP", "定義文字列なし"},
        {{}, "F1=KN`abc", -1, "/EFP", "駒名称不備"},
        {{}, "F1=KN{+0+1", -1, "/EFP", "移動ベクトル不備"},
        {{}, "F1=KN#1a", -1, "/EFP", "駒数不備"},
        {{}, "F1=KN:騎騎", -1, "/EFP", "駒面不備"},
        {{}, "F1=KN:騎A", -1, "/EFP", "駒面不備"},  // three bytes: one square shows two
        {{}, "F1=KN@N:騎", -1, "/EFP", "中立駒面不備"},
        {{}, "F1=KN@RU", -1, "/EFP", "王属性・不滅属性排他"},
        {{}, "F1=KN@Z", -1, "/EFP", "駒属性不備"},
        {{}, "F1=P1", -1, "/EFP", "駒字不備"},
        {{"F1=KN"}, "F1=WA", -1, "/EFP", "既指定"},
        {{"F1=F*/XY{+0+1}"}, "F2=XY", -1, "/EF2", "駒字不備"},
        {{}, "F2=F1", -1, "/EF2", "駒字不備"},
        {{"F1=OR"}, "F2=OR", -1, "/EF2", "Orphanは１つだけ"},
        {{"F1=FR"}, "F2=FR", -1, "/EF2", "Friendは１つだけ"},
        {{"F1=IM"}, "F2=IM", -1, "/EF2", "Imitatorは１つだけ"},
        {{"F1=CX"}, "F2=CX", -1, "/EF2", "カメレオンは１つだけ"},
        {{"F1=NE"}, "F2=EH", -1, "/EF2", "Non-stop equihopperとEquihopperは排他"},
        {{}, "F1=F*{*11R|*01G}", -1, "/EFP", "移動ベクトル不備－走り・ホップ系混在"},
        {{}, "F1=F*{+1+1G|+0+1}", -1, "/EFP", "移動ベクトル不備－跳び＆跳々／ホップ系混在"},
        {{}, "F1=F*{+1+1S3|+0+1}", -1, "/EFP", "移動ベクトル不備－跳び・走り＆跳々混在"},
        {{}, "F1=F*{=SH|+0+1}", -1, "/EFP", "移動ベクトル不備－跳び・走り＆跳々混在"},
        {{}, "F1=F*{+1+2S}", -1, "/EFP", "移動ベクトル値不備－跳々"},
        {{}, "F1=F*{+1+2S9}", -1, "/EFP", "移動ベクトル値不備－跳々"},
        {{}, "F1=F*{+1+2R9}", -1, "/EFP", "移動ベクトル値不備－限定走り"},
        {{}, "F1=F*{+1+2G1}", -1, "/EFP", "移動ベクトル値不備－限定Ｇホップ"},
        {{}, "F1=F*{+1+2C9}", -1, "/EFP", "移動ベクトル値不備－限定蝗ホップ"},
        {{}, "F1=F*{+1+2P0}", -1, "/EFP", "移動ベクトル値不備－限定包ジャンプ"},
        {{}, "F1=F*{+1+2J1}", -1, "/EFP", "移動ベクトル値不備－限定ジャンプ"},
        {{}, "F1=F*{+1+2K9}", -1, "/EFP", "移動ベクトル値不備－カンガルーホップ"},
        {{}, "F1=F*{+0+0}", -1, "/EFP", "移動ベクトル不備"},
        {{}, "F1=F*{+9+1}", -1, "/EFP", "移動ベクトル値不備"},
        {{}, "F1=F*{1+1}", -1, "/EFP", "移動ベクトル値符号不備"},
        {{}, "F1=F*{+1+1X}", -1, "/EFP", "移動ベクトル種類不備－L/S/R/H/C/P/J/K以外"},
        {{}, "F1=F*{+1+1L2}", -1, "/EFP", "移動ベクトル種類不備－L/S/R/H/C/P/J/K以外"},
        {{}, "F1=F*{*1}", -1, "/EFP", "移動ベクトル形式不備"},
        {{}, "F1=F*{*00}", -1, "/EFP", "移動ベクトル不備"},
        {{}, "F1=F*{*12X}", -1, "/EFP", "移動ベクトル種類不備"},
        {{}, "F1=F*{=ZZZ}", -1, "/EFP", "移動ベクトル流用駒未登録"},
        {{}, "F1=F*{=CSS}", -1, "/EFP", "移動ベクトル不備－獅子系、Rose系、一部のホップ系不可"},
        {{}, "F1=F*{=RS}", -1, "/EFP", "移動ベクトル不備－獅子系、Rose系、一部のホップ系不可"},
        {{}, "F1=F*{+0+1|=SH}", -1, "/EFP", "移動ベクトル不備－跳び・跳々または跳々・走り混在"},
        {{}, "F1=F*{=DU}", -1, "/EFP", "移動ベクトル不備－不動駒不可"},
        {{}, "F1=F*{+0+1R2|=HI}", -1, "/EFP", "移動ベクトル不備－同ベクトル値で異有効距離"},
        {{}, "F1=F*{=WA|=HI}", -1, "/EFP", "移動ベクトル不備－跳び・走りで同ベクトル値"},
        {{}, "F1=F*{+0+1R2|+0+1R}", -1, "/EFP", "移動ベクトル不備－同ベクトル値で異なる有効距離"},
        {{}, "F1=F*{=HI|+0+1R2}", -1, "/EFP", "移動ベクトル不備－同ベクトル値で異なる有効距離"},
        {{}, "F1=F*{+0+1|+0+1R}", -1, "/EFP", "移動ベクトル不備－跳びと走りとで同じベクトル値"},
        {{}, "P1=KN", -1, "/EPP", "生駒未定義"},
        {{"F1=KN"}, "P1=WA", -1, "/EPP", "生駒未定義"},
        {{"F1=F*@P{+0+1}"}, "P1=F1", -1, "/EPP", "駒字不備"},
        {{"F1=KN@P"}, "P1=P*", -1, "/EPP", "移動ベクトル不明"},
        {{"F1=KN@P"}, "P1WA", -1, "/EPP", "定義文字列なし"},
        {{"F1=KN@P", "P1=WA:甲"}, "P1=FE", -1, "/EPP", "既指定"},
        {{"F2=KN@P", "F3=WA@P", "P3=P*{+0+1}"}, "P2=P3", -1, "/EP2", "駒字不備"},
        {{"F1=KN@P"}, "P1=WA", 0, nullptr, nullptr},
    };
    // Each row starts from rebuilt piece state. Without the three calls F1 would still be bound
    // from the row before, and the next definition of F1 would end in 既指定.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        init_phase_template();
        init_pieces();
        build_fairy_texts();
        std::string setup_err = stderr_of([&] {
            // ASSERT_EQ inside a lambda leaves only the lambda, so the test itself goes on to the
            // check of the captured text.
            for (auto& s : c.setup) ASSERT_EQ(define(s), 0) << s;
        });
        ASSERT_EQ(setup_err, "");
        int result = 0;
        // stderr_of hands back the captured text, so the return value of define has to leave the
        // lambda through a reference.
        std::string err = stderr_of([&] { result = define(c.item); });
        EXPECT_EQ(result, c.result);
        // The whole of stderr is compared, so a second message fails the row as much as a wrong
        // one, and a row with a null head demands silence.
        EXPECT_EQ(err, c.head ? ef_error(c.head, c.message, c.item) : "");
    }
}

TEST_F(Definitions, CopyOfACataloguePiece) {
    ASSERT_EQ(define("F1=KN"), 0);
    EXPECT_EQ(PIECE(PC_F1).fp_id, FP_F1);
    EXPECT_EQ(fp_info[FP_F1].origin_id, 25);
    EXPECT_TRUE(fp_info[FP_F1].attr & B_PA_COPIED);
    EXPECT_STREQ(fp_info[FP_F1].alias[0], "騎");
    EXPECT_STREQ(fp_info[FP_F1].alias[1], "KN");
    EXPECT_STREQ(PIECE(PC_F1).name, "Knight［(1,2)-Leaper］");
    const char* text = "騎";
    // The face has to lead to the bound code F1, although F1 took that face over from the
    // catalogue piece.
    EXPECT_EQ(parse_piece_name(text), PC_F1);
    EXPECT_EQ(hi_leap_tbl[PC_F1][40], hi_leap_tbl[PC_F1][40]);
    // A square is 9 * file + rank, both counted from 0, so 40 is file 4, rank 4. The knight's
    // jumps from there end on files and ranks 2 to 6, and all eight stay on the board.
    EXPECT_EQ(squares(hi_leap_tbl[PC_F1][40]).size(), 8u);
}

// A star expands a vector into its sign changes and swaps: *12 gives eight vectors, *11 and *01
// four each. Signed vectors stand for themselves, =KN borrows the vectors of another piece, and
// both | and a comma separate entries. A trailing letter picks the kind of movement and a digit
// after it becomes the third component, as in +1+2S3, which is stored as (1,2,3).
TEST_F(Definitions, MoveTexts) {
    struct {
        const char* item;
        // Vectors appear as (dx,dy,n) in stored order, so the order is part of the expectation. A
        // vector written twice is kept once: {+0+1|=FE|+0+1} ends with a single (0,1,0) after the
        // four diagonal ones.
        const char* hi_leaps;
        const char* hi_rides;
        // Compared for equality, so a surplus kind bit fails the row too. +1+6, for instance,
        // carries B_MK_LONG_LEAP on top of B_MK_LEAP.
        uint32_t mk;
    } cases[] = {
        {"F1=F*{*12}", "(-2,-1,0) (-2,1,0) (-1,-2,0) (-1,2,0) (1,-2,0) (1,2,0) (2,-1,0) (2,1,0)", "", B_MK_LEAP},
        {"F1=F*{*11R|*01}", "(-1,0,0) (0,-1,0) (0,1,0) (1,0,0)", "(-1,-1,0) (-1,1,0) (1,-1,0) (1,1,0)",
         B_MK_LEAP | B_MK_RIDE},
        {"F1=F*{+1+2S3}", "(1,2,3)", "", B_MK_STEP},
        {"F1=F*{+0+1,+0-1L}", "(0,1,0) (0,-1,0)", "", B_MK_LEAP},
        {"F1=F*{+1+6}", "(1,6,0)", "", B_MK_LEAP | B_MK_LONG_LEAP},
        {"F1=F*{*02G3}", "", "(-2,0,3) (0,-2,3) (0,2,3) (2,0,3)", B_MK_GRASSHOPPER},
        {"F1=F*{=KN|+0+1R}", "(-2,-1,8) (-2,1,8) (-1,2,8) (1,2,8) (2,1,8) (2,-1,8) (1,-2,8) (-1,-2,8)", "(0,1,0)", B_MK_LEAP | B_MK_RIDE},
        {"F1=F*{+0+1|=FE|+0+1}", "(-1,-1,0) (-1,1,0) (1,-1,0) (1,1,0) (0,1,0)", "", B_MK_LEAP},
        {"F1=ZE{+0+1}", "(0,1,0)", "", B_MK_LEAP},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.item);
        init_pieces();
        build_fairy_texts();
        std::string err = stderr_of([&] { ASSERT_EQ(define(c.item), 0); });
        EXPECT_EQ(err, "");
        EXPECT_EQ(vector_text(fp_info[FP_F1].hi_leaps), c.hi_leaps);
        EXPECT_EQ(vector_text(fp_info[FP_F1].hi_rides), c.hi_rides);
        EXPECT_EQ(PIECE(PC_F1).mk, c.mk);
    }
    // These checks look at the piece left bound by the last row, F1=ZE{+0+1}, which therefore has
    // to stay last.
    EXPECT_TRUE(PIECE(PC_F1).attr & B_PA_ZERO);
    // The null move is not in the vector list, which holds only (0,1,0). The table gets the
    // piece's own square 40 as an extra target behind 41.
    EXPECT_EQ(squares(hi_leap_tbl[PC_F1][40]), (std::vector<int>{41, 40}));
    // The text between the braces is kept under the number of the piece, so F1 is found at index
    // 1, not 0.
    EXPECT_STREQ(fairy_move_texts[1], "+0+1");
}

// A move text longer than 128 bytes is kept and printed back whole.
TEST_F(Definitions, LongMoveTextIsKeptWhole) {
    // The loops give 5 * 5 - 1 = 24 vectors of six characters, such as "-2-2R2". With 23 commas
    // between them the text is 24 * 6 + 23 = 167 bytes long, well beyond 128.
    std::string moves;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (dx || dy)
                moves += std::string(moves.empty() ? "" : ",") + (dx < 0 ? "-" : "+") + std::to_string(abs(dx)) +
                         (dy < 0 ? "-" : "+") + std::to_string(abs(dy)) + "R2";
    ASSERT_GT(moves.size(), 128u);
    ASSERT_EQ(define("F1=F*:甲{" + moves + "}"), 0);
    EXPECT_EQ(fairy_move_texts[1], moves);
    // Vectors on one line, such as (1,1) and (2,2), remain separate entries, so none of the 24 is
    // merged away.
    EXPECT_EQ(vectors(fp_info[FP_F1].hi_rides).size(), 24u);
    char printed[512];
    format_fairy_option(printed, sizeof printed, 1);
    EXPECT_NE(std::string(printed).find("{" + moves + "}"), std::string::npos);
}

// The yo lists hold the hi vectors with both signs turned and the limit kept: +0-1R3 becomes
// (0,1,3) and +2-1 becomes (-2,1,0).
TEST_F(Definitions, DefenderListsAndSymmetry) {
    ASSERT_EQ(define("F1=F*{+0-1R}"), 0);
    EXPECT_EQ(vector_text(fp_info[FP_F1].yo_rides), "(0,1,0)");
    // Different lists for the two sides do not set the mark. F1 moves along dy only and so looks
    // the same in a left-right mirror. F2 below has (1,1) and (2,-1) without their counterparts
    // (-1,1) and (-2,-1), and is marked.
    EXPECT_FALSE(PIECE(PC_F1).attr & B_PA_ASYMMETRIC);
    ASSERT_EQ(define("F2=F*{+0-1R3|+1+1R|+2-1}"), 0);
    EXPECT_EQ(vector_text(fp_info[FP_F1 + 1].yo_rides), "(0,1,3) (-1,-1,0)");
    EXPECT_EQ(vector_text(fp_info[FP_F1 + 1].yo_leaps), "(-2,1,0)");
    EXPECT_TRUE(PIECE(PC_F2).attr & B_PA_ASYMMETRIC);
    ASSERT_EQ(define("F3=F*{*12|*11R}"), 0);
    // This compares pointers, not contents: when turning the signs yields the same set of vectors,
    // both sides use one list.
    EXPECT_EQ(fp_info[FP_F1 + 2].yo_leaps, fp_info[FP_F1 + 2].hi_leaps);
    EXPECT_EQ(fp_info[FP_F1 + 2].yo_rides, fp_info[FP_F1 + 2].hi_rides);
    EXPECT_FALSE(PIECE(PC_F3).attr & B_PA_ASYMMETRIC);
    // A copied asymmetric piece keeps its mark.
    ASSERT_EQ(define("F4=TLU"), 0);
    EXPECT_TRUE(PIECE(PC_F4).attr & B_PA_ASYMMETRIC);
}

// A single @ adds to the attributes the base piece brings along, while @@ replaces them: KN@U can
// still be held in hand, HI@@ no longer can. Royal takes the hand attribute away unless H is given
// explicitly, as the first two rows show. Blanks and the characters X and . in the list are
// accepted.
TEST_F(Definitions, Attributes) {
    struct {
        const char* item;
        // Bits that must be present and bits that must be absent. A bit named in neither mask is
        // not checked.
        uint32_t set, clear;
    } cases[] = {
        {"F1=KN@@HR", B_PA_ROYAL | B_PA_HAND, 0},
        {"F1=KN@R", B_PA_ROYAL, B_PA_HAND},
        {"F1=HI@@", 0, B_PA_HAND | B_PA_PROMOTABLE | B_PA_PROMO_PENDING},
        {"F1=HI", B_PA_HAND | B_PA_PROMO_PENDING, B_PA_PROMOTABLE},
        {"F1=KN@U", B_PA_INDESTRUCTIBLE | B_PA_HAND, 0},
        {"F1=KN@ X . ", B_PA_HAND, B_PA_ROYAL},
        {"F1=OU", B_PA_ROYAL, B_PA_HAND},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.item);
        init_phase_template();
        init_pieces();
        build_fairy_texts();
        stderr_of([&] { ASSERT_EQ(define(c.item), 0); });
        EXPECT_EQ(PIECE(PC_F1).attr & c.set, c.set);
        EXPECT_EQ(PIECE(PC_F1).attr & c.clear, 0u);
    }
    // The king copy answers to both king faces and codes.
    EXPECT_STREQ(fp_info[FP_F1].alias[0], "玉");
    // Names are stored in pairs, face before code: 玉 and OU at 0 and 1, 王 and GY at 2 and 3. The
    // piece is the one from the last row, F1=OU.
    EXPECT_STREQ(fp_info[FP_F1].alias[1], "OU");
    EXPECT_STREQ(fp_info[FP_F1].alias[2], "王");
    EXPECT_STREQ(fp_info[FP_F1].alias[3], "GY");
}

TEST_F(Definitions, NamesFacesCodesAndCounts) {
    // The marker in front of a part says what it is: / the code, : the face, # the count, while
    // backquotes enclose the name.
    ASSERT_EQ(define("F1=KN/XY:甲`My Knight 100%`#3"), 0);
    EXPECT_STREQ(PIECE(PC_F1).name, "My Knight 100%");
    EXPECT_STREQ(fp_info[FP_F1].alias[1], "XY");
    EXPECT_STREQ(pc_text[PC_F1], "甲");
    EXPECT_EQ(pc_max_count[PC_F1], 3);
    // The count goes to two places, the limit of the code and the stock that the phase template
    // holds in yo's hand. The two have to agree.
    EXPECT_EQ(phase_template.yo_hand[PC_F1], 3);
    // Parts in any order; the name may hold marker characters.
    ASSERT_EQ(define("F2=WA#2:乙`a/b:c@d{e}`/QQ"), 0);
    EXPECT_STREQ(PIECE(PC_F2).name, "a/b:c@d{e}");
    EXPECT_STREQ(fp_info[FP_F1 + 1].alias[1], "QQ");
    EXPECT_STREQ(pc_text[PC_F2], "乙");
    // A neutral piece: "中立" before the name, N before code and face.
    ASSERT_EQ(define("F3=NFE"), 0);
    EXPECT_STREQ(PIECE(PC_F3).name, "中立Fers［(1,1)-Leaper］");
    EXPECT_STREQ(fp_info[FP_F1 + 2].alias[1], "NFE");
    EXPECT_STREQ(fp_info[FP_F1 + 2].alias[0], "n賢");
    EXPECT_TRUE(PIECE(PC_F3).attr & B_PA_NEUTRAL);
    // The base may also be named by its face with N in front. The result is the same as with a
    // code: NWA as code, and a small n before the face.
    ASSERT_EQ(define("F6=N臣"), 0);
    EXPECT_STREQ(fp_info[FP_F1 + 5].alias[1], "NWA");
    EXPECT_STREQ(fp_info[FP_F1 + 5].alias[0], "n臣");
    // The Pao family shares its face: each copy takes a free one.
    ASSERT_EQ(define("F4=PA"), 0);
    // VA comes second and finds 包 taken by F4, so it gets 砲. The order of these two definitions
    // decides which face each one has.
    ASSERT_EQ(define("F5=VA"), 0);
    EXPECT_STREQ(pc_text[PC_F4], "包");
    EXPECT_STREQ(pc_text[PC_F5], "砲");
}

// After removal the entry must carry its own code and face again, not those of the knight.
// Otherwise F8 could not serve as its own base in F8=F8{+0+1}.
TEST_F(Definitions, RemovedPieceAnswersToItsOwnNames) {
    ASSERT_EQ(define("F8=KN"), 0);
    undefine_fairy_piece(8);
    undefine_promoted_fairy(8);
    EXPECT_FALSE(is_defined(PC_F8));
    EXPECT_EQ(find_fp_alias("F8"), FP_F1 + 7);
    EXPECT_EQ(find_fp_alias("捌"), FP_F1 + 7);
    // An empty list is the shared no_vectors, not a null pointer, so code that walks the list
    // needs no special case.
    EXPECT_EQ(fp_info[FP_F1 + 7].hi_leaps, no_vectors);
    EXPECT_EQ(define("F8=F8{+0+1}"), 0);
    EXPECT_STREQ(pc_text[PC_F8], "捌");
}

// Defining a promotable piece leaves it pending. complete_promoted_fairies then binds the promoted
// form from the catalogue and turns the pending mark into the promotable one. A definition line is
// thus usable only after this second step.
TEST_F(Definitions, PromotedForms) {
    ASSERT_EQ(define("F1=CSZ"), 0);
    EXPECT_TRUE(PIECE(PC_F1).attr & B_PA_PROMO_PENDING);
    ASSERT_EQ(complete_promoted_fairies(), 0);
    EXPECT_TRUE(is_defined(PC_P1));
    EXPECT_EQ(fp_info[PIECE(PC_P1).fp_id].origin_id, 102);
    EXPECT_EQ(PIECE(PC_P1).attr & (B_PA_ROYAL | B_PA_PROMOTED | B_PA_HAND), B_PA_ROYAL | B_PA_PROMOTED | B_PA_HAND);
    // The comparison covers both halves at once: promotable has to be set and pending has to be
    // gone.
    EXPECT_EQ(PIECE(PC_F1).attr & (B_PA_PROMOTABLE | B_PA_PROMO_PENDING), B_PA_PROMOTABLE);
    EXPECT_EQ(squares(hi_leap_tbl[PC_P1][40]).size(), 8u);
    // Nothing left to do on the next line.
    ASSERT_EQ(complete_promoted_fairies(), 0);

    // A promoted form removed on its own is needed again.
    undefine_promoted_fairy(1);
    // Taking away P1 puts F1 back into the pending state, which is what makes the next completion
    // build P1 anew.
    EXPECT_TRUE(PIECE(PC_F1).attr & B_PA_PROMO_PENDING);
    ASSERT_EQ(complete_promoted_fairies(), 0);
    EXPECT_TRUE(is_defined(PC_P1));

    // Without a catalogue promotion the promoted form must be given.
    ASSERT_EQ(define("F2=F*@P{+0+1}"), 0);
    int result = 0;
    std::string err = stderr_of([&] { result = complete_promoted_fairies(); });
    EXPECT_EQ(result, -1);
    // The message comes from the completion step, so it names the option but quotes no item,
    // unlike the errors of define.
    EXPECT_EQ(err, "zorp: /EF2オプションエラー：成駒未指定...\n");
    // The failed completion leaves F2 bound, so supplying P2 afterwards is enough. P2 gives no
    // code of its own and keeps "P2".
    ASSERT_EQ(define("P2=P*:乙{*01}"), 0);
    EXPECT_EQ(complete_promoted_fairies(), 0);
    EXPECT_STREQ(fp_info[FP_P1 + 1].alias[1], "P2");
}

// A neutral promotable piece whose promotion has a three-letter code.
TEST_F(Definitions, NeutralThreeLetterPromotion) {
    ASSERT_EQ(define("F1=CSZ@N"), 0);
    // The N in front makes a three-letter code four characters long, and five bytes with the
    // terminator. The code storage must have room for that, for the promoted form as well.
    EXPECT_STREQ(fp_info[FP_F1].alias[1], "NCSZ");
    ASSERT_EQ(complete_promoted_fairies(), 0);
    ASSERT_TRUE(is_defined(PC_P1));
    EXPECT_STREQ(fp_info[FP_P1].alias[1], "NPTS");
    EXPECT_TRUE(PIECE(PC_P1).attr & B_PA_NEUTRAL);
    const char* text = "NPTS";
    EXPECT_EQ(parse_piece_name(text), PC_P1);
}

namespace {
// A piece's state copied into strings. It has to outlive init_pieces, which rebuilds the entries
// the pointers lead to, so nothing here may refer back to them.
struct Snapshot {
    uint32_t attr;
    std::string name, face, code, hi_leaps, hi_rides, yo_leaps, yo_rides, moves;
};
// The code selects the tables and n the move text, so both have to name the same piece: PC_P1 goes
// with n = 1 and promoted = true.
Snapshot snapshot(int code, int n, bool promoted) {
    const FP_INFO& r = fp_info[PIECE(code).fp_id];
    auto vt = [](const VECTOR* v) {
        std::string s;
        // A vector list ends at the entry with dx and dy both 0. This is also why {+0+0} cannot be
        // an ordinary vector and is refused.
        for (; v->dx || v->dy; ++v) s += std::to_string(v->dx) + "," + std::to_string(v->dy) + "," + std::to_string(v->n) + " ";
        return s;
    };
    // The two masked bits may differ between a piece and its reread form without making them
    // different pieces, so they stay out of the comparison.
    return {PIECE(code).attr & ~(B_PA_DOLLAR | B_PA_COPIED),
            PIECE(code).name,
            r.alias[0],
            r.alias[1],
            vt(r.hi_leaps),
            vt(r.hi_rides),
            vt(r.yo_leaps),
            vt(r.yo_rides),
            promoted ? promoted_move_texts[n] : fairy_move_texts[n]};
}
bool operator==(const Snapshot& a, const Snapshot& b) {
    return a.attr == b.attr && a.name == b.name && a.face == b.face && a.code == b.code && a.hi_leaps == b.hi_leaps &&
           a.hi_rides == b.hi_rides && a.yo_leaps == b.yo_leaps && a.yo_rides == b.yo_rides && a.moves == b.moves;
}
// Lets a failed comparison print readable text. The yo lists are compared but not printed, so two
// snapshots may look alike here and still differ.
std::ostream& operator<<(std::ostream& o, const Snapshot& s) {
    return o << std::hex << s.attr << std::dec << " [" << s.name << "] " << s.face << " " << s.code << " {" << s.moves
             << "} " << s.hi_leaps << "/" << s.hi_rides;
}
}  // namespace

// What the print-back writes reads back to the same piece.
TEST_F(Definitions, PrintBackReadsBack) {
    struct {
        std::vector<std::string> items;
        const char* printed;
    } cases[] = {
        {{"F1=KN"}, "/EF1=KN@@H"},
        {{"F1=KN/KX"}, "/EF1=KN/KX@@H"},
        {{"F1=KN@@"}, "/EF1=KN@@"},
        {{"F1=F*/XY:甲`Test 50%`{*12|+0-1R}"}, "/EF1=XY@@H:甲`Test 50%`{*12|+0-1R}"},
        {{"F1=WA@@HU:乙"}, "/EF1=WA@@HU:乙"},
        {{"F1=KN@N"}, "/EF1=NKN@@HN:n騎`中立Knight［(1,2)-Leaper］`"},
        {{"F1=CSZ"}, "/EF1=CSZ@@HP\n/EP1=PTS@@HR"},
        {{"F1=CSZ@N"}, "/EF1=NCSZ@@HPN:n酔`中立酔象（中将棋）`\n/EP1=NPTS@@HRN:n太`中立太子（中将棋、酔象の成駒）`"},
        {{"F1=F*@P:丙{+0-1}", "P1=P*:丁{*01}"}, "/EF1=F1@@HP:丙`フェアリー駒１`{+0-1}\n/EP1=P1@@H:丁`フェアリー成駒１`{*01}"},
        {{"F1=OU"}, "/EF1=OU@@R"},
        {{"F1=王"}, "/EF1=GY@@R:王"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.items[0]);
        init_phase_template();
        init_pieces();
        build_fairy_texts();
        stderr_of([&] {
            for (auto& i : c.items) ASSERT_EQ(define(i), 0) << i;
            // The promoted form has to be bound before printing, since it makes up the second line
            // of the output.
            ASSERT_EQ(complete_promoted_fairies(), 0);
        });
        char printed[512];
        format_fairy_option(printed, sizeof printed, 1);
        EXPECT_STREQ(printed, c.printed);
        // Both snapshots are taken before the state is wiped, as they are the reference for what
        // is read back.
        Snapshot f = snapshot(PC_F1, 1, false);
        bool has_p = is_defined(PC_P1);
        Snapshot p = has_p ? snapshot(PC_P1, 1, true) : Snapshot{};

        // Everything is rebuilt, so the second piece can come only from the printed text.
        init_phase_template();
        init_pieces();
        build_fairy_texts();
        std::string text = printed;
        size_t nl = text.find('\n');
        // Cuts "/E" off the front: "/EF1=KN@@H" becomes "F1=KN@@H". With a second line the length
        // is nl - 2, which stops just before the line break.
        std::string first = text.substr(2, nl == std::string::npos ? std::string::npos : nl - 2);
        stderr_of([&] {
            ASSERT_EQ(define(first), 0) << first;
            if (nl != std::string::npos) {
                // nl + 3 skips the line break and the second "/E", leaving "P1=...".
                ASSERT_EQ(define(text.substr(nl + 3)), 0);
            }
            ASSERT_EQ(complete_promoted_fairies(), 0);
        });
        EXPECT_EQ(snapshot(PC_F1, 1, false), f);
        if (has_p) {
            EXPECT_EQ(snapshot(PC_P1, 1, true), p);
        }
    }
}

TEST_F(Definitions, PrintBackOfUnboundAndCounts) {
    char printed[256];
    format_fairy_option(printed, sizeof printed, 3);
    // A number without a piece prints the bare option, which is no definition and leaves nothing
    // to read back.
    EXPECT_STREQ(printed, "/E");
    ASSERT_EQ(define("F3=KN"), 0);
    // The printed count follows all_pc_count, so it appears although the definition itself gave
    // none.
    all_pc_count[PC_F3] = 2;
    format_fairy_option(printed, sizeof printed, 3);
    EXPECT_STREQ(printed, "/EF3=KN@@H#2");
    // Eight bytes hold seven characters and the terminator, so the text is cut after "/EF3=KN" and
    // still ends properly.
    format_fairy_option(printed, 8, 3);
    EXPECT_STREQ(printed, "/EF3=KN");
}

// CX1{=KN>FU} moves like KN and then turns into the member that moves like FU. The links follow
// from these names and the last member has to lead back to the first: CX1 to CX2, CX2 to CX1.
TEST_F(Definitions, ChameleonRing) {
    ASSERT_EQ(define("F1=CX"), 0);
    EXPECT_EQ(chameleon_pc, PC_F1);
    std::string err = stderr_of([] { EXPECT_EQ(define_chameleons("CX1{=KN>FU},CX2{=FU>KN}", "CX1{=KN>FU},CX2{=FU>KN}"), 0); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(chameleon_member_count, 2);
    EXPECT_EQ(PIECE(PC_CX1).next_pc, PC_CX2);
    EXPECT_EQ(PIECE(PC_CX2).next_pc, PC_CX1);
    EXPECT_STREQ(pc_text[PC_CX1], "騎");
    EXPECT_STREQ(pc_text[PC_CX2], "日");  // 歩 would clash with the pawn
    EXPECT_STREQ(PIECE(PC_F1).name, "カメレオン 騎>日{=歩兵}>");
    EXPECT_EQ(squares(hi_leap_tbl[PC_CX1][40]).size(), 8u);
    EXPECT_EQ(squares(hi_leap_tbl[PC_CX2][40]), std::vector<int>{39});
    char printed[256];
    format_chameleon_option(printed, sizeof printed);
    EXPECT_STREQ(printed, "/ECX=CX1:騎{=騎>歩},CX2:日{=歩>騎}");
    // The ring is already complete at the chameleon codes, so linking again succeeds without work.
    EXPECT_EQ(relink_chameleons(), 0);

    err = stderr_of([] { EXPECT_EQ(define_chameleons("CX3{=KI>GI}", "CX3{=KI>GI}"), -1); });
    EXPECT_EQ(err, ef_error("/ECX", "カメレオン盤駒二重指定", "CX3{=KI>GI}"));

    undefine_chameleons();
    EXPECT_FALSE(is_defined(PC_CX1));
    EXPECT_EQ(chameleon_member_count, 0);
    // The printed line reads back.
    ASSERT_EQ(define_chameleons(printed + 5, printed + 5), 0);
    EXPECT_EQ(PIECE(PC_CX2).next_pc, PC_CX1);
}

// The ring has to match at each joint. In CX1{=KN>FU},CX2{=FU>GI} the last member leads to GI but
// the first moves like KN. In CX1{=KN>FU},CX2{=GI>KN} the first leads to FU but the second moves
// like GI.
TEST_F(Definitions, ChameleonMessages) {
    struct {
        bool representative;
        const char* value;
        const char* message;
    } cases[] = {
        {false, "CX1{=KN>FU},CX2{=FU>KN}", "代表カメレオン駒未指定"},
        {true, "CX1{=KN>FU},CX2{=FU>GI}", "カメレオン駒変身順異常"},
        {true, "CX1{=KN>FU},CX2{=GI>KN}", "カメレオン駒変身順異常"},
        {true, "CX1{=KN>FU},CX2{=FU>KN},CX3{=GI>KI},CX4{=KI>GI},CX1{=HI>KA}", "カメレオン盤駒4種超え"},
        {true, "CX5{=KN>FU}", "カメレオン駒駒指定不備"},
        {true, "CY1{=KN>FU}", "カメレオン駒駒指定不備"},
        {true, "CX1=KN>FU", "カメレオン駒指定不備"},
        {true, "CX1{KN>FU}", "カメレオン駒変身情報不備"},
        {true, "CX1{=KN}", "カメレオン駒変身情報不備"},
        {true, "CX1{=ZZ>FU}", "カメレオン駒指定不備"},
        {true, "CX1{=CSS>FU}", "移動ベクトル不備－獅子系、Rose系、一部のホップ系不可"},
        {true, "CX1{=KN>FU},CX1{=FU>KN}", "カメレオン盤駒二重指定"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        init_phase_template();
        init_pieces();
        build_fairy_texts();
        if (c.representative) {
            ASSERT_EQ(define("F1=CX"), 0);
        }
        int result = 0;
        std::string err = stderr_of([&] { result = define_chameleons(c.value, c.value); });
        EXPECT_EQ(result, -1);
        // The message quotes the complete list, not just the member at fault.
        EXPECT_EQ(err, ef_error("/ECX", c.message, c.value));
    }
}

// Members defined as fairy pieces move to the chameleon codes in ring order.
TEST_F(Definitions, RelinkMembersDefinedAsFairyPieces) {
    ASSERT_EQ(define("F1=CX"), 0);
    ASSERT_EQ(define("F2=CX1{=KN>FU}"), 0);
    ASSERT_EQ(define("F3=CX2{=FU>KN}"), 0);
    // The link between the members exists as soon as both are defined, still between F2 and F3.
    // Relinking has to carry it over to the new codes.
    EXPECT_EQ(PIECE(PC_F2).next_pc, PC_F3);
    EXPECT_EQ(relink_chameleons(), 0);
    EXPECT_FALSE(is_defined(PC_F2));
    EXPECT_FALSE(is_defined(PC_F3));
    ASSERT_TRUE(is_defined(PC_CX1));
    ASSERT_TRUE(is_defined(PC_CX2));
    EXPECT_EQ(PIECE(PC_CX1).next_pc, PC_CX2);
    EXPECT_EQ(PIECE(PC_CX2).next_pc, PC_CX1);
    EXPECT_EQ(squares(hi_leap_tbl[PC_CX1][40]).size(), 8u);
    EXPECT_STREQ(pc_text[PC_CX1], "口");
    // The table of the abandoned code has to be emptied as well: the list starts with its
    // terminator 0xff.
    EXPECT_EQ(hi_leap_tbl[PC_F2][40][0], 0xff);
    EXPECT_EQ(relink_chameleons(), 0);  // nothing left to do

    init_pieces();
    build_fairy_texts();
    ASSERT_EQ(define("F1=CX"), 0);
    ASSERT_EQ(define("F2=CX1{=KN>FU}"), 0);
    // CX2 leads to GI while CX1 moves like KN, so the ring does not close. The definition itself
    // is accepted and only relinking reports it.
    ASSERT_EQ(define("F3=CX2{=FU>GI}"), 0);
    int result = 0;
    std::string err = stderr_of([&] { result = relink_chameleons(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "zorp: カメレオン駒変身順異常...\n");
}

TEST_F(Definitions, EnvironmentSection) {
    std::string long_moves;
    // Makes 17 vectors of five characters, 85 bytes, which with the long name push the line beyond
    // 128. The comma after the last vector has to be tolerated.
    for (int dx = -8; dx <= 8; ++dx) long_moves += (dx < 0 ? "-" : "+") + std::to_string(dx < 0 ? -dx : dx) + "+7,";
    std::string long_line = "XD:戊`A long name for a piece from the environment file`{" + long_moves + "}#5";
    ASSERT_GT(long_line.size(), 128u);
    // Comments and blank lines are skipped, a line may end in CR LF, and the next section header
    // ends the reading, so XE is not defined.
    std::string text = "# comment\nXA:甲{+0+1}\n\nXB{+0+1}\nXC:丙\nKN:丁{+0+1}\n" + long_line +
                       "\r\n[SYS_VAR]\nXE:己{+0+1}\n";
    FILE* f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    int result = 0;
    std::string err = stderr_of([&] { result = read_env_fairy_section(f); });
    fclose(f);
    // One bad line makes the result -1, but reading goes on: XD stands after three refused lines
    // and is still stored.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "zorp: 拡張フェアリー駒定義エラー：駒面なし...\n      XB{+0+1}\n"
                   "zorp: 拡張フェアリー駒定義エラー：移動ベクトルなし...\n      XC:丙\n"
                   "zorp: 拡張フェアリー駒定義済...\n      KN:丁{+0+1}\n"
                   "\n");
    EXPECT_STREQ(fp_info[FP_D1].alias[1], "XA");
    EXPECT_STREQ(fp_info[FP_D1].alias[0], "甲");
    // Refused lines use up an entry too. XA is at 0, XB, XC and KN account for 1 to 3, so XD lands
    // at 4.
    EXPECT_STREQ(fp_info[FP_D1 + 4].alias[1], "XD");
    EXPECT_STREQ(fp_info[FP_D1 + 4].name, "A long name for a piece from the environment file");
    EXPECT_EQ(fp_info[FP_D1 + 4].max_count, 5);
    // FP_COUNT is the answer for a name that is not found.
    EXPECT_EQ(find_fp_alias("XE"), FP_COUNT);

    ASSERT_EQ(define("F1=XA"), 0);
    EXPECT_EQ(vector_text(fp_info[FP_F1].hi_leaps), "(0,1,0)");
    EXPECT_STREQ(pc_text[PC_F1], "甲");
    ASSERT_EQ(define("F2=XD"), 0);
    EXPECT_EQ(vectors(fp_info[FP_F1 + 1].hi_leaps).size(), 17u);
}

TEST_F(Definitions, RemovalClearsTheBinding) {
    ASSERT_EQ(define("F1=OR:甲"), 0);
    EXPECT_EQ(orphan_pc, PC_F1);
    undefine_fairy_piece(1);
    EXPECT_EQ(orphan_pc, 0xff);
    EXPECT_EQ(pc_text[PC_F1], nullptr);
    EXPECT_EQ(pc_max_count[PC_F1], 0);
    for (const uint8_t* p = hand_pcs; *p != 0xff; ++p) EXPECT_NE(*p, PC_F1);
    ASSERT_EQ(define("F2=GH"), 0);
    ASSERT_EQ(define("F3=KN"), 0);
    undefine_fairy_piece(2);
    // The kinds in use are worked out from the pieces that remain. With the grasshopper F2 gone
    // only the leaping of F3 is left.
    EXPECT_EQ(fairy_kinds_used, B_MK_LEAP);
    EXPECT_EQ(define("F2=OR"), 0);  // a new Orphan may be defined again
}

// In the editor and the batch parent no tables are built.
TEST_F(Definitions, NoTablesOutsideTheSolvingRun) {
    run_phase = 9;
    ASSERT_EQ(define("F1=KN"), 0);
    EXPECT_EQ(hi_leap_tbl[PC_F1][40][0], 0xff);
    // run_phase is global, so it is put back for the tests that follow.
    run_phase = 0;
}
