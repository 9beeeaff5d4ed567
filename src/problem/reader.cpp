// Problem-text reader: option lines, title, rule text, pieces, end marks and
// the input-error display.
#include "problem/reader.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "host/files.h"
#include "problem/fairy_definitions.h"
#include "problem/input_errors.h"
#include "problem/move_tables.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "problem/rule_line.h"

// Reads one problem from a stream into work_phase, line by line, until an end mark. Lines starting
// with '/' go to the option parsers; the others go to read_text_line, which takes title and rule
// while the board is still the template, then pieces. '+' and ',' move Reader::section on, and the
// section decides whose board or hand the next piece joins. The defender's hand starts as the
// template's stock, from which placed pieces are taken. MOVES= lines are just remembered by file
// position; replay_moves_lines handles them later on the same open stream.
PHASE work_phase;
char problem_title[PROBLEM_TITLE_SIZE];
// 0xff once a '+' has opened the defender's hand; until then that hand is what remains of the set.
uint8_t yo_hand_written = 0;
uint8_t neutral_piece_seen = 0;

namespace {

constexpr int SCAN_LIMIT = 512;          // pieces are read up to this offset of a line
constexpr int HAND_COUNT_MAX = 999;      // pieces of one kind in a hand
// Fits uint16_t even after the +1 of a series problem.
constexpr int MOVE_COUNT_MAX = 60000;
constexpr int RETRO_COUNT_MAX = 10000;

// The first MOVES= option line of the problem, replayed after the validation.
FILE* moves_stream = nullptr;
// Offset of the start of that line, where replay_moves_lines seeks to.
long moves_position = -1;

// Reader state of one problem.
struct Reader {
    int section = 1;         // 1 attacker board, 2 attacker hand, 3 defender board, 4 defender hand
    bool rule_read = false;  // the rule text has been looked for
};

// 0x81 0x40 is the full-width space in Shift-JIS. The second byte is read after the first has
// matched, so the end of the line is not overrun.
bool is_wide_space(const char* p) {
    return static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x40;
}

// Cuts the line end (LF, CR LF or a lone CR) off line.
void cut_line_end(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

// Serves as the test for "nothing on the board yet": a piece or square object put there makes it
// false.
bool board_is_template() { return std::memcmp(work_phase.board, phase_template.board, BOARD_SIZE) == 0; }

// An unsigned decimal number at p (0 when there is none), saturating above limit.
long long read_count(char*& p, long long limit) {
    // The cap of limit + 1 leaves callers a value they can recognise as too large.
    long long v = read_decimal(p, limit + 1);
    return v < 0 ? 0 : v;
}

int refuse(const char* message, const char* position = nullptr) {
    report_input_error(message, position);
    return -1;
}

// ---- option lines ----

int read_option_line(char* slash, FILE* in, long position) {
    char* p = slash + 1;
    uint8_t sticky = 0;
    if (*p == '/') {
        sticky = 0xff;
        ++p;
    }
    char typed[INPUT_LINE_SIZE];
    // Copied before the upper-casing. Both texts start at the option letter, so value and
    // typed_value stand at the same place in each.
    std::snprintf(typed, sizeof typed, "%s", p);
    upcase_outside_quotes(p);
    const char letter = *p;
    if (letter == '\0') return 0;
    const char* value = p + 1;
    const char* typed_value = typed + 1;

    switch (letter) {
        case 'B':
            parse_b_option(value, sticky);
            break;
        case 'E':
            if (find_text(p, "MOVES=") != nullptr || find_text(p, "MOVES+=") != nullptr) {
                // The first such line marks where the replay starts; the replay finds later ones
                // by reading on.
                if (moves_stream == nullptr) {
                    moves_stream = in;
                    moves_position = position;
                }
                break;
            }
            // Points into the local buffer typed, so it is reset on both ways out.
            e_option_text = typed_value;
            if (parse_e_option(value, sticky) != 0) {
                e_option_text = nullptr;
                return -1;
            }
            e_option_text = nullptr;
            // Definitions can change the template, for example its yo_hand stock, so the working
            // position is taken afresh. This also clears pieces already read, so /E lines belong
            // before them.
            work_phase = phase_template;
            break;
        case 'H':
            parse_h_option(value, sticky);
            break;
        case 'L':
            parse_l_option(value, sticky);
            break;
        case 'M':
            parse_m_option(value);
            break;
        case 'O': {
            // A name as long as the buffer is refused too, since the terminator needs a byte.
            if (std::strlen(typed_value) >= sizeof output_file_name) {
                std::fprintf(stderr, "%s: 出力ファイル %s オープンエラー...\n\n", PROGRAM_NAME, typed_value);
                return -1;
            }
            std::strcpy(output_file_name, typed_value);
            if (sticky) std::strcpy(output_file_name_default, typed_value);
            if (output_file != nullptr) std::fclose(output_file);
            output_file = open_appending(output_file_name, &output_file_made);
            if (output_file == nullptr) {
                std::fprintf(stderr, "%s: 出力ファイル %s オープンエラー...\n\n", PROGRAM_NAME, output_file_name);
                return -1;
            }
            break;
        }
        case 'P':
            pause_at_exit = 0xff;
            if (sticky) pause_at_exit_default = 0xff;
            break;
        case 'T':
            parse_t_option(value);
            break;
        case 'X':
            if (parse_x_option(value, sticky) != 0) return -1;
            break;
        default:
            break;  // I, R and the rest are passed over
    }
    return 0;
}

// ---- pieces ----

// Codes a hand can never hold.
bool never_held(uint8_t pc) {
    // A code without a record has attr 0 and so counts as never held. imitator_pc is 0xff while no
    // Imitator is bound.
    return !(piece_attr(pc) & B_PA_HAND) || pc == PC_EMPTY || pc == PC_PD || pc == PC_RK || pc == PC_PT ||
           pc == imitator_pc;
}

// The count has no floor here: with 18 in the set, a 19th piece placed leaves -1.
void take_from_set(int code) {
    if (code >= 0 && code < HAND_SIZE) --work_phase.yo_hand[code];
}

// A square and a piece name at p in section 1 or 3.
int read_board_entry(Reader& r, char*& p) {
    char* start = p;
    if (!is_square_digit(p[0]) || !is_square_digit(p[1])) return refuse("駒位置指定エラー", start);
    const int sq = parse_square(p);
    if (sq < 0 || sq >= BOARD_SIZE) return refuse("駒位置指定エラー", start);
    // This also refuses a square already taken by a square object.
    if (work_phase.board[sq] != 0) return refuse("駒位置重複", start);
    char* name = p;
    const char* cursor = name;
    const uint8_t pc = parse_piece_name(cursor);
    // Code 0 names the empty square, which is no piece to place.
    if (pc == NO_PIECE || pc == PC_EMPTY) return refuse("盤駒エラー（駒字／面）", name);
    const uint32_t attr = piece_attr(pc);
    const uint8_t side = r.section == 1 ? BB_HI : BB_YO;
    const bool neutral = attr & B_PA_NEUTRAL;
    // A neutral piece gets the same bits whichever section it is written in.
    const uint8_t bits = neutral ? BB_NEUTRAL : side;
    // Royal is tested first, so a piece that is royal and also a chameleon is placed as a king.
    // The section chooses the king position, even for a neutral piece. PC_OU is not taken from the
    // set; other royal pieces are.
    if (attr & B_PA_ROYAL) {
        if (r.section == 1) work_phase.hi_ou_pos = static_cast<uint8_t>(sq);
        else work_phase.yo_ou_pos = static_cast<uint8_t>(sq);
        work_phase.board[sq] = pc | bits;
        if (neutral) neutral_piece_seen = 0xff;
        if (pc != PC_OU) take_from_set(base_code(pc));
    } else if (attr & B_PA_CHAMELEON) {
        // The chameleon's forms share one stock, kept under chameleon_pc.
        take_from_set(chameleon_pc);
        work_phase.board[sq] = pc | side;
    } else if (attr & B_PA_IMITATOR) {
        // The Imitator is stored as a position; its board square stays 0.
        if (work_phase.imitator_pos != NOP) return refuse("複数Imitatorエラー", name);
        work_phase.imitator_pos = static_cast<uint8_t>(sq);
    } else if (pc == PC_PD || pc == PC_RK || pc == PC_PT) {
        work_phase.board[sq] = pc;
        // Recorded beside the board as well, because place_square_objects works from this array.
        square_objects[sq] = pc;
        if (pc == PC_PD) ++pyramid_count;
        else if (pc == PC_RK) ++rock_count;
        else ++pit_count;
    } else {
        // A promoted piece comes out of the stock of its base piece, which is the one the hands
        // count.
        take_from_set(base_code(pc));
        work_phase.board[sq] = pc | bits;
        if (neutral) neutral_piece_seen = 0xff;
    }
    p += cursor - name;
    return 0;
}

// A piece name and an optional count at p in section 2 or 4.
int read_hand_entry(Reader& r, char*& p) {
    char* start = p;
    const char* cursor = p;
    const uint8_t pc = parse_piece_name(cursor);
    if (pc == NO_PIECE) return refuse("持駒エラー（駒字／面）", start);
    if (never_held(pc)) return refuse("持駒エラー（持駒属性なし）", start);
    if (pc >= PC_TO) return refuse("持駒エラー（成駒）", start);
    p += cursor - start;
    // A name without a number means one piece; "0" is accepted and adds none.
    long long count = is_digit(*p) ? read_count(p, HAND_COUNT_MAX) : 1;
    if (count > HAND_COUNT_MAX) return refuse("持駒エラー（枚数過大）", start);
    if (r.section == 2) {
        // The attacker's entries add up and come out of the defender's stock: with 18 in the set,
        // entries of 2 and 1 give 3 and leave 15.
        if (work_phase.hi_hand[pc] + count > HAND_COUNT_MAX) return refuse("持駒エラー（枚数過大）", start);
        work_phase.hi_hand[pc] = static_cast<int16_t>(work_phase.hi_hand[pc] + count);
        work_phase.yo_hand[pc] = static_cast<int16_t>(work_phase.yo_hand[pc] - count);
    } else {
        // Here the count replaces what stood, so a second entry for the same piece overrides the
        // first.
        work_phase.yo_hand[pc] = static_cast<int16_t>(count);
    }
    if (piece_attr(pc) & B_PA_NEUTRAL) neutral_piece_seen = 0xff;
    return 0;
}

void empty_yo_hand() {
    for (int pc = 1; pc < HAND_SIZE; ++pc) work_phase.yo_hand[pc] = 0;
}

// '+' at p.
int read_plus(Reader& r, char*& p) {
    // In sections 2 and 4 the '+' is just skipped. For the defender, '*' keeps the rest of the
    // set, while '0', a blank, '.' or a piece name empties the hand first.
    char* q = p + 1;
    if (r.section == 1) {
        r.section = 2;
    } else if (r.section == 3) {
        r.section = 4;
        yo_hand_written = 0xff;
        if (*q == '*') {
            ++q;
        } else if (*q == '0') {
            empty_yo_hand();
            ++q;
        } else if (*q == '\0' || *q == ' ' || *q == '\t' || *q == '.' || is_wide_space(q)) {
            empty_yo_hand();  // the line end counts as a blank
        } else {
            // The name is merely looked at: p stops in front of it and read_hand_entry reads it
            // next. The hand is emptied after the name has proved valid.
            const char* cursor = q;
            const uint8_t pc = parse_piece_name(cursor);
            if (pc == NO_PIECE) return refuse("持駒エラー（駒字／面）", q);
            if (never_held(pc)) return refuse("持駒エラー（指定不可）", q);
            empty_yo_hand();
        }
    }
    p = q;
    return 0;
}

// The count after '#'.
int read_count_mark(char* p) {
    char* q = p + 1;
    // The form is "#-r+f": "#-2+3" gives retro_moves 2 and move_limit 5. Testing f against
    // MOVE_COUNT_MAX - r keeps the sum within the limit.
    if (stip_flags & STIP_RETRO) {
        if (*q != '-') return refuse("逆算指定手数異常");
        ++q;
        if (*q == '-') return refuse("逆算指定手数異常");
        const long long r = read_count(q, RETRO_COUNT_MAX);
        if (r > RETRO_COUNT_MAX) return refuse("逆算手数大き過ぎ");
        if (*q != '+') return refuse("逆算指定手数異常");
        ++q;
        if (*q == '-') return refuse("逆算指定手数異常");
        const long long f = read_count(q, MOVE_COUNT_MAX);
        if (f > MOVE_COUNT_MAX - r) return refuse("詰手数大き過ぎ");
        retro_moves = static_cast<uint16_t>(r);
        move_limit = static_cast<uint16_t>(r + f);
        return 0;
    }
    // A second '#' asks for a sequential search: "##3-7" gives 3 to 7 and "##7" gives 0 to 7. A
    // single '#' sets seq_last_moves to 0.
    const bool sequential = *q == '#';
    if (sequential) ++q;
    if (*q == '-') return refuse("詰手数指定エラー");  // no sign belongs here
    const long long n = read_count(q, MOVE_COUNT_MAX);
    if (n > MOVE_COUNT_MAX) return refuse("詰手数大き過ぎ");
    if (!sequential) {
        move_limit = static_cast<uint16_t>(n);
        seq_last_moves = 0;
    } else if (*q == '-') {
        ++q;
        if (*q == '-') return refuse("詰手数指定エラー");
        const long long m = read_count(q, MOVE_COUNT_MAX);
        if (m > MOVE_COUNT_MAX) return refuse("詰手数大き過ぎ");
        // The range has to grow, so "##5-5" is refused.
        if (m <= n) return refuse("順次検索指定エラー");
        seq_first_moves = static_cast<uint16_t>(n);
        seq_last_moves = move_limit = static_cast<uint16_t>(m);
    } else {
        seq_first_moves = 0;
        seq_last_moves = move_limit = static_cast<uint16_t>(n);
    }
    // q stands behind the number, where "+1" is required. "##3-5+1" becomes 4 to 6 with move_limit
    // 6. Zero values stay 0, so "#5+1" raises move_limit alone.
    if (stip_flags & STIP_SERIES_PLUS1) {
        if (q[0] != '+' || q[1] != '1') return refuse("連続系で「+1」指定なし");
        ++move_limit;
        if (seq_last_moves >= 1) ++seq_last_moves;
        if (seq_first_moves >= 1) ++seq_first_moves;
    }
    return 0;
}

// What follows either end mark.
int finish_problem() {
    // An Imitator that was bound but not placed is switched off.
    if (imitator_pc != 0xff && work_phase.imitator_pos == NOP) imitator_pc = 0xff;
    // Without a stipulation word the problem would be taken for a helpmate.
    if (stip_flags == 0) return refuse("詰条件未指定");
    if ((stip_flags & STIP_HELPREP_FAMILY) && (move_limit & 1)) return refuse("協力千日手奇数手数");
    return 0;
}

// One problem-text line: 0 to read on, 1 after the end mark, -1 after an error.
int read_text_line(Reader& r) {
    // Repeated for each text line, because option lines may have added definitions since the last
    // one and the piece names below depend on them.
    if (complete_promoted_fairies() < 0 || relink_chameleons() < 0) return -1;
    build_reverse_leaps();

    char* p = input_line;
    if (board_is_template()) {
        // The title is taken before the upper-casing and so keeps its case.
        p = skip_blanks(parse_title(p));
        if (*p == '\0') return 0;
    }
    upcase_outside_quotes(p);
    if (board_is_template()) {
        // Only the first line after the title holds the rule text: a later line of
        // pieces would read as one ("#3" is a stipulation word).
        if (!r.rule_read) {
            r.rule_read = true;
            char* after = parse_rule(p);
            if (after == nullptr) return -1;
            p = skip_blanks(after);
            if (*p == '\0') return 0;
        }
        // Placed before the pieces are read, so that a piece written on such a square is refused
        // as a duplicate.
        place_square_objects(&work_phase);
    }

    while (*p != '\0' && p - input_line < SCAN_LIMIT) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\\' || c == '\n' || c == '\r') {
            ++p;
        } else if (is_wide_space(p)) {
            // Both bytes go at once; the second alone would be read as '@'.
            p += 2;
        } else if (c == '+') {
            if (read_plus(r, p) != 0) return -1;
        } else if (c == ',') {
            // Accepted in any section, so the attacker's hand can be left out.
            r.section = 3;
            ++p;
        } else if (c == '#') {
            // The end mark stops the reading; the rest of the line is ignored.
            return read_count_mark(p) != 0 ? -1 : 1;
        } else if (c == '.') {
            // '.' carries no count, so move_limit has to be set by then.
            return move_limit == 0 ? refuse("詰手数未指定") : 1;
        } else if (r.section == 1 || r.section == 3) {
            if (read_board_entry(r, p) != 0) return -1;
        } else {
            if (read_hand_entry(r, p) != 0) return -1;
        }
    }
    return 0;
}

}  // namespace

int read_problem_text(FILE* in) {
    // Resets the reader's own state. stip_flags and move_limit are not reset here and keep what
    // they held before.
    work_phase = phase_template;
    yo_hand_written = 0;
    neutral_piece_seen = 0;
    moves_stream = nullptr;
    moves_position = -1;
    Reader reader;

    for (;;) {
        // Taken before the line is read, so that it marks the line's start.
        const long position = std::ftell(in);
        // fgets splits a line longer than the buffer, and the rest comes back as a line of its
        // own.
        if (std::fgets(input_line, sizeof input_line, in) == nullptr) break;
        cut_line_end(input_line);
        char* first = skip_blanks(input_line);
        if (*first == '\0' || *first == ';') continue;
        if (*first == '/') {
            if (read_option_line(first, in, position) != 0) return -1;
            continue;
        }
        const int result = read_text_line(reader);
        if (result < 0) return -1;
        if (result > 0) return finish_problem();
    }
    // In batch mode the end of the input ends the run with code 0; otherwise a missing end mark is
    // an error.
    if (batch_mode) exit_program(0);
    return refuse("入力データ未完了（末尾に「.」と「#手数」のどちらもない）");
}

// Has to follow read_problem_text while the stream is still open. Without a remembered line, or
// when the stream cannot seek, it returns 0.
int replay_moves_lines() {
    if (moves_stream == nullptr) return 0;
    FILE* in = moves_stream;
    const long back = std::ftell(in);
    if (back < 0 || std::fseek(in, moves_position, SEEK_SET) != 0) return 0;
    int result = 0;
    char line[INPUT_LINE_SIZE];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        cut_line_end(line);
        char* p = skip_blanks(line);
        // Comments between the option lines do not end them; the problem text does.
        if (*p == '\0' || *p == ';') continue;
        if (*p != '/') break;
        ++p;
        if (*p == '/') ++p;
        char typed[INPUT_LINE_SIZE];
        std::snprintf(typed, sizeof typed, "%s", p);
        upcase_outside_quotes(p);
        // p + 1 skips the E, so both texts start at MOVES. Other options took effect on the first
        // reading and are passed over.
        if (std::strncmp(p, "EMOVES=", 7) == 0 || std::strncmp(p, "EMOVES+=", 8) == 0) {
            if (parse_moves_option(p + 1, typed + 1) != 0) {
                result = -1;
                break;
            }
        }
    }
    // Reached after an error too, so reading can go on from where it stood.
    std::fseek(in, back, SEEK_SET);
    return result;
}

char* parse_title(char* p) {
    p = skip_blanks(p);
    static const struct {
        const char* open;
        const char* close;
    } kinds[] = {{"\x07\x07", "\x07\x07"}, {"\"", "\""}, {"「", "」"}, {"『", "』"}};
    // The opening mark that fits decides the closing one. Without a closing mark the title runs to
    // the next blank, so "Dawn with an opening quote alone still gives Dawn.
    for (const auto& k : kinds) {
        const size_t open_length = std::strlen(k.open);
        if (std::strncmp(p, k.open, open_length) != 0) continue;
        char* body = p + open_length;
        char* close = find_text(body, k.close);
        char* end = close != nullptr ? close : skip_to_blank(body);
        copy_whole_chars(problem_title, sizeof problem_title, body, static_cast<size_t>(end - body));
        if (*skip_blanks(problem_title) == '\0') problem_title[0] = '\0';
        return close != nullptr ? close + std::strlen(k.close) : end;
    }
    // Without an opening mark problem_title keeps its old value.
    return p;
}

// Compares the whole byte, side bits included, so a bare code does not match the same code with a
// side.
void clear_board_code(PHASE* php, uint8_t code) {
    for (uint8_t& b : php->board)
        if (b == code) b = 0;
}
