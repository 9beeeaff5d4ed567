// Test helpers: what a call writes to standard output or error or to a stream,
// streams that read a text, and calls that end the process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

// The rest of a stream from its start, and the stream closed.
inline std::string stream_text(FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// Everything fn writes to the descriptor fd (1 or 2) and its stream.
template <typename F>
std::string capture_fd(int fd, FILE* stream, F fn) {
    std::fflush(stream);
    FILE* sink = std::tmpfile();
    int saved = dup(fd);
    dup2(fileno(sink), fd);
    fn();
    std::fflush(stream);
    dup2(saved, fd);
    close(saved);
    return stream_text(sink);
}

// Everything fn writes to standard output.
template <typename F>
std::string capture_stdout(F fn) {
    return capture_fd(1, stdout, fn);
}

// Everything fn writes to standard error.
template <typename F>
std::string capture_stderr(F fn) {
    return capture_fd(2, stderr, fn);
}

// A stream holding text, positioned at its start.
inline FILE* text_stream(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// What fn(stream) writes into a stream of its own.
template <typename F>
std::string written_text(F fn) {
    FILE* f = std::tmpfile();
    fn(f);
    std::fflush(f);
    return stream_text(f);
}

struct ChildRun {
    int exit_code;       // -1 when the child did not exit normally
    std::string output;  // what it wrote to the captured descriptors
};

// Runs fn in a forked child whose descriptors fds (1, 2 or both) write into one
// file; a child that returns from fn exits with returned.
template <typename F>
ChildRun run_child(F fn, std::initializer_list<int> fds, int returned) {
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    pid_t pid = fork();
    if (pid == 0) {
        for (int fd : fds) dup2(fileno(sink), fd);
        fn();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(returned);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, stream_text(sink)};
}

// Runs fn in a child with both output streams captured; returning from fn exits with 0.
template <typename F>
ChildRun run_in_child(F fn) {
    return run_child(fn, {1, 2}, 0);
}

struct ChildResult {
    int exit_code;     // -1 when the child did not exit normally
    std::string err;   // what it wrote to standard error
};

// Runs a call that should end the process in a child; returning from fn exits with 100.
template <typename F>
ChildResult run_in_child_stderr(F fn) {
    ChildRun r = run_child(fn, {2}, 100);
    return {r.exit_code, r.output};
}
