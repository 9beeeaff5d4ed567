// Test helpers for files: a fresh temporary directory, a file's bytes, a file
// written.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

// A new directory "/tmp/zorp_<tag>_XXXXXX"; "/tmp" when none can be made.
inline std::string temp_dir(const char* tag) {
    std::string pattern = std::string("/tmp/zorp_") + tag + "_XXXXXX";
    const char* d = mkdtemp(pattern.data());
    return d ? d : "/tmp";
}

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Writes text as the whole file.
inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    if (!f) ADD_FAILURE() << "cannot write " << path;
    f << text;
}
