// The help file the build puts beside the program: its sections are there, its
// lines fit the screen, and the words the program accepts (rule and condition
// keywords, catalogue pieces, command-line options) are listed where a user
// looks for them. The lists come from the program's own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/records.h"
#include "editor/help_and_input.h"
#include "host/process.h"
#include "problem/rule_line.h"
#include "support/test_files.h"

namespace {

// The lines of a section as the pager reads them from the shipped file.
class ShippedHelp : public ::testing::Test {
protected:
    char saved_program_dir[PROGRAM_PATH_MAX + 1];

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(ZORP_HELP_FILE));
        std::memcpy(saved_program_dir, program_dir, sizeof program_dir);
        const std::string dir = std::filesystem::path(ZORP_HELP_FILE).parent_path().string();
        std::snprintf(program_dir, sizeof program_dir, "%s", dir.c_str());
    }
    void TearDown() override { std::memcpy(program_dir, saved_program_dir, sizeof program_dir); }

    static std::vector<std::string> section(const char* header) {
        const int n = load_help_section(header);
        if (n == HELP_LINE_COUNT) return {};  // no such header
        return std::vector<std::string>(help_lines, help_lines + n);
    }
    // The words of a section: its lines split at ASCII blanks (no CP932 trail
    // byte is a blank).
    static std::set<std::string> words(const char* header) {
        std::set<std::string> out;
        for (const std::string& line : section(header)) {
            size_t at = 0;
            while (at < line.size()) {
                const size_t end = std::min(line.find(' ', at), line.size());
                if (end > at) out.insert(line.substr(at, end - at));
                at = end + 1;
            }
        }
        return out;
    }
};

// What a check found missing, one item a line.
std::string listing(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items) s += "  " + item + "\n";
    return s;
}

TEST_F(ShippedHelp, EverySectionIsThere) {
    for (const char* header : help_section_headers)
        EXPECT_FALSE(section(header).empty()) << "no section or an empty one: " << header;
    EXPECT_EQ(section(help_section_headers[0]).size(), static_cast<size_t>(KEY_HELP_LINE_COUNT));
}

TEST_F(ShippedHelp, LinesFitTheScreen) {
    // The key help stands right of the board from column 36 and keeps clear of
    // the last column.
    constexpr size_t TEXT_MAX = HELP_LINE_MAX, KEY_HELP_MAX = 44;
    const std::string text = read_file(ZORP_HELP_FILE);
    std::vector<std::string> too_long;
    bool in_key_help = false;
    int number = 0;
    for (size_t at = 0; at < text.size(); ++number) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool header = false;
        for (const char* h : help_section_headers) header = header || line.rfind(h, 0) == 0;
        if (header) in_key_help = line.rfind(help_section_headers[0], 0) == 0;
        const bool key_help = in_key_help && !header && line[0] != '#';
        if (line.size() > (key_help ? KEY_HELP_MAX : TEXT_MAX))
            too_long.push_back(std::to_string(number + 1) + ": " + line);
    }
    EXPECT_TRUE(too_long.empty()) << "lines over " << TEXT_MAX << " bytes (key help: " << KEY_HELP_MAX
                                  << "):\n" << listing(too_long);
}

TEST_F(ShippedHelp, RuleAndConditionKeywordsAreListed) {
    const std::set<std::string> rules = words("[ルール情報]"), conditions = words("[条件情報]");
    std::vector<std::string> missing;
    for (const RULE_KEYWORD* k = rule_keywords; k->text != nullptr; ++k) {
        const bool stipulation = k->stip != 0;
        if (!(stipulation ? rules : conditions).count(k->text))
            missing.push_back(std::string(k->text) + (stipulation ? " in [ルール情報]" : " in [条件情報]"));
    }
    EXPECT_TRUE(missing.empty()) << "keywords not listed:\n" << listing(missing);
}

TEST_F(ShippedHelp, CataloguePiecesAreListed) {
    const std::set<std::string> listed = words("[フェアリー駒情報]");
    const std::vector<std::string> lines = section("[フェアリー駒情報]");
    std::vector<std::string> missing;
    // The rows after the standard pieces, up to the rows the definitions fill.
    for (int row = FP_PD; row < FP_CX; ++row) {
        const FP_INFO& piece = fp_info[row];
        if (piece.name == nullptr || piece.alias == nullptr) continue;
        for (const char* const* a = piece.alias; *a != nullptr; ++a)
            if (!listed.count(*a)) missing.push_back(std::string(*a) + " (" + piece.name + ")");
        bool named = false;
        for (const std::string& line : lines) named = named || line.find(piece.name) != std::string::npos;
        if (!named) missing.push_back(piece.name);
    }
    EXPECT_TRUE(missing.empty()) << "catalogue codes, faces or names not in [フェアリー駒情報]:\n" << listing(missing);
}

TEST_F(ShippedHelp, CommandLineOptionsAreListed) {
    const std::set<std::string> listed = words("[オプション情報]");
    std::vector<std::string> missing;
    int depth = 0;
    for (const char* t = command_template; *t != '\0'; ++t) {
        depth += *t == '[' ? 1 : *t == ']' ? -1 : 0;
        if (depth != 0 || *t < 'A' || *t > 'Z') continue;
        const std::string option = std::string("/") + *t;
        bool found = false;
        for (const std::string& w : listed) found = found || w.rfind(option, 0) == 0;
        if (!found) missing.push_back(option);
    }
    EXPECT_TRUE(missing.empty()) << "options not in [オプション情報]:\n" << listing(missing);
}

}  // namespace
