// Errors in a problem text: the message, the line being read and a '*' under
// the offending column.
#pragma once

#include "core/records.h"

// Prints an input error on stderr; position points into input_line, or is null
// for no column.
void report_input_error(const char* message, const char* position);
