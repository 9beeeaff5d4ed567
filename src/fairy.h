// User fairy-piece definitions: F1-F9, P1-P9, the chameleon ring, the
// environment file's section of extra catalogue entries.
#pragma once

#include <cstddef>
#include <cstdio>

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
