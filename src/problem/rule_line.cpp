// Rule keywords, the rule-text parser and the rule writers.
#include "problem/rule_line.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/records.h"
#include "core/text.h"
#include "problem/input_errors.h"

// Total count of moves, 0 while none has been given. For a retro rule it is the sum of both parts,
// so "-5+3" gives 8 here and 5 in retro_moves. parse_rule does not clear this or the other counts
// first: a rule text without a count leaves the earlier values standing.
uint16_t move_limit = 0;
// Lower end of a sequential search; seq_last_moves is the upper end. Both are non-zero only for a
// range: "12-18" gives 12 and 18 with move_limit 18, while a plain "12" sets both to 0.
uint16_t seq_first_moves = 0;
uint16_t seq_last_moves = 0;
uint16_t retro_moves = 0;
// Goal squares from the bracketed king-position keyword, one or two of them. The writers print an
// entry only when it is below BOARD_SIZE, so a square that was not given must stay outside the
// board range.
uint8_t king_goal_sq[2] = {NOP, NOP};
// Becomes 0xff once a matched keyword contains レトロ. It changes no flag; format_rule_title uses it
// to choose between the レトロ and 逆算 wordings, which share the same stipulation bits.
uint8_t retro_word_used = 0;
int devil_repeat_limit = 0;

namespace {

constexpr uint32_t S_H = STIP_HELPMATE, S_HE = STIP_HELPSTALE, S_HS = STIP_HELPSELFMATE,
                   S_HSE = STIP_HELPSELFSTALE;

// Stipulation words other than the retro parts and the two goal words.
constexpr uint32_t STIP_MAIN = 0xcffcff00;
// Stipulation keywords that take a count.
constexpr uint32_t STIP_COUNTED = 0xcffcffe0;
constexpr uint32_t STIP_GOALS = STIP_GOAL_MATE | STIP_GOAL_STALE;

// Size in bytes with the closing NUL, so at most 255 bytes of a rule text are searched for
// keywords.
constexpr int WORK_SIZE = 256;
char rule_work[WORK_SIZE];

}  // namespace

// Each row holds the keyword, then the bits it adds to the stipulation, fcond and scond words; the
// null text ends the table. Rows need no order, because parse_rule tries them by falling byte
// length. Synonyms repeat the same bits, and one row may fill two words, as the 二歩王取無効 rows do. A
// code printed by format_rule_code needs a row here to be readable again.
const RULE_KEYWORD rule_keywords[] = {
    {"協力", S_H, 0, 0}, {"ばか", S_H, 0, 0}, {"H#", S_H, 0, 0},
    {"協力ステイルメイト", S_HE, 0, 0}, {"ばかステイルメイト", S_HE, 0, 0}, {"H=", S_HE, 0, 0},
    {"協力自玉", S_HS, 0, 0}, {"協力自王", S_HS, 0, 0}, {"ばか自殺", S_HS, 0, 0}, {"HS#", S_HS, 0, 0},
    {"協力自玉ステイルメイト", S_HSE, 0, 0}, {"協力自王ステイルメイト", S_HSE, 0, 0},
    {"ばか自殺ステイルメイト", S_HSE, 0, 0}, {"HS=", S_HSE, 0, 0},
    {"かしこ", STIP_MATE, 0, 0}, {"最善", STIP_MATE, 0, 0}, {"#", STIP_MATE, 0, 0},
    {"かしこ自玉", STIP_SELFMATE, 0, 0}, {"かしこ自王", STIP_SELFMATE, 0, 0},
    {"かしこ自殺", STIP_SELFMATE, 0, 0}, {"最善自玉", STIP_SELFMATE, 0, 0},
    {"最善自王", STIP_SELFMATE, 0, 0}, {"最善自殺", STIP_SELFMATE, 0, 0}, {"S#", STIP_SELFMATE, 0, 0},
    {"悪魔", STIP_DEVIL, 0, 0}, {"E#", STIP_DEVIL, 0, 0},
    {"旧悪魔", STIP_OLDDEVIL, 0, 0}, {"EO#", STIP_OLDDEVIL, 0, 0},
    {"悪魔自玉", STIP_DEVILSELF, 0, 0}, {"悪魔自王", STIP_DEVILSELF, 0, 0},
    {"悪魔自殺", STIP_DEVILSELF, 0, 0}, {"ES#", STIP_DEVILSELF, 0, 0},
    {"旧悪魔自玉", STIP_OLDDEVILSELF, 0, 0}, {"旧悪魔自王", STIP_OLDDEVILSELF, 0, 0},
    {"旧悪魔自殺", STIP_OLDDEVILSELF, 0, 0}, {"EOS#", STIP_OLDDEVILSELF, 0, 0},
    {"協力千日手", STIP_HELPREP, 0, 0}, {"ばか千日手", STIP_HELPREP, 0, 0}, {"H@", STIP_HELPREP, 0, 0},
    {"受先協力千日手", STIP_HELPREP_YO, 0, 0}, {"受先ばか千日手", STIP_HELPREP_YO, 0, 0},
    {"連続協力", STIP_SH, 0, 0}, {"連続ばか", STIP_SH, 0, 0}, {"SH#", STIP_SH, 0, 0},
    {"連続協力ステイルメイト", STIP_SH_STALE, 0, 0}, {"連続ばかステイルメイト", STIP_SH_STALE, 0, 0},
    {"SH=", STIP_SH_STALE, 0, 0},
    {"連続自玉", STIP_SS, 0, 0}, {"連続自殺", STIP_SS, 0, 0}, {"SS#", STIP_SS, 0, 0},
    {"連続自玉ステイルメイト", STIP_SS_STALE, 0, 0}, {"連続自殺ステイルメイト", STIP_SS_STALE, 0, 0},
    {"SS=", STIP_SS_STALE, 0, 0},
    {"連続協力自玉", STIP_SHS, 0, 0}, {"連続協力自殺", STIP_SHS, 0, 0}, {"SHS#", STIP_SHS, 0, 0},
    {"連続協力自玉ステイルメイト", STIP_SHS_STALE, 0, 0}, {"連続協力自殺ステイルメイト", STIP_SHS_STALE, 0, 0},
    {"SHS=", STIP_SHS_STALE, 0, 0},
    {"連続", STIP_SER, 0, 0}, {"SER-#", STIP_SER, 0, 0},
    {"連続ステイルメイト", STIP_SER_STALE, 0, 0}, {"SER-=", STIP_SER_STALE, 0, 0},
    {"協力逆算", STIP_HR, 0, 0}, {"レトロ", STIP_HR, 0, 0},
    {"HR/H#", STIP_HR | S_H, 0, 0}, {"HR/H=", STIP_HR | S_HE, 0, 0},
    {"HR/HS#", STIP_HR | S_HS, 0, 0}, {"HR/HS=", STIP_HR | S_HSE, 0, 0},
    {"自由協力逆算", STIP_FHR, 0, 0}, {"自由レトロ", STIP_FHR, 0, 0},
    {"非王手可協力逆算", STIP_FHR, 0, 0}, {"非連続王手協力逆算", STIP_FHR, 0, 0},
    {"非王手可レトロ", STIP_FHR, 0, 0}, {"非連続王手レトロ", STIP_FHR, 0, 0},
    {"FHR/H#", STIP_FHR | S_H, 0, 0}, {"FHR/H=", STIP_FHR | S_HE, 0, 0},
    {"FHR/HS#", STIP_FHR | S_HS, 0, 0}, {"FHR/HS=", STIP_FHR | S_HSE, 0, 0},
    {"受方連続協力逆算", STIP_YSHR, 0, 0},
    {"詰", STIP_GOAL_MATE, 0, 0},
    {"ステイルメイト", STIP_GOAL_STALE, 0, 0},
    {"レトロ連続協力詰", STIP_YSHR | S_H, 0, 0}, {"レトロ連続ばか詰", STIP_YSHR | S_H, 0, 0},
    {"YSHR/H#", STIP_YSHR | S_H, 0, 0},
    {"レトロ連続協力ステイルメイト", STIP_YSHR | S_HE, 0, 0},
    {"レトロ連続ばかステイルメイト", STIP_YSHR | S_HE, 0, 0}, {"YSHR/H=", STIP_YSHR | S_HE, 0, 0},
    {"成禁", 0, 0, SC_NO_PROMOTE}, {"!NP", 0, 0, SC_NO_PROMOTE},
    {"絶対成禁", 0, 0, SC_ABS_NO_PROMOTE}, {"全成禁", 0, 0, SC_ABS_NO_PROMOTE},
    {"!ANP", 0, 0, SC_ABS_NO_PROMOTE},
    {"駒全マネ禁", 0, 0, SC_NO_MIMIC}, {"!MK", 0, 0, SC_NO_MIMIC},
    {"駒全マネ取禁", 0, 0, SC_NO_MIMIC_CAPTURE}, {"!MNC", 0, 0, SC_NO_MIMIC_CAPTURE},
    {"取禁", 0, 0, SC_NO_CAPTURE}, {"!NC", 0, 0, SC_NO_CAPTURE},
    {"攻方取禁", 0, 0, SC_HI_NO_CAPTURE}, {"!HNC", 0, 0, SC_HI_NO_CAPTURE},
    {"絶対取禁", 0, 0, SC_ABS_NO_CAPTURE}, {"全取禁", 0, 0, SC_ABS_NO_CAPTURE},
    {"!ANC", 0, 0, SC_ABS_NO_CAPTURE},
    {"打歩", 0, 0, SC_DROP_MATE}, {"!F", 0, 0, SC_DROP_MATE},
    {"打歩可", 0, 0, SC_DROP_MATE_OK}, {"!AF", 0, 0, SC_DROP_MATE_OK},
    {"単純打歩", 0, 0, SC_SIMPLE_DROP_MATE}, {"!SF", 0, 0, SC_SIMPLE_DROP_MATE},
    {"手数指定", 0, 0, SC_EXACT}, {"指定手数", 0, 0, SC_EXACT}, {"!JD", 0, 0, SC_EXACT},
    {"駒余り禁", 0, 0, SC_NO_LEFTOVER}, {"駒余禁", 0, 0, SC_NO_LEFTOVER}, {"!NPL", 0, 0, SC_NO_LEFTOVER},
    {"煙", 0, 0, SC_SMOKE}, {"!2P", 0, 0, SC_SMOKE},
    {"非王手可", 0, 0, SC_CHECK_OPTIONAL}, {"非連続王手", 0, 0, SC_CHECK_OPTIONAL},
    {"!NMO", 0, 0, SC_CHECK_OPTIONAL}, {"!NMC", 0, 0, SC_CHECK_OPTIONAL},
    {"非王手", 0, 0, SC_NON_CHECK}, {"!MNO", 0, 0, SC_NON_CHECK},
    {"受先", 0, 0, SC_YO_FIRST}, {"!US", 0, 0, SC_YO_FIRST},
    {"強欲", 0, 0, SC_GREEDY}, {"!GR", 0, 0, SC_GREEDY},
    {"禁欲", 0, 0, SC_ABSTINENT}, {"!AS", 0, 0, SC_ABSTINENT},
    {"安南", 0, 0, SC_ANNAN}, {"!AN", 0, 0, SC_ANNAN},
    {"安北", 0, 0, SC_ANHOKU}, {"!AH", 0, 0, SC_ANHOKU},
    {"対面", 0, 0, SC_TAIMEN}, {"!TM", 0, 0, SC_TAIMEN},
    {"背面", 0, 0, SC_HAIMEN}, {"!HM", 0, 0, SC_HAIMEN},
    {"ネコ鮮", 0, 0, SC_NEKOSEN}, {"!NK", 0, 0, SC_NEKOSEN},
    {"ネコネコ鮮", 0, 0, SC_NEKONEKOSEN}, {"!NK2", 0, 0, SC_NEKONEKOSEN}, {"!N2", 0, 0, SC_NEKONEKOSEN},
    {"点鏡", 0, 0, SC_TENKYO}, {"!TK", 0, 0, SC_TENKYO},
    {"天竺", 0, 0, SC_TENJIKU}, {"鏡", 0, 0, SC_TENJIKU}, {"!TJ", 0, 0, SC_TENJIKU},
    {"ANDERNACH", 0, FC_ANDERNACH, 0}, {"!AD", 0, FC_ANDERNACH, 0},
    {"ANTIANDERNACH", 0, FC_ANTIANDERNACH, 0}, {"!AA", 0, FC_ANTIANDERNACH, 0},
    {"全ANDERNACH", 0, FC_ALLANDERNACH, 0}, {"ALLANDERNACH", 0, FC_ALLANDERNACH, 0},
    {"!ZA", 0, FC_ALLANDERNACH, 0},
    {"PWC", 0, FC_PWC, 0}, {"!PWC", 0, FC_PWC, 0}, {"!CX", 0, FC_PWC, 0},
    {"キルケ", 0, FC_CIRCE, 0}, {"CIRCE", 0, FC_CIRCE, 0}, {"!CR", 0, FC_CIRCE, 0},
    {"アンチキルケ", 0, FC_ANTICIRCE, 0}, {"ANTICIRCE", 0, FC_ANTICIRCE, 0}, {"!AC", 0, FC_ANTICIRCE, 0},
    {"KOKO", 0, FC_KOKO | FC_CHECK_BY_MOVE, 0}, {"KOEKO", 0, FC_KOKO | FC_CHECK_BY_MOVE, 0},
    {"!KO", 0, FC_KOKO | FC_CHECK_BY_MOVE, 0},
    {"MESSIGNY", 0, FC_MESSIGNY, 0}, {"!MS", 0, FC_MESSIGNY, 0},
    {"MESSIGNY（欧州式）", 0, FC_MESSIGNY_EU, 0}, {"!ME", 0, FC_MESSIGNY_EU, 0},
    {"MESSIGNY（日本式）", 0, FC_MESSIGNY_JP, 0}, {"!MJ", 0, FC_MESSIGNY_JP, 0},
    {"マドラシ", 0, FC_MADRASI, 0}, {"MADRASI", 0, FC_MADRASI, 0}, {"!MD", 0, FC_MADRASI, 0},
    {"Kマドラシ", 0, FC_K_MADRASI, 0}, {"K-MADRASI", 0, FC_K_MADRASI, 0}, {"!KM", 0, FC_K_MADRASI, 0},
    {"ISARDAM", 0, FC_ISARDAM | FC_CHECK_BY_MOVE, 0}, {"!IS", 0, FC_ISARDAM | FC_CHECK_BY_MOVE, 0},
    {"ISARDAM（タイプB）", 0, FC_ISARDAM_B, 0}, {"!IB", 0, FC_ISARDAM_B, 0},
    {"ISARDAM-K", 0, FC_ISARDAM_K | FC_CHECK_BY_MOVE, 0}, {"!IK", 0, FC_ISARDAM_K | FC_CHECK_BY_MOVE, 0},
    {"ISARDAM-K（タイプB）", 0, FC_ISARDAM_K, 0}, {"!IKB", 0, FC_ISARDAM_K, 0},
    {"マキシ", 0, FC_MAXI, 0}, {"MAXI", 0, FC_MAXI, 0}, {"!MX", 0, FC_MAXI, 0},
    {"ミニ", 0, FC_MINI, 0}, {"MINI", 0, FC_MINI, 0}, {"!MN", 0, FC_MINI, 0},
    {"LORTAP", 0, FC_LORTAP, 0}, {"!LT", 0, FC_LORTAP, 0},
    {"PATROL", 0, FC_PATROL, 0}, {"!PT", 0, FC_PATROL, 0},
    {"TAKE&MAKE", 0, FC_TAKE_MAKE, 0}, {"!TA", 0, FC_TAKE_MAKE, 0},
    {"K-TAKE&MAKE", 0, FC_K_TAKE_MAKE | FC_CHECK_BY_MOVE, 0},
    {"!KTA", 0, FC_K_TAKE_MAKE | FC_CHECK_BY_MOVE, 0},
    {"ALL-IN-SHOGI", 0, FC_ALL_IN_SHOGI, 0}, {"!AIS", 0, FC_ALL_IN_SHOGI, 0},
    {"ライフル", 0, FC_RIFLE, 0}, {"!RF", 0, FC_RIFLE, 0},
    {"リパブリカン", 0, FC_REPUBLICAN, 0}, {"!RP", 0, FC_REPUBLICAN, 0},
    {"複玉", 0, 0, SC_MULTI_KING}, {"!MGY", 0, 0, SC_MULTI_KING},
    {"二歩王取無効", 0, FC_CHECK_BY_MOVE, SC_R2F}, {"二歩玉取無効", 0, FC_CHECK_BY_MOVE, SC_R2F},
    {"二歩王獲無効", 0, FC_CHECK_BY_MOVE, SC_R2F}, {"二歩玉獲無効", 0, FC_CHECK_BY_MOVE, SC_R2F},
    {"!R2F", 0, FC_CHECK_BY_MOVE, SC_R2F},
    {"ヘルプセルフ", 0, FC_HELPSELF, 0}, {"!HS", 0, FC_HELPSELF, 0},
    {"位置[", 0, 0, SC_KING_POS}, {"![", 0, 0, SC_KING_POS},
    {nullptr, 0, 0, 0},
};

// The callers use this as a test for rules that exclude each other: a result of 2 or more over a
// family mask means that two of its members were given.
int count_bits(uint32_t v) {
    int n = 0;
    for (; v != 0; v >>= 1) n += static_cast<int>(v & 1);
    return n;
}

int count_bits64(uint32_t low, uint32_t high) {
    // The cast has to come before the shift: moving a 32-bit value left by 32 places is undefined.
    uint64_t v = (static_cast<uint64_t>(high) << 32) | low;
    int n = 0;
    for (; v != 0; v >>= 1) n += static_cast<int>(v & 1);
    return n;
}

// Looks for a piece that falls under a two-on-a-file or three-on-a-file ban and yet can change
// files. It walks piece codes 1 to 21 through piece_info to the movement row in fp_info, and
// answers 1 at the first move with a sideways part.
int has_cross_file_pawn() {
    for (int pc = 1; pc <= 21; ++pc) {
        const PIECE_INFO* info = piece_info[pc];
        if (info == nullptr || (info->attr & (B_PA_NO_TWO | B_PA_NO_THREE)) == 0) continue;
        // Keeps the index inside the part of fp_info that may be read; a piece with any other id
        // counts as having no moves here.
        if (info->fp_id < 0 || info->fp_id >= 188) continue;
        const FP_INFO& row = fp_info[info->fp_id];
        // Both the leaps and the rides are checked, and either list may be null. A vector of (0,0)
        // closes a list, so a list without it would be read past its end.
        for (const VECTOR* list : {row.hi_leaps, row.hi_rides}) {
            for (const VECTOR* v = list; v != nullptr && (v->dx != 0 || v->dy != 0); ++v)
                if (v->dx != 0) return 1;
        }
    }
    return 0;
}

// Returns the message of the first clash found, or null when the three words fit together. It
// stores nothing, so the order of the tests only decides which message the user sees when several
// apply. The goal words must already be stripped and a retro rule completed, as parse_rule does
// before the call.
const char* rule_exclusion_error(uint32_t s, uint32_t f, uint32_t c) {
    const uint32_t main = s & STIP_MAIN;
    const uint32_t retro = s & STIP_RETRO;
    // A retro part and a main word may stand together, as in "HR/H#", so the two groups are
    // counted apart. A retro rule accepts help stipulations alone, and the YSHR kind refuses the
    // two helpself goals as well.
    if (count_bits(main) > 1 || count_bits(retro) > 1 ||
        (retro != 0 && (main & ~STIP_HELP) != 0) ||
        ((s & STIP_YSHR) != 0 && (main & (S_HS | S_HSE)) != 0))
        return "詰条件重複指定";

    const uint32_t no_capture = c & SC_NO_CAPTURE_FAMILY;
    const uint32_t greedy = c & SC_GREEDY_FAMILY;
    const uint32_t transform = c & SC_TRANSFORMATION;
    if ((c & SC_NO_PROMOTE) && (c & SC_ABS_NO_PROMOTE)) return "成禁／絶対成禁：排他";
    if (count_bits(no_capture) >= 2) return "取禁／絶対取禁／攻方取禁：排他";
    if (count_bits(c & (SC_DROP_MATE | SC_DROP_MATE_OK | SC_SIMPLE_DROP_MATE)) >= 2)
        return "打歩詰／打歩詰可／単純打歩詰：排他";
    if ((c & SC_GREEDY) && (c & SC_ABSTINENT)) return "強欲／禁欲：排他";
    if (no_capture && greedy) return "取禁・絶対取禁・攻方取禁／強欲・禁欲：排他";
    if ((f & FC_MAXI_MINI) && greedy) return "強欲・禁欲／マキシ・ミニ：排他";
    if (count_bits(transform) >= 2) return "変身系／点鏡／天竺：排他";
    // This condition needs something that can bring a second pawn onto a file: a bit of the 0xfe0
    // group, a Take&Make rule or a pawn-like piece that moves sideways. The last test reads
    // piece_info, so special pieces must be set up before the rule text is parsed.
    if ((c & SC_R2F) && (c & 0xfe0) == 0 && !has_cross_file_pawn() && (f & FC_TAKE_MAKE_FAMILY) == 0)
        return "二歩王取無効エラー（異筋移動二歩禁条件指定＆駒なし）";
    // One count over the joined mask catches two rules of the same family as well as one rule from
    // each of two families.
    if (count_bits(f & 0xee00e010) >= 2) return "キルケ系／Andernach系／Messigny系／ライフル：排他";
    if ((f & 0xee000010) && no_capture) return "キルケ系・Andernach系・ライフル／取禁系：排他";
    if ((f & FC_MADRASI) && (f & FC_K_MADRASI)) return "マドラシ／Ｋマドラシ：排他";
    if (count_bits(f & FC_ISARDAM_FAMILY) >= 2) return "Isardam／Isardam（タイプB）：排他";
    // Clashes inside either family have been answered above with their own messages, which leaves
    // this test the pairs made across the two families.
    if (count_bits(f & (FC_MADRASI_FAMILY | FC_ISARDAM_FAMILY)) >= 2) return "マドラシ系／Isardam系：排他";
    if ((f & FC_LORTAP) && (f & FC_PATROL)) return "Lortap・Patrol：排他";
    if ((f & FC_TAKE_MAKE_FAMILY) && ((f & 0xee00ec00) || (c & 0x3ff0)))
        return "Take&Make／変身系・天竺・キルケ系・Messigny系・Andernach系・強欲・禁欲・マキシ・ミニ：排他";
    if ((f & FC_TAKE_MAKE) && (f & FC_K_TAKE_MAKE)) return "Take&Make・K-Take&Make：排他";
    if ((f & FC_ALL_IN_SHOGI) && ((f & 0xe000e0c0) || (c & 0x3010)))
        return "All-in-Shogi／天竺・キルケ系・Messigny系・強欲・禁欲・Take&Make系：排他";
    if ((c & SC_NO_MIMIC) && (c & SC_NO_MIMIC_CAPTURE)) return "駒全マネ禁／駒全マネ取禁：排他";
    if ((c & SC_NO_MIMIC_CAPTURE) && no_capture) return "駒全マネ取禁／取禁系：排他";
    if ((f & FC_HELPSELF) && (s & STIP_HELP) == 0) return "ヘルプセルフ：協力系のみ";
    if ((f & FC_MESSIGNY_FAMILY) && greedy) return "強欲・禁欲：Messigny未サポート";
    if ((c & SC_TENJIKU) && (c & (SC_MULTI_KING | SC_MULTI_ROYAL))) return "天竺：多玉詰／複玉詰未サポート";
    // From here on the message mostly says that a combination is not supported, rather than that
    // the rules contradict each other.
    if (f & FC_LORTAP_FAMILY) {
        if (transform) return "変身系・点鏡・天竺：Lortap系未サポート";
        if (f & 0xee00e000) return "キルケ系・Andernach系・Messigny系：Lortap系との組合せ未サポート";
    }
    if ((f & FC_TAKE_MAKE_FAMILY) && (s & STIP_HELPSTALE)) return "Take&Make系：ステイルメイト未サポート";
    if ((f & FC_K_TAKE_MAKE) && (f & 0xf0000)) return "K-Take&Make：Isardam系またはKokoとの組合せ未サポート";
    if ((f & FC_ALL_IN_SHOGI) && (s & STIP_HELPSTALE)) return "All-in-Shogi：ステイルメイト未サポート";
    // Conditions that the retro search does not take. A condition without a test in this block is
    // let through, so a new one that retro cannot handle needs a line here.
    if (retro) {
        if (no_capture) return "取禁系：逆算未サポート";
        if (c & 0xfd0) return "変身系・天竺：逆算未サポート";
        if (f & FC_CIRCE) return "キルケ：逆算未サポート";
        if (f & (FC_MADRASI_FAMILY | FC_ISARDAM_FAMILY)) return "マドラシ系・Isardam系：逆算未サポート";
        if (f & FC_ANDERNACH_FAMILY) return "Andernach系：逆算未サポート";
        if (f & FC_MESSIGNY_FAMILY) return "Messigny系：逆算未サポート";
        if (f & FC_MAXI_MINI) return "マキシ・ミニ：逆算未サポート";
        if (f & FC_LORTAP_FAMILY) return "Lortap系：逆算未サポート";
        if (f & FC_TAKE_MAKE_FAMILY) return "Take&Make系：逆算未サポート";
        if (f & FC_ALL_IN_SHOGI) return "All-in-Shogi：逆算未サポート";
        if (c & SC_MIMIC_FAMILY) return "駒全マネ禁・駒全マネ取禁：逆算未サポート";
        if (f & FC_RIFLE) return "ライフル：逆算未サポート";
    }
    // Tested last, so a retro rule with an unsupported condition gets that condition's message
    // before this block is reached.
    if (f & FC_REPUBLICAN) {
        if (s & STIP_BEST_PLAY) return "最善系：リパブリカン未サポート";
        if (s & (STIP_DEVIL | STIP_OLDDEVIL)) return "悪魔系：リパブリカン未サポート";
        if (s & STIP_SERIES) return "連続系：リパブリカン未サポート";
        if (s & STIP_HELPREP_FAMILY) return "協力千日手：リパブリカン未サポート";
        if (retro) return "逆算系：リパブリカン未サポート";
    }
    return nullptr;
}

namespace {

void report(const char* message) { report_input_error(message, nullptr); }

// Reads a number at p, overwriting its digits with '_'; -1 when none is there.
long long take_number(char*& p, bool overwrite) {
    // Kept because reading the number moves p past the digits.
    char* start = p;
    long long v = read_decimal(p, 9999999);
    // Consumed digits become '_' so that they cannot become part of a keyword tried later, such as
    // "!NK2" or "!2P".
    if (overwrite)
        for (char* q = start; q < p; ++q) *q = '_';
    return v;
}

// Length in bytes, not in characters, since it is compared with strlen results and used for
// memset. The table is constant, so the value is worked out once and kept.
int greatest_keyword_length() {
    static int length = 0;
    if (length == 0)
        for (const RULE_KEYWORD* k = rule_keywords; k->text != nullptr; ++k) {
            int n = static_cast<int>(std::strlen(k->text));
            if (n > length) length = n;
        }
    return length;
}

}  // namespace

// Reads the count that starts right at p, just behind a keyword. s holds all the stipulation bits
// gathered so far and decides between the retro form "-5+3" and the plain forms "12" and "12-18".
// Returns 0 both for a good count and for no count, and -1 after a message. On -1 some counts may
// already have been changed.
int parse_move_count(char* p, uint32_t s) {
    if (s & STIP_RETRO) {
        // Without a hyphen and a digit there is no retro count here; that is accepted and the old
        // values stay.
        if (p[0] != '-' || !is_digit(p[1])) return 0;
        *p++ = '_';
        long long r = take_number(p, true);
        if (r > 10000) {
            report("逆算手数大き過ぎ");
            return -1;
        }
        retro_moves = static_cast<uint16_t>(r);
        // The plus is required even when nothing follows it: "-5+" is read as 5 retro moves and 0
        // forward moves, while "-5" alone is refused.
        if (*p != '+') {
            report("逆算指定手数異常");
            return -1;
        }
        *p++ = '_';
        long long f = take_number(p, true);
        if (f < 0) f = 0;
        // Testing against 60000 - r bounds the sum rather than the second part, so that r + f fits
        // the 16-bit move_limit.
        if (f > 60000 - r) {
            report("詰手数大き過ぎ");
            return -1;
        }
        move_limit = static_cast<uint16_t>(r + f);
        return 0;
    }
    if (!is_digit(*p)) return 0;
    long long n = take_number(p, true);
    if (n > 60000) {
        report("詰手数大き過ぎ");
        return -1;
    }
    move_limit = static_cast<uint16_t>(n);
    // Cleared before the range test so that a plain count switches off a range left by an earlier
    // rule.
    seq_last_moves = 0;
    if (*p != '-') {
        seq_first_moves = 0;
        return 0;
    }
    seq_first_moves = static_cast<uint16_t>(n);
    ++p;
    long long m = take_number(p, false);
    // A missing second number becomes 0 and then fails the m <= n test, so "12-" is reported as a
    // bad range.
    if (m < 0) m = 0;
    if (m > 60000) {
        report("詰手数大き過ぎ");
        return -1;
    }
    move_limit = static_cast<uint16_t>(m);
    // The range must grow: "12-18" passes, "12-12" and "18-12" do not. seq_last_moves is stored
    // only after this test, so a refused range keeps it at 0.
    if (m <= n) {
        report("順次検索指定エラー");
        return -1;
    }
    seq_last_moves = static_cast<uint16_t>(m);
    return 0;
}

// Reads "[53]" or "[53/17]" behind the keyword at p, in the parser's work copy. When the bracket
// or the first two digits are missing, it returns without storing a square or changing the text.
void parse_king_squares(char* p) {
    char* open = find_char(p, '[');
    if (open == nullptr || !is_square_digit(open[1]) || !is_square_digit(open[2])) return;
    king_goal_sq[0] = static_cast<uint8_t>(square_index(open[1] - '0', open[2] - '0'));
    char* last = open + 2;
    // open[3] may be read because open[2] is known to be a digit and so not the end of the string;
    // the tests of the second square stop in the same way at a NUL.
    if (open[3] == '/') {
        // The first square has been stored by now, so a bad second one leaves it in force and the
        // bracket text in place.
        if (!is_square_digit(open[4]) || !is_square_digit(open[5])) return;
        king_goal_sq[1] = static_cast<uint8_t>(square_index(open[4] - '0', open[5] - '0'));
        last = open + 5;
    }
    // The closing bracket is optional; it is blanked together with the rest when it is there. In
    // "![53/17]" last moves from the 7 to the bracket.
    if (last[1] == ']') ++last;
    for (char* q = p; q <= last; ++q) *q = '_';
}

namespace {

// Bytes of the rule text: up to a blank, a tab or a full-width space; *gap
// takes the bytes of the blank that ends it (0 at the end of the text).
size_t rule_text_length(const char* text, size_t* gap) {
    size_t i = 0;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\0') {
            *gap = 0;
            return i;
        }
        if (c == ' ' || c == '\t') {
            *gap = 1;
            return i;
        }
        // The test for a following byte makes a lone lead byte at the end count as one byte, which
        // keeps the scan from stepping over the NUL.
        if (is_dbcs_lead(c) && text[i + 1] != '\0') {
            if (c == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40) {
                *gap = 2;
                return i;
            }
            // Stepping by whole characters keeps the scan aligned. Otherwise a trail byte of 0x81
            // followed by '@' (0x40) would be taken for a full-width space.
            i += 2;
        } else {
            ++i;
        }
    }
}

}  // namespace

// Returns the position behind the rule text and one blank, text itself when no rule was found, or
// null after a message. Matching is done on a copy in which used parts are blanked. The flag words
// are stored only once all checks have passed, but counts, goal squares and retro_word_used are
// set while keywords are being matched and stay changed after a failure.
const char* parse_rule(const char* text) {
    char* work = rule_work;
    // The zero fill and the copy of one byte less than the buffer ensure a closing NUL even for an
    // overlong text.
    std::memset(work, 0, WORK_SIZE);
    std::strncpy(work, text, WORK_SIZE - 1);
    size_t gap = 0;
    const size_t length = rule_text_length(text, &gap);
    // Cuts the copy at the first blank, so that words further along the line are not read as
    // rules.
    if (length < WORK_SIZE) work[length] = '\0';

    uint32_t s = 0, f = 0, c = 0;
    // Longest keywords go first, because many contain shorter ones. "SHS#" is found and blanked at
    // length 4; otherwise "HS#", "S#" and "#" would match inside it and add contradicting
    // stipulations.
    for (int n = greatest_keyword_length(); n >= 1; --n) {
        for (const RULE_KEYWORD* k = rule_keywords; k->text != nullptr; ++k) {
            if (static_cast<int>(std::strlen(k->text)) != n) continue;
            char* match = find_text(work, k->text);
            // Takes the first occurrence only. A repeated keyword would add the same bits again,
            // so nothing is lost.
            if (match == nullptr) continue;
            s |= k->stip;
            f |= k->fcond;
            c |= k->scond;
            if (k->stip & STIP_COUNTED) {
                // s already includes this keyword's own bits, so "HR/H#-5+3" is read in the retro
                // form. The count must follow the keyword directly.
                if (parse_move_count(match + n, s) < 0) return nullptr;
                // Series rules write their count as "12+1", and the limit then covers the final
                // move too: 12 becomes 13. The ends of a range move along with it, so "3-5+1" is
                // kept as 4 and 6 with a limit of 6; format_rule_code subtracts the 1 again.
                if (move_limit > 0 && (k->stip & STIP_SERIES_PLUS1)) {
                    char* plus = find_text(match + n, "+1");
                    if (plus == nullptr) {
                        report("連続系で「+1」指定なし");
                        return nullptr;
                    }
                    plus[0] = plus[1] = '_';
                    ++move_limit;
                    if (seq_last_moves >= 1) ++seq_last_moves;
                    if (seq_first_moves >= 1) ++seq_first_moves;
                }
            }
            if (k->scond & SC_KING_POS) parse_king_squares(match);
            if (find_text(k->text, "レトロ") != nullptr) retro_word_used = 0xff;
            // Must come after the count and the squares have been read, and before the next row is
            // tried. A '_' fits no keyword, so the matched bytes cannot be used twice.
            std::memset(match, '_', static_cast<size_t>(n));
        }
    }

    // The goal words only complete a retro stipulation; neither outlives the parse.
    if (s & STIP_GOAL_MATE) {
        // A retro word followed by 詰 gets the helpmate goal, but a helpself goal that was named
        // already is kept. When both goal words are present, 詰 is the one that counts.
        if ((s & STIP_RETRO) && !(s & (STIP_HELPMATE | STIP_HELPSELFMATE))) s |= STIP_HELPMATE;
    } else if (s & STIP_GOAL_STALE) {
        if ((s & STIP_RETRO) && !(s & (STIP_HELPSTALE | STIP_HELPSELFSTALE))) s |= STIP_HELPSTALE;
    }
    // Removed before the checks and the empty test below, so a text with nothing but 詰 in it
    // counts as having no rule.
    s &= ~STIP_GOALS;
    // A retro word alone asks for the helpmate its title shows.
    constexpr uint32_t help_goals = STIP_HELPMATE | STIP_HELPSTALE | STIP_HELPSELFMATE | STIP_HELPSELFSTALE;
    if ((s & STIP_RETRO) && !(s & help_goals)) s |= STIP_HELPMATE;
    // Brings "受先" plus "H@" to the same flags as the single keyword 受先協力千日手. This is also how the
    // "H@!US" printed by format_rule_code is read back.
    if ((s & STIP_HELPREP) && (c & SC_YO_FIRST)) {
        s = (s & ~STIP_HELPREP) | STIP_HELPREP_YO;
        c &= ~SC_YO_FIRST;
    }

    if (const char* message = rule_exclusion_error(s, f, c)) {
        report(message);
        return nullptr;
    }
    // No keyword found: the caller gets its own pointer back and the three flag words keep their
    // values.
    if (s == 0 && f == 0 && c == 0) return text;

    stip_flags = s;
    // The two condition words are replaced together, and only when this text names a condition. A
    // text with just a stipulation leaves earlier conditions in force.
    if (f != 0 || c != 0) {
        fcond_flags = f;
        scond_flags = c;
    }
    if (s & STIP_DEVIL_FAMILY) {
        devil_repeat_limit = repetition_limit_given;
        // -1 means that no limit was given. The new devil kinds then get practically no limit, the
        // old ones 2; a given value is taken over as it is.
        if (devil_repeat_limit == -1) devil_repeat_limit = (s & (STIP_DEVIL | STIP_DEVILSELF)) ? 0x7fffffff : 2;
    }
    // length comes from the full text and not from the cut copy, so the position is right even
    // when the rule text is longer than the work buffer.
    return text + length + gap;
}

// Serves callers that go on writing to the line. The cast is sound because their text was mutable
// to begin with and the parser changes only its own copy.
char* parse_rule(char* text) { return const_cast<char*>(parse_rule(static_cast<const char*>(text))); }

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------
namespace {

// The first text whose bit is set in word, or null.
struct Choice {
    // May be a mask of several bits, such as STIP_HELPREP_FAMILY; any one of them selects the
    // text.
    uint32_t bit;
    const char* text;
};
template <size_t N>
const char* pick(uint32_t word, const Choice (&choices)[N]) {
    // Table order is priority: when several bits are set, the earliest entry wins and the others
    // are not printed.
    for (const Choice& choice : choices)
        if (word & choice.bit) return choice.text;
    return nullptr;
}

// Adds nothing when no bit is set. Taking the table by reference keeps its array type, which pick
// needs to deduce the length.
void add_choice(Appender& out, uint32_t word, const auto& choices) {
    if (const char* text = pick(word, choices)) out.add(text);
}

// "H#" is the fallback and also the helpmate answer, which fits parse_rule: it gives a retro rule
// a helpmate when no other help goal was named.
const char* help_code(uint32_t s) {
    if (s & STIP_HELPSTALE) return "H=";
    if (s & STIP_HELPSELFMATE) return "HS#";
    if (s & STIP_HELPSELFSTALE) return "HS=";
    return "H#";
}

const char* help_title(uint32_t s) {
    if (s & STIP_HELPSTALE) return "協力ステイルメイト";
    if (s & STIP_HELPSELFMATE) return "協力自玉詰";
    if (s & STIP_HELPSELFSTALE) return "協力自玉ステイルメイト";
    return "協力詰";
}

}  // namespace

// Writes the current rule as short codes from the keyword table, without blanks, so that
// parse_rule can take it as one rule text. Stipulation and count come first, because the count
// must stand directly behind its keyword.
char* format_rule_code(char* buffer, size_t size) {
    Appender out(buffer, size);
    const uint32_t s = stip_flags, f = fcond_flags, c = scond_flags;

    // Retro kinds are tested before the table below because they also carry a help bit: a rule
    // stored from "HR/HS#" would otherwise be printed as plain "HS#".
    if (s & STIP_HR) {
        out.printf_add("HR/%s", help_code(s));
    } else if (s & STIP_FHR) {
        out.printf_add("FHR/%s", help_code(s));
    } else if (s & STIP_YSHR) {
        // Two goals are enough here, since rule_exclusion_error refuses this kind with a helpself
        // goal.
        out.add((s & STIP_HELPSTALE) ? "YSHR/H=" : "YSHR/H#");
    } else {
        static const Choice stips[] = {
            {STIP_MATE, "#"},        {STIP_SELFMATE, "S#"},          {STIP_DEVIL, "E#"},
            {STIP_OLDDEVIL, "EO#"},  {STIP_DEVILSELF, "ES#"},        {STIP_OLDDEVILSELF, "EOS#"},
            {STIP_HELPSTALE, "H="},  {STIP_HELPSELFMATE, "HS#"},     {STIP_HELPSELFSTALE, "HS="},
            {STIP_HELPREP_FAMILY, "H@"}, {STIP_SH, "SH#"},           {STIP_SH_STALE, "SH="},
            {STIP_SS, "SS#"},        {STIP_SS_STALE, "SS="},         {STIP_SHS, "SHS#"},
            {STIP_SHS_STALE, "SHS="}, {STIP_SER, "Ser-#"},           {STIP_SER_STALE, "Ser-="},
        };
        const char* code = pick(s, stips);
        out.add(code != nullptr ? code : "H#");
    }

    if (move_limit != 0) {
        if (s & STIP_RETRO) {
            // Splits the stored total again: a limit of 8 with 5 retro moves is printed as "-5+3".
            out.printf_add("-%d+%d", retro_moves, move_limit - retro_moves);
        } else if (seq_first_moves != 0 && seq_last_moves != 0) {
            // A range only while sequential search is on: a "#n" end mark after a
            // rule range turns it off and keeps seq_first_moves. A series count
            // reads back through its "+1".
            if (s & STIP_SERIES_PLUS1) out.printf_add("%d-%d+1", seq_first_moves - 1, seq_last_moves - 1);
            else out.printf_add("%d-%d", seq_first_moves, seq_last_moves);
        } else if (s & STIP_SERIES_PLUS1) {
            // Takes back the move added by the parser, so a stored 13 is printed as "12+1".
            out.printf_add("%d+1", move_limit - 1);
        } else {
            out.printf_add("%d", move_limit);
        }
    }

    if ((s & STIP_HELPREP_YO) || (c & SC_YO_FIRST)) out.add("!US");
    // One table can serve all five, because the exclusion checks let at most one of them through.
    static const Choice capture[] = {{SC_GREEDY, "!GR"}, {SC_ABSTINENT, "!AS"}, {SC_NO_CAPTURE, "!NC"},
                                     {SC_HI_NO_CAPTURE, "!HNC"}, {SC_ABS_NO_CAPTURE, "!ANC"}};
    add_choice(out, c, capture);
    static const Choice promote[] = {{SC_NO_PROMOTE, "!NP"}, {SC_ABS_NO_PROMOTE, "!ANP"}};
    add_choice(out, c, promote);
    static const Choice transform[] = {{SC_ANNAN, "!AN"},    {SC_ANHOKU, "!AH"},        {SC_TAIMEN, "!TM"},
                                       {SC_HAIMEN, "!HM"},   {SC_NEKOSEN, "!NK"},       {SC_NEKONEKOSEN, "!NK2"},
                                       {SC_TENJIKU, "!TJ"},  {SC_TENKYO, "!TK"}};
    add_choice(out, c, transform);
    static const Choice circe[] = {{FC_CIRCE, "!CR"}, {FC_ANTICIRCE, "!AC"}, {FC_PWC, "!CX"}};
    add_choice(out, f, circe);
    if (f & FC_KOKO) out.add("!KO");
    static const Choice messigny[] = {{FC_MESSIGNY_EU, "!ME"}, {FC_MESSIGNY_JP, "!MJ"}, {FC_MESSIGNY, "!MS"}};
    add_choice(out, f, messigny);
    static const Choice andernach[] = {{FC_ANDERNACH, "!AD"}, {FC_ANTIANDERNACH, "!AA"}, {FC_ALLANDERNACH, "!ZA"}};
    add_choice(out, f, andernach);
    static const Choice paralysis[] = {{FC_MADRASI, "!MD"}, {FC_K_MADRASI, "!KM"}, {FC_ISARDAM, "!IS"},
                                       {FC_ISARDAM_B, "!IB"}};
    if (const char* code = pick(f, paralysis)) out.add(code);
    else if (f & FC_ISARDAM_K) out.add((f & FC_CHECK_BY_MOVE) ? "!IK" : "!IKB");
    static const Choice maxi[] = {{FC_MAXI, "!MX"}, {FC_MINI, "!MN"}};
    add_choice(out, f, maxi);
    static const Choice lortap[] = {{FC_LORTAP, "!LT"}, {FC_PATROL, "!PT"}};
    add_choice(out, f, lortap);
    static const Choice take_make[] = {{FC_TAKE_MAKE, "!TA"}, {FC_K_TAKE_MAKE, "!KTA"}};
    add_choice(out, f, take_make);
    if (f & FC_ALL_IN_SHOGI) out.add("!AIS");
    if (f & FC_RIFLE) out.add("!RF");
    if (f & FC_REPUBLICAN) out.add("!RP");
    static const Choice drop[] = {{SC_DROP_MATE, "!F"}, {SC_DROP_MATE_OK, "!AF"}, {SC_SIMPLE_DROP_MATE, "!SF"}};
    add_choice(out, c, drop);
    if (c & SC_EXACT) out.add("!JD");
    if (c & SC_NO_LEFTOVER) out.add("!NPL");
    if (c & SC_SMOKE) out.add("!2P");
    static const Choice mimic[] = {{SC_NO_MIMIC, "!MK"}, {SC_NO_MIMIC_CAPTURE, "!MNC"}};
    add_choice(out, c, mimic);
    if (c & SC_MULTI_KING) out.add("!MGY");
    if (c & SC_R2F) out.add("!R2F");
    if (f & FC_HELPSELF) out.add("!HS");
    static const Choice check[] = {{SC_CHECK_OPTIONAL, "!NMO"}, {SC_NON_CHECK, "!MNO"}};
    add_choice(out, c, check);

    if (c & SC_KING_POS) {
        out.add("![");
        if (king_goal_sq[0] < BOARD_SIZE) out.printf_add("%d", square_number(king_goal_sq[0]));
        if (king_goal_sq[1] < BOARD_SIZE) out.printf_add("/%d", square_number(king_goal_sq[1]));
        out.add("]");
    }
    return buffer;
}

namespace {

// A hyphen joins two Latin words of the title.
void add_joined(Appender& out, const char* word) {
    // The first byte decides for the whole title: one that opens with a Japanese character gets no
    // hyphens. "PWC" followed by "Koko" gives "PWC-Koko", but behind 安南 the word is added
    // directly.
    if (out.length > 0 && !is_dbcs_lead(static_cast<unsigned char>(out.buffer[0]))) {
        unsigned char last = static_cast<unsigned char>(out.buffer[out.length - 1]);
        bool alnum = (last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
        if (alnum) out.add("-");
    }
    out.add(word);
}

// Used by the best-play and the default branch of the title. The HR and FHR branches add 非王手可
// themselves, since there it has to stand behind the retro word.
void add_check_and_smoke(Appender& out, uint32_t c) {
    if (c & SC_CHECK_OPTIONAL) out.add("非王手可");
    else if (c & SC_NON_CHECK) out.add("非王手");
    if (c & SC_SMOKE) out.add("煙");
}

}  // namespace

// Writes the current rule as a readable title: conditions first, then the stipulation, then notes
// in brackets. Move counts are not printed. side_notes controls only the （受先） remarks that are
// derived from the parity of the count.
char* format_rule_title(char* buffer, size_t size, bool side_notes) {
    Appender out(buffer, size);
    const uint32_t s = stip_flags, f = fcond_flags, c = scond_flags;

    static const Choice capture[] = {{SC_GREEDY, "強欲"}, {SC_ABSTINENT, "禁欲"}, {SC_NO_CAPTURE, "取禁"},
                                     {SC_ABS_NO_CAPTURE, "絶対取禁"}, {SC_HI_NO_CAPTURE, "攻方取禁"}};
    add_choice(out, c, capture);
    static const Choice promote[] = {{SC_NO_PROMOTE, "成禁"}, {SC_ABS_NO_PROMOTE, "絶対成禁"}};
    add_choice(out, c, promote);
    static const Choice transform[] = {{SC_ANNAN, "安南"},     {SC_ANHOKU, "安北"},          {SC_TAIMEN, "対面"},
                                       {SC_HAIMEN, "背面"},    {SC_NEKOSEN, "ネコ鮮"},       {SC_NEKONEKOSEN, "ネコネコ鮮"},
                                       {SC_TENKYO, "点鏡"},    {SC_TENJIKU, "天竺"}};
    add_choice(out, c, transform);

    if (f & FC_CIRCE) out.add("キルケ");
    else if (f & FC_ANTICIRCE) out.add("アンチキルケ");
    else if (f & FC_PWC) add_joined(out, "PWC");
    if (f & FC_KOKO) add_joined(out, "Koko");
    if (f & FC_MESSIGNY_FAMILY) {
        add_joined(out, "Messigny");
        if (f & FC_MESSIGNY_EU) out.add("（欧州式）");
        else if (f & FC_MESSIGNY_JP) out.add("（日本式）");
    }
    static const Choice andernach[] = {{FC_ANDERNACH, "Andernach"}, {FC_ANTIANDERNACH, "AntiAndernach"},
                                       {FC_ALLANDERNACH, "全Andernach"}};
    if (const char* word = pick(f, andernach)) add_joined(out, word);
    if (f & FC_MADRASI) out.add("マドラシ");
    else if (f & FC_K_MADRASI) add_joined(out, "Kマドラシ");
    else if (f & FC_ISARDAM) add_joined(out, "Isardam");
    else if (f & FC_ISARDAM_B) add_joined(out, "Isardam（タイプB）");
    else if (f & FC_ISARDAM_K) {
        add_joined(out, "Isardam-K");
        if (!(f & FC_CHECK_BY_MOVE)) out.add("（タイプB）");
    }
    if (f & FC_MAXI) out.add("マキシ");
    else if (f & FC_MINI) out.add("ミニ");
    if (f & FC_LORTAP) add_joined(out, "Lortap");
    else if (f & FC_PATROL) add_joined(out, "Patrol");
    // "Isardam-K-Take&Make" would read back as Isardam with K-Take&Make.
    if ((f & FC_TAKE_MAKE) && out.ends_with("Isardam-K")) out.add("・Take&Make");
    else if (f & FC_TAKE_MAKE) add_joined(out, "Take&Make");
    else if (f & FC_K_TAKE_MAKE) add_joined(out, "K-Take&Make");
    if (f & FC_ALL_IN_SHOGI) add_joined(out, "All-in-Shogi");
    if (f & FC_RIFLE) add_joined(out, "ライフル");
    if (f & FC_REPUBLICAN) out.add("リパブリカン");

    static const Choice drop[] = {{SC_DROP_MATE, "打歩"}, {SC_DROP_MATE_OK, "打歩可"},
                                  {SC_SIMPLE_DROP_MATE, "単純打歩"}};
    add_choice(out, c, drop);
    if (c & SC_EXACT) out.add("手数指定");
    if (c & SC_NO_LEFTOVER) out.add("駒余り禁");
    static const Choice mimic[] = {{SC_NO_MIMIC, "駒全マネ禁"}, {SC_NO_MIMIC_CAPTURE, "駒全マネ取禁"}};
    add_choice(out, c, mimic);
    // Either side having more than two royal pieces makes it 多玉; otherwise it is 二玉. The
    // multi-royal flag takes precedence over 複玉.
    if (c & SC_MULTI_ROYAL) out.add(hi_royal_total > 2 || yo_royal_total > 2 ? "多玉" : "二玉");
    else if (c & SC_MULTI_KING) out.add("複玉");

    if (s & STIP_HR) {
        if (c & SC_YO_FIRST) out.add("受先");
        out.add(retro_word_used ? "レトロ" : "協力逆算／");
        if (c & SC_CHECK_OPTIONAL) out.add("非王手可");
        out.add(help_title(s));
        bool self = (s & (STIP_HELPSELFMATE | STIP_HELPSELFSTALE)) != 0;
        bool odd = ((move_limit - retro_moves) & 1) != 0;
        // Only the forward part counts. A helpmate ends on the attacker's move, so an even count
        // means that the defender starts: "-5+4" gets the note and "-5+3" does not. With a
        // helpself goal the defender moves last, which turns the parity round.
        if (side_notes && odd == self) out.add("（受先）");
    } else if (s & STIP_FHR) {
        if (c & SC_YO_FIRST) out.add("受先");
        out.add(retro_word_used ? "自由レトロ" : "自由協力逆算／");
        if (c & SC_CHECK_OPTIONAL) out.add("非王手可");
        out.add(help_title(s));
    } else if (s & STIP_YSHR) {
        bool stale = (s & STIP_HELPSTALE) != 0;
        if (retro_word_used) out.add(stale ? "レトロ連続協力ステイルメイト" : "レトロ連続協力詰");
        else out.printf_add("受方連続協力逆算／%s", stale ? "協力ステイルメイト" : "協力詰");
    } else if (s & STIP_DEVIL_FAMILY) {
        static const Choice devil[] = {{STIP_DEVIL, "悪魔詰"}, {STIP_DEVILSELF, "悪魔自玉詰"},
                                       {STIP_OLDDEVIL, "旧悪魔詰"}, {STIP_OLDDEVILSELF, "旧悪魔自玉詰"}};
        add_choice(out, s, devil);
    } else if (s & STIP_BEST_PLAY) {
        add_check_and_smoke(out, c);
        out.add((s & STIP_MATE) ? "最善詰" : "最善自玉詰");
    } else {
        add_check_and_smoke(out, c);
        static const Choice others[] = {
            {STIP_HELPSELFSTALE, "協力自玉ステイルメイト"}, {STIP_HELPSELFMATE, "協力自玉詰"},
            {STIP_HELPSTALE, "協力ステイルメイト"},         {STIP_HELPREP, "協力千日手"},
            {STIP_HELPREP_YO, "受先協力千日手"},            {STIP_SH, "連続協力詰"},
            {STIP_SH_STALE, "連続協力ステイルメイト"},      {STIP_SS, "連続自玉詰"},
            {STIP_SS_STALE, "連続自玉ステイルメイト"},      {STIP_SER, "連続詰"},
            {STIP_SER_STALE, "連続ステイルメイト"},         {STIP_SHS, "連続協力自玉詰"},
            {STIP_SHS_STALE, "連続協力自玉ステイルメイト"},
        };
        const char* word = pick(s, others);
        // Covers the plain helpmate, which has no entry in the table, and also the case of no
        // stipulation bit at all.
        out.add(word != nullptr ? word : "協力詰");
    }

    // HR is left out because it has already made this decision from its forward part, and FHR gets
    // no such note. For a stipulation in the 0x43500000 group an odd limit brings the note, for
    // the others in the wider mask an even one.
    if (side_notes && (s & 0xcff00000) && !(s & (STIP_HR | STIP_FHR))) {
        bool odd_side = (s & 0x43500000) != 0;
        bool odd = (move_limit & 1) != 0;
        if (odd == odd_side) out.add("（受先）");
    }
    if (c & SC_R2F) out.add("（二歩王取無効）");
    if (f & FC_HELPSELF) out.add("（ヘルプセルフ）");
    if (c & SC_KING_POS) {
        // The text contains the keyword 位置[, so a title with squares such as "王位置[53/17]" can be
        // read back by parse_king_squares.
        out.add("王位置[");
        if (king_goal_sq[0] < BOARD_SIZE) out.printf_add("%d", square_number(king_goal_sq[0]));
        if (king_goal_sq[1] < BOARD_SIZE) out.printf_add("/%d", square_number(king_goal_sq[1]));
        out.add("]");
    }
    return buffer;
}
