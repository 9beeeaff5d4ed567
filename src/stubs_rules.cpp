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

// ---- fairy pieces ----
int define_fairy_piece(const char*, const char*, int) { return 0; }
int define_promoted_fairy(const char*, const char*, int) { return 0; }
int define_chameleons(const char*, const char*) { return 0; }
void undefine_fairy_piece(int) {}
void undefine_promoted_fairy(int) {}
void undefine_chameleons() {}
int read_env_fairy_section(FILE*) { return 0; }
int complete_promoted_fairies() { return 0; }
int relink_chameleons() { return 0; }
void format_fairy_option(char* buffer, size_t size, int) { std::snprintf(buffer, size, "/E"); }
void format_chameleon_option(char* buffer, size_t size) { std::snprintf(buffer, size, "/ECX="); }

// ---- problem reader ----
int16_t hi_royal_total = 0, yo_royal_total = 0;
