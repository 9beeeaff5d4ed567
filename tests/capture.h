// Test helpers: standard error of a call, and calls that end the process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Everything fn writes to standard error.
template <typename F>
std::string capture_stderr(F fn) {
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    int saved = dup(2);
    dup2(fileno(sink), 2);
    fn();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(sink);
    for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
    std::fclose(sink);
    return text;
}

struct ChildResult {
    int exit_code;     // -1 when the child did not exit normally
    std::string err;   // what it wrote to standard error
};

// Runs fn in a child process; a child that returns from fn exits with 100.
template <typename F>
ChildResult run_in_child(F fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(sink), 2);
        fn();
        std::fflush(stderr);
        _exit(100);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
    std::rewind(sink);
    for (int c; (c = std::fgetc(sink)) != EOF;) result.err += static_cast<char>(c);
    std::fclose(sink);
    return result;
}
