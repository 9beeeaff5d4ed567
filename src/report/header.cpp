// Messages, the problem header, the option summary, the rule line with the
// fairy-piece list, boards, hands and the given move sequence.
#include "report/header.h"
#include "report/verdict.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "host/console.h"
#include "problem/notation.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "problem/rule_line.h"

// Formats and writes the texts around a solution: notices, option lines, the rule line with its
// piece list, boards, hands and the given moves. print_header fixes their order and calls the
// other printers, which take the target stream as an argument and write to it directly. Longer
// texts are first put together in local buffers through Appender or ItemLine. The content comes
// from global settings and the root position, so those must be set before printing starts. While
// board_pair_mode is 0xff, print_board also reads solution_phase and lays out two boards and two
// hands per line.
char print_work[PRINT_WORK_SIZE];
PHASE solution_phase;
uint8_t board_pair_mode = 0;

namespace {

// Counted in bytes and tied to print_board: a row of nine three-byte squares with two bars and a
// two-byte numeral takes 1+27+1+2 = 31 bytes, and the eight blanks after it make 39. The second
// hand therefore starts in the same column as the second board; change both together.
constexpr int PAIR_COLUMN = 39;  // width of the first hand of a pair
constexpr int CUT_AFTER = 34;    // a long hand text is cut at a double-byte character from here
constexpr int LINE_SIZE = 1024;

// Gives an empty string for a code outside 0..255 or without a text, so that callers can pass the
// result straight to a %s format.
const char* text_of(int pc) {
    const char* t = pc >= 0 && pc < 256 ? pc_text[pc] : nullptr;
    return t != nullptr ? t : "";
}

// Drops one leading blank of the table text, which keeps board columns even but is unwanted in
// front of a list entry.
const char* face_of(int pc) {
    const char* t = text_of(pc);
    return t[0] == ' ' ? t + 1 : t;
}

bool is_console(FILE* out) { return out == stdout; }

// Count text of a possibly negative value (shown as 0).
const char* count_text(char* buf, long long n) { return format_count(buf, n < 0 ? 0 : static_cast<uint64_t>(n)); }

// ---- fairy-piece list ----

// Name of a fairy piece for the list: the movement text in braces and, for a
// royal piece whose name does not say so, the royal mark 王.
void build_piece_name(char* name, size_t size, const char* base, const char* move_text, uint32_t attr) {
    Appender out(name, size);
    out.add(base);
    // A name that already holds a bracket ［ gets no movement text. A text of the form "=X", with
    // at most four bytes after the sign, is also left out when the name contains X, or the other
    // of the pair 王 and 玉. For example, "=玉" adds nothing to a name with 王 in it.
    if (find_text(name, "［") == nullptr && move_text[0] != '\0') {
        bool skip = false;
        const char* face = move_text + 1;
        if (move_text[0] == '=' && face[0] != '\0' && std::strlen(face) <= 4) {
            const char* counterpart = std::strcmp(face, "王") == 0 ? "玉" : std::strcmp(face, "玉") == 0 ? "王" : "＊";
            skip = find_text(name, face) != nullptr || find_text(name, counterpart) != nullptr;
        }
        if (!skip) {
            if (!out.ends_with("）")) out.add(" ");
            out.printf_add("{%s}", move_text);
        }
    }
    if (!(attr & B_PA_ROYAL)) return;
    bool royal_word = false;
    for (const char* w : {"王", "玉", "ROYAL", "Royal", "KING", "King", "太子"})
        if (find_text(name, w) != nullptr) royal_word = true;
    // 龍王 and 奔王 contain the character 王 without saying that the piece is royal, so names with
    // either of them still get the mark.
    if (royal_word && find_text(name, "龍王") == nullptr && find_text(name, "奔王") == nullptr) return;

    // The royal mark belongs to the name proper, so it goes in front of the earliest opening
    // bracket of any of the three kinds, or at the end when there is none.
    char* mark = nullptr;
    for (const char* opener : {"{", "（", "［"}) {
        char* at = find_text(name, opener);
        if (at != nullptr && (mark == nullptr || at < mark)) mark = at;
    }
    char rest[LINE_SIZE];
    if (mark == nullptr) {
        out.add("王");
        return;
    }
    const bool blank_before = mark > name && mark[-1] == ' ';
    // The tail is saved first, because name is cut and extended in place. With "X {=Y}" the mark
    // is at the brace, the blank before it is cut off too, and the result is "X王 {=Y}".
    std::snprintf(rest, sizeof rest, "%s", mark);
    out.length = static_cast<size_t>(mark - name) - (blank_before ? 1 : 0);
    name[out.length] = '\0';
    out.add("王");
    if (blank_before) out.add(" ");
    out.add(rest);
}

// A blank before the next part unless the line already ends in a separating mark.
void add_part_blank(Appender& line) {
    if (line.last() == ' ' || line.ends_with("）") || line.ends_with("］")) return;
    line.add(" ");
}

void print_fairy_line(FILE* out, int n) {
    // n runs from 1 to 9 and also indexes fairy_move_texts and promoted_move_texts, while the
    // piece tables are indexed by the code.
    const int code = PC_F1 + n - 1;
    const PIECE_INFO& info = PIECE(code);
    const uint32_t attr = info.attr;
    char buf[LINE_SIZE];
    Appender line(buf, sizeof buf);
    if (run_phase == 9) line.printf_add("F%d: ", n);

    const char* raw = info.name != nullptr ? info.name : "";
    if (raw[0] == ' ') ++raw;
    char name[LINE_SIZE];
    if (attr & B_PA_CHAMELEON) {
        const char* word = find_text(raw, "カメレオン");
        if ((attr & B_PA_ROYAL) && word != nullptr) {
            // A royal chameleon gets 王 directly behind the word カメレオン. The one byte that follows
            // the word is skipped and a blank written instead, so "カメレオン X" becomes "カメレオン王 X";
            // with nothing behind the word, the name ends in that blank.
            const size_t head = static_cast<size_t>(word - raw) + std::strlen("カメレオン");
            const char* tail = raw[head] != '\0' ? raw + head + 1 : raw + head;
            std::snprintf(name, sizeof name, "%.*s王 %s", static_cast<int>(head), raw, tail);
        } else {
            std::snprintf(name, sizeof name, "%s", raw);
        }
    } else {
        build_piece_name(name, sizeof name, raw, fairy_move_texts[n], attr);
    }
    line.printf_add("%s: %s", face_of(code), name);
    if ((attr & B_PA_CHAMELEON) && info.next_pc != 0xff) line.printf_add("（>%s）", face_of(info.next_pc));

    const int promoted = promoted_code(static_cast<uint8_t>(code));
    // The promoted form is listed when a promotion attribute is set and the promoted code has an
    // entry in piece_info. If either is lacking, the pending attribute may still give the notice
    // in the next branch.
    if ((attr & (B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED)) && piece_info[promoted] != nullptr) {
        const PIECE_INFO& p = PIECE(promoted);
        add_part_blank(line);
        char promoted_name[LINE_SIZE];
        build_piece_name(promoted_name, sizeof promoted_name, p.name != nullptr ? p.name : "", promoted_move_texts[n],
                         p.attr);
        line.printf_add(">> %s: %s", text_of(promoted), promoted_name);
    } else if (attr & B_PA_PROMO_PENDING) {
        add_part_blank(line);
        line.add(">>（登録済成駒を予約）");
    }

    if (!(attr & (B_PA_SQUARE | B_PA_IMITATOR))) {
        add_part_blank(line);
        // A neutral piece belongs to no side and has a single count; other pieces show the count
        // of the hi side, then that of the yo side.
        if (attr & B_PA_NEUTRAL) line.printf_add("[%d]", all_pc_count[code]);
        else line.printf_add("[%d+%d]", hi_pc_count[code], yo_pc_count[code]);
        // The mask compares three bits at once: true for a royal piece that has neither promotion
        // attribute. Such a piece gets no note on what happens at capture. For the others, 不滅
        // takes precedence over 取捨て, which stands for a piece that cannot go to the hand.
        const bool plain_royal = (attr & (B_PA_ROYAL | B_PA_PROMOTABLE | B_PA_PROMOTE_LIMITED)) == B_PA_ROYAL;
        if (!plain_royal && ((attr & B_PA_INDESTRUCTIBLE) || !(attr & B_PA_HAND))) {
            if (line.last() == ' ') {
                buf[--line.length] = '\0';
                line.add(", ");
            } else if (line.last() == ']') {
                line.add(", ");
            } else {
                line.add("、");
            }
            line.add((attr & B_PA_INDESTRUCTIBLE) ? "不滅" : "取捨て");
        }
    }
    std::fprintf(out, "%s\n", buf);
}

// ---- hands ----

void hand_text(const int16_t* hand, char* buf, size_t size) {
    Appender out(buf, size);
    out.add("持駒：");
    bool any = false;
    // The order table ends with 0xff. Codes that are undefined, cannot be held or have a count of
    // zero or less are passed over, and a count is written from two pieces on. If nothing was
    // written, なし follows the heading.
    for (const uint8_t* c = hand_print_order; *c != 0xff; ++c) {
        const uint32_t a = piece_attr(*c);
        if (!(a & B_PA_DEFINED) || !(a & B_PA_HAND) || hand[*c] <= 0) continue;
        any = true;
        out.add(text_of(*c));
        if (hand[*c] > 1) out.printf_add("%d", hand[*c]);
    }
    if (!any) out.add("なし");
}

// Splits a text longer than the first column at its first double-byte character
// from CUT_AFTER on; the continuation gets six blanks in front.
void split_hand(char* text, char* continuation, size_t size) {
    continuation[0] = '\0';
    if (std::strlen(text) <= PAIR_COLUMN) return;
    for (char* p = text; *p != '\0';) {
        // The walk goes character by character, since a second byte may look like a lead byte. A
        // lead byte right before the terminator counts as a single byte, so that the step of two
        // cannot jump past the end.
        const bool wide = is_dbcs_lead(static_cast<unsigned char>(*p)) && p[1] != '\0';
        if (wide && p - text >= CUT_AFTER) {
            // The rest is copied out before the text is cut at p. If no double-byte character
            // starts at byte 34 or later, the text stays whole and the continuation empty.
            std::snprintf(continuation, size, "      %s", p);
            *p = '\0';
            return;
        }
        p += wide ? 2 : 1;
    }
}

int pad_to_column(const char* text) {
    // At least one blank is kept, so an overlong first hand still stands apart from the second. A
    // text of 35 bytes gets 4 blanks, one of 39 or more gets 1, and an empty continuation gets all
    // 39.
    const int n = PAIR_COLUMN - static_cast<int>(std::strlen(text));
    return n < 1 ? 1 : n;
}

void add_square_pattern(Appender& out, uint8_t v) {
    // Values below BOARD_SIZE are squares. Above the two bases come wildcards: GM_FILE_BASE + 7
    // gives "7*", a whole file, and GM_RANK_BASE + 3 gives "*3", a whole rank. Any other value
    // adds nothing.
    if (v < BOARD_SIZE) out.printf_add("%d", square_number(v));
    else if (v > GM_FILE_BASE && v <= GM_FILE_BASE + 9) out.printf_add("%d*", v - GM_FILE_BASE);
    else if (v > GM_RANK_BASE && v <= GM_RANK_BASE + 9) out.printf_add("*%d", v - GM_RANK_BASE);
}

void pattern_text(const MOVE& m, char* buf, size_t size) {
    Appender out(buf, size);
    // A pattern with no field and no flag set puts no condition on its ply and is shown as "--".
    if (m.to == NOP && m.via == NOP && m.from == NOP && m.pc == NO_PIECE && m.flag == 0) {
        out.add("--");
        return;
    }
    // The parts follow in a fixed order: intermediate square, target, side, piece, manner of
    // moving, origin. For the intermediate square and the target, the "same" flag is tested first
    // and hides a square that is set as well.
    if (m.flag & GM_VIA_SAME) {
        out.add("同-");
    } else if (m.flag & GM_ANY_VIA) {
        out.add("**-");
    } else if (m.via != NOP) {
        add_square_pattern(out, m.via);
        out.add("-");
    }
    if (m.flag & GM_SAME) out.add("同");
    else if (m.to != NOP) add_square_pattern(out, m.to);
    if (m.flag & GM_OTHER_SIDE) out.add("v");
    if (m.pc == NO_PIECE) {
        if (m.flag & GM_OTHER_SIDE) out.add("○");
    } else {
        const uint32_t a = piece_attr(m.pc);
        if ((a & B_PA_ROYAL) && (a & B_PA_DOLLAR)) out.add("$");
        out.add(text_of(m.pc));
    }
    // A drop has no origin and no choice of promotion, so the text ends here.
    if (m.flag & GM_DROP) {
        out.add("打");
        return;
    }
    if (m.flag & GM_STAY) out.add("居");
    if (m.flag & GM_PROMOTE) out.add("成");
    else if (m.flag & GM_NO_PROMOTE) out.add("生");
    if (m.flag & GM_TURN) out.add("転");
    if (m.from != NOP) {
        out.add("<");
        add_square_pattern(out, m.from);
    } else if (m.flag & GM_ANY_ORIGIN) {
        out.add("<**");
    }
}

const char* board_square_text(const PHASE* php, int sq) {
    const uint8_t b = php->board[sq];
    // The imitator is not stored in the board array but in imitator_pos, so it is drawn when that
    // square is empty. Board bytes index pc_text with their side bits, and a missing text becomes
    // three blanks to keep the columns aligned.
    const char* t = b == 0 && sq == php->imitator_pos ? pc_text[imitator_pc] : pc_text[b];
    return t != nullptr ? t : "   ";
}

void print_board_row(FILE* out, const PHASE* php, int rank) {
    static const char* const numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::fputs("|", out);
    for (int file = 9; file >= 1; --file) std::fputs(board_square_text(php, square_index(file, rank)), out);
    std::fprintf(out, "|%s", numerals[rank - 1]);
}

}  // namespace

void emit_message(const char* text, int clear, int mode, int copy) {
    // Modes other than 0 are those that can write the statistics line ahead of the text. A message
    // formatted in print_work may therefore be passed with mode 0 alone; for the others the caller
    // needs a buffer of its own.
    if (mode != 0 && text == print_work) assertion_failed("print", __LINE__, "timeq == NIL || msg != work");
    if (clear == 1 && mode == 0) {
        erase_eos_win32(console_out);
        std::fputs(text, stdout);
    } else if (mode == 1 || mode == 9) {
        print_stats_line(stdout, -1);
        std::printf("\n\n%s", text);
    } else {
        std::fputs(text, stdout);
    }
    // The copy is dropped when no output file is open or brief output is set. Mode 9 with copy 1
    // writes the text to the file without the statistics line.
    if (copy == 1 && output_file != nullptr && !brief_output) {
        if (mode == 1) {
            print_stats_line(output_file, -1);
            std::fprintf(output_file, "\n\n%s", text);
        } else {
            std::fputs(text, output_file);
        }
    }
}

void print_header(FILE* out, int resume) {
    const bool to_file = out != nullptr && out == output_file;
    if (to_file && !brief_output) {
        const time_t now = std::time(nullptr);
        // ctime_r needs at least 26 bytes and ends its text with a newline, which together with
        // the one in the format leaves a blank line. The fallback text is a bare newline to keep
        // that layout.
        char date[32];
        if (ctime_r(&now, date) == nullptr) std::snprintf(date, sizeof date, "\n");
        std::fprintf(out, "%s %s - %s\n", PROGRAM_NAME, VERSION_TEXT, date);
    }
    if (is_console(out) && console_notice_count > 0 && !brief_output) std::fputs("\n", out);
    if (resume) std::fprintf(out, "再開（%s）\n\n", save_file_name);
    // The summary is written as part of the condition, so brief file output loses just the blank
    // line after it, not the options.
    if (print_option_summary(out) > 0 && !(to_file && brief_output)) std::fputs("\n", out);
    if (problem_title[0] != '\0') std::fprintf(out, "%s\n\n", problem_title);
    print_rule_line(out);
    // The root of the search stack is used once it exists; before that, the position is still in
    // work_phase.
    const PHASE* root = phase_stack != nullptr && phase_stack[0] != nullptr ? phase_stack[0] : &work_phase;
    print_board(root, out);
    if (given_moves_count != 0) print_given_moves(out, 0);
}

int print_option_summary(FILE* out) {
    int lines = format_l_option(out);
    char buf[LINE_SIZE];
    char a[COUNT_TEXT_SIZE], b[COUNT_TEXT_SIZE];

    // 0xff records that the table was asked for, the SO_ bit that it is in use. If both hold for
    // either table, the full form with sizes is printed; otherwise a requested table appears as
    // "HE-" or "YE-".
    const bool he_on = mhe_requested == 0xff && (search_opts & SO_MHE);
    const bool ye_on = mye_requested == 0xff && (search_opts & SO_MYE);
    if (he_on || ye_on || (search_opts & (SO_HAS | SO_YAS))) {
        char echo[M_ECHO_SIZE] = "";
        format_m_option_echo(echo);
        // The echo puts a comma before each item because it is made for appending, so the first
        // one is skipped: ",HAS,YAS" prints as "/MHAS,YAS".
        std::fprintf(out, "/M%s\n", echo[0] == ',' ? echo + 1 : echo);
        ++lines;
    } else {
        ItemLine line(buf, sizeof buf, "/M");
        if (mhe_requested == 0xff) line.item("HE-");
        if (mye_requested == 0xff) line.item("YE-");
        if (line.items > 0) {
            std::fprintf(out, "%s\n", buf);
            ++lines;
        }
    }

    {
        ItemLine line(buf, sizeof buf, "/E");
        add_cook_items(line);
        if (search_opts & SO_WFS) line.item("WFS");
        if (line.items > 0) {
            std::fprintf(out, "%s\n", buf);
            ++lines;
        }
    }

    // Sizes are rounded up to whole units, so one byte more than 1 MB shows as 2 MB and 1.5 GB as
    // 2 GB. The two results need separate buffers since one fprintf call uses both.
    const uint64_t limit_mb = (memory_limit + 0xfffff) >> 20;
    if (memory_reserve_unit == 'G') {
        std::fprintf(out, "/ESM=%sGB (%sMB)\n", format_count(a, (uint64_t{memory_reserve} + (1u << 30) - 1) >> 30),
                     format_count(b, limit_mb));
        ++lines;
    } else if (memory_reserve_unit == 'M') {
        std::fprintf(out, "/ESM=%sMB (%sMB)\n", format_count(a, (uint64_t{memory_reserve} + 0xfffff) >> 20),
                     format_count(b, limit_mb));
        ++lines;
    }

    if (hint_flags != 0) lines += format_h_options(out);

    // The condition covers exactly the cases that add an item below, so the line cannot come out
    // empty. A repetition_limit_given of -1 means that no limit was given; under the devil family
    // 0x7fffffff prints as "L*".
    if ((search_opts & SO_XA) || repetition_limit_given != -1 || xo_enabled == 0xff || probe_depth_limit != 0 ||
        xs_enabled == 0xff) {
        ItemLine line(buf, sizeof buf, "/X");
        char item[32];
        if (search_opts & SO_XA) line.item("A");
        if (repetition_limit_given != -1) {
            if (!(stip_flags & STIP_DEVIL_FAMILY)) std::snprintf(item, sizeof item, "L%d", repetition_limit);
            else if (repetition_limit_given == 0x7fffffff) std::snprintf(item, sizeof item, "L*");
            else std::snprintf(item, sizeof item, "L%d", devil_repeat_limit);
            line.item(item);
        }
        if (xo_enabled == 0xff) line.item("O");
        if (probe_depth_limit != 0) {
            std::snprintf(item, sizeof item, "P%d", probe_depth_limit);
            line.item(item);
        }
        if (xs_enabled == 0xff) line.item("S");
        std::fprintf(out, "%s\n", buf);
        ++lines;
    }
    return lines;
}

void format_m_option_echo(char* text) {
    // Writing continues behind what text already holds, so the caller must pass a terminated
    // string, at least an empty one.
    Appender out = Appender::after(text, M_ECHO_SIZE);
    char a[COUNT_TEXT_SIZE], b[COUNT_TEXT_SIZE], c[COUNT_TEXT_SIZE];
    auto table = [&](const char* key, int entries, int buckets) {
        const uint64_t n = entries < 0 ? 0 : static_cast<uint64_t>(entries);
        // The size counts 20 bytes per entry, rounded up: 1,000,000 entries are 20,000,000 bytes
        // or about 19.07 MB and show as 20MB. A negative count is shown as 0.
        out.printf_add(",%s=%s(%sMB)/%s", key, format_count(a, n), format_count(b, (n * 20 + 0xfffff) >> 20),
                       count_text(c, buckets));
    };
    if (mhe_requested == 0xff) table("HE", mhe_entry_count, mhe_bucket_count);
    if (mye_requested == 0xff) table("YE", mye_entry_count, mye_bucket_count);
    if (search_opts & SO_HAS) out.add(",HAS");
    if (search_opts & SO_YAS) out.add(",YAS");
}

void print_rule_line(FILE* out) {
    char title[512];
    format_rule_title(title, sizeof title);
    char a[COUNT_TEXT_SIZE], b[COUNT_TEXT_SIZE];
    const int n = move_limit;
    // The move count has four forms. With a limit of 8, the series form prints "7+1手". With 2
    // retro moves and a limit of 7, the form for retro_word_used prints "-2+5手"; the last one
    // splits the title at ／ and gives "A 2手／B 5手", so there the title must contain that mark.
    if (!(stip_flags & STIP_RETRO)) {
        if (stip_flags & STIP_SERIES_PLUS1) std::fprintf(out, "%s %s+1手", title, count_text(a, n - 1));
        else std::fprintf(out, "%s %s手", title, count_text(a, n));
    } else if (retro_word_used == 0xff) {
        std::fprintf(out, "%s -%s+%s手", title, count_text(a, retro_moves), count_text(b, n - retro_moves));
    } else {
        const char* s = find_text(title, "／");
        if (s == nullptr) assertion_failed("print", __LINE__, "s != NULL");
        std::fprintf(out, "%.*s %s手%s %s手", static_cast<int>(s - title), title, count_text(a, retro_moves), s,
                     count_text(b, n - retro_moves));
    }
    if (seq_last_moves != 0) {
        // Without a given start, the range begins at 1 or 2 to match the parity of its end: 7
        // gives 1-7 and 8 gives 2-8.
        const int first = seq_first_moves != 0 ? seq_first_moves : (seq_last_moves & 1) ? 1 : 2;
        std::fprintf(out, "（順次検索：%s-%s）", count_text(a, first), count_text(b, seq_last_moves));
    }
    std::fputs("\n", out);
    print_fairy_piece_list(out);
    std::fputs("\n", out);
}

void print_fairy_piece_list(FILE* out) {
    for (int n = 1; n <= 9; ++n)
        if (piece_attr(PC_F1 + n - 1) & B_PA_DEFINED) print_fairy_line(out, n);
    const struct {
        uint8_t code;
        int count;
    } objects[] = {{PC_PD, pyramid_count}, {PC_RK, rock_count}, {PC_PT, pit_count}};
    for (const auto& o : objects) {
        if (o.count <= 0 || piece_info[o.code] == nullptr) continue;
        const char* name = PIECE(o.code).name;
        std::fprintf(out, "%s: %s [%d]\n", face_of(o.code), name != nullptr ? name : "", o.count);
    }
}

void print_board(const PHASE* php, FILE* out) {
    // A null f selects the single-board layout throughout, including the call to print_hand. The
    // yo hand is printed above the board and the hi hand below it.
    const PHASE* f = board_pair_mode == 0xff ? &solution_phase : nullptr;
    static const char frame[] = "+---------------------------+";
    print_hand(out, php->yo_hand, f != nullptr ? f->yo_hand : nullptr, 0);
    std::fputs("  ９ ８ ７ ６ ５ ４ ３ ２ １", out);
    if (f != nullptr) std::fputs("             ９ ８ ７ ６ ５ ４ ３ ２ １", out);
    std::fputs("\n", out);
    std::fputs(frame, out);
    if (f != nullptr) std::fprintf(out, "          %s", frame);
    std::fputs("\n", out);
    for (int rank = 1; rank <= 9; ++rank) {
        print_board_row(out, php, rank);
        if (f != nullptr) {
            std::fputs("        ", out);
            print_board_row(out, f, rank);
        }
        std::fputs("\n", out);
    }
    std::fputs(frame, out);
    if (f != nullptr) std::fprintf(out, "          %s", frame);
    std::fputs("\n", out);
    print_hand(out, php->hi_hand, f != nullptr ? f->hi_hand : nullptr, 0xff);
}

void print_hand(FILE* out, const int16_t* hand, const int16_t* other, uint8_t attacker) {
    char first[LINE_SIZE];
    hand_text(hand, first, sizeof first);
    if (other == nullptr) {
        std::fputs(first, out);
    } else {
        char second[LINE_SIZE], first_rest[LINE_SIZE], second_rest[LINE_SIZE];
        hand_text(other, second, sizeof second);
        split_hand(first, first_rest, sizeof first_rest);
        split_hand(second, second_rest, sizeof second_rest);
        std::fprintf(out, "%s%*c%s", first, pad_to_column(first), ' ', second);
        // The second line is needed as soon as either hand was split. If the first was not, its
        // empty continuation is padded over the full column, so the other one stays under its own
        // hand.
        if (first_rest[0] != '\0' || second_rest[0] != '\0')
            std::fprintf(out, "\n%s%*c%s", first_rest, pad_to_column(first_rest), ' ', second_rest);
    }
    // Leftovers of longer console output are erased before the newline, while the cursor is still
    // on this line.
    if (is_console(out)) erase_eof_win32(console_out);
    std::fputs(attacker ? "\n\n" : "\n", out);
}

void print_given_moves(FILE* out, int form) {
    if (form == 0) {
        std::fputs("指定手順：", out);
        if (given_moves_count > 8) std::fputs("\n", out);
    } else {
        std::fputs("/EMOVES=", out);
    }
    char text[NOTATION_SIZE];
    for (int i = 1; i <= given_moves_count; ++i) {
        // Eight patterns go on a line, so breaks come before the 9th, the 17th and so on.
        // given_moves is used from index 1. In the file form a new line starts with "+=" to
        // continue the list instead of starting another.
        if (i > 1 && (i - 1) % 8 == 0) {
            std::fputs("\n", out);
            if (form == 1) std::fputs("/EMOVES+=", out);
        }
        pattern_text(given_moves[i], text, sizeof text);
        std::fprintf(out, "%s ", text);
    }
    std::fputs("\n", out);
    if (form == 0) std::fputs("\n", out);
}
