// Code-page-932 text helpers and counts with thousands separators.
#include "core/text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Scans and edits byte strings in which a character takes one or two bytes, so that a second byte
// that happens to equal an ASCII character is not taken for one. The searches and case changes
// start at the front and step by whole characters, because a byte's role depends on what precedes
// it. Appender builds on this for bounded output, and format_count turns numbers into grouped
// digits.
bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first byte is tested first, so at a terminator the byte behind it is not read.
bool is_wide_space(const char* p) {
    return static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x40;
}

// Length of the character at p: 2 for a lead byte followed by a second byte, else 1.
size_t char_length(const char* p) {
    // A lead byte right before the terminator counts as one byte, so stepping loops land on the
    // NUL instead of jumping over it.
    return is_dbcs_lead(static_cast<unsigned char>(*p)) && p[1] != '\0' ? 2 : 1;
}

}  // namespace

// Walks from the start of text, because the value of the byte at pos does not tell its role.
// Overshooting pos means it is a second byte; text that ends before pos gives 0.
int test_dbcs_at(const char* text, const char* pos) {
    const char* p = text;
    while (p < pos) {
        if (*p == '\0') return 0;
        p += is_dbcs_lead(static_cast<unsigned char>(*p)) ? 2 : 1;
    }
    if (p > pos) return 2;
    return is_dbcs_lead(static_cast<unsigned char>(*pos)) ? 1 : 0;
}

void copy_whole_chars(char* dest, size_t size, const char* src, size_t n) {
    // size must be at least 1, since size - 1 is unsigned.
    if (n > size - 1) {
        n = size - 1;
        // Two double-byte characters into size 4: n drops from 4 to 3, byte 3 is a second byte, so
        // 2 bytes are copied.
        if (test_dbcs_at(src, src + n) == 2) --n;
    }
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}

const char* skip_blanks(const char* p) {
    for (;;) {
        if (is_ascii_space(static_cast<unsigned char>(*p))) ++p;
        else if (is_wide_space(p)) p += 2;
        else return p;
    }
}
char* skip_blanks(char* p) { return const_cast<char*>(skip_blanks(static_cast<const char*>(p))); }

const char* skip_to_blank(const char* p) {
    while (*p != '\0' && !is_ascii_space(static_cast<unsigned char>(*p)) && !is_wide_space(p)) {
        p += char_length(p);
    }
    return p;
}
char* skip_to_blank(char* p) { return const_cast<char*>(skip_to_blank(static_cast<const char*>(p))); }

int parse_square(const char*& cursor) {
    if (cursor[0] == '\0' || cursor[1] == '\0') {
        cursor += std::strlen(cursor);
        return -1;
    }
    // "76" gives 6 * 9 + 5 = 59.
    int sq = (cursor[0] - '1') * 9 + (cursor[1] - '1');
    cursor += 2;
    return sq;
}
int parse_square(char*& cursor) {
    const char* q = cursor;
    int sq = parse_square(q);
    cursor += q - cursor;
    return sq;
}

void upcase_outside_quotes(char* text) {
    bool quoted = false;
    for (char* p = text; *p != '\0';) {
        // A quote without a partner leaves the rest of the text unchanged.
        if (*p == '"') quoted = !quoted;
        else if (!quoted && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        p += char_length(p);
    }
}

void upcase_text(char* text) {
    for (char* p = text; *p != '\0';) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        p += char_length(p);
    }
}

const char* find_char(const char* text, char c) {
    for (const char* p = text; *p != '\0'; p += char_length(p))
        if (*p == c) return p;
    return nullptr;
}
char* find_char(char* text, char c) { return const_cast<char*>(find_char(static_cast<const char*>(text), c)); }

const char* find_text(const char* text, const char* sub) {
    size_t n = std::strlen(sub);
    if (n == 0) return text;
    for (const char* p = text; *p != '\0'; p += char_length(p))
        if (std::strncmp(p, sub, n) == 0) return p;
    return nullptr;
}
char* find_text(char* text, const char* sub) {
    return const_cast<char*>(find_text(static_cast<const char*>(text), sub));
}

const char* find_last_char(const char* text, char c) {
    const char* found = nullptr;
    for (const char* p = text; *p != '\0'; p += char_length(p))
        if (*p == c) found = p;
    return found;
}
char* find_last_char(char* text, char c) {
    return const_cast<char*>(find_last_char(static_cast<const char*>(text), c));
}

long long read_decimal(const char*& p, long long limit) {
    if (*p < '0' || *p > '9') return -1;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Growth stops once the limit is reached, while p still passes the remaining digits: with
        // limit 100, "12345" runs 1, 12, 123 cut to 100, and stays there.
        if (v < limit) v = v * 10 + (*p - '0');
        if (v > limit) v = limit;
    }
    return v;
}
long long read_decimal(char*& p, long long limit) {
    const char* q = p;
    long long v = read_decimal(q, limit);
    p += q - p;
    return v;
}

Appender::Appender(char* b, size_t n) : buffer(b), size(n), length(0) {
    if (size > 0) buffer[0] = '\0';
}

Appender Appender::after(char* b, size_t n) {
    size_t used = n > 0 ? strnlen(b, n - 1) : 0;
    // Size 0 keeps the constructor from wiping the text already in b; the real size is set
    // afterwards.
    Appender a(b, 0);
    a.size = n;
    a.length = used;
    if (n > 0) b[used] = '\0';
    return a;
}

// Passing text through "%s" keeps percent signs in it literal.
void Appender::add(const char* text) { printf_add("%s", text); }

void Appender::printf_add(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf_add(format, args);
    va_end(args);
}

void Appender::vprintf_add(const char* format, va_list args) {
    if (length + 1 >= size) return;
    int n = std::vsnprintf(buffer + length, size - length, format, args);
    // vsnprintf returns the length it wanted, not what it wrote, so the sum is held to size - 1. A
    // negative result leaves length as it was.
    if (n > 0) length = std::min(size - 1, length + static_cast<size_t>(n));
}

bool Appender::ends_with(const char* tail) const {
    size_t n = std::strlen(tail);
    if (n > length) return false;
    const char* at = buffer + length - n;
    // Equal bytes are not enough: a tail that begins on a second byte is refused.
    return std::strcmp(at, tail) == 0 && test_dbcs_at(buffer, at) != 2;
}

const char* format_count(char* buf, uint64_t n) {
    char digits[24];
    const int len = std::snprintf(digits, sizeof digits, "%" PRIu64, n);
    char* out = buf;
    for (int i = 0; i < len; ++i) {
        // For 1234567 a comma goes before digits 1 and 4, where 6 and 3 digits remain, giving
        // 1,234,567.
        if (i > 0 && (len - i) % 3 == 0) *out++ = ',';
        *out++ = digits[i];
    }
    *out = '\0';
    return buf;
}

const char* format_count(int64_t millions, int64_t remainder, char* buf) {
    // Negative parts become 0 before the casts, which would otherwise turn them into huge counts.
    if (millions < 0) millions = 0;
    if (remainder < 0) remainder = 0;
    return format_count(buf, static_cast<uint64_t>(millions) * 1000000u + static_cast<uint64_t>(remainder));
}
