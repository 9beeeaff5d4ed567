// Test helper: a pipe whose read end stands in for console_in while one lives,
// with keys typed into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/console.h"

struct KeyPipe {
    int fd[2];
    int saved_in;
    explicit KeyPipe(const std::string& keys = "") {
        EXPECT_EQ(pipe(fd), 0);
        saved_in = console_in;
        console_in = fd[0];
        if (!keys.empty()) type(keys);
    }
    KeyPipe(const KeyPipe&) = delete;
    KeyPipe& operator=(const KeyPipe&) = delete;
    ~KeyPipe() {
        console_in = saved_in;
        close(fd[0]);
        close(fd[1]);
    }
    void type(const std::string& s) { ASSERT_EQ(write(fd[1], s.data(), s.size()), static_cast<ssize_t>(s.size())); }
};
