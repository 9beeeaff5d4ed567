// Host services: the program's own file, the memory it may use, running it as a child.
#pragma once

#include <cstdint>

constexpr int PROGRAM_PATH_MAX = 4096;  // PATH_MAX: any path the system hands out

// Full path of the running program (empty when it cannot be had) and its
// directory without the final separator (empty when the path has none).
extern char program_path[PROGRAM_PATH_MAX + 1];
extern char program_dir[PROGRAM_PATH_MAX + 1];

// Fills program_path and program_dir from /proc/self/exe.
void init_program_path();
// Cuts path at its last '/' into dir (the '/' removed); dir is empty without one.
void program_dir_of(const char* path, char* dir);

// Physical memory this process may still use, in bytes: MemAvailable of
// /proc/meminfo, bounded by the memory limit of its cgroup when one is set.
uint64_t available_physical_memory();
// The parts, for tests: MemAvailable in a meminfo text (0 when missing), and the
// smallest limit set on the cgroup path or any of its parents below root
// (UINT64_MAX when none is set).
uint64_t meminfo_available(const char* meminfo_text);
uint64_t cgroup_memory_limit(const char* root, const char* path, const char* file);
// Address space this process may still map under its address-space limit
// (RLIMIT_AS): the limit less what is mapped now; UINT64_MAX when no limit is set.
uint64_t address_space_left();

// Runs the program at path with the argument vector argv (argv[0] first, ended
// by a null pointer) and the current environment, and waits for it to end.
// Returns its exit status (128 + the signal number when a signal ended it), or
// -1 with errno set when it could not be started or waited for. SIGTERM or
// SIGHUP meanwhile is passed on to the child, and once the child has ended this
// process ends by that signal.
int run_program(const char* path, char* const argv[]);
