// Rule keywords, the rule-text parser and the rule writers.
#pragma once

#include <cstddef>
#include <cstdint>

struct RULE_KEYWORD {
    const char* text;  // code page 932 or upper-case ASCII
    uint32_t stip;
    uint32_t fcond;
    uint32_t scond;
};
// Ended by an entry with a null text.
extern const RULE_KEYWORD rule_keywords[];

// Parses the rule token at text (it ends at the first blank or tab). Returns the
// position after that blank or tab (at the terminator when the token ends the
// text), text itself when no keyword is found, or null after a reported error.
const char* parse_rule(const char* text);
char* parse_rule(char* text);

// Reads the count after a stipulation keyword at p in the parser's work buffer,
// overwriting what it takes with '_'. 0, or -1 after a reported error.
int parse_move_count(char* p, uint32_t stip);
// Reads the squares of 位置[ / ![ at the keyword position p into king_goal_sq.
void parse_king_squares(char* p);

// The first refusal of the gathered rule words, or null when they may stand together.
const char* rule_exclusion_error(uint32_t stip, uint32_t fcond, uint32_t scond);

int count_bits(uint32_t v);
int count_bits64(uint32_t low, uint32_t high);
// 1 when a piece under 二歩 or 三燕 can step across files.
int has_cross_file_pawn();

// Compact rule code ("H#5!CR") and Japanese title of the rule in force. Without
// side_notes the title leaves out the "（受先）" notes of the side that moves
// first, which would read back as the keyword 受先.
char* format_rule_code(char* buffer, size_t size);
char* format_rule_title(char* buffer, size_t size, bool side_notes = true);
