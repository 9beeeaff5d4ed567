// Shared helpers of the pool, key and node-table tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "arrange.h"
#include "sub2.h"
#include "zorp.h"

// Empty pools and tables, a generous budget, a # problem.
inline void reset_search_state() {
    reset_pools();
    memory_limit = 0x7fffffff;
    stip_flags = STIP_MATE;
    fcond_flags = scond_flags = 0;
    ndp_root = nullptr;
    devil_repeat_limit = 0x7fffffff;
    std::memset(hi_hash, 0, sizeof hi_hash);
    std::memset(yo_hash, 0, sizeof yo_hash);
}

// A fresh node without a position.
inline NODE* bare_node() {
    NODE* n = alloc_node();
    free_phase(phase_at(n->phase));
    n->phase = 0;
    return n;
}

struct ChildRun {
    int exit_code;       // -1 when the child did not exit normally
    std::string output;  // standard output, then standard error
};

// Runs f in a forked child with both output streams captured.
template <typename F>
ChildRun run_in_child(F f) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe failed"};
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        f();
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    ChildRun r{-1, ""};
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    return r;
}
