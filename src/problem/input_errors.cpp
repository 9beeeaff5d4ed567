// Errors in a problem text.
#include "problem/input_errors.h"

#include <cstdio>
#include <cstring>

// Prints an input error with the line being read and a star under the offending byte, or the
// message alone when the position lies outside input_line.
char input_line[INPUT_LINE_SIZE];

void report_input_error(const char* message, const char* position) {
    const size_t length = std::strlen(input_line);
    if (position == nullptr || position < input_line || position > input_line + length) {
        std::fprintf(stderr, "？？？　%s...\n", message);
        return;
    }
    std::fprintf(stderr, "？？？  %s...\n", message);
    int column = static_cast<int>(position - input_line) + 1;
    const char* line = input_line;
    constexpr int SLICE = 74;
    // Column 80 prints one 74-byte slice, which leaves the star at column 6.
    while (column >= SLICE + 1) {
        std::fprintf(stderr, "%.*s\n", SLICE, line);
        line += SLICE;
        column -= SLICE;
    }
    std::fprintf(stderr, "%s\n%*c\n", line, column, '*');
}
