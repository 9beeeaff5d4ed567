// Option parsers and the option lines in file form.
#include "problem/options.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "problem/fairy_definitions.h"
#include "problem/pieces.h"

// Each option with a `_default` twin has two values: the one in force and a copy that is written
// only when a parser gets dflt 0xff. The parsers change the pair through set_value or set_bit, so
// new options of this kind should go the same way.
uint8_t brief_output = 0, brief_output_default = 0;
uint8_t no_board_diagrams = 0, no_board_diagrams_default = 0;

// solution_limit_shown stays SOLUTION_LIMIT_NONE until an /L option is parsed, which is how
// format_l_option tells a given limit of 10 from the initial one.
int solution_limit = 10, solution_limit_default = 10, solution_limit_shown = SOLUTION_LIMIT_NONE;

uint32_t search_opts = 0, search_opts_default = 0;

uint32_t hint_flags = 0, hint_flags_default = 0;
uint16_t hmpc_margin = 2, hmpc_margin_default = 2, hmpc_window = 0, hmpc_window_default = 0;
uint16_t hmpc2_margin = 0, hmpc2_margin_default = 0, hmpc2_window = 0, hmpc2_window_default = 0;
uint16_t hpc_margin = 2, hpc_margin_default = 2, hpc_window = 0, hpc_window_default = 0;
uint16_t ympc2_margin = 0, ympc2_margin_default = 0, ympc2_window = 0, ympc2_window_default = 0;
uint16_t dsqc_margin = 0, dsqc_margin_default = 0, dsqc_td = 8, dsqc_td_default = 8;
uint16_t hcpa_min_ply = 0, hcpa_min_ply_default = 0;

// A byte count held in 32 bits. The unit only remembers the suffix typed after SM=, with a blank
// for plain bytes; the count itself is already multiplied out.
uint32_t memory_reserve = DEFAULT_MEMORY_RESERVE;
char memory_reserve_unit = ' ';
int mhe_bucket_count = 0x100000, mye_bucket_count = 0x100000;
uint16_t extra_cook_depth = 0, extra_cook_depth_default = 0;
// 0xffff stands for "no TD= given", and add_cook_items leaves the item out at that value.
uint16_t variation_check_depth = 0xffff, variation_check_depth_default = 0xffff;
uint8_t pl_enabled = 0, pl_enabled_default = 0;
uint8_t no_cook_search = 0, no_cook_search_default = 0;
int pyramid_count = 0, rock_count = 0, pit_count = 0;
// One entry for each board square, holding a piece code or 0 for none. place_square_objects later
// copies the nonzero entries onto a board.
uint8_t square_objects[BOARD_SIZE];
uint8_t batch_mode = 0;
// Slot 0 stays empty and patterns start at index 1, so given_moves_count is also the index of the
// last pattern, and the capacity must be at least one more than the count.
MOVE* given_moves = nullptr;
uint16_t given_moves_capacity = 0, given_moves_count = 0;

int mhe_entry_count = 1000000, mye_entry_count = 1000000, ye2_entry_count = 1000000;
uint8_t mhe_requested = 0, mye_requested = 0, ye2_requested = 0;

uint16_t trace_level = 0;
uint8_t trace_all = 0;

uint8_t continue_on_error = 0;
uint8_t show_progress = 0, show_progress_default = 0;
uint8_t xo_enabled = 0, xs_enabled = 0, show_lines_before_pruning = 0;
int repetition_limit = 0;
// What /XL was given: -1 for no number, NO_REPETITION_LIMIT for "L*", otherwise 0 to 2. It is kept
// beside repetition_limit so that "L*" can be written out again.
int repetition_limit_given = -1;
uint16_t probe_depth_limit = 0;
uint8_t verbosity = 0, verbosity_default = 0;
uint8_t debug_flags = 0;

namespace {

constexpr char prog_name[] = "zorp";
constexpr int NO_REPETITION_LIMIT = 0x7fffffff;
constexpr int ENTRIES_MIN = 1000000, ENTRIES_MAX = 80000000;

// The caller owns the copy and must release it with free. The parsers need one because they
// overwrite the keys they have consumed.
char* copy_text(const char* text, const char* area) {
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy == nullptr) fatal_alloc_error(area);
    std::memcpy(copy, text, n);
    return copy;
}

// Overwrites consumed text instead of removing it. Later searches then no longer find a key there,
// and all offsets stay equal to those in the untouched typed copy.
void blank(char* from, const char* to) {
    for (; from < to; ++from) *from = '_';
}

// Sets a value and, with dflt 0xff, its run-wide copy.
template <typename T, typename V>
void set_value(T& value, T& copy, V v, uint8_t dflt) {
    value = static_cast<T>(v);
    if (dflt == 0xff) copy = static_cast<T>(v);
}

void set_bit(uint32_t& word, uint32_t& copy, uint32_t bit, bool on, uint8_t dflt) {
    word = on ? (word | bit) : (word & ~bit);
    if (dflt == 0xff) copy = on ? (copy | bit) : (copy & ~bit);
}

// A number with an optional sign; 0 when there is none.
long long read_signed(const char*& p, long long limit) {
    // The position moves only when digits were found: "-5x" gives -5 and stops at x, while "-x"
    // gives 0 and leaves p on the sign.
    bool negative = *p == '-';
    const char* q = p + (*p == '-' || *p == '+');
    long long v = read_decimal(q, limit);
    if (v < 0) return 0;
    p = q;
    return negative ? -v : v;
}

// Smallest power of two not below n (1 for n <= 0), at most 2^30.
int bucket_count_for(long long n) {
    // An exact power stays as it is: 4 gives 4, 5 gives 8, and 1000000 gives 1048576.
    long long b = 1;
    while (b < n && b < (1LL << 30)) b <<= 1;
    return static_cast<int>(b);
}

// 2^b, b the number of bits of n.
long long power_above(long long n) {
    // Unlike bucket_count_for, the result is strictly above n: 4 has three bits and gives 8,
    // 100000 has 17 bits and gives 131072, and 0 gives 1.
    long long b = 1;
    while (n > 0) {
        b <<= 1;
        n >>= 1;
    }
    return b;
}

// ---- /E ----

struct SquareKeys {
    // The spellings that replace, extend or clear one kind of square object. The second spelling
    // of each pair may be null, which find_any skips.
    const char* replace[2];
    const char* add[2];
    const char* clear[2];
    uint8_t code;
    int* count;
};

// A key of keys[] found in v (the first in order), or null.
char* find_any(char* v, const char* const (&keys)[2], size_t& key_length) {
    for (const char* key : keys) {
        if (key == nullptr) continue;
        if (char* p = find_text(v, key)) {
            key_length = std::strlen(key);
            return p;
        }
    }
    return nullptr;
}

// Handles one kind of object. Replace keys are looked for first, then add keys, and a clear key
// counts only when neither is there. With "ROCK=55,66" the old rocks go, squares 55 and 66 get the
// code and the count becomes 2.
void parse_square_objects(char* v, const SquareKeys& keys) {
    size_t n = 0;
    bool adding = false;
    char* key = find_any(v, keys.replace, n);
    if (key == nullptr) {
        key = find_any(v, keys.add, n);
        adding = key != nullptr;
    }
    if (key == nullptr) {
        if ((key = find_any(v, keys.clear, n)) != nullptr) {
            clear_square_object(keys.code);
            *keys.count = 0;
            blank(key, key + n);
        }
        return;
    }
    char* p = key + n;
    // An opening bracket is optional. The closing one needs no handling, because it is no digit
    // and so ends the list of squares.
    if (*p == '(' || *p == '[' || *p == '{') ++p;
    // A plus sign after the equals sign means the same as the add key, so "ROCK=+55" keeps the
    // rocks already placed.
    if (*p == '+') {
        adding = true;
        ++p;
    }
    if (!adding) {
        clear_square_object(keys.code);
        *keys.count = 0;
    }
    for (;;) {
        // q runs ahead over separators while p stays behind the last square read. When no further
        // pair of digits follows, the separator before the next key is therefore left unblanked.
        char* q = p;
        while (*q == ' ' || *q == ',') ++q;
        if (!is_digit(q[0]) || !is_digit(q[1])) break;
        // Only files and ranks 1-9 name a square.
        if (q[0] != '0' && q[1] != '0') {
            square_objects[square_index(q[0] - '0', q[1] - '0')] = keys.code;
            ++*keys.count;
        }
        // A pair containing 0 is stepped over without being stored, and reading goes on with the
        // next pair.
        p = q + 2;
    }
    blank(key, p);
}

// Reads a decimal value after a key of length n at key; -1 when there is none.
long long take_value(char* key, size_t n, long long limit, char** end) {
    const char* p = key + n;
    long long v = read_decimal(p, limit);
    *end = key + (p - key);
    return v;
}

// A switch key, optionally followed by '-': 1 set, 0 cleared, -1 absent.
int take_switch(char* v, const char* key) {
    // Since -1 means the key is absent, callers test for >= 0 before they change anything.
    char* p = find_text(v, key);
    if (p == nullptr) return -1;
    size_t n = std::strlen(key);
    bool off = p[n] == '-';
    blank(p, p + n + (off ? 1 : 0));
    return off ? 0 : 1;
}

// Returns 1 when the text has no fairy key, which tells parse_e_option to try the other keys;
// otherwise 0, or -1 if a definition failed. The keys are all located in a first pass and applied
// in a second, because applying one puts terminators into the text that would hide later keys from
// a search.
int parse_fairy_keys(char* v, char* typed) {
    static const char* const forms[4] = {"F%d=", "F%d-", "P%d=", "P%d-"};
    static const char* const first_forms[4] = {"FP=", "FP-", "PP=", "PP-"};
    // Indexed by piece number, so row 0 is unused, and by kind in the order of forms.
    char* found[10][4] = {};
    bool any = false;
    for (int n = 1; n <= 9; ++n) {
        for (int k = 0; k < 4; ++k) {
            char key[8];
            std::snprintf(key, sizeof key, forms[k], n);
            char* p = find_text(v, key);
            // Piece 1 may also be written without its number, as in "FP=" for "F1=".
            if (p == nullptr && n == 1) p = find_text(v, first_forms[k]);
            if (p == nullptr) continue;
            found[n][k] = p;
            // Only a comma directly before a key becomes the mark 0x07, so commas inside a
            // definition survive. Both copies get the mark at the same offset.
            any = true;
            // The comma between two definitions ends the first one.
            if (p > v && p[-1] == ',') p[-1] = typed[p - 1 - v] = 0x07;
        }
    }
    if (!any) return 1;

    int result = 0;
    // Definitions are applied by number and kind, not in text order. For one number the F keys
    // must come before the P keys: the F cases can drop the promoted piece, which would undo a P
    // definition made earlier in the same option.
    for (int n = 1; n <= 9; ++n) {
        for (int k = 0; k < 4; ++k) {
            char* item = found[n][k];
            if (item == nullptr) continue;
            // The same item in the typed copy, found by offset; this works because the two copies
            // have equal length.
            char* item_typed = typed + (item - v);
            if (char* cut = std::strchr(item, 0x07)) {
                item_typed[cut - item] = '\0';
                *cut = '\0';
            }
            switch (k) {
                case 0:
                    // In phase 9 an existing definition is dropped before the new one is made, and
                    // the promoted piece of that number goes with it.
                    if (run_phase == 9) {
                        undefine_fairy_piece(n);
                        undefine_promoted_fairy(n);
                    }
                    if (define_fairy_piece(item, item_typed, n) != 0) result = -1;
                    break;
                case 1:
                    // Removing a piece also removes its promoted form, while "P1-" below removes
                    // the promoted form alone.
                    undefine_fairy_piece(n);
                    undefine_promoted_fairy(n);
                    break;
                case 2:
                    if (run_phase == 9) undefine_promoted_fairy(n);
                    if (define_promoted_fairy(item, item_typed, n) != 0) result = -1;
                    break;
                case 3:
                    undefine_promoted_fairy(n);
                    break;
            }
        }
    }
    return result;
}

// Tries each remaining /E key in turn and blanks what it has used. A failed CX= definition gives
// -1, but the other keys are still processed.
int parse_other_e_keys(char* v, char* typed, uint8_t dflt) {
    int result = 0;
    if (char* p = find_text(v, "CX=")) {
        if (run_phase == 9) undefine_chameleons();
        if (define_chameleons(p + 3, typed + (p + 3 - v)) != 0) result = -1;
        // CX= takes everything up to the end of the text as its value. Other keys therefore have
        // to stand before it to be seen by the searches below.
        blank(p, p + std::strlen(p));
    } else if (char* q = find_text(v, "CX-")) {
        undefine_chameleons();
        blank(q, q + 3);
    }

    parse_square_objects(v, {{"PRMD=", "PYRAMID="}, {"PRMD+=", "PYRAMID+="}, {"PRMD-", "PYRAMID-"},
                             PC_PD, &pyramid_count});
    parse_square_objects(v, {{"ROCK=", nullptr}, {"ROCK+=", nullptr}, {"ROCK-", nullptr}, PC_RK, &rock_count});
    parse_square_objects(v, {{"PIT=", nullptr}, {"PIT+=", nullptr}, {"PIT-", nullptr}, PC_PT, &pit_count});

    struct Bucket {
        const char* keys[2];
        int* count;
    };
    // The given count is rounded up to a power of two, so "MHEH=1000000" sets 1048576. Zero, a
    // negative number or a missing one gives 1.
    for (const Bucket& b : {Bucket{{"MHEH=", "M9H="}, &mhe_bucket_count},
                            Bucket{{"MYEH=", "M10H="}, &mye_bucket_count}}) {
        size_t n = 0;
        if (char* p = find_any(v, b.keys, n)) {
            const char* q = p + n;
            long long count = read_signed(q, 1LL << 40);
            *b.count = bucket_count_for(count);
            blank(p, q);
        }
    }

    if (char* p = find_text(v, "SM=")) {
        char* end;
        // "SM=512M" gives 512 << 20 = 536870912 bytes. Without a number the reserve and its unit
        // stay as they were, though the key is still blanked.
        long long bytes = take_value(p, 3, 1LL << 40, &end);
        if (bytes >= 0) {
            char unit = ' ';
            if (*end == 'G' || *end == 'g') {
                bytes <<= 30;
                unit = 'G';
                ++end;
            } else if (*end == 'M' || *end == 'm') {
                bytes <<= 20;
                unit = 'M';
                ++end;
            }
            // The field has 32 bits, so larger amounts are held at the maximum: "SM=4G" is
            // 4294967296, one too many, and is stored as 0xffffffff.
            memory_reserve = bytes > 0xffffffffLL ? 0xffffffffu : static_cast<uint32_t>(bytes);
            memory_reserve_unit = unit;
        }
        blank(p, end);
    }
    if (char* p = find_text(v, "XXD=")) {
        char* end;
        long long depth = take_value(p, 4, 0xffff, &end);
        // The depth is rounded down to an even number, so 7 becomes 6. A 1 becomes 0, the value at
        // which add_cook_items writes no XXD item.
        if (depth >= 0) set_value(extra_cook_depth, extra_cook_depth_default, depth & ~1LL, dflt);
        blank(p, end);
    }
    if (char* p = find_text(v, "TD=")) {
        char* end;
        long long depth = take_value(p, 3, 0xffff, &end);
        if (depth >= 0) set_value(variation_check_depth, variation_check_depth_default, depth, dflt);
        blank(p, end);
    }
    int on;
    // Switches are stored as 0xff or 0, and the writers compare with 0xff exactly; storing 1 here
    // would make the item vanish from the output.
    if ((on = take_switch(v, "PL")) >= 0) set_value(pl_enabled, pl_enabled_default, on ? 0xff : 0, dflt);
    if ((on = take_switch(v, "NSAM")) >= 0) set_value(no_cook_search, no_cook_search_default, on ? 0xff : 0, dflt);
    if ((on = take_switch(v, "WFS")) >= 0) set_bit(search_opts, search_opts_default, SO_WFS, on == 1, dflt);
    if (char* p = find_text(v, "BATCH")) {
        // The editor reads problem files one at a time: a batch line there is no batch.
        if (run_phase != 9) batch_mode = 0xff;
        blank(p, p + 5);
    }
    // ND has an effect only while batch mode is on, whether this text or an earlier one turned it
    // on; it then ends the program with 0.
    if (batch_mode == 0xff && find_text(v, "ND") != nullptr) exit_program(0);
    return result;
}

// ---- MOVES= ----

constexpr uint16_t MOVES_CAPACITY_MAX = 0xffff;

// Empties the list, creating it first if there is none. The capacity matters only at creation,
// where 0 means 100 slots; an existing array keeps its size and add_pattern enlarges it when
// needed.
void open_list(uint16_t capacity) {
    if (given_moves == nullptr) {
        given_moves_capacity = capacity != 0 ? capacity : 100;
        given_moves = static_cast<MOVE*>(std::malloc(sizeof(MOVE) * given_moves_capacity));
        if (given_moves == nullptr) fatal_alloc_error("上流手順配列領域");
    }
    for (int i = 0; i < given_moves_capacity; ++i) given_moves[i] = empty_move;
    given_moves_count = 0;
}

// Stores the next pattern; false when the list cannot grow any more.
bool add_pattern(const MOVE& pattern) {
    int index = given_moves_count + 1;
    // The index is one above the count because slot 0 is skipped. With 100 slots the first 99
    // patterns fit, and the hundredth, at index 100, doubles the array to 200.
    if (index >= given_moves_capacity) {
        if (given_moves_capacity == MOVES_CAPACITY_MAX) return false;
        int grown = given_moves_capacity * 2;
        if (grown > MOVES_CAPACITY_MAX) grown = MOVES_CAPACITY_MAX;
        MOVE* moves = static_cast<MOVE*>(std::realloc(given_moves, sizeof(MOVE) * grown));
        if (moves == nullptr) fatal_alloc_error("上流手順配列領域－拡張");
        // realloc leaves the added slots uninitialised, so they are filled with the empty move, as
        // open_list does for the first ones.
        for (int i = given_moves_capacity; i < grown; ++i) moves[i] = empty_move;
        given_moves = moves;
        given_moves_capacity = static_cast<uint16_t>(grown);
    }
    given_moves[index] = pattern;
    given_moves_count = static_cast<uint16_t>(index);
    return true;
}

}  // namespace

// Replaces the whole list. The source must not lie inside given_moves, because open_list
// overwrites those slots before the copying starts.
void set_given_moves(const MOVE* moves, uint16_t count) {
    given_moves_count = 0;
    if (count == 0) return;
    // One slot more than the count, for the unused slot 0.
    open_list(static_cast<uint16_t>(count + 1));
    for (uint16_t i = 0; i < count; ++i) add_pattern(moves[i]);
}

namespace {

bool is_token_end(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ',' || c == '\n' || c == ';'; }

// A square pattern "fr", "*r", "f*" or "**" (NOP) at p; false when there is none.
bool square_pattern(const char* p, uint8_t& square) {
    // Digits run from 1 to 9 here, so a 0 names no square. The wildcards share the one byte with
    // real squares: "*3" becomes GM_RANK_BASE + 3 and "7*" becomes GM_FILE_BASE + 7. On failure
    // the output is left untouched.
    auto digit = [](char c) { return c >= '1' && c <= '9'; };
    if (digit(p[0]) && digit(p[1])) square = static_cast<uint8_t>(square_index(p[0] - '0', p[1] - '0'));
    else if (p[0] == '*' && digit(p[1])) square = static_cast<uint8_t>(GM_RANK_BASE + (p[1] - '0'));
    else if (digit(p[0]) && p[1] == '*') square = static_cast<uint8_t>(GM_FILE_BASE + (p[0] - '0'));
    else if (p[0] == '*' && p[1] == '*') square = NOP;
    else return false;
    return true;
}

// Reads one pattern token of text (typed: the same text as typed); returns its end.
const char* read_pattern(const char* p, const char* typed, MOVE& m) {
    // The parts are read in fixed order: via square, destination, side, piece, then marks. A part
    // that is absent leaves its field of m as the caller set it. Steps of 2 and 3 count each
    // Japanese character as two bytes.
    const char* const base = p;
    // Maps a position in the text to the same place in the typed copy. The side mark and the piece
    // names are read there, so the two texts must match byte for byte in length.
    auto typed_at = [&](const char* q) { return typed + (q - base); };
    uint8_t sq;
    if (starts_with(p, "同-")) {
        m.flag |= GM_VIA_SAME;
        p += 3;
    } else if (starts_with(p, "**-")) {
        m.flag |= GM_ANY_VIA;
        p += 3;
    } else if (square_pattern(p, sq) && sq != NOP && p[2] == '-') {
        // The hyphen is what separates a via square from a destination: "76-77" sets via to 76 and
        // to to 77, while "77" alone is a destination.
        m.via = sq;
        p += 3;
    }
    if (starts_with(p, "同")) {
        m.flag |= GM_SAME;
        p += 2;
    } else if (square_pattern(p, sq)) {
        // "**" is accepted here as well and stores NOP as the destination.
        m.to = sq;
        p += 2;
    }
    if (*typed_at(p) == 'v') {
        m.flag |= GM_OTHER_SIDE;
        ++p;
    }
    if (starts_with(p, "○")) {
        m.flag |= GM_ANY_PIECE;
        p += 2;
    } else if (!is_token_end(*p)) {
        const char* name = typed_at(p);
        // parse_piece_name moves the name pointer past what it recognised, and p is then advanced
        // by the same number of bytes. An unknown name leaves both p and m.pc alone, so the mark
        // loop gets to see the text.
        uint8_t pc = parse_piece_name(name);
        if (pc != NO_PIECE) {
            m.pc = pc;
            p += name - typed_at(p);
        }
    }
    // Steps over an optional square and an optional piece name without storing them. It serves the
    // parts after "<>", "/" and ">", which do not enter the pattern.
    auto skip_square_and_piece = [&](const char* q) {
        uint8_t ignored;
        if (square_pattern(q, ignored)) q += 2;
        const char* name = typed_at(q);
        if (!is_token_end(*q) && parse_piece_name(name) != NO_PIECE) q += name - typed_at(q);
        return q;
    };
    // Marks may be combined in any order. The two-byte ones share the step at the bottom of the
    // loop; those with another length advance p themselves and continue.
    while (!is_token_end(*p)) {
        if (starts_with(p, "打")) m.flag |= GM_DROP;
        else if (starts_with(p, "居")) m.flag |= GM_STAY;
        else if (starts_with(p, "成")) m.flag |= GM_PROMOTE;
        else if (starts_with(p, "生")) m.flag |= GM_NO_PROMOTE;
        else if (starts_with(p, "転")) m.flag |= GM_TURN;
        else if (p[0] == '<' && p[1] == '>') {
            p = skip_square_and_piece(p + 2);
            continue;
        } else if (p[0] == '<' && square_pattern(p + 1, sq)) {
            // "<77" stores the origin square, while "<**" becomes a flag instead of a square.
            if (sq == NOP) m.flag |= GM_ANY_ORIGIN;
            else m.from = sq;
            p += 3;
            continue;
        } else if (p[0] == '/' || p[0] == '>') {
            p = skip_square_and_piece(p + 1);
            continue;
        } else if (p[0] == '[' && p[1] == 'I' && p[2] != '\0' && p[3] != '\0' && p[4] == ']') {
            // A five-byte group such as "[Iab]" is read over and stores nothing. The tests for a
            // terminator in the condition keep it from looking past the end of the text.
            p += 5;
            continue;
        } else {
            break;
        }
        p += 2;
    }
    while (!is_token_end(*p)) ++p;
    // What follows an unknown mark has been skipped up to the token end, so one unreadable part
    // does not spill into the next pattern.
    return p;
}

// ---- /H ----

// Finds key, blanks it and returns the position after it; null when absent.
char* take_key(char* v, const char* key) {
    // Blanking the key matters because some keys contain others: once "HHPC" is taken, a search
    // for "HPC" can no longer hit its tail.
    char* p = find_text(v, key);
    if (p == nullptr) return nullptr;
    size_t n = std::strlen(key);
    blank(p, p + n);
    return p + n;
}

// Reads "<c>n" at p (blanking it); -1 when absent.
long long take_number_after(char*& p, char c) {
    // The digit must follow the character at once, so "=-3" counts as absent. p moves only when a
    // number was read.
    if (p[0] != c || !is_digit(p[1])) return -1;
    char* start = p;
    ++p;
    long long v = read_decimal(p, 0xffff);
    blank(start, p);
    return v;
}

// Rounds down to an odd number: 6 gives 5, 5 stays 5, and 0 gives 1. A window that was given is
// thus never 0, the value margin_item takes for "no window".
uint16_t odd_window(long long m) { return static_cast<uint16_t>(((m - 1) / 2) * 2 + 1); }

bool take_minus(char*& p) {
    if (*p != '-') return false;
    *p++ = '_';
    return true;
}

// The key alone sets the bit, and the key followed by a minus clears it.
void flag_key(char* v, const char* key, uint32_t bit, uint8_t dflt) {
    if (char* p = take_key(v, key)) set_bit(hint_flags, hint_flags_default, bit, !take_minus(p), dflt);
}

// A hint number in force and its run-wide copy.
struct HintValue {
    // References to the globals, so set writes straight through to them even though the struct
    // itself is a short-lived constant.
    uint16_t& value;
    uint16_t& copy;
    void set(long long v, uint8_t dflt) const { set_value(value, copy, v, dflt); }
};

// HMPC, HPC: the bit, an optional "=n" margin and an optional ":m" window.
// HMPC2, YMPC2, DSQC, ZR_TMMP (required): the bit only with "=n"; a window where there is one.
void margin_key(char* p, uint32_t bit, bool required, const HintValue& margin, const HintValue* window,
                uint8_t dflt) {
    // Switching off clears only the bit; margin and window keep their values for a later switch-on
    // without numbers.
    if (take_minus(p)) {
        set_bit(hint_flags, hint_flags_default, bit, false, dflt);
        return;
    }
    long long n = take_number_after(p, '=');
    // Where the number is required, a key without it changes nothing at all.
    if (required && n < 0) return;
    set_bit(hint_flags, hint_flags_default, bit, true, dflt);
    // "HMPC=3:6" sets the bit, margin 3 and window 5. Plain "HMPC" sets the bit and keeps the
    // margin and window in force.
    if (n >= 0) margin.set(n, dflt);
    if (window == nullptr) return;
    long long m = take_number_after(p, ':');
    if (m >= 0) window->set(odd_window(m), dflt);
}

// ---- writers ----

struct LineBuffer {
    // The buffer sits in a base class of its own, listed before ItemLine, because bases are
    // constructed in that order: it must exist before ItemLine's constructor receives its address.
    // A member of Line would come too late.
    char buffer[512];
};

// An option line of a file, with room for every item.
struct Line : LineBuffer, ItemLine {
    explicit Line(const char* head) : ItemLine(buffer, sizeof buffer, head) {}
    int write(FILE* out) const {
        // A line without items is not written. The return value is the number of lines written, 0
        // or 1, as in the other option writers.
        if (items == 0) return 0;
        std::fprintf(out, "%s\n", buffer);
        return 1;
    }
};

}  // namespace

void ItemLine::item(const char* format, ...) {
    // The comma goes before each item except the first, so no trailing one has to be removed.
    if (items++ > 0) out.add(",");
    va_list args;
    va_start(args, format);
    out.vprintf_add(format, args);
    va_end(args);
}

void margin_item(ItemLine& line, const char* key, int margin, int window) {
    if (window != 0) line.item("%s=%d:%d", key, margin, window);
    else line.item("%s=%d", key, margin);
}

// Looks at the first character only and ignores other values. Neither setting can be switched off
// from here.
void parse_b_option(const char* value, uint8_t dflt) {
    if (value[0] == '2') set_value(brief_output, brief_output_default, 2, dflt);
    else if (value[0] == 'M') set_value(no_board_diagrams, no_board_diagrams_default, 0xff, dflt);
}

int parse_e_option(const char* value, uint8_t dflt) {
    const char* typed_source = e_option_text;
    // Offsets found in one text are used in the other, so the typed text is taken only if its
    // length matches. Otherwise the value stands in for it.
    if (typed_source == nullptr || std::strlen(typed_source) != std::strlen(value)) typed_source = value;
    char* v = copy_text(value, "/Eオプション領域");
    char* typed = copy_text(typed_source, "/Eオプション領域");

    int result = parse_fairy_keys(v, typed);
    // The other keys are read only if there was no fairy key; an option line that defines fairy
    // pieces is used for nothing else.
    if (result == 1) {
        result = parse_other_e_keys(v, typed, dflt);
        // A failure among the other keys ends the program outside phase 9, whereas a failed fairy
        // definition is returned to the caller in every phase.
        if (result != 0 && run_phase != 9) {
            std::free(v);
            std::free(typed);
            exit_program(1);
        }
    }
    std::free(v);
    std::free(typed);
    return result;
}

// Accepts "MOVES=", and for appending both "MOVES+=" and "MOVES=+". The result is 0 even when the
// text has no such key.
int parse_moves_option(const char* text, const char* text_as_typed) {
    const char* typed = text_as_typed;
    if (typed == nullptr || std::strlen(typed) != std::strlen(text)) typed = text;
    const char* p;
    bool append;
    if (const char* key = find_text(text, "MOVES+=")) {
        p = key + 7;
        append = true;
    } else if ((p = find_text(text, "MOVES=")) != nullptr) {
        p += 6;
        append = *p == '+';
        if (append) ++p;
    } else {
        return 0;
    }
    // Appending before any list exists starts the list.
    if (!append || given_moves == nullptr) open_list(given_moves_capacity);

    // Blanks, tabs and commas separate patterns; a line end or semicolon closes the list. Each
    // turn starts on a character that is no token end, so it consumes at least one and the loop
    // finishes.
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == '\0' || *p == '\n' || *p == ';') break;
        // "--" stands for one empty pattern and "--3" for three, which keeps later patterns at
        // their place in the list. Adding stops early when the list is full.
        if (p[0] == '-' && p[1] == '-') {
            const char* q = p + 2;
            long long n = read_decimal(q, MOVES_CAPACITY_MAX);
            if (n < 1) n = 1;
            for (long long i = 0; i < n; ++i)
                if (!add_pattern(empty_move)) break;
            while (!is_token_end(*q)) ++q;
            p = q;
            continue;
        }
        MOVE pattern = empty_move;
        p = read_pattern(p, typed + (p - text), pattern);
        add_pattern(pattern);
    }
    return 0;
}

// Works on an upper-case copy, and the order of the searches matters: a key that contains another
// one has to be taken first, so DSQC_TD comes before DSQC and HMPC2 before HMPC.
void parse_h_option(const char* value, uint8_t dflt) {
    char* v = copy_text(value, "/Hオプション領域");
    upcase_outside_quotes(v);
    const HintValue hmpc_w{hmpc_window, hmpc_window_default}, hmpc2_w{hmpc2_window, hmpc2_window_default},
        hpc_w{hpc_window, hpc_window_default}, ympc2_w{ympc2_window, ympc2_window_default};

    flag_key(v, "HPPA", HINT_HPPA, dflt);
    if (char* p = take_key(v, "HMPC2"))
        margin_key(p, HINT_HMPC2, true, {hmpc2_margin, hmpc2_margin_default}, &hmpc2_w, dflt);
    else if (char* q = take_key(v, "ZR_TMMP"))
        margin_key(q, HINT_HMPC2, true, {hmpc2_margin, hmpc2_margin_default}, nullptr, dflt);
    // HMPC is looked at only while the HMPC2 bit is off, so an HMPC2 still in force from an
    // earlier option also wins.
    if (!(hint_flags & HINT_HMPC2))
        if (char* p = take_key(v, "HMPC")) margin_key(p, HINT_HMPC, false, {hmpc_margin, hmpc_margin_default}, &hmpc_w, dflt);
    // HHPC and YHPC both end in HPC and must be blanked before HPC itself is searched for.
    flag_key(v, "HHPC", HINT_HHPC, dflt);
    flag_key(v, "YHPC", HINT_YHPC, dflt);
    if (char* p = take_key(v, "HPC")) margin_key(p, HINT_HPC, false, {hpc_margin, hpc_margin_default}, &hpc_w, dflt);
    flag_key(v, "YMSPA", HINT_YMSPA, dflt);
    flag_key(v, "YCPA", HINT_YCPA, dflt);
    flag_key(v, "YWCPA", HINT_YWCPA, dflt);
    if (char* p = take_key(v, "DSQC_TD")) {
        if (take_minus(p)) {
            // A minus restores the value 8, at which add_hint_items leaves the item out. A number
            // is rounded down to even, so 7 becomes 6.
            set_value(dsqc_td, dsqc_td_default, 8, dflt);
        } else {
            long long n = take_number_after(p, '=');
            if (n >= 0) set_value(dsqc_td, dsqc_td_default, n & ~1LL, dflt);
        }
    }
    if (char* p = take_key(v, "DSQC")) margin_key(p, HINT_DSQC, true, {dsqc_margin, dsqc_margin_default}, nullptr, dflt);
    flag_key(v, "HRPA", HINT_HRPA, dflt);
    if (char* p = take_key(v, "YMPC2"))
        margin_key(p, HINT_YMPC2, true, {ympc2_margin, ympc2_margin_default}, &ympc2_w, dflt);
    if (char* p = take_key(v, "HCPA")) {
        if (take_minus(p)) {
            set_bit(hint_flags, hint_flags_default, HINT_HCPA, false, dflt);
        } else {
            set_bit(hint_flags, hint_flags_default, HINT_HCPA, true, dflt);
            // Without ":n" the minimum already in force is kept.
            long long n = take_number_after(p, ':');
            if (n >= 0) set_value(hcpa_min_ply, hcpa_min_ply_default, n, dflt);
        }
    }
    flag_key(v, "NSMT", HINT_NSMT, dflt);
    std::free(v);
}

// Of several numbers separated by commas the last one stays in force: "5,20" ends with 20. A
// missing number counts as 0.
void parse_l_option(const char* value, uint8_t dflt) {
    const char* p = value;
    for (;;) {
        const char* q = p;
        int n = static_cast<int>(read_signed(q, 1000000000));
        solution_limit_shown = n;
        set_value(solution_limit, solution_limit_default, n, dflt);
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
}

// Splits the value at commas and compares whole items, so trailing white space has to be trimmed
// first. An item is cut to 63 characters. There is no dflt here: these settings have no run-wide
// copy.
void parse_m_option(const char* value) {
    const char* p = value;
    for (;;) {
        const char* end = std::strchr(p, ',');
        size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t' || p[n - 1] == '\r' || p[n - 1] == '\n')) --n;
        char item[64];
        std::snprintf(item, sizeof item, "%.*s", static_cast<int>(n < sizeof item ? n : sizeof item - 1), p);
        auto is = [&](const char* s) { return std::strcmp(item, s) == 0; };
        auto begins = [&](const char* s) { return starts_with(item, s); };
        // HE=n, YE=n, YE2=n: entries, or n MB worth of 20-byte entries.
        auto entries = [&](const char* number, int& count) {
            const char* q = number;
            long long v = read_decimal(q, 1LL << 40);
            if (v < 0) v = 0;
            // "HE=64MB" gives 67108864 / 20 = 3355443 entries. The suffix must be exactly "MB";
            // with any other the number is taken as entries. The result is then held between
            // ENTRIES_MIN and ENTRIES_MAX, so "HE=5" gives 1000000.
            if (std::strcmp(q, "MB") == 0) v = (v << 20) / 20;
            count = static_cast<int>(v < ENTRIES_MIN ? ENTRIES_MIN : v > ENTRIES_MAX ? ENTRIES_MAX : v);
        };

        // Switching a table off also drops its requested flag, which keeps it out of the lines
        // written by add_table_items and format_e_options.
        if (is("-")) {
            search_opts &= ~(SO_MHE | SO_MYE);
            mhe_requested = mye_requested = 0;
        } else if (is("HE-") || is("9-")) {
            search_opts &= ~SO_MHE;
            mhe_requested = 0;
        } else if (is("YE-") || is("10-")) {
            search_opts &= ~SO_MYE;
            mye_requested = 0;
        } else {
            if (is("HE") || is("9") || begins("HE=") || begins("9=")) {
                search_opts |= SO_MHE_STORE | SO_MHE;
                mhe_requested = 0xff;
            }
            if (is("YE") || is("10") || begins("YE=") || begins("10=")) {
                search_opts |= SO_MYE_STORE | SO_MYE;
                mye_requested = 0xff;
            }
            // A name without a number resets the table to the minimum size, even if an earlier
            // item had asked for more.
            if (is("HE") || is("9")) mhe_entry_count = ENTRIES_MIN;
            if (is("YE") || is("10")) mye_entry_count = ENTRIES_MIN;
            if (is("YE2") || is("14")) ye2_entry_count = ENTRIES_MIN;
            if (begins("HE=")) entries(item + 3, mhe_entry_count);
            if (begins("9=")) entries(item + 2, mhe_entry_count);
            if (begins("YE=")) entries(item + 3, mye_entry_count);
            if (begins("10=")) entries(item + 3, mye_entry_count);
            if (begins("YE2=") || begins("14=")) {
                ye2_requested = 0xff;
                entries(item + (begins("YE2=") ? 4 : 3), ye2_entry_count);
            }
            if (is("HAS") || is("-1")) search_opts |= SO_HAS;
            if (is("YAS") || is("-2")) search_opts |= SO_YAS;
        }
        if (end == nullptr) break;
        p = end + 1;
    }
}

// An empty value means level 2, "-" level 0, "5" level 5, "5A" level 5 with trace_all, and "A"
// alone level 2 with trace_all. Other text gives -1, and since it is checked before anything is
// stored, the old settings stay.
int parse_t_option(const char* value) {
    const char* p = value;
    if (*p == '\0') {
        trace_level = 2;
        return 0;
    }
    if (*p == '-') {
        if (*skip_blanks(p + 1) != '\0') return -1;
        trace_level = 0;
        return 0;
    }
    long long level = read_decimal(p, 0xffff);
    bool all = *p == 'A';
    if (all) ++p;
    if ((level < 0 && !all) || *skip_blanks(p) != '\0') return -1;
    trace_level = static_cast<uint16_t>(level < 0 ? 2 : level);
    if (all) trace_all = 0xff;
    return 0;
}

// Letters may simply be run together, each one reading its own number. Unknown characters are
// skipped, which also lets the commas written by format_x_options pass. Text beyond 63 characters
// is cut off.
int parse_x_option(const char* value, uint8_t dflt) {
    char v[64];
    std::snprintf(v, sizeof v, "%s", value);
    upcase_outside_quotes(v);
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (const char* p = v; *p != '\0';) {
        char c = *p++;
        switch (c) {
            case 'A': search_opts |= SO_XA; break;
            case 'C': continue_on_error = 0xff; break;
            case 'D': set_value(show_progress, show_progress_default, 0xff, dflt); break;
            case 'L':
                // Reset first, so a bare "L" withdraws an earlier limit. "L*" sets only the given
                // value and leaves repetition_limit at 0.
                repetition_limit_given = -1;
                repetition_limit = 0;
                if (*p >= '0' && *p <= '2') {
                    repetition_limit_given = repetition_limit = *p++ - '0';
                } else if (*p == '*') {
                    repetition_limit_given = NO_REPETITION_LIMIT;
                    ++p;
                }
                break;
            case 'O': xo_enabled = 0xff; break;
            case 'P': {
                long long depth = read_decimal(p, 0xffff);
                // "P" without a number means 2, while "P0" stores 0, which format_x_options does
                // not write.
                probe_depth_limit = static_cast<uint16_t>(depth < 0 ? 2 : depth);
                break;
            }
            case 'S': xs_enabled = 0xff; break;
            case 'T': show_lines_before_pruning = 0xff; break;
            case 'V':
                if (*p >= '1' && *p <= '9') set_value(verbosity, verbosity_default, *p++ - '0', dflt);
                else set_value(verbosity, verbosity_default, 1, dflt);
                break;
            case 'X': {
                // The second digit is read only when the first is valid, so a text ending right
                // after X is not read past its terminator.
                int high = hex(p[0]), low = high < 0 ? -1 : hex(p[1]);
                if (high < 0 || low < 0) {
                    std::fprintf(stderr, "%s: /XXxxオプションの値が誤っています...\n", prog_name);
                    return -1;
                }
                // "X1F" gives 1 * 16 + 15 = 31. The bits are added to those already set, so
                // several X items accumulate.
                debug_flags |= static_cast<uint8_t>(high * 16 + low);
                p += 2;
                break;
            }
            default: break;
        }
    }
    return 0;
}

int format_bm_option(FILE* out) {
    if (no_board_diagrams != 0xff) return 0;
    std::fputs("/BM\n", out);
    return 1;
}

int format_l_option(FILE* out) {
    if (solution_limit_shown == SOLUTION_LIMIT_NONE) return 0;
    std::fprintf(out, "/L%d\n", solution_limit_shown);
    return 1;
}

int format_e_options(FILE* out) {
    Line line("/E");
    // The bucket count that goes with a table size: 1000000 entries give 100000 and so 131072. A
    // bucket item is written only if the table was requested and its count differs from this.
    auto automatic = [](int entries) {
        long long q = entries / 10;
        return power_above(q > (1LL << 30) ? (1LL << 30) : q);
    };
    if ((search_opts & SO_MHE_STORE) && mhe_requested == 0xff && mhe_bucket_count != automatic(mhe_entry_count))
        line.item("MHEH=%d", mhe_bucket_count);
    if ((search_opts & SO_MYE_STORE) && mye_requested == 0xff && mye_bucket_count != automatic(mye_entry_count))
        line.item("MYEH=%d", mye_bucket_count);
    add_cook_items(line);
    if (search_opts & SO_WFS) line.item("WFS");
    return line.write(out);
}

void add_cook_items(ItemLine& line) {
    if (variation_check_depth != 0xffff) line.item("TD=%d", variation_check_depth);
    if (extra_cook_depth != 0) line.item("XXD=%d", extra_cook_depth);
    if (pl_enabled == 0xff) line.item("PL");
    if (no_cook_search == 0xff) line.item("NSAM");
}

void add_table_items(ItemLine& line) {
    // Sizes are written in entries even if they were given in MB, so "HE=64MB" comes out as
    // "HE=3355443".
    if (mhe_requested == 0xff) line.item("HE=%lld", static_cast<long long>(mhe_entry_count));
    if (mye_requested == 0xff) line.item("YE=%lld", static_cast<long long>(mye_entry_count));
    if (search_opts & SO_HAS) line.item("HAS");
    if (search_opts & SO_YAS) line.item("YAS");
}

void add_hint_items(ItemLine& line, bool screen) {
    const uint32_t h = hint_flags;
    // Kept as a lambda because its place depends on the target: in a file it follows YWCPA, on the
    // screen it comes last. YHPC is written only to a file.
    auto dsqc = [&] {
        if (!(h & HINT_DSQC)) return;
        line.item("DSQC=%d", dsqc_margin);
        if (dsqc_td != 8) line.item("DSQC_TD=%d", dsqc_td);
    };
    if (h & HINT_HPPA) line.item("HPPA");
    if (h & HINT_HMPC) margin_item(line, "HMPC", hmpc_margin, hmpc_window);
    if (h & HINT_HMPC2) margin_item(line, "HMPC2", hmpc2_margin, hmpc2_window);
    if (h & HINT_HPC) margin_item(line, "HPC", hpc_margin, hpc_window);
    if (h & HINT_YMSPA) line.item("YMSPA");
    if (h & HINT_YCPA) line.item("YCPA");
    if (h & HINT_YWCPA) line.item("YWCPA");
    if (!screen) dsqc();
    if (h & HINT_HRPA) line.item("HRPA");
    if (h & HINT_YMPC2) margin_item(line, "YMPC2", ympc2_margin, ympc2_window);
    if (h & HINT_HCPA) {
        // A minimum of 0 means there is none, and the item is then written without a number.
        if (hcpa_min_ply != 0) line.item("HCPA:%d", hcpa_min_ply);
        else line.item("HCPA");
    }
    if (h & HINT_NSMT) line.item("NSMT");
    if (h & HINT_HHPC) line.item("HHPC");
    if (screen) dsqc();
    else if (h & HINT_YHPC) line.item("YHPC");
}

int format_h_options(FILE* out) {
    Line line("/H");
    add_hint_items(line, false);
    return line.write(out);
}

int format_m_options(FILE* out) {
    Line line("/M");
    add_table_items(line);
    return line.write(out);
}

int format_x_options(FILE* out) {
    Line line("/X");
    if (search_opts & SO_XA) line.item("A");
    if (continue_on_error == 0xff) line.item("C");
    if (show_progress == 0xff) line.item("D");
    if (repetition_limit_given != -1) {
        // "*" (no limit) reads back as itself under every stipulation.
        if (repetition_limit_given == NO_REPETITION_LIMIT) line.item("L*");
        else if (stip_flags & STIP_DEVIL_FAMILY) line.item("L%d", repetition_limit_given);
        else line.item("L%d", repetition_limit);
    }
    if (xo_enabled == 0xff) line.item("O");
    if (probe_depth_limit != 0) line.item("P%d", probe_depth_limit);
    if (xs_enabled == 0xff) line.item("S");
    if (show_lines_before_pruning == 0xff) line.item("T");
    // Level 1 is written as a bare "V", which parse_x_option reads back as 1.
    if (verbosity > 1) line.item("V%d", verbosity);
    else if (verbosity != 0) line.item("V");
    // Two digits are forced because parse_x_option requires both; the lower-case letters are
    // raised again when the text is read.
    if (debug_flags != 0) line.item("X%02x", debug_flags);
    return line.write(out);
}

// An object replaces whatever stands on its square, and squares without one are left as they are.
void place_square_objects(PHASE* php) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (square_objects[sq] != 0) php->board[sq] = square_objects[sq];
}

// Clears the squares only. The matching count is separate and has to be reset by the caller, as
// parse_square_objects does.
void clear_square_object(uint8_t code) {
    for (uint8_t& object : square_objects)
        if (object == code) object = 0;
}
