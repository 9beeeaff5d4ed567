// The editor's problem files, its solving run, the undo stack and the resets.
#include "editor/problem_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "editor/editor.h"
#include "editor/entry_screens.h"
#include "editor/help_and_input.h"
#include "host/console.h"
#include "host/process.h"
#include "problem/fairy_definitions.h"
#include "problem/notation.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "problem/validation.h"
#include "report/header.h"
#include "search/setup.h"

// Moves the edited problem between the editor's global state, text files, the solver and an undo
// stack. One text writer serves both saving and solving, so the solver gets the problem in the
// form a saved file has. Reading a file or restoring a snapshot first resets pieces and problem
// state, then fills them again. The file routines share the last file's name and read position,
// which let repeated reads step through a file holding several problems. The undo routines expect
// the empty problem in slot 0, so the base snapshot has to be made before states are pushed or
// restored.
char last_problem_file[LAST_FILE_SIZE];
// Byte offset where the next read of the last file starts. A negative value is read as offset 0.
long last_problem_pos = -1;
char* solver_argv[4];
char solver_trace_arg[16];
UNDO_SNAPSHOT undo_stack[UNDO_STACK_SIZE];
// Slots 0 to undo_count hold states. Slot 0 is not dropped when the stack is trimmed.
int undo_count = 0;
int undo_position = -1;

namespace {

constexpr int DEFINITION_TEXT_SIZE = 1024;
// Search options a reset of the problem keeps: /EWFS and the /M bits.
constexpr uint32_t KEPT_SEARCH_OPTS = 0xfc000080;

// A message on the message row, then a key.
void message_and_wait(const char* format, const char* name) {
    go(ED_MESSAGE_ROW, 1);
    clear_line_win32(console_out);
    // format gets name as its one argument, so it may hold a single %s and no other conversion.
    std::printf(format, name);
    read_editor_key();
}

void clear_message_row() {
    go(ED_MESSAGE_ROW, 1);
    clear_line_win32(console_out);
}

// The last problem file is forgotten; format shows its name.
void forget_last_file(const char* format) {
    // The name is copied first because the global is emptied before the message that shows it is
    // printed.
    char name[LAST_FILE_SIZE];
    std::strcpy(name, last_problem_file);
    last_problem_file[0] = '\0';
    message_and_wait(format, name);
}

// The problem file the user picks.
struct FileChoice {
    FILE* file = nullptr;  // a typed name, opened
    bool last = false;     // the last problem file (not opened yet)
};

// The last problem file at once when take_last; else the prompt, after the
// last file's name shown with last_format, where ENTER picks the last file and
// a typed name is opened with mode (and becomes the last file), open_error
// shown when it does not open.
FileChoice choose_problem_file(bool take_last, const char* last_format, const char* prompt, const char* mode,
                               const char* open_error) {
    // A result with file null and last false means there is nothing to do: the input was cancelled
    // or the open failed, and in the latter case the message has already been shown.
    FileChoice choice;
    if (last_problem_file[0] != '\0' && take_last) {
        choice.last = true;
        return choice;
    }
    if (last_problem_file[0] != '\0') {
        clear_message_row();
        std::printf(last_format, last_problem_file);
    }
    input_line[0] = '\0';
    read_line_input(prompt);
    // A bare ENTER comes back from read_line_input as "\n", while a cancelled input is empty, so
    // the two can be told apart here.
    if (last_problem_file[0] != '\0' && std::strcmp(input_line, "\n") == 0) {
        choice.last = true;
    } else if (!nothing_entered(input_line)) {
        // A name of LAST_FILE_SIZE bytes or more is treated like a failed open. This keeps the
        // copy into last_problem_file below within its array, terminator included.
        choice.file = std::strlen(input_line) < LAST_FILE_SIZE ? std::fopen(input_line, mode) : nullptr;
        if (choice.file == nullptr) {
            message_and_wait(open_error, input_line);
        } else {
            // Another file's next problem is its first one.
            if (std::strcmp(last_problem_file, input_line) != 0) last_problem_pos = 0;
            std::strcpy(last_problem_file, input_line);
        }
    }
    return choice;
}

// The template's defender hand back to the set sizes of the bound rows.
void reset_template_hands() {
    for (int code = 1; code <= 21; ++code) {
        // A code with no piece, a row outside fp_info or a row without B_PA_HAND leaves 0 in the
        // template, so values from earlier piece definitions do not linger.
        int16_t n = 0;
        if (piece_info[code] != nullptr) {
            const int row = PIECE(code).fp_id;
            if (row >= 0 && row < FP_COUNT && (fp_info[row].attr & B_PA_HAND))
                n = static_cast<int16_t>(fp_info[row].max_count);
        }
        phase_template.yo_hand[code] = n;
    }
}

// Each line of a definition text is a text of its own.
void store_fairy_lines(UNDO_SNAPSHOT* s, const char* text) {
    // "A\nB" is stored as A, NUL, B, NUL. A final newline adds no empty entry, because the loop
    // then stands on the terminator and ends.
    for (const char* line = text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const size_t n = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        s->fairy_texts.append(line, n);
        s->fairy_texts.push_back('\0');
        if (end == nullptr) break;
        line = end + 1;
    }
}

// Calls f (address, size) for each setting a snapshot keeps, in its order there.
template <class F>
void for_each_setting(F f) {
// Saving and loading both go through this one expansion of the list, so their offsets agree by
// construction. PROBLEM_SETTINGS_SIZE is summed from the same list, which makes the byte array
// exactly long enough.
#define EDITOR_VISIT_SETTING(v) f(&(v), sizeof(v));
    EDITOR_PROBLEM_SETTINGS(EDITOR_VISIT_SETTING)
#undef EDITOR_VISIT_SETTING
}

void save_settings(uint8_t* bytes) {
    for_each_setting([&bytes](void* value, size_t size) {
        std::memcpy(bytes, value, size);
        bytes += size;
    });
}

void load_settings(const uint8_t* bytes) {
    for_each_setting([&bytes](void* value, size_t size) {
        std::memcpy(value, bytes, size);
        bytes += size;
    });
}

// Snapshots index + 1 to last move down one place.
void remove_snapshot(int index, int last) {
    // With index 2 and last 5, slots 3, 4 and 5 move to 2, 3 and 4. Slot 5 is left moved-from, so
    // the caller has to lower its count or refill the slot.
    std::move(&undo_stack[index + 1], &undo_stack[last + 1], &undo_stack[index]);
}

}  // namespace

// ---- problem files ----

int read_problem_file(int next_flag) {
    int row, column;
    get_cursor_position_win32(console_out, &row, &column);
    int result = -1;
    const FileChoice choice = choose_problem_file(next_flag == -1, "（前回：%s [ENTERで次問題を読込み]）",
                                                  "読込みファイル>> ", "r", "*** 読込みファイル %s オープンエラー...");
    FILE* in = choice.file;
    if (choice.last) {
        in = std::fopen(last_problem_file, "r");
        if (in == nullptr) {
            forget_last_file("*** 読込みファイル %s オープンエラー...");
        } else {
            // The rest of the file is probed for a line that is not blank before anything is
            // reset. Reaching the end therefore leaves the problem on the screen untouched.
            std::fseek(in, last_problem_pos < 0 ? 0 : last_problem_pos, SEEK_SET);
            char line[INPUT_LINE_SIZE];
            bool found = false;
            while (std::fgets(line, sizeof line, in) != nullptr) {
                if (*skip_blanks(line) != '\0') {
                    found = true;
                    break;
                }
            }
            if (found) {
                // The probe has consumed lines, so the file goes back to where the problem text
                // starts.
                std::fseek(in, last_problem_pos < 0 ? 0 : last_problem_pos, SEEK_SET);
            } else {
                // With the name forgotten as well, the next read asks for a file instead of trying
                // the exhausted one again.
                last_problem_pos = -1;
                std::fclose(in);
                in = nullptr;
                forget_last_file("*** 読込みファイル %s 末尾到達...");
            }
        }
    }
    if (in != nullptr) {
        // The piece resets come before reset_problem_state because that one derives the template's
        // hands from the piece tables as they stand at that moment.
        reset_standard_pieces();
        reset_fairy_pieces();
        reset_problem_state();
        go(ED_MESSAGE_ROW, 1);
        erase_eos_win32(console_out);
        // A non-zero return only adds a pause for a key before the message row is cleared. The
        // position is still stored and the result is still 0.
        if (read_problem(in) != 0) read_editor_key();
        // The offset behind the problem just read is where the next call for the last file
        // continues.
        last_problem_pos = std::ftell(in);
        std::fclose(in);
        build_hand_order();
        result = 0;
    }
    draw_title_line(0);
    clear_message_row();
    if (result == 0) go(ED_HOME_ROW, ED_HOME_COLUMN);
    else go(row, column);
    return result;
}

int write_problem_file(int last_flag) {
    int row, column;
    get_cursor_position_win32(console_out, &row, &column);
    const FileChoice choice = choose_problem_file(last_flag == -1, "（前回：%s [ENTERで追加書き]）",
                                                  "書込みファイル>> ", "a", "*** 書込みファイル %s オープンエラー...");
    FILE* out = choice.file;
    if (choice.last) {
        // Append mode puts the problem behind those already in the file. last_problem_pos is not
        // changed here, so reading goes on where it stood.
        out = std::fopen(last_problem_file, "a");
        if (out == nullptr) forget_last_file("*** 書込みファイル %s オープンでエラー...");
    }
    int result = -1;
    if (out != nullptr) {
        write_problem_text(out);
        std::fclose(out);
        result = 0;
    }
    draw_title_line(0);
    clear_message_row();
    go(row, column);
    return result;
}

void write_problem_text(FILE* out) {
    const time_t now = std::time(nullptr);
    char date[32];
    // The text from ctime_r ends in a newline, which is why the format below has none. The
    // fallback supplies just that newline, so the comment line is closed either way.
    if (ctime_r(&now, date) == nullptr) std::snprintf(date, sizeof date, "\n");
    std::fprintf(out, ";%s %s - %s", PROGRAM_NAME, VERSION_TEXT, date);
    // Neither an empty name nor "-" is written as an /O line.
    if (output_file_name[0] != '\0' && std::strcmp(output_file_name, "-") != 0)
        std::fprintf(out, "/O%s\n", output_file_name);
    if (mhe_requested == 0xff || mye_requested == 0xff || (search_opts & (SO_HAS | SO_YAS))) format_m_options(out);
    format_e_options(out);
    if (given_moves_count != 0) print_given_moves(out, 1);
    format_h_options(out);
    format_l_option(out);
    format_bm_option(out);
    char text[DEFINITION_TEXT_SIZE];
    for (int n = 1; n <= 9; ++n) {
        format_fairy_option(text, sizeof text, n);
        // A bare "/E" is the formatter's answer for a number without a definition. The test has to
        // match that text exactly, or empty options would land in the file.
        if (std::strcmp(text, "/E") == 0) continue;
        std::fprintf(out, "%s\n", text);
        // The ring has its own option line, written right after a piece with the chameleon
        // attribute and only if a ring is defined.
        if ((piece_attr(PC_F1 + n - 1) & B_PA_CHAMELEON) && is_defined(PC_CX1)) {
            format_chameleon_option(text, sizeof text);
            std::fprintf(out, "%s\n", text);
        }
    }
    format_x_options(out);
    if (problem_title[0] != '\0') std::fprintf(out, "『%s』\n", problem_title);
    char line[PROBLEM_LINE_SIZE];
    write_problem_line(&work_phase, line, sizeof line);
    std::fprintf(out, "%s\n", line);
}

// ---- solving ----

void prepare_solver_run() {
    // Static storage is needed because solver_argv keeps the pointer after this function returns.
    // The text has to stay equal to SOLVER_INPUT_NAME, the file write_solver_input creates.
    static char input_name[] = "zorp_in.txt";
    solver_argv[0] = program_path;
    solver_argv[1] = input_name;
    solver_argv[2] = nullptr;
    // Slot 3 stays null, so the vector is terminated even when slot 2 holds the trace option.
    solver_argv[3] = nullptr;
    if (trace_level != 0) {
        // Level 2 with trace_all at 0xff gives "/T2A"; with another trace_all value it gives
        // "/T2".
        std::snprintf(solver_trace_arg, sizeof solver_trace_arg, "/T%d%s", trace_level, trace_all == 0xff ? "A" : "");
        solver_argv[2] = solver_trace_arg;
    }
    // Without an output name or tracing, a default name is filled in, and it stays in
    // output_file_name afterwards. Opening for append creates the file if needed and keeps
    // existing contents.
    if (output_file_name[0] == '\0' && trace_level == 0) {
        std::strcpy(output_file_name, SOLVER_OUTPUT_NAME);
        if (FILE* f = std::fopen(output_file_name, "a")) std::fclose(f);
    }
}

int write_solver_input() {
    FILE* out = std::fopen(SOLVER_INPUT_NAME, "w");
    if (out == nullptr) {
        std::printf("*** zorp入力ファイル %s オープンエラー...", SOLVER_INPUT_NAME);
        return -1;
    }
    write_problem_text(out);
    std::fclose(out);
    return 0;
}

void solve_edited_problem() {
    int row, column;
    get_cursor_position_win32(console_out, &row, &column);
    go(1, 1);
    erase_csb_win32(console_out);
    // This has to run before the input is written: it may set output_file_name, which
    // write_problem_text turns into the /O line the solver reads.
    prepare_solver_run();
    if (write_solver_input() == 0) {
        // Text still buffered here would otherwise appear after the child's own output on the same
        // terminal.
        std::fflush(stdout);
        if (run_program(program_path, solver_argv) < 0) std::fputs("\n", stdout);
    }
    std::fputs("何かキーを押してください...", stdout);
    read_editor_key();
    go(row, column);
    draw_editor_screen();
}

// ---- undo stack ----

void take_snapshot(UNDO_SNAPSHOT* s) {
    // Padding too is cleared: snapshots are compared byte for byte.
    std::memset(static_cast<SNAPSHOT_FIELDS*>(s), 0, sizeof(SNAPSHOT_FIELDS));
    // The memset above also left mark at 0, so a fresh snapshot counts as neither read, written
    // nor solved.
    s->fcond_flags = fcond_flags;
    s->scond_flags = scond_flags;
    s->stip_flags = stip_flags;
    s->devil_repeat_limit = devil_repeat_limit;
    s->repetition_limit_given = repetition_limit_given;
    s->repetition_limit = repetition_limit;
    s->move_limit = move_limit;
    s->seq_last_moves = seq_last_moves;
    s->seq_first_moves = seq_first_moves;
    std::memcpy(s->pc_max_count, pc_max_count, sizeof s->pc_max_count);
    std::memcpy(s->hi_hand, work_phase.hi_hand, sizeof s->hi_hand);
    std::memcpy(s->yo_hand, work_phase.yo_hand, sizeof s->yo_hand);
    std::memcpy(s->board, work_phase.board, sizeof s->board);
    s->hi_ou_pos = work_phase.hi_ou_pos;
    s->yo_ou_pos = work_phase.yo_ou_pos;
    s->imitator_pos = work_phase.imitator_pos;
    std::memcpy(s->hand_pcs, hand_pcs, sizeof s->hand_pcs);
    std::memcpy(s->king_goal_sq, king_goal_sq, sizeof s->king_goal_sq);
    // Only the title and its NUL are copied. The bytes behind stay zero, so leftovers of a longer
    // earlier title cannot make two equal problems compare as different.
    std::memcpy(s->problem_title, problem_title, std::strlen(problem_title) + 1);
    std::memcpy(s->square_objects, square_objects, sizeof s->square_objects);
    save_settings(s->settings);
    s->fairy_texts.clear();
    char text[DEFINITION_TEXT_SIZE];
    for (int n = 1; n <= 9; ++n) {
        format_fairy_option(text, sizeof text, n);
        // The fairy definitions are kept as option text and not as table contents;
        // restore_undo_state parses them again to rebuild the pieces.
        if (std::strcmp(text, "/E") == 0) continue;
        store_fairy_lines(s, text);
        // A chameleon ring is defined apart from its piece.
        if ((piece_attr(PC_F1 + n - 1) & B_PA_CHAMELEON) && is_defined(PC_CX1)) {
            format_chameleon_option(text, sizeof text);
            store_fairy_lines(s, text);
        }
    }
    // Entry 0 of given_moves is not part of the sequence, so a count of 3 copies entries 1 to 3. A
    // null pointer gives an empty vector.
    s->given_moves.assign(given_moves != nullptr ? given_moves + 1 : nullptr,
                          given_moves != nullptr ? given_moves + 1 + given_moves_count : nullptr);
}

void make_base_snapshot() {
    UNDO_SNAPSHOT& s = undo_stack[0];
    std::memset(static_cast<SNAPSHOT_FIELDS*>(&s), 0, sizeof(SNAPSHOT_FIELDS));
    // phase_template has to hold its hands already when this runs. pc_max_count and hand_pcs stay
    // zero here, which is why a restore of slot 0 does not copy them.
    std::memcpy(s.yo_hand, phase_template.yo_hand, sizeof s.yo_hand);
    s.hi_ou_pos = s.yo_ou_pos = s.imitator_pos = NOP;
    s.king_goal_sq[0] = s.king_goal_sq[1] = NOP;
    // Restoring the empty problem gives no /X L value.
    s.repetition_limit_given = -1;
    // The settings of the empty problem are those the editor started with.
    save_settings(s.settings);
    s.fairy_texts.clear();
    s.given_moves.clear();
    undo_count = 0;
    undo_position = -1;
}

void push_undo_state() {
    // The new state is built in the slot above the newest one, and undo_count decides at the end
    // whether it is kept.
    int i = undo_count + 1;
    if (i >= UNDO_STACK_SIZE) {
        // Starting from the oldest, unmarked snapshots are dropped until i is down to
        // UNDO_TRIM_TO. From i = 300 with enough unmarked ones, 30 go and the new state lands in
        // slot 270. k does not advance after a removal, since the next snapshot has moved into its
        // place.
        for (int k = 1; k <= UNDO_TRIM_TO && k < i && i > UNDO_TRIM_TO;) {
            if (undo_stack[k].mark == 0) remove_snapshot(k, --i);
            else ++k;
        }
        // With the old snapshots all marked, the oldest after the empty problem go.
        while (i >= UNDO_STACK_SIZE) remove_snapshot(1, --i);
    }
    take_snapshot(&undo_stack[i]);
    undo_count = i;
    // With i = 5 and an equal state at j = 2, slots 3 to 5 move to 2 to 4 and undo_count becomes
    // 4, the new state on top. An equal state at j = 4 or j = 0 moves nothing; the new copy is
    // simply left outside the count.
    for (int j = i - 1; j >= 0; --j) {
        if (!same_snapshot(undo_stack[j], undo_stack[i])) continue;
        // An equal older state moves to the top with its mark; an equal newest
        // state stays as it is.
        if (j >= 1 && j <= i - 2) {
            undo_stack[i].mark = undo_stack[j].mark;
            remove_snapshot(j, i);
        }
        undo_count = i - 1;
        break;
    }
}

void restore_undo_state() {
    // undo_position has to be a valid slot here; its value -1 for the newest state is not
    // translated.
    const UNDO_SNAPSHOT& s = undo_stack[undo_position];
    reset_fairy_pieces();
    reset_problem_state();
    // Each step skips one text and its NUL. The definitions are parsed after the resets, which
    // would wipe them, and before the board and hands that may use those pieces are copied in.
    for (size_t at = 0; at < s.fairy_texts.size(); at += std::strlen(s.fairy_texts.c_str() + at) + 1) {
        const char* text = s.fairy_texts.c_str() + at;
        std::string value = text;
        upcase_outside_quotes(value.data());
        // The parser gets the upper-cased text, and e_option_text gives it the same text as typed.
        // Both drop a leading "/E" so that they start at the same character; a text without it is
        // passed whole.
        const char* typed = std::strncmp(text, "/E", 2) == 0 ? text + 2 : text;
        const char* v = std::strncmp(value.c_str(), "/E", 2) == 0 ? value.c_str() + 2 : value.c_str();
        e_option_text = typed;
        const int r = parse_e_option(v, 0);
        e_option_text = nullptr;
        // A definition that fails waits for a key, and the loop then goes on with the next one.
        if (r != 0) read_editor_key();
    }
    fcond_flags = s.fcond_flags;
    scond_flags = s.scond_flags;
    stip_flags = s.stip_flags;
    devil_repeat_limit = s.devil_repeat_limit;
    repetition_limit_given = s.repetition_limit_given;
    repetition_limit = s.repetition_limit;
    move_limit = s.move_limit;
    seq_last_moves = s.seq_last_moves;
    seq_first_moves = s.seq_first_moves;
    std::memcpy(king_goal_sq, s.king_goal_sq, sizeof king_goal_sq);
    std::memcpy(work_phase.hi_hand, s.hi_hand, sizeof s.hi_hand);
    std::memcpy(work_phase.yo_hand, s.yo_hand, sizeof s.yo_hand);
    std::memcpy(work_phase.board, s.board, sizeof s.board);
    work_phase.hi_ou_pos = s.hi_ou_pos;
    work_phase.yo_ou_pos = s.yo_ou_pos;
    work_phase.imitator_pos = s.imitator_pos;
    std::memcpy(problem_title, s.problem_title, sizeof problem_title);
    std::memcpy(square_objects, s.square_objects, sizeof square_objects);
    // Set sizes and the hand list are those of the state shown, whose pieces are
    // defined; the empty problem has the ones the resets gave.
    if (undo_position != 0) {
        std::memcpy(pc_max_count, s.pc_max_count, sizeof pc_max_count);
        std::memcpy(hand_pcs, s.hand_pcs, sizeof hand_pcs);
    }
    // The resets masked search_opts and zeroed hint_flags and the special-square counts, so the
    // saved settings have to be loaded after them.
    load_settings(s.settings);
    set_given_moves(s.given_moves.data(), static_cast<uint16_t>(s.given_moves.size()));
    build_hand_order();
    // Piece counts are taken from work_phase, so this has to follow the copies into it.
    count_pieces(&work_phase);
}

bool same_snapshot(const UNDO_SNAPSHOT& a, const UNDO_SNAPSHOT& b) {
    // The comparison runs over the bytes before mark and those after it. It relies on snapshots
    // having been zeroed before they were filled.
    constexpr size_t mark = offsetof(SNAPSHOT_FIELDS, mark);
    const auto* p = reinterpret_cast<const unsigned char*>(static_cast<const SNAPSHOT_FIELDS*>(&a));
    const auto* q = reinterpret_cast<const unsigned char*>(static_cast<const SNAPSHOT_FIELDS*>(&b));
    return std::memcmp(p, q, mark) == 0 &&
           std::memcmp(p + mark + 1, q + mark + 1, sizeof(SNAPSHOT_FIELDS) - mark - 1) == 0 &&
           a.fairy_texts == b.fairy_texts && a.given_moves.size() == b.given_moves.size() &&
           (a.given_moves.empty() ||
            std::memcmp(a.given_moves.data(), b.given_moves.data(), sizeof(MOVE) * a.given_moves.size()) == 0);
}

// Marks add up: a state read and then written carries 0x40 | 0x20 = 0x60.
void mark_newest_snapshot(uint8_t mark) { undo_stack[undo_count].mark |= mark; }

bool problem_is_empty() {
    // The comparison covers the whole PHASE, so the template's hands have to match the current
    // piece set, as they do right after a reset.
    if (std::memcmp(&work_phase, &phase_template, sizeof(PHASE)) != 0) return false;
    if (stip_flags != 0 || fcond_flags != 0 || scond_flags != 0 || move_limit != 0 || seq_first_moves != 0) return false;
    // Options in KEPT_SEARCH_OPTS survive a reset, so on their own they do not make a problem
    // count as non-empty.
    if (problem_title[0] != '\0' || given_moves_count != 0 || hint_flags != 0 || (search_opts & ~KEPT_SEARCH_OPTS) != 0)
        return false;
    for (uint8_t object : square_objects)
        if (object != 0) return false;
    return true;
}

bool work_is_unsaved() {
    // A solved mark does not count as saved: 0x80 shares no bit with 0x60, the read and written
    // marks together.
    const int shown = undo_position == -1 ? undo_count : undo_position;
    return !problem_is_empty() && !(undo_stack[shown].mark & (SNAP_READ | SNAP_WRITTEN));
}

// ---- resets ----

inline namespace editor_resets {

// Clears the board and hands only. The special squares are put back on the fresh board, and the
// title, rules and given moves stay.
void reset_problem() {
    reset_template_hands();
    work_phase = phase_template;
    place_square_objects(&work_phase);
    count_pieces(&work_phase);
    build_hand_order();
}

// Unlike reset_problem, this also drops the special squares, rules, move counts, title and given
// moves. The template's hands are refreshed first because work_phase is copied from it.
void reset_problem_state() {
    reset_template_hands();
    clear_square_object(PC_PD);
    clear_square_object(PC_RK);
    clear_square_object(PC_PT);
    pyramid_count = rock_count = pit_count = 0;
    work_phase = phase_template;
    count_pieces(&work_phase);
    build_hand_order();
    search_opts &= KEPT_SEARCH_OPTS;
    stip_flags = fcond_flags = scond_flags = hint_flags = 0;
    seq_first_moves = seq_last_moves = move_limit = 0;
    repetition_limit_given = -1;
    problem_title[0] = '\0';
    // Setting the count to 0 is enough to drop the sequence for the writer and the snapshots,
    // which go by the count.
    given_moves_count = 0;
}

void reset_fairy_pieces() {
    for (int n = 1; n <= 9; ++n) {
        clear_fairy_kind(n);
        undefine_fairy_piece(n);
        undefine_promoted_fairy(n);
    }
    undefine_chameleons();
    for (int key = '@'; key <= 0x7f; ++key) {
        // The comparison uses only the BB_BASE bits, so a key bound to one of F1 to F9 is released
        // whatever other bits its code carries. 0xff marks a key without a piece.
        const int code = key_piece_codes[key] & BB_BASE;
        if (key_piece_codes[key] != 0xff && code >= PC_F1 && code <= PC_F9) key_piece_codes[key] = 0xff;
    }
}

}  // namespace editor_resets
