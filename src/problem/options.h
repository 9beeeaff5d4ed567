// Option parsers (/B /E /H /L /M /T /X) and the option lines in file form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/text.h"
#include "core/records.h"

// Values are the text after the option letter, upper-cased outside quotes.
// dflt 0xff also sets the run-wide copies of the values set.
void parse_b_option(const char* value, uint8_t dflt);
// e_option_text must hold the same value as typed. 0, or -1 when a fairy
// definition failed; a failed chameleon definition ends the process outside the editor.
int parse_e_option(const char* value, uint8_t dflt);
// text holds "MOVES=" or "MOVES+="; text_as_typed is the same text before upper-casing.
int parse_moves_option(const char* text, const char* text_as_typed);
// The given move sequence becomes count moves (entries 1 to count).
void set_given_moves(const MOVE* moves, uint16_t count);
void parse_h_option(const char* value, uint8_t dflt);
void parse_l_option(const char* value, uint8_t dflt);
void parse_m_option(const char* value);
// 0, or -1 for a bad value.
int parse_t_option(const char* value);
// 0, or -1 after the message for a bad X value.
int parse_x_option(const char* value, uint8_t dflt);

// An option line being written into a buffer: its head, then items joined with ','.
struct ItemLine {
    Appender out;
    int items = 0;

    ItemLine(char* buffer, size_t size, const char* head) : out(buffer, size) { out.add(head); }
    __attribute__((format(printf, 2, 3))) void item(const char* format, ...);
    const char* text() const { return out.buffer; }
};
// The item key=margin, or key=margin:window when a window is set.
void margin_item(ItemLine& line, const char* key, int margin, int window);

// The /E items of the cook search in force: TD, XXD, PL, NSAM.
void add_cook_items(ItemLine& line);
// The /M items of the escape tables requested: HE, YE, HAS, YAS.
void add_table_items(ItemLine& line);
// The items of the hints set in hint_flags, in the order of the /H line of a
// file; screen: in the order of the editor's option screen, which shows DSQC
// last and no YHPC.
void add_hint_items(ItemLine& line, bool screen);

// Option lines in file form; each writes its line only when it has something
// to say and returns the number of lines written.
int format_bm_option(FILE* out);
int format_e_options(FILE* out);
int format_h_options(FILE* out);
int format_l_option(FILE* out);
int format_m_options(FILE* out);
int format_x_options(FILE* out);

// Square objects (the Pyramid, Rock and Pit squares the /E keys place): those of
// square_objects onto the board of php, and every one of code taken out of it.
void place_square_objects(PHASE* php);
void clear_square_object(uint8_t code);
