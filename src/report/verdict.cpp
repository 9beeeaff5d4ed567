// Verdict, statistics line and last searched line.
#include "report/verdict.h"

#include <cstring>
#include <ctime>

#include "core/program.h"
#include "core/text.h"
#include "host/console.h"
#include "moves/make_move.h"
#include "problem/notation.h"

uint16_t escape_verdict_ply = 0;

int solution_count = 0;
// Zero counts as a completed run in end_reason for the df-pn stipulations, whatever solution_count
// says.
int pass_count = 0;
bool cook_search_cut = false;
int64_t last_stats_time = 0;

namespace {

// Stipulations whose counts, memory figures and closing reasons follow separate rules below; here
// node visits, not phase_count, drive progress_next.
constexpr uint32_t DFPN_FAMILY = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;

// The total is kept in two parts: 3 in phase_count_millions and 250000 in phase_count give
// 3250000. Both are widened to 64 bits before the sum.
inline uint64_t positions_counted() {
    return uint64_t(phase_count_millions) * 1000000 + static_cast<uint64_t>(phase_count);
}

// Rounds up to whole MiB, so one byte already shows as 1 and only zero bytes show as 0.
inline uint64_t mib(uint64_t bytes) { return (bytes + 0xFFFFF) >> 20; }

// The reason a run with a move count ended.
const char* end_reason() {
    // A cook search stopped at the limit is not complete, whatever was printed.
    if (stip_flags & DFPN_FAMILY)
        return pass_count == 0 || (solution_count < solution_limit && !cook_search_cut) ? "検討完了\n" : "余詰打切\n";
    // Negative limits are stop codes and must be matched before the comparison in the default
    // case, which any solution count would pass against a negative limit.
    switch (solution_limit) {
        case -1: return "駒余打切\n";
        case -2: return "早詰打切\n";
        case -3: return "別詰打切\n";
        case -4: return "制限時間打切\n";
        default: return solution_count >= solution_limit ? "余詰打切\n" : "全検完了\n";
    }
}

const char* no_solution_text() {
    if (!(stip_flags & STIP_DEVIL_FAMILY)) return "不詰\n\n";
    // find_repetition_escape returns at once when this is nonzero, so a value left by an earlier
    // verdict has to be cleared first.
    escape_verdict_ply = 0;
    find_repetition_escape(ndp_root);
    const uint16_t d = escape_verdict_ply;
    // 0xffff is the repetition marker, not a ply. An escape exactly at move_limit means the line
    // ran out of moves; 0, when no escape was found, falls through to the plain text.
    if (d == 0xffff) return "不詰（千日手逃れ）\n\n";
    if (d == move_limit) return "不詰（手数不足）\n\n";
    return "不詰\n\n";
}

void print_generation_counts(FILE* out) {
    // One fprintf reads three formatted counts together, so each needs its own buffer.
    char a[32], b[32], c[32];
    double positions = static_cast<double>(positions_counted());
    uint64_t moves = made_move_count + trial_move_count;
    uint64_t analyses = analysis_count + check_test_count;
    // The percentage is positions counted per move generated: 250 positions from 1000 moves print
    // 25.0%. A zero total prints 0.0 instead of dividing.
    fprintf(out, "\n  生成手数 節＋葉：%s+%s=%s(%4.1f%%)\n", format_count(a, made_move_count),
            format_count(b, trial_move_count), format_count(c, moves), moves ? positions * 100 / moves : 0.0);
    fprintf(out, "生成局面数 節＋葉：%s+%s=%s(%4.1f%%)\n", format_count(a, analysis_count),
            format_count(b, check_test_count), format_count(c, analyses),
            analyses ? positions * 100 / analyses : 0.0);
}

void print_reason(FILE* out) {
    // With -1 the clock is not read again, so the console and the output file report the same
    // elapsed time.
    print_stats_line(out, -1);
    fputs("  ", out);
    fputs(end_reason(), out);
    if (verbosity > 8) print_generation_counts(out);
}

}  // namespace

void print_stats_line(FILE* stream, int min_seconds) {
    if (min_seconds >= 0) {
        elapsed_time = clock_seconds() - start_time;
        if (elapsed_time - last_stats_time < min_seconds) {
            last_stats_time = elapsed_time;
            return;
        }
    }
    if (stream == stdout) erase_eos_win32(console_out);
    int64_t t = elapsed_time;
    // 3725 seconds become 1:02:05, while 125 seconds have no hour part and take the minutes form
    // with 2 and 5.
    long h = static_cast<long>(t / 3600), m = static_cast<long>(t / 60 % 60), s = static_cast<long>(t % 60);
    if (h >= 1) fprintf(stream, "解析時間：%ld:%02ld:%02ld  ", h, m, s);
    else if (m >= 1) fprintf(stream, "解析時間：%ld分 %2ld秒  ", m, s);
    else fprintf(stream, "解析時間：%ld秒  ", s);
    // Moves whole millions into the carry without changing the total: 2300000 leaves 300000 and
    // adds 2. Where progress_next is measured against phase_count it drops by the same 2000000, or
    // the next tick would come far too late.
    if (phase_count >= 1000000) {
        int millions = phase_count / 1000000;
        phase_count_millions += millions;
        phase_count -= millions * 1000000;
        // Outside the df-pn stipulations the tick follows phase_count; there the
        // node visits drive it and keep their own carry.
        if (!(stip_flags & DFPN_FAMILY)) progress_next -= millions * 1000000;
    }
    char count_text[32];
    format_count(count_text, positions_counted());
    if (run_phase == 2 && (search_opts & SO_WFS))
        fprintf(stream, "解析局面数：%s  解析深度：%d", count_text, wfs_depth);
    else if (stip_flags & DFPN_FAMILY)
        fprintf(stream, "展開局面数：%s  検出解数：%d", count_text, solution_count);
    else
        fprintf(stream, "解析局面数：%s  検出解数：%d", count_text, solution_count);
    if (run_phase != 0 && run_phase != 9) {
        bool escape_tables = !(stip_flags & DFPN_FAMILY) && !(search_opts & SO_WFS);
        uint64_t bytes = 0;
        bool shown = true;
        // Sizes are summed in 4-byte units: a bucket is one unit and a table entry five, so 1000
        // of each add 24000 bytes.
        if (escape_tables) {
            if (mhe_requested || mye_requested) shown = false;
            else
                bytes = 4 * (uint64_t(mhe_bucket_count) + uint64_t(mye_bucket_count) +
                             5 * (186000 * uint64_t{phase_blocks} + 260000 * uint64_t{node_blocks} +
                                  uint64_t(mhe_entry_count) + uint64_t(mye_entry_count)));
        } else {
            bytes = PHASE_BLOCK_BYTES * phase_blocks + NODE_BLOCK_BYTES * node_blocks;
        }
        // count_text is reused here, which works only because the position count has already been
        // printed.
        if (shown) fprintf(stream, "  %sMB", format_count(count_text, mib(bytes)));
    }
    last_stats_time = elapsed_time;
}

void print_verdict() {
    erase_eos_win32(console_out);
    // Worked out once, before any output, since it may walk the whole tree; console and file then
    // share the text.
    const char* none = solution_count == 0 ? no_solution_text() : nullptr;
    if (none) fputs(none, stdout);
    if (move_limit != 0) print_reason(stdout);
    fputs("\n", stdout);
    if (output_file != nullptr && !brief_output) {
        if (none) fputs(none, output_file);
        if (move_limit != 0) {
            print_reason(output_file);
            fputs("\n", output_file);
        }
        fflush(output_file);
    }
}

void print_last_line(int form, FILE* stream) {
    // The per-ply areas hold the move count and their headroom.
    const int last_ply = move_limit + 29;
    // An entry flagged PF_LINE_END is itself outside the line, so the walk stops before it as it
    // does at an empty slot.
    auto in_line = [](int j) { return phase_stack[j] != nullptr && !(phase_stack[j]->phase_flags & PF_LINE_END); };
    if (form == 2) fputs("最終検索手順：\n", stream);
    if (form == 0) {
        int n = 0;
        for (int j = 1; j <= move_limit && in_line(j); ++j) n = j;
        fprintf(stream, "最終検索手順 (%d)：\n\n", n);
    }
    // Only this case is cut off after 20 rows; files and the save-file form get the whole line.
    bool console = stream == stdout && form != 2;
    int column = 0, on_line = 0, lines = 1;
    char text[256];
    for (int j = 1; j <= last_ply && in_line(j); ++j) {
        const PHASE* php = phase_stack[j];
        bool retro = (php->phase_flags & PF_RETRO) != 0;
        int len = retro ? format_retro_move(php, text) : format_move(php, text);
        // A negative length ends the line, but the text already in the buffer is still printed.
        if (len < 0) {
            fputs(text, stream);
            break;
        }
        // The last retro move before forward play gets the separator. MV_SAME is cleared in the
        // stack entry itself, before the next pass formats that move.
        if (retro && j + 1 <= last_ply && in_line(j + 1) && !(phase_stack[j + 1]->phase_flags & PF_RETRO)) {
            std::strcpy(text + len, " ／");
            len += static_cast<int>(std::strlen(" ／"));
            phase_stack[j + 1]->move.flag &= static_cast<uint16_t>(~MV_SAME);
        }
        if (on_line == 0) {
            fputs(text, stream);
            column = len;
            on_line = 1;
            continue;
        }
        // A row holds at most eight moves: at column 60 a text of length 11 still fits, one of 12
        // starts a new row.
        if (column + len < 72 && on_line < 8) {
            fputc(' ', stream);
            fputs(text, stream);
            column += 1 + len;
            ++on_line;
            continue;
        }
        if (console && lines >= 20) {
            if (j < move_limit) fputs(" ...", stream);
            break;
        }
        fputc('\n', stream);
        fputs(text, stream);
        column = len;
        on_line = 1;
        ++lines;
    }
    fputs("\n", stream);
}

void print_memory_report() {
    char a[32], b[32];
    // Counts the capacity of the allocated blocks, not the nodes in use.
    uint64_t nodes = uint64_t{node_blocks} * NODE_BLOCK;
    uint64_t phases = uint64_t{phase_blocks} * PHASE_BLOCK;
    fputs("【メモリ使用状況】\n", stdout);
    printf("ノードデータ：%s（%sMB）\n", format_count(a, nodes), format_count(b, mib(nodes * sizeof(NODE))));
    printf("　局面データ：%s（%sMB）\n", format_count(a, phases), format_count(b, mib(phases * sizeof(PHASE))));
    if (!(stip_flags & DFPN_FAMILY) && !(search_opts & SO_WFS)) {
        struct {
            const char* label;
            int entries, buckets;
        } tables[] = {{"攻方逃れ局面データ：", mhe_entry_count, mhe_bucket_count},
                      {"受方逃れ局面データ：", mye_entry_count, mye_bucket_count}};
        for (const auto& t : tables) {
            printf("%s%s（%sMB）", t.label, format_count(a, static_cast<uint64_t>(t.entries)),
                   format_count(b, mib(uint64_t(t.entries) * sizeof(HASH_POS))));
            printf("／ヘッダ：0x%x（%sMB）\n", static_cast<unsigned>(t.buckets),
                   format_count(a, mib(uint64_t(t.buckets) * 4)));
        }
    }
    fputs("\n", stdout);
}

// Depth-first in sibling order, so the escape found is the first in list order, not the
// shallowest.
void find_repetition_escape(NODE* ndp) {
    if (escape_verdict_ply != 0) return;
    const int d = ndp->depth;
    // Records the path from the root, which the repetition test below reads back as the ancestors
    // of ndp.
    node_stack[d] = ndp;
    if ((ndp->status & (NS_DISPROVEN | NS_SETTLED)) == (NS_DISPROVEN | NS_SETTLED)) {
        if (devil_repeat_limit == 0x7fffffff) {
            bool repeated = false;
            // Steps of two plies compare only positions with the same side to move: a node at ply
            // 7 is held against plies 5, 3 and 1.
            for (int k = d - 2; k >= 0 && !repeated; k -= 2) repeated = same_keys(ndp, node_stack[k]);
            escape_verdict_ply = repeated ? 0xffff : static_cast<uint16_t>(d);
        } else {
            // With a finite repeat limit the loop mark decides, and only for a node that is last
            // in its sibling list; otherwise the ply is reported.
            escape_verdict_ply = (ndp->status & NS_LOOP) && ndp->sibling == 0 ? 0xffff : static_cast<uint16_t>(d);
        }
        return;
    }
    // The loop condition stops the siblings as soon as a subtree has set the result, so later
    // escapes cannot replace it.
    for (NODE* c = node_at(ndp->next); c && escape_verdict_ply == 0; c = node_at(c->sibling)) find_repetition_escape(c);
}
