// Host services: the program's own file, the memory it may use, running it as a child.
#include "host/process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

char program_path[PROGRAM_PATH_MAX + 1];
char program_dir[PROGRAM_PATH_MAX + 1];

// A trail byte of CP932 is never '/', so a plain search finds the separator.
void program_dir_of(const char* path, char* dir) {
    const char* slash = std::strrchr(path, '/');
    size_t n = slash ? static_cast<size_t>(slash - path) : 0;
    std::memmove(dir, path, n);
    dir[n] = 0;
}

// The path keeps the bytes of the file system: it is used to open files and to
// run the program again, never shown.
void init_program_path() {
    program_path[0] = 0;
    program_dir[0] = 0;
    ssize_t n = readlink("/proc/self/exe", program_path, sizeof program_path);
    if (n <= 0 || n > PROGRAM_PATH_MAX) {
        program_path[0] = 0;
        return;
    }
    program_path[n] = 0;
    program_dir_of(program_path, program_dir);
}

namespace {

// The whole of a small text file (at most size - 1 bytes); false when unreadable.
bool read_small_file(const char* path, char* buf, size_t size) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    size_t n = std::fread(buf, 1, size - 1, f);
    std::fclose(f);
    buf[n] = 0;
    return true;
}

}  // namespace

uint64_t meminfo_available(const char* text) {
    const char* p = std::strstr(text, "MemAvailable:");
    if (p == nullptr) return 0;
    unsigned long long kb = std::strtoull(p + 13, nullptr, 10);
    return kb > UINT64_MAX / 1024 ? UINT64_MAX : kb * 1024;
}

// "max" (cgroup v2) means no limit; cgroup v1 writes a huge number instead,
// which the minimum takes care of.
uint64_t cgroup_memory_limit(const char* root, const char* path, const char* file) {
    uint64_t limit = UINT64_MAX;
    std::string dir = path;
    for (;;) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        std::string name = std::string(root) + (dir == "/" ? "" : dir) + "/" + file;
        char buf[64];
        if (read_small_file(name.c_str(), buf, sizeof buf) && buf[0] >= '0' && buf[0] <= '9') {
            unsigned long long v = std::strtoull(buf, nullptr, 10);
            if (v < limit) limit = v;
        }
        if (dir == "/" || dir.empty()) break;
        size_t slash = dir.rfind('/');
        dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
    }
    return limit;
}

uint64_t available_physical_memory() {
    static char text[8192];
    uint64_t available = 0;
    if (read_small_file("/proc/meminfo", text, sizeof text)) available = meminfo_available(text);
    if (available == 0) {
        long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0) available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
    }
    // Lines of /proc/self/cgroup: "0::<path>" (v2), "<n>:<controllers>:<path>" (v1).
    if (!read_small_file("/proc/self/cgroup", text, sizeof text)) return available;
    for (char* line = std::strtok(text, "\n"); line != nullptr; line = std::strtok(nullptr, "\n")) {
        char* first = std::strchr(line, ':');
        char* second = first ? std::strchr(first + 1, ':') : nullptr;
        if (second == nullptr) continue;
        std::string controllers(first + 1, second);
        const char* path = second + 1;
        uint64_t limit = UINT64_MAX;
        if (controllers.empty()) {
            const char* root = access("/sys/fs/cgroup/cgroup.controllers", F_OK) == 0 ? "/sys/fs/cgroup"
                                                                                   : "/sys/fs/cgroup/unified";
            limit = cgroup_memory_limit(root, path, "memory.max");
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            limit = cgroup_memory_limit("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes");
        }
        if (limit < available) available = limit;
    }
    return available;
}

uint64_t address_space_left() {
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    // The first number of statm: pages mapped.
    char text[128];
    uint64_t mapped = 0;
    if (read_small_file("/proc/self/statm", text, sizeof text)) {
        long page = sysconf(_SC_PAGESIZE);
        mapped = std::strtoull(text, nullptr, 10) * static_cast<uint64_t>(page > 0 ? page : 4096);
    }
    const uint64_t cap = limit.rlim_cur;
    return cap > mapped ? cap - mapped : 0;
}

namespace {

// The signals that end a run: while a child runs they are passed on to it.
constexpr int forwarded_signals[] = {SIGTERM, SIGHUP};
constexpr int forwarded_count = sizeof forwarded_signals / sizeof forwarded_signals[0];

volatile sig_atomic_t running_child = 0;
volatile sig_atomic_t forwarded_signal = 0;

void forward_to_child(int sig) {
    forwarded_signal = sig;
    const pid_t child = running_child;
    if (child > 0) kill(child, sig);
}

}  // namespace

// SIGTERM and SIGHUP that reach this process while the child runs are sent on to
// the child; once it has ended, this process ends by the same signal through the
// action it had before (which puts the terminal back). The signals stay blocked
// from before the start until the child's id is known, and the child starts with
// the mask of this process.
int run_program(const char* path, char* const argv[]) {
    sigset_t ending, mask;
    sigemptyset(&ending);
    for (int sig : forwarded_signals) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &mask);
    forwarded_signal = 0;
    struct sigaction forward {}, previous[forwarded_count];
    forward.sa_handler = forward_to_child;
    sigemptyset(&forward.sa_mask);
    bool installed[forwarded_count] = {};
    for (int i = 0; i < forwarded_count; ++i) {
        sigaction(forwarded_signals[i], nullptr, &previous[i]);
        // An ignored signal (nohup) stays ignored, in the child too.
        if (previous[i].sa_handler == SIG_IGN) continue;
        installed[i] = sigaction(forwarded_signals[i], &forward, nullptr) == 0;
    }
    auto restore = [&] {
        for (int i = 0; i < forwarded_count; ++i)
            if (installed[i]) sigaction(forwarded_signals[i], &previous[i], nullptr);
        sigprocmask(SIG_SETMASK, &mask, nullptr);
    };

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    int err = posix_spawn(&pid, path, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        restore();
        errno = err;
        return -1;
    }
    running_child = pid;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    int status = 0;
    int waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    const int wait_error = errno;
    running_child = 0;
    restore();
    if (forwarded_signal != 0) raise(forwarded_signal);
    if (waited < 0) {
        errno = wait_error;
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}
