// Command line, environment file, and the closing of the output file.
#pragma once

#include <cstdio>

// Parses the options, opens the files they name and leaves the start-up mode in
// run_phase. Returns the open problem file, or null. Exits on errors.
FILE* parse_command_line(int argc, char** argv);

// The options of the command line for scan_option: each letter, followed by
// ':' when it takes a value or by its default value in brackets.
extern const char command_template[];

// Next option of argv (from option_index on) under the template: the option letter,
// '*' for a file name, '?' for an error, -1 at the end. The value is left in option_arg.
int scan_option(char** argv, const char* option_template);

// Closing of the run with exit code code: "以上" ends the output file when the
// run succeeded (0) and the output is not brief; a brief output file that this
// run made and left empty is removed. Returns the exit code: code, or 2 (after
// the output-error message) when any write or the close of the file failed and
// the run had not failed already.
int close_output_file(int code);

// Reads "zorp_env.txt" (current directory, then the program directory). 0, or -1
// when its fairy section failed.
int read_env_file();

// Scanner state.
extern int option_index;         // next argument, initially 1
extern char* option_cursor;      // position inside the current argument, or null
extern char* option_saved_char;  // where the current argument was cut, or null
extern char* option_arg;         // value of the option just scanned
extern int option_scan_done;     // -1 once the arguments are used up
