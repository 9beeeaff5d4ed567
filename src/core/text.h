// Code-page-932 text helpers shared by the readers, and counts with thousands separators.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Lead byte of a double-byte character (0x81-0x9f, 0xe0-0xfc).
constexpr bool is_dbcs_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// Kind of the byte at pos: 0 single-byte, 1 lead byte, 2 second byte of a double-byte character.
int test_dbcs_at(const char* text, const char* pos);

// Copies n bytes of src into dest, an area of size bytes, ended with a NUL; a
// longer text is cut to size - 1 bytes without splitting a double-byte character.
void copy_whole_chars(char* dest, size_t size, const char* src, size_t n);

// An ASCII digit; one of a square's file or rank (1 to 9).
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_square_digit(char c) { return c >= '1' && c <= '9'; }

// text begins with the bytes of head.
inline bool starts_with(const char* text, const char* head) { return std::strncmp(text, head, std::strlen(head)) == 0; }

// First character that is neither ASCII white space nor the full-width space.
const char* skip_blanks(const char* p);
char* skip_blanks(char* p);
// Next ASCII white space, full-width space or terminator, stepping over double-byte characters.
const char* skip_to_blank(const char* p);
char* skip_to_blank(char* p);

// Square of the two characters file, rank at cursor: (file - '1') * 9 + (rank - '1'),
// cursor moved past them. The range is the caller's to check; at the end of the
// text it returns -1 and leaves cursor there.
int parse_square(const char*& cursor);
int parse_square(char*& cursor);

// Upper-cases ASCII letters in place, outside double-quoted stretches and
// never inside a double-byte character.
void upcase_outside_quotes(char* text);
// Upper-cases every ASCII letter outside double-byte characters.
void upcase_text(char* text);

// First occurrence of c that is not the second byte of a double-byte character.
const char* find_char(const char* text, char c);
char* find_char(char* text, char c);
// First occurrence of sub starting on a character boundary.
const char* find_text(const char* text, const char* sub);
char* find_text(char* text, const char* sub);
// Last occurrence of c that is a whole character.
const char* find_last_char(const char* text, char c);
char* find_last_char(char* text, char c);

// Reads an unsigned decimal number at p, advancing p past every digit.
// The value saturates at limit. Returns -1 (p unchanged) when no digit is there.
long long read_decimal(const char*& p, long long limit);
long long read_decimal(char*& p, long long limit);

// Bounded text building in a caller's buffer; the text stays terminated and a
// text that does not fit is cut.
struct Appender {
    char* buffer;
    size_t size;
    size_t length;

    // Starts an empty text in b.
    Appender(char* b, size_t n);
    // Goes on after the text already in b.
    static Appender after(char* b, size_t n);
    void add(const char* text);
    __attribute__((format(printf, 2, 3))) void printf_add(const char* format, ...);
    __attribute__((format(printf, 2, 0))) void vprintf_add(const char* format, va_list args);
    // Last byte of the text, 0 when it is empty.
    char last() const { return length > 0 ? buffer[length - 1] : '\0'; }
    // The text ends with the whole characters of tail.
    bool ends_with(const char* tail) const;
};

constexpr int COUNT_TEXT_SIZE = 32;  // a count with separators
// n with thousands separators into buf (COUNT_TEXT_SIZE bytes); returns buf.
const char* format_count(char* buf, uint64_t n);
// The same for millions * 1,000,000 + remainder.
const char* format_count(int64_t millions, int64_t remainder, char* buf);
