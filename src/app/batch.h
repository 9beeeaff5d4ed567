// Batch mode: a batch file of problems, each solved by a run of the program
// itself on a problem file written for it.
#pragma once

#include <cstdio>

// Solves the problems of the batch file one by one; ends the process.
[[noreturn]] void run_batch(FILE* in);

// The problem file written for each run; one spelling for writing and naming.
constexpr const char BATCH_INPUT_FILE[] = "zorp_in.txt";

constexpr int BATCH_LINE_SIZE = 1024;     // a batch line, terminator included
constexpr int BATCH_OPTION_SIZE = 256;    // an option line, terminator included
constexpr int BATCH_SHORT_SLOT = 32;      // B, L, T, X
constexpr int BATCH_LONG_SLOT = 256;      // O, M, H, Pyramid, Rock, Pit
constexpr int BATCH_FAIRY_SLOT = 128;     // one fairy definition, CX
constexpr int BATCH_E_SLOT = 1024;        // the other /E keys

// One set of option slots; each holds option-line text or is empty.
struct BATCH_SLOTS {
    char o[BATCH_LONG_SLOT];
    char b[BATCH_SHORT_SLOT];
    char l[BATCH_SHORT_SLOT];
    char t[BATCH_SHORT_SLOT];
    char x[BATCH_SHORT_SLOT];
    char m[BATCH_LONG_SLOT];
    char h[BATCH_LONG_SLOT];
    char ef[10][BATCH_FAIRY_SLOT];  // /EF1 ... /EF9 at 1..9
    char ep[10][BATCH_FAIRY_SLOT];  // /EP1 ... /EP9
    char cx[BATCH_FAIRY_SLOT];
    char pyramid[BATCH_LONG_SLOT];
    char rock[BATCH_LONG_SLOT];
    char pit[BATCH_LONG_SLOT];
    char e[BATCH_E_SLOT];
};
// Sticky slots apply to this and all later problems; per-problem slots are
// cleared after each problem.
extern BATCH_SLOTS batch_sticky, batch_problem;

// One line without its line end, its comment and its surrounding blanks into
// buf (size bytes); the rest of a longer line is dropped. Its length, or -1
// at the end of the stream, which is then closed.
int read_batch_line(char* buf, int size, FILE* in);
// A leading title of line goes into problem_title; returns the rest of the
// line after blanks.
char* read_batch_title(char* line);
// Files the option line text (from its first '/') into its slots.
void parse_batch_option_line(const char* text);
// Numbered fairy definitions of line under prefix ("/EF", "/EP", "//EF",
// "//EP") into slots 1..9. line is the option line upper-cased, typed the
// same line as typed; on 1 both hold "/E" (or "//E") and what followed the
// definitions. 0 when the line holds no definition of the prefix.
int collect_numbered_suboption(char* line, char* typed, const char* prefix, char (*slots)[BATCH_FAIRY_SLOT]);
// Upper-cases text outside backquotes and double quotes; commas inside
// backquotes and braces become 0x07.
void protect_quoted_commas(char* text);
// Replaces every byte a of text by b (a and b must differ).
void replace_char(char* text, char a, char b);

// Sticky slots from the run-wide option values (the start of a batch run).
void fill_sticky_slots();
// Empty per-problem slots take their sticky values; then the title and the
// slots are written to out as option lines.
void write_batch_problem_head(FILE* out);
// 1 when the problem text line carries its move count ('#', '=' or '@' and a number).
int is_problem_text_complete(const char* line);
