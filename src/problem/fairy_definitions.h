// User fairy-piece definitions: F1-F9, P1-P9, the chameleon ring, the
// environment file's section of extra catalogue entries.
#pragma once

#include <cstddef>
#include <cstdio>

#include "problem/pieces.h"

// /E keys F<n>=, P<n>= and CX=: item is upper-cased, item_typed as typed. 0, or -1 after a message.
int define_fairy_piece(const char* item, const char* item_typed, int n);
int define_promoted_fairy(const char* item, const char* item_typed, int n);
int define_chameleons(const char* value, const char* value_typed);
// /E keys F<n>-, P<n>-, CX-.
void undefine_fairy_piece(int n);
void undefine_promoted_fairy(int n);
void undefine_chameleons();
// Reads the fairy section of the environment file (positioned after its header). 0, or -1.
int read_env_fairy_section(FILE* env);
// Before each problem-text line. 0, or -1 after a message.
int complete_promoted_fairies();
int relink_chameleons();
// Option-line forms of the current definitions.
void format_fairy_option(char* buffer, size_t size, int n);
void format_chameleon_option(char* buffer, size_t size);

// One parsed definition. Every text part keeps at most 7 bytes.
struct PIECE_DEF {
    const char* name;   // between backquotes, as typed; NULL when none
    const char* moves;  // between braces; NULL when none
    char caller_token[8];
    char token[8];
    char attr_text[8];
    char code[8];
    char face[8];
    char count[8];
    char name_text[256];
    char move_text[256];
};
void clear_piece_def(PIECE_DEF* def);
// Reads a definition text (upper-cased) and the same text as typed. 0, or -1 after a message.
int parse_piece_def(const char* text, const char* text_typed, PIECE_DEF* def, const MSG_FORMAT* fmt);
// The catalogue row a definition starts from, or FP_COUNT.
int find_fp_row(PIECE_DEF* def);
// The row with a face or code equal to text, or FP_COUNT.
int find_fp_alias(const char* text);

// Chameleon board members: a member moves like its source and then becomes the
// member whose source is its target.
struct CHAMELEON_MEMBER {
    int16_t row, source_row, target_row;
    uint8_t code;
};
extern CHAMELEON_MEMBER chameleon_members[4];
extern int chameleon_member_count;
extern char env_move_texts[9][MOVE_TEXT_SIZE];

// Records the code bound to chameleon member index (0-3) and relinks the ring.
void record_chameleon_member(int index, int code);
// Rows 150-187 back to their start-up state.
void reset_definable_rows();
void reset_fairy_row(int row);
void reset_chameleon_row(int row);
