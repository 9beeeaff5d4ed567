// Host services: the program's own file.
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
