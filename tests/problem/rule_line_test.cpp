// Rule texts: keywords, counts, fix-ups, refusals and the two rule writers.
#include <gtest/gtest.h>

#include <string>

#include "core/records.h"
#include "core/text.h"
#include "problem/rule_line.h"
#include "support/capture.h"

namespace {

// parse_rule builds on what is already stored, for example keeping conditions when only a
// stipulation is given, so each independent parse needs this first. NOP stands for no goal square
// and -1 for no given repetition limit.
void reset_rule_state() {
    stip_flags = fcond_flags = scond_flags = 0;
    move_limit = seq_first_moves = seq_last_moves = retro_moves = 0;
    king_goal_sq[0] = king_goal_sq[1] = NOP;
    retro_word_used = 0;
    repetition_limit_given = -1;
}

// On success, result points into the caller's line buffer, so that buffer must outlive it; on
// refusal it is null and err holds the message.
struct Parsed {
    const char* result;
    std::string err;
};

// Parses a rule text the way the readers do: upper-cased outside quotes first.
Parsed parse(const std::string& text, char* line) {
    // Works on a writable copy because upper-casing changes the text in place. Texts longer than
    // 255 bytes would be cut.
    std::snprintf(line, 256, "%s", text.c_str());
    upcase_outside_quotes(line);
    Parsed p{nullptr, {}};
    p.err = capture_stderr([&] { p.result = parse_rule(line); });
    return p;
}

std::string code() {
    char buffer[256];
    // The conversion to std::string takes a copy before the local buffer goes out of scope.
    return format_rule_code(buffer, sizeof buffer);
}

std::string title() {
    char buffer[512];
    return format_rule_title(buffer, sizeof buffer);
}

// Snapshot of the rule state for comparing two parses. The retro_word_used flag is left out:
// レトロ-2+3 and HR/H#-2+3 share one code yet have different titles.
struct Words {
    uint32_t s, f, c;
    uint16_t limit, first, last, retro;
    uint8_t sq0, sq1;
    bool operator==(const Words&) const = default;
};

Words words() {
    return {stip_flags, fcond_flags, scond_flags, move_limit, seq_first_moves, seq_last_moves, retro_moves,
            king_goal_sq[0], king_goal_sq[1]};
}

// The limit is the last count of a range (7 for H#3-7), the sum when there is a + part (6 for 5+1,
// 5 for -2+3), and 0 when no count is written.
struct Accepted {
    const char* text;
    const char* code;
    const char* title;
    uint16_t limit;
};

// Shared by the title test and the read-back test below. The code is a normal form: the
// stipulation comes first and conditions follow in the writer's order, so !R2F!AN#3 becomes
// #3!AN!R2F.
const Accepted accepted[] = {
    {"sh#5+1", "SH#5+1", "連続協力詰", 6},
    {"SER-#5", "Ser-#5", "連続詰", 5},
    {"H#3-7", "H#3-7", "協力詰", 7},
    {"SH#3-5+1", "SH#3-5+1", "連続協力詰", 6},
    {"HR/H#-2+3", "HR/H#-2+3", "協力逆算／協力詰", 5},
    {"レトロ-2+3詰", "HR/H#-2+3", "レトロ協力詰", 5},
    // A retro word alone is the helpmate its title shows.
    {"レトロ-2+3", "HR/H#-2+3", "レトロ協力詰", 5},
    {"自由レトロ-1+1", "FHR/H#-1+1", "自由レトロ協力詰", 2},
    {"受方連続協力逆算-1+1", "YSHR/H#-1+1", "受方連続協力逆算／協力詰（受先）", 2},
    {"協力千日手受先", "H@!US", "受先協力千日手", 0},
    {"受先協力千日手6", "H@6!US", "受先協力千日手", 6},
    {"協力自玉ステイルメイト3", "HS=3", "協力自玉ステイルメイト（受先）", 3},
    {"協力詰ステイルメイト", "H#", "協力詰（受先）", 0},
    {"H#3位置[55/51]", "H#3![55/51]", "協力詰王位置[55/51]", 3},
    {"#3位置[05]", "#3![]", "最善詰王位置[]", 3},
    {"キルケ", "H#!CR", "キルケ協力詰", 0},
    {"リパブリカン協力2", "H#2!RP", "リパブリカン協力詰（受先）", 2},
    {"PWCKoko#3", "#3!CX!KO", "PWC-Koko最善詰", 3},
    {"安南andernach#3", "#3!AN!AD", "安南Andernach最善詰", 3},
    {"ISARDAM-K（タイプB）S#4", "S#4!IKB", "Isardam-K（タイプB）最善自玉詰", 4},
    {"!NK2!CR!NPL#5", "#5!NK2!CR!NPL", "ネコネコ鮮キルケ駒余り禁最善詰", 5},
    {"!R2F!AN#3", "#3!AN!R2F", "安南最善詰（二歩王取無効）", 3},
    {"非王手可煙協力自玉5", "HS#5!2P!NMO", "非王手可煙協力自玉詰（受先）", 5},
    {"FHR/HS=-1+4", "FHR/HS=-1+4", "自由協力逆算／協力自玉ステイルメイト", 5},
    {"YSHR/H=-3+2", "YSHR/H=-3+2", "受方連続協力逆算／協力ステイルメイト", 5},
};

// The rule text ends at a blank, a tab or a full-width space; the pieces
// follow.
TEST(RuleText, EndsAtAnyBlank) {
    char line[256];
    for (const char* text : {"協力詰3 11OU", "協力詰3\t11OU", "協力詰3　11OU"}) {
        SCOPED_TRACE(text);
        reset_rule_state();
        Parsed p = parse(text, line);
        ASSERT_NE(p.result, nullptr) << p.err;
        // The separating blank is consumed, so the position is on the first piece, whichever kind
        // of blank was used.
        EXPECT_STREQ(p.result, "11OU");
        EXPECT_EQ(code(), "H#");
    }
}

TEST(RuleText, AcceptedTextsGiveCodeTitleAndCount) {
    char line[256];
    for (const Accepted& a : accepted) {
        reset_rule_state();
        Parsed p = parse(a.text, line);
        ASSERT_NE(p.result, nullptr) << a.text << ": " << p.err;
        EXPECT_EQ(p.err, "") << a.text;
        EXPECT_EQ(code(), a.code) << a.text;
        EXPECT_EQ(title(), a.title) << a.text;
        EXPECT_EQ(move_limit, a.limit) << a.text;
        // These goal bits must not remain in the stored stipulation, whichever words named the
        // goal.
        EXPECT_EQ(stip_flags & (STIP_GOAL_MATE | STIP_GOAL_STALE), 0u) << a.text;
    }
}

TEST(RuleText, CodeReadsBackToTheSameRule) {
    char line[256];
    for (const Accepted& a : accepted) {
        reset_rule_state();
        ASSERT_NE(parse(a.text, line).result, nullptr) << a.text;
        if (stip_flags == 0) continue;  // the writer names a missing stipulation H#
        Words before = words();
        std::string written = code();
        // Clearing the state makes the second parse stand on its own; otherwise values left from
        // the first could hide something the code failed to express.
        reset_rule_state();
        Parsed again = parse(written, line);
        ASSERT_NE(again.result, nullptr) << written << ": " << again.err;
        // Compares the parsed state rather than the text, since the written code often differs
        // from the input.
        EXPECT_TRUE(words() == before) << a.text << " -> " << written;
    }
}

TEST(RuleText, ParsedValues) {
    char line[256];
    reset_rule_state();
    parse("H#3-7", line);
    EXPECT_EQ(seq_first_moves, 3);
    EXPECT_EQ(seq_last_moves, 7);

    reset_rule_state();
    parse("SH#3-5+1", line);
    // The +1 raises both ends of the range, 3 to 4 and 5 to 6.
    EXPECT_EQ(seq_first_moves, 4);
    EXPECT_EQ(seq_last_moves, 6);

    reset_rule_state();
    parse("HR/H#-2+3", line);
    EXPECT_EQ(retro_moves, 2);
    EXPECT_EQ(stip_flags, STIP_HR | STIP_HELPMATE);

    reset_rule_state();
    parse("協力自玉ステイルメイト", line);
    // The longer word must win over the shorter keywords it is made of.
    EXPECT_EQ(stip_flags, STIP_HELPSELFSTALE);

    for (const char* text : {"協力千日手受先", "受先協力千日手"}) {
        reset_rule_state();
        parse(text, line);
        // The defender-first word merges into the stipulation in either position, so the separate
        // condition bit stays clear.
        EXPECT_EQ(stip_flags, STIP_HELPREP_YO) << text;
        EXPECT_EQ(scond_flags & SC_YO_FIRST, 0u) << text;
    }

    reset_rule_state();
    parse("H#3位置[55/51]", line);
    // Square index is (file - 1) * 9 + (rank - 1): 55 gives 4 * 9 + 4 = 40 and 51 gives 36.
    EXPECT_EQ(king_goal_sq[0], 40);
    EXPECT_EQ(king_goal_sq[1], 36);
    reset_rule_state();
    parse("#3位置[05]", line);
    // File 0 names no square, so both goals stay at NOP.
    EXPECT_EQ(king_goal_sq[0], NOP);
    EXPECT_EQ(king_goal_sq[1], NOP);

    // Conditions alone store an empty stipulation; a stipulation alone keeps the conditions.
    reset_rule_state();
    // Preset so that the parse has something to clear: conditions alone overwrite it with 0.
    stip_flags = STIP_MATE;
    parse("キルケ", line);
    EXPECT_EQ(stip_flags, 0u);
    EXPECT_EQ(fcond_flags, FC_CIRCE);
    // No reset before this call, because it checks that the circe condition from the previous one
    // survives.
    parse("H#3", line);
    EXPECT_EQ(stip_flags, STIP_HELPMATE);
    EXPECT_EQ(fcond_flags, FC_CIRCE);
}

TEST(RuleText, ReturnedPosition) {
    char line[256];
    reset_rule_state();
    Parsed p = parse("H#3 キルケ 11OU", line);
    ASSERT_NE(p.result, nullptr);
    EXPECT_STREQ(p.result, "キルケ 11OU");
    // One call reads a single token up to the blank, so the second word is returned unread and its
    // condition is not set yet.
    EXPECT_EQ(fcond_flags, 0u);

    // A token that ends the text leaves the position on the terminator.
    reset_rule_state();
    p = parse("H#3", line);
    EXPECT_EQ(p.result, line + 3);

    reset_rule_state();
    p = parse("11OU22FU", line);
    // Text that does not begin with a rule comes back at its start, not as null, which keeps a
    // pieces line distinct from a refused rule.
    EXPECT_EQ(p.result, line);
    EXPECT_EQ(stip_flags, 0u);
}

TEST(RuleText, Refusals) {
    // Includes a 21-digit count, which must be reported as too large instead of wrapping, and a
    // retro total just over the limit: 2 + 59999 = 60001.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"SH#5", "連続系で「+1」指定なし"},
        {"H#7-3", "順次検索指定エラー"},
        {"#70000", "詰手数大き過ぎ"},
        {"#123456789012345678901", "詰手数大き過ぎ"},
        {"HR/H#-20000+3", "逆算手数大き過ぎ"},
        {"HR/H#-2", "逆算指定手数異常"},
        {"HR/H#-2+59999", "詰手数大き過ぎ"},
        {"成禁!ANP", "成禁／絶対成禁：排他"},
        {"#3!RP", "最善系：リパブリカン未サポート"},
        {"!R2F#3", "二歩王取無効エラー（異筋移動二歩禁条件指定＆駒なし）"},
        {"レトロ-1+2キルケ", "キルケ：逆算未サポート"},
        {"天竺複玉#3", "天竺：多玉詰／複玉詰未サポート"},
        {"ヘルプセルフ#3", "ヘルプセルフ：協力系のみ"},
        {"H#S#3", "詰条件重複指定"},
        {"協力最善3", "詰条件重複指定"},
        {"レトロ最善-1+2", "詰条件重複指定"},
    };
    char line[256];
    for (const auto& c : cases) {
        reset_rule_state();
        Parsed p = parse(c.text, line);
        EXPECT_EQ(p.result, nullptr) << c.text;
        EXPECT_EQ(p.err, std::string("？？？　") + c.message + "...\n") << c.text;
        // A refusal may come late in the text, after valid keywords, yet nothing of it may be
        // stored.
        EXPECT_EQ(stip_flags, 0u) << c.text;
        EXPECT_EQ(fcond_flags | scond_flags, 0u) << c.text;
    }
}

TEST(RuleText, DevilRepetitionLimit) {
    const struct {
        const char* text;
        int given;
        int limit;
    } cases[] = {{"E#3", -1, 0x7fffffff}, {"ES#3", -1, 0x7fffffff}, {"EO#3", -1, 2}, {"EOS#3", -1, 2}, {"EO#3", 1, 1}};
    char line[256];
    for (const auto& c : cases) {
        reset_rule_state();
        // Set after the reset, which would put it back to -1.
        repetition_limit_given = c.given;
        parse(c.text, line);
        // Without a given limit, E and ES get the largest int while EO and EOS get 2; a given
        // value of 1 replaces that 2.
        EXPECT_EQ(devil_repeat_limit, c.limit) << c.text;
    }
}

TEST(RuleText, KeywordTableHasEveryEntry) {
    int n = 0;
    while (rule_keywords[n].text != nullptr) ++n;
    // The table ends at the entry with null text. This number has to change together with the
    // table, so an entry lost by accident is noticed.
    EXPECT_EQ(n, 218);
}

}  // namespace
