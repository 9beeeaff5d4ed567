// Batch mode: the batch file is cut into problem files, each solved by a run
// of the program itself. Option lines fill two sets of slots: sticky ones
// ("//" lines and the command line) and per-problem ones ("/" lines).
#include "app/batch.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "host/files.h"
#include "host/process.h"
#include "problem/options.h"

// Reads a batch file line by line, files option lines into two slot sets, writes a problem file
// when problem text begins, and starts a child run once the text carries a move count. run_batch
// drives this: read_batch_line and read_batch_title prepare a line, parse_batch_option_line sorts
// an option by its letter, and write_batch_problem_head fills empty per-problem slots from the
// sticky ones before writing them. Both sets are globals, so fill_sticky_slots has to run before
// the first line is filed, and the per-problem set is zeroed after each child run.
BATCH_SLOTS batch_sticky, batch_problem;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Ends the run, so store and append can copy right after their length test without a failure path
// of their own.
[[noreturn]] void refuse_length(char letter) {
    std::fprintf(stderr, "%s: /%cオプションデータ長エラー...\n", PROGRAM_NAME, letter);
    exit_program(1);
}

// text into slot; a text that does not fit ends the run with the message of letter.
template <size_t N>
void store(char (&slot)[N], const char* text, char letter) {
    size_t n = std::strlen(text);
    // The terminator needs a byte too: a slot of 32 takes at most 31 characters.
    if (n >= N) refuse_length(letter);
    std::memcpy(slot, text, n + 1);
}

// text after what slot holds, joined by separator (none when the slot is empty).
template <size_t N>
void append(char (&slot)[N], const char* text, char separator, char letter) {
    size_t used = std::strlen(slot), n = std::strlen(text);
    size_t joint = used != 0 ? 1 : 0;
    // The separator counts as well: with 200 characters in a slot of 256, a text of 54 still fits
    // (200 + 1 + 54 = 255), while one of 55 ends the run.
    if (used + joint + n >= N) refuse_length(letter);
    if (joint) slot[used++] = separator;
    std::memcpy(slot + used, text, n + 1);
}

// The attribute lets the compiler check the arguments against the format. A result that is too
// long is cut silently, so callers size their buffers for the longest text.
__attribute__((format(printf, 3, 4))) void format_into(char* buf, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, size, format, args);
    va_end(args);
}

// The /H line of format_h_options, written from the run-wide hint values.
void format_default_hints(char* buf, size_t size) {
    // References, not copies: swapping a pair changes the run-wide variables themselves.
    struct Swap {
        uint16_t& value;
        uint16_t& copy;
    } numbers[] = {{hmpc_margin, hmpc_margin_default},   {hmpc_window, hmpc_window_default},
                   {hmpc2_margin, hmpc2_margin_default}, {hmpc2_window, hmpc2_window_default},
                   {hpc_margin, hpc_margin_default},     {hpc_window, hpc_window_default},
                   {ympc2_margin, ympc2_margin_default}, {ympc2_window, ympc2_window_default},
                   {dsqc_margin, dsqc_margin_default},   {dsqc_td, dsqc_td_default},
                   {hcpa_min_ply, hcpa_min_ply_default}};
    // A swap undoes itself, so the same step brings the default values in before the formatting
    // and puts the live ones back after it. A hint value missing from the table would be formatted
    // with its live value.
    auto exchange = [&] {
        std::swap(hint_flags, hint_flags_default);
        for (Swap& s : numbers) std::swap(s.value, s.copy);
    };
    buf[0] = '\0';
    FILE* f = fmemopen(buf, size, "w");
    // buf was emptied before, so a failed open leaves an empty text and the H slot stays empty.
    if (f == nullptr) return;
    exchange();
    format_h_options(f);
    exchange();
    // The stream buffers its output; buf is complete only after the close, so the newline can't be
    // looked for earlier.
    std::fclose(f);
    if (char* nl = std::strchr(buf, '\n')) *nl = '\0';
}

// A "/END" line, in any case.
bool is_end_line(const char* line) {
    static const char end[] = "/END";
    for (int i = 0; i < 4; ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // A shorter line stops here at its terminator, before anything beyond it is read. Text
        // after the four characters is not looked at.
        if (c != end[i]) return false;
    }
    return true;
}

// The count after a stipulation mark: a digit, or '-' and a digit ('-' only with minus).
bool count_follows(const char* mark, bool minus) {
    if (mark == nullptr) return false;
    // With minus set, "#3" and "#-3" both pass; a bare "#" or "#-" does not.
    if (is_digit(mark[1])) return true;
    return minus && mark[1] == '-' && is_digit(mark[2]);
}

// End test over a text line and its continuations: the last '#' of all, the
// first '=' and the first '@'.
struct EndTest {
    int hash = 0, equal = -1, at = -1;  // -1: no such mark seen yet
    void feed(const char* line) {
        // Every line that holds a '#' decides anew: "#3" followed by a continuation ending in "#"
        // leaves 0, and the test fails on this mark.
        if (const char* p = find_last_char(line, '#')) hash = count_follows(p, true);
        // A first '=' without a count gives 0, not -1, so a later "=3" in the same continued text
        // no longer changes the result. '@' works the same way.
        if (equal < 0)
            if (const char* p = find_char(line, '=')) equal = count_follows(p, true);
        if (at < 0)
            if (const char* p = find_char(line, '@')) at = count_follows(p, false);
    }
    bool complete() const { return hash == 1 || equal == 1 || at == 1; }
};

// Slots O, B, L, T, X: replaced, or cleared by the letter's '-' form.
template <size_t N>
void file_replaced(char (&sticky_slot)[N], char (&problem_slot)[N], const char* text, bool sticky, bool clearing,
                   char letter) {
    // Skips one slash of a sticky line, so "//L5" is kept as "/L5", the form that goes into the
    // problem file.
    const char* single = text + (sticky ? 1 : 0);  // "/O..." either way
    if (sticky) {
        sticky_slot[0] = '\0';
        if (!clearing) store(sticky_slot, single, letter);
    }
    // A sticky line also overwrites the slot of the current problem; otherwise an earlier "/" line
    // would hide the new value until the next problem.
    problem_slot[0] = '\0';
    if (!clearing) store(problem_slot, single, letter);
}

// Slots M and H: lines accumulated, or cleared by the '-' form.
template <size_t N>
void file_accumulated(char (&sticky_slot)[N], char (&problem_slot)[N], const char* text, bool sticky, bool clearing,
                      char letter) {
    const char* single = text + (sticky ? 1 : 0);
    if (sticky) {
        // Lines are joined by newlines inside one slot, so put_slot writes them out as separate
        // option lines.
        if (clearing) sticky_slot[0] = '\0';
        else append(sticky_slot, single, '\n', letter);
    }
    if (clearing) problem_slot[0] = '\0';
    else append(problem_slot, single, '\n', letter);
}

// Adds the squares of value to a Pyramid, Rock or Pit slot of key ("/EROCK").
template <size_t N>
void add_squares(char (&slot)[N], const char* key, const char* value) {
    char text[BATCH_OPTION_SIZE + 16];
    // The 16 extra bytes cover the longest key, "/EPYRAMID", and "=+", so nothing is cut here; the
    // length is judged by store or append.
    format_into(text, sizeof text, "%s=+%s", key, value);
    size_t used = std::strlen(slot);
    // "/EROCK=+34" and then "+=56" give "/EROCK=+34,56". If the slot holds "/EROCK-", the new text
    // goes on a line of its own, because a comma list can't follow the '-'.
    if (used == 0) store(slot, text, 'E');
    else if (slot[used - 1] == '-') append(slot, text, '\n', 'E');  // after a clearing line
    else append(slot, value, ',', 'E');
}

// These keys begin with 'P', so after "/E" they look like the start of an "/EP" definition;
// file_definitions turns them away before it searches.
bool is_square_key(const char* rest) { return starts_with(rest, "PIT") || starts_with(rest, "PYRAMID") || starts_with(rest, "PRMD"); }

// The Pyramid, Rock and Pit forms of a per-problem /E line; false for other keys.
bool file_square_option(const char* line, const char* rest) {
    BATCH_SLOTS& s = batch_problem;
    if (starts_with(rest, "PRMD")) {
        const char* a = rest + 4;
        char text[BATCH_OPTION_SIZE + 16];
        // "=+" and "+=" both add to the squares already filed, while a plain '=' replaces them.
        // PRMD is filed under the spelling PYRAMID.
        if ((a[0] == '=' && a[1] == '+') || (a[0] == '+' && a[1] == '=')) {
            add_squares(s.pyramid, "/EPYRAMID", a + 2);
        } else if (a[0] == '=') {
            format_into(text, sizeof text, "/EPYRAMID=%s", a + 1);
            store(s.pyramid, text, 'E');
        } else if (a[0] == '-') {
            // The clearing line is stored as text instead of emptying the slot: a filled slot is
            // not overwritten by inherit, and the child gets to read the '-' form.
            store(s.pyramid, "/EPYRAMID-", 'E');
        } else {
            return false;
        }
        return true;
    }
    struct Kind {
        const char* key;
        const char* option;
        char (*slot)[BATCH_LONG_SLOT];
    } kinds[] = {{"PYRAMID", "/EPYRAMID", &s.pyramid}, {"ROCK", "/EROCK", &s.rock}, {"PIT", "/EPIT", &s.pit}};
    for (const Kind& k : kinds) {
        if (!starts_with(rest, k.key)) continue;
        const char* a = rest + std::strlen(k.key);
        if ((a[0] == '=' && a[1] == '+') || (a[0] == '+' && a[1] == '=')) add_squares(*k.slot, k.option, a + 2);
        else if (a[0] == '=' || a[0] == '-') store(*k.slot, line, 'E');
        else return false;
        return true;
    }
    return false;
}

// Numbered definitions of both letters; the rest of a line they took is filed
// as an option line of its own.
bool file_definitions(char* line, char* typed, const char* f_prefix, const char* p_prefix, BATCH_SLOTS& s) {
    // Points just past "/E" or "//E", since the last character of the prefix is the letter F or P.
    const char* rest = line + std::strlen(f_prefix) - 1;
    if (is_square_key(rest)) return false;
    int took = collect_numbered_suboption(line, typed, f_prefix, s.ef);
    // Runs whether or not the first call took something, on the remainder that call left in line
    // and typed.
    took |= collect_numbered_suboption(line, typed, p_prefix, s.ep);
    if (!took) return false;
    // Goes on with typed, as line may still hold 0x07 in place of commas. "/EP1=A,F2=B" shows why
    // another pass is needed: the F search finds no "/EF", the P search takes P1 and leaves
    // "/EF2=B", and filing that takes F2. The text gets shorter each time, so the recursion ends.
    if (typed[std::strlen(f_prefix) - 1] != '\0') parse_batch_option_line(typed);
    return true;
}

// The chameleon line cx_line into its slot (CX- clears it), or E- clearing the
// /E lines; false when rest, the text after the option letter, is neither.
bool file_cx_or_clearing(BATCH_SLOTS& s, const char* rest, const char* cx_line) {
    if (starts_with(rest, "CX")) {
        if (rest[2] == '-') s.cx[0] = '\0';
        else store(s.cx, cx_line, 'E');
        return true;
    }
    if (rest[0] == '-') {
        // Empties the general /E lines alone; numbered definitions, the CX line and the square
        // slots stay.
        s.e[0] = '\0';
        return true;
    }
    return false;
}

// The order matters: definitions, CX and square keys have slots of their own, and what none of
// them claims is added to the general slot. MOVES lines go in as typed, so their letter case
// survives.
void file_problem_e(char* line, char* typed) {
    BATCH_SLOTS& s = batch_problem;
    if (file_definitions(line, typed, "/EF", "/EP", s)) return;
    const char* rest = line + 2;
    if (file_cx_or_clearing(s, rest, line)) return;
    if (file_square_option(line, rest)) return;
    append(s.e, starts_with(rest, "MOVES") ? typed : line, '\n', 'E');
}

// Unlike the other letters, a sticky /E line leaves the slots of the current problem alone; it
// reaches them through inherit, where they are still empty.
void file_sticky_e(char* line, char* typed) {
    BATCH_SLOTS& s = batch_sticky;
    if (file_definitions(line, typed, "//EF", "//EP", s)) return;
    if (file_cx_or_clearing(s, line + 3, line + 1)) return;
    append(s.e, typed, '\n', 'E');
}

// Writes a slot's text as option lines.
void put_slot(FILE* out, const char* slot) {
    if (slot[0] != '\0') std::fprintf(out, "%s\n", slot);
}

template <size_t N>
void inherit(char (&problem_slot)[N], const char (&sticky_slot)[N]) {
    // A slot is taken over whole or not at all: one per-problem line is enough to set aside all
    // sticky lines of that slot. A slot emptied by a "/L-" line counts as empty and takes the
    // sticky value again.
    if (problem_slot[0] == '\0') std::memcpy(problem_slot, sticky_slot, N);
}

// A problem file that could not be written whole (a full disk) ends the batch:
// its child would only refuse it.
void close_batch_problem(FILE* out) {
    // Buffered data may fail only when it is flushed, and ferror still reports failures of earlier
    // writes. The close runs in either case and its result counts too.
    bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (std::fclose(out) != 0) failed = true;
    if (!failed) return;
    std::fprintf(stderr, "%s: バッチ処理用入力ファイル ZORP_IN.TXT 書込みエラー...\n", PROGRAM_NAME);
    exit_program(1);
}

// Runs the program on the problem file just written.
void solve_batch_problem() {
    // The argument vector wants writable strings, so the constant name is copied, terminator
    // included.
    char input_name[sizeof BATCH_INPUT_FILE];
    std::memcpy(input_name, BATCH_INPUT_FILE, sizeof BATCH_INPUT_FILE);
    char* argv[] = {program_path, input_name, nullptr};
    // Successful calls don't reset errno. Cleared here, a zero after a negative result means that
    // no system error was recorded, and only then can the batch go on.
    errno = 0;
    if (run_program(program_path, argv) >= 0) return;
    // Taken at once, since the printing below may change errno.
    int err = errno;
    if (err == 0 && continue_on_error == 0xff) {
        std::fprintf(stderr, "%s: %s エラー検出もバッチ処理継続...\n\n", PROGRAM_NAME, program_path);
        return;
    }
    std::fprintf(stderr, "%s: %s 起動時エラー... [%d]\n\n", PROGRAM_NAME, program_path, err);
    exit_program(1);
}

}  // namespace

// The stream is closed on -1, so the caller must not read from it again. A last line without a
// newline is still returned; the call after it gives -1.
int read_batch_line(char* buf, int size, FILE* in) {
    int n = 0, c = 0;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Characters beyond size - 1 are read but not kept, so the next call starts at the next
        // line and not in the middle of this one.
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    if (!any) {
        std::fclose(in);
        return -1;
    }
    buf[n] = '\0';
    // A cut never keeps half of a double-byte character.
    if (n > 0 && test_dbcs_at(buf, buf + n - 1) == 1) buf[--n] = '\0';
    // Cut before the trimming, so that blanks in front of the comment go too: "  ab ;x" becomes "
    // ab" and then "ab", and 2 is returned.
    if (char* comment = find_char(buf, ';')) *comment = '\0';
    n = static_cast<int>(std::strlen(buf));
    while (n > 0 && (is_blank(buf[n - 1]) || buf[n - 1] == '\r')) buf[--n] = '\0';
    int start = 0;
    while (is_blank(buf[start])) ++start;
    // Source and target overlap, hence memmove; the + 1 carries the terminator along.
    std::memmove(buf, buf + start, static_cast<size_t>(n - start) + 1);
    return n - start;
}

char* read_batch_title(char* line) {
    static const struct {
        const char* open;
        const char* close;
    } marks[] = {{"\"", "\""}, {"「", "」"}, {"『", "』"}};
    for (const auto& m : marks) {
        size_t open_length = std::strlen(m.open);
        if (std::strncmp(line, m.open, open_length) != 0) continue;
        char* body = line + open_length;
        char* close = find_text(body, m.close);
        // A mark without its closing partner is no title: the line stays whole and problem_title
        // keeps its value.
        if (close == nullptr) return line;
        copy_whole_chars(problem_title, sizeof problem_title, body, static_cast<size_t>(close - body));
        char* rest = close + std::strlen(m.close);
        while (is_blank(*rest)) ++rest;
        return rest;
    }
    return line;
}

// Each change replaces one byte by one byte, so offsets in the result also fit the original text;
// collect_numbered_suboption depends on this. "f1={a,b},c" becomes "F1={A", 0x07, "B},C", leaving
// one comma as a separator.
void protect_quoted_commas(char* text) {
    bool backquoted = false, braced = false, quoted = false;
    for (char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The second byte of a double-byte character can have the value of a letter, a brace or a
        // backquote, so it is stepped over unexamined.
        if (is_dbcs_lead(c) && p[1] != '\0') {
            ++p;
            continue;
        }
        if (c == '`') {
            // Backquotes are tested first: inside them braces and double quotes mean nothing and
            // letters keep their case.
            backquoted = !backquoted;
        } else if (backquoted) {
            if (c == ',') *p = 0x07;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '{') {
            braced = true;
        } else if (c == '}') {
            braced = false;
        } else if (c == ',' && braced) {
            *p = 0x07;
        } else if (!quoted && c >= 'a' && c <= 'z') {
            *p = static_cast<char>(c - 'a' + 'A');
        }
    }
}

void replace_char(char* text, char a, char b) {
    ZORP_ASSERT(a != b);
    for (char* p = text; *p != '\0'; ++p)
        if (*p == a) *p = b;
}

int collect_numbered_suboption(char* line, char* typed, const char* prefix, char (*slots)[BATCH_FAIRY_SLOT]) {
    if (find_text(line, prefix) == nullptr) return 0;
    const size_t prefix_length = std::strlen(prefix);
    const size_t head = prefix_length - 1;           // "/E" or "//E"
    const size_t slashes = prefix[1] == '/' ? 1 : 0;  // slots keep the single-slash form
    // For "/EF" this is "FP-", for "/EP" it is "PP-". Found anywhere in the line, it empties all
    // nine slots and discards the rest of the line.
    const char clear[] = {prefix[prefix_length - 1], 'P', '-', '\0'};
    if (find_text(line, clear) != nullptr) {
        for (int n = 1; n <= 9; ++n) slots[n][0] = '\0';
        line[head] = typed[head] = '\0';  // the line is used up
        return 1;
    }
    char work[BATCH_OPTION_SIZE], work_typed[BATCH_OPTION_SIZE];
    // Two copies of the same text: work is searched, work_typed keeps the original case and
    // commas. Both are cut at the same offsets.
    std::snprintf(work_typed, sizeof work_typed, "%s", typed);
    std::snprintf(work, sizeof work, "%s", typed);
    protect_quoted_commas(work);
    bool found = false;
    // Each pass removes one definition and starts again at number 1. "/EF1=a,F2=b" fills slot 1
    // with "/EF1=A" and becomes "/EF2=B", which the next pass finds; "/E" is left. A number given
    // twice in such a row keeps its later text.
    for (;;) {
        char* at = nullptr;
        int number = 0;
        for (int n = 1; n <= 9 && at == nullptr; ++n) {
            char key[8];
            std::snprintf(key, sizeof key, "%s%d", prefix, n);
            at = find_text(work, key);
            // "P=" in place of a number counts as definition 1; the slot keeps that spelling.
            if (at == nullptr && n == 1) {
                std::snprintf(key, sizeof key, "%sP=", prefix);
                at = find_text(work, key);
            }
            number = n;
        }
        if (at == nullptr) break;
        found = true;
        // Commas inside braces and backquotes are 0x07 by now, so this one really ends the
        // definition.
        char* comma = find_char(at, ',');
        char* end = comma != nullptr ? comma : at + std::strlen(at);
        const char* from = at + slashes;
        size_t length = static_cast<size_t>(end - from);
        if (length >= BATCH_FAIRY_SLOT) refuse_length('E');
        std::memcpy(slots[number], from, length);
        slots[number][length] = '\0';
        replace_char(slots[number], 0x07, ',');
        // What follows the comma becomes an option of its own: "/E" and the rest.
        size_t to = static_cast<size_t>(at - work) + head;
        // Without a comma this is the terminator, and the move leaves just the head.
        size_t rest = static_cast<size_t>((comma != nullptr ? comma + 1 : end) - work);
        std::memmove(work + to, work + rest, std::strlen(work + rest) + 1);
        std::memmove(work_typed + to, work_typed + rest, std::strlen(work_typed + rest) + 1);
    }
    if (!found) return 0;
    // Fits, as the remainder is never longer than the text it came from.
    std::strcpy(line, work);
    std::strcpy(typed, work_typed);
    return 1;
}

void parse_batch_option_line(const char* text) {
    // Checked before the copies below, which have no limit of their own.
    if (std::strlen(text) >= BATCH_OPTION_SIZE) {
        std::fprintf(stderr, "%s: バッチ処理オプション行長エラー...\n", PROGRAM_NAME);
        exit_program(1);
    }
    char line[BATCH_OPTION_SIZE], typed[BATCH_OPTION_SIZE];
    std::strcpy(typed, text);
    std::strcpy(line, text);
    upcase_outside_quotes(line);
    const bool sticky = line[1] == '/';
    const char* option = line + (sticky ? 1 : 0);  // "/<letter>..."
    const char letter = option[1];
    // The letter is tested first, so a lone "/" doesn't lead to a read past the terminator.
    const bool clearing = letter != '\0' && option[2] == '-';
    BATCH_SLOTS& s = batch_sticky;
    BATCH_SLOTS& p = batch_problem;
    switch (letter) {
        case 'O':
            // A file name keeps its case.
            file_replaced(s.o, p.o, typed, sticky, clearing, letter);
            break;
        case 'B': file_replaced(s.b, p.b, line, sticky, clearing, letter); break;
        case 'L': file_replaced(s.l, p.l, line, sticky, clearing, letter); break;
        case 'M': file_accumulated(s.m, p.m, line, sticky, clearing, letter); break;
        case 'E':
            if (sticky) file_sticky_e(line, typed);
            else file_problem_e(line, typed);
            break;
        case 'H': file_accumulated(s.h, p.h, line, sticky, clearing, letter); break;
        case 'T': file_replaced(s.t, p.t, line, sticky, clearing, letter); break;
        case 'X': file_replaced(s.x, p.x, line, sticky, clearing, letter); break;
        // Lines with another letter, or with none, are dropped without a message.
        default: break;
    }
}

void fill_sticky_slots() {
    std::memset(&batch_sticky, 0, sizeof batch_sticky);
    BATCH_SLOTS& s = batch_sticky;
    char text[BATCH_LONG_SLOT + 8];
    char items[BATCH_LONG_SLOT];  // the option lines of items
    if (output_file_name_default[0] != '\0') {
        format_into(text, sizeof text, "/O%s", output_file_name_default);
        store(s.o, text, 'O');
    }
    if (no_board_diagrams_default == 0xff) store(s.b, "/BM", 'B');
    // Only a value that differs from the built-in 10 is written: 5 gives "/L5", while 10 leaves
    // the slot empty and no /L line goes out.
    if (solution_limit_default != 10) {
        format_into(text, sizeof text, "/L%d", solution_limit_default);
        store(s.l, text, 'L');
    }
    if (variation_check_depth_default != 0xffff || extra_cook_depth_default != 0 || pl_enabled_default == 0xff ||
        no_cook_search == 0xff || (search_opts_default & SO_WFS)) {
        ItemLine e(items, sizeof items, "/E");
        if (variation_check_depth_default != 0xffff) e.item("TD=%d", variation_check_depth_default);
        // Written whenever there is an /E line at all, even when it is 0.
        e.item("XXD=%d", extra_cook_depth_default);
        if (pl_enabled_default == 0xff) e.item("PL");
        if (no_cook_search == 0xff) e.item("NSAM");
        if (search_opts_default & SO_WFS) e.item("WFS");
        if (mhe_bucket_count != 0x100000) e.item("MHEH=%d", mhe_bucket_count);
        if (mye_bucket_count != 0x100000) e.item("MYEH=%d", mye_bucket_count);
        store(s.e, e.text(), 'E');
    }
    if (hint_flags_default != 0) {
        format_default_hints(text, sizeof text);
        store(s.h, text, 'H');
    }
    if (trace_level != 0) {
        format_into(text, sizeof text, "/T%d%s", trace_level, trace_all == 0xff ? "A" : "");
        store(s.t, text, 'T');
    }
    if (show_progress_default == 0xff || repetition_limit_given != -1 || probe_depth_limit != 0 ||
        verbosity_default != 0) {
        ItemLine x(items, sizeof items, "/X");
        if (show_progress_default == 0xff) x.item("D");
        // No limit ("*") reads back only as itself.
        if (repetition_limit_given == 0x7fffffff) x.item("L*");
        else if (repetition_limit_given != -1) x.item("L%d", repetition_limit);
        if (xo_enabled == 0xff) x.item("O");
        if (probe_depth_limit != 0) x.item("P%d", probe_depth_limit);
        if (verbosity_default > 1) x.item("V%d", verbosity_default);
        else if (verbosity_default != 0) x.item("V");
        store(s.x, x.text(), 'X');
    }
    if (mhe_entry_count != 1000000 || mye_entry_count != 1000000) {
        ItemLine m(items, sizeof items, "/M");
        if (mhe_entry_count != 1000000) m.item("HE=%lld", static_cast<long long>(mhe_entry_count));
        if (mye_entry_count != 1000000) m.item("YE=%lld", static_cast<long long>(mye_entry_count));
        store(s.m, m.text(), 'M');
    }
}

void write_batch_problem_head(FILE* out) {
    BATCH_SLOTS& p = batch_problem;
    const BATCH_SLOTS& s = batch_sticky;
    // Fills batch_problem in place, so the slots must be zeroed before the next problem; otherwise
    // inherited values would pass for that problem's own and hide later sticky changes.
    inherit(p.o, s.o);
    inherit(p.b, s.b);
    inherit(p.l, s.l);
    inherit(p.t, s.t);
    inherit(p.x, s.x);
    inherit(p.m, s.m);
    inherit(p.h, s.h);
    // Each definition is inherited by its number: a problem that sets F1 still gets the sticky F2.
    // Index 0 is unused.
    for (int n = 1; n <= 9; ++n) {
        inherit(p.ef[n], s.ef[n]);
        inherit(p.ep[n], s.ep[n]);
    }
    inherit(p.cx, s.cx);
    inherit(p.pyramid, s.pyramid);
    inherit(p.rock, s.rock);
    inherit(p.pit, s.pit);
    inherit(p.e, s.e);

    if (problem_title[0] != '\0') std::fprintf(out, "\"%s\"\n", problem_title);
    put_slot(out, p.o);
    put_slot(out, p.b);
    put_slot(out, p.l);
    for (int n = 1; n <= 9; ++n) {
        put_slot(out, p.ef[n]);
        put_slot(out, p.ep[n]);
    }
    put_slot(out, p.cx);
    put_slot(out, p.e);
    put_slot(out, p.pyramid);
    put_slot(out, p.rock);
    put_slot(out, p.pit);
    put_slot(out, p.m);
    put_slot(out, p.h);
    put_slot(out, p.t);
    put_slot(out, p.x);
}

// Judges a single line on its own; run_batch uses EndTest directly so that continuations count as
// well.
int is_problem_text_complete(const char* line) {
    EndTest t;
    t.feed(line);
    return t.complete() ? 1 : 0;
}

void run_batch(FILE* in) {
    std::fputs("バッチモード実行を開始します。\n\n", stdout);
    // The children write the output file. One that the command line's open has
    // just made is theirs to make again, so that a child under brief output that
    // leaves it empty removes it.
    if (output_file != nullptr) {
        std::fclose(output_file);
        output_file = nullptr;
        remove_if_made_and_empty(output_file_name, output_file_made);
    }
    fill_sticky_slots();
    std::memset(&batch_problem, 0, sizeof batch_problem);
    problem_title[0] = '\0';
    FILE* out = nullptr;
    char buf[BATCH_LINE_SIZE];
    for (;;) {
        int n = read_batch_line(buf, sizeof buf, in);
        // Tested before the option lines, where "/END" would be filed as an /E option. Text that
        // has not reached its count by then is not solved.
        if (n < 0 || is_end_line(buf)) exit_program(0);
        if (n == 0) continue;
        char* line = read_batch_title(buf);
        // A line with just a title ends here; the title stays set until the problem is solved.
        if (*line == '\0') continue;
        // Option lines begin with '/'; problem text may hold one (HR/H#).
        if (line[0] == '/') {
            parse_batch_option_line(line);
            continue;
        }
        // The head is written once, ahead of the first text line, so options meant for a problem
        // have to come before its text.
        if (out == nullptr) {
            out = std::fopen(BATCH_INPUT_FILE, "w");
            if (out == nullptr) {
                std::fprintf(stderr, "%s: バッチ処理用入力ファイル ZORP_IN.TXT オープンエラー...\n", PROGRAM_NAME);
                exit_program(1);
            }
            write_batch_problem_head(out);
        }
        // Starts afresh for each text line and its continuations; marks on earlier, separate lines
        // don't count.
        EndTest end;
        for (;;) {
            size_t length = std::strlen(line);
            // A backslash can also be the second byte of a double-byte character, and that one
            // doesn't continue the line.
            bool continued = length > 0 && line[length - 1] == '\\' && test_dbcs_at(line, line + length - 1) == 0;
            // The backslash becomes a blank, so it doesn't reach the child, but the line break is
            // still written.
            if (continued) line[length - 1] = ' ';
            std::fprintf(out, "%s\n", line);
            end.feed(line);
            if (!continued) break;
            if (read_batch_line(buf, sizeof buf, in) < 0 || is_end_line(buf)) exit_program(0);
            // A continuation is taken as text as it stands: a leading '/' or quotation mark is not
            // read as an option or a title.
            line = buf;
        }
        // Without a count the file stays open and the next text line is added to the same problem.
        if (!end.complete()) continue;
        // The file has to be closed before the child starts, or part of its text could still be in
        // the buffer.
        close_batch_problem(out);
        out = nullptr;
        solve_batch_problem();
        std::memset(&batch_problem, 0, sizeof batch_problem);
        problem_title[0] = '\0';
    }
}
