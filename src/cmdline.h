// Command line and environment file.
#pragma once

#include <cstdio>

// Reads "zorp_env.txt" (current directory, then the program directory): 0, or -1.
int read_env_file();
// Parses the options, opens the files they name and sets run_phase; returns the
// open input file or none.
FILE* parse_command_line(int argc, char** argv);
