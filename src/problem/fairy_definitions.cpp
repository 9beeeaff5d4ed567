// User fairy-piece definitions: the definition text, the move-text language,
// F<n>/P<n>/CX definitions and removals, the environment-file section and the
// option-line print-back.
#include "problem/fairy_definitions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/program.h"
#include "core/text.h"
#include "problem/move_tables.h"

// Kept move text of F1 to F9 and, below, of P1 to P9, as upper-cased by parse_move_text and before
// shorthands are expanded, so format_fairy_option can print it back. Both arrays are indexed by
// the piece number 1 to 9. An empty string means the piece took its moves from the row it copied
// and no {...} part is printed.
char fairy_move_texts[10][MOVE_TEXT_SIZE];
char promoted_move_texts[10][MOVE_TEXT_SIZE];
// Move texts of the environment-file rows, indexed from 0. Only the text is stored when the
// section is read. It is turned into vectors each time a user piece copies the row, in
// apply_piece_def.
char env_move_texts[9][MOVE_TEXT_SIZE];
// Slot k - 1 belongs to CXk. A row of 0 marks a free slot, and a code of 0xff marks a member that
// has moves but no piece code yet.
CHAMELEON_MEMBER chameleon_members[4];
int chameleon_member_count;

namespace {

constexpr int FIRST_DEFINABLE = FP_CX;
constexpr int DEFINABLE_ROWS = FP_COUNT - FP_CX;  // rows 150-187
constexpr int MAX_ROW_VECTORS = MAX_VECTORS_IN_USE;
constexpr int DEF_TEXT_MAX = 255;
// Indexed directly by the piece number when option names are printed in messages: number 2 gives
// '2' and number 1 gives 'P'.
constexpr const char* NUMBER_CHARS = "-P23456789";
constexpr int FP_PAO = 70, FP_LEO = 72;  // Pao, Vao, Leo share their face
constexpr CHAMELEON_MEMBER NO_MEMBER = {0, 0, 0, 0xff};

// Storage of the rows the definitions change.
struct ROW_STORE {
    char alias_text[4][8];
    // Up to four texts followed by a null pointer. Entry 0 is the face and entry 1 the code;
    // entries 2 and 3 are used for the second face and code of a king copy.
    const char* alias[5];
    VECTOR leaps[2][MAX_ROW_VECTORS + 1];
    VECTOR rides[2][MAX_ROW_VECTORS + 1];
};
ROW_STORE row_store[DEFINABLE_ROWS];
// Copy of the definable rows taken on the first call of reset_definable_rows. The row resets take
// their names from it, so that call must come before any of them.
FP_INFO pristine_rows[DEFINABLE_ROWS];
bool pristine_saved;

ROW_STORE& store_of(int row) { return row_store[row - FIRST_DEFINABLE]; }

constexpr const char* user_faces[9] = {"壱", "弐", "参", "肆", "伍", "陸", "漆", "捌", "玖"};
constexpr const char* promoted_faces[9] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨"};
constexpr const char* chameleon_initial_faces[5] = {"面", "口", "日", "目", "昌"};
constexpr const char* chameleon_reset_faces[5] = {"面", "口", "日", "品", "昌"};
constexpr const char* chameleon_codes[5] = {"CX", "CX1", "CX2", "CX3", "CX4"};

// ---------------------------------------------------------------------------
// Text helpers (code page 932)
// ---------------------------------------------------------------------------

// Index of the first c at a character boundary at or after from, or -1.
int char_index(const char* s, char c, int from = 0) {
    for (int i = 0; s[i]; ++i) {
        if (is_dbcs_lead(static_cast<uint8_t>(s[i])) && s[i + 1]) {
            ++i;
            continue;
        }
        if (i >= from && s[i] == c) return i;
    }
    return -1;
}

// Index of the first character of set at or after from (a character boundary), or the end.
int find_any(const char* s, const char* set, int from) {
    int i = from;
    for (; s[i]; ++i) {
        if (is_dbcs_lead(static_cast<uint8_t>(s[i])) && s[i + 1]) {
            ++i;
            continue;
        }
        if (strchr(set, s[i])) return i;
    }
    return i;
}

// Copies at most 7 bytes and adds the terminator, so dst needs 8 bytes. Longer input is cut
// without a message; callers that must refuse it check the length first.
void copy_part(char* dst, const char* src, int len) {
    if (len > 7) len = 7;
    memcpy(dst, src, len);
    dst[len] = 0;
}

// A definition text ends at its terminator or at 0x07 (the separator the option
// scanner leaves between two definitions); at most 255 bytes are used.
int definition_length(const char* s) {
    int n = 0;
    while (s[n] && s[n] != 0x07 && n < DEF_TEXT_MAX) ++n;
    return n;
}

// Overwrites a part that has been read instead of removing it, so the offsets in the working copy
// still match the typed text. '_' is also an end character in the searches of parse_piece_def, so
// a blanked part still ends the part before it.
void blank_out(char* s, int from, int to) {
    for (int i = from; i < to && s[i]; ++i) s[i] = '_';
}

// The copy comes from alloc_kept and nothing here frees it. Row and piece records can therefore
// share the pointer, and a replaced name simply stays allocated.
char* copy_string(const char* s, const char* area) {
    char* d = static_cast<char*>(alloc_kept(strlen(s) + 1, area));
    strcpy(d, s);
    return d;
}

// Message head and the option text shown under it.
struct Reporter {
    char head[64];
    char text[DEF_TEXT_MAX + 1];
    MSG_FORMAT fmt;
    Reporter(const char* head_text, const char* shown, int len) {
        snprintf(head, sizeof head, "%s", head_text);
        if (len > DEF_TEXT_MAX) len = DEF_TEXT_MAX;
        memcpy(text, shown, len);
        text[len] = 0;
        fmt = {head, text};
    }
    // Returns -1 so that a caller can report and leave in one statement.
    int fail(const char* message) {
        print_def_error(&fmt, message);
        return -1;
    }
};

// ---------------------------------------------------------------------------
// Vector lists of the definable rows
// ---------------------------------------------------------------------------

int count_vectors(const VECTOR* v) {
    int n = 0;
    while (v[n].dx || v[n].dy) ++n;
    return n;
}

// Matches the direction only, so a caller can notice the same vector stored with another limit.
// Use contains when the limit must be equal too.
const VECTOR* find_vector(const VECTOR* list, int dx, int dy) {
    for (; list->dx || list->dy; ++list)
        if (list->dx == dx && list->dy == dy) return list;
    return nullptr;
}

bool contains(const VECTOR* list, const VECTOR& v) {
    const VECTOR* f = find_vector(list, v.dx, v.dy);
    return f && f->n == v.n;
}

// Makes the row's attacker lists its own, writable copies.
void own_attacker_lists(int row) {
    FP_INFO& r = fp_info[row];
    ROW_STORE& st = store_of(row);
    if (r.hi_leaps != st.leaps[SIDE_HI]) {
        int n = count_vectors(r.hi_leaps);
        // One element more than the count is moved so that the terminator comes along.
        memmove(st.leaps[SIDE_HI], r.hi_leaps, sizeof(VECTOR) * (n + 1));
        r.hi_leaps = st.leaps[SIDE_HI];
    }
    if (r.hi_rides != st.rides[SIDE_HI]) {
        int n = count_vectors(r.hi_rides);
        memmove(st.rides[SIDE_HI], r.hi_rides, sizeof(VECTOR) * (n + 1));
        r.hi_rides = st.rides[SIDE_HI];
    }
}

// All four lists point to the shared empty list, not to the row's store. The next
// own_attacker_lists call then copies just a terminator, which is how old vectors in the store are
// discarded.
void clear_vectors(int row) {
    FP_INFO& r = fp_info[row];
    r.hi_leaps = r.yo_leaps = r.hi_rides = r.yo_rides = no_vectors;
}

// list must be a row's own store, with its terminator in place. When it already holds
// MAX_ROW_VECTORS vectors the new one is dropped without an error, which keeps the terminator
// inside the array.
void append_vector(VECTOR* list, const VECTOR& v) {
    int n = count_vectors(list);
    if (n >= MAX_ROW_VECTORS) return;
    list[n] = v;
    list[n + 1] = {0, 0, 0};
}

// The defender list: the reflection of the attacker list, or the attacker list
// itself when that is its own reflection.
const VECTOR* reflect_list(const VECTOR* hi, VECTOR* store) {
    int n = count_vectors(hi);
    if (n == 0) return no_vectors;
    bool self = true;
    for (int i = 0; i < n; ++i) {
        store[i] = {-hi[i].dx, -hi[i].dy, hi[i].n};
        self = self && contains(hi, store[i]);
    }
    store[n] = {0, 0, 0};
    return self ? hi : store;
}

// Each vector needs a partner with dx negated and the same limit: (1,-2) needs (-1,-2). A vector
// with dx 0 is its own partner, and an empty list is symmetric.
bool mirror_symmetric(const VECTOR* list) {
    for (const VECTOR* v = list; v->dx || v->dy; ++v)
        if (!contains(list, {-v->dx, v->dy, v->n})) return false;
    return true;
}

// Defender lists and the left-right symmetry mark after the attacker lists changed.
void finish_vectors(int row) {
    FP_INFO& r = fp_info[row];
    ROW_STORE& st = store_of(row);
    r.yo_leaps = reflect_list(r.hi_leaps, st.leaps[SIDE_YO]);
    r.yo_rides = reflect_list(r.hi_rides, st.rides[SIDE_YO]);
    if (mirror_symmetric(r.hi_leaps) && mirror_symmetric(r.hi_rides))
        r.attr &= ~B_PA_ASYMMETRIC;
    else
        r.attr |= B_PA_ASYMMETRIC;
}

// ---------------------------------------------------------------------------
// Row resets
// ---------------------------------------------------------------------------

void set_alias(int row, const char* face, const char* code, const char* face2 = nullptr,
               const char* code2 = nullptr) {
    ROW_STORE& st = store_of(row);
    const char* src[4] = {face, code, face2, code2};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (!src[i]) break;
        if (st.alias_text[i] != src[i]) snprintf(st.alias_text[i], 8, "%s", src[i]);
        st.alias[n++] = st.alias_text[i];
    }
    st.alias[n] = nullptr;
    fp_info[row].alias = st.alias;
}

// Replaces only the face and leaves the other aliases in place. The row must already have been
// through set_alias, because the list terminator and fp_info[row].alias are not set here.
void set_face(int row, const char* face) {
    ROW_STORE& st = store_of(row);
    if (st.alias_text[0] != face) snprintf(st.alias_text[0], 8, "%s", face);
    st.alias[0] = st.alias_text[0];
}

void set_code(int row, const char* code) {
    ROW_STORE& st = store_of(row);
    if (st.alias_text[1] != code) snprintf(st.alias_text[1], 8, "%s", code);
    st.alias[1] = st.alias_text[1];
}

const char* row_face(int row) {
    const char* const* a = fp_info[row].alias;
    return a && a[0] ? a[0] : "";
}

const char* row_code(int row) {
    const char* const* a = fp_info[row].alias;
    return a && a[0] && a[1] ? a[1] : "";
}

// Maps F1 to F9 and P1 to P9 onto entries 1 to 9. Other rows, among them the chameleon rows, have
// no print-back text and get null, which parse_move_text accepts.
char* move_text_slot(int row) {
    if (row >= FP_F1 && row <= FP_F9) return fairy_move_texts[row - FP_F1 + 1];
    if (row >= FP_P1 && row <= FP_P9) return promoted_move_texts[row - FP_P1 + 1];
    return nullptr;
}

}  // namespace

// Returns an F or P row to its undefined state: own default face and code, no vectors, no origin,
// no attributes except piece and hand. Only the row is reset; the piece code bound to it is
// cleared by the undefine functions.
void reset_fairy_row(int row) {
    ZORP_ASSERT(row >= FP_F1 && row <= FP_P9);
    FP_INFO& r = fp_info[row];
    // The P rows follow the F rows directly, nine of each, so the remainder gives the number in
    // both ranges: P3 is 11 rows after F1 and gives k = 2.
    int k = (row - FP_F1) % 9;
    bool promoted = row >= FP_P1;
    r.name = pristine_rows[row - FIRST_DEFINABLE].name;
    char code[4];
    snprintf(code, sizeof code, "%c%d", promoted ? 'P' : 'F', k + 1);
    set_alias(row, promoted ? promoted_faces[k] : user_faces[k], code);
    clear_vectors(row);
    r.promo_id = -1;
    r.origin_id = -1;
    r.mk = 0;
    r.max_count = 0;
    r.attr = B_PA_PIECE | B_PA_HAND;
    move_text_slot(row)[0] = 0;
    set_fp_texts(row, row_face(row));
}

void reset_chameleon_row(int row) {
    ZORP_ASSERT(row >= FP_CX && row <= FP_CX4);
    FP_INFO& r = fp_info[row];
    r.name = pristine_rows[row - FIRST_DEFINABLE].name;
    set_alias(row, chameleon_reset_faces[row - FP_CX], chameleon_codes[row - FP_CX]);
    clear_vectors(row);
    r.promo_id = -1;
    // The row is its own origin. A user piece that copies CX1 to CX4 gets that row as its origin
    // too, and apply_piece_def recognises a chameleon member by this range.
    r.origin_id = static_cast<int16_t>(row);
    r.attr = B_PA_PIECE | B_PA_HAND | B_PA_CHAMELEON;
    r.mk = 0;
    r.max_count = 0;
    set_fp_texts(row, row_face(row));
}

// Puts the whole definition state back to its start. The first call also saves the untouched rows,
// so it must come before any definition. Restoring the rows brings back the original alias
// pointers, which is why every definable row is given its own alias list again afterwards.
void reset_definable_rows() {
    if (!pristine_saved) {
        memcpy(pristine_rows, &fp_info[FIRST_DEFINABLE], sizeof pristine_rows);
        pristine_saved = true;
    }
    memcpy(&fp_info[FIRST_DEFINABLE], pristine_rows, sizeof pristine_rows);
    for (int row = FP_CX; row <= FP_CX4; ++row)
        set_alias(row, chameleon_initial_faces[row - FP_CX], chameleon_codes[row - FP_CX]);
    for (int row = FP_D1; row <= FP_D9; ++row) {
        // An empty alias list keeps the environment rows out of every name lookup until
        // read_env_fairy_section fills them.
        store_of(row).alias[0] = nullptr;
        fp_info[row].alias = store_of(row).alias;
    }
    for (int k = 0; k < 9; ++k) {
        char code[4];
        snprintf(code, sizeof code, "F%d", k + 1);
        set_alias(FP_F1 + k, user_faces[k], code);
        snprintf(code, sizeof code, "P%d", k + 1);
        set_alias(FP_P1 + k, promoted_faces[k], code);
    }
    memset(fairy_move_texts, 0, sizeof fairy_move_texts);
    memset(promoted_move_texts, 0, sizeof promoted_move_texts);
    memset(env_move_texts, 0, sizeof env_move_texts);
    for (auto& m : chameleon_members) m = NO_MEMBER;
    chameleon_member_count = 0;
    // 0xff means that no piece code holds the special role.
    orphan_pc = friend_pc = chameleon_pc = imitator_pc = equihopper_pc = 0xff;
}

// ---------------------------------------------------------------------------
// Definition text
// ---------------------------------------------------------------------------

void clear_piece_def(PIECE_DEF* def) { memset(def, 0, sizeof *def); }

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Checks the length against the N attribute, so attr_text must be filled first. A plain piece
// takes two or three bytes, such as KX; a neutral one takes N plus two or three, such as NKX, so a
// two-byte code is refused for it. Only the leading letters are checked, not the rest of the code.
int check_code_part(PIECE_DEF* def, const MSG_FORMAT* fmt) {
    const char* c = def->code;
    int len = static_cast<int>(strlen(c));
    bool neutral = strchr(def->attr_text, 'N') != nullptr;
    const char* error = nullptr;
    if (len == 2) {
        if (!is_ascii_letter(c[0]) || is_dbcs_lead(static_cast<uint8_t>(c[0])))
            error = "駒字不備";
        else if (neutral)
            error = "中立駒字不備";
    } else if (len == 3) {
        if (!is_ascii_letter(c[0]))
            error = "駒字不備";
        else if (neutral && (c[0] != 'N' || is_dbcs_lead(static_cast<uint8_t>(c[1]))))
            error = "中立駒字不備";
    } else if (len == 4 && neutral) {
        // The neutral form of a three-letter code.
        if (c[0] != 'N' || !is_ascii_letter(c[1])) error = "中立駒字不備";
    } else {
        error = "駒字不備";
    }
    if (error) {
        print_def_error(fmt, error);
        return -1;
    }
    return 0;
}

int check_face_part(PIECE_DEF* def, const MSG_FORMAT* fmt) {
    // A board square shows two bytes of face (a neutral piece's 'n' and two).
    int len = static_cast<int>(strlen(def->face));
    bool neutral = strchr(def->attr_text, 'N') != nullptr;
    if (len < 2 || len > 3 || (!neutral && len != 2)) {
        print_def_error(fmt, "駒面不備");
        return -1;
    }
    if (neutral) {
        if (len != 3 || (def->face[0] != 'N' && def->face[0] != 'n')) {
            print_def_error(fmt, "中立駒面不備");
            return -1;
        }
        // A capital N is accepted and stored in lower case, so later code sees one form.
        def->face[0] = 'n';
    }
    return 0;
}

}  // namespace

// Splits one definition into its parts and fills def, which must have been cleared: a missing part
// leaves its field as it was. text is the upper-cased form used for parsing, text_typed the form
// as typed, or null when there is only one. Returns 0, or -1 after printing a message, in which
// case def may be partly filled.
int parse_piece_def(const char* text, const char* text_typed, PIECE_DEF* def, const MSG_FORMAT* fmt) {
    char work[DEF_TEXT_MAX + 1], typed[DEF_TEXT_MAX + 1];
    int len = definition_length(text);
    memcpy(work, text, len);
    work[len] = 0;
    if (!text_typed) text_typed = text;
    int tlen = static_cast<int>(strnlen(text_typed, len));
    memcpy(typed, text_typed, tlen);
    // The typed text is padded to the same length, so any offset found in work is also valid in
    // typed.
    memset(typed + tlen, ' ', len - tlen);
    typed[len] = 0;

    // Name and moves first: their contents may hold any marker character.
    int i = char_index(work, '`');
    if (i >= 0) {
        int j = char_index(work, '`', i + 1);
        if (j < 0) {
            print_def_error(fmt, "駒名称不備");
            return -1;
        }
        // The name is taken from the typed text to keep its letter case, using offsets found in
        // the upper-cased one. The two texts must therefore match byte for byte in position.
        memcpy(def->name_text, typed + i + 1, j - i - 1);
        def->name_text[j - i - 1] = 0;
        def->name = def->name_text;
        blank_out(work, i, j + 1);
    }
    i = char_index(work, '{');
    if (i >= 0) {
        int j = char_index(work, '}', i + 1);
        if (j < 0) {
            print_def_error(fmt, "移動ベクトル不備");
            return -1;
        }
        // The moves come from work, because the vector language recognises only capital kind
        // letters.
        memcpy(def->move_text, work + i + 1, j - i - 1);
        def->move_text[j - i - 1] = 0;
        def->moves = def->move_text;
        blank_out(work, i, j + 1);
    }

    int end = find_any(work, ",@/:{#_\n\r", 0);
    // A three-letter code in its neutral form takes four bytes.
    if (end > 3 && !(end == 4 && work[0] == 'N' && is_ascii_letter(work[1]))) {
        print_def_error(fmt, "対象駒不備");
        return -1;
    }
    copy_part(def->token, work, end);
    blank_out(work, 0, end);
    // A star in the second byte stands for the piece being defined: with caller token F3 the token
    // becomes F3. It works for F and P definitions only, so the environment rows, whose caller
    // token starts with D, refuse it.
    if (def->token[0] && def->token[1] == '*') {
        if (def->caller_token[0] != 'F' && def->caller_token[0] != 'P') {
            print_def_error(fmt, "対象駒不備");
            return -1;
        }
        snprintf(def->token, sizeof def->token, "%s", def->caller_token);
    }

    i = char_index(work, '@');
    if (i >= 0) {
        int j = find_any(work, ",/:{#_\n\r", i + 1);
        int n = 0;
        bool royal = false, indestructible = false;
        for (int k = i + 1; k < j; ++k) {
            char c = work[k];
            if (c == ' ' || c == '\t') continue;
            // A second '@' is a valid letter and is stored like the others: "@@HR" gives "@HR",
            // and apply_attr_letters then clears the inherited attributes first. A lone '.' sets
            // nothing but leaves attr_text non-empty, so the branch for attributes not given is
            // not taken.
            if (!strchr("@HPRNUX.", c)) {
                print_def_error(fmt, "駒属性不備");
                return -1;
            }
            royal = royal || c == 'R';
            indestructible = indestructible || c == 'U';
            // Seven letters fit with the terminator. Further ones are still validated, and still
            // count for the royal and indestructible test, but are not stored.
            if (n < 7) def->attr_text[n++] = c;
        }
        def->attr_text[n] = 0;
        if (royal && indestructible) {
            print_def_error(fmt, "王属性・不滅属性排他");
            return -1;
        }
        blank_out(work, i, j);
    }

    // The part after mark, up to one of ends, into part: at most max bytes (else
    // error), then checked with check and blanked out of work. -1 when refused.
    auto take_part = [&](char mark, const char* ends, int max, char* part, const char* error,
                         int (*check)(PIECE_DEF*, const MSG_FORMAT*)) {
        const int at = char_index(work, mark);
        if (at < 0) return 0;
        const int end = find_any(work, ends, at + 1);
        if (end - at - 1 > max) {
            print_def_error(fmt, error);
            return -1;
        }
        copy_part(part, work + at + 1, end - at - 1);
        if (check(def, fmt) < 0) return -1;
        blank_out(work, at, end);
        return 0;
    };
    // The code and face come after the attributes because their checks look for N in attr_text.
    // The code also comes before the face: its text ends at ':', and it is blanked before the face
    // is searched.
    if (take_part('/', ",:{#_\n\r", 4, def->code, "駒字不備", check_code_part) < 0) return -1;
    if (take_part(':', ",{#_\n\r", 3, def->face, "駒面不備", check_face_part) < 0) return -1;

    i = char_index(work, '#');
    if (i >= 0) {
        int j = find_any(work, ",_\n\r", i + 1);
        // Only digits may follow '#', up to the next comma, blanked byte or line end. A '#' with
        // nothing after it leaves the count empty, which later counts as no limit given.
        for (int k = i + 1; k < j; ++k)
            if (!isdigit(static_cast<unsigned char>(work[k]))) {
                print_def_error(fmt, "駒数不備");
                return -1;
            }
        copy_part(def->count, work + i + 1, j - i - 1);
        blank_out(work, i, j);
    }
    return 0;
}

// Resolves the token to a row by comparing it with every face and code, the lowest row winning. A
// token such as NKX also matches a row known as KX, and N is then added to attr_text, so callers
// must note beforehand whether N was given. If nothing matches, the caller token is tried, so a
// definition without a known piece refers to its own F or P row. FP_COUNT means not found.
int find_fp_row(PIECE_DEF* def) {
    const char* tok = def->token;
    int n = static_cast<int>(strlen(tok));
    bool neutral_form = (n == 3 || n == 4) && tok[0] == 'N';
    if (n > 0) {
        for (int row = 1; row < FP_COUNT; ++row) {
            const FP_INFO& r = fp_info[row];
            if (!(r.attr & B_PA_PIECE) || !r.alias) continue;
            for (int i = 0; r.alias[i]; ++i) {
                const char* a = r.alias[i];
                if (!a[0]) continue;
                if (strcmp(a, tok) == 0) return row;
                if (neutral_form && static_cast<int>(strlen(a)) == n - 1 && strcmp(a, tok + 1) == 0) {
                    if (!strchr(def->attr_text, 'N')) {
                        size_t l = strlen(def->attr_text);
                        if (l < 7) def->attr_text[l] = 'N', def->attr_text[l + 1] = 0;
                    }
                    return row;
                }
            }
        }
    }
    // This works only while the row still has its default code, since the comparison is with
    // aliases such as F3. An environment row's caller token starts with D and normally finds
    // nothing here, which read_env_fairy_section relies on to tell that a name is new.
    for (int row = FP_F1; row <= FP_P9; ++row) {
        const FP_INFO& r = fp_info[row];
        for (int i = 0; r.alias && r.alias[i]; ++i)
            if (strcmp(r.alias[i], def->caller_token) == 0) return row;
    }
    return FP_COUNT;
}

// Exact match only: neither the N prefix nor the caller token is tried, and empty alias entries
// are skipped. Used for the pieces named inside a move text or a chameleon transformation. Null or
// empty text gives FP_COUNT.
int find_fp_alias(const char* text) {
    if (!text || !text[0]) return FP_COUNT;
    for (int row = 1; row < FP_COUNT; ++row) {
        const FP_INFO& r = fp_info[row];
        if (!(r.attr & B_PA_PIECE) || !r.alias) continue;
        for (int i = 0; r.alias[i]; ++i)
            if (r.alias[i][0] && strcmp(r.alias[i], text) == 0) return row;
    }
    return FP_COUNT;
}

// ---------------------------------------------------------------------------
// Move texts
// ---------------------------------------------------------------------------

namespace {

// Kinds that may not be combined in one row, checked as each kind is added.
const char* kind_conflict(uint32_t have, uint32_t add) {
    constexpr uint32_t ride_hop = B_MK_RIDE_FAMILY;
    constexpr uint32_t hopper = B_MK_RIDE_FAMILY & ~B_MK_RIDE;
    if ((add & ride_hop) && (have & ride_hop & ~add)) return "移動ベクトル不備－走り・ホップ系混在";
    if (((add & hopper) && (have & (B_MK_LEAP | B_MK_STEP))) || ((add & (B_MK_LEAP | B_MK_STEP)) && (have & hopper)))
        return "移動ベクトル不備－跳び＆跳々／ホップ系混在";
    if (((add & B_MK_STEP) && (have & (B_MK_LEAP | B_MK_RIDE))) || ((add & (B_MK_LEAP | B_MK_RIDE)) && (have & B_MK_STEP)))
        return "移動ベクトル不備－跳び・走り＆跳々混在";
    return nullptr;
}

// The vectors read from the vector parts of one move text.
struct NewVectors {
    VECTOR leaps[MAX_ROW_VECTORS + 1];
    VECTOR rides[MAX_ROW_VECTORS + 1];
    int nl = 0, nr = 0;
    uint32_t mk = 0;
};

struct KindLetter {
    char letter;
    uint32_t mk;
    const char* limit_error;
};
// The kinds stored as rides. Each may be followed by a limit from 2 to 8, and limit_error is the
// message for any other digit.
constexpr KindLetter ride_letters[] = {
    {'R', B_MK_RIDE, "移動ベクトル値不備－限定走り"},
    {'G', B_MK_GRASSHOPPER, "移動ベクトル値不備－限定Ｇホップ"},
    {'C', B_MK_LOCUST, "移動ベクトル値不備－限定蝗ホップ"},
    {'P', B_MK_PAO, "移動ベクトル値不備－限定包ジャンプ"},
    {'J', B_MK_LIONHOP, "移動ベクトル値不備－限定ジャンプ"},
    {'K', B_MK_KANGAROO, "移動ベクトル値不備－カンガルーホップ"},
};

bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_vector_digit(char c) { return c >= '0' && c <= '8'; }

// One vector part: a sequence of vectors, each sign digit sign digit [kind [limit]].
const char* parse_vector_part(const char* p, uint32_t row_mk, NewVectors& out) {
    while (*p) {
        // The four characters are tested in order, and the terminator fails each test, so a text
        // cut short is refused before anything after its end is read.
        if (!is_sign(p[0])) return "移動ベクトル値符号不備";
        if (!is_vector_digit(p[1])) return "移動ベクトル値不備";
        if (!is_sign(p[2])) return "移動ベクトル値符号不備";
        if (!is_vector_digit(p[3])) return "移動ベクトル値不備";
        int dx = (p[1] - '0') * (p[0] == '-' ? -1 : 1);
        int dy = (p[3] - '0') * (p[2] == '-' ? -1 : 1);
        p += 4;
        // The null vector would end the list.
        if (dx == 0 && dy == 0) return "移動ベクトル不備";
        uint32_t mk = B_MK_LEAP;
        int n = 0;
        bool ride = false;
        if (*p == 'L') {
            ++p;
        } else if (*p == 'S') {
            ++p;
            // A step needs its limit, while for a ride it is optional and n 0 means none was
            // given. A limit of 1 is refused in both cases.
            if (*p < '2' || *p > '8') return "移動ベクトル値不備－跳々";
            n = *p++ - '0';
            mk = B_MK_STEP;
        } else if (*p && !is_sign(*p)) {
            const KindLetter* k = nullptr;
            for (const KindLetter& kl : ride_letters)
                if (kl.letter == *p) k = &kl;
            if (!k) return "移動ベクトル種類不備－L/S/R/H/C/P/J/K以外";
            ++p;
            if (isdigit(static_cast<unsigned char>(*p))) {
                if (*p < '2' || *p > '8') return k->limit_error;
                n = *p++ - '0';
            }
            mk = k->mk;
            ride = true;
        }
        if (*p && !is_sign(*p)) return "移動ベクトル種類不備－L/S/R/H/C/P/J/K以外";
        // A leap of more than 4 squares in either coordinate gets an extra kind bit: (5,0) is
        // long, (4,4) is not.
        if (mk == B_MK_LEAP && (dx > 4 || dx < -4 || dy > 4 || dy < -4)) mk |= B_MK_LONG_LEAP;
        // The kind is tested against the row and the vectors read before it, then added, so the
        // check covers combinations spread over several parts of the text.
        if (const char* e = kind_conflict(row_mk | out.mk, mk)) return e;
        out.mk |= mk;
        VECTOR v = {dx, dy, n};
        if (ride) {
            if (out.nr < MAX_ROW_VECTORS) out.rides[out.nr++] = v;
        } else if (out.nl < MAX_ROW_VECTORS) {
            out.leaps[out.nl++] = v;
        }
    }
    return nullptr;
}

// "*ab[k[d]]": the whole symmetric set of the (a, b) vector with that suffix.
const char* expand_shorthands(const char* in, char*& out) {
    size_t len = strlen(in);
    // A shorthand of at least three bytes grows to at most 8 vectors of 6 characters, 48 bytes, so
    // 56 bytes per input byte always suffice.
    out = static_cast<char*>(malloc(len * 56 + 1));
    if (!out) fatal_alloc_error("移動先ベクトル文字列領域");
    char* w = out;
    for (size_t i = 0; i < len;) {
        if (is_dbcs_lead(static_cast<uint8_t>(in[i])) && in[i + 1]) {
            *w++ = in[i++];
            *w++ = in[i++];
            continue;
        }
        if (in[i] != '*') {
            *w++ = in[i++];
            continue;
        }
        if (!isdigit(static_cast<unsigned char>(in[i + 1])) || !isdigit(static_cast<unsigned char>(in[i + 2])))
            return "移動ベクトル形式不備";
        int a = in[i + 1] - '0', b = in[i + 2] - '0';
        if (a == 0 && b == 0) return "移動ベクトル不備";
        i += 3;
        char suffix[3] = {0, 0, 0};
        // A suffix is one kind letter and at most one digit. Its value is not checked here: the
        // suffix is repeated behind each vector and parse_vector_part refuses a bad limit there,
        // just as it refuses the digit 9 in a vector.
        if (in[i] && !is_sign(in[i]) && in[i] != '|' && in[i] != '*') {
            if (!strchr("LSRGCPJK", in[i])) return "移動ベクトル種類不備";
            suffix[0] = in[i++];
            if (isdigit(static_cast<unsigned char>(in[i]))) suffix[1] = in[i++];
            if (in[i] && !is_sign(in[i]) && in[i] != '|' && in[i] != '*') return "移動ベクトル種類不備";
        }
        // With m the smaller and M the larger value there are four vectors when m is 0 or both are
        // equal, otherwise eight. Treating these cases apart avoids writing the same vector twice.
        int m = a < b ? a : b, M = a < b ? b : a;
        int set[8][2], n = 0;
        if (m == 0) {
            int v[4][2] = {{-M, 0}, {0, -M}, {0, M}, {M, 0}};
            for (auto& e : v) set[n][0] = e[0], set[n++][1] = e[1];
        } else if (m == M) {
            int v[4][2] = {{-m, -m}, {-m, m}, {m, -m}, {m, m}};
            for (auto& e : v) set[n][0] = e[0], set[n++][1] = e[1];
        } else {
            int v[8][2] = {{-M, -m}, {-M, m}, {-m, -M}, {-m, M}, {m, -M}, {m, M}, {M, -m}, {M, m}};
            for (auto& e : v) set[n][0] = e[0], set[n++][1] = e[1];
        }
        for (int k = 0; k < n; ++k)
            w += sprintf(w, "%c%d%c%d%s", set[k][0] < 0 ? '-' : '+', abs(set[k][0]), set[k][1] < 0 ? '-' : '+',
                         abs(set[k][1]), suffix);
    }
    *w = 0;
    return nullptr;
}

// Merges a catalogue piece's vectors and kinds into the row ("=" part); pending
// holds the vectors read so far from the same text.
const char* borrow_vectors(int row, const char* source, const NewVectors* pending = nullptr) {
    int src = find_fp_alias(source);
    if (src >= FP_COUNT) return "移動ベクトル流用駒未登録";
    const FP_INFO& s = fp_info[src];
    FP_INFO& r = fp_info[row];
    // Vectors from earlier parts of the same text are not in the row yet, so their kinds are added
    // here for the comparison.
    uint32_t have = r.mk | (pending ? pending->mk : 0);
    if (s.mk & (B_MK_LION | B_MK_SIREN | B_MK_BIRD_FAMILY | B_MK_EQUIHOP_FAMILY | B_MK_ROSE_FAMILY))
        return "移動ベクトル不備－獅子系、Rose系、一部のホップ系不可";
    if (((s.mk & B_MK_STEP) && (have & (B_MK_LEAP | B_MK_RIDE))) ||
        ((s.mk & (B_MK_LEAP | B_MK_RIDE)) && (have & B_MK_STEP)))
        return "移動ベクトル不備－跳び・跳々または跳々・走り混在";
    if (!count_vectors(s.hi_leaps) && !count_vectors(s.hi_rides)) return "移動ベクトル不備－不動駒不可";
    // Looks for v among the pending vectors. With any_limit true it reports the same direction
    // with a different limit, with false the same direction with an equal limit.
    auto pending_with = [&](const VECTOR* list, int n, const VECTOR& v, bool any_limit) {
        for (int i = 0; i < n; ++i)
            if (list[i].dx == v.dx && list[i].dy == v.dy && (any_limit ? list[i].n != v.n : list[i].n == v.n)) return true;
        return false;
    };
    int pl = pending ? pending->nl : 0, pr = pending ? pending->nr : 0;
    for (const VECTOR* v = s.hi_leaps; v->dx || v->dy; ++v) {
        const VECTOR* f = find_vector(r.hi_leaps, v->dx, v->dy);
        if ((f && f->n != v->n) || (pending && pending_with(pending->leaps, pl, *v, true)))
            return "移動ベクトル不備－同ベクトル値で異有効距離";
    }
    for (const VECTOR* v = s.hi_rides; v->dx || v->dy; ++v) {
        const VECTOR* f = find_vector(r.hi_rides, v->dx, v->dy);
        if ((f && f->n != v->n) || (pending && pending_with(pending->rides, pr, *v, true)))
            return "移動ベクトル不備－同ベクトル値で異有効距離";
        // A vector with the same limit may not be both a leap and a ride, whether the two come
        // from the row, the source or the pending text.
        if (contains(r.hi_leaps, *v) || contains(s.hi_leaps, *v) || (pending && pending_with(pending->leaps, pl, *v, false)))
            return "移動ベクトル不備－跳び・走りで同ベクトル値";
    }
    for (const VECTOR* v = s.hi_leaps; v->dx || v->dy; ++v)
        if (contains(r.hi_rides, *v) || (pending && pending_with(pending->rides, pr, *v, false)))
            return "移動ベクトル不備－跳び・走りで同ベクトル値";
    own_attacker_lists(row);
    ROW_STORE& st = store_of(row);
    // Vectors the row already has are skipped, so borrowing two pieces with common moves stores
    // each of them once.
    for (const VECTOR* v = s.hi_leaps; v->dx || v->dy; ++v)
        if (!contains(st.leaps[SIDE_HI], *v)) append_vector(st.leaps[SIDE_HI], *v);
    for (const VECTOR* v = s.hi_rides; v->dx || v->dy; ++v)
        if (!contains(st.rides[SIDE_HI], *v)) append_vector(st.rides[SIDE_HI], *v);
    r.mk |= s.mk;
    return nullptr;
}

// The first two loops compare the new vectors with the row before changing it. The later loops
// compare again while appending, because two entries of the same text can clash with each other.
// An error found there leaves some vectors installed, so the caller has to reset the row.
const char* install_vectors(int row, const NewVectors& nv) {
    FP_INFO& r = fp_info[row];
    for (int i = 0; i < nv.nl; ++i) {
        const VECTOR* f = find_vector(r.hi_leaps, nv.leaps[i].dx, nv.leaps[i].dy);
        if (f && f->n != nv.leaps[i].n) return "移動ベクトル不備－同ベクトル値で異なる有効距離";
        if (contains(r.hi_rides, nv.leaps[i])) return "移動ベクトル不備－跳びと走りとで同じベクトル値";
    }
    for (int i = 0; i < nv.nr; ++i) {
        const VECTOR* f = find_vector(r.hi_rides, nv.rides[i].dx, nv.rides[i].dy);
        if (f && f->n != nv.rides[i].n) return "移動ベクトル不備－同ベクトル値で異なる有効距離";
        bool as_leap = contains(r.hi_leaps, nv.rides[i]);
        for (int k = 0; k < nv.nl && !as_leap; ++k)
            as_leap = nv.leaps[k].dx == nv.rides[i].dx && nv.leaps[k].dy == nv.rides[i].dy &&
                      nv.leaps[k].n == nv.rides[i].n;
        if (as_leap) return "移動ベクトル不備－跳びと走りとで同じベクトル値";
    }
    own_attacker_lists(row);
    ROW_STORE& st = store_of(row);
    for (int i = 0; i < nv.nl; ++i) {
        const VECTOR* f = find_vector(st.leaps[SIDE_HI], nv.leaps[i].dx, nv.leaps[i].dy);
        // The same vector written with another limit within this text.
        if (f && f->n != nv.leaps[i].n) return "移動ベクトル不備－同ベクトル値で異なる有効距離";
        // An identical vector written twice is accepted and stored once.
        if (!f) append_vector(st.leaps[SIDE_HI], nv.leaps[i]);
    }
    for (int i = 0; i < nv.nr; ++i) {
        const VECTOR* f = find_vector(st.rides[SIDE_HI], nv.rides[i].dx, nv.rides[i].dy);
        if (f && f->n != nv.rides[i].n) return "移動ベクトル不備－同ベクトル値で異なる有効距離";
        if (!f) append_vector(st.rides[SIDE_HI], nv.rides[i]);
    }
    r.mk |= nv.mk;
    return nullptr;
}

// Reads a move text into the row; slot receives the text as kept for print-back.
int parse_move_text(int row, const char* text, char* slot, const MSG_FORMAT* fmt) {
    char buf[DEF_TEXT_MAX + 1];
    snprintf(buf, sizeof buf, "%s", text);
    upcase_outside_quotes(buf);
    // The kept text still has its commas and shorthands, so it prints back as "*12" and not as
    // eight vectors. It is stored before parsing, and a failed definition clears it again through
    // reset_fairy_row.
    if (slot) snprintf(slot, MOVE_TEXT_SIZE, "%s", buf);
    int w = 0;
    for (int i = 0; buf[i]; ++i)
        if (buf[i] != ',') buf[w++] = buf[i];
    buf[w] = 0;
    char* expanded = nullptr;
    const char* error = expand_shorthands(buf, expanded);
    NewVectors nv;
    for (int start = 0; !error && expanded[start];) {
        int end = find_any(expanded, "|", start);
        char part[DEF_TEXT_MAX * 56 + 1];
        int plen = end - start;
        if (plen > static_cast<int>(sizeof part) - 1) plen = static_cast<int>(sizeof part) - 1;
        memcpy(part, expanded + start, plen);
        part[plen] = 0;
        if (part[0] == '=')
            error = borrow_vectors(row, part + 1, &nv);
        else
            error = parse_vector_part(part, fp_info[row].mk, nv);
        // Steps over the '|', or stays on the terminator so that the loop ends.
        start = expanded[end] ? end + 1 : end;
    }
    if (!error && (nv.nl || nv.nr)) error = install_vectors(row, nv);
    free(expanded);
    if (error) {
        print_def_error(fmt, error);
        return -1;
    }
    finish_vectors(row);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chameleons
// ---------------------------------------------------------------------------

namespace {

// While run_phase is neither 8 nor 9, each definition builds the tables of its piece codes at
// once.
bool building_tables() { return run_phase != 8 && run_phase != 9; }

int first_member() {
    for (int i = 0; i < 4; ++i)
        if (chameleon_members[i].row) return i;
    return -1;
}

// The ring is linked by rows: a member turns into the member whose source is its target. Returns
// -1 when no member has that source.
int member_with_source(int source_row) {
    for (int i = 0; i < 4; ++i)
        if (chameleon_members[i].row && chameleon_members[i].source_row == source_row) return i;
    return -1;
}

// Following the targets from the first member visits every member once and
// comes back to it.
bool ring_is_whole(int order[4]) {
    int f = first_member(), count = 0;
    for (auto& m : chameleon_members) count += m.row != 0;
    if (f < 0) return true;
    bool visited[4] = {};
    int cur = f;
    for (int step = 0; step < count; ++step) {
        if (visited[cur]) return false;
        visited[cur] = true;
        if (order) order[step] = cur;
        cur = member_with_source(chameleon_members[cur].target_row);
        if (cur < 0) return false;
    }
    return cur == f;
}

// Does nothing until a slot up to up_to leads back to the first member's source. Then every member
// with a code gets its row, and the next code where the target member has one too. Members without
// a code are skipped, so a later call can complete the links.
void link_chameleon_ring(int up_to) {
    int f = first_member();
    if (f < 0) return;
    bool closes = false;
    for (int k = 0; k <= up_to && k < 4; ++k)
        closes = closes || (chameleon_members[k].row && chameleon_members[k].target_row == chameleon_members[f].source_row);
    if (!closes) return;
    for (auto& k : chameleon_members) {
        if (!k.row || k.code == 0xff) continue;
        int j = member_with_source(k.target_row);
        if (j < 0 || chameleon_members[j].code == 0xff) continue;
        PIECE(k.code).fp_id = k.row;
        PIECE(k.code).next_pc = chameleon_members[j].code;
    }
}

// Builds the representative's name from the members in slot order, each face followed by '>'. A
// member that shows another face than its source also names the source in {=...}. The new name
// goes to both the row and the piece record so that they agree.
void rebuild_chameleon_name() {
    if (chameleon_pc == 0xff) return;
    char buf[512];
    int w = snprintf(buf, sizeof buf, "カメレオン ");
    for (auto& m : chameleon_members) {
        if (!m.row || w >= static_cast<int>(sizeof buf)) continue;
        const char* face = row_face(m.row);
        if (strcmp(face, row_face(m.source_row)) != 0)
            w += snprintf(buf + w, sizeof buf - w, "%s{=%s}>", face, fp_info[m.source_row].name);
        else
            w += snprintf(buf + w, sizeof buf - w, "%s>", face);
    }
    char* name = copy_string(buf, "フェアリー駒名称領域");
    fp_info[PIECE(chameleon_pc).fp_id].name = name;
    PIECE(chameleon_pc).name = name;
}

// The member moves like its source and becomes, after moving, the member whose source is its target.
int parse_chameleon_member(int row, const char* source, const char* target, int index, const MSG_FORMAT* fmt) {
    int src = find_fp_alias(source), tgt = find_fp_alias(target);
    if (src >= FP_COUNT || tgt >= FP_COUNT) {
        print_def_error(fmt, "カメレオン駒指定不備");
        return -1;
    }
    if (const char* e = borrow_vectors(row, source)) {
        print_def_error(fmt, e);
        return -1;
    }
    finish_vectors(row);
    chameleon_members[index] = {static_cast<int16_t>(row), static_cast<int16_t>(src), static_cast<int16_t>(tgt), 0xff};
    return 0;
}

// "=<source>><target>" into its two names; false when malformed.
bool split_transformation(const char* text, char* source, char* target, size_t size) {
    if (text[0] != '=') return false;
    int gt = char_index(text, '>', 1);
    if (gt <= 1 || !text[gt + 1] || static_cast<size_t>(gt) > size || strlen(text + gt + 1) >= size) return false;
    memcpy(source, text + 1, gt - 1);
    source[gt - 1] = 0;
    snprintf(target, size, "%s", text + gt + 1);
    return true;
}

// Exchanges everything kept per piece code: the record, the piece tables, the texts for each
// combination of the two side bits, the hand list entries and the maximum counts. Codes stored
// elsewhere, such as those in chameleon_members and next_pc, are left for the caller to correct.
void swap_codes(int a, int b) {
    PIECE_INFO t = PIECE(a);
    PIECE(a) = PIECE(b);
    PIECE(b) = t;
    swap_piece_tables(a, b);
    const int sides[4] = {0, 0x80, 0x40, 0xc0};
    for (int s : sides) {
        const char* x = pc_text[s | a];
        pc_text[s | a] = pc_text[s | b];
        pc_text[s | b] = x;
    }
    for (int i = 0; hand_pcs[i] != 0xff; ++i)
        hand_pcs[i] = hand_pcs[i] == a ? static_cast<uint8_t>(b) : hand_pcs[i] == b ? static_cast<uint8_t>(a) : hand_pcs[i];
    int16_t m = pc_max_count[a];
    pc_max_count[a] = pc_max_count[b];
    pc_max_count[b] = m;
}

}  // namespace

// Called once a member has its piece code. The ring is linked again each time, since the last code
// to arrive may be the one that closes it.
void record_chameleon_member(int index, int code) {
    ZORP_ASSERT(index >= 0 && index <= 3);
    chameleon_members[index].code = static_cast<uint8_t>(code);
    link_chameleon_ring(index);
}

// Defines the board chameleons from a list such as "CX1{=KN>KB},CX2:xx{=KB>KN}", where xx is a
// two-byte face. The representative chameleon must exist first, and the option is accepted only
// while no member is bound. Returns 0, or -1 after a message.
int define_chameleons(const char* value, const char* value_typed) {
    int len = definition_length(value);
    Reporter rep("/ECXオプションエラー", value_typed ? value_typed : value, len);
    if (chameleon_pc == 0xff) return rep.fail("代表カメレオン駒未指定");
    bool members_bound = chameleon_member_count > 0;
    for (int c = PC_CX1; c <= PC_CX4; ++c) members_bound = members_bound || is_defined(c);
    if (members_bound) return rep.fail("カメレオン盤駒二重指定");

    char text[DEF_TEXT_MAX + 1];
    memcpy(text, value, len);
    text[len] = 0;
    char* items[5];
    int count = 0;
    for (int start = 0;;) {
        int comma = find_any(text, ",", start);
        // Tested before an item is stored, so a fifth item is refused and not written.
        if (count == 4) {
            char message[64];
            snprintf(message, sizeof message, "カメレオン盤駒%d種超え", 4);
            return rep.fail(message);
        }
        items[count++] = text + start;
        if (!text[comma]) break;
        text[comma] = 0;
        start = comma + 1;
    }
    int rep_row = PIECE(chameleon_pc).fp_id;
    for (int i = 0; i < count; ++i) {
        char* item = items[i];
        int colon = char_index(item, ':'), brace = char_index(item, '{');
        // The head ends at the earlier of ':' and '{'. A ':' behind the brace belongs to the
        // transformation and does not start a face.
        int mark = colon >= 0 && (brace < 0 || colon < brace) ? colon : brace;
        if (mark < 0) return rep.fail("カメレオン駒指定不備");
        // The head must be exactly three bytes, CX and a digit from 1 to 4, so both marks can only
        // stand at position 3.
        if (mark != 3 || strncmp(item, "CX", 2) != 0 || item[2] < '1' || item[2] > '4')
            return rep.fail("カメレオン駒駒指定不備");
        int k = item[2] - '0';
        char face[8] = "";
        if (mark == colon) {
            int face_end = brace >= 0 ? brace : static_cast<int>(strlen(item));
            if (face_end - colon - 1 != 2) return rep.fail("駒面不備");
            copy_part(face, item + colon + 1, face_end - colon - 1);
        }
        int close = brace >= 0 ? char_index(item, '}', brace + 1) : -1;
        char source[DEF_TEXT_MAX + 1], target[DEF_TEXT_MAX + 1], inner[DEF_TEXT_MAX + 1];
        if (close < 0) return rep.fail("カメレオン駒変身情報不備");
        memcpy(inner, item + brace + 1, close - brace - 1);
        inner[close - brace - 1] = 0;
        if (!split_transformation(inner, source, target, sizeof source)) return rep.fail("カメレオン駒変身情報不備");
        if (chameleon_members[k - 1].row) return rep.fail("カメレオン盤駒二重指定");

        int row = FP_CX + k, code = PC_CX1 + k - 1;
        reset_chameleon_row(row);
        // The reset clears the row's lists and kinds for the borrowing below. The attributes then
        // come from the representative, so all members are royal, neutral or held in hand just as
        // it is.
        fp_info[row].attr = fp_info[rep_row].attr;
        if (parse_chameleon_member(row, source, target, k - 1, &rep.fmt) < 0) return -1;
        const char* shown = face[0] ? face : row_face(chameleon_members[k - 1].source_row);
        char chosen[8];
        snprintf(chosen, sizeof chosen, "%s", shown);
        set_fp_texts(row, chosen);
        set_face(row, fp_text[row][FP_TEXT_FACE]);

        PIECE_INFO& p = PIECE(code);
        p.fp_id = static_cast<int16_t>(row);
        p.name = fp_info[row].name;
        p.attr = fp_info[row].attr | B_PA_DEFINED;
        p.mk = fp_info[row].mk;
        // Collects the kinds of all user pieces. Bits are only added here; undefine_fairy_piece
        // computes the set anew.
        fairy_kinds_used |= p.mk;
        point_pc_texts(row, code);
        record_chameleon_member(k - 1, code);
        ++chameleon_member_count;
        // If another piece already shows this face, the member falls back to its default face so
        // that the two can be told apart. The texts, the alias and the piece's text pointers all
        // have to be set again.
        if (find_same_face_pc(code) != 0xff) {
            set_fp_texts(row, chameleon_initial_faces[k]);
            set_face(row, fp_text[row][FP_TEXT_FACE]);
            point_pc_texts(row, code);
        }
        if (building_tables()) build_piece_tables(code);
    }
    rebuild_chameleon_name();
    // Tested after the last item, because a target may be the source of a member defined later in
    // the list.
    if (!ring_is_whole(nullptr)) return rep.fail("カメレオン駒変身順異常");
    return 0;
}

// Used when the members were defined as user pieces and not by the option: it moves them to the
// codes from PC_CX1 on, in ring order. Does nothing without a representative, without members, or
// when PC_CX1 is already taken. Returns -1 if the members do not form one ring.
int relink_chameleons() {
    if (chameleon_pc == 0xff || is_defined(PC_CX1) || first_member() < 0) return 0;
    int order[4];
    if (!ring_is_whole(order)) {
        fprintf(stderr, "%s: カメレオン駒変身順異常...\n", PROGRAM_NAME);
        return -1;
    }
    int count = 0;
    for (auto& m : chameleon_members) count += m.row != 0;
    for (int i = 0; i < count; ++i) {
        CHAMELEON_MEMBER& m = chameleon_members[order[i]];
        int target = PC_CX1 + i, old = m.code;
        if (old == target || old == 0xff) continue;
        swap_codes(old, target);
        // The piece that held the target code now has the old one, so a member recorded there must
        // follow it. Without this the next turn of the loop would move the wrong piece.
        for (auto& q : chameleon_members)
            if (q.code == target) q.code = static_cast<uint8_t>(old);
        m.code = static_cast<uint8_t>(target);
    }
    // next_pc holds piece codes, which the exchanges have changed, so all links are written again.
    link_chameleon_ring(3);
    rebuild_chameleon_name();
    return 0;
}

// Clears members, rows, piece codes and texts together. The representative's own piece code is not
// touched, only the catalogue row it was copied from, so apply_piece_def can call this while
// defining a new representative.
void undefine_chameleons() {
    for (auto& m : chameleon_members) m = NO_MEMBER;
    for (int row = FP_CX1; row <= FP_CX4; ++row) reset_chameleon_row(row);
    for (int c = PC_CX1; c <= PC_CX4; ++c) {
        if (is_defined(c)) remove_hand_pc(c);
        clear_piece_info(c);
        clear_pc_texts(c);
    }
    reset_chameleon_row(FP_CX);
    chameleon_member_count = 0;
}

// ---------------------------------------------------------------------------
// F<n> and P<n>
// ---------------------------------------------------------------------------

namespace {

// The order of the tests matters. '@' clears the inherited attributes before the others set new
// ones, and H comes last, so R alone takes the piece out of hand while R with H leaves it royal
// and in hand. P is ignored for a promoted form; otherwise it waits as pending until a promoted
// piece is known.
void apply_attr_letters(FP_INFO& r, const char* text, bool promoted_def) {
    if (strchr(text, '@'))
        r.attr &= ~(B_PA_ROYAL | B_PA_PROMOTABLE | B_PA_PROMOTED | B_PA_HAND | B_PA_PROMO_PENDING);
    if (!promoted_def && strchr(text, 'P')) r.attr |= r.promo_id >= 0 ? B_PA_PROMOTABLE : B_PA_PROMO_PENDING;
    if (strchr(text, 'R')) r.attr = (r.attr | B_PA_ROYAL) & ~B_PA_HAND;
    if (strchr(text, 'N')) r.attr |= B_PA_NEUTRAL;
    if (strchr(text, 'U')) r.attr |= B_PA_INDESTRUCTIBLE;
    if (strchr(text, 'H')) r.attr |= B_PA_HAND;
}

// The vector pointers are shared with the source until own_attacker_lists copies them. promo_id,
// the maximum count and the aliases are not copied: the promoted form is found later through
// origin_id, and apply_piece_def sets the code and face.
void copy_fp_row(int from_id, int to_id) {
    ZORP_ASSERT(from_id < FP_END);
    ZORP_ASSERT(to_id >= FP_F1 && to_id <= FP_P9);
    const FP_INFO& f = fp_info[from_id];
    FP_INFO& t = fp_info[to_id];
    t.name = f.name;
    t.hi_leaps = f.hi_leaps;
    t.yo_leaps = f.yo_leaps;
    t.hi_rides = f.hi_rides;
    t.yo_rides = f.yo_rides;
    t.attr = f.attr | B_PA_COPIED;
    // The copy has no promoted form of its own yet, so promotable becomes pending.
    // define_promoted_fairy turns it back.
    if (t.attr & B_PA_PROMOTABLE) t.attr = (t.attr & ~B_PA_PROMOTABLE) | B_PA_PROMO_PENDING;
    t.mk = f.mk;
    memcpy(fp_text[to_id], fp_text[from_id], sizeof fp_text[0]);
    t.origin_id = static_cast<int16_t>(from_id);
}

// start is the catalogue row being copied. The non-stop and the plain equihopper share one
// variable, so either of them excludes the other.
int check_special_unique(int start, const MSG_FORMAT* fmt) {
    const char* error = nullptr;
    if ((start == FP_NON_STOP_EQUIHOPPER || start == FP_EQUIHOPPER) && equihopper_pc != 0xff)
        error = "Non-stop equihopperとEquihopperは排他";
    else if (start == FP_ORPHAN && orphan_pc != 0xff)
        error = "Orphanは１つだけ";
    else if (start == FP_FRIEND && friend_pc != 0xff)
        error = "Friendは１つだけ";
    else if (start == FP_CX && chameleon_pc != 0xff)
        error = "カメレオンは１つだけ";
    else if (start == FP_IMITATOR && imitator_pc != 0xff)
        error = "Imitatorは１つだけ";
    if (!error) return 0;
    print_def_error(fmt, error);
    return -1;
}

// The first of 包, 砲, 炮 that no bound user piece shows.
const char* pick_pao_face() {
    static const char* const faces[3] = {"包", "砲", "炮"};
    for (const char* f : faces) {
        bool used = false;
        for (int c = PC_F1; c <= PC_P9 && !used; ++c)
            if (is_fairy_code(c) && is_defined(c) && pc_text[c] && strcmp(pc_text[c], f) == 0) used = true;
        if (!used) return f;
    }
    // With all three in use the first one is given out again.
    return faces[0];
}

bool is_ascii_code(const char* t) {
    for (const char* p = t; *p; ++p)
        if (static_cast<uint8_t>(*p) & 0x80) return false;
    return t[0] != 0;
}
bool is_dbcs_face(const char* t) {
    size_t n = strlen(t);
    return (n == 2 && is_dbcs_lead(static_cast<uint8_t>(t[0]))) ||
           (n == 3 && t[0] == 'N' && is_dbcs_lead(static_cast<uint8_t>(t[1])));
}

// Applies the parsed parts to a row that fill_fairy_row has prepared. start equal to row means a
// definition in place, otherwise the row is a copy of start. Attributes come first because the
// name, code and face depend on whether the piece is neutral. On failure the row may be half
// changed and the caller resets it.
int apply_piece_def(int row, int start, PIECE_DEF* def, const MSG_FORMAT* fmt, bool promoted_def) {
    FP_INFO& r = fp_info[row];
    bool copied = start != row;
    // Attributes.
    if (def->attr_text[0]) {
        apply_attr_letters(r, def->attr_text, promoted_def);
    } else if (copied) {
        const FP_INFO& s = fp_info[start];
        if (s.attr & B_PA_PROMOTABLE) r.attr |= B_PA_PROMO_PENDING;
        if (s.attr & B_PA_PROMOTED) r.attr |= B_PA_PROMOTED;
        if (s.attr & B_PA_ROYAL) r.attr = (r.attr | B_PA_ROYAL) & ~B_PA_HAND;
        if (s.attr & B_PA_HAND) r.attr |= B_PA_HAND;
    } else if (row >= FP_P1 && (fp_info[row - 9].attr & B_PA_HAND)) {
        // A promoted piece defined in place without attributes follows its unpromoted piece, nine
        // rows earlier, in being held in hand.
        r.attr |= B_PA_HAND;
    }
    bool neutral = r.attr & B_PA_NEUTRAL;

    // Name.
    if (def->name) {
        r.name = copy_string(def->name, "フェアリー駒名称領域");
    } else if (neutral) {
        char buf[512];
        snprintf(buf, sizeof buf, "中立%s", r.name ? r.name : "");
        r.name = copy_string(buf, "フェアリー駒名称領域");
    }

    // Vectors.
    if (start == FP_CX) {
        // A new representative starts without members, and a count limit is not used for it.
        undefine_chameleons();
        def->count[0] = 0;
        r.max_count = 0;
    } else if (r.origin_id >= FP_CX1 && r.origin_id <= FP_CX4) {
        char source[DEF_TEXT_MAX + 1], target[DEF_TEXT_MAX + 1];
        if (!def->moves || !split_transformation(def->moves, source, target, sizeof source)) {
            print_def_error(fmt, "カメレオン駒指定不備");
            return -1;
        }
        // A user piece copied from CX1 to CX4 is a member of the ring: it takes the attributes of
        // the representative if there is one, and its {...} part must be a transformation instead
        // of a vector list.
        if (chameleon_pc != 0xff) r.attr = fp_info[PIECE(chameleon_pc).fp_id].attr;
        clear_vectors(row);
        r.mk = 0;
        if (parse_chameleon_member(row, source, target, r.origin_id - FP_CX1, fmt) < 0) return -1;
        ++chameleon_member_count;
        def->count[0] = 0;
        r.max_count = 0;
    } else if (!def->moves) {
        // Without moves a copy keeps the vectors it inherited. An environment row has only its
        // text stored, so that is read into the copying row now.
        if (start >= FP_D1 && start <= FP_D9 && parse_move_text(row, env_move_texts[start - FP_D1], move_text_slot(row), fmt) < 0)
            return -1;
    } else {
        // Given moves replace the inherited ones completely, which needs both the lists and the
        // kinds cleared before the text is read.
        clear_vectors(row);
        r.mk = (r.attr & B_PA_ZERO) ? B_MK_LEAP : 0;
        if (parse_move_text(row, def->moves, move_text_slot(row), fmt) < 0) return -1;
    }

    // Code. A code already in neutral form (the given one, or an "N" token of three
    // or four bytes) is not prefixed again.
    char code[8];
    bool prefixed = false;
    if (def->code[0]) {
        snprintf(code, sizeof code, "%s", def->code);
        prefixed = true;
    } else if (is_ascii_code(def->token)) {
        snprintf(code, sizeof code, "%s", def->token);
        prefixed = def->token[0] == 'N' && strlen(def->token) >= 3;
    } else if (copied) {
        // A copy of the king takes GY, in line with the face 玉 chosen below.
        snprintf(code, sizeof code, "%s", start == FP_OU ? "GY" : row_code(start));
    } else {
        // A promoted row defined in place, with no code to go by, takes the code of the piece that
        // the origin of its F row promotes to. Without such a piece it keeps its default code.
        int origin = row >= FP_P1 ? fp_info[row - 9].origin_id : -1;
        if (origin >= 0 && fp_info[origin].promo_id >= 0)
            snprintf(code, sizeof code, "%s", row_code(fp_info[origin].promo_id));
        else
            snprintf(code, sizeof code, "%s", row_code(row));
    }
    if (neutral && !prefixed) {
        // Shifts the code one place for the N: KN becomes NKN. Six bytes are moved and the last
        // one is set to zero, so the result stays inside the array and terminated.
        memmove(code + 1, code, sizeof code - 2);
        code[0] = 'N';
        code[sizeof code - 1] = 0;
    }
    set_code(row, code);

    // Face.
    char face[8];
    if (def->face[0])
        snprintf(face, sizeof face, "%s", def->face);
    else if (is_dbcs_face(def->token))
        snprintf(face, sizeof face, "%s", def->token);
    else if (copied && start == FP_OU)
        snprintf(face, sizeof face, "%s", "玉");
    else if (copied && start >= FP_PAO && start <= FP_LEO)
        snprintf(face, sizeof face, "%s", pick_pao_face());
    else if (copied)
        snprintf(face, sizeof face, "%s", row_face(start));
    else
        snprintf(face, sizeof face, "%s", row_face(row));
    if (neutral && strlen(face) == 2) {
        // Three bytes are moved so that the terminator follows the two-byte face.
        memmove(face + 1, face, 3);
        face[0] = 'N';
    }
    set_fp_texts(row, face);
    set_face(row, fp_text[row][FP_TEXT_FACE]);

    // A copy of the king answers to both king faces and codes.
    if (start == FP_OU) {
        const char* f = row_face(row);
        const char* c = row_code(row);
        // The second pair is empty when the face or code is not one of the king's. The empty text
        // keeps the list in shape and is skipped by the lookups.
        set_alias(row, store_of(row).alias_text[0], store_of(row).alias_text[1],
                  strcmp(f, "玉") == 0 ? "王" : strcmp(f, "王") == 0 ? "玉" : "",
                  strcmp(c, "GY") == 0 ? "OU" : strcmp(c, "OU") == 0 ? "GY" : "");
    }

    if (def->count[0]) r.max_count = atoi(def->count);
    return 0;
}

// After the token is resolved a neutral form may have added N: the code and face
// parts must then be in neutral form too.
int recheck_neutral_parts(PIECE_DEF* def, bool was_neutral, const MSG_FORMAT* fmt) {
    // N added by find_fp_row came after the first checks, which still judged the code and face as
    // those of a plain piece.
    if (was_neutral || !strchr(def->attr_text, 'N')) return 0;
    if (def->code[0] && check_code_part(def, fmt) < 0) return -1;
    if (def->face[0] && check_face_part(def, fmt) < 0) return -1;
    return 0;
}

// The definition after the '=' of item (len bytes) parsed into def, whose
// token is kind and n (F1, P1, ...); -1 after an error message.
int read_definition(const char* item, int len, Reporter& rep, PIECE_DEF* def, char kind, int n) {
    const char* eq_item = static_cast<const char*>(memchr(item, '=', len));
    if (!eq_item) return rep.fail("定義文字列なし");
    clear_piece_def(def);
    snprintf(def->caller_token, sizeof def->caller_token, "%c%d", kind, n);
    char body[DEF_TEXT_MAX + 1];
    int body_len = len - static_cast<int>(eq_item - item) - 1;
    memcpy(body, eq_item + 1, body_len);
    body[body_len] = 0;
    // The '=' is at the same offset in the item and in the Reporter's text, so the typed form
    // passed on lines up with the body.
    return parse_piece_def(body, rep.text + (eq_item - item) + 1, def, &rep.fmt) < 0 ? -1 : 0;
}

// Row row takes the definition def, which names the catalogue row start: a
// standard row is copied first, a user row needs moves of its own; -1 after an
// error message (a row the definition failed on is reset).
int fill_fairy_row(int row, int start, PIECE_DEF* def, bool was_neutral, Reporter& rep, bool promoted) {
    if (recheck_neutral_parts(def, was_neutral, &rep.fmt) < 0) return -1;
    if (check_special_unique(start, &rep.fmt) < 0) return -1;
    if (start < FP_F1) {
        copy_fp_row(start, row);
    } else if (!def->moves) {
        return rep.fail("移動ベクトル不明");
    }
    if (apply_piece_def(row, start, def, &rep.fmt, promoted) < 0) {
        reset_fairy_row(row);
        return -1;
    }
    return 0;
}

}  // namespace

// item is the option text up to and including the definition, item_typed the same text as typed or
// null, and n the piece number from 1 to 9. The code must be free: a redefinition has to call
// undefine_fairy_piece first. Returns 0, or -1 after a message.
int define_fairy_piece(const char* item, const char* item_typed, int n) {
    int len = definition_length(item);
    char head[64];
    snprintf(head, sizeof head, "/EF%cオプションエラー", NUMBER_CHARS[n]);
    Reporter rep(head, item_typed ? item_typed : item, len);
    int code = PC_F1 + n - 1, row = FP_F1 + n - 1;
    if (is_defined(code)) return rep.fail("既指定");
    PIECE_DEF def;
    if (read_definition(item, len, rep, &def, 'F', n) < 0) return -1;
    // Noted before find_fp_row, which may add N to attr_text.
    bool was_neutral = strchr(def.attr_text, 'N') != nullptr;
    int start = find_fp_row(&def);
    // A user row binds only its own code.
    if (start >= FP_COUNT || start >= FP_P1 || (start >= FP_F1 && start != row)) return rep.fail("駒字不備");
    if (fill_fairy_row(row, start, &def, was_neutral, rep, false) < 0) return -1;
    if (bind_fairy_piece(row, code, &rep.fmt) < 0) {
        undefine_fairy_piece(n);
        undefine_promoted_fairy(n);
        return -1;
    }
    if (building_tables()) {
        build_piece_tables(code);
        // The promoted code is the same code with BB_PROMOTED set. Its tables are built along with
        // this piece's if it is already bound.
        if ((PIECE(code).attr & B_PA_PROMOTABLE) && is_defined(code | BB_PROMOTED))
            build_piece_tables(code | BB_PROMOTED);
    }
    return 0;
}

// Needs the unpromoted piece first, and that piece must be promotable or waiting for its promoted
// form. Success turns the waiting state into promotable, on both the piece and its row.
int define_promoted_fairy(const char* item, const char* item_typed, int n) {
    int len = definition_length(item);
    char head[64];
    snprintf(head, sizeof head, "/EP%cオプションエラー", NUMBER_CHARS[n]);
    Reporter rep(head, item_typed ? item_typed : item, len);
    int fcode = PC_F1 + n - 1, code = PC_P1 + n - 1, row = FP_P1 + n - 1;
    if (!is_defined(fcode) || !(PIECE(fcode).attr & (B_PA_PROMOTABLE | B_PA_PROMO_PENDING)))
        return rep.fail("生駒未定義");
    if (is_defined(code)) return rep.fail("既指定");
    PIECE_DEF def;
    if (read_definition(item, len, rep, &def, 'P', n) < 0) return -1;
    bool was_neutral = strchr(def.attr_text, 'N') != nullptr;
    int start = find_fp_row(&def);
    if (start >= FP_COUNT || (start >= FP_F1 && start <= FP_F9) || (start >= FP_P1 && start != row))
        return rep.fail("駒字不備");
    if (fill_fairy_row(row, start, &def, was_neutral, rep, true) < 0) return -1;
    fp_info[row].attr |= B_PA_PROMOTED;
    if (bind_fairy_piece(row, code, &rep.fmt) < 0) {
        undefine_promoted_fairy(n);
        return -1;
    }
    PIECE(code).attr |= B_PA_PROMOTED;
    // A piece that cannot be held in hand cannot be held in its promoted form either, whatever the
    // definition says.
    if (!(PIECE(fcode).attr & B_PA_HAND)) PIECE(code).attr &= ~B_PA_HAND;
    int frow = PIECE(fcode).fp_id;
    PIECE(fcode).attr = (PIECE(fcode).attr & ~B_PA_PROMO_PENDING) | B_PA_PROMOTABLE;
    fp_info[frow].attr = (fp_info[frow].attr & ~B_PA_PROMO_PENDING) | B_PA_PROMOTABLE;
    if (building_tables()) build_piece_tables(code);
    return 0;
}

// Gives each piece still waiting for a promoted form the one its catalogue piece promotes to, by
// writing a P option and passing it to define_promoted_fairy. It belongs after all options were
// read, so that an explicit P definition takes precedence. Returns -1 at the first piece whose
// origin has no promoted form.
int complete_promoted_fairies() {
    for (int n = 1; n <= 9; ++n) {
        int code = PC_F1 + n - 1;
        if (!is_defined(code) || !(PIECE(code).attr & B_PA_PROMO_PENDING)) continue;
        int row = FP_F1 + n - 1;
        // The copy's own promo_id is not set by copying, so the origin is asked when there is one.
        int start = fp_info[row].origin_id >= 0 ? fp_info[row].origin_id : row;
        int promo = fp_info[start].promo_id;
        if (promo < 0) {
            fprintf(stderr, "%s: /EF%cオプションエラー：成駒未指定...\n", PROGRAM_NAME, NUMBER_CHARS[n]);
            return -1;
        }
        bool neutral = PIECE(code).attr & B_PA_NEUTRAL;
        char text[64];
        // The double '@' drops the attributes copied from the catalogue piece, so only the letters
        // written here apply. A neutral piece gets N both before the code and among the
        // attributes.
        snprintf(text, sizeof text, "/EP%c=%s%s@@%s%s%s", NUMBER_CHARS[n], neutral ? "N" : "", row_code(promo),
                 (PIECE(code).attr & B_PA_HAND) ? "H" : "", (fp_info[promo].attr & B_PA_ROYAL) ? "R" : "",
                 neutral ? "N" : "");
        if (define_promoted_fairy(text, text, n) < 0) return -1;
    }
    return 0;
}

// Does nothing when the code is free. Any special role of the piece is released too, otherwise
// check_special_unique would go on refusing a new Orphan, Friend or other single piece.
void undefine_fairy_piece(int n) {
    int code = PC_F1 + n - 1;
    if (!is_defined(code)) return;
    uint8_t* specials[] = {&orphan_pc, &friend_pc, &imitator_pc, &equihopper_pc};
    for (uint8_t* s : specials)
        if (*s == code) *s = 0xff;
    if (chameleon_pc == code) {
        chameleon_pc = 0xff;
        chameleon_member_count = 0;
    }
    reset_fairy_row(FP_F1 + n - 1);
    pc_max_count[code] = 0;
    remove_hand_pc(code);
    clear_piece_info(code);
    clear_pc_texts(code);
    // A kind bit may be shared by several pieces, so it cannot simply be removed. The set is built
    // again from the user pieces and chameleon members that are still defined.
    fairy_kinds_used = 0;
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c)
        if ((*c >= PC_F1 && *c <= PC_F9) || (*c >= PC_CX1 && *c <= PC_CX4) || *c >= PC_P1)
            if (is_defined(*c)) fairy_kinds_used |= PIECE(*c).mk;
}

// Clears code and row even if nothing was bound. If the unpromoted piece is promotable it goes
// back to waiting, so that complete_promoted_fairies or a new P definition can supply another
// form.
void undefine_promoted_fairy(int n) {
    int code = PC_P1 + n - 1, fcode = PC_F1 + n - 1;
    clear_piece_info(code);
    clear_pc_texts(code);
    reset_fairy_row(FP_P1 + n - 1);
    // A piece that keeps promoting needs its promoted form again.
    if (is_defined(fcode) && (PIECE(fcode).attr & B_PA_PROMOTABLE)) {
        int frow = PIECE(fcode).fp_id;
        PIECE(fcode).attr = (PIECE(fcode).attr & ~B_PA_PROMOTABLE) | B_PA_PROMO_PENDING;
        fp_info[frow].attr = (fp_info[frow].attr & ~B_PA_PROMOTABLE) | B_PA_PROMO_PENDING;
    }
}

// ---------------------------------------------------------------------------
// Environment file
// ---------------------------------------------------------------------------

int read_env_fairy_section(FILE* env) {
    char line[1024];
    int index = 0, result = 0;
    bool refused = false;
    while (fgets(line, sizeof line, env)) {
        size_t len = strlen(line);
        if (len && line[len - 1] != '\n' && !feof(env)) {
            // The rest of an overlong line belongs to it, not to the next definition.
            int c;
            while ((c = fgetc(env)) != EOF && c != '\n') {
            }
        }
        while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
        if (line[0] == '[') break;
        if (line[0] == '#' || line[0] == 0) continue;
        // Further definitions are ignored, but reading goes on so that the file position still
        // ends up behind the section.
        if (index >= 9) continue;
        // The row is used up before the line is parsed, so a refused line leaves its row empty and
        // does not move later definitions to other rows.
        int i = index++;
        int row = FP_D1 + i;
        Reporter rep("拡張フェアリー駒定義エラー", line, static_cast<int>(len));
        char upper[DEF_TEXT_MAX + 1];
        size_t ulen = len < DEF_TEXT_MAX ? len : DEF_TEXT_MAX;
        memcpy(upper, line, ulen);
        upper[ulen] = 0;
        upcase_outside_quotes(upper);
        PIECE_DEF def;
        clear_piece_def(&def);
        def.caller_token[0] = 'D';
        def.caller_token[1] = static_cast<char>('0' + i);
        int ok = parse_piece_def(upper, line, &def, &rep.fmt);
        // A face and moves are required, since an environment row has no catalogue piece to take
        // them from.
        if (ok == 0 && !def.face[0]) ok = rep.fail("駒面なし");
        if (ok == 0 && !def.moves) ok = rep.fail("移動ベクトルなし");
        // Here a match is an error: the token must be new, or later lookups would find the older
        // row instead.
        if (ok == 0 && find_fp_row(&def) < FP_COUNT) {
            fprintf(stderr, "%s: 拡張フェアリー駒定義済...\n%*s%s\n", PROGRAM_NAME,
                    static_cast<int>(strlen(PROGRAM_NAME) + 2), "", rep.text);
            ok = -1;
        }
        if (ok < 0) {
            result = -1;
            refused = true;
            continue;
        }
        set_alias(row, def.face, def.token);
        // The syntax of the vectors is not checked yet; an error in them shows when a user piece
        // copies the row.
        snprintf(env_move_texts[i], MOVE_TEXT_SIZE, "%s", def.moves);
        if (def.name) fp_info[row].name = copy_string(def.name, "フェアリー駒名称領域");
        if (def.count[0]) fp_info[row].max_count = atoi(def.count);
        set_fp_texts(row, row_face(row));
        if (refused) fputc('\n', stderr);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Print-back
// ---------------------------------------------------------------------------

namespace {

// Appends formatted text to a fixed buffer. Output that does not fit is cut, further calls do
// nothing, and the text stays terminated. A size of 0 writes nothing at all.
struct Writer {
    char* buf;
    size_t size, used = 0;
    Writer(char* b, size_t s) : buf(b), size(s) {
        if (size) buf[0] = 0;
    }
    template <class... A>
    void put(const char* format, A... args) {
        if (used + 1 >= size) return;
        int w = snprintf(buf + used, size - used, format, args...);
        // snprintf returns the length it wanted, not what it wrote, so used is held at size - 1
        // once the buffer is full.
        if (w > 0) used = used + w < size ? used + w : size - 1;
    }
};

// Writes the face and name only where they differ from the row the piece was copied from, since
// reading the option again would produce those anyway. A row without an origin always gets its
// name, and its face too unless it is the imitator.
void put_face_and_name(Writer& w, int row) {
    const FP_INFO& r = fp_info[row];
    int start = r.origin_id;
    // A copy of the king shows 玉 unless told otherwise.
    const char* start_face = start == FP_OU ? "玉" : start >= 0 ? row_face(start) : "";
    if (!(r.attr & B_PA_IMITATOR) && (start < 0 || strcmp(row_face(row), start_face) != 0))
        w.put(":%s", row_face(row));
    const char* name = r.name ? r.name : "";
    if (start < 0 || !fp_info[start].name || strcmp(name, fp_info[start].name) != 0) w.put("`%s`", name);
}

// "F<n>=" (or "P<n>=") with the start of the definition: the row's own code,
// or, for a copy of a catalogue row that took a code of its own (F1=KN/KX),
// the start row's code and that code, so that the text reads back.
void put_start(Writer& w, const char* letter, int n, int row, uint32_t attr) {
    // A code that names the user row itself would define the row in place.
    const int start = fp_info[row].origin_id;
    const bool renamed = start >= 0 && start != row && !(attr & B_PA_NEUTRAL) &&
                         find_fp_alias(row_code(row)) >= FP_F1 && std::strcmp(row_code(row), row_code(start)) != 0;
    if (renamed) w.put("%s%d=%s/%s@@", letter, n, row_code(start), row_code(row));
    else w.put("%s%d=%s@@", letter, n, row_code(row));
}

}  // namespace

// Writes the option that would define F<n> again and, for a promotable piece, a second line with
// its P option. An undefined piece gives just "/E".
void format_fairy_option(char* buffer, size_t size, int n) {
    Writer w(buffer, size);
    w.put("/E");
    int code = PC_F1 + n - 1;
    if (!is_defined(code)) return;
    int row = PIECE(code).fp_id;
    uint32_t attr = PIECE(code).attr;
    put_start(w, "F", n, row, attr);
    if (attr & (B_PA_HAND | B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED | B_PA_PROMO_PENDING | B_PA_ROYAL | B_PA_NEUTRAL |
                B_PA_INDESTRUCTIBLE)) {
        if (attr & B_PA_HAND) w.put("H");
        if (attr & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED | B_PA_PROMO_PENDING)) w.put("P");
        if (attr & B_PA_ROYAL) w.put("R");
        if (attr & B_PA_NEUTRAL) w.put("N");
        if (attr & B_PA_INDESTRUCTIBLE) w.put("U");
    }
    put_face_and_name(w, row);
    int member = -1;
    for (int i = 0; i < 4; ++i)
        if (chameleon_members[i].row == row) member = i;
    if (member >= 0) {
        // A chameleon member prints its transformation in place of the move text and has no count
        // part, as its definition takes none.
        w.put("{=%s>%s}", row_code(chameleon_members[member].source_row), row_code(chameleon_members[member].target_row));
    } else {
        if (fairy_move_texts[n][0]) w.put("{%s}", fairy_move_texts[n]);
        if (all_pc_count[code] > 0) w.put("#%d", all_pc_count[code]);
    }
    if (attr & B_PA_PROMOTABLE) {
        int ppc = code | BB_PROMOTED;
        // A promotable piece must have its promoted form bound, so complete_promoted_fairies has
        // to run before this for pieces that are still pending.
        ZORP_ASSERT(PIECE(ppc).attr & B_PA_DEFINED);
        int prow = PIECE(ppc).fp_id;
        uint32_t pattr = PIECE(ppc).attr;
        w.put("\n/E");
        put_start(w, "P", n, prow, pattr);
        if (pattr & (B_PA_HAND | B_PA_PROMOTABLE | B_PA_ROYAL | B_PA_NEUTRAL | B_PA_INDESTRUCTIBLE)) {
            if (attr & B_PA_HAND) w.put("H");
            if (pattr & B_PA_ROYAL) w.put("R");
            if (pattr & B_PA_NEUTRAL) w.put("N");
            if (pattr & B_PA_INDESTRUCTIBLE) w.put("U");
        }
        put_face_and_name(w, prow);
        if (promoted_move_texts[n][0]) w.put("{%s}", promoted_move_texts[n]);
    }
}

// Goes through the codes PC_CX1 to PC_CX4, so the printed numbers follow the codes and not the
// slots; the two can differ after relink_chameleons. Without members only "/ECX=" is written.
void format_chameleon_option(char* buffer, size_t size) {
    Writer w(buffer, size);
    w.put("/ECX=");
    bool first = true;
    for (int c = PC_CX1; c <= PC_CX4; ++c) {
        if (!is_defined(c)) continue;
        const CHAMELEON_MEMBER* m = nullptr;
        for (auto& q : chameleon_members)
            if (q.row && q.code == c) m = &q;
        if (!m) continue;
        w.put("%sCX%d:%s{=%s>%s}", first ? "" : ",", c - PC_CX1 + 1, row_face(m->row), row_face(m->source_row),
              row_face(m->target_row));
        first = false;
    }
}
