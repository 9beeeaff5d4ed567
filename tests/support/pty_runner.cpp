// Pseudo-terminal runner for end-to-end tests.
#include "support/pty_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <dirent.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Both public runners go through run_child and differ only in the callback it runs after the fork:
// one replaces the child with a program, the other calls a function in it. The parent then loops,
// collecting output, sending at most one input per pass and checking for the child's end or the
// timeout. Afterwards it gathers the remaining output, ends leftover processes and compares
// terminal modes, and only then closes the terminal. ReportPipe is a separate channel whose data
// does not mix with the terminal output.
extern char** environ;

namespace {

// Milliseconds of a monotonic clock (<chrono> does not build with the CP932 character set).
long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Compares the flags and control characters one by one; line speeds are not looked at.
bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The child's side: the terminal becomes its controlling terminal and its
// standard descriptors.
void attach_child(int master, int slave, const PtyOptions& opts) {
    close(master);
    rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (const auto& [resource, value] : opts.limits) {
        rlimit limit {value, value};
        setrlimit(resource, &limit);
    }
    for (int sig : opts.ignored_signals) signal(sig, SIG_IGN);
    // The new session has no controlling terminal yet, and only a session leader can acquire one,
    // so this must come before TIOCSCTTY. It also makes the session id equal the child's pid,
    // which run_child relies on when it looks for leftover processes.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    int in = slave;
    if (opts.stdin_devnull) in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    // If slave is itself 0, 1 or 2, closing it would take away a standard descriptor.
    if (slave > 2) close(slave);
    if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) _exit(127);
}

// Live processes (not yet ended, zombies excluded) of the session sid.
std::vector<pid_t> session_processes(pid_t sid) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        long p = std::strtol(e->d_name, &end, 10);
        if (p <= 0 || *end != '\0') continue;
        // A process may end while it is read: plain reads, which then just fail.
        char buf[1024];
        size_t n = 0;
        if (FILE* f = std::fopen((std::string("/proc/") + e->d_name + "/stat").c_str(), "r")) {
            n = std::fread(buf, 1, sizeof buf, f);
            std::fclose(f);
        }
        const std::string text(buf, n);
        // The command name stands in parentheses and may itself hold spaces or ')'. In "12 (a) b)
        // S 1 12 12" the fields after the last ')' read as state S, parent 1, group 12, session
        // 12.
        size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 1));
        char state = 0;
        long ppid = 0, pgrp = 0, session = 0;
        fields >> state >> ppid >> pgrp >> session;
        if (session == sid && state != 'Z' && state != 'X') found.push_back(static_cast<pid_t>(p));
    }
    closedir(proc);
    return found;
}

// Processes the program left in its session get a little time to end; those
// still running are counted and killed.
int end_left_processes(pid_t sid) {
    std::vector<pid_t> left;
    for (int i = 0; i < 50; ++i) {
        left = session_processes(sid);
        if (left.empty()) return 0;
        usleep(10000);
    }
    for (pid_t p : left) kill(p, SIGKILL);
    return static_cast<int>(left.size());
}

// start runs in the child and must not return, or the child would go on into the parent's loop.
PtyResult run_child(const std::function<void(int, int)>& start, const PtyOptions& opts) {
    PtyResult res;
    winsize ws {};
    ws.ws_row = static_cast<unsigned short>(opts.rows);
    ws.ws_col = static_cast<unsigned short>(opts.cols);
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        res.output = "openpty failed";
        return res;
    }
    termios before;
    tcgetattr(slave, &before);
    // Output still buffered here would be copied into the child and could be written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) start(master, slave);
    // Lets drain stop when nothing is waiting instead of blocking in read.
    fcntl(master, F_SETFL, O_NONBLOCK);

    const long long began = now_ms();
    long long last_input = began;
    size_t next_input = 0, search_from = 0;
    int status = 0;
    bool exited = false;
    auto drain = [&] {
        char buf[4096];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            res.output.append(buf, static_cast<size_t>(n));
        }
    };
    while (!exited) {
        pollfd p {master, POLLIN, 0};
        poll(&p, 1, 10);
        drain();
        long long now = now_ms();
        if (next_input < opts.input.size()) {
            const PtyInput& in = opts.input[next_input];
            // The search starts after the previous match, so a repeated prompt has to appear
            // again: a two-character text found at 10 moves search_from to 12.
            size_t at = in.wait_for.empty() ? search_from : res.output.find(in.wait_for, search_from);
            bool delayed = now - last_input >= in.delay_ms;
            if (at != std::string::npos && delayed) {
                if (!in.wait_for.empty()) search_from = at + in.wait_for.size();
                if (in.signal != 0) {
                    kill(pid, in.signal);
                } else {
                    ssize_t w = write(master, in.bytes.data(), in.bytes.size());
                    (void)w;
                }
                last_input = now;
                res.typed_at_ms.push_back(now - began);
                ++next_input;
            }
        }
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        else if (now - began > opts.timeout_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            res.timed_out = true;
            exited = true;
        }
    }
    // What the child wrote last is still in the terminal's queue.
    for (int i = 0; i < 5; ++i) {
        pollfd p {master, POLLIN, 0};
        // The parent holds slave open too, so no hang-up marks the end of the output; 20 ms of
        // silence does.
        if (poll(&p, 1, 20) <= 0) break;
        drain();
    }
    if (WIFEXITED(status)) res.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) res.signal = WTERMSIG(status);
    // Checked while the terminal is still open: closing it would end them.
    res.left_running = end_left_processes(pid);
    termios after;
    res.mode_restored = tcgetattr(slave, &after) == 0 && same_mode(before, after);
    close(master);
    close(slave);
    return res;
}

}  // namespace

PtyResult run_pty(const std::string& program, const PtyOptions& opts) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // The comparison includes the '=', so "LC_ALL=C" replaces any entry starting with
        // "LC_ALL=" but leaves "LC_ALLX=1" alone. Each entry of opts.env needs its '='.
        for (const auto& add : opts.env)
            if (entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0) replaced = true;
        if (!replaced) env_strings.push_back(entry);
    }
    for (const auto& add : opts.env) env_strings.push_back(add);
    std::vector<char*> envp, argv;
    // The pointers refer to the strings' own storage, so env_strings must not change from here on.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string prog = program;
    argv.push_back(prog.data());
    std::vector<std::string> args = opts.args;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return run_child(
        [&](int master, int slave) {
            attach_child(master, slave, opts);
            execve(prog.c_str(), argv.data(), envp.data());
            // Reached only when execve fails. _exit skips the exit handlers and stream buffers
            // inherited from the test process.
            _exit(127);
        },
        opts);
}

PtyResult run_pty_function(const std::function<int()>& body, const PtyOptions& opts) {
    return run_child(
        [&](int master, int slave) {
            attach_child(master, slave, opts);
            // putenv keeps the pointer it is given, hence a copy that is never freed.
            for (const auto& add : opts.env) putenv(strdup(add.c_str()));
            std::exit(body());
        },
        opts);
}

// Drops a '\r' only directly before '\n': "a\r\nb\rc" becomes "a\nb\rc".
std::string lf_text(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

ReportPipe::ReportPipe() {
    if (pipe(fd) != 0) fd[0] = fd[1] = -1;
    // The parent keeps the write end open, so take would never see an end of file; it stops when
    // the pipe is empty.
    fcntl(fd[0], F_SETFL, O_NONBLOCK);
}

ReportPipe::~ReportPipe() {
    close(fd[0]);
    close(fd[1]);
}

void ReportPipe::put(const std::string& s) const {
    ssize_t w = write(fd[1], s.data(), s.size());
    (void)w;
}

std::string ReportPipe::take() {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}
