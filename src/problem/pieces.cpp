// Piece records, code lists, bindings, display texts, name recognition and the
// adjustment of attributes to the shogi conditions of a problem.
#include "problem/pieces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/program.h"
#include "problem/fairy_definitions.h"
#include "problem/move_tables.h"

// Binds catalogue rows to piece codes and keeps the records, hand list and display texts of the
// codes in step. alloc_piece_info has to run first, because the bindings write through piece_info.
// A binding copies attributes and move kinds from its fp_info row, lists a code that can be held
// in hand_pcs and points pc_text at the texts of the row. The clash search and parse_piece_name
// then work from those texts and from B_PA_DEFINED, so a piece is retired by clearing that bit.
// adapt_pieces_to_conditions comes last, since a later binding would overwrite the attributes it
// edits.
PIECE_INFO* piece_info[PC_COUNT];
namespace {
PIECE_INFO piece_records[PC_COUNT];
}

// Codes that own a record, ended by 0xff. A code missing here, such as 22, keeps a null piece_info
// entry.
const uint8_t info_pcs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                            20, 21, 29, 30, 31, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                            0xff};
// The same codes without 0 and 31. Loops over this list can use PIECE without a null test.
const uint8_t table_pcs[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                             21, 29, 30, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 0xff};
// Ended by 0xff, with room for 21 codes before the end mark. add_hand_pc looks for that mark, so
// hand_pcs[0] has to be 0xff before the first binding.
uint8_t hand_pcs[22];
const uint8_t hand_print_order[] = {7, 6, 5, 4, 3, 2, 1, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xff};
uint8_t dropmate_kinds[3] = {PC_FU, 0xff, 0xff};

int16_t pc_max_count[HAND_SIZE];
// 0xff means that no such piece is bound; bind_fairy_piece sets them from the row's origin_id.
uint8_t orphan_pc = 0xff, friend_pc = 0xff, chameleon_pc = 0xff, imitator_pc = 0xff, equihopper_pc = 0xff;
uint32_t fairy_kinds_used;
// Each text holds at most 7 bytes and the terminator. pc_text points into this array, so rewriting
// a row changes the display of a code bound to it.
char fp_text[FP_COUNT][4][8];
// Indexed by code plus side bits: 0x80 attacker, 0x40 defender, 0xc0 neutral, none for the bare
// face. Null means no text for that form.
const char* pc_text[256];
const char* gyoku_text;
int console_notice_count;

// A null fmt makes the error silent. The empty string printed at width strlen(PROGRAM_NAME) + 2
// puts the option text under the head: a four-letter program name gives six blanks.
void print_def_error(const MSG_FORMAT* fmt, const char* message) {
    if (!fmt) return;
    fprintf(stderr, "%s: %s：%s...\n%*s%s\n", PROGRAM_NAME, fmt->head, message,
            static_cast<int>(strlen(PROGRAM_NAME) + 2), "", fmt->text ? fmt->text : "");
}

// ---------------------------------------------------------------------------
// Records and hand list
// ---------------------------------------------------------------------------

void alloc_piece_info() {
    memset(piece_records, 0, sizeof piece_records);
    memset(piece_info, 0, sizeof piece_info);
    for (const uint8_t* p = info_pcs; *p != 0xff; ++p) {
        piece_info[*p] = &piece_records[*p];
        // FP_COUNT is one past the last row and stands for "no row", so it must not be used to
        // index fp_info.
        piece_records[*p].fp_id = static_cast<int16_t>(FP_COUNT);
        piece_records[*p].next_pc = 0xff;
    }
}

// Leaves the code undefined and without a row. hand_pcs and pc_text are not touched;
// remove_hand_pc and clear_pc_texts do that part.
void clear_piece_info(int code) {
    PIECE_INFO& p = PIECE(code);
    memset(&p, 0, sizeof p);
    p.fp_id = static_cast<int16_t>(FP_COUNT);
    p.next_pc = 0xff;
}

// Appends without looking for a duplicate, which is one reason why reset_standard_pieces empties
// the list before it binds again.
void add_hand_pc(int code) {
    int n = 0;
    while (hand_pcs[n] != 0xff) ++n;
    if (n >= static_cast<int>(sizeof hand_pcs) - 1) return;  // no room: the code cannot be held
    hand_pcs[n] = static_cast<uint8_t>(code);
    hand_pcs[n + 1] = 0xff;
}

// Closes the gap in place: w never passes r, so no entry is overwritten before it is read. An
// absent code leaves the list as it was.
void remove_hand_pc(int code) {
    int w = 0;
    for (int r = 0; hand_pcs[r] != 0xff; ++r)
        if (hand_pcs[r] != code) hand_pcs[w++] = hand_pcs[r];
    hand_pcs[w] = 0xff;
}

// ---------------------------------------------------------------------------
// Display texts
// ---------------------------------------------------------------------------

namespace {
void put_text(char* slot, const char* prefix, const char* face) {
    snprintf(slot, 8, "%s%s", prefix, face ? face : "");
}
}  // namespace

void set_fp_texts(int row, const char* face) {
    const FP_INFO& r = fp_info[row];
    bool royal = r.attr & B_PA_ROYAL;
    if (!face) face = "";
    if (r.attr & B_PA_NEUTRAL) {
        // A three-byte face already carries a prefix byte, which is dropped before the new one
        // goes on: "nXY" and "XY" both give "nXY".
        const char* f = strlen(face) == 3 ? face + 1 : face;
        put_text(fp_text[row][FP_TEXT_FACE], "n", f);
        put_text(fp_text[row][FP_TEXT_NEUTRAL], royal ? "+" : "n", f);
        return;
    }
    put_text(fp_text[row][FP_TEXT_FACE], "", face);
    // The prefix shows side and rank: blank or 'v' for an ordinary attacker or defender, '_' or
    // '~' for a royal one.
    put_text(fp_text[row][FP_TEXT_HI], royal ? "_" : " ", face);
    const char* yo_face = face;
    // The defender's king shows its second face. The entries are tested in turn so that a shorter
    // alias list is not read past its null end.
    if (row == FP_OU && r.alias[0] && r.alias[1] && r.alias[2]) yo_face = r.alias[2];
    put_text(fp_text[row][FP_TEXT_YO], royal ? "~" : "v", yo_face);
}

void clear_pc_texts(int code) {
    pc_text[code] = pc_text[0x80 | code] = pc_text[0x40 | code] = pc_text[0xc0 | code] = nullptr;
}

// Chooses the forms from the record's attr, so attr has to be stored before the call. The old
// entries are cleared first, or a code turned neutral would keep its attacker and defender texts.
void point_pc_texts(int row, int code) {
    uint32_t attr = PIECE(code).attr;
    clear_pc_texts(code);
    if (attr & (B_PA_SQUARE | B_PA_IMITATOR)) {
        pc_text[code] = fp_text[row][FP_TEXT_HI];
    } else if (attr & B_PA_NEUTRAL) {
        pc_text[code] = fp_text[row][FP_TEXT_FACE];
        pc_text[0xc0 | code] = fp_text[row][FP_TEXT_NEUTRAL];
    } else {
        pc_text[code] = fp_text[row][FP_TEXT_FACE];
        pc_text[0x80 | code] = fp_text[row][FP_TEXT_HI];
        pc_text[0x40 | code] = fp_text[row][FP_TEXT_YO];
    }
}

// bind_fairy_piece points at row texts without building them, so the catalogue rows need theirs
// beforehand.
void build_fairy_texts() {
    for (int row = 20; row < FP_COUNT; ++row) {
        const FP_INFO& r = fp_info[row];
        if (!(r.attr & B_PA_PIECE) || !r.alias || !r.alias[0]) continue;
        set_fp_texts(row, r.alias[0]);
    }
}

// ---------------------------------------------------------------------------
// Standard bindings
// ---------------------------------------------------------------------------

void bind_fp_row(int row, int code) {
    const FP_INFO& r = fp_info[row];
    PIECE_INFO& p = PIECE(code);
    p.fp_id = static_cast<int16_t>(row);
    p.name = nullptr;
    if (r.name) {
        // Each call allocates a kept copy of the name; rebind_fp_row points at the row's own name
        // instead.
        char* copy = static_cast<char*>(alloc_kept(strlen(r.name) + 1, "実効駒情報配列領域"));
        strcpy(copy, r.name);
        p.name = copy;
    }
    if ((r.attr & B_PA_HAND) && !(r.attr & B_PA_PROMOTED)) {
        if (code < HAND_SIZE) pc_max_count[code] = static_cast<int16_t>(r.max_count);
        add_hand_pc(code);
    }
    p.attr = r.attr | B_PA_DEFINED;
    p.mk = r.mk;
    set_fp_texts(row, r.alias[0]);
    point_pc_texts(row, code);
}

namespace {
struct RowCode {
    uint8_t row, code;
};
// Order matters: reset_standard_pieces rebinds the first 14 entries, up to PC_RY, and leaves the
// empty square and the three square objects alone.
constexpr RowCode standard_bindings[] = {
    {FP_FU, PC_FU}, {FP_KY, PC_KY}, {FP_KE, PC_KE}, {FP_GI, PC_GI}, {FP_KI, PC_KI}, {FP_KA, PC_KA},
    {FP_HI, PC_HI}, {FP_OU, PC_OU}, {FP_TO, PC_TO}, {FP_NY, PC_NY}, {FP_NK, PC_NK}, {FP_NG, PC_NG},
    {FP_UM, PC_UM}, {FP_RY, PC_RY}, {FP_EMPTY, PC_EMPTY}, {FP_PD, PC_PD}, {FP_RK, PC_RK}, {FP_PT, PC_PT},
};
}  // namespace

void bind_standard_pieces() {
    for (const RowCode& b : standard_bindings) bind_fp_row(b.row, b.code);
    gyoku_text = fp_info[FP_OU].alias[2];
}

// Brings back a row's attributes after a fairy replacement or a condition has changed them.
// Display texts are not rebuilt here.
void rebind_fp_row(int row, int code) {
    const FP_INFO& r = fp_info[row];
    PIECE_INFO& p = PIECE(code);
    p.name = r.name;
    p.attr = r.attr | B_PA_DEFINED;
    p.mk = r.mk;
    p.fp_id = static_cast<int16_t>(row);
    if (code < HAND_SIZE && (r.attr & B_PA_HAND)) pc_max_count[code] = static_cast<int16_t>(r.max_count);
    if ((r.attr & B_PA_HAND) && !(r.attr & B_PA_PROMOTED)) add_hand_pc(code);
}

void reset_standard_pieces() {
    hand_pcs[0] = 0xff;
    for (int i = 0; i < 14; ++i) rebind_fp_row(standard_bindings[i].row, standard_bindings[i].code);
}

// ---------------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------------

int resolve_face_clash(int a, int b) {
    // Two pieces may share a face when exactly one is royal, since the '$' prefix can then tell
    // them apart. Two royal or two ordinary pieces give -1 and nothing is changed.
    bool ra = PIECE(a).attr & B_PA_ROYAL, rb = PIECE(b).attr & B_PA_ROYAL;
    if (ra == rb) return -1;
    PIECE(ra ? a : b).attr |= B_PA_DOLLAR;
    return 0;
}

namespace {
bool same_face(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }
}  // namespace

// Returns the first code whose clash cannot be settled. A settled clash lets the search go on but
// leaves B_PA_DOLLAR on a record, so this is more than a lookup.
uint8_t find_same_face_pc(int code) {
    const char* face = pc_text[code];
    for (int i = 1; i <= 21; ++i) {
        if (i == code || !is_defined(i)) continue;
        if (same_face(pc_text[i], face) && resolve_face_clash(code, i) < 0) return static_cast<uint8_t>(i);
        if (i == PC_OU && same_face(gyoku_text, face) && resolve_face_clash(code, i) < 0) return PC_OU;
        // The promoted form is reached through its base code. p can equal code when a promoted
        // piece is itself being bound.
        if (PIECE(i).attr & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED)) {
            int p = i | BB_PROMOTED;
            if (p != code && piece_info[p] && is_defined(p) && same_face(pc_text[p], face) &&
                resolve_face_clash(code, p) < 0)
                return static_cast<uint8_t>(p);
        }
    }
    return 0xff;
}

// ---------------------------------------------------------------------------
// Fairy bindings
// ---------------------------------------------------------------------------

namespace {
void announce_replacement(const char* text) {
    fprintf(stderr, "☆☆  標準駒「%s」を指定されたフェアリー駒に置き換えます...\n", text);
    ++console_notice_count;
    if (output_file && verbosity >= 1)
        fprintf(output_file, "☆☆  標準駒「%s」を指定されたフェアリー駒に置き換えます...\n\n", text);
}

const char* face_of(int pc) { return pc_text[pc] ? pc_text[pc] : ""; }
}  // namespace

// The clash test comes last because it reads pc_text[code]. When it returns -1, the record, stock
// and texts have already been changed.
int bind_fairy_piece(int row, int code, const MSG_FORMAT* fmt) {
    const FP_INFO& r = fp_info[row];
    PIECE_INFO& p = PIECE(code);
    p.fp_id = static_cast<int16_t>(row);
    // The test is on origin_id, not on row, so different rows with one origin set the same
    // variable. A later binding overwrites an earlier one.
    switch (r.origin_id) {
        case FP_NON_STOP_EQUIHOPPER:
        case FP_EQUIHOPPER: equihopper_pc = static_cast<uint8_t>(code); break;
        case FP_FRIEND: friend_pc = static_cast<uint8_t>(code); break;
        case FP_ORPHAN: orphan_pc = static_cast<uint8_t>(code); break;
        case FP_IMITATOR: imitator_pc = static_cast<uint8_t>(code); break;
        case FP_CX: chameleon_pc = static_cast<uint8_t>(code); break;
        default: break;
    }
    p.name = r.name;
    p.attr = r.attr | B_PA_DEFINED;
    // Codes from HAND_SIZE up have no stock. A piece that can be held starts with max_count in the
    // defender's hand of the template, from which the reader takes what is placed.
    if (code < HAND_SIZE) {
        pc_max_count[code] = static_cast<int16_t>(r.max_count);
        if ((r.attr & B_PA_INDESTRUCTIBLE) && !(r.attr & B_PA_HAND)) phase_template.yo_hand[code] = 0;
        if (r.attr & B_PA_HAND) {
            phase_template.yo_hand[code] = static_cast<int16_t>(r.max_count);
            // A promoted piece is never held as such.
            if (!(r.attr & B_PA_PROMOTED)) add_hand_pc(code);
        }
        if ((r.attr & B_PA_ROYAL) && !(r.attr & B_PA_HAND)) remove_hand_pc(code);
    }
    p.mk = r.mk;
    fairy_kinds_used |= r.mk;
    point_pc_texts(row, code);
    if (r.origin_id == FP_CX) {
        p.next_pc = 0xff;
    } else if (r.origin_id >= FP_CX1 && r.origin_id <= FP_CX4) {
        int member = r.origin_id - FP_CX1;
        ZORP_ASSERT(member >= 0 && member <= 3);
        record_chameleon_member(member, code);
    }

    uint8_t s = find_same_face_pc(code);
    if (s == 0xff) return 0;
    ZORP_ASSERT(s >= 1 && s <= 48);
    // Fairy codes and chameleon members are never replaced: the faces clash.
    if (is_fairy_code(s) || (s >= PC_CX1 && s <= PC_CX4)) {
        print_def_error(fmt, "同駒面");
        return -1;
    }
    char text[32];
    // A retired piece is undefined and out of the hand list, but its face stays in pc_text, where
    // the notice still needs it.
    PIECE(s).attr &= ~B_PA_DEFINED;
    remove_hand_pc(s);
    // A piece and its promoted form go together: a clash with either retires both, and the notice
    // shows them as base/promoted.
    if (s < BB_PROMOTED && (PIECE(s).attr & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED)) &&
        piece_info[s | BB_PROMOTED]) {
        PIECE(s | BB_PROMOTED).attr &= ~B_PA_DEFINED;
        snprintf(text, sizeof text, "%s/%s", face_of(s), face_of(s | BB_PROMOTED));
    } else if (s >= BB_PROMOTED) {
        int base = s & BB_BASE;
        PIECE(base).attr &= ~B_PA_DEFINED;
        remove_hand_pc(base);
        snprintf(text, sizeof text, "%s/%s", face_of(base), face_of(s));
    } else {
        snprintf(text, sizeof text, "%s", face_of(s));
    }
    announce_replacement(text);
    return 0;
}

// ---------------------------------------------------------------------------
// Piece names
// ---------------------------------------------------------------------------

namespace {
// An empty prefix matches nothing; otherwise an empty face would fit any text.
bool begins_with(const char* text, const char* prefix) {
    size_t n = strlen(prefix);
    return n > 0 && strncmp(text, prefix, n) == 0;
}
}  // namespace

// Code 0 is a possible result, since info_pcs holds it, so callers have to tell it from 0xff. A
// '$' without a royal match is not consumed either.
uint8_t parse_piece_name(const char*& cursor) {
    const char* p = cursor;
    bool royal_only = false;
    if (*p == '$') {
        royal_only = true;
        ++p;
    }
    // Every candidate is tried and the longest match wins (the first of equal length),
    // so that a three-letter code is never shadowed by a two-letter one.
    size_t best_len = 0;
    uint8_t best = 0xff;
    auto consider = [&](size_t len, int code) {
        if (len > best_len) {
            best_len = len;
            best = static_cast<uint8_t>(code);
        }
    };
    auto eligible = [&](int code) {
        return is_defined(code) && (!royal_only || (PIECE(code).attr & B_PA_ROYAL));
    };

    // *p is tested first because strchr also finds the terminating null. This pass takes faces of
    // any length but aliases from three bytes up; the next pass takes the shorter ones too.
    if (*p && strchr("CPTDNB", *p)) {
        for (const uint8_t* c = table_pcs; *c != 0xff; ++c) {
            if (!eligible(*c)) continue;
            const char* face = pc_text[*c];
            if (face && begins_with(p, face)) consider(strlen(face), *c);
            // The reader upper-cases its lines, which turns the 'n' of a neutral name into 'N'.
            // The first letter is therefore matched by hand and the rest as it stands.
            if (face && p[0] == 'N' && face[0] == 'n' && begins_with(p + 1, face + 1))
                consider(strlen(face), *c);
            const char* const* alias = fp_info[PIECE(*c).fp_id].alias;
            for (int i = 1; alias && alias[0] && alias[i]; ++i) {
                const char* a = alias[i];
                if (strlen(a) <= 2) continue;
                if (begins_with(p, a)) consider(strlen(a), *c);
                if (p[0] == 'N' && a[0] == 'n' && begins_with(p + 1, a + 1)) consider(strlen(a), *c);
            }
        }
    }
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
        if (!eligible(*c)) continue;
        const char* face = pc_text[*c];
        // Texts of square objects start with a blank, which is not part of the typed name.
        if (face && face[0] == ' ') {
            if (begins_with(p, face + 1)) consider(strlen(face + 1), *c);
        } else if (face && strlen(face) <= 2) {
            if (begins_with(p, face)) consider(strlen(face), *c);
        }
        const char* const* alias = fp_info[PIECE(*c).fp_id].alias;
        for (int i = 1; alias && alias[0] && alias[i]; ++i)
            if (begins_with(p, alias[i])) consider(strlen(alias[i]), *c);
    }
    if (best != 0xff) cursor = p + best_len;
    return best;
}

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

namespace {

// The list ends at (0,0), and a null list gives false. A vector is long when either part goes
// beyond 2: (2,1) is not, (3,0) is.
bool long_vector(const VECTOR* v) {
    for (; v && (v->dx || v->dy); ++v)
        if (v->dx < -2 || v->dx > 2 || v->dy < -2 || v->dy > 2) return true;
    return false;
}

}  // namespace

int has_special_fairy() {
    for (int pc = PC_F1; pc <= PC_F9; ++pc) {
        for (int code : {pc, static_cast<int>(promoted_code(static_cast<uint8_t>(pc)))}) {
            if (!is_defined(code)) continue;
            const PIECE_INFO& p = PIECE(code);
            if ((p.attr & (B_PA_ORPHAN | B_PA_FRIEND | B_PA_CHAMELEON)) || (p.mk & 0x447fff00)) return 1;
            // The step vectors stand in the leap list, the ride vectors in the ride list.
            const FP_INFO* row = p.fp_id >= 0 && p.fp_id < FP_COUNT ? &fp_info[p.fp_id] : nullptr;
            if (row && (p.mk & B_MK_STEP) && long_vector(row->hi_leaps)) return 1;
            if (row && (p.mk & B_MK_RIDE) && long_vector(row->hi_rides)) return 1;
        }
    }
    return 0;
}

// Edits records and dead-square tables in place, so both have to exist already. Nothing here
// restores the old values; rebinding a row brings back its attr.
void adapt_pieces_to_conditions() {
    // A promotable piece becomes promote-limited, which the clash search still treats as having a
    // promoted form. Under SC_ABS_NO_PROMOTE it just loses B_PA_PROMOTABLE. With both flags set,
    // this branch wins.
    if (scond_flags & SC_NO_PROMOTE) {
        for (int c = 1; c <= 21; ++c)
            if (piece_info[c] && (PIECE(c).attr & B_PA_PROMOTABLE))
                PIECE(c).attr = (PIECE(c).attr & ~B_PA_PROMOTABLE) | B_PA_PROMOTE_LIMITED;
    } else if (scond_flags & SC_ABS_NO_PROMOTE) {
        for (int c = 1; c <= 21; ++c)
            if (piece_info[c]) PIECE(c).attr &= ~B_PA_PROMOTABLE;
    }
    if (scond_flags & (SC_ANNAN | SC_HAIMEN | SC_NEKOSEN | SC_NEKONEKOSEN | SC_TENKYO)) {
        for (const uint8_t* c = table_pcs; *c != 0xff; ++c) {
            PIECE_INFO& p = PIECE(*c);
            if (!(p.attr & B_PA_DEAD_SQ)) continue;
            // Under the point mirror a piece off the centre may borrow another's
            // power, so only the centre, where it keeps its own, can stay dead.
            if ((scond_flags & SC_TENKYO) && hi_dead_tbl[*c] && yo_dead_tbl[*c] && hi_dead_tbl[*c][40] == 0) {
                for (int s = 0; s < BOARD_SIZE; ++s)
                    if (s != 40) hi_dead_tbl[*c][s] = yo_dead_tbl[*c][s] = 0xff;
            } else {
                p.attr &= ~B_PA_DEAD_SQ;
            }
        }
    }
    if (scond_flags & (SC_ANHOKU | SC_TAIMEN)) {
        for (const uint8_t* c = table_pcs; *c != 0xff; ++c) {
            if (!(PIECE(*c).attr & B_PA_DEAD_SQ) || !hi_dead_tbl[*c] || !yo_dead_tbl[*c]) continue;
            // A dead square can remain for the attacker where s % 9 is 0 and for the defender
            // where it is 8. Square 10 gives 1 and is opened for both; square 9 gives 0 and is
            // opened for the defender alone.
            for (int s = 0; s < BOARD_SIZE; ++s) {
                if (s % 9 != 0) hi_dead_tbl[*c][s] = 0xff;
                if (s % 9 != 8) yo_dead_tbl[*c][s] = 0xff;
            }
        }
    }
    // With the attribute gone, is_restricted_drop is false for these codes.
    if (scond_flags & SC_DROP_MATE_OK)
        for (const uint8_t* c = table_pcs; *c != 0xff; ++c) PIECE(*c).attr &= ~B_PA_NO_DROP_MATE;
}
