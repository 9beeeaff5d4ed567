// Program start and exit: banner, run modes, exit codes, the terminal mode on
// every way out, assertions, allocation failures, program directory, closing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/command_line.h"
#include "core/program.h"
#include "core/records.h"
#include "host/console.h"
#include "host/files.h"
#include "host/process.h"
#include "support/program_run.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace {

const std::string banner = std::string("zorp ") + VERSION_TEXT + " - " + NOTICE_TEXT + "\n\n";
const std::string cursor_on = "\x1b[?25h";

// The statistics line's time and position count, which vary with the machine
// and the search, as T and N.
std::string masked_counts(const std::string& text) {
    std::string s = std::regex_replace(text, std::regex("解析時間：[^ ]*秒"), "解析時間：T");
    return std::regex_replace(s, std::regex("展開局面数：[0-9,]+"), "展開局面数：N");
}

}  // namespace

// Header and board of mate3.txt as the console shows them.
#define MATE3_HEADER \
    "最善詰 3手\n\n" \
    "持駒：飛2角金4桂4香4歩18\x1b[K\n" \
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\n" \
    "+---------------------------+\n" \
    "| ・ ・ ・v銀~玉v銀 ・ ・ ・|一\n" \
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n" \
    "| ・ ・ ・ ・ 銀 ・ ・ ・ ・|三\n" \
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n" \
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n" \
    "| 角 ・ ・ ・ ・ ・ ・ ・ ・|六\n" \
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n" \
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n" \
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\n" \
    "+---------------------------+\n" \
    "持駒：銀\x1b[K\n\n"

TEST(Startup, RunModesPrintBannerThenTheirEnd) {
    const std::string dir = temp_dir("test");
    struct Case {
        std::vector<std::string> args;
        std::string after_banner;
        int code;
    } cases[] = {
        {{problem_file("mate3.txt"), "/L0"}, "/L0\n\n" MATE3_HEADER, 0},
        {{"no_such_file.txt"}, "zorp: 入力ファイル no_such_file.txt オープンエラー...\n\n", 1},
        // A mistyped absolute path is a file name, not /T, /R or /O options.
        {{"/tmp/zorp_no_such.txt"}, "zorp: 入力ファイル /tmp/zorp_no_such.txt オープンエラー...\n\n", 1},
        {{"/root/zorp_no_such.txt"}, "zorp: 入力ファイル /root/zorp_no_such.txt オープンエラー...\n\n", 1},
        {{"/opt/zorp_no_such/p.txt"}, "zorp: 入力ファイル /opt/zorp_no_such/p.txt オープンエラー...\n\n", 1},
        // A save file that is not there, and a directory, are said to be so.
        {{"/Rtypo.zrs"}, "zorp: 待避ファイル typo.zrs オープンエラー...\n\n", 1},
        {{"/tmp"}, "zorp: 入力ファイル /tmp はファイルではありません...\n\n", 1},
        {{"/R/tmp"}, "zorp: 待避ファイル /tmp はファイルではありません...\n\n", 1},
    };
    for (const auto& c : cases) {
        PtyResult r = run_zorp(c.args, dir);
        SCOPED_TRACE(c.after_banner);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(masked_counts(lf_text(r.output)), banner + c.after_banner + cursor_on);
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_TRUE(r.mode_restored);
    }
}

// Without a problem file the editor starts; ESC on the empty problem ends it.
TEST(Startup, WithoutAProblemFileTheEditorRuns) {
    PtyOptions opts;
    opts.cwd = temp_dir("test");
    opts.input = {{"\x1b", "問題編集", 0}};
    PtyResult r = run_pty(ZORP_BINARY, opts);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(lf_text(r.output).substr(0, banner.size()), banner);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.mode_restored);
}

TEST(Startup, StandardInputNotTerminalFailsBeforeBanner) {
    PtyOptions opts;
    opts.stdin_devnull = true;
    PtyResult r = run_pty(ZORP_BINARY, opts);
    EXPECT_EQ(r.output,
              "init_console_win32(): GetConsoleMode() error - 25\r\n"
              "zorp: standard input is not a terminal; run zorp from a terminal.\r\n");
    EXPECT_EQ(r.exit_code, 6);
    EXPECT_TRUE(r.mode_restored);
}

// The screen's character set: the locale's, UTF-8 where the locale names none
// beyond ASCII, or what ZORP_CHARSET says.
TEST(Startup, BannerFollowsTheLocaleCodeset) {
    const std::string banner = "zorp 0.1 (dev) - 詰将棋・フェアリー詰将棋解図プログラム\n\n";  // CP932
    const std::string utf8(reinterpret_cast<const char*>(u8"zorp 0.1 (dev) - 詰将棋・フェアリー詰将棋解図プログラム\n\n"));
    const std::string euc = "zorp 0.1 (dev) - \xb5\xcd\xbe\xad\xb4\xfd\xa1\xa6\xa5\xd5\xa5\xa7\xa5\xa2\xa5\xea"
                            "\xa1\xbc\xb5\xcd\xbe\xad\xb4\xfd\xb2\xf2\xbf\xde\xa5\xd7\xa5\xed\xa5\xb0\xa5\xe9\xa5\xe0\n\n";
    const struct {
        std::vector<std::string> env;
        std::string expected;
    } cases[] = {
        {{"LC_ALL=C.UTF-8", "ZORP_CHARSET="}, utf8},
        {{"LC_ALL=C", "ZORP_CHARSET="}, utf8},
        {{"LC_ALL=C.UTF-8", "ZORP_CHARSET=CP932"}, banner},
        {{"LC_ALL=C", "ZORP_CHARSET=EUC-JP"}, euc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env[0] + " " + c.env[1]);
        PtyOptions opts;
        opts.env = c.env;
        opts.cwd = temp_dir("test");
        opts.input = {{"\x1b", "zorp", 300}};
        PtyResult r = run_pty(ZORP_BINARY, opts);
        EXPECT_EQ(lf_text(r.output).substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(r.exit_code, 0);
    }
}

// The raw mode is set, then the process ends in one of its ways.
TEST(Startup, TerminalModeRestoredOnEveryWayOut) {
    struct Case {
        const char* name;
        std::function<void()> end;
        int code;    // expected exit code, or -1 for a signal
        int signal;
    } cases[] = {
        {"exit", [] { std::exit(0); }, 0, 0},
        {"exit_program", [] { exit_program(2); }, 2, 0},
        {"assertion", [] { int volatile two = 2; ZORP_ASSERT(two == 3); }, 255, 0},
        {"SIGTERM", [] { raise(SIGTERM); }, -1, SIGTERM},
        {"SIGHUP", [] { raise(SIGHUP); }, -1, SIGHUP},
        {"SIGQUIT", [] { raise(SIGQUIT); }, -1, SIGQUIT},
        {"SIGABRT", [] { std::abort(); }, -1, SIGABRT},
        {"SIGSEGV raised", [] { raise(SIGSEGV); }, -1, SIGSEGV},
        {"SIGSEGV fault", [] { volatile int* volatile p = nullptr; *p = 1; }, -1, SIGSEGV},
    };
    for (const auto& c : cases) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers catch the null store themselves and end without exit handlers.
        if (std::string(c.name) == "SIGSEGV fault") continue;
#endif
        SCOPED_TRACE(c.name);
        ReportPipe report;
        PtyResult r = run_pty_function([&] {
            init_console_text();
            init_console_win32();
            termios t;
            tcgetattr(0, &t);
            report.put((t.c_lflag & (ICANON | ECHO | ISIG)) == 0 ? "raw" : "cooked");
            c.end();
            return 0;
        });
        EXPECT_EQ(report.take(), "raw");
        EXPECT_TRUE(r.mode_restored);
        if (c.code >= 0) {
            EXPECT_EQ(r.exit_code, c.code);
        } else {
            // The sanitizers of the debug build report a fault signal themselves and exit.
            EXPECT_TRUE(r.signal == c.signal || r.exit_code > 0) << r.signal << " " << r.exit_code;
        }
    }
}

TEST(Startup, RestoreFailureAtExitEndsWithCode6) {
    PtyResult r = run_pty_function([] {
        init_console_text();
        init_console_win32();
        dup2(open("/dev/null", O_RDONLY), 0);
        return 3;
    });
    EXPECT_EQ(r.output, "reset_console_win32(): SetConsoleMode() error - 25\r\n");
    EXPECT_EQ(r.exit_code, 6);
}

TEST(Startup, AssertionNamesFileLineAndExpression) {
    const int line = __LINE__ + 4;
    PtyResult r = run_pty_function([] {
        init_console_text();
        int volatile node = 0;
        ZORP_ASSERT(node != 0);
        return 0;
    });
    EXPECT_EQ(lf_text(r.output), "\nstartup_test(" + std::to_string(line) + "): node != 0\n" + cursor_on);
    EXPECT_EQ(r.exit_code, 255);
}

TEST(Startup, FatalAllocErrorEndsWithCode9) {
    struct Case {
        int64_t start;
        std::string lead;
    } cases[] = {{0, ""}, {1700000000, "\n\n"}};
    for (const auto& c : cases) {
        PtyResult r = run_pty_function([&] {
            init_console_text();
            start_time = c.start;
            fatal_alloc_error("局面構造体領域");
            return 0;
        });
        EXPECT_EQ(lf_text(r.output),
                  c.lead + "zorp: 局面構造体領域メモリ割当てエラー...\nzorp: シグナル受信 - 0\n" + cursor_on);
        EXPECT_EQ(r.exit_code, 9);
    }
}

TEST(Startup, ProgramDirectoryIsPathUpToLastSeparator) {
    struct Case {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/usr/local/bin/zorp", "/usr/local/bin"},
        {"zorp", ""},
        {"/zorp", ""},
        {"/a/表/zorp", "/a/表"},  // CP932 trail byte 0x5C inside a name
    };
    for (const auto& c : cases) {
        char dir[PROGRAM_PATH_MAX + 1];
        program_dir_of(c.path, dir);
        EXPECT_STREQ(dir, c.dir) << c.path;
    }
    init_program_path();
    std::string path = program_path;
    EXPECT_EQ(std::string(program_dir) + "/zorp_tests", path);
}

TEST(Startup, ClosingWritesEndLineAndDropsEmptyBriefFile) {
    const std::string dir = temp_dir("test");
    struct Case {
        const char* name;
        uint8_t brief;
        int code;
        const char* content;   // written before closing
        bool exists;
        const char* result;
    } cases[] = {
        {"normal", 0, 0, "x\n", true, "x\n以上\n\n"},
        {"failed run", 0, 1, "x\n", true, "x\n"},
        {"brief with content", 2, 0, "x\n", true, "x\n"},
        {"brief left empty", 2, 0, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/out.zro";
        std::snprintf(output_file_name, sizeof output_file_name, "%s", path.c_str());
        output_file = open_appending(output_file_name, &output_file_made);
        ASSERT_NE(output_file, nullptr);
        std::fputs(c.content, output_file);
        brief_output = c.brief;
        close_output_file(c.code);
        EXPECT_EQ(output_file, nullptr);
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st) == 0, c.exists);
        if (c.exists) {
            EXPECT_EQ(read_file(path), c.result);
        }
        std::remove(path.c_str());
    }
    brief_output = 0;
    output_file_name[0] = 0;
}

// Under brief output the closing removes an output file that this run made and
// left empty, and nothing else: not a file that was there before, not a device.
// A batch's children open the file through their problem's option lines.
TEST(Startup, BriefOutputRemovesOnlyTheEmptyFileItMade) {
    const auto nothing = [](const std::string&) { return true; };
    const auto empty_file = [](const std::string& p) {
        write_file(p, "");
        return true;
    };
    const auto device = [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; };
    struct Case {
        const char* name;
        bool batch;
        bool search;
        std::function<bool(const std::string&)> make;  // what stands at the name before; false: cannot be made here
        bool stays;
        bool is_device;
    } cases[] = {
        {"made and left empty", false, false, nothing, false, false},
        {"made, with a solution", false, true, nothing, true, false},
        {"empty file from before", false, false, empty_file, true, false},
        {"device node", false, false, device, true, true},
        {"batch, made and left empty", true, false, nothing, false, false},
        {"batch, empty file from before", true, false, empty_file, true, false},
        {"batch, device node", true, false, device, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = temp_dir("brief");
        const std::string path = dir + "/out";
        if (!c.make(path)) {
            std::printf("[  SKIPPED ] %s: no device node can be made here\n", c.name);
            continue;
        }
        std::vector<std::string> args;
        if (c.batch) {
            write_file(dir + "/batch.txt", "//L0\n//B2\n" + read_file(problem_file("mate3.txt")));
            args = {"batch.txt", "/EBATCH", "/O" + path};
        } else {
            args = {problem_file("mate3.txt"), "/B2", "/O" + path};
            if (!c.search) args.push_back("/L0");
        }
        PtyResult r = run_zorp(args, dir);
        EXPECT_EQ(r.exit_code, 0) << lf_text(r.output);
        struct stat st;
        const bool there = lstat(path.c_str(), &st) == 0;
        EXPECT_EQ(there, c.stays);
        if (there) {
            EXPECT_EQ(S_ISCHR(st.st_mode), c.is_device);
        }
    }
}

// Every write into the output file and its close are checked: a file that
// cannot take what is written ends the run with the output error and code 2,
// with or without a solution written. /dev/full stands for a full disk, and so
// does a file-size limit on a regular file.
TEST(Startup, OutputThatCannotBeWrittenEndsWithCode2) {
    const std::string error = "\n\nzorp: 出力ファイル書込みエラー...\n\n";
    // Bytes of the header that long_search.txt writes into the output file.
    const std::string scratch = temp_dir("output");
    run_zorp({problem_file("long_search.txt"), "/L0", "/Oh.zro"}, scratch);
    const rlim_t header = read_file(scratch + "/h.zro").size() - std::string("以上\n\n").size();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        rlim_t limit;  // file-size limit on a regular output file, or 0
        std::vector<PtyInput> input;
    } cases[] = {
        {"no solution", {"devil_escape1.txt", "/O/dev/full"}, 2, 0, {}},
        {"no search", {"mate3.txt", "/L0", "/O/dev/full"}, 2, 0, {}},
        {"a solution", {"mate3.txt", "/O/dev/full"}, 2, 0, {}},
        {"brief, a solution", {"mate3.txt", "/B2", "/O/dev/full"}, 2, 0, {}},
        {"brief, nothing to write", {"devil_escape1.txt", "/B2", "/O/dev/full"}, 0, 0, {}},
        {"full regular file", {"devil_escape1.txt", "/Oout.zro"}, 2, 100, {}},
        // The interrupt keeps its own code; the lost report is told.
        {"interrupted after the header", {"long_search.txt", "/Oout.zro"}, 9, header, {{"\x03", "解析時間", 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions opts;
        opts.args = c.args;
        opts.args[0] = problem_file(c.args[0]);
        opts.cwd = temp_dir("output");
        opts.input = c.input;
        opts.timeout_ms = 60000;
        limit_file_size(opts, c.limit);
        PtyResult r = run_pty(ZORP_BINARY, opts);
        const std::string out = lf_text(r.output);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.code) << out;
        EXPECT_EQ(has(out, error), c.code != 0) << out;
        EXPECT_TRUE(r.mode_restored);
    }
}

// Without /L0 the single problem is solved: header, solution, verdict, memory
// report, exit 0.
TEST(Startup, SingleProblemIsSolved) {
    PtyResult r = run_zorp({problem_file("mate3.txt")}, temp_dir("test"));
    EXPECT_FALSE(r.timed_out);
    const std::string out = lf_text(r.output);
    EXPECT_EQ(out.rfind(banner + MATE3_HEADER, 0), 0u) << out;
    EXPECT_NE(out.find("52角成<96 同銀<61 62銀打 まで 3手"), std::string::npos) << out;
    EXPECT_NE(out.find("検出解数：1  検討完了\n\n【メモリ使用状況】\n"), std::string::npos) << out;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.mode_restored);
}
