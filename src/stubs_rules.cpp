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

// ---- pieces ----
FP_INFO fp_info[188];
PIECE_INFO* piece_info[PC_COUNT];


uint8_t parse_piece_name(const char*& cursor) {
    static const struct {
        const char* name;
        uint8_t pc;
    } names[] = {{"FU", PC_FU}, {"KY", PC_KY}, {"KE", PC_KE}, {"GI", PC_GI}, {"KI", PC_KI}, {"KA", PC_KA},
                 {"HI", PC_HI}, {"OU", PC_OU}, {"歩", PC_FU}, {"香", PC_KY}, {"桂", PC_KE}, {"銀", PC_GI},
                 {"金", PC_KI}, {"角", PC_KA}, {"飛", PC_HI}, {"玉", PC_OU}, {"王", PC_OU}};
    for (const auto& n : names) {
        size_t len = std::strlen(n.name);
        if (std::strncmp(cursor, n.name, len) == 0) {
            cursor += len;
            return n.pc;
        }
    }
    return NO_PIECE;
}

// ---- problem reader ----
int16_t hi_royal_total = 0, yo_royal_total = 0;

void report_input_error(const char* message, const char* position) {
    if (position == nullptr) std::fprintf(stderr, "？？？　%s...\n", message);
    else std::fprintf(stderr, "？？？  %s...\n", message);
}

void clear_square_object(uint8_t code) {
    for (uint8_t& object : square_objects)
        if (object == code) object = 0;
}
