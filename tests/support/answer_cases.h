// End-to-end cases: a problem text (option lines, then the problem) solved by
// the program, with the parts its console output must and must not show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/test_files.h"
#include "support/text_checks.h"

struct AnswerCase {
    const char* what;
    const char* text;
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> present, absent;
};

// Each case written to a problem file of a fresh directory and solved.
template <size_t N>
void expect_answers(const AnswerCase (&cases)[N], const char* tag) {
    const std::string dir = temp_dir(tag);
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/problem.txt";
        write_file(path, c.text);
        std::vector<std::string> args = {path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        PtyResult r = run_zorp(args, dir);
        const std::string out = lf_text(r.output);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, c.exit_code) << out;
        expect_parts(out, c.present, c.absent);
    }
}
