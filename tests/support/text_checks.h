// Test helpers for printed text: a part found in it, its lines, the parts
// that must and must not stand in it.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of text without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every part of present stands in text, and no part of absent.
inline void expect_parts(const std::string& text, const std::vector<std::string>& present,
                         const std::vector<std::string>& absent) {
    for (const std::string& p : present) EXPECT_TRUE(has(text, p)) << p << "\n" << text;
    for (const std::string& p : absent) EXPECT_FALSE(has(text, p)) << p << "\n" << text;
}
