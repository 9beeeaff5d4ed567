// Console problem editor: the key loop, the screen and the keys that edit the
// position on the board and in the hands.
#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "editor/entry_screens.h"
#include "editor/help_and_input.h"
#include "editor/problem_files.h"
#include "host/console.h"
#include "problem/pieces.h"
#include "problem/rule_line.h"
#include "problem/validation.h"
#include "report/header.h"

// Runs a full-screen problem editor in which the console's own cursor is the editing position. The
// key loop in run_editor applies a key to work_phase or moves the cursor, then restores a stored
// state or pushes the current one, and redraws when needed. The edit functions turn the cursor's
// row and column into a board square or a hand entry, and treat the defender's hand as the stock
// that placed pieces come from and removed ones return to. Drawing also gives out the letters of
// the fairy pieces, so the key table follows the screen.
int tab_direction = 0;
// Piece kinds in the order a hand row shows them, ended by 255. It starts as an empty list until
// build_hand_order fills it.
uint8_t hand_order[24] = {255};
// Board byte for an ASCII key, 0xff where the key has no piece. The case of a letter picks the
// side.
uint8_t key_piece_codes[128];

void go(int row, int column) { locate_win32(console_out, row, column); }

void write_clipped(int row, int column, const char* text) {
    // Columns from the start column to the right edge, both included. Bytes are counted as
    // columns, so a double-byte character takes two.
    const int width = console_columns(console_out) - column + 1;
    int n = 0;
    while (text[n] != '\0' && text[n] != '\n') {
        // A double-byte character is taken whole or left out, so the clipped text does not end in
        // half a character.
        const int bytes = is_dbcs_lead(static_cast<unsigned char>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
        if (n + bytes > width) break;
        n += bytes;
    }
    go(row, column);
    std::fwrite(text, 1, static_cast<size_t>(n), stdout);
    // A full row leaves the cursor past its last column, where a clear would take that column.
    if (n < width) erase_eof_win32(console_out);
}

bool nothing_entered(const char* text) { return text[0] == '\0' || text[0] == '\n' || text[0] == '\r'; }

namespace {

constexpr int COUNT_COLUMN = 78;
constexpr int KEY_PANEL_COLUMN = 36;
constexpr int BOARD_TEXT_WIDTH = 35;
constexpr int FAIRY_LIST_ROW = 20;

int count_prefix = 0;  // pending repeat count, 0 for none

struct FixedKey {
    char key;
    uint8_t code;
};
// None of these letters occurs in FAIRY_KEYS or PROMOTION_ORDER_KEYS, so giving out fairy letters
// afresh cannot overwrite a fixed key.
constexpr FixedKey FIXED_PIECE_KEYS[] = {
    {'Q', PC_OU}, {'A', PC_HI}, {'S', PC_KA}, {'D', PC_KI}, {'F', PC_GI}, {'G', PC_KE}, {'H', PC_KY},
    {'J', PC_FU}, {'Z', PC_RY}, {'X', PC_UM}, {'C', PC_NG}, {'V', PC_NK}, {'B', PC_NY}, {'N', PC_TO},
};
// One letter for each kind from PC_F1 to PC_F9. They also occur in PROMOTION_ORDER_KEYS, so
// letters left over here can go to promoted pieces.
constexpr char FAIRY_KEYS[] = "WERTYUIOP";
// Letters for the promoted fairy pieces, in the order they are given out.
constexpr char PROMOTION_ORDER_KEYS[] = "MKLPOIWERTYU";

// Fills both cases at once: the capital places the defender's piece, the small letter the
// attacker's. upper must be a capital, as the small letter is computed from it.
void set_piece_key(char upper, uint8_t code) {
    key_piece_codes[static_cast<unsigned char>(upper)] = static_cast<uint8_t>(BB_YO | code);
    key_piece_codes[static_cast<unsigned char>(upper - 'A' + 'a')] = static_cast<uint8_t>(BB_HI | code);
}

void init_piece_keys() {
    // Bytes of 0xff mark keys without a piece, the value place_piece_code answers with a beep.
    std::memset(key_piece_codes, 0xff, sizeof key_piece_codes);
    for (const FixedKey& k : FIXED_PIECE_KEYS) set_piece_key(k.key, k.code);
}

void cursor(int* row, int* column) { get_cursor_position_win32(console_out, row, column); }

bool is_hand_row(int row) { return row == ED_YO_HAND_ROW || row == ED_HI_HAND_ROW; }
bool is_board_row(int row) { return row >= ED_FIRST_RANK_ROW && row <= ED_LAST_RANK_ROW; }
// Any row other than the attacker's is taken for the defender's, so callers check is_hand_row
// first.
int16_t* hand_of_row(int row) { return row == ED_HI_HAND_ROW ? work_phase.hi_hand : work_phase.yo_hand; }

// The range test keeps kind inside the hand arrays, so this must come before a hand is indexed
// with a kind taken from a board byte.
bool holdable(int kind) { return kind > 0 && kind < HAND_SIZE && (piece_attr(kind) & B_PA_HAND); }

// ---- hand entries ----

// Start columns of the entries of a hand row, with their kinds; the count.
int hand_entries(int row, int* starts, int* kinds) {
    // The columns are computed from the counts, not read from the screen, so they are right as
    // soon as a hand changes, before the redraw. starts and kinds need room for as many entries as
    // hand_order holds.
    const int16_t* hand = hand_of_row(row);
    int n = 0, column = ED_HAND_COLUMN;
    constexpr uint32_t shown = B_PA_DEFINED | B_PA_HAND;
    for (const uint8_t* k = hand_order; *k != 255; ++k) {
        // The entries the hand line shows.
        if (hand[*k] <= 0 || (piece_attr(*k) & shown) != shown) continue;
        starts[n] = column;
        kinds[n] = *k;
        ++n;
        // Counts 1 and 12 of ordinary pieces take 2 and 4 columns, so the next entries start 2 and
        // 6 columns after the first.
        column += hand_entry_width(*k, hand[*k]);
    }
    return n;
}

// Index of the entry that starts at column, or -1.
int entry_at(int row, int column, int* kind) {
    // Only the exact start column of an entry matches. kind may be null and is left unset when
    // nothing is found.
    int starts[24], kinds[24];
    const int n = hand_entries(row, starts, kinds);
    for (int i = 0; i < n; ++i) {
        if (starts[i] != column) continue;
        if (kind) *kind = kinds[i];
        return i;
    }
    return -1;
}

int entry_start_of_kind(int row, int kind) {
    int starts[24], kinds[24];
    const int n = hand_entries(row, starts, kinds);
    for (int i = 0; i < n; ++i)
        if (kinds[i] == kind) return starts[i];
    // Without an entry of that kind, the place of the first entry is returned.
    return ED_HAND_COLUMN;
}

// The cursor to the start of the last hand entry of row before column (column
// 7 when there is none): a step left, or the entry now last after the last one
// went away.
void go_to_entry_before(int row, int column) {
    int starts[24], kinds[24];
    const int n = hand_entries(row, starts, kinds);
    int target = ED_HAND_COLUMN;
    // The starts ascend, so the last one kept is the nearest on the left.
    for (int i = 0; i < n; ++i)
        if (starts[i] < column) target = starts[i];
    go(row, target);
}

// The defender's stock after a piece of kind went back to it, the piece still counted.
void cap_returned_stock(int kind) {
    // Needs the board byte still in place and the stock already increased, hence the correction by
    // 1. With a set of 4, 2 on the board including the leaving piece, 1 in the attacker's hand and
    // a stock of 3, 3 + 1 + 2 - 1 = 5 exceeds 4, and the stock becomes 4 + 1 - 1 - 2 = 2.
    const int t = count_board_kind(kind);
    const int h = work_phase.hi_hand[kind];
    const int yo = work_phase.yo_hand[kind];
    if (pc_max_count[kind] < yo + h + t - 1)
        work_phase.yo_hand[kind] = static_cast<int16_t>(std::max(0, pc_max_count[kind] + 1 - h - t));
}

// Steps 1-2 of emptying a square: the Imitator mark and the piece back to the stock.
void return_square_piece(int sq) {
    // Must run before the square is cleared, because both the kind and the board count come from
    // its byte.
    const uint8_t b = work_phase.board[sq];
    // Empty squares and square objects carry no side bit and do not belong to a hand. The Imitator
    // is kept as a position over an empty byte, so it is looked for here.
    if (b < BB_YO) {
        if (sq == work_phase.imitator_pos) work_phase.imitator_pos = NOP;
        return;
    }
    if (!(piece_attr(b & BB_PC) & B_PA_HAND)) return;
    // The stock is held by base kind, so a promoted piece goes back unpromoted.
    const int kind = b & BB_BASE;
    if (kind >= HAND_SIZE) return;
    ++work_phase.yo_hand[kind];
    cap_returned_stock(kind);
}

// Placing on a hand row: the attacker's pieces come out of the defender's
// stock; the defender's add to it and, for a fairy kind, to its set.
void add_to_hand(int row, int kind, int count) {
    const int yo = work_phase.yo_hand[kind];
    if (row == ED_HI_HAND_ROW) {
        // The stock stops at 0 while the attacker's hand still gets the full count: a stock of 2
        // and a count of 5 leave 0 and add 5.
        work_phase.yo_hand[kind] = static_cast<int16_t>(yo >= count ? yo - count : 0);
        work_phase.hi_hand[kind] = static_cast<int16_t>(work_phase.hi_hand[kind] + count);
    } else {
        work_phase.yo_hand[kind] = static_cast<int16_t>(yo + count);
        // The set grows with the stock; otherwise the next capped return would take the added
        // pieces away again. Standard kinds keep their set size.
        if (kind >= PC_F1) pc_max_count[kind] = static_cast<int16_t>(pc_max_count[kind] + count);
    }
}

// ---- drawing ----

const char* text_or_blank(const char* t) { return t != nullptr ? t : "   "; }

// Line i of the small text board: 0 the file header, 1 the frame, 2-10 ranks 1-9, 11 the frame.
void board_text_line(int i, char* buf, size_t size) {
    static const char* const numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (i == 0) {
        std::snprintf(buf, size, "  ９ ８ ７ ６ ５ ４ ３ ２ １");
        return;
    }
    if (i == 1 || i == 11) {
        std::snprintf(buf, size, "+---------------------------+");
        return;
    }
    const int rank = i - 1;
    size_t n = static_cast<size_t>(std::snprintf(buf, size, "|"));
    // File 9 is at the left edge, so files run downwards.
    for (int file = 9; file >= 1; --file) {
        const int sq = square_index(file, rank);
        const uint8_t b = work_phase.board[sq];
        // The Imitator has no board byte, so an empty square is compared with its position before
        // the ordinary face is taken.
        const char* t = b == 0 && sq == work_phase.imitator_pos && imitator_pc != 0xff ? pc_text[imitator_pc] : pc_text[b];
        // n grows by the length snprintf wanted, so size - n is valid only if buf holds the whole
        // line.
        n += static_cast<size_t>(std::snprintf(buf + n, size - n, "%s", text_or_blank(t)));
    }
    std::snprintf(buf + n, size - n, "|%s", numerals[rank - 1]);
}

void write_row(int row, const char* text) { write_clipped(row, 1, text); }

// The lines a printer writes to a stream.
std::vector<std::string> printed_lines(const std::function<void(FILE*)>& print) {
    char* text = nullptr;
    size_t size = 0;
    // The stream sets text and size when it is closed, so they are read after fclose. The buffer
    // then belongs to this function, which frees it once the lines are copied.
    FILE* out = open_memstream(&text, &size);
    if (out == nullptr) fatal_alloc_error("画面表示領域");
    print(out);
    std::fclose(out);
    std::vector<std::string> lines;
    for (const char* p = text; p < text + size;) {
        const char* end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(text + size - p)));
        // A last line without a newline is kept, while a closing newline does not add an empty
        // line.
        if (end == nullptr) end = text + size;
        lines.emplace_back(p, end);
        p = end + 1;
    }
    std::free(text);
    return lines;
}

const char* version_text(char* buf, size_t size) {
    // The result is either the constant or buf, so the caller keeps buf alive while using it.
    if (win10_console != 0xff) return VERSION_TEXT;
    const char* close = std::strrchr(VERSION_TEXT, ')');
    if (close == nullptr) std::snprintf(buf, size, "%s Win10", VERSION_TEXT);
    else std::snprintf(buf, size, "%.*s Win10%s", static_cast<int>(close - VERSION_TEXT), VERSION_TEXT, close);
    return buf;
}

void show_count_prefix() {
    int row, column;
    // The cursor is the user's place on the board, so it is saved and put back around the output.
    cursor(&row, &column);
    go(1, COUNT_COLUMN);
    if (count_prefix != 0) std::printf("%d ", count_prefix);
    else std::fputs("  ", stdout);
    go(row, column);
}

// ---- keys ----

bool is_piece_key(int key) {
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || key == ';' || key == '*' || key == ',';
}

}  // namespace

void beep_twice() { std::fputs("\a\a", stdout); }

int square_at(int row, int column) {
    if (!is_board_row(row) || column < 1 || column > 27) return -1;
    // A square is three columns wide and any of them finds it: columns 25 to 27 give file offset 0
    // and columns 1 to 3 give 8. Two rows below the first rank at column 15 is 2 + 9 * 4 = 38.
    return (row - ED_FIRST_RANK_ROW) + 9 * ((27 - column) / 3);
}

// Gives the last of the square's three columns, where the cursor rests: file 1 is column 27 and
// file 9 is column 3. Rank 1 is row 8.
void square_position(int square, int* row, int* column) {
    *row = square_rank(square) + 7;
    *column = 30 - 3 * square_file(square);
}

// Counts both sides' pieces together, promoted or not, since they all come from one set. Bytes
// without a side bit are passed over.
int count_board_kind(int kind) {
    int n = 0;
    for (uint8_t b : work_phase.board)
        if ((b & BB_BASE) == kind && (b & BB_NEUTRAL)) ++n;
    return n;
}

// The face takes two columns and a count of 1 prints no number, so 1, 5, 12 and 100 give 2, 3, 4
// and 5. The widths must agree with the printed hand line, or the cursor no longer lands on the
// entries.
int hand_entry_width(int kind, int count) {
    if (count <= 0) return 0;
    int w = count == 1 ? 2 : count < 10 ? 3 : count < 100 ? 4 : 5;
    // The neutral face is one column wider at every count, as the hand line prints it.
    if (piece_attr(kind) & B_PA_NEUTRAL) ++w;
    return w;
}

// Rebuilds the order from hand_pcs: standard kinds from PC_HI down to PC_FU, then the fairy kinds
// upwards. Kinds not in hand_pcs are left out, and the closing 255 is what readers stop at.
void build_hand_order() {
    int n = 0;
    auto in_hand_list = [](int code) {
        for (const uint8_t* p = hand_pcs; *p != 0xff; ++p)
            if (*p == code) return true;
        return false;
    };
    for (int code = PC_HI; code >= PC_FU; --code)
        if (in_hand_list(code)) hand_order[n++] = static_cast<uint8_t>(code);
    for (int code = PC_F1; code <= PC_F9; ++code)
        if (in_hand_list(code)) hand_order[n++] = static_cast<uint8_t>(code);
    hand_order[n] = 255;
}

// ---- screen ----

void draw_title_line(uint8_t clear) {
    go(1, 1);
    // With 0xff the rest of the screen goes too, so this call has to come before the other parts
    // are drawn.
    if (clear == 0xff) erase_eos_win32(console_out);
    else clear_line_win32(console_out);
    char version[64];
    std::printf("■%s %s 問題編集 [%d/", PROGRAM_NAME, version_text(version, sizeof version), undo_count);
    // A position of -1 means that no stored state is being looked at.
    if (undo_position == -1) std::fputs("-]", stdout);
    else std::printf("%d]", undo_position);
    // The first mark stands for direction 0 and is not printed; it keeps the index equal to
    // tab_direction.
    static const char* const marks[] = {"・", "→", "↓", "←", "↑"};
    if (tab_direction >= 1 && tab_direction <= 4) std::printf("（カーソル移動先：%s）", marks[tab_direction]);
}

void draw_title_text() {
    write_row(3, problem_title[0] != '\0' ? problem_title : "（タイトルなし）");
}

void draw_rule_line() {
    char title[512];
    format_rule_title(title, sizeof title);
    char text[1024];
    // Two buffers, because two formatted counts can appear in one call and would overwrite each
    // other in a single one.
    char a[COUNT_TEXT_SIZE], b[COUNT_TEXT_SIZE];
    // The first matching case wins. A limit of 0 shows the title alone; with a limit of 5 and 2
    // retro moves the line ends in -2+3, and a series limit of 8 is shown as 7+1.
    if (move_limit == 0) {
        std::snprintf(text, sizeof text, "%s", title);
    } else if (stip_flags & STIP_RETRO) {
        std::snprintf(text, sizeof text, "%s -%s+%s手", title, format_count(a, retro_moves),
                      format_count(b, static_cast<uint64_t>(move_limit - retro_moves)));
    } else if (seq_first_moves != 0) {
        std::snprintf(text, sizeof text, "%s %s-%s手（順次検索）", title, format_count(a, seq_first_moves),
                      format_count(b, seq_last_moves));
    } else if (stip_flags & STIP_SERIES_PLUS1) {
        std::snprintf(text, sizeof text, "%s %s+1手", title, format_count(a, static_cast<uint64_t>(move_limit - 1)));
    } else {
        std::snprintf(text, sizeof text, "%s %s手", title, format_count(a, move_limit));
    }
    write_row(4, text);
}

void draw_editor_board() {
    // print_board writes to a stream, so its output is collected first and then placed row by row,
    // clipped to the screen. Lines beyond the attacker's hand row are dropped.
    const std::vector<std::string> lines = printed_lines([](FILE* out) { print_board(&work_phase, out); });
    for (int i = 0; i < static_cast<int>(lines.size()) && ED_YO_HAND_ROW + i <= ED_HI_HAND_ROW; ++i)
        write_row(ED_YO_HAND_ROW + i, lines[i].c_str());
}

namespace {

// The fairy pieces and the given moves from row 20 down to the last row of the
// screen; what does not fit is counted on the last row.
void draw_fairy_list() {
    std::vector<std::string> lines = printed_lines([](FILE* out) {
        print_fairy_piece_list(out);
        if (given_moves_count != 0) print_given_moves(out, 0);
    });
    // Both ends count: a screen of 25 rows leaves 25 - 20 + 1 = 6.
    const int rows = console_rows(console_out) - FAIRY_LIST_ROW + 1;
    if (rows <= 0) return;
    if (static_cast<int>(lines.size()) > rows) {
        // One row is given up for the note: 10 lines on 6 rows show 5 and report 5 hidden.
        const int hidden = static_cast<int>(lines.size()) - (rows - 1);
        lines.resize(static_cast<size_t>(rows - 1));
        char note[96];
        std::snprintf(note, sizeof note, "（ほか %d 行：端末の行を増やすと表示されます）", hidden);
        lines.emplace_back(note);
    }
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) write_row(FAIRY_LIST_ROW + i, lines[i].c_str());
}

}  // namespace

// Gives out the fairy letters and draws the key panel beside the small board. It changes
// key_piece_codes as well as the screen, so after a change of the fairy pieces it must run before
// their keys are used.
void draw_piece_keys() {
    // Fairy keys are given out afresh at every drawing.
    for (const char* k = PROMOTION_ORDER_KEYS; *k != '\0'; ++k) {
        // This list contains the letters of FAIRY_KEYS too, so one pass drops the keys of fairy
        // kinds that are no longer defined.
        key_piece_codes[static_cast<unsigned char>(*k)] = 0xff;
        key_piece_codes[static_cast<unsigned char>(*k - 'A' + 'a')] = 0xff;
    }
    bool taken[128] = {};
    int fairy_defined = 0, neutral = 0;
    char letter_of[PC_COUNT] = {};
    for (int code = PC_F1, i = 0; code <= PC_F9; ++code) {
        if (piece_attr(code) & B_PA_NEUTRAL) ++neutral;
        if (!is_defined(code)) continue;
        ++fairy_defined;
        // The letter index moves on for defined kinds only: with just PC_F1 and PC_F3 defined,
        // they get W and E.
        const char letter = FAIRY_KEYS[i++];
        set_piece_key(letter, static_cast<uint8_t>(code));
        taken[static_cast<unsigned char>(letter)] = true;
        letter_of[code] = letter;
    }
    // Promoted pieces take the letters still free, M K L P O I first; one left
    // without a letter is typed as '!' and its base piece's letter.
    bool promoted_defined = false;
    // The pointer keeps its place between calls, so a letter is not offered twice. With three
    // fairy kinds on W, E and R, the promoted pieces get M, K, L, P, O, I, T, Y and U.
    const char* free_letter = PROMOTION_ORDER_KEYS;
    auto next_free_letter = [&]() -> char {
        for (; *free_letter != '\0'; ++free_letter)
            if (!taken[static_cast<unsigned char>(*free_letter)]) return *free_letter++;
        return '\0';
    };
    for (int code = PC_P1; code <= PC_P9; ++code) {
        if (!is_defined(code)) continue;
        promoted_defined = true;
        const char letter = next_free_letter();
        // letter_of stays 0 here, which makes key_text print the '!' form. With all nine fairy
        // letters in use, M, K and L are the ones left for promoted pieces.
        if (letter == '\0') continue;
        taken[static_cast<unsigned char>(letter)] = true;
        set_piece_key(letter, static_cast<uint8_t>(code));
        letter_of[code] = letter;
    }
    // The short form leaves out the colon and saves one column for each entry on a crowded row.
    const bool compact = fairy_defined == 9 || (fairy_defined == 7 && neutral >= 6);
    const bool overflow = fairy_defined == 9 && neutral >= 6;  // F9 goes to the next row
    const bool promoted_row = promoted_defined || overflow;
    auto key_text = [&](char* out, size_t size, int code, bool short_form) {
        const char* face = text_or_blank(pc_text[code]);
        if (letter_of[code] != 0)
            std::snprintf(out, size, short_form ? "%c%s " : "%c:%s ", letter_of[code], face);
        else if (code >= PC_P1 && letter_of[code - BB_PROMOTED] != 0)
            std::snprintf(out, size, short_form ? "!%c%s " : "!%c:%s ", letter_of[code - BB_PROMOTED], face);
        else
            std::snprintf(out, size, short_form ? " %s " : " :%s ", face);
    };

    char line[640], board[96], item[32];
    int row = 6;
    board_text_line(0, board, sizeof board);
    // The board text is padded to 35 columns so that the key panel starts at the same column on
    // each row.
    std::snprintf(line, sizeof line, "%-35s駒設定［小文字：攻方 大文字：受方］", board);
    write_row(row++, line);

    board_text_line(1, board, sizeof board);
    size_t n = static_cast<size_t>(std::snprintf(line, sizeof line, "%-35sQ:王 ", board));
    for (int code = PC_F1; code <= PC_F9; ++code) {
        if (!is_defined(code) || (overflow && code == PC_F9)) continue;
        key_text(item, sizeof item, code, compact);
        n += static_cast<size_t>(std::snprintf(line + n, sizeof line - n, "%s", item));
    }
    write_row(row++, line);

    // The board line is counted apart from the screen row, because an optional row of promoted
    // pieces may come next and must still carry its part of the small board.
    int board_line = 2;
    if (promoted_row) {
        board_text_line(board_line++, board, sizeof board);
        // The promoted pieces' row in the first form that fits the screen: as
        // the row above, then without the colons, then from the board's edge.
        auto promoted_line = [&](bool short_form, int indent) {
            if (overflow)
                n = static_cast<size_t>(std::snprintf(line, sizeof line, "%-35s%c:%s ", board, letter_of[PC_F9],
                                                      text_or_blank(pc_text[PC_F9])));
            else
                n = static_cast<size_t>(std::snprintf(line, sizeof line, "%-*s", indent, board));
            for (int code = PC_P1; code <= PC_P9; ++code) {
                if (is_defined(code)) key_text(item, sizeof item, code, short_form);
                else if (is_defined(code - BB_PROMOTED)) std::snprintf(item, sizeof item, short_form ? "     " : "      ");
                else continue;
                n += static_cast<size_t>(std::snprintf(line + n, sizeof line - n, "%s", item));
            }
            // Closing blanks do not count towards the width, since losing them does no harm.
            size_t used = std::strlen(line);
            while (used > 0 && line[used - 1] == ' ') --used;
            return static_cast<int>(used) <= console_columns(console_out);
        };
        // Each call rewrites line, so the last form tried is the one drawn. An indent of 40 lines
        // up with the row above behind its five-column Q entry; 35 gives up that alignment for
        // space.
        if (!promoted_line(compact, 40) && !promoted_line(true, 40)) promoted_line(true, 35);
        write_row(row++, line);
    }
    board_text_line(board_line++, board, sizeof board);
    std::snprintf(line, sizeof line, "%-35s A:飛 S:角 D:金 F:銀 G:桂 H:香 J:歩 ;:◆", board);
    write_row(row++, line);
    board_text_line(board_line++, board, sizeof board);
    std::snprintf(line, sizeof line, "%-35s  Z:龍 X:馬 C:全 V:圭 B:杏 N:と *:● ,:○", board);
    write_row(row++, line);
    if (!promoted_row) {
        board_text_line(board_line++, board, sizeof board);
        write_row(row++, board);
    }
    for (int i = 0; i < KEY_HELP_LINE_COUNT; ++i) {
        board_text_line(board_line++, board, sizeof board);
        std::snprintf(line, sizeof line, "%-35s%.80s", board, key_help_lines[i]);
        write_row(row++, line);
    }
}

void draw_editor_screen() {
    int row, column;
    // Drawing moves the cursor, so the place is read first and restored at the end. The title
    // comes first because it erases the screen below it.
    cursor(&row, &column);
    draw_title_line(0xff);
    draw_title_text();
    draw_rule_line();
    draw_editor_board();
    draw_piece_keys();
    draw_fairy_list();
    cursor_on_win32(console_out);
    // A place outside the hand and board rows, such as one left by another screen, is replaced by
    // the home square.
    if (row >= ED_YO_HAND_ROW && row <= ED_HI_HAND_ROW) go(row, column);
    else go(ED_HOME_ROW, ED_HOME_COLUMN);
}

// ---- cursor ----

bool advance_cursor(int square) {
    int f = square_file(square), r = square_rank(square);
    switch (tab_direction) {
        case 1:
            if (f == 1 && r == 9) return false;
            if (f > 1) --f;
            else f = 9, ++r;
            break;
        case 2:
            if (f == 9 && r == 9) return false;
            if (r < 9) ++r;
            else r = 1, ++f;
            break;
        case 3:
            if (f == 9 && r == 1) return false;
            if (f < 9) ++f;
            else f = 1, --r;
            break;
        case 4:
            if (f == 1 && r == 1) return false;
            if (r > 1) --r;
            else r = 9, --f;
            break;
        default:
            return false;
    }
    int row, column;
    square_position(square_index(f, r), &row, &column);
    go(row, column);
    return true;
}

// On the board n counts squares and 0 means the far edge. On a hand row 0 goes to the first entry,
// while other values move by one entry whatever their size.
void move_cursor_left(int n) {
    int row, column;
    cursor(&row, &column);
    if (is_board_row(row)) {
        // The edge is tested first, so from file 9 the cursor wraps to file 1 for any n. Elsewhere
        // a long step stops at the edge: column 9 with n = 5 gives 3.
        if (column == 3) go(row, 27);
        else if (column >= 6 && column <= 27) go(row, n == 0 ? 3 : std::max(3, column - 3 * n));
        else go(ED_HOME_ROW, 27);
    } else if (is_hand_row(row) && column > ED_HAND_COLUMN) {
        if (n == 0) {
            go(row, ED_HAND_COLUMN);
            return;
        }
        go_to_entry_before(row, column);
    }
}

void move_cursor_right(int n) {
    int row, column;
    cursor(&row, &column);
    if (is_board_row(row)) {
        if (column == 27) go(row, 3);
        else if (column >= 3 && column <= 24) go(row, n == 0 ? 27 : std::min(27, column + 3 * n));
        else go(ED_HOME_ROW, 3);
    } else if (is_hand_row(row)) {
        int starts[24], kinds[24];
        const int count = hand_entries(row, starts, kinds);
        if (n == 0) {
            // For 0 the target is the last entry, or the start of an empty row.
            go(row, count > 0 ? starts[count - 1] : ED_HAND_COLUMN);
            return;
        }
        // From the last entry, or from a column where no entry starts, the cursor stays where it
        // is.
        for (int i = 0; i + 1 < count; ++i) {
            if (starts[i] == column) {
                go(row, starts[i + 1]);
                return;
            }
        }
    }
}

// Goes round from the last rank to the attacker's hand, the defender's hand and back to rank 1 on
// file 5, which is column 15. A large n stops at the last rank; leaving the board takes a further
// key press.
void move_cursor_down(int n) {
    int row, column;
    cursor(&row, &column);
    if (row >= ED_FIRST_RANK_ROW && row < ED_LAST_RANK_ROW) go(n == 0 ? ED_LAST_RANK_ROW : std::min(ED_LAST_RANK_ROW, row + n), column);
    else if (row == ED_LAST_RANK_ROW) go(ED_HI_HAND_ROW, ED_HAND_COLUMN);
    else if (row == ED_HI_HAND_ROW) go(ED_YO_HAND_ROW, ED_HAND_COLUMN);
    else go(ED_FIRST_RANK_ROW, 15);
}

// The same round in the opposite order, so rank 1 leads to the defender's hand and the attacker's
// hand leads to the last rank.
void move_cursor_up(int n) {
    int row, column;
    cursor(&row, &column);
    if (row > ED_FIRST_RANK_ROW && row <= ED_LAST_RANK_ROW) go(n == 0 ? ED_FIRST_RANK_ROW : std::max(ED_FIRST_RANK_ROW, row - n), column);
    else if (row == ED_FIRST_RANK_ROW) go(ED_YO_HAND_ROW, ED_HAND_COLUMN);
    else if (row == ED_YO_HAND_ROW) go(ED_HI_HAND_ROW, ED_HAND_COLUMN);
    else go(ED_LAST_RANK_ROW, 15);
}

// Counts 1 to 4 choose a direction and 5 or more switches it off. With 0 the setting steps through
// 0, 1, 2, 3, 4 and back to 0.
void set_tab_direction(int count) {
    if (count >= 1 && count <= 4) tab_direction = count;
    else if (count >= 5) tab_direction = 0;
    else tab_direction = (tab_direction + 1) % 5;
}

// ---- editing ----

void delete_at_cursor(int count) {
    int row, column;
    cursor(&row, &column);
    int sq = square_at(row, column);
    if (sq >= 0) {
        for (;;) {
            // The piece is returned before its byte is cleared, because the return reads the byte
            // and counts the board.
            return_square_piece(sq);
            work_phase.board[sq] = 0;
            square_objects[sq] = 0;
            // The cursor moves after every removal; the count repeats while it moves.
            if (!advance_cursor(sq) || --count <= 0) return;
            // advance_cursor has moved the console cursor, so the next square is read back from
            // it.
            cursor(&row, &column);
            sq = square_at(row, column);
        }
    }
    if (!is_hand_row(row)) return;
    for (; count > 0; --count) {
        int kind;
        // After a removal the following entry slides into the same column, so the loop can go on
        // without moving the cursor.
        const int index = entry_at(row, column, &kind);
        if (index < 0) return;
        int starts[24], kinds[24];
        // Read before the hand changes, as an emptied entry drops out of the list.
        const bool last = index == hand_entries(row, starts, kinds) - 1;
        int yo = work_phase.yo_hand[kind];
        const int t = count_board_kind(kind);
        if (row == ED_HI_HAND_ROW) {
            yo += work_phase.hi_hand[kind];
            work_phase.hi_hand[kind] = 0;
            // The attacker's pieces go back to the stock as far as the set allows: a set of 4 with
            // 1 on the board, 2 in this hand and a stock of 2 gives 3, not 4.
            if (pc_max_count[kind] < t + yo) yo = std::max(0, pc_max_count[kind] - t);
            work_phase.yo_hand[kind] = static_cast<int16_t>(yo);
        } else {
            work_phase.yo_hand[kind] = 0;
            // Dropping a fairy stock shrinks the set to the pieces still in use, with 1 as the
            // lowest size.
            if (kind >= PC_F1) pc_max_count[kind] = static_cast<int16_t>(std::max(1, t + work_phase.hi_hand[kind]));
        }
        if (last && column > ED_HAND_COLUMN) {
            go_to_entry_before(row, column);
            cursor(&row, &column);
        }
    }
}

namespace {

// The board byte of a piece key, 0xff for none.
uint8_t code_of_key(int key) {
    if (key == ';') return PC_PD;
    if (key == '*') return PC_RK;
    if (key == ',') return PC_PT;
    // The bounds keep the index inside the 128 entries, since key codes can lie outside ASCII.
    if (key >= 0 && key < 128 && ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))) return key_piece_codes[key];
    return 0xff;
}

}  // namespace

void place_piece(int key, int count) { place_piece_code(code_of_key(key), count); }

void place_promoted_piece(int key, int count) {
    const uint8_t code = code_of_key(key);
    // 0xff also has the side bits set, so it needs its own test. Keys whose code has no side bit
    // are turned into 0xff and end in a beep.
    const bool on_board_piece = code != 0xff && (code & BB_NEUTRAL) != 0;
    place_piece_code(on_board_piece ? static_cast<uint8_t>(code | BB_PROMOTED) : 0xff, count);
}

void place_piece_code(uint8_t code, int count) {
    if (code == 0xff || !(piece_attr(code & BB_PC) & B_PA_DEFINED)) {
        beep_twice();
        return;
    }
    const uint32_t attr = piece_attr(code & BB_PC);
    // A neutral piece belongs to both sides, so the side chosen by the case of the key is
    // replaced.
    if (attr & B_PA_NEUTRAL) code = static_cast<uint8_t>(BB_NEUTRAL | (code & BB_PC));

    int row, column;
    cursor(&row, &column);
    int sq = square_at(row, column);
    if (sq >= 0) {
        for (;;) {
            // There is one Imitator position, so it must be removed before it can be placed again.
            // In a repeated placing the second round ends here with a beep.
            if ((attr & B_PA_IMITATOR) && work_phase.imitator_pos != NOP) {
                beep_twice();
                return;
            }
            // The old piece goes back before the new one is taken, so it can supply the new one
            // when both are of the same kind and the stock was empty.
            return_square_piece(sq);
            work_phase.board[sq] = 0;
            const int base = code & BB_BASE;
            // An empty stock does not stop the placing; it just stays at 0.
            if (holdable(base) && work_phase.yo_hand[base] > 0) --work_phase.yo_hand[base];
            if (attr & B_PA_IMITATOR) {
                // The board byte stays 0 under the Imitator, which is how the drawing and return
                // code recognize it.
                work_phase.imitator_pos = static_cast<uint8_t>(sq);
            } else if (attr & B_PA_SQUARE) {
                // Square objects are stored without a side bit, so returning a square does not add
                // them to a hand.
                square_objects[sq] = code & BB_PC;
                work_phase.board[sq] = code & BB_PC;
            } else {
                work_phase.board[sq] = code;
            }
            if (!advance_cursor(sq) || --count <= 0) return;
            cursor(&row, &column);
            sq = square_at(row, column);
        }
    }
    if (!is_hand_row(row)) return;
    // Hands hold base kinds, so a promoted piece typed on a hand row is added unpromoted.
    const int kind = code & BB_BASE;
    if (!holdable(kind)) {
        beep_twice();
        return;
    }
    add_to_hand(row, kind, count);
    // The entry is looked up after the change, because a new kind can shift the columns of those
    // behind it.
    go(row, entry_start_of_kind(row, kind));
}

namespace {

// The cursor into row and column; on the board its piece is promoted (promote)
// or demoted, with a beep where it cannot be. false when the cursor is off the board.
bool promote_on_board(int* row, int* column, bool promote) {
    cursor(row, column);
    const int sq = square_at(*row, *column);
    // The result tells whether the cursor was on the board, not whether the piece changed. false
    // lets the callers go on with the hand row.
    if (sq < 0) return false;
    const uint8_t b = work_phase.board[sq];
    // An empty square or a square object is passed over without a beep.
    if (b < BB_YO) return true;
    if (promote && (piece_attr(b & BB_PC) & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED)))
        work_phase.board[sq] = b | BB_PROMOTED;
    else if (!promote && (b & BB_PROMOTED))
        work_phase.board[sq] = b & static_cast<uint8_t>(~BB_PROMOTED);
    else
        beep_twice();
    return true;
}

}  // namespace

// On the board it promotes the one piece and ignores count; on a hand entry it adds count pieces
// of that kind.
void promote_at_cursor(int count) {
    int row, column;
    if (promote_on_board(&row, &column, true)) return;
    int kind;
    if (!is_hand_row(row) || entry_at(row, column, &kind) < 0) return;
    add_to_hand(row, kind, count);
}

// On the board it demotes the one piece; on a hand entry it takes up to count pieces away, the
// attacker's going back to the stock.
void demote_at_cursor(int count) {
    int row, column;
    if (promote_on_board(&row, &column, false)) return;
    int kind;
    if (!is_hand_row(row)) return;
    const int index = entry_at(row, column, &kind);
    if (index < 0) return;
    int starts[24], kinds[24];
    // Must be known before the counts change, because an emptied entry is no longer listed.
    const bool last = index == hand_entries(row, starts, kinds) - 1;
    int yo = work_phase.yo_hand[kind];
    int hi = work_phase.hi_hand[kind];
    if (row == ED_HI_HAND_ROW) {
        const int m = std::min(hi, count);
        yo += m;
        hi -= m;
        const int t = count_board_kind(kind);
        // With a set of 4, 1 on the board, 3 in the attacker's hand, a stock of 1 and a count of
        // 5, 3 pieces move, the stock would be 4 and is cut to 4 - 0 - 1 = 3.
        if (pc_max_count[kind] < yo + t + hi) yo = std::max(0, pc_max_count[kind] - hi - t);
    } else {
        yo = std::max(0, yo - count);
        // The set of a fairy kind shrinks with its stock but stays at 1 or more.
        if (kind >= PC_F1) pc_max_count[kind] = static_cast<int16_t>(std::max(1, pc_max_count[kind] - count));
    }
    work_phase.yo_hand[kind] = static_cast<int16_t>(yo);
    work_phase.hi_hand[kind] = static_cast<int16_t>(hi);
    // When the last entry is gone, nothing slides into its column, so the cursor steps back to the
    // entry before it.
    if (hand_of_row(row)[kind] <= 0 && last && column > ED_HAND_COLUMN) go_to_entry_before(row, column);
}

void swap_piece_side() {
    int row, column;
    cursor(&row, &column);
    const int sq = square_at(row, column);
    if (sq < 0) return;
    const uint8_t b = work_phase.board[sq];
    // The piece code, promotion included, is kept and the side bit replaced. A square without a
    // side bit stays as it is.
    if (b & BB_HI) work_phase.board[sq] = static_cast<uint8_t>((b & BB_PC) | BB_YO);
    else if (b & BB_YO) work_phase.board[sq] = static_cast<uint8_t>((b & BB_PC) | BB_HI);
}

// ---- the key loop ----

namespace {

// ESC: clears the count, else removes the fairy pieces, else resets the
// problem, and on the empty problem ends the program. Whether the problem changed.
bool escape_key(int pending) {
    // One stage for each press: a waiting count is given up first, and the problem stays
    // untouched.
    if (pending != 0) return false;
    // Defining or dropping PC_F1 decides whether there are fairy pieces to remove before the
    // problem itself is reset.
    if (is_defined(PC_F1)) {
        reset_fairy_pieces();
    } else if (problem_is_empty()) {
        go(1, 1);
        erase_csb_win32(console_out);
        exit_program(0);
    } else {
        reset_problem_state();
    }
    return true;
}

// ^C and DEL: the board and hands back to the empty problem, after a
// confirmation when there is something on them. Whether the problem changed.
bool clear_position(int key) {
    // Only the board and the two hands decide whether to ask first. A refusal returns false, so
    // the key counts as no change.
    const bool empty = std::memcmp(work_phase.board, phase_template.board, sizeof work_phase.board) == 0 &&
                       std::memcmp(work_phase.hi_hand, phase_template.hi_hand, sizeof work_phase.hi_hand) == 0 &&
                       std::memcmp(work_phase.yo_hand, phase_template.yo_hand, sizeof work_phase.yo_hand) == 0;
    if (!empty && !confirm_on_message_row("*** 盤面と持駒を初期化します。よろしいですか？(Y/N)", key)) return false;
    reset_problem();
    return true;
}

}  // namespace

void run_editor() {
    run_phase = 9;
    init_piece_keys();
    load_key_help();
    reset_problem_state();
    make_base_snapshot();
    // The first drawing keeps a cursor that lies on the board, so it is put on the home square
    // before the loop. The piece keys and help lines are loaded earlier because the drawing uses
    // them.
    go(ED_HOME_ROW, ED_HOME_COLUMN);

    bool redraw = true;
    for (;;) {
        if (redraw) {
            draw_editor_screen();
            count_prefix = 0;
            redraw = false;
        } else {
            show_count_prefix();
        }
        if (win10_console == 0xff) draw_editor_screen();

        const int key = read_editor_key();
        // A key after a waiting digit is echoed beside it, so a square typed as two digits can be
        // read; ESC blanks the field instead.
        if (count_prefix != 0 && ((key >= '0' && key <= '9') || key == 27)) {
            int row, column;
            cursor(&row, &column);
            go(1, COUNT_COLUMN);
            if (key == 27) std::fputs("  ", stdout);
            else std::printf("%d%c", count_prefix, key);
            go(row, column);
        }
        // count is at least 1 for keys that repeat, while pending keeps 0 for keys that treat a
        // missing count differently. The prefix is cleared here, so it lasts for one key unless a
        // digit sets it again.
        const int count = count_prefix != 0 ? count_prefix : 1;
        const int pending = count_prefix;
        count_prefix = 0;

        bool changed = false;
        bool restored = false;
        int mark = 0;
        switch (key) {
            case 1: case KEY_HOME: move_cursor_left(0); break;
            case 3: case KEY_DEL: changed = clear_position(key); break;
            case 4: case KEY_PGDN: move_cursor_down(0); break;
            case 5: case KEY_END: move_cursor_right(0); break;
            // A result of 0 means the file was read; other results leave the problem marked as
            // unchanged.
            case 7: changed = read_problem_file(-1) == 0; break;
            case '<': changed = read_problem_file(0) == 0; mark = 0x40; break;
            case 8: case KEY_LEFT: move_cursor_left(count); break;
            case 9: set_tab_direction(pending); redraw = true; break;
            case 10: case KEY_DOWN: move_cursor_down(count); break;
            case 11: case KEY_UP: move_cursor_up(count); break;
            case 12: case KEY_RIGHT: move_cursor_right(count); break;
            case 14:
                // Going forward works only after a step back, as -1 means no stored state is
                // selected.
                if (undo_position != -1 && undo_position < undo_count) {
                    ++undo_position;
                    restored = true;
                }
                break;
            case 16:
                if (undo_position == -1 && undo_count >= 1) {
                    // The first step back selects undo_count - 1; with a count of 3 the following
                    // ones select 1 and 0, where it stops.
                    undo_position = undo_count - 1;
                    restored = true;
                } else if (undo_position > 0) {
                    --undo_position;
                    restored = true;
                }
                break;
            case 21: case KEY_PGUP: move_cursor_up(0); break;
            case 23: write_problem_file(-1); break;
            case '>': write_problem_file(0); mark = 0x20; break;
            case 27: changed = escape_key(pending); break;
            // The piece-editing keys call count_pieces before the state is pushed below, so its
            // result belongs to the new position.
            case ' ': delete_at_cursor(count); count_pieces(&work_phase); changed = true; break;
            case '"': enter_title(); changed = true; break;
            case '#': rule_screen(); changed = true; break;
            case '$': enter_board_shift(); count_pieces(&work_phase); changed = true; break;
            case '+': promote_at_cursor(count); count_pieces(&work_phase); changed = true; break;
            case '-': demote_at_cursor(count); count_pieces(&work_phase); changed = true; break;
            case '.': solve_edited_problem(); mark = 0x80; break;
            case '/': option_screen(); redraw = true; break;
            case '0': {
                int row, column;
                get_cursor_position_win32(console_out, &row, &column);
                // Switches between the two hands; from the board it goes to the attacker's hand.
                if (row == ED_HI_HAND_ROW) go(ED_YO_HAND_ROW, ED_HAND_COLUMN);
                else go(ED_HI_HAND_ROW, ED_HAND_COLUMN);
                break;
            }
            case '?': help_menu(pending); redraw = true; break;
            case '@': fairy_piece_screen(pending); changed = true; break;
            case '~': swap_piece_side(); count_pieces(&work_phase); changed = true; break;
            case '!':
                // The piece letter is read here as a second key, and a count typed before the '!'
                // still applies.
                place_promoted_piece(read_editor_key(), count);
                count_pieces(&work_phase);
                changed = true;
                break;
            default:
                if (key >= '1' && key <= '9') {
                    if (pending == 0) {
                        // A first digit waits as a count or a file. changed stays false, so no
                        // redraw wipes it.
                        count_prefix = key - '0';
                    } else {
                        // The second digit is the rank: 7 then 6 goes to row 13, column 9, the
                        // place square_position gives for file 7, rank 6.
                        go(key - '0' + 7, 30 - 3 * pending);
                    }
                } else if (is_piece_key(key)) {
                    place_piece(key, count);
                    count_pieces(&work_phase);
                    changed = true;
                } else {
                    beep_twice();
                }
                break;
        }

        if (restored) {
            restore_undo_state();
            // The old place may have no meaning in the restored position, so the cursor returns
            // home.
            go(ED_HOME_ROW, ED_HOME_COLUMN);
            redraw = true;
        } else if (changed) {
            // An edit made while looking at a stored state ends the browsing before its result is
            // pushed.
            undo_position = -1;
            push_undo_state();
            redraw = true;
        } else if (undo_position == -1) {
            // Outside browsing the state is pushed after other keys too; while browsing it is not,
            // so looking back adds nothing.
            push_undo_state();
        }
        // Runs after the pushes above, so a state pushed for this key is the one that gets the
        // mark.
        if (mark != 0) mark_newest_snapshot(static_cast<uint8_t>(mark));
    }
}
