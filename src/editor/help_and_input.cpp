// The editor's keys, the line editor on row 1, the help file, the help menu
// and the pager.
#include "editor/help_and_input.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "editor/editor.h"
#include "editor/problem_files.h"
#include "host/console.h"
#include "host/process.h"

// Turns key presses into edited text and into pages of help. read_editor_key sits under the line
// editor, the menu and the pager; it handles Ctrl-Z and joins the two bytes of a double-byte
// character into one key. read_line_input passes keys to edit_line until Enter or a cancel key,
// and leaves the result in input_line, which also supplied the prefill. The pager loads a section
// into help_lines, which the sections share, so its contents last until the next load.
char help_lines[HELP_LINE_COUNT][82];
// The order matters: menu digits 1 to 9 index this table directly, so key 3 opens [条件情報], and
// load_key_help reads entry 0. MENU_LINES must keep the same order.
const char* const help_section_headers[10] = {
    "[基本情報]",         "[概要]",           "[ルール情報]",      "[条件情報]",
    "[フェアリー駒情報]", "[オプション情報]", "[問題編集キー操作情報]", "[ユーザ定義情報1]",
    "[ユーザ定義情報2]",  "[ユーザ定義情報3]",
};
// Built-in text that stays if the help file cannot be opened.
char key_help_lines[KEY_HELP_LINE_COUNT][81] = {
    "{1-9}{1-9}: 盤面位置 0: 持駒(攻<=>受)",
    "SPACE: 駒消去 #: ルール・条件・手数",
    "@: フェアリー駒 \": タイトル /: オプション",
    "DEL: 局面初期化 TAB: カーソル移動先変更",
    "ESC: 数取消⇒フェ駒初期化⇒問題初期化⇒終了",
    "^P UNDO ^N REDO ^Z: 終了 ?: ヘルプ",
    ".: 全検/求解開始 <: 問題読込み >: 問題書出し",
};

namespace {

constexpr const char* const MENU_LINES[10] = {
    "【ヘルプ選択項目】（番号を入力／ESC/Qで終了）",
    "　1. 概要",
    "　2. ルール情報",
    "　3. 条件情報",
    "　4. フェアリー駒情報",
    "　5. オプション情報",
    "　6. 問題編集キー操作情報",
    "　7. ユーザ定義情報1",
    "　8. ユーザ定義情報2",
    "　9. ユーザ定義情報3",
};

void beep(int n) { std::fputs(n == 1 ? "\a" : "\a\a", stdout); }

void clear_screen() {
    locate_win32(console_out, 1, 1);
    erase_csb_win32(console_out);
}

// In Shift JIS, 0xa1 to 0xdf are the single-byte half-width katakana. Double-byte characters come
// as KEY_DBCS keys and do not pass through here.
bool is_printable_byte(int k) { return (k >= 0x20 && k <= 0x7e) || (k >= 0xa1 && k <= 0xdf); }

// Length in bytes of the character at p (2 for a double-byte character).
int char_bytes(const char* buffer, int p) {
    // A lead byte at the very end of the text counts as one byte, since counting two would step
    // over the terminator.
    return test_dbcs_at(buffer, buffer + p) == 1 && buffer[p + 1] != '\0' ? 2 : 1;
}

// Rewrites row 1 from position from and clears the rest of the row; the cursor
// goes to position cursor.
void redraw_from(const char* buffer, int from, int cursor) {
    locate_win32(console_out, 1, from + 1);
    std::fputs(buffer + from, stdout);
    erase_eof_win32(console_out);
    locate_win32(console_out, 1, cursor + 1);
}

// The line begins with one of the ten section headers.
bool is_help_header(const char* line) {
    for (const char* h : help_section_headers)
        if (starts_with(line, h)) return true;
    return false;
}

// The next line of in that is no comment, cut to HELP_LINE_MAX bytes; false at the end.
bool read_help_line(FILE* in, char* line) {
    char buf[INPUT_LINE_SIZE];
    for (;;) {
        if (std::fgets(buf, sizeof buf, in) == nullptr) return false;
        size_t n = std::strlen(buf);
        if (n > 0 && buf[n - 1] != '\n') {
            // The rest of a long line belongs to it.
            int c;
            while ((c = std::fgetc(in)) != EOF && c != '\n') {
            }
        }
        while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = '\0';
        if (buf[0] == '#') continue;
        copy_whole_chars(line, HELP_LINE_MAX + 1, buf, n);
        return true;
    }
}

// Reads in up to the line that begins with header (left in line); false when
// there is none.
bool find_help_header(FILE* in, const char* header, char* line) {
    // On success the file stands just behind the header, so the next read_help_line gives the
    // first line of the section.
    while (read_help_line(in, line))
        if (starts_with(line, header)) return true;
    return false;
}

}  // namespace

// Uses read_key because read_editor_key itself calls this function for Ctrl-Z. confirm_key counts
// as yes besides Y, so a second Ctrl-Z confirms the first.
bool confirm_on_message_row(const char* question, int confirm_key) {
    int row, column;
    get_cursor_position_win32(console_out, &row, &column);
    locate_win32(console_out, ED_MESSAGE_ROW, 1);
    clear_line_win32(console_out);
    std::fputs(question, stdout);
    const int key = read_key();
    locate_win32(console_out, ED_MESSAGE_ROW, 1);
    clear_line_win32(console_out);
    locate_win32(console_out, row, column);
    return key == 'Y' || key == 'y' || key == confirm_key;
}

int read_editor_key() {
    int key = read_key();
    // 26 is Ctrl-Z. With nothing unsaved it ends the program at once; after a "no" the next key is
    // read, so callers never receive 26.
    while (key == 26) {
        if (!work_is_unsaved() || confirm_on_message_row("*** 問題は保存されていません。終了しますか？(Y/N)", 26)) {
            clear_screen();
            exit_program(0);
        }
        key = read_key();
    }
    // Lead 0x82 and trail 0xa0 are joined to 0x82a0 in the low 16 bits. The test for key < 0x100
    // keeps a larger key code from being cut to a byte and mistaken for a lead.
    if (key < 0x100 && is_dbcs_lead(static_cast<unsigned char>(key))) {
        int trail = read_key();
        return KEY_DBCS | key << 8 | (trail & 0xff);
    }
    return key;
}

// ---- line editor ----

int edit_line(int key, int p, int b, char* buffer) {
    // Positions are byte offsets into buffer, and the matching column is one higher. b is the
    // first editable byte, behind the prompt; the position returned stays between b and the end of
    // the text.
    const int end = static_cast<int>(std::strlen(buffer));
    char insert[2];
    int insert_length = 0;
    switch (key) {
        case 1:
        case KEY_HOME:
            if (p != b) locate_win32(console_out, 1, b + 1);
            return b;
        case 2:
        case KEY_LEFT:
            if (p > b) {
                // A trail byte before the cursor means a double-byte character, so the cursor goes
                // from 8 to 6 and does not stop between the halves.
                p -= (p >= 2 && test_dbcs_at(buffer, buffer + p - 1) == 2) ? 2 : 1;
                if (p < b) p = b;
                locate_win32(console_out, 1, p + 1);
            }
            return p;
        case 5:
        case KEY_END:
            locate_win32(console_out, 1, end + 1);
            return end;
        case 6:
        case KEY_RIGHT:
            if (p < end) {
                p += char_bytes(buffer, p);
                locate_win32(console_out, 1, p + 1);
            }
            return p;
        case 4:
        case KEY_DEL:
            if (p < end) {
                const int n = char_bytes(buffer, p);
                // The + 1 takes the terminator along: with end 10, p 6 and n 2, three bytes move,
                // two of text and the zero.
                std::memmove(buffer + p, buffer + p + n, static_cast<size_t>(end - p - n + 1));
                redraw_from(buffer, p, p);
            }
            return p;
        case 8:
            if (p > b) {
                // The last condition keeps a two-byte delete from reaching into the prompt.
                const int n = (p >= 2 && test_dbcs_at(buffer, buffer + p - 1) == 2 && p - 2 >= b) ? 2 : 1;
                std::memmove(buffer + p - n, buffer + p, static_cast<size_t>(end - p + 1));
                p -= n;
                redraw_from(buffer, p, p);
            }
            return p;
        default:
            break;
    }
    if (key & KEY_DBCS) {
        insert[0] = static_cast<char>((key >> 8) & 0xff);
        insert[1] = static_cast<char>(key & 0xff);
        insert_length = 2;
    } else if (key < 0x100 && is_printable_byte(key)) {
        insert[0] = static_cast<char>(key);
        insert_length = 1;
    } else {
        beep(1);
        return p;
    }
    // The buffer keeps its terminator: an insertion that does not fit is refused.
    if (end + insert_length > INPUT_LINE_SIZE - 1) {
        beep(1);
        return p;
    }
    std::memmove(buffer + p + insert_length, buffer + p, static_cast<size_t>(end - p + 1));
    std::memcpy(buffer + p, insert, static_cast<size_t>(insert_length));
    redraw_from(buffer, p, p + insert_length);
    return p + insert_length;
}

void read_line_input(const char* prompt) {
    locate_win32(console_out, 1, 1);
    clear_line_win32(console_out);
    char text[INPUT_LINE_SIZE];
    // The prompt is part of the buffer while editing, so an offset maps straight to a column. The
    // text is built aside because input_line is a source here and is cleared below.
    std::snprintf(text, sizeof text, "%s%s", prompt, input_line);
    // A double-byte character cut by the limit is not kept.
    int length = static_cast<int>(std::strlen(text));
    if (length > 0 && test_dbcs_at(text, text + length - 1) == 1) text[--length] = '\0';
    std::memset(input_line, 0, sizeof input_line);
    std::memcpy(input_line, text, static_cast<size_t>(length));
    const int b = static_cast<int>(std::strlen(prompt)) < length ? static_cast<int>(std::strlen(prompt)) : length;
    std::fputs(input_line, stdout);
    int p = length;
    for (;;) {
        const int key = read_editor_key();
        // Ctrl-C, Ctrl-Q and ESC cancel: input_line ends empty, and the prefill is dropped too.
        if (key == 3 || key == 17 || key == 27) {
            input_line[0] = '\0';
            locate_win32(console_out, 1, 1);
            clear_line_win32(console_out);
            return;
        }
        if (key == '\n' || key == '\r') break;
        p = edit_line(key, p, b, input_line);
    }
    const char* start = skip_blanks(input_line + b);
    std::memmove(input_line, start, std::strlen(start) + 1);
    // Enter on an empty line is stored as "\n", which callers can tell from the empty string of a
    // cancel.
    if (input_line[0] == '\0') std::strcpy(input_line, "\n");
    locate_win32(console_out, 1, 1);
    clear_line_win32(console_out);
}

// ---- help file ----

void load_key_help() {
    FILE* in = std::fopen(HELP_FILE_NAME, "r");
    if (in == nullptr) return;
    // Cleared after the file has opened, so the built-in lines survive a failed open, while a file
    // without the header leaves the rows blank.
    std::memset(key_help_lines, 0, sizeof key_help_lines);
    char line[HELP_LINE_MAX + 1];
    const bool found = find_help_header(in, help_section_headers[0], line);
    for (int i = 0; found && i < KEY_HELP_LINE_COUNT && read_help_line(in, line); ++i) {
        if (is_help_header(line)) break;
        std::memcpy(key_help_lines[i], line, std::strlen(line) + 1);
    }
    std::fclose(in);
}

// Returns how many rows of help_lines to show. Without a program directory or a file that opens,
// this is 0 and the old rows stay; a header that is not found gives HELP_LINE_COUNT cleared rows.
int load_help_section(const char* header) {
    if (program_dir[0] == '\0') return 0;
    char path[PROGRAM_PATH_MAX + sizeof HELP_FILE_NAME + 2];
    std::snprintf(path, sizeof path, "%s/%s", program_dir, HELP_FILE_NAME);
    FILE* in = std::fopen(path, "r");
    if (in == nullptr) return 0;
    std::memset(help_lines, 0, sizeof help_lines);
    char line[HELP_LINE_MAX + 1];
    const bool found = find_help_header(in, header, line);
    int n = 0;
    if (!found) {
        n = HELP_LINE_COUNT;
    } else {
        while (n < HELP_LINE_COUNT && read_help_line(in, line) && !is_help_header(line)) {
            std::memcpy(help_lines[n], line, std::strlen(line) + 1);
            ++n;
        }
    }
    std::fclose(in);
    return n;
}

// ---- help menu and pager ----

void help_menu(int count) {
    // A count from 1 to 8 goes straight to that section; other values show the menu.
    if (count >= 1 && count <= 8) {
        page_help_section(help_section_headers[count]);
        return;
    }
    int row, column;
    get_cursor_position_win32(console_out, &row, &column);
    for (;;) {
        clear_screen();
        for (int i = 0; i < 10; ++i) {
            locate_win32(console_out, i + 1, 1);
            std::fputs(MENU_LINES[i], stdout);
        }
        locate_win32(console_out, 11, 1);
        const int key = read_editor_key();
        if (key == 3 || key == 27 || key == 'Q' || key == 'q') break;
        if (key >= '1' && key <= '9') page_help_section(help_section_headers[key - '0']);
        else beep(2);
    }
    locate_win32(console_out, row, column);
}

int page_help_section(const char* header) {
    // The "---" line and the prompt take the last two rows.
    const int rows = console_rows(console_out);
    // At least one line is shown in a tiny window. With 25 rows a page is 23 lines and half a page
    // (23 + 1) / 2 = 12.
    const int page = rows - 2 > 1 ? rows - 2 : 1;
    const int half_page = (page + 1) / 2;
    const int n = load_help_section(header);
    clear_screen();
    int top = 0;
    for (;;) {
        int row = 1;
        for (int i = top; i < n && i < top + page; ++i, ++row) {
            locate_win32(console_out, row, 1);
            clear_line_win32(console_out);
            std::fputs(help_lines[i], stdout);
        }
        locate_win32(console_out, row, 1);
        clear_line_win32(console_out);
        std::fputs("---\n", stdout);
        clear_line_win32(console_out);
        if (top == 0) {
            std::fputs("SPACE/PGDN/Fで1頁進む、Dで半頁進む、ENTER/+で1行進む、Q/ESCで終了...", stdout);
        } else if (top + page < n) {
            std::fputs("SPACE/PGDN/F|PGUP/Bで1頁、D|Uで半頁、ENTER/+|BS/-で1行進|戻、Q/ESCで終了...", stdout);
        } else {
            // The last page can be shorter than the one before it, so what is left below is
            // erased. A middle page fills the same rows and needs no such step.
            erase_eos_win32(console_out);
            std::fputs("B/PGUPで1頁戻る、Uで半頁戻る、BS/-で1行戻る、Q/ESCで終了...", stdout);
        }

        int digit = 0;
        int key;
        for (;;) {
            key = read_editor_key();
            // A text that fits on one page closes on the first key, whatever it is; past this test
            // n is greater than page.
            if (key == 27 || key == 'Q' || key == 'q' || n <= page) return key;
            if (key >= '1' && key <= '9') {
                // Digits do not build a larger number: after 1 and then 5, Enter moves 5 lines.
                digit = key - '0';
                continue;
            }
            break;
        }
        // Lines must remain below the page, so a step of a page or half a page forward starts
        // before line n.
        const bool forward = top == 0 || top + page < n;
        const bool backward = top > 0;
        const bool line_key = key == '\n' || key == '\r' || key == '+' || key == 8 || key == '-';
        const int lines = digit != 0 ? digit : 1;
        int next = top;
        bool moved = false;
        // A count works with the line keys alone; 5 followed by F moves nothing and beeps.
        if (digit == 0 || line_key) {
            switch (key) {
                case ' ': case 'F': case 'f': case 6: case KEY_PGDN:
                    moved = forward, next = top + page;
                    break;
                case '\n': case '\r': case '+':
                    moved = forward, next = top + lines;
                    break;
                case 'D': case 'd':
                    moved = forward, next = top + half_page;
                    break;
                case 'B': case 'b': case 2: case KEY_PGUP:
                    moved = backward, next = top - page;
                    break;
                case 8: case '-':
                    moved = backward, next = top - lines;
                    break;
                case 'U': case 'u':
                    moved = backward, next = top - half_page;
                    break;
                default:
                    break;
            }
        }
        // Going back stops at the first line: top 10 less a page of 23 is -13 and becomes 0.
        if (!moved) beep(2);
        else top = next < 0 ? 0 : next;
    }
}
