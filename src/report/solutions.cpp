// Solution, remark and trace-line printing.
#include "report/verdict.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/program.h"
#include "core/text.h"
#include "host/console.h"
#include "moves/make_move.h"
#include "moves/keys.h"
#include "moves/placement.h"
#include "moves/replay.h"
#include "problem/notation.h"
#include "problem/pieces.h"
#include "problem/validation.h"
#include "report/header.h"
#include "report/mate_sequences.h"
#include "report/solutions.h"

// ---- solutions, remarks and trace lines ----

namespace {

// Widths here are counted in bytes of the text, as size() and strlen report them, not in
// characters.
constexpr int LINE_WIDTH = 72;
constexpr int MOVES_PER_LINE = 8;

// Appends a formatted text to a REMARK_TEXT_SIZE buffer, cutting what does not fit.
__attribute__((format(printf, 2, 3))) void append(char* text, const char* format, ...) {
    // The buffer must already hold a terminated string. Once the terminator sits in the last byte
    // there is no room for more text and the call does nothing.
    const size_t used = std::strlen(text);
    if (used + 1 >= static_cast<size_t>(REMARK_TEXT_SIZE)) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, static_cast<size_t>(REMARK_TEXT_SIZE) - used, format, args);
    va_end(args);
}

// An index outside the table or an empty entry gives "", so the result can go straight to a %s.
inline const char* face_of(int pc) {
    const char* t = pc >= 0 && pc < 256 ? pc_text[pc] : nullptr;
    return t ? t : "";
}

// A write error on a stream ends the run.
void check_stream(FILE* stream) {
    // The error mark of a stream stays set once a write has failed, so one check after a group of
    // writes covers them all.
    if (!std::ferror(stream)) return;
    std::fprintf(stderr, OUTPUT_WRITE_ERROR, PROGRAM_NAME);
    exit_program(2);
}

// Trace lines go into the output file when one is open, else onto the console.
void write_trace_text(const char* text) {
    if (output_file != nullptr) {
        std::fputs(text, output_file);
        // Flushing first pushes the buffered text out, so that a failing write shows up in the
        // check that follows.
        std::fflush(output_file);
        check_stream(output_file);
    } else {
        clear_line_win32(console_out);
        std::fputs(text, stdout);
    }
}

// The goal is shown as if it were one more ply: at depth 5 with a print width of 4 the line is
// indented by 1 * 2 columns and numbered 6.
void trace_goal_line(const PHASE* php, const char* label) {
    char text[128];
    const int k = php->depth % trace_print_width;
    // Indent 0 needs its own format, because %*c writes its space even when the width is 0.
    if (k == 0) std::snprintf(text, sizeof text, "%2d: *** %s ***\n", php->depth + 1, label);
    else std::snprintf(text, sizeof text, "%*c%2d: *** %s ***\n", k * 2, ' ', php->depth + 1, label);
    write_trace_text(text);
}

constexpr uint32_t STALEMATE_GOALS =
    STIP_HELPSTALE | STIP_HELPSELFSTALE | STIP_SER_STALE | STIP_SH_STALE | STIP_SS_STALE | STIP_SHS_STALE;

// The position of ply p rebuilt from ply p - 1 with mv, by the side that moved.
void replay_ply(int p, const MOVE& mv) {
    // Ply p - 1 must already hold its position, so a line has to be replayed upward from ply 1.
    PHASE* parent = phase_stack[p - 1];
    PHASE* child = phase_stack[p];
    const bool by_attacker = attacker_to_move(p - 1);
    if (by_attacker) apply_hi_move_board(parent, &mv, child);
    else apply_yo_move_board(parent, &mv, child);
    // Runs after the move is applied, since it works from both the parent and the child position.
    hash_child(by_attacker, parent, child);
}

// The line of a width-first solution from its final position at ply d back to
// the root, through the level nodes that find_child_by_key picks. The root
// position itself stays as it is.
void rebuild_level_line(int d, int mode) {
    // Gives ply d - 1 its position. With d = 1 there is nothing to take back, as the parent is the
    // root.
    if (d >= 2) take_back_move(phase_stack[d], phase_stack[d - 1]);
    // Works downward: the position of a ply selects its node, the node supplies the move, and
    // taking that move back gives the position one ply lower. For d = 3 this finds the node of ply
    // 2, takes its move back into ply 1, finds the node of ply 1 and stops.
    for (int ply = d - 1; ply >= 1; --ply) {
        const NODE* c = find_child_by_key(phase_stack[ply], mode);
        // Without a matching node the earlier plies keep what they held, and the marking of 同
        // below is skipped as well.
        if (c == nullptr) return;
        // Must come before the take-back, which reads the move from this position.
        phase_stack[ply]->move = c->move;
        if (ply >= 2) take_back_move(phase_stack[ply], phase_stack[ply - 1]);
    }
    // A line rebuilt through other level nodes (an alternative order of the
    // same moves) has its own 同.
    for (int ply = 1; ply <= d; ++ply)
        if (!(phase_stack[ply]->phase_flags & PF_RETRO)) mark_same_destination(phase_stack[ply - 1], &phase_stack[ply]->move);
}

// The position drawn beside the final one: the root, or for a retro problem
// that begins with retractions the position after the last of them.
const PHASE* diagram_position(int n) {
    // Reads ply 1, so n must be at least 1; format_solution_lines has returned before this for a
    // solution of 0 moves.
    if ((stip_flags & (STIP_HR | STIP_FHR | STIP_YSHR)) && (phase_stack[1]->phase_flags & PF_RETRO)) {
        for (int j = 1; j <= n; ++j) {
            // The test j == n comes first so that the ply after the end of the line is not read.
            // With retractions at plies 1 and 2 and a forward move at 3, the result is the
            // position of ply 2.
            const bool next_forward = j == n || !(phase_stack[j + 1]->phase_flags & PF_RETRO);
            if ((phase_stack[j]->phase_flags & PF_RETRO) && next_forward) return phase_stack[j];
        }
    }
    return phase_stack[0];
}

// The label depends on pass_count, which find_child_by_key and print_remarks raise, so it must be
// asked for before print_exhaustive_solution clears the count. A non-empty label brings its own
// newline.
const char* solution_label(int n) {
    if ((n < move_limit && seq_first_moves != 0xffff && pass_count == 0) || short_search_flag == 0xff) return "早詰\n";
    if (pass_count == 0) return "";
    // The longer label needs both a nonzero extra_cook_depth and a line longer than target_moves;
    // with a target of 7, a line of 9 moves gets it and one of 7 does not.
    if (stip_flags & (STIP_BEST_PLAY | STIP_DEVIL_FAMILY))
        return extra_cook_depth == 0 || n <= target_moves ? "余詰\n" : "長手数余詰\n";
    return (search_opts & SO_WFS) ? "途中分岐手順\n" : "";
}

// Moves and closing text of the solution, wrapped at 72 columns and 8 moves.
std::string solution_text(const PHASE* p) {
    // The moves are read from phase_stack[1] to phase_stack[n], so the line must have been rebuilt
    // or replayed there before; p itself supplies the length, the hand and the king squares.
    const int n = p->depth;
    const bool retro = (stip_flags & STIP_RETRO) != 0;
    // After a piece has been added the text ends in one space. A line break overwrites that space,
    // so wrapping changes no offsets and leaves no trailing blanks.
    std::string text;
    int column = 0, on_line = 0, retractions = 0;
    size_t last_move_at = 0;
    bool forward_seen = false;
    for (int j = 1; j <= n; ++j) {
        const PHASE* q = phase_stack[j];
        const bool retraction = (q->phase_flags & PF_RETRO) != 0;
        char notation[NOTATION_SIZE + 16] = "";
        const int got = retraction ? format_retro_move(q, notation) : format_move(q, notation);
        // The slash stands once, before the first forward move of a retro solution. It is part of
        // the move string, so it counts towards the width and wraps together with the move.
        std::string move = retro && !retraction && !forward_seen ? "／ " : "";
        // A result of 0 or more is taken as the length of the notation; a negative one falls back
        // on the terminated text in the buffer.
        move += got >= 0 ? std::string(notation, static_cast<size_t>(got)) : std::string(notation);
        forward_seen |= !retraction;
        retractions += retraction;
        const int len = static_cast<int>(move.size());
        // The first move is exempt because the text is still empty and has no last character to
        // replace. At column 70 a move of 6 bytes would reach 76, so it starts a new line and
        // column becomes 6.
        if (j > 1 && (column + len > LINE_WIDTH || on_line >= MOVES_PER_LINE)) {
            text.back() = '\n';
            column = len;
            on_line = 0;
        } else {
            column += len;
        }
        // Remembered so that the king's square added below can take its move along to the next
        // line.
        last_move_at = text.size();
        text += move;
        text += ' ';
        ++column;
        ++on_line;
    }

    // Two count buffers, because both formatted numbers are used in the same snprintf call.
    char count[32], count2[32], closing[96];
    if (retro) {
        // Retractions are counted separately when the line begins with one: 5 plies with 2
        // retractions give -2+3. A line that begins forward gives -0 and its full length.
        const int r = (phase_stack[1]->phase_flags & PF_RETRO) ? retractions : 0;
        std::snprintf(closing, sizeof closing, "まで -%s+%s手", format_count(count, static_cast<uint64_t>(r)),
                      format_count(count2, static_cast<uint64_t>(n - r)));
    } else if (stip_flags & STIP_SERIES) {
        // The final move is counted apart from the series, so 6 plies read 5+1.
        std::snprintf(closing, sizeof closing, "まで %s+1手", format_count(count, static_cast<uint64_t>(n - 1)));
    } else {
        if (fcond_flags & FC_REPUBLICAN) {
            char king[32];
            if (stip_flags & (STIP_HELPMATE | STIP_HELPSTALE)) std::snprintf(king, sizeof king, "(+%d玉)", square_number(p->yo_ou_pos));
            else std::snprintf(king, sizeof king, "(+%d王)", square_number(p->hi_ou_pos));
            // Drops the trailing space so that the king's square joins the last move; the space is
            // put back afterwards.
            text.pop_back();
            text += king;
            column += 6;
            // When the last move is also the first, no character stands before it that could
            // become a line break.
            if ((column > LINE_WIDTH || on_line > MOVES_PER_LINE) && last_move_at > 0) {
                text[last_move_at - 1] = '\n';
                // The new line holds just the last move with its king's square, so the column is
                // measured again from the start of that move.
                column = static_cast<int>(text.size() - last_move_at);
            }
            text += ' ';
            ++column;
        }
        std::snprintf(closing, sizeof closing, "まで %s手", format_count(count, static_cast<uint64_t>(n)));
    }
    const int closing_len = static_cast<int>(std::strlen(closing));
    if (column + closing_len > LINE_WIDTH) {
        text.back() = '\n';
        column = 0;
    }
    text += closing;
    text += ' ';
    column += closing_len + 1;

    bool left = false;
    // Counts whatever is in hand from index 1 up, while the list below prints just the kinds of
    // hand_print_order whose attributes have both bits set.
    for (int pc = 1; pc < HAND_SIZE; ++pc) left |= p->hi_hand[pc] != 0;
    if (left && !(stip_flags & STIP_HELPREP)) {
        std::string kinds = "駒余り ";
        for (const uint8_t* c = hand_print_order; *c != 0xff; ++c) {
            const int held = p->hi_hand[*c];
            const uint32_t attr = piece_attr(*c);
            if (held <= 0 || (attr & (B_PA_DEFINED | B_PA_HAND)) != (B_PA_DEFINED | B_PA_HAND)) continue;
            kinds += face_of(*c);
            // A single piece is shown without a number; two or more get the count after the face.
            if (held > 1) kinds += std::to_string(held);
        }
        if (column + static_cast<int>(kinds.size()) > LINE_WIDTH) text.back() = '\n';
        text += kinds;
        text += ' ';
    }
    // Turns the last space into the final newline, so callers add a newline themselves only for a
    // blank line.
    text.back() = '\n';
    return text;
}

void keep_mate_text(const std::string& text) {
    if (mate_text == nullptr || mate_text_size == 0) return;
    // One byte is reserved for the terminator: a buffer of 256 keeps at most 255 bytes, and longer
    // text is cut.
    const size_t room = mate_text_size - 1;
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(mate_text, text.data(), n);
    mate_text[n] = '\0';
}

}  // namespace

// Tells whether ply d counts as a defender's move, judged from move_limit and not from the length
// of the line at hand. With STIP_MATE and a limit of 7, ply 2 gives the odd sum 9 and true, ply 3
// gives 10 and false.
bool remark_defender_flag(int d) {
    const int n = move_limit;
    const bool odd = ((n + d) & 1) != 0;
    constexpr uint32_t ODD_SET = STIP_MATE | STIP_HELPMATE | STIP_HELPSTALE | STIP_DEVIL | STIP_OLDDEVIL | STIP_HELPREP_YO;
    constexpr uint32_t EVEN_SET =
        STIP_SELFMATE | STIP_HELPSELFMATE | STIP_HELPSELFSTALE | STIP_DEVILSELF | STIP_OLDDEVILSELF | STIP_HELPREP;
    if ((stip_flags & ODD_SET) && odd) return true;
    if ((stip_flags & EVEN_SET) && !odd) return true;
    // These kinds change sides near the end: with a limit of 7 the STIP_SH kinds give true from
    // ply 6 on, and the STIP_SS and STIP_SHS kinds of the next test give true below ply 6.
    if ((stip_flags & (STIP_SH | STIP_SH_STALE)) && d >= n - 1) return true;
    if ((stip_flags & (STIP_SS | STIP_SS_STALE | STIP_SHS | STIP_SHS_STALE)) && d < n - 1) return true;
    if ((stip_flags & (STIP_SER | STIP_SER_STALE)) && d < n) return true;
    return false;
}

void report_mate_found(PHASE* php) {
    ++solution_count;
    // Set before printing, so that the copy print_solution_found puts into solution_phase carries
    // the flag too.
    php->move.flag |= MV_SOLVED;
    if (trace_level == 0) {
        print_solution_found(php);
    } else {
        const int k = php->depth % trace_print_width;
        if ((fcond_flags & FC_REPUBLICAN) && output_file != nullptr) {
            char move[NOTATION_SIZE + 16] = "", text[NOTATION_SIZE + 160];
            // Cuts the buffer after a negative result, so that the %s below meets a terminator.
            if (format_move(php, move) < 0) move[NOTATION_SIZE - 1] = '\0';
            char king[32];
            if (stip_flags & (STIP_HELPMATE | STIP_HELPSTALE)) std::snprintf(king, sizeof king, "(+%d玉)", square_number(php->yo_ou_pos));
            else std::snprintf(king, sizeof king, "(+%d王)", square_number(php->hi_ou_pos));
            if (k == 0) std::snprintf(text, sizeof text, "%2d: %s%s\n", php->depth, move, king);
            else
                std::snprintf(text, sizeof text, "%*c%2d: %s%s\n", (php->depth - 1) % trace_print_width * 2, ' ',
                              php->depth, move, king);
            std::fputs(text, output_file);
            std::fflush(output_file);
            check_stream(output_file);
        }
        const char* label = (stip_flags & STALEMATE_GOALS) ? "ステイルメイト"
                            : (stip_flags & STIP_HELPREP_FAMILY) ? "千日手"
                                                                 : "詰";
        trace_goal_line(php, label);
    }
    show_progress = 0;
    if (search_opts & (SO_MHE_STORE | SO_MYE_STORE)) {
        // Marks the moves from the root up to, but not including, the first position flagged
        // PF_LINE_END; a missing position ends the walk as well.
        for (int ply = 0; ply <= move_limit; ++ply) {
            PHASE* q = phase_stack[ply];
            if (q == nullptr || (q->phase_flags & PF_LINE_END)) break;
            q->move.flag |= MV_NO_ESCAPE;
        }
    }
}

void print_mate_trace_line(const PHASE* php) { trace_goal_line(php, "詰"); }

void print_solution_found(const PHASE* php) {
    // Taken before the statistics lines are printed, for the console and the file alike.
    elapsed_time = clock_seconds() - start_time;
    // format_solution_lines copies solution_phase into last_mate_phase when it draws a board, so
    // this must be set before it is called.
    solution_phase = *php;
    print_stats_line(stdout, 0);
    std::fputs("\n\n", stdout);
    format_solution_lines(php, stdout);
    if (output_file != nullptr) {
        if (brief_output) {
            char line[PROBLEM_LINE_SIZE];
            std::fputs(write_problem_line(phase_stack[0], line), output_file);
        } else {
            print_stats_line(output_file, -1);
            std::fputs("\n\n", output_file);
        }
        format_solution_lines(php, output_file);
        std::fflush(output_file);
        check_stream(output_file);
    }
    if (solution_count >= solution_limit) std::fputs("解数が指定された上限に達しました...\n\n", stderr);
    else print_stats_line(stdout, -1);
}

void print_all_solutions(NODE* root, int mode) {
    run_phase = 5;
    build_mate_sequences(root, mode);
    remove_duals(mode);
    // Mode 1 ends with the table and the remarks brought up to date; no solution is printed or
    // counted.
    if (mode == 1) return;
    for (int i = 0; i <= msi_last; ++i) {
        const MSI& m = msi_table[i];
        // Only the high byte of dual_flags, the remark kinds, keeps a line from being printed. A
        // line with just DF_MORE_LEFT (0x20) is still a solution, since 0x20 & 0xff00 is 0.
        if ((m.flags & MSI_EXCLUDED) || (m.dual_flags & RK_KINDS)) continue;
        ++solution_count;
        int last = 0;
        for (int p = 1; p <= solution_depth; ++p) {
            const NODE* n = line_node(i, p);
            if (n == nullptr) break;
            last_line_moves[p] = n->move;
            // Upward replay from the root fills phase_stack[1] to phase_stack[last], which the
            // printing below reads. phase_stack[0] must still hold the root position.
            replay_ply(p, n->move);
            last = p;
        }
        if (!brief_output) {
            if (!no_board_diagrams) {
                print_stats_line(stdout, 0);
                std::fputs("\n\n", stdout);
            }
            if (output_file != nullptr) {
                print_stats_line(output_file, 0);
                std::fputs("\n\n", output_file);
            }
        }
        print_solution(phase_stack[last]);
    }
}

// Leaves elapsed_time, the statistics and the solution count to the caller, unlike
// print_solution_found.
void print_solution(const PHASE* php) {
    solution_phase = *php;
    if (output_file != nullptr) {
        if (brief_output) {
            char line[PROBLEM_LINE_SIZE];
            std::fputs(write_problem_line(phase_stack[0], line), output_file);
        }
        format_solution_lines(php, output_file);
        std::fflush(output_file);
        check_stream(output_file);
    }
    format_solution_lines(php, stdout);
}

void print_exhaustive_solution(const PHASE* php) {
    const int saved_phase = run_phase;
    ++solution_count;
    run_phase = 5;
    const int d = php->depth;
    // The line is rebuilt in the per-ply positions; the final one is copied in,
    // since the search frees its own positions.
    if (phase_stack[d] != php) {
        *phase_stack[d] = *php;
        phase_stack[d]->next = 0;
    }
    // This first rebuild takes the first matching node of a level and marks it NS_PROVEN, which is
    // what lets the second rebuild tell used nodes from fresh ones.
    if (d >= 1) rebuild_level_line(d, 0);
    print_solution_found(php);
    // Mode 0xff prefers nodes not yet marked and raises pass_count for those it takes. If ply 2
    // has two nodes with the same keys, the first rebuild takes one and this one takes the other,
    // so pass_count is no longer 0 and a second line is printed.
    if (d >= 1) rebuild_level_line(d, 0xff);
    if (pass_count != 0) {
        ++solution_count;
        print_solution_found(php);
        // Cleared after printing, because solution_label needs the count for the second line and
        // must find 0 for the next solution.
        pass_count = 0;
    }
    run_phase = saved_phase;
}

void format_solution_lines(const PHASE* php, FILE* stream) {
    const bool console = stream == stdout;
    const bool blank_after = console || !brief_output;
    const int n = php->depth;
    if (n == 0) {
        std::fputs("0手\n", stream);
        if (blank_after) std::fputs("\n", stream);
        check_stream(stream);
        return;
    }
    // The console gets its board even with brief output; no_board_diagrams turns it off for both
    // streams.
    if (!no_board_diagrams && !(!console && brief_output)) {
        board_pair_mode = 0xff;
        print_board(diagram_position(n), stream);
        board_pair_mode = 0;
        last_mate_phase = solution_phase;
    }
    std::fputs(solution_label(n), stream);
    const std::string text = solution_text(php);
    // Keeps the moves and closing text without the label. A call for another stream replaces the
    // kept text, and a solution of 0 moves leaves it as it was.
    keep_mate_text(text);
    std::fputs(text.c_str(), stream);
    if (blank_after) std::fputs("\n", stream);
    check_stream(stream);
}

void format_remark_move(const MOVE* mv, char* text, const MOVE* prev, int defender) {
    const char* same = prev != nullptr && prev->to == mv->to ? "同" : "";
    if (mv->flag & MV_OTHER_SIDE) {
        // The king gets gyoku_text when exactly one of two things holds: the piece is flagged
        // MV_OTHER_SIDE, or the mover is the defender. The two branches test the opposite cases.
        const char* face = mv->pc == PC_OU && !defender ? gyoku_text : face_of(mv->pc);
        append(text, "%d%sv%s", square_number(mv->to), same, face);
    } else {
        const char* face = mv->pc == PC_OU && defender ? gyoku_text : face_of(mv->pc);
        append(text, "%d%s%s", square_number(mv->to), same, face);
    }
    if (mv->flag & MV_PROMOTE) append(text, "成");
    if (mv->from == NOP) append(text, "打");
    else append(text, "<%d", square_number(mv->from));
}

// Returns the index of the last remark it used up, and the caller's loop must go on from there.
// Drops on one square in remarks 4, 5 and 6 become one bracket with three faces, and the result is
// 6.
int format_remark_drops(int i, const REMARK* r, const NODE* node, const MOVE* mv, const MOVE* prev, char* text) {
    // A later remark joins the bracket when it is an unprinted remark of the same
    // kind and ply whose move drops on the same square.
    auto joins = [r, mv](int k) {
        // Just neighbouring remarks are joined: the first one that does not fit closes the
        // bracket, so remarks that belong together must lie side by side in the table.
        if (k > remark_last) return false;
        const REMARK& x = remarks[k];
        if ((x.flags & RK_PRINTED) || (x.flags & RK_KINDS) != (r->flags & RK_KINDS) || x.ply != r->ply) return false;
        const MOVE* m = remark_move(x);
        return m->from == NOP && m->to == mv->to;
    };
    if (mv->from == NOP && joins(i + 1)) {
        append(text, "%d[%s%s", square_number(mv->to), face_of(mv->pc), face_of(remark_move(remarks[i + 1])->pc));
        // Marked here because the caller marks just the returned index, which would leave the
        // earlier members of the bracket unprinted.
        remarks[i].flags |= RK_PRINTED;
        remarks[i + 1].flags |= RK_PRINTED;
        ++i;
        while (joins(i + 1)) {
            append(text, "%s", face_of(remark_move(remarks[i + 1])->pc));
            remarks[i + 1].flags |= RK_PRINTED;
            ++i;
        }
        append(text, "]打");
        return i;
    }
    format_remark_move(mv, text, prev, remark_defender_flag(node->depth));
    return i;
}

void print_remarks() {
    if (remark_last == -1) return;
    bool written = false;
    char text[REMARK_TEXT_SIZE];
    // The passes set the order of output: remarks within the line first, then 最終手前変化, then 最終手余詰,
    // whatever their order in the table.
    for (int pass = 1; pass <= 3; ++pass) {
        for (int i = 0; i <= remark_last; ++i) {
            // A copy, so the flags set while drops are joined show up in the table and not in r.
            const REMARK r = remarks[i];
            if (r.flags & RK_PRINTED) continue;
            const uint16_t kind = r.flags & RK_KINDS;
            const NODE* node = line_node(r.msi_index, r.ply);
            const MOVE* mv = &node->move;
            const MOVE* prev = remark_previous_move(r);
            const int defender = remark_defender_flag(node->depth);
            text[0] = '\0';
            if (pass == 1 && (kind & RK_NOT_UNIQUE_FAMILY)) {
                append(text, "非限定：%d手目〔", r.ply);
                format_remark_move(mv, text, prev, defender);
                // An end ply of 0 means a difference at one ply, named by its kind; any other
                // value prints the stretch up to that ply.
                if (r.end_ply == 0) {
                    const char* what = kind == RK_CAPTURE_ORDER   ? "獲順"
                                       : kind == RK_INTERPOSITION ? "合駒"
                                       : kind == RK_PROMOTION     ? "成生"
                                                                  : "";
                    append(text, "〕%s\n", what);
                } else {
                    append(text, "〕から%d手目まで\n", r.end_ply);
                }
            } else if (pass == 1 && kind == RK_COOK) {
                append(text, "余詰：%d手目〔", r.ply);
                format_remark_move(mv, text, prev, defender);
                append(text, "〕以下");
                // Full length of the cook: a node at depth 3 with 8 moves to go makes 11, which is
                // printed only when it exceeds target_moves.
                const int length = node->depth + node->rest_len;
                if (length > target_moves) append(text, " %d手", length);
                append(text, "\n");
                // Feeds solution_label, which gives no extra-line label while the count is 0.
                ++pass_count;
            } else if (pass == 1 && kind == RK_VARIATION) {
                append(text, "変化：%d手目〔", r.ply);
                i = format_remark_drops(i, &r, node, mv, prev, text);
                append(text, "〕以下\n");
            } else if (pass == 2 && kind == RK_BEFORE_LAST) {
                append(text, "最終手前変化〔");
                i = format_remark_drops(i, &r, node, mv, prev, text);
                append(text, "〕\n");
            } else if (pass == 3 && kind == RK_LAST_MOVE) {
                append(text, "最終手余詰〔");
                format_remark_move(mv, text, prev, defender);
                append(text, "〕\n");
            } else {
                continue;
            }
            // Keeps a later call from printing the same remark again. After a bracket, i already
            // stands on its last member.
            remarks[i].flags |= RK_PRINTED;
            emit_message(text, 1, 0, 1);
            written = true;
        }
    }
    if (written) emit_message("\n", 0, 0, 1);
}

// Takes the column where the line stands and returns the one after this move, so the caller must
// pass the result on to the next call. No previous move is given, so 同 does not appear.
int print_line_move(const NODE* node, int column) {
    char text[REMARK_TEXT_SIZE] = " ";
    format_remark_move(&node->move, text, nullptr, remark_defender_flag(node->depth));
    const int len = static_cast<int>(std::strlen(text));
    if (column + len > LINE_WIDTH) {
        emit_message("\n               ", 0, 0, 1);
        // Continuation lines start under the first move, at the 15 columns of a header with a
        // label of up to 10 bytes.
        column = 15;
    }
    emit_message(text, 0, 0, 1);
    return column + len;
}

int print_variation_header(int number, const char* label) {
    char text[REMARK_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%4d%10s:", number, label);
    emit_message(text, 0, 0, 1);
    const int len = static_cast<int>(std::strlen(label));
    // The header takes 4 columns for the number, 10 for the label and 1 for the colon. A longer
    // label is not cut: 12 bytes give 17.
    return len > 10 ? len + 5 : 15;
}

// Changes state as it searches: a node it picks as fresh is marked NS_PROVEN, so repeated calls
// with a nonzero mode move on through the matches. With A marked and B and C fresh, three such
// calls give B, C and C again, and pass_count rises by 2.
NODE* find_child_by_key(const PHASE* php, int mode) {
    NODE* last_marked = nullptr;
    for (NODE* n = node_stack[php->depth]; n; n = node_at(n->sibling)) {
        if (!same_keys(n, php)) continue;
        if (mode == 0 || !(n->status & NS_PROVEN)) {
            if (mode != 0) ++pass_count;
            n->status |= NS_PROVEN;
            return n;
        }
        last_marked = n;
    }
    // Reached with a nonzero mode when all matches are marked, which lets a rebuild pass through
    // plies that have no alternative; with no match at all the result is null.
    return last_marked;
}
