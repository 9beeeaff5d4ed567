// Host services: the program's own file and running it as a child.
#pragma once

constexpr int PROGRAM_PATH_MAX = 256;

// Full path of the running program (empty when it cannot be had) and its
// directory without the final separator (empty when the path has none).
extern char program_path[PROGRAM_PATH_MAX + 1];
extern char program_dir[PROGRAM_PATH_MAX + 1];

// Fills program_path and program_dir from /proc/self/exe.
void init_program_path();
// Cuts path at its last '/' into dir (the '/' removed); dir is empty without one.
void program_dir_of(const char* path, char* dir);

// Runs the program at path with the argument vector argv (argv[0] first, ended
// by a null pointer) and the current environment, and waits for it to end.
// Returns its exit status (128 + the signal number when a signal ended it), or
// -1 with errno set when it could not be started or waited for.
int run_program(const char* path, char* const argv[]);
