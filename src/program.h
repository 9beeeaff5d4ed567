// Program exit paths.
#pragma once

// Shows the cursor again and ends the process with code.
[[noreturn]] void exit_program(int code);
// Reports an allocation that cannot be met for the named area and ends the run.
[[noreturn]] void fatal_alloc_error(const char* area);
