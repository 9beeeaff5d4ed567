// Runs a program (or a function in a child process) on a pseudo-terminal of
// its own, types bytes into it and collects what it prints.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct PtyInput {
    std::string bytes;      // typed as one write
    std::string wait_for;   // typed once this text has appeared (after the previous one)
    int delay_ms = 0;       // and at least this long after the previous input
    int signal = 0;         // when nonzero, sent to the program instead of typing bytes
};

struct PtyOptions {
    std::vector<std::string> args;                    // arguments after the program name
    int rows = 24, cols = 80;
    std::string cwd;                                  // working directory ("" = unchanged)
    // NAME=value added to the environment: the program's own CP932 bytes on the
    // terminal, which the tests compare.
    std::vector<std::string> env = {"LC_ALL=C", "ZORP_CHARSET=CP932"};
    std::vector<PtyInput> input;
    int timeout_ms = 10000;
    bool stdin_devnull = false;                       // standard input from /dev/null
    std::vector<std::pair<int, rlim_t>> limits;       // setrlimit(resource, soft and hard value) in the child
    std::vector<int> ignored_signals;                 // set to SIG_IGN in the child (kept across exec)
};

// Files the program writes stop growing at bytes (0: no limit); SIGXFSZ is
// ignored, so the write that would pass the limit fails instead.
inline void limit_file_size(PtyOptions& opts, rlim_t bytes) {
    if (bytes == 0) return;
    opts.limits = {{RLIMIT_FSIZE, bytes}};
    opts.ignored_signals = {SIGXFSZ};
}

struct PtyResult {
    std::string output;        // stdout and stderr as the terminal received them
    int exit_code = -1;        // -1 when ended by a signal
    int signal = 0;            // the signal that ended it, or 0
    bool timed_out = false;    // killed after timeout_ms
    bool mode_restored = false;  // terminal mode afterwards equals the mode before
    std::vector<long long> typed_at_ms;  // when each input was typed, from the start
    int left_running = 0;      // processes of its session still alive when it ended (then killed)
};

// Runs program with opts.args. Wait for a text the program prints before typing:
// bytes typed before it sets its terminal mode are echoed by the terminal.
PtyResult run_pty(const std::string& program, const PtyOptions& opts = {});
// Runs body in a forked child whose standard descriptors are the terminal; the
// child ends with exit(body()).
PtyResult run_pty_function(const std::function<int()>& body, const PtyOptions& opts = {});

// Output with the terminal's "\r\n" turned back into "\n".
std::string lf_text(const std::string& s);

// A pipe on which a child run by run_pty_function reports to the test.
struct ReportPipe {
    int fd[2];
    ReportPipe();
    ~ReportPipe();
    void put(const std::string& s) const;  // in the child
    std::string take();                    // in the parent, after the run
};
