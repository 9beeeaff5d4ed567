// Program start, exit paths and internal assertions.
#pragma once

// Shows the cursor again and ends the process.
[[noreturn]] void exit_program(int code);
// Reports an allocation that cannot be met and ends through the interrupt report.
[[noreturn]] void fatal_alloc_error(const char* area);
// Prints "\n<source>(<line>): <expression>\n" and ends with code 255.
[[noreturn]] void assertion_failed(const char* file, int line, const char* expression);

#define ZORP_ASSERT(expr) ((expr) ? static_cast<void>(0) : assertion_failed(__FILE__, __LINE__, #expr))
