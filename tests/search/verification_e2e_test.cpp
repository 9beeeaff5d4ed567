// End to end: solved # problems print their solutions, short mates, cooks and
// remarks as the verification leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/text_checks.h"

namespace {

std::string run(const std::string& file, std::vector<std::string> options = {}) {
    options.insert(options.begin(), problem_file(file));
    PtyResult r = run_zorp(options);
    EXPECT_FALSE(r.timed_out) << file;
    EXPECT_EQ(r.exit_code, 0) << file;
    return lf_text(r.output);
}

// The console text without the statistics lines, whose times and counts vary.
std::string without_stats(const std::string& s) {
    std::string out;
    for (size_t i = 0;;) {
        size_t at = s.find("解析時間：", i);
        if (at == std::string::npos) return out + s.substr(i);
        out += s.substr(i, at - i);
        size_t end = s.find("検出解数：", at);
        if (end == std::string::npos) return out;
        end += std::string("検出解数：").size();
        while (end < s.size() && (isdigit(static_cast<unsigned char>(s[end])) || s[end] == ',')) ++end;
        size_t mb = end;
        while (mb < s.size() && s[mb] == ' ') ++mb;
        size_t digits = mb;
        while (digits < s.size() && (isdigit(static_cast<unsigned char>(s[digits])) || s[digits] == ',')) ++digits;
        if (digits > mb && s.compare(digits, 2, "MB") == 0) end = digits + 2;
        i = end;
    }
}

struct Case {
    const char* file;
    std::vector<std::string> options;
    std::vector<std::string> present, absent;
};

TEST(VerifyEndToEnd, SolutionsAndRemarks) {
    const Case cases[] = {
        {"mate3.txt", {}, {"52角成<96 同銀<61 62銀打 まで 3手\n", "最終手前変化〔52同銀<41〕\n", "  検討完了\n"}, {"余詰："}},
        {"yane_2_5.txt", {}, {"まで 5手\n", "検査深度 3 で変化早詰を除去します...\n"}, {"早詰\n"}},
        {"short_mate7.txt", {},
         // The short mate's own cooks are looked for too.
         {"5手の早詰を検出しました...\n", "3手以下の早詰の有無を確認します...\n", "早詰\n", "まで 5手\n",
          "余詰の有無を確認します...\n"},
         {"まで 7手"}},
        // A shorter mate found by the check for one: the proofs of the search
        // at the greater count that do not fit the new count prove nothing.
        {"short_mate15.txt", {}, {"11手の早詰を検出しました...\n", "早詰\n", "まで 11手\n"}, {"まで 2手"}},
        {"cook_first_move.txt", {}, {"余詰の有無を確認します...\n", "余詰：1手目〔52角成<34〕以下\n"}, {}},
        {"cook_first_move.txt", {"/ENSAM"}, {"まで 3手\n"}, {"余詰"}},
        // The cook search (which counts the cooks met inside cook lines too)
        // stops at the limit: the verdict says so; a higher limit finds the rest.
        {"cook_limit9.txt", {}, {"余詰：5手目〔84歩打〕以下\n", "  余詰打切\n"}, {"7手目", "検討完了"}},
        {"cook_limit9.txt", {"/L1000"}, {"余詰：7手目〔62飛成<64〕以下\n", "  検討完了\n"}, {"余詰打切"}},
        {"last_move_dual.txt", {}, {"12金打 まで 1手\n", "最終手余詰〔22金打〕\n"}, {"駒余り"}},
        {"longer_cook.txt", {"/EXXD=2"},
         {"12金打 まで 1手 駒余り 金\n", "3手までの余詰の有無を確認します...\n", "余詰：1手目〔21金打〕以下 3手\n"}, {}},
        {"longer_cook.txt", {}, {"最終手余詰〔22金打〕\n"}, {"余詰：1手目"}},
        {"leftover_mate.txt", {}, {"21金打 まで 1手\n", "最終手余詰〔22金<32〕\n"}, {"駒余り"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = without_stats(run(c.file, c.options));
        expect_parts(out, c.present, c.absent);
    }
}

// /X T lists the lines before the variation pass as well; what follows is the
// same listing as without it (the two mates here share a group, whose
// representative the second printing must choose again).
TEST(VerifyEndToEnd, ListingBeforePruningLeavesTheListingAlone) {
    const std::string head = "早詰確認、変化手順除去前の詰手順を表示します...\n";
    const std::string from = "変化別詰・非限定を除去します...\n";
    for (const char* file : {"last_move_dual.txt", "cook_first_move.txt"}) {
        SCOPED_TRACE(file);
        const std::string plain = without_stats(run(file));
        const std::string listed = without_stats(run(file, {"/XT"}));
        ASSERT_TRUE(has(listed, head)) << listed;
        ASSERT_TRUE(has(plain, from) && has(listed, from));
        EXPECT_EQ(listed.substr(listed.rfind(from)), plain.substr(plain.rfind(from)));
    }
}

}  // namespace
