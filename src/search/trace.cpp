// Trace and diagnostic output: trace lines of a /T run, the node traces of the
// df-pn searches (/X X01, X02), the proven-tree dump (/X X80) and the memory
// statistics, with the compact move and number texts they use.
//
// Field widths ("%-13s", "%-11s") count CP932 bytes, as the layouts assume.
#include "search/trace.h"

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "host/console.h"
#include "problem/notation.h"

namespace {

// The size includes the terminating NUL, so a ring text holds at most 31 bytes.
constexpr int RING_TEXT_SIZE = 32;

// Each call of format_trace_move takes the next of the four slots, so a returned text stays
// readable through three more calls and the fourth overwrites it. The unsigned turn may wrap
// round, since its range is a multiple of the slot count.
char move_ring[4][RING_TEXT_SIZE];
unsigned move_ring_turn = 0;
// One node line needs four numbers at once (two values and two thresholds), so this ring must
// never have fewer than four slots.
char number_ring[8][RING_TEXT_SIZE];
unsigned number_ring_turn = 0;

// A stream the trace could not write to ends the run as a failed solution write does.
void check_written(FILE* stream) {
    // The error state of a stream stays set once a write has failed, so a single check after
    // several writes catches a failure in any of them.
    if (!std::ferror(stream)) return;
    std::fprintf(stderr, OUTPUT_WRITE_ERROR, PROGRAM_NAME);
    exit_program(2);
}

// Appends to a ring buffer; the text is cut at the buffer's end.
struct RingText {
    char* buf;
    int len = 0;
    void add(const char* s) {
        while (*s && len < RING_TEXT_SIZE - 1) buf[len++] = *s++;
        // Terminated after every piece, so buf is a complete string whenever the caller returns
        // it.
        buf[len] = '\0';
    }
    void add_square(int sq) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d", square_number(sq));
        add(digits);
    }
};

// The node of the previous ply on the current line moved to the same square.
bool same_as_previous(const MOVE* mv, int ply) {
    // Ply 1 has only the root before it, so the comparison starts at ply 2. It reads node_stack,
    // so the caller's line must already be entered there up to ply - 1.
    if (ply == -1 || ply < 2) return false;
    const NODE* prev = node_stack[ply - 1];
    return prev != nullptr && prev->move.to == mv->to;
}

// Last value of a node line: the repetition count under the devil stipulations,
// else the move class.
int node_line_tail(const NODE* ndp) {
    return (stip_flags & STIP_DEVIL_FAMILY) ? ndp->rep_count : move_class(ndp);
}

struct TreeCounts {
    uint64_t all = 0, hi = 0, yo = 0, mate = 0, escape = 0;
};

// The nodes of the sibling list from ndp with all their descendants.
void count_tree(const NODE* ndp, TreeCounts& c) {
    // The loop takes siblings and the recursion takes children, so the call depth follows the
    // plies of the tree and not the width of its lists.
    for (; ndp; ndp = node_at(ndp->sibling)) {
        ++c.all;
        // A node in neither table adds to all alone, so hi + yo can be less than all.
        if (ndp->status & NS_HI_HASHED) ++c.hi;
        else if (ndp->status & NS_YO_HASHED) ++c.yo;
        if (node_proven(ndp)) ++c.mate;
        if (node_disproven(ndp)) ++c.escape;
        if (ndp->next) count_tree(node_at(ndp->next), c);
    }
}

// Solved nodes of a free list: proven ones into mate, disproven ones into escape.
void count_solved(uint32_t list, uint64_t& mate, uint64_t& escape) {
    // Free lists are chained through next, not sibling. Nodes neither proven nor disproven are
    // passed over and count nowhere.
    for (const NODE* n = node_at(list); n; n = node_at(n->next)) {
        if (node_proven(n)) ++mate;
        else if (node_disproven(n)) ++escape;
    }
}

uint64_t count_chains(const uint32_t* table) {
    uint64_t n = 0;
    // The mask is itself the last index, hence <=; both tables are walked with the same mask.
    for (uint32_t i = 0; i <= node_table_mask; ++i)
        for (const NODE* x = node_at(table[i]); x; x = node_at(x->hash_next)) ++n;
    return n;
}

}  // namespace

// Builds destination, 同, piece, then either 打 or the promotion and turn marks with the origin: a
// promoting move from 77 to 76 gives 76, the piece, 成 and <77.
const char* format_trace_move(const MOVE* mv, int ply) {
    RingText t{move_ring[move_ring_turn++ % 4]};
    t.buf[0] = '\0';
    if (mv->pc == NO_PIECE || mv->pc == 0) {
        t.add("初形");
        return t.buf;
    }
    t.add_square(mv->to);
    if (same_as_previous(mv, ply)) t.add("同");
    if (const char* face = pc_text[mv->pc]) t.add(face);
    // A drop has no origin square, so the text ends here, before the flags are looked at.
    if (mv->from == NOP) {
        t.add("打");
        return t.buf;
    }
    if (mv->flag & MV_PROMOTE) t.add("成");
    if (mv->flag & MV_TURN) t.add("転");
    t.add("<");
    t.add_square(mv->from);
    return t.buf;
}

const char* format_proof_number(uint64_t v) {
    char* buf = number_ring[number_ring_turn++ % 8];
    if (v == PN_INF) std::snprintf(buf, RING_TEXT_SIZE, "∞");
    else if (v < PN_INF && PN_INF - v <= 9999) std::snprintf(buf, RING_TEXT_SIZE, "∞-%llu", static_cast<unsigned long long>(PN_INF - v));
    else std::snprintf(buf, RING_TEXT_SIZE, "%llu", static_cast<unsigned long long>(v));
    return buf;
}

int print_trace_line(const PHASE* php) {
    const int d = php->depth;
    const int t = trace_level;
    // Nothing is printed below the trace level. With level 3, depth 4 returns 0 and the caller
    // goes on, while depth 5 returns 1.
    if (d > t) return d >= t + 2 ? 1 : 0;

    char text[3 + NOTATION_SIZE];
    if (php->phase_flags & PF_RETRO) {
        // Copies the three characters without a NUL; format_retro_move writes its text directly
        // behind them.
        std::memcpy(text, "R] ", 3);
        format_retro_move(php, text + 3);
    } else {
        format_move(php, text);
    }
    // The column starts again after trace_print_width plies: with width 4, depths 1 to 4 use
    // columns 0 to 3 and depth 5 is back at 0.
    const int c = (d - 1) % trace_print_width;
    FILE* out = output_file;
    if (out == nullptr) {
        clear_line_win32(console_out);
        out = stdout;
    }
    // Column 0 needs its own format, because %*c prints its blank even at width 0.
    if (c == 0) std::fprintf(out, "%2d: %s\n", d, text);
    else std::fprintf(out, "%*c%2d: %s\n", 2 * c, ' ', d, text);
    // Flushed before the check, since a buffered write may report its failure only now.
    std::fflush(out);
    check_written(out);
    // At the trace level itself the answer depends on parity: with move_limit 7, level 4 returns 1
    // at depth 4, but level 5 returns 0 there and the caller ends at depth 7.
    return d == t && ((move_limit ^ t) & 1) ? 1 : 0;
}

void print_trace_rule() {
    std::fputs("--------------------\n", output_file);
    check_written(output_file);
}

void print_trace_node(const NODE* ndp) {
    const int d = ndp->depth;
    const char* mv = format_trace_move(&ndp->move, d);
    const char* pn = format_proof_number(ndp->PR_NO);
    const char* dn = format_proof_number(ndp->DP_NO);
    // The thresholds are kept per ply, not per node, and set-up allocates these arrays only for
    // the df-pn and width-first searches, so this must not be called from another search.
    const char* pt = format_proof_number(pn_threshold[d]);
    const char* dt = format_proof_number(dn_threshold[d]);
    // 0xffff marks a node with no known length, shown as 0. Otherwise depth and remaining length
    // are added up: depth 3 with 4 to go prints 3+4=7.
    if (ndp->rest_len == 0xffff)
        std::fprintf(output_file, "% 3d: %-13s (%s,%s) [%s,%s] %d %04x %d\n", d, mv, pn, dn, pt, dt, 0,
                     ndp->status, node_line_tail(ndp));
    else
        std::fprintf(output_file, "% 3d: %-13s (%s,%s) [%s,%s] %d+%d=%d %04x %d\n", d, mv, pn, dn, pt, dt, d,
                     ndp->rest_len, static_cast<uint16_t>(d + ndp->rest_len), ndp->status, node_line_tail(ndp));
    check_written(output_file);
}

void print_trace_node_verdict(const NODE* ndp, const char* label) {
    std::fprintf(output_file, "% 3d: %-13s %s\n", ndp->depth, format_trace_move(&ndp->move, ndp->depth), label);
    check_written(output_file);
}

void print_trace_child_verdict(const NODE* ndp, const char* label) {
    // Two more blanks in front and a move field two narrower (11 for 13) keep the label in the
    // same column as in print_trace_node_verdict.
    std::fprintf(output_file, "  % 3d: %-11s %s\n", ndp->depth, format_trace_move(&ndp->move, ndp->depth), label);
    check_written(output_file);
}

void print_trace_children(const NODE* ndp) {
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        const int d = c->depth;
        const char* mv = format_trace_move(&c->move, d);
        const char* pn = format_proof_number(c->PR_NO);
        const char* dn = format_proof_number(c->DP_NO);
        // The 64-bit board key is printed as two 32-bit halves, high half first.
        const auto key_high = static_cast<uint32_t>(c->board_key >> 32);
        const auto key_low = static_cast<uint32_t>(c->board_key);
        if (c->rest_len == 0xffff)
            std::fprintf(output_file, "  % 3d: %-11s (%s,%s) %d %04x %08x-%08x %08x\n", d, mv, pn, dn, 0, c->status,
                         key_high, key_low, c->hand_key);
        else
            std::fprintf(output_file, "  % 3d: %-11s (%s,%s) %d+%d=%d %04x %08x-%08x %08x\n", d, mv, pn, dn, d,
                         c->rest_len, static_cast<uint16_t>(d + c->rest_len), c->status, key_high, key_low,
                         c->hand_key);
        check_written(output_file);
    }
}

void print_proof_tree(const NODE* ndp, FILE* stream) {
    // The walk does not update node_stack, so ply -1 turns the 同 test off; a comparison would use
    // moves of some other line.
    std::fprintf(stream, "%*c%2d: %s\n", 2 * ndp->depth, ' ', ndp->depth, format_trace_move(&ndp->move, -1));
    check_written(stream);
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
        if (node_proven(c)) print_proof_tree(c, stream);
}

void print_memory_stats(const char* heading) {
    // Five buffers, because the tree line passes five formatted counts to one printf and each must
    // keep its own text.
    char a[COUNT_TEXT_SIZE], b[COUNT_TEXT_SIZE], c[COUNT_TEXT_SIZE], d[COUNT_TEXT_SIZE], e[COUNT_TEXT_SIZE];
    erase_eos_win32(console_out);
    std::printf("%s\n", heading);

    uint64_t free_count = 0;
    for (const NODE* n = node_at(node_free); n; n = node_at(n->next)) ++free_count;
    std::printf("  free-node:%12s\n", format_count(a, free_count));

    uint64_t hashed_mate = 0, hashed_escape = 0, backup_mate = 0, backup_escape = 0;
    count_solved(node_free_hashed, hashed_mate, hashed_escape);
    if (hashed_mate + hashed_escape > 0)
        std::printf("free-hashed:%12s (mate: %s, escape: %s)\n", format_count(a, hashed_mate + hashed_escape),
                    format_count(b, hashed_mate), format_count(c, hashed_escape));
    count_solved(node_free_backup, backup_mate, backup_escape);
    if (backup_mate + backup_escape > 0)
        std::printf("free-backup:%12s (mate: %s, escape: %s)\n", format_count(a, backup_mate + backup_escape),
                    format_count(b, backup_mate), format_count(c, backup_escape));

    TreeCounts tree;
    count_tree(ndp_root, tree);
    std::printf("       tree:%12s (hi: %s, yo: %s, m: %s, e: %s)\n", format_count(a, tree.all), format_count(b, tree.hi),
                format_count(c, tree.yo), format_count(d, tree.mate), format_count(e, tree.escape));

    // These chains are shown for comparison and left out of the total below, as hashed nodes in
    // the tree would otherwise be counted twice.
    const uint64_t in_hi = count_chains(hi_hash), in_yo = count_chains(yo_hash);
    std::printf("  【 hashed:%12s (hi: %s, yo: %s) 】\n", format_count(a, in_hi + in_yo), format_count(b, in_hi),
                format_count(c, in_yo));

    // Widened before the multiplication, so that a large pool does not overflow 32 bits.
    const uint64_t allocated = uint64_t{node_blocks} * NODE_BLOCK;
    // Unsolved nodes on the hashed and backup lists are not in this sum; they show up in the
    // bracketed difference on the total line.
    const uint64_t seen = free_count + hashed_mate + hashed_escape + backup_mate + backup_escape + tree.all;
    if (seen == allocated)
        std::printf("      total:%12s / %s\n", format_count(a, allocated), format_count(b, seen));
    else
        std::printf("      total:%12s / %s (%s)\n", format_count(a, allocated), format_count(b, seen),
                    format_count(c, allocated - seen));
    std::printf("\n");
    std::fflush(stdout);
    check_written(stdout);
}
