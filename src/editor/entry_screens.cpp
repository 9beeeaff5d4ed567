// The editor's rule, option, fairy-piece, title and board-shift entries.
#include "editor/entry_screens.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "core/records.h"
#include "core/text.h"
#include "editor/editor.h"
#include "editor/help_and_input.h"
#include "host/console.h"
#include "problem/fairy_definitions.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "problem/reader.h"
#include "problem/rule_line.h"
#include "problem/validation.h"

namespace {

// Takes lines typed at the editor's prompt and turns them into changes of the global problem
// state. An entry prefills input_line, lets read_line_input edit it in place, applies the result,
// then redraws the title line and puts the cursor back. Option and fairy texts are upcased for
// parsing, so a copy as typed is kept beside them. The rule entry and the square-object options
// copy the old globals first and put them back on refusal. Pieces leave the board before their
// definitions go, because the attributes decide what to remove.
constexpr int HELP_COLUMN = 36;
constexpr const char PROMPT[] = ">> ";

// Takes the cursor position when constructed. No destructor gives it back, so a path that needs
// the old position must call restore(), which may be done more than once.
struct SavedCursor {
    int row, column;
    SavedCursor() { get_cursor_position_win32(console_out, &row, &column); }
    void restore() const { go(row, column); }
};

// Messages of the parsers and of the refusals below go on the message row.
void to_message_row() {
    go(ED_MESSAGE_ROW, 1);
    clear_line_win32(console_out);
}

// Waits for a key so that the message can be read, and throws the key away. The caller still has
// to leave its own path afterwards.
void refuse(const char* message) {
    beep_twice();
    to_message_row();
    std::fputs(message, stdout);
    read_editor_key();
}

void show_help(int first_row, const char* const* lines, int count) {
    for (int i = 0; i < count; ++i) write_clipped(first_row + i, HELP_COLUMN, lines[i]);
}

void show_heading(int row, int column, const char* text) { write_clipped(row, column, text); }

// ---- option lines ----

// ---- fairy definitions ----

bool is_bare_prefill(const char* entry) {
    // "/EF3=" and "/EP*=" pass, "/EF3=x" is too long, and "/EFP=" fails because P is neither a
    // digit nor '*'.
    if (std::strlen(entry) != 5) return false;
    if (!starts_with(entry, "/EF") && !starts_with(entry, "/EP")) return false;
    return (entry[3] == '*' || (entry[3] >= '1' && entry[3] <= '9')) && entry[4] == '=';
}

// Looks for a piece key in the text behind the letter E, so "/EF3=..." arrives here as "F3=...".
bool holds_fairy_key(const char* v) {
    static const char* const fixed[] = {"FP=", "FP-", "F*=", "F*-", "PP=", "PP-", "P*=", "P*-"};
    for (const char* k : fixed)
        if (find_text(v, k) != nullptr) return true;
    for (int n = 1; n <= 9; ++n) {
        for (const char* form : {"F%d=", "F%d-", "P%d=", "P%d-"}) {
            char key[8];
            std::snprintf(key, sizeof key, form, n);
            if (find_text(v, key) != nullptr) return true;
        }
    }
    return false;
}

// After an /E square-object key: refuses when a square of the new set holds
// something else, else puts the set on the board.
void settle_square_objects(uint8_t code, const uint8_t* objects_before, int count_before, int* count,
                           const char* clash_message) {
    // The whole board is tested before it is touched, so a refusal leaves it as it was. A square
    // that already holds this code is no clash, which lets a new set overlap the old one.
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = work_phase.board[sq];
        if (square_objects[sq] == code && b != 0 && b != code) {
            // The refused set is not kept either.
            std::memcpy(square_objects, objects_before, BOARD_SIZE);
            *count = count_before;
            refuse(clash_message);
            return;
        }
    }
    // The old squares are emptied first; otherwise an object dropped from the set would stay on
    // the board.
    clear_board_code(&work_phase, code);
    place_square_objects(&work_phase);
}

// One step of the board toward dir; the squares of the leaving line go first.
void shift_step(char dir, bool drop) {
    // Files count from the right, as in shogi, so R pushes file 1 off the board and L pushes file
    // 9 off.
    auto leaving = [dir](int sq) {
        const int f = square_file(sq), r = square_rank(sq);
        return (dir == 'U' && r == 1) || (dir == 'D' && r == 9) || (dir == 'R' && f == 1) || (dir == 'L' && f == 9);
    };
    if (drop) {
        for (int sq = 0; sq < BOARD_SIZE; ++sq) {
            if (!leaving(sq)) continue;
            const uint8_t b = work_phase.board[sq];
            // A code from BB_YO up that may be held in hand is added to yo_hand under its BB_BASE
            // part, and the HAND_SIZE test keeps that index in range. Other contents of the line
            // vanish when the board is rebuilt below.
            if (b >= BB_YO && (piece_attr(b & BB_PC) & B_PA_HAND) && (b & BB_BASE) < HAND_SIZE)
                ++work_phase.yo_hand[b & BB_BASE];
            else if (sq == work_phase.imitator_pos)
                work_phase.imitator_pos = NOP;
        }
    }
    // The offsets lead from a target square to its source, opposite to the move. For R, df is 1,
    // so file 4 takes what stood on file 5; for U, rank 4 takes what stood on rank 5.
    const int df = dir == 'R' ? 1 : dir == 'L' ? -1 : 0;  // source file offset
    const int dr = dir == 'U' ? 1 : dir == 'D' ? -1 : 0;  // source rank offset
    // The new position is built aside, because writing in place could overwrite squares still to
    // be read as sources.
    uint8_t board[BOARD_SIZE], objects[BOARD_SIZE];
    for (int f = 1; f <= 9; ++f) {
        for (int r = 1; r <= 9; ++r) {
            const int sf = f + df, sr = r + dr;
            const bool inside = sf >= 1 && sf <= 9 && sr >= 1 && sr <= 9;
            board[square_index(f, r)] = inside ? work_phase.board[square_index(sf, sr)] : 0;
            objects[square_index(f, r)] = inside ? square_objects[square_index(sf, sr)] : 0;
        }
    }
    std::memcpy(work_phase.board, board, BOARD_SIZE);
    std::memcpy(square_objects, objects, BOARD_SIZE);
    if (work_phase.imitator_pos != NOP) {
        const int sq = work_phase.imitator_pos;
        // The mark goes against the source offset: with R it moves from file 5 to 5 - 1 = 4, in
        // step with the board.
        work_phase.imitator_pos = static_cast<uint8_t>(square_index(square_file(sq) - df, square_rank(sq) - dr));
    }
}

}  // namespace

// ---- rule ----

void rule_screen() {
    static const char* const help[] = {
        "H#(=) HS#(=) H@ # S# E# EO# ES# EOS#",
        "SH#(=) SS#(=) SHS#(=) SER-#(=)",
        "[F]HR/H#(=) [F]HR/HS#(=) YSHR/H#(=)",
        "<n> | <n1>-<n2>（順次）| -<r>+<n>（レトロ）",
        "!AN !AH !TM !HM !NK !NK2 !TK !CR !AC !CX",
        "!MD !KM !IS !IB !IK !KB !AD !AA !ZA",
        "!MS !ME !MJ !TJ !GR !AS !KO !MX !MN",
        "!LT !PT !TA !KTA !AIS !MK !MNC !RF",
        "!F !SF !AF !NP !ANP !NC !ANC !HNC !JD !NPL",
        "!MGY !R2F !HS !US !NMO !MNO !2P ![",
    };
    // The cursor goes back before enter_rule_line as well as after it, because that function saves
    // the position it finds.
    const SavedCursor saved;
    go(6, 34);
    erase_eof_win32(console_out);
    show_heading(7, 34, "【ルール・条件・手数設定】");
    show_help(8, help, 10);
    saved.restore();
    enter_rule_line();
    saved.restore();
}

void enter_rule_line() {
    const SavedCursor saved;
    format_rule_code(input_line, sizeof input_line);
    read_line_input(PROMPT);
    if (!nothing_entered(input_line)) {
        // The rule in force stays until a new one parses.
        const uint32_t stip = stip_flags, fcond = fcond_flags, scond = scond_flags;
        const uint16_t limit = move_limit, first = seq_first_moves, last = seq_last_moves, retro = retro_moves;
        const uint8_t goal0 = king_goal_sq[0], goal1 = king_goal_sq[1];
        const int devil_limit = devil_repeat_limit;
        // Parsing starts from cleared flags, limit and goal squares, so a condition deleted from
        // the text goes out of force instead of lingering from the old rule.
        stip_flags = fcond_flags = scond_flags = 0;
        move_limit = 0;
        king_goal_sq[0] = king_goal_sq[1] = NOP;
        upcase_outside_quotes(input_line);
        to_message_row();
        // A null result is a failed parse. After a key press the saved values go back, including
        // the sequence, retro and devil limits, which were not cleared above.
        if (parse_rule(input_line) == nullptr) {
            read_editor_key();
            stip_flags = stip, fcond_flags = fcond, scond_flags = scond;
            move_limit = limit, seq_first_moves = first, seq_last_moves = last, retro_moves = retro;
            king_goal_sq[0] = goal0, king_goal_sq[1] = goal1;
            devil_repeat_limit = devil_limit;
        } else if (seq_first_moves >= 1) {
            // If seq_first_moves is 3, move_limit becomes 3 whatever the parser left there; zero
            // leaves the parsed limit alone.
            move_limit = seq_first_moves;
        }
    }
    // Redrawn after a cancelled entry too, because the line editor has wiped row 1.
    draw_title_line(0);
    draw_rule_line();
    saved.restore();
}

// ---- options ----

int format_option_lines(char lines[OPTION_LINE_COUNT][OPTION_LINE_SIZE]) {
    std::memset(lines, 0, sizeof(char) * OPTION_LINE_COUNT * OPTION_LINE_SIZE);
    std::snprintf(lines[0], OPTION_LINE_SIZE, "【設定済オプション】");
    int n = 1;
    // Decides whether the line just built stays. Without items its prefix is wiped and n does not
    // move, so the next option reuses the slot. At most eight lines are tried below, so n ends at
    // 9 or less; a new kind of line must keep n under OPTION_LINE_COUNT while lines are still
    // being written.
    auto keep = [&](const ItemLine& line) {
        if (line.items > 0 && n < OPTION_LINE_COUNT) ++n;
        else lines[n][0] = '\0';
    };
    if (solution_limit != 10) {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/L");
        line.item("%d", solution_limit);
        keep(line);
    }
    {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/E");
        add_cook_items(line);
        keep(line);
    }
    if (search_opts & SO_WFS) {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/E");
        line.item("WFS");
        keep(line);
    }
    if (mhe_requested == 0xff || mye_requested == 0xff || (search_opts & (SO_HAS | SO_YAS))) {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/M");
        add_table_items(line);
        keep(line);
    }
    {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/H");
        add_hint_items(line, true);
        keep(line);
    }
    if (no_board_diagrams == 0xff) {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/BM");
        // This option has no value to list, so the item count is raised by hand; with zero items
        // keep would wipe the line.
        ++line.items;
        keep(line);
    }
    if (trace_level != 0) {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/T");
        line.item("%d%s", trace_level, trace_all == 0xff ? "A" : "");
        keep(line);
    }
    {
        ItemLine line(lines[n], OPTION_LINE_SIZE, "/X");
        if (search_opts & SO_XA) line.item("A");
        if (show_progress == 0xff) line.item("D");
        // The largest int is shown as L*, and -1 prints nothing. Zero is an ordinary value here
        // and gives L0.
        if (repetition_limit_given == 0x7fffffff) line.item("L*");
        else if (repetition_limit_given != -1) line.item("L%d", repetition_limit_given);
        if (xo_enabled == 0xff) line.item("O");
        if (probe_depth_limit != 0) line.item("P%d", probe_depth_limit);
        if (xs_enabled == 0xff) line.item("S");
        if (show_lines_before_pruning == 0xff) line.item("T");
        if (verbosity != 0) line.item("V%d", verbosity);
        if (debug_flags != 0) line.item("X%02x", debug_flags);
        keep(line);
    }
    return n;
}

void option_screen() {
    const SavedCursor saved;
    char lines[OPTION_LINE_COUNT][OPTION_LINE_SIZE];
    const int n = format_option_lines(lines);
    if (n > 1) {
        go(6, 35);
        erase_eof_win32(console_out);
        show_heading(7, 35, lines[0]);
        int row = 8;
        for (int i = 1; i < n; ++i) show_heading(row++, HELP_COLUMN, lines[i]);
        for (; row <= 17; ++row) {
            go(row, HELP_COLUMN);
            erase_eof_win32(console_out);
        }
    }
    saved.restore();

    std::strcpy(input_line, "/");
    read_line_input(PROMPT);
    // The slash may be left out: "/L5" and "L5" reach the switch alike, and a lone "/" does
    // nothing.
    const char* text = input_line[0] == '/' ? input_line + 1 : input_line;
    if (!nothing_entered(input_line) && *text != '\0') {
        char typed[INPUT_LINE_SIZE];
        // The copy is taken before upcasing. typed_value then matches v, one byte behind the
        // option letter, with the case as typed.
        std::snprintf(typed, sizeof typed, "%s", text);
        char* p = const_cast<char*>(text);
        upcase_outside_quotes(p);
        const char letter = p[0];
        char* v = p + 1;
        const char* typed_value = typed + 1;
        to_message_row();
        switch (letter) {
            case 'B':
                parse_b_option(v, 0);
                break;
            case 'E': {
                // The fairy entry clears the board and hands around the parse and this branch does
                // not, so piece definitions are turned away before anything changes.
                if (holds_fairy_key(v)) {
                    refuse("*** フェアリー駒指定は @ 押下で行ってください...");
                    break;
                }
                // The parser changes square_objects and the counts directly, so
                // settle_square_objects needs the earlier values to undo a clash.
                uint8_t objects_before[BOARD_SIZE];
                std::memcpy(objects_before, square_objects, BOARD_SIZE);
                const int pyramids = pyramid_count, rocks = rock_count, pits = pit_count;
                // The pointer is set for the call and cleared at once, because v lies in
                // input_line, which the next entry overwrites.
                e_option_text = v;
                const int r = parse_e_option(v, 0);
                e_option_text = nullptr;
                if (r != 0) {
                    read_editor_key();
                    break;
                }
                auto has = [v](std::initializer_list<const char*> keys) {
                    for (const char* k : keys)
                        if (find_text(v, k) != nullptr) return true;
                    return false;
                };
                // The "=", "+=" and "-" forms are settled alike, because by now square_objects
                // holds the resulting set.
                if (has({"PRMD=", "PRMD+=", "PRMD-", "PYRAMID=", "PYRAMID+=", "PYRAMID-"}))
                    settle_square_objects(PC_PD, objects_before, pyramids, &pyramid_count,
                                          "*** 塔（◆）の指定が他と重複しています...");
                else if (has({"ROCK=", "ROCK+=", "ROCK-"}))
                    settle_square_objects(PC_RK, objects_before, rocks, &rock_count,
                                          "*** 岩（●）の指定が他と重複しています...");
                else if (has({"PIT=", "PIT+=", "PIT-"}))
                    settle_square_objects(PC_PT, objects_before, pits, &pit_count,
                                          "*** 穽（○）の指定が他と重複しています...");
                else if (has({"MOVES=", "MOVES+="}))
                    parse_moves_option(v, typed_value);
                break;
            }
            case 'H':
                parse_h_option(v, 0);
                break;
            case 'L':
                parse_l_option(v, 0);
                break;
            case 'M':
                parse_m_option(v);
                break;
            case 'O':
                // A lone "-" empties the stored name instead of naming a file.
                if (std::strcmp(v, "-") == 0) {
                    output_file_name[0] = '\0';
                } else {
                    // The name is used as typed: file names keep their case here.
                    FILE* f = nullptr;
                    // The length test guards the strcpy. A name that is too long leaves f null and
                    // the stored name unchanged, and ends in the refusal below.
                    if (std::strlen(typed_value) < sizeof output_file_name) {
                        std::strcpy(output_file_name, typed_value);
                        // Opening for append shows that the file can be written without losing
                        // what it holds, and creates it if it is missing.
                        f = std::fopen(output_file_name, "a");
                    }
                    if (f != nullptr) {
                        std::fclose(f);
                    } else {
                        char message[INPUT_LINE_SIZE + 64];
                        std::snprintf(message, sizeof message, "*** 出力ファイル %s オープンエラー...", typed_value);
                        refuse(message);
                    }
                }
                break;
            case 'T':
                if (parse_t_option(v) != 0) read_editor_key();
                break;
            case 'X':
                if (parse_x_option(v, 0) != 0) read_editor_key();
                break;
            default:
                beep_twice();
                break;
        }
    }
    draw_title_line(0);
    saved.restore();
}

// ---- fairy pieces ----

void fairy_piece_screen(int count) {
    static const char* const help[] = {
        "/EF{P1-9}=<駒情報> or /EP{1-9}=<成駒情報> or",
        "/ECX=CX1[:面]{=<元>><先>},CX2<...>[,CXn<...>]",
        "駒情報: <駒>[/<字>][:<面>][`<名>`][@[@]<属>]",
        "        {<動情報>[|<動情報>]...}[#<数>]",
        "    駒: 駒を特定する文字列。通常英数字",
        " 字/面: 入/出力用の駒文字。字:英数、面:全角",
        "    名: 出力用の駒の名称",
        "  属性: H(持駒) P(成) R(王) N(中立) U(不滅)",
        "動情報: <横><縦>[<種>[<距離>]] =<駒>(登録駒)",
        "動情報: *<v1><v2>[<種>[<距離>]]",
        "    種: L S[n] R[n] G[n] C[n] P[n] J[n] K[n]",
    };
    const SavedCursor saved;
    show_heading(6, 34, "【フェアリー駒設定】");
    show_help(7, help, 11);
    saved.restore();
    enter_fairy_definition(count);
    saved.restore();
}

void enter_fairy_definition(int count) {
    const SavedCursor saved;
    // A count of 3 prefills "/EF3="; 0 or 8 gives "/EF*=", which makes the code below look for a
    // free number.
    if (count >= 1 && count <= 7) std::snprintf(input_line, sizeof input_line, "/EF%d=", count);
    else std::strcpy(input_line, "/EF*=");
    read_line_input(PROMPT);
    char typed[INPUT_LINE_SIZE];
    std::snprintf(typed, sizeof typed, "%s", input_line);
    upcase_outside_quotes(input_line);
    char* entry = input_line;
    to_message_row();

    if (nothing_entered(entry) || is_bare_prefill(entry)) {
        // a prefill accepted as it stands changes nothing
    } else if (starts_with(entry, "/EF") || starts_with(entry, "/EP")) {
        int chosen_fairy = 0;
        // Turns the shorthand into a number. P stands for 1, and '*' picks the lowest undefined
        // one: with F1 and F2 defined, "/EF*=" becomes "/EF3=". The loop stops at the first match;
        // with all nine taken, the '*' stays in the text for the parser.
        for (int n = 1; n <= 9; ++n) {
            if ((starts_with(entry, "/EFP=") && n == 1) || (starts_with(entry, "/EF*=") && !is_defined(PC_F1 + n - 1))) {
                // Board and hands are cleared before the definition goes, since clear_fairy_kind
                // reads the piece's attributes.
                clear_fairy_kind(n);
                undefine_fairy_piece(n);
                undefine_promoted_fairy(n);
                chosen_fairy = n;
            } else if ((starts_with(entry, "/EPP=") && n == 1) ||
                       (starts_with(entry, "/EP*=") && !is_defined(PC_P1 + n - 1))) {
                undefine_promoted_fairy(n);
                remove_kind_from_board(n);
            } else {
                continue;
            }
            // Both copies get the digit, as the parser reads one and e_option_text points into the
            // other.
            entry[3] = typed[3] = static_cast<char>('0' + n);
            break;
        }
        // Pieces that are removed leave the board while their attributes are
        // still known (promoted form, Imitator mark).
        int removed_fairy[10] = {}, removed_promoted[10] = {};
        for (int n = 1; n <= 9; ++n) {
            char exact[8];
            std::snprintf(exact, sizeof exact, "/EF%d-", n);
            // The numbered form must match to its end, while "/EF*-" and "/EFP-" are matched as
            // prefixes. With '*' the test holds for all nine numbers.
            if (std::strcmp(entry, exact) == 0 || starts_with(entry, "/EF*-") || (starts_with(entry, "/EFP-") && n == 1)) {
                removed_fairy[n] = 1;
                clear_fairy_kind(n);
            }
            std::snprintf(exact, sizeof exact, "/EP%d-", n);
            if (std::strcmp(entry, exact) == 0 || starts_with(entry, "/EP*-") || (starts_with(entry, "/EPP-") && n == 1))
                removed_promoted[n] = 1;
        }
        e_option_text = typed + 2;
        const int r = parse_e_option(entry + 2, 0);
        e_option_text = nullptr;
        if (r != 0) read_editor_key();
        for (int n = 1; n <= 9; ++n) {
            // Removing F<n> takes its promoted definition along, so the other flag is not looked
            // at. The board is swept for P<n> here because clear_fairy_kind does that just for a
            // promotable piece.
            if (removed_fairy[n]) {
                undefine_fairy_piece(n);
                undefine_promoted_fairy(n);
                remove_kind_from_board(n);
            } else if (removed_promoted[n]) {
                undefine_promoted_fairy(n);
                remove_kind_from_board(n);
            }
        }
        // A piece numbered through '*' or 'P' starts with its maximum in yo_hand: a maximum of 2
        // puts 2 there, and the pieces are counted again to include them. An entry that names its
        // number, such as "/EF3=", skips this block.
        if (chosen_fairy != 0) {
            const int c = PC_F1 + chosen_fairy - 1;
            count_pieces(&work_phase);
            if (pc_max_count[c] != 0) {
                work_phase.yo_hand[c] = pc_max_count[c];
                count_pieces(&work_phase);
            }
            build_hand_order();
        }
    } else if (starts_with(entry, "/ECX")) {
        apply_fairy_option(typed);
    } else {
        refuse("*** フェアリー駒関連オプション以外エラー...");
    }
    draw_title_line(0);
    saved.restore();
}

// Parses a private upcased copy, so the caller's text stays unchanged and can serve as
// e_option_text during the call. The pointer is dropped before returning, since the caller's
// buffer may not live longer.
void apply_fairy_option(const char* text) {
    char value[INPUT_LINE_SIZE];
    std::snprintf(value, sizeof value, "%s", text);
    upcase_outside_quotes(value);
    e_option_text = starts_with(text, "/E") ? text + 2 : text;
    const int r = parse_e_option(starts_with(value, "/E") ? value + 2 : value, 0);
    e_option_text = nullptr;
    if (r != 0) read_editor_key();
}

// Clears the hands of phase_template as well as those of work_phase. It must run while F<n> is
// still defined: without the attributes, a promoted form would stay on the board and the imitator
// mark would not be reset.
void clear_fairy_kind(int n) {
    const int c = PC_F1 + n - 1;
    work_phase.hi_hand[c] = work_phase.yo_hand[c] = 0;
    phase_template.hi_hand[c] = phase_template.yo_hand[c] = 0;
    const uint32_t attr = piece_attr(c);
    for (uint8_t& b : work_phase.board) {
        // Masking with BB_PC drops the owner, so pieces of both sides match.
        const int code = b & BB_PC;
        if (code == c || ((attr & B_PA_PROMOTABLE) && code == (c | BB_PROMOTED))) b = 0;
    }
    if (attr & B_PA_IMITATOR) work_phase.imitator_pos = NOP;
}

// Works on the board alone and needs no attributes, so it can run after the piece is undefined.
void remove_kind_from_board(int n) {
    const int c = PC_P1 + n - 1;
    for (uint8_t& b : work_phase.board)
        if ((b & BB_PC) == c) b = 0;
}

// ---- title ----

void enter_title() {
    const SavedCursor saved;
    std::snprintf(input_line, sizeof input_line, "%s", problem_title);
    read_line_input(PROMPT);
    // A cancelled entry leaves the title alone. The text is stored without upcasing, and a
    // double-byte character is not split where a long title is cut.
    if (!nothing_entered(input_line))
        copy_whole_chars(problem_title, sizeof problem_title, input_line, std::strlen(input_line));
    draw_title_line(0);
    draw_title_text();
    saved.restore();
}

// ---- board shift ----

void enter_board_shift() {
    const SavedCursor saved;
    input_line[0] = '\0';
    // This '$' belongs to the prompt, which read_line_input cuts off, so shift_board sees a '$'
    // just when the user types another one.
    read_line_input(">> $");
    if (!nothing_entered(input_line)) {
        to_message_row();
        shift_board(input_line);
    }
    draw_title_line(0);
    saved.restore();
}

void shift_board(const char* text) {
    char t[INPUT_LINE_SIZE];
    std::snprintf(t, sizeof t, "%s", text);
    upcase_text(t);
    const char* p = t;
    const bool drop = *p == '$';
    if (drop) ++p;
    // Empty text makes dir zero, which is refused before p, by then past the terminator, is read
    // again.
    const char dir = *p++;
    if (dir != 'U' && dir != 'D' && dir != 'R' && dir != 'L') {
        refuse("*** シフトの方向には{U|D|R|L}のいずれかを指定してください...");
        return;
    }
    // One digit is read: "U3" moves 3 squares, "U" moves 1, and "U0" returns without a change.
    const int n = *p >= '0' && *p <= '9' ? *p - '0' : 1;
    if (n == 0) return;
    // Without '$' the squares that would leave are checked up front, so a refusal finds the board
    // unmoved. For D with n = 2 these are ranks 8 and 9, as r > 7.
    if (!drop) {
        for (int sq = 0; sq < BOARD_SIZE; ++sq) {
            const int f = square_file(sq), r = square_rank(sq);
            const bool leaves = (dir == 'U' && r <= n) || (dir == 'D' && r > 9 - n) || (dir == 'R' && f <= n) ||
                                (dir == 'L' && f > 9 - n);
            if (leaves && (work_phase.board[sq] != 0 || sq == work_phase.imitator_pos)) {
                refuse("*** 盤からこぼれる駒があります...");
                return;
            }
        }
    }
    // Moving one line at a time means shift_step has to treat just the edge line, so with '$'
    // pieces further in are dropped when they reach it.
    for (int i = 0; i < n; ++i) shift_step(dir, drop);
}
