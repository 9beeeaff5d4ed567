// Search driver: the root routine per stipulation, sequential search, the end
// reports.
#include "search/driver.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/pools.h"
#include "core/program.h"
#include "core/text.h"
#include "host/console.h"
#include "problem/validation.h"
#include "report/verdict.h"
#include "search/devil.h"
#include "search/dfpns.h"
#include "search/help_search.h"
#include "search/progress.h"
#include "search/retro_search.h"

// Runs the root search and, in a sequential search, repeats it at growing move counts until a
// solution is found or the last count is passed, then prints the closing reports. run_search holds
// the loop: each pass goes through run_root, which picks the solver from the stipulation flags.
// Passes share their state through globals such as move_limit, solution_count and phase_count, so
// counters, root and node tables are reset before the next pass begins.
uint64_t hmpc_fail_count = 0, hmpc2_fail_count = 0, hpc_fail_count = 0, dsqc_fail_count = 0,
         hhpc_fail_count = 0, yhpc_cut_count = 0;

namespace {

// The heading uses the current move_limit, so run_search calls this only after raising it.
// brief_output silences the file but not the console.
void announce_pass() {
    if (output_file != nullptr && !brief_output) {
        fprintf(output_file, "%d手検索\n\n", move_limit);
        fflush(output_file);
    }
    clear_line_win32(console_out);
    printf("%d手検索\n\n", move_limit);
}

void run_root() {
    bool first = attacker_moves_first(move_limit);
    // Retro is tested first and returns, because it picks its side by its own rule and ignores
    // first.
    if (stip_flags & STIP_RETRO) {
        // With the attacker to move at the root, the defender takes back first.
        (retro_attacker_first(stip_flags, scond_flags, move_limit) ? solve_yo_retro : solve_hi_retro)(ndp_root);
        return;
    }
    // The first matching flag decides, so the order of the tests counts when several are set.
    // Whatever matches none falls through to the help solvers.
    if (stip_flags & STIP_MATE) {
        (first ? solve_hi_direct : solve_yo_direct)(ndp_root);
    } else if (stip_flags & STIP_SELFMATE) {
        (first ? solve_hi_self : solve_yo_self)(ndp_root);
    } else if (stip_flags & (STIP_DEVIL | STIP_OLDDEVIL)) {
        (first ? solve_hi_devil : solve_yo_devil)(ndp_root);
    } else if (stip_flags & (STIP_DEVILSELF | STIP_OLDDEVILSELF)) {
        (first ? solve_hi_devil_self : solve_yo_devil_self)(ndp_root);
    } else if (stip_flags & (STIP_HELPSELFMATE | STIP_HELPSELFSTALE)) {
        (first ? solve_hi_helpself : solve_yo_helpself)(ndp_root);
    } else if (stip_flags & STIP_HELPREP) {
        (first ? solve_hi_helpself : solve_yo_help)(ndp_root);
    } else if (stip_flags & (STIP_SS | STIP_SS_STALE | STIP_SHS | STIP_SHS_STALE)) {
        (first ? solve_hi_series_self : solve_yo_help)(ndp_root);
    } else if (stip_flags & (STIP_SER | STIP_SER_STALE)) {
        (first ? solve_hi_series : solve_yo_help)(ndp_root);
    } else if (stip_flags & (STIP_SH | STIP_SH_STALE)) {
        (first ? solve_hi_help : solve_yo_series)(ndp_root);
    } else {
        (first ? solve_hi_help : solve_yo_help)(ndp_root);
    }
}

// Every node back to the free list and both node tables empty: a pass at a new
// move count must not reuse values found for another one.
void clear_search_tree() {
    if (ndp_root->next) free_subtree(node_at(ndp_root->next));
    ndp_root->next = 0;
    for (uint32_t* list : {&node_free_hashed, &node_free_backup}) {
        while (*list) {
            // The list head moves on before free_node takes the node, so the walk does not depend
            // on what becomes of n->next.
            NODE* n = node_at(*list);
            *list = n->next;
            // The table marks and the hash link are dropped without unlinking the node from its
            // chain, which works because clear_node_tables empties both tables right afterwards.
            n->status &= static_cast<uint16_t>(~NS_TABLE_BITS);
            n->hash_next = 0;
            free_node(n);
        }
    }
    clear_node_tables();
    // The root itself is kept and made fresh again: 1 and 1 is what is_fresh tests for, and 0xffff
    // stands for no known length.
    ndp_root->PR_NO = ndp_root->DP_NO = 1;
    ndp_root->rest_len = 0xffff;
    ndp_root->status = 0;
    ndp_root->rep_count = 0;
    ndp_root->hash_next = 0;
}

void print_trace_end(FILE* out) {
    print_stats_line(out, -1);
    fputs("  トレース終了\n\n", out);
}

void print_hint_report() {
    constexpr uint32_t REPORTED = HINT_HMPC | HINT_HMPC2 | HINT_DSQC | HINT_HHPC;
    // HPC or YHPC alone does not bring up the report below verbosity 9, but their lines appear
    // once it is printed.
    if (!(hint_flags & REPORTED) && verbosity < 9) return;
    char count[32];
    fputs("【ヒント効果】\n", stdout);
    if (hint_flags & HINT_HMPC)
        printf("/HHMPC=%d\nHMPC不詰判定回数：%s\n", hmpc_margin, format_count(count, hmpc_fail_count));
    if (hint_flags & HINT_HMPC2)
        printf("/HHMPC2=%d\nHMPC2不詰判定回数：%s\n", hmpc2_margin, format_count(count, hmpc2_fail_count));
    if (hint_flags & HINT_HPC)
        printf("/HHPC=%d\nHPC不詰判定回数：%s\n", hpc_margin, format_count(count, hpc_fail_count));
    if (hint_flags & HINT_DSQC)
        printf("/HDSQC=%d,DSQC_TD=%d\nDSQC不詰判定回数：%s\n", dsqc_margin, dsqc_td, format_count(count, dsqc_fail_count));
    if (hint_flags & HINT_HHPC) printf("/HHHPC\nHHPC不詰判定回数：%s\n", format_count(count, hhpc_fail_count));
    if (hint_flags & HINT_YHPC) printf("/HYHPC\nYHPC打切り判定回数：%s\n", format_count(count, yhpc_cut_count));
    fputs("\n", stdout);
}

}  // namespace

bool attacker_moves_first(unsigned n) { return attacker_moves_first(stip_flags, n); }

void poll_interrupt_keys() {
    while (key_waiting()) {
        int key = read_key();
        if (key != 3 && key != 17) continue;
        fputs(key == 3 ? "^C\n" : "^Q\n", stderr);
        while (key_waiting()) read_key();
        // Ctrl+C passes 2, as a pending signal does in run_search, and Ctrl+Q passes 3.
        end_by_interrupt(key == 3 ? 2 : 3);
    }
}

void run_search() {
    cursor_off_win32(console_out);
    // A trace run makes a single pass, even when a last move count is set.
    const bool sequential = seq_last_moves > 0 && trace_level == 0;
    uint8_t root_flags = phase_stack[0]->phase_flags;
    // Read before the search changes run_phase. A resumed run keeps its phase_count for the first
    // pass only.
    bool resuming = run_phase == 7;
    if (sequential) announce_pass();
    for (;;) {
        // Backdating the start makes the time add up over passes: with 40 s elapsed at clock 1000
        // the start is 960, and ending at 1025 gives 65 s.
        start_time = clock_seconds() - elapsed_time;
        if (!(trace_level != 0 && output_file == nullptr)) print_stats_line(stdout, 0);
        signal(SIGINT, on_interrupt_signal);
        if (!resuming) phase_count = 0;
        resuming = false;
        run_root();
        elapsed_time = clock_seconds() - start_time;
        // Ctrl+C is ignored while results are printed; one that came during the search is acted on
        // just below.
        signal(SIGINT, SIG_IGN);
        if (interrupt_signal_pending) end_by_interrupt(2);
        if (solution_count != 0 || !sequential) break;

        print_stats_line(stdout, -1);
        fputs("\n\n", stdout);
        if (output_file != nullptr && !brief_output) {
            print_stats_line(output_file, -1);
            fputs("\n\n", output_file);
        }
        // phase_count restarts with each pass, so the sums are kept apart and put back when the
        // last count ends without a solution.
        total_phase_count += phase_count;
        total_phase_count_millions += phase_count_millions;
        int step = (stip_flags & STIP_SERIES) ? 1 : 2;
        // Steps of 2 keep the move count odd or even: from 5 with a last count of 8, passes run at
        // 5 and 7, and 9 stops the loop.
        if (move_limit + step > seq_last_moves) {
            phase_count = total_phase_count;
            phase_count_millions = total_phase_count_millions;
            break;
        }
        poll_interrupt_keys();
        move_limit = static_cast<uint16_t>(move_limit + step);
        target_moves = static_cast<uint16_t>(target_moves + step);
        last_stats_time = elapsed_time;
        phase_count = phase_count_millions = 0;
        progress_next = progress_interval = 100000;
        last_line_moves[1] = empty_move;
        // The root's flags go back to their values from before the first pass.
        phase_stack[0]->phase_flags = root_flags;
        phase_stack[0]->chk = 0;
        clear_search_tree();
        announce_pass();
    }

    if (phase_count_millions == 0 && phase_count <= 0) phase_count = 1;
    // Carries whole millions over: 2345678 adds 2 to the millions and leaves 345678.
    if (phase_count >= 1000000) {
        phase_count_millions += phase_count / 1000000;
        phase_count %= 1000000;
    }
    if (trace_level != 0) {
        if (output_file == nullptr) fputs("\n", stdout);
        print_trace_end(stdout);
        if (output_file != nullptr) {
            if (!brief_output) fputs("\n", output_file);
            print_trace_end(output_file);
            clear_line_win32(console_out);
        }
    } else {
        print_verdict();
    }
    print_memory_report();
    print_hint_report();
    start_time = 0;
}
