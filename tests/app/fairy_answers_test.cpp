// End to end: small problems under fairy conditions and pieces whose answers
// were worked out by hand from the rules.
#include "support/answer_cases.h"

namespace {

const AnswerCase fairy_cases[] = {
    // Messigny: an exchange is with the other side's like piece only.
    {"Messigny: no exchange of the defender's two bishops", "H#!MS 51HI19KY33KI +KE, 11OU12KA21KA +0 #2\n", {}, 0,
     {"不詰\n", "検出解数：0  全検完了"}, {"12角/21角"}},
    {"Messigny: the stalemates of plain H=", "H=!MS 51HI19KY33KI +KE, 11OU12KA21KA +0 #1\n", {"/L1000"}, 0,
     {"99桂打 まで 1手", "検出解数：74  全検完了"}, {"不詰"}},
    {"Messigny: the defender's golds do not exchange", "MESSIGNY協力詰 13KI32GI +KE, 11OU97KI87KI +0 #2\n",
     {"/L1000"}, 0, {"98金<97 23桂打 まで 2手", "検出解数：8  全検完了"}, {"87金/97金", "97金/87金"}},
    // Madrasi: a drop that paralyses a leaping checker answers the check.
    {"Madrasi helpmate: 31桂打 paralyses the knight", "マドラシ協力詰 13KI32GI +KE, 11OU +KE #1\n", {}, 0,
     {"不詰\n"}, {"23桂打 まで"}},
    {"Madrasi direct mate: likewise", "マドラシ最善詰 13KI32GI +KE, 11OU +KE #1\n", {}, 0, {"不詰\n"},
     {"23桂打 まで"}},
    {"Madrasi with 非王手可: the defender drops out of check", "H#!NMO!MD 33KI99HI +KY, 11OU +FU #3\n",
     {"/L100000"}, 0, {"92飛成<99 98歩打 22金<33 まで 3手", "検出解数：3085  全検完了"}, {}},
    // Orphans and Friends pass borrowed powers on to each other.
    {"a Friend borrows silver from an Orphan", "/EF1=FR,F2=OR\n協力詰 13KI32FR43OR +KE, 11OU54GI +0 #1\n", {},
     0, {"23桂打 まで 1手"}, {"不詰"}},
    {"an Orphan takes gold power from a Friend", "/EF1=FR,F2=OR\n協力詰 13FU32FR42KI +KE, 11OU22OR +0 #1\n", {}, 0,
     {"不詰\n"}, {"23桂打 まで"}},
    {"a promotable Orphan keeps its unpromoted moves", "/EF1=OR@@P,P1=KI\n協力詰 24OR, 11OU29HI +0 #1\n", {"/T1"},
     0, {" 1: 21谺成<24", " 1: 21谺生<24", " 1: 22谺成<24", " 1: 22谺生<24"}, {}},
    // Square objects.
    {"a Rock is no pao screen", "/EF1=PA\n協力詰 33KI +KI, 11OU25PA 24RK +0 #1\n", {}, 0, {"22金打 まで 1手"},
     {"不詰"}},
    {"ネコネコ鮮: a Rock in the run leaves the king without power", "協力詰!N2 13RK +KI, 11OU +0 #1\n", {"/L100"}, 0,
     {"12金打 まで 1手", "検出解数：1  全検完了"}, {}},
    // Checks the program refused or crashed on.
    {"Imitator with the mobility hint", "/EF1=IM\n/HHMPC\n協力自玉ステイルメイト 59OU58FU48GI68KI55IM +KI, 51OU41FU +0 #4\n",
     {}, 0, {"不詰\n"}, {}},
    {"天竺 with two defender royals is refused", "天竺協力詰 33KI +KI, 11OU 99OU #1\n", {}, 1,
     {"天竺：多玉詰／複玉詰未サポート"}, {"まで"}},
};

}  // namespace

TEST(FairyAnswers, ProblemsWorkedOutByHand) { expect_answers(fairy_cases, "fairy"); }
