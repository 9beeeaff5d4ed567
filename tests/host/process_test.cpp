// Host services: the memory this process may use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/process.h"
#include "support/test_files.h"

TEST(HostMemory, MemAvailableOfMeminfo) {
    EXPECT_EQ(meminfo_available("MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    8000000 kB\n"),
              uint64_t{8000000} * 1024);
    EXPECT_EQ(meminfo_available("MemTotal:       16000000 kB\nMemFree:  1000 kB\n"), 0u);
}

// The smallest limit on the path or a parent counts; "max" and missing files
// set none, and a path that is not visible here falls back to its parents.
TEST(HostMemory, CgroupLimitOnThePathOrAParent) {
    char tmpl[] = "/tmp/zorp_cgroup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    ASSERT_EQ(mkdir((root + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/a/b").c_str(), 0755), 0);
    write_file(root + "/a/b/memory.max", "max\n");
    EXPECT_EQ(cgroup_memory_limit(root.c_str(), "/a/b", "memory.max"), UINT64_MAX);
    write_file(root + "/a/memory.max", "2147483648\n");
    EXPECT_EQ(cgroup_memory_limit(root.c_str(), "/a/b", "memory.max"), 2147483648u);
    write_file(root + "/a/b/memory.max", "1073741824\n");
    EXPECT_EQ(cgroup_memory_limit(root.c_str(), "/a/b/", "memory.max"), 1073741824u);
    EXPECT_EQ(cgroup_memory_limit(root.c_str(), "/a/b/not/here", "memory.max"), 1073741824u);
    write_file(root + "/memory.limit_in_bytes", "9223372036854771712\n");
    EXPECT_EQ(cgroup_memory_limit(root.c_str(), "/", "memory.limit_in_bytes"), 9223372036854771712u);
    EXPECT_EQ(cgroup_memory_limit(root.c_str(), "/x", "memory.limit_in_bytes"), 9223372036854771712u);
    for (const char* f : {"/a/b/memory.max", "/a/memory.max", "/memory.limit_in_bytes"}) unlink((root + f).c_str());
    rmdir((root + "/a/b").c_str());
    rmdir((root + "/a").c_str());
    rmdir(root.c_str());
}
