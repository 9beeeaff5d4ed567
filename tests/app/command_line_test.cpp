// Command line, environment file and the code-page-932 text helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/records.h"
#include "core/text.h"
#include "host/process.h"
#include "support/capture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a temporary directory of its own.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be read before the directory is changed, since TearDown needs it to go back.
        saved_dir_ = fs::current_path();
        // An array and not a literal, because mkdtemp writes the name it chose over the X's.
        char pattern[] = "/tmp/zorp_cmdline_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leave the directory before deleting it, or the process would be left with a current
        // directory that no longer exists.
        fs::current_path(saved_dir_);
        fs::remove_all(dir_);
    }
    fs::path saved_dir_, dir_;
};

// The two problem files hold one different byte each, 'P' and 'Q', so that reading one byte tells
// which of them the parser opened.
class CommandLine : public InTempDir {
protected:
    void SetUp() override {
        // The base set-up comes first, because the relative names below must land in the temporary
        // directory. TearDown runs the other way round: it closes the files before the directory
        // is removed.
        InTempDir::SetUp();
        ResetState();
        write_file("p.txt", "P");
        fs::create_directory("sub");
        write_file("sub/q.txt", "Q");
    }
    void TearDown() override {
        CloseFiles();
        InTempDir::TearDown();
    }
    // The parser reports through globals, and one test runs many command lines, so each case has
    // to start from these values again.
    void ResetState() {
        run_phase = 0;
        input_file_name[0] = output_file_name[0] = output_file_name_default[0] = '\0';
        std::strcpy(save_file_name, "ZR000.zrs");
        resume_requested = batch_mode = 0;
        pause_at_exit = pause_at_exit_default = 0;
        brief_output = no_board_diagrams = 0;
        solution_limit = 10;
        trace_level = 0;
    }
    void CloseFiles() {
        if (input_) std::fclose(input_);
        if (output_file) std::fclose(output_file);
        if (resume_file) std::fclose(resume_file);
        // The pointers are cleared because TearDown calls this once more after a test's own call;
        // closing the same stream twice is undefined.
        output_file = resume_file = nullptr;
        input_ = nullptr;
    }
    // Runs the parser on the arguments after the program name.
    FILE* parse(std::vector<std::string> args) {
        // The strings are kept in a member because argv_ points into them. The program name goes
        // in before any pointer is taken, since inserting later could move the strings. The count
        // passed leaves out the closing null pointer.
        args_ = std::move(args);
        args_.insert(args_.begin(), "zorp");
        argv_.clear();
        for (std::string& a : args_) argv_.push_back(a.data());
        argv_.push_back(nullptr);
        input_ = parse_command_line(static_cast<int>(args_.size()), argv_.data());
        return input_;
    }
    // The first byte of the opened problem file, or 0 without one.
    int opened() { return input_ != nullptr ? std::fgetc(input_) : 0; }

    FILE* input_ = nullptr;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
};

TEST_F(CommandLine, OpensFilesAndSetsMode) {
    // An absolute path begins with '/' just like an option; since it names an existing file, it
    // has to be opened as the problem.
    const std::string absolute = (dir_ / "sub/q.txt").string();
    // Points the table fixes: one argument can hold several options in either case, as in
    // "/l5/bm". After /O the slash belongs to the file name, whose case is kept. A file given by
    // /I wins over a plain one before it. /EBATCH has no effect without a problem file.
    const struct {
        std::vector<std::string> args;
        int file;    // first byte of the problem file opened, 0 for none
        // 0 with a problem file, 9 without one, and 8 when a file is to be run as a batch.
        int phase;
        std::function<void()> check;
    } cases[] = {
        {{"/O"}, 0, 9, [] {
             EXPECT_NE(output_file, nullptr);
             EXPECT_STREQ(output_file_name, "ZR000.ZRO");
             EXPECT_STREQ(output_file_name_default, "ZR000.ZRO");
             EXPECT_TRUE(fs::exists("ZR000.ZRO"));
         }},
        {{"p.txt", "/L0"}, 'P', 0, [] { EXPECT_EQ(solution_limit, 0); }},
        {{"/L3", "p.txt"}, 'P', 0, [] { EXPECT_EQ(solution_limit, 3); }},
        {{"/l5/bm"}, 0, 9, [] {
             EXPECT_EQ(solution_limit, 5);
             EXPECT_EQ(no_board_diagrams, 0xff);
             EXPECT_EQ(no_board_diagrams_default, 0xff);
         }},
        {{"sub/q.txt"}, 'Q', 0, [] { EXPECT_STREQ(input_file_name, "sub/q.txt"); }},
        {{absolute}, 'Q', 0, [] {}},
        {{"p.txt", "/Isub/q.txt"}, 'Q', 0, [] { EXPECT_STREQ(input_file_name, "sub/q.txt"); }},
        {{"/T"}, 0, 9, [] { EXPECT_EQ(trace_level, 2); }},
        {{"/X", "/B", "/P"}, 0, 9, [] {
             EXPECT_EQ(brief_output, 0);
             EXPECT_EQ(pause_at_exit, 0xff);
             EXPECT_EQ(pause_at_exit_default, 0xff);
         }},
        {{"/B2"}, 0, 9, [] { EXPECT_EQ(brief_output, 2); }},
        {{"/EBATCH"}, 0, 9, [] { EXPECT_EQ(batch_mode, 0); }},
        {{"p.txt", "/EBATCH"}, 'P', 8, [] { EXPECT_EQ(batch_mode, 0xff); }},
        {{"/L5/Osub/Res.Zro"}, 0, 9, [] {
             EXPECT_EQ(solution_limit, 5);
             EXPECT_STREQ(output_file_name, "sub/Res.Zro");
             EXPECT_TRUE(fs::exists("sub/Res.Zro"));
         }},
    };
    for (const auto& c : cases) {
        ResetState();
        parse(c.args);
        EXPECT_EQ(opened(), c.file) << c.args[0];
        EXPECT_EQ(run_phase, c.phase) << c.args[0];
        c.check();
        // Closed only after the check, because a check may look at output_file.
        CloseFiles();
    }
}

TEST_F(CommandLine, SaveFileStartsAResume) {
    write_file("Save.zrs", "S");
    // A save file leads to phase 7, and the stream is handed over unread: its first byte is still
    // there.
    parse({"/RSave.zrs"});
    EXPECT_EQ(resume_requested, 0xff);
    EXPECT_EQ(run_phase, 7);
    ASSERT_NE(resume_file, nullptr);
    EXPECT_EQ(std::fgetc(resume_file), 'S');
}

TEST_F(CommandLine, Errors) {
    const std::string long_name(300, 'n');
    // Ten /E options are one too many, as the test of nine shows. This case and "/TZ" end with
    // code 1 and nothing on the error stream.
    std::vector<std::string> ten_e;
    for (int i = 0; i < 10; ++i) ten_e.push_back("/ETD=1");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"/Q"}, "zorp: オプション文字エラー... /Q\n\n"},
        {{"/L"}, "zorp: オプション引数なし... /L\n\n"},
        {{"/P5"}, "zorp: オプション文字エラー... /P5\n\n"},
        {{"/l5/q"}, "zorp: オプション文字エラー... /l5/q\n\n"},
        {{"missing.txt"}, "zorp: 入力ファイル missing.txt オープンエラー...\n\n"},
        {{"/Onodir/x.zro"}, "zorp: 出力ファイル nodir/x.zro オープンエラー...\n\n"},
        {{"p.txt", "/Rmissing.zrs"}, "zorp: 待避ファイル missing.zrs オープンエラー...\n\n"},
        // A mistyped path through an existing directory is a file name, never
        // options (here /T, /R and /O).
        {{"/tmp/zorp_no_such_problem.txt"}, "zorp: 入力ファイル /tmp/zorp_no_such_problem.txt オープンエラー...\n\n"},
        {{"/root/zorp_no_such_problem.txt"}, "zorp: 入力ファイル /root/zorp_no_such_problem.txt オープンエラー...\n\n"},
        {{"/opt/zorp_no_such/p.txt"}, "zorp: 入力ファイル /opt/zorp_no_such/p.txt オープンエラー...\n\n"},
        // A directory is no problem or save file.
        {{"/tmp"}, "zorp: 入力ファイル /tmp はファイルではありません...\n\n"},
        {{"sub"}, "zorp: 入力ファイル sub はファイルではありません...\n\n"},
        {{"/R/tmp"}, "zorp: 待避ファイル /tmp はファイルではありません...\n\n"},
        {{"/TZ"}, ""},
        {{"/XXZZ"}, "zorp: /XXxxオプションの値が誤っています...\n"},
        {ten_e, ""},
        {{long_name}, "zorp: ファイル名が長過ぎます... " + long_name + "\n\n"},
    };
    for (const auto& c : cases) {
        // Each of these errors ends the process, so the parser runs in a child.
        ChildResult r = run_in_child_stderr([&] { parse(c.args); });
        EXPECT_EQ(r.exit_code, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

TEST_F(CommandLine, NineEOptionsAreAccepted) {
    std::vector<std::string> args;
    // The values differ so that the last one can be seen to win: nine options leave a depth of 9.
    for (int i = 1; i <= 9; ++i) args.push_back("/ETD=" + std::to_string(i));
    parse(args);
    EXPECT_EQ(variation_check_depth, 9);
    // ResetState does not cover this value, so the test puts back 0xffff itself.
    variation_check_depth = 0xffff;
}

TEST(OptionScanner, SplitsAtSlashesAndTakesDefaults) {
    char a1[] = "/l5/Bm/T";
    char a2[] = "/Ofile/Name";
    char a3[] = "/X";
    char* argv[] = {nullptr, a1, a2, a3, nullptr};
    // The scanner keeps its place between calls in these globals, so they must be set to the start
    // before a new argument list is read.
    option_index = 1;
    option_cursor = option_saved_char = nullptr;
    option_scan_done = 0;
    // A ':' marks a letter that takes a value, and brackets give the value used when none follows:
    // a bare "/T" yields "2" and "/X" a blank. Values come back in capitals, so "/Bm" gives "M".
    // The slash inside the /O value does not start a new option.
    const char* tmpl = "R:O[ZR000.ZRO]B[ ]L:E:M:I:T[2]H:X[ ]P";
    const struct {
        int letter;
        const char* value;
    } expected[] = {{'L', "5"}, {'B', "M"}, {'T', "2"}, {'O', "FILE/NAME"}, {'X', " "}};
    for (const auto& e : expected) {
        EXPECT_EQ(scan_option(argv, tmpl), e.letter);
        ASSERT_NE(option_arg, nullptr);
        EXPECT_STREQ(option_arg, e.value);
    }
    EXPECT_EQ(scan_option(argv, tmpl), -1);
    // Asked again after the end, the scanner must keep returning -1.
    EXPECT_EQ(scan_option(argv, tmpl), -1);
    // The argument must read as before, although its options were handed out one by one as
    // separate strings.
    EXPECT_STREQ(a1, "/l5/Bm/T");
}

class EnvFile : public InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        // 50 is none of the widths a file in these tests sets, so it shows that a line was
        // ignored.
        trace_print_width = 50;
        win10_console = 0;
        program_dir[0] = '\0';
    }
};

TEST_F(EnvFile, SystemVariables) {
    // "*", 0 and a number too large all give 60000, while a negative or non-numeric value leaves
    // the width alone. A setting counts only inside its own section. The comment with 130 x's
    // checks that the tail of a long line is not taken as a setting of its own.
    const struct {
        std::string text;
        int width;
        uint8_t win10;
    } cases[] = {
        {"[SYS_VAR]\nTRACE_PRINT_WIDTH=*\n", 60000, 0},
        {"[システム変数]\nWIN10\nTRACE_PRINT_WIDTH=80\n", 80, 0xff},
        {"[SYS_VER]\r\nTRACE_PRINT_WIDTH=0\r\n", 60000, 0},
        {"[SYS_VAR]\nTRACE_PRINT_WIDTH=-5\n", 50, 0},
        {"[SYS_VAR]\nTRACE_PRINT_WIDTH=abc\n", 50, 0},
        {"[SYS_VAR]\nTRACE_PRINT_WIDTH=99999999999\n", 60000, 0},
        {"TRACE_PRINT_WIDTH=70\n", 50, 0},
        {"[SYS_VAR]\n[OTHER]\nTRACE_PRINT_WIDTH=70\n", 50, 0},
        {"[SYS_VAR]\n#TRACE_PRINT_WIDTH=70\n", 50, 0},
        {"[SYS_VAR]\n#" + std::string(130, 'x') + "TRACE_PRINT_WIDTH=70\n", 50, 0},
        {"[EXT_FP_DEF]\n[システム版数]\nTRACE_PRINT_WIDTH=9\n", 9, 0},
    };
    for (const auto& c : cases) {
        trace_print_width = 50;
        win10_console = 0;
        write_file("zorp_env.txt", c.text);
        // The result is 0 for values that are not accepted too.
        EXPECT_EQ(read_env_file(), 0) << c.text;
        EXPECT_EQ(trace_print_width, c.width) << c.text;
        EXPECT_EQ(win10_console, c.win10) << c.text;
    }
}

TEST_F(EnvFile, CurrentDirectoryFirstThenProgramDirectory) {
    // A missing file is no error: the result is 0 and the width stays at 50.
    EXPECT_EQ(read_env_file(), 0);
    EXPECT_EQ(trace_print_width, 50);

    fs::create_directory("bin");
    write_file("bin/zorp_env.txt", "[SYS_VAR]\nTRACE_PRINT_WIDTH=20\n");
    std::strcpy(program_dir, (dir_ / "bin").c_str());
    EXPECT_EQ(read_env_file(), 0);
    EXPECT_EQ(trace_print_width, 20);

    // The file in the program directory is still there with 20, so reading 30 shows that the
    // current directory goes first.
    write_file("zorp_env.txt", "[SYS_VAR]\nTRACE_PRINT_WIDTH=30\n");
    EXPECT_EQ(read_env_file(), 0);
    EXPECT_EQ(trace_print_width, 30);
    program_dir[0] = '\0';
}

TEST(TextHelpers, DoubleByteAwareness) {
    // ヂ is 0x83 0x61: its second byte looks like 'a'.
    const char text[] = "aヂb";
    // 0 is a single byte, 1 the first and 2 the second byte of a double-byte character.
    const int expected[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(test_dbcs_at(text, text + i), expected[i]) << i;

    // Raising the second byte of ヂ from 0x61 to 0x41 would turn it into another character. Quoted
    // text keeps its case here, while upcase_text below pays no attention to quotes.
    char quoted[] = "ab\"cd\"ヂe";
    upcase_outside_quotes(quoted);
    EXPECT_STREQ(quoted, "AB\"cd\"ヂE");
    char plain[] = "x\"yヂ";
    upcase_text(plain);
    EXPECT_STREQ(plain, "X\"Yヂ");

    EXPECT_STREQ(skip_blanks(" \t　x"), "x");
    // ヂ takes two bytes and 'a' one, so the full-width blank starts at offset 3.
    const char word[] = "ヂa　b";
    EXPECT_EQ(skip_to_blank(word), word + 3);
    const char tail[] = "ヂa";
    // Offset 1 holds the same byte value as 'a', but as the second half of ヂ it must not match.
    EXPECT_EQ(find_char(tail, 'a'), tail + 2);
    EXPECT_EQ(find_last_char(text, 'a'), text);
    // The bytes are 0x83 0x61 0x61 0x62, so a plain search would find "aa" at offset 1, starting
    // in the middle of a character.
    EXPECT_EQ(find_text("ヂab", "aa"), nullptr);
    EXPECT_STREQ(find_text("ヂab", "ab"), "ab");
}

}  // namespace
