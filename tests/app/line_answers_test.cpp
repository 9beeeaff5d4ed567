// End to end: help, series and retro solution lists, and the remarks of the
// verification, on small problems whose answers were checked by hand or
// against a brute-force solver.
#include "support/answer_cases.h"

namespace {

const AnswerCase line_cases[] = {
    // A position that failed only through a repetition of the line above it
    // is no escape for other lines.
    {"SH#: every line through a position first met on a repeating line", "SH# 27RY57FU, 12GI14OU23FU +0 #4+1\n",
     {"/L1000"}, 0, {"13玉<14 24歩<23 23銀<12 14玉<13 16龍<27 まで 4+1手", "検出解数：9  全検完了"}, {}},
    {"Ser-#: likewise", "SER-# 33HI, 11OU12KI31GI +0 #4\n", {"/L1000"}, 0,
     {"23飛生<33 22飛生<23 42飛成<22 31龍<42 まで 3+1手"}, {}},
    // A child that never entered the in-sequence table takes no entry of an
    // ancestor out of it.
    {"Ser-=: no line repeats a position", "SER-= 41RY45TO +HI, 23OU +0 #3\n", {"/L1000"}, 0,
     {"検出解数：149  全検完了"}, {"14飛打 34飛<14 11龍<41"}},
    // A series must make all its moves: a failure with more moves left says
    // nothing of fewer.
    {"Ser-=: a line through a position that failed with more moves left", "SER-= 28KI36GI, 16OU +0 #4\n",
     {"/L1000"}, 0, {"38金<28 35銀<36 37金<38 26銀<35 まで 3+1手"}, {}},
    {"SHS=: likewise", "SHS= 14OU +KY, 16HI36KY46OU +HI #3+1\n", {"/L1000"}, 0,
     {"24王<14 26香打 25王<24 14飛打 まで 3+1手"}, {"不詰"}},
    // Width first, two defender moves in a row are taken back as such.
    {"SH# width first: the king's face and the line", "SH# 53RY55GI +KI, 33OU +0 #2+1\n", {"/EWFS"}, 0,
     {"32玉<33 41玉<32 42金打 まで 2+1手"}, {"32王"}},
    {"SH= width first", "SH= 43KI24KE, 31OU +0 #2+1\n", {"/EWFS"}, 0,
     {"22玉<31 11玉<22 32金<43 まで 2+1手", "21玉<31 11玉<21 32金<43 まで 2+1手"}, {"王"}},
    {"SH# width first: a transposed line and its branch", "SH# 46KE66HI72UM, 13GI32OU43KI +0 #3+1\n",
     {"/EWFS"}, 0, {"42金<43 41玉<32 51玉<41 61飛成<66 まで 3+1手", "途中分岐手順\n41玉<32 51玉<41 42金<43"},
     {"王"}},
    {"width first: an alternative order has its own 同", "SHS# 23OU24RY +FU, 11OU13KY21KE43KI +HI #2+1\n",
     {"/EWFS", "/L1000"}, 0, {"途中分岐手順\n33龍<24 99歩打 33金<43 まで 2+1手"}, {"99歩打 同金<43"}},
    // After the defender's retraction the defender moves.
    {"HR/H# /XO: no forward move by the side not to move", "HR/H# 13FU23KI, 11OU #-3+1\n", {"/XO", "/L1000"}, 0,
     {"金持<23 ／ 12金打 まで -1+1手", "検出解数：152  全検完了"}, {"まで -2+1手"}},
    // HS# under 打歩: the pawn the defender captures is dropped for the mate.
    {"HS# 打歩: a captured pawn mates", "協力自玉詰打歩!NMO 59OU95FU13GI, 81OU94GI57KI37KE77KE +0 #3\n", {"/L1000"}, 0,
     {"95銀<94 12銀成<13 58歩打 まで 3手"}, {"不詰"}},
    // A short mate is searched down to its shortest, and its line printed whole.
    {"Mini: the short mate's whole line", "最善詰ミニ 81UM51GI82HI83KY66KY97HI +KAFU2, 91KE61GI62KI73GI74OU75KE +KI3GIKE2KY2FU16 #9\n",
     {}, 0, {"5手の早詰を検出しました", "94飛<97 84歩打 63角打 同金<62 同馬<81 まで 5手", "余詰：3手目〔65角打〕以下"},
     {"まで 4手"}},
    // The cooks of a short mate are reported as those of a problem of its length.
    {"a short mate's cook", "最善詰 53GI96KA34KA +GI, 61GI51OU41GI +HI2KI4KE4KY4FU18 #5\n", {}, 0,
     {"3手の早詰を検出しました", "52角成<96 同銀<61 62銀打 まで 3手", "余詰：1手目〔52角成<34〕以下"}, {}},
    // Input as typed: a retro word alone, a full-width space after the rule.
    {"a retro word alone is the helpmate its title shows", "レトロ 13FU33KI, 11OU #-1+1\n", {}, 0,
     {"レトロ協力詰 -1+1手", "金持<33 ／ 12金打 まで -1+1手", "検出解数：3  全検完了"}, {"不詰"}},
    {"a full-width space ends the rule text", "協力詰　33KI +KI,　11OU +0 #1\n", {}, 0, {"22金打 まで 1手"},
     {"詰条件重複指定"}},
    // One remark per alternative move: the cook (or variation) says it all.
    {"a cook is no promotion choice as well", "最善詰 74KA64KE +HI, 81OU51GI +0 #5\n", {}, 0,
     {"余詰：1手目〔63角<74〕以下", "変化：2手目〔91玉<81〕以下"}, {"〕成生", "非限定："}},
};

}  // namespace

TEST(LineAnswers, HelpSeriesRetroAndRemarks) { expect_answers(line_cases, "lines"); }
