// The built program run on a pseudo-terminal of its own.
#pragma once

#include <string>
#include <vector>

#include "support/pty_runner.h"

// Path of a problem file of the test set.
inline std::string problem_file(const std::string& name) { return std::string(ZORP_TEST_PROBLEMS) + "/" + name; }

// Runs the program with args in dir ("" = the current one).
inline PtyResult run_zorp(const std::vector<std::string>& args, const std::string& dir = "", int timeout_ms = 60000) {
    PtyOptions opts;
    opts.args = args;
    opts.cwd = dir;
    opts.timeout_ms = timeout_ms;
    return run_pty(ZORP_BINARY, opts);
}
