// TEMPORARY: minimal stand-ins for modules built on other branches.
// Delete this file when those branches are merged.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arrange.h"
#include "fairy.h"
#include "host.h"
#include "piece.h"
#include "program.h"
#include "zorp.h"

// ---- problem reader ----

void report_input_error(const char* message, const char* position) {
    if (position == nullptr) std::fprintf(stderr, "？？？　%s...\n", message);
    else std::fprintf(stderr, "？？？  %s...\n", message);
}

void clear_square_object(uint8_t code) {
    for (uint8_t& object : square_objects)
        if (object == code) object = 0;
}
