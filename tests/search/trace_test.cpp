// Trace and diagnostic output: the move and number texts, trace lines with their
// cut and indentation, node, verdict and child lines, the proven-tree dump, the
// memory statistics, write failures, and /T and /X runs end to end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/pools.h"
#include "search/trace.h"
#include "support/program_run.h"
#include "support/reader_fixture.h"
#include "support/test_files.h"

namespace {

// The count must be zero or more: a negative n would become a huge size_t in the cast and the
// string constructor would throw.
const std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

MOVE silver_promotes_32_23() { return make_move(PC_GI, sq(32), sq(23), MV_PROMOTE); }

// Nodes from a fresh pool, a current line (node_stack) and thresholds per ply.
class TraceNodes : public ::testing::Test {
protected:
    // Each test starts on empty pools and on arrays owned by the fixture. output_file is null
    // here, so a test that wants the text in a file has to go through output_of or set the pointer
    // itself.
    void SetUp() override {
        reset_problem_state();
        reset_pools();
        memory_limit = 0x7fffffff;
        ndp_root = nullptr;
        // Saved before node_stack is redirected. The other way round, TearDown would restore a
        // pointer into the fixture's own array, which is gone after the test.
        saved_stack = node_stack;
        node_stack = stack;
        pn_threshold = pn;
        dn_threshold = dn;
        output_file = nullptr;
    }
    // The global pointers are taken off the fixture's arrays here, because those arrays end with
    // the fixture object while the globals live on.
    void TearDown() override {
        clear_node_tables();
        // MemoryStatistics puts node indices into these two list heads by hand. They are zeroed so
        // that no head still names a node once the pools are reset.
        node_free_hashed = node_free_backup = 0;
        reset_pools();
        node_stack = saved_stack;
        pn_threshold = dn_threshold = nullptr;
        ndp_root = nullptr;
        stip_flags = 0;
        output_file = nullptr;
    }

    // Builds a node without a position: the phase that comes with alloc_node goes back to its pool
    // and the index becomes 0. The defaults describe an open node with numbers (1,1) and no status
    // bits. Fields not set here, such as rest_len and the keys, keep what alloc_node left in them,
    // so a test that needs a certain value sets it afterwards.
    static NODE* node(int depth, const MOVE& mv, uint32_t pr = 1, uint32_t dp = 1, uint16_t status = 0) {
        NODE* n = alloc_node();
        free_phase(phase_at(n->phase));
        n->phase = 0;
        n->depth = static_cast<uint16_t>(depth);
        n->move = mv;
        n->PR_NO = pr;
        n->DP_NO = dp;
        n->status = status;
        return n;
    }
    // Children in the order given (push_child puts each at the head).
    static void children(NODE* parent, std::initializer_list<NODE*> list) {
        std::vector<NODE*> v(list);
        // Walking backwards undoes the reversal: for {a, b, c} the pushes are c, b, a, and the
        // finished list reads a, b, c.
        for (auto it = v.rbegin(); it != v.rend(); ++it) push_child(parent, *it);
    }

    // What fn writes into the output file.
    template <typename F>
    static std::string output_of(F fn) {
        // output_file points at the stream only while fn runs and is null again afterwards, so
        // later trace calls cannot write to a stream that written_text has finished with.
        return written_text([&](FILE* f) {
            output_file = f;
            fn();
            output_file = nullptr;
        });
    }

    // Indexed by ply, so tests may use plies 0 to 7. Entries stay null unless a test fills them,
    // and a null entry for the ply before means there is no earlier move to compare with.
    NODE* stack[8] = {};
    uint32_t pn[8] = {}, dn[8] = {};
    NODE** saved_stack = nullptr;
};

}  // namespace

// Pins both edges of the short form. PN_INF is 1073741823, so distances 1 to 9999 print as "∞-n",
// while distance 10000 prints the plain 1073731823. Values above PN_INF are plain numbers too:
// 0x40000000 is just one higher and gets no sign.
TEST(FormatProofNumber, InfinityAndNearInfinity) {
    const struct {
        uint64_t v;
        const char* text;
    } cases[] = {
        {PN_INF, "∞"},
        {PN_INF - 1, "∞-1"},
        {PN_INF - 9999, "∞-9999"},
        {PN_INF - 10000, "1073731823"},
        {0x40000000, "1073741824"},
        {0xffffffffu, "4294967295"},
        {1, "1"},
        {0, "0"},
    };
    for (const auto& c : cases) EXPECT_STREQ(format_proof_number(c.v), c.text) << c.v;
}

// A node line holds four number texts and a child line two at once.
TEST(FormatProofNumber, EightTextsStayValid) {
    const char* held[8];
    // All eight pointers are collected before the first comparison. With only four buffers, for
    // example, held[0] would read 14 instead of 10, because the fifth call would have overwritten
    // it.
    for (int i = 0; i < 8; ++i) held[i] = format_proof_number(static_cast<uint64_t>(i) + 10);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(std::string(held[i]), std::to_string(i + 10));
}

// 同 stands for a move to the square reached one ply earlier, found through node_stack[ply - 1]. A
// move to 23 gets it at ply 2, since stack[1] went to 23, but not at ply 3, since stack[2] went to
// 55. Ply 1 gives none although stack[0] also went to 23, and ply -1 asks for the text without any
// line.
TEST_F(TraceNodes, FormatTraceMove) {
    // The line so far: plies 0 and 1 moved to 23, ply 2 to 55.
    MOVE to23 = make_move(PC_KI, sq(22), sq(23));
    stack[0] = node(0, to23);
    stack[1] = node(1, to23);
    stack[2] = node(2, make_move(PC_FU, NOP, sq(55)));
    MOVE no_piece = silver_promotes_32_23();
    // Only the piece is cleared; the squares and the promotion flag stay. The expected 初形 shows
    // that the piece code alone decides this text.
    no_piece.pc = 0;
    // Carries the flags, class bits and extra squares that must leave no mark in the text. In
    // particular MV_SAME does not produce 同, which depends on the line in node_stack.
    MOVE quiet_flags = make_move(PC_GI, sq(32), sq(23), MV_SAME | MV_RELOC | (5 << MV_CLASS_SHIFT));
    quiet_flags.via = sq(44);
    quiet_flags.reloc = sq(99);

    const struct {
        MOVE mv;
        int ply;
        const char* text;
    } cases[] = {
        {empty_move, 2, "初形"},
        {no_piece, -1, "初形"},
        {make_move(PC_FU, NOP, sq(55)), -1, "55歩打"},
        {make_move(PC_FU, NOP, sq(23)), 2, "23同歩打"},
        {silver_promotes_32_23(), -1, "23銀成<32"},
        {silver_promotes_32_23(), 1, "23銀成<32"},
        {silver_promotes_32_23(), 2, "23同銀成<32"},
        {silver_promotes_32_23(), 3, "23銀成<32"},
        {make_move(PC_GI, sq(32), sq(23), MV_PROMOTE | MV_TURN), -1, "23銀成転<32"},
        {make_move(PC_GI, sq(32), sq(23), MV_TURN), -1, "23銀転<32"},
        {quiet_flags, -1, "23銀<32"},
        {make_move(PC_RY, sq(28), sq(11), 0), -1, "11龍<28"},
    };
    for (const auto& c : cases) EXPECT_STREQ(format_trace_move(&c.mv, c.ply), c.text) << c.text;
}

TEST_F(TraceNodes, MoveTextsLastFourCalls) {
    MOVE drops[5];
    const char* held[5];
    // The drops go to 51 through 55, so each text is different and shows which call last wrote the
    // buffer a pointer refers to. held[0] and held[4] end up sharing one.
    for (int i = 0; i < 5; ++i) {
        drops[i] = make_move(PC_FU, NOP, sq(51 + i));
        held[i] = format_trace_move(&drops[i], -1);
    }
    // The fifth call took the first buffer again.
    EXPECT_STREQ(held[0], "55歩打");
    for (int i = 1; i < 5; ++i) EXPECT_EQ(std::string(held[i]), std::to_string(51 + i) + "歩打");
}

// Printing and the returned answer are checked apart. At trace level 3, ply 4 prints nothing and
// answers 0, while ply 5 prints nothing and answers 1. At level 4, ply 4 prints either way, but
// answers 1 with move_limit 7 and 0 with 8. The indent in the table is 2 * ((ply - 1) % width):
// with width 50, ply 50 gets 98 blanks, ply 51 none and ply 52 two, while a width of 60000 gives
// ply 52 its full 102.
TEST_F(TraceNodes, TraceLineCutAndIndentation) {
    const struct {
        int trace, limit, width, depth;
        bool retro;
        std::string line;
        int answer;
    } cases[] = {
        {3, 7, 50, 1, false, " 1: 76歩<77\n", 0},
        {3, 7, 50, 2, false, blanks(2) + " 2: 76歩<77\n", 0},
        {3, 7, 50, 3, false, blanks(4) + " 3: 76歩<77\n", 0},
        {3, 7, 50, 4, false, "", 0},
        {3, 7, 50, 5, false, "", 1},
        {3, 7, 50, 9, false, "", 1},
        {4, 7, 50, 4, false, blanks(6) + " 4: 76歩<77\n", 1},
        {4, 8, 50, 4, false, blanks(6) + " 4: 76歩<77\n", 0},
        {4, 8, 50, 3, false, blanks(4) + " 3: 76歩<77\n", 0},
        {60, 61, 50, 50, false, blanks(98) + "50: 76歩<77\n", 0},
        {60, 61, 50, 51, false, "51: 76歩<77\n", 0},
        {60, 61, 50, 52, false, blanks(2) + "52: 76歩<77\n", 0},
        {60, 61, 60000, 52, false, blanks(102) + "52: 76歩<77\n", 0},
        {3, 7, 50, 2, true, blanks(2) + " 2: R] 77歩<76\n", 0},
    };
    for (const auto& c : cases) {
        trace_level = static_cast<uint16_t>(c.trace);
        move_limit = static_cast<uint16_t>(c.limit);
        trace_print_width = c.width;
        PHASE p = position_after(make_move(PC_FU, sq(77), sq(76)), true, static_cast<uint16_t>(c.depth));
        // A retro position is marked "R]" and its squares change places: the move from 77 to 76 is
        // expected as 77歩<76.
        if (c.retro) p.phase_flags |= PF_RETRO;
        // Starts at a value no case expects, so a call that never stored its answer fails the
        // comparison below.
        int answer = -1;
        EXPECT_EQ(output_of([&] { answer = print_trace_line(&p); }), c.line) << c.trace << "/" << c.depth;
        EXPECT_EQ(answer, c.answer) << c.trace << "/" << c.depth;
    }
    // TearDown does not assign these globals, so the test puts them back itself.
    trace_level = move_limit = 0;
    trace_print_width = 50;
}

TEST_F(TraceNodes, TraceLineWithoutOutputFileGoesToConsole) {
    trace_level = 3;
    move_limit = 7;
    PHASE p = position_after(make_move(PC_FU, sq(77), sq(76)), true, 2);
    // The same text as the file gets for ply 2: two blanks of indent, then the number in two
    // columns.
    EXPECT_EQ(capture_stdout([&] { print_trace_line(&p); }), "   2: 76歩<77\n");
    trace_level = move_limit = 0;
}

// Field widths count CP932 bytes: 銀, 成, 歩, 打 and 同 take two columns each.
TEST_F(TraceNodes, NodeLines) {
    // The earlier move went to 55, so the move to 23 is written without 同.
    stack[1] = node(1, make_move(PC_FU, NOP, sq(55)));
    // The bracketed pair comes from the threshold arrays at the node's own ply, here index 2; the
    // pair in parentheses comes from the node.
    pn[2] = PN_INF;
    dn[2] = 10;
    // The move field is 13 columns wide: 23銀成<32 takes 2 + 4 + 3 = 9, which leaves 4 blanks, and
    // one more separates the fields. Counting UTF-8 bytes would give three for each kanji and
    // break the alignment.
    const std::string head = "  2: 23銀成<32" + blanks(4) + " (3,∞-2) [∞,10] ";
    const struct {
        uint32_t stip;
        uint16_t rest_len, rep_count;
        std::string tail;
    } cases[] = {
        {STIP_MATE, 5, 7, "2+5=7 0800 3\n"},
        {STIP_MATE, 0xffff, 7, "0 0800 3\n"},
        {STIP_DEVIL, 5, 2, "2+5=7 0800 2\n"},
        {STIP_OLDDEVILSELF, 0xffff, 4, "0 0800 4\n"},
    };
    // The tail holds length, status in hex and a last number. A rest_len of 5 at ply 2 reads
    // 2+5=7, and 0xffff reads 0. The last number is the move's class, 3, under STIP_MATE even
    // though rep_count is 7; under the two devil conditions it is rep_count.
    for (const auto& c : cases) {
        stip_flags = c.stip;
        NODE* n = node(2, make_move(PC_GI, sq(32), sq(23), MV_PROMOTE | (3 << MV_CLASS_SHIFT)), 3, PN_INF - 2,
                       NS_SETTLED);
        n->rest_len = c.rest_len;
        n->rep_count = c.rep_count;
        EXPECT_EQ(output_of([&] { print_trace_node(n); }), head + c.tail);
    }
}

TEST_F(TraceNodes, RuleAndVerdictLines) {
    // This move to 23 is what the children at ply 3 are compared with, so 金 to 23 gets 同. The node
    // n is at ply 2 and looks at the empty stack[1], so its own move to 23 does not.
    stack[2] = node(2, make_move(PC_KI, sq(22), sq(23)));
    NODE* n = node(2, silver_promotes_32_23());
    NODE* drop = node(3, make_move(PC_FU, NOP, sq(24)));
    NODE* same = node(3, make_move(PC_KI, sq(22), sq(23)));
    const std::string text = output_of([&] {
        print_trace_rule();
        print_trace_node_verdict(n, "詰2");
        print_trace_child_verdict(drop, "保留（ループ）");
        print_trace_child_verdict(same, "詰");
    });
    EXPECT_EQ(text, "--------------------\n"
                    "  2: 23銀成<32" + blanks(4) + " 詰2\n" +
                    "    3: 24歩打" + blanks(5) + " 保留（ループ）\n" +
                    "    3: 23同金<22" + blanks(2) + " 詰\n");
}

// Child lines use a move field of 11 columns, which 23同飛成<28 fills exactly. The 64-bit board key
// is split into two halves of eight hex digits, and leading zeros are kept in every key.
TEST_F(TraceNodes, ChildListInListOrderWithKeys) {
    NODE* n = node(2, make_move(PC_KI, sq(22), sq(23)));
    stack[2] = n;
    NODE* fresh = node(3, make_move(PC_FU, NOP, sq(24)));
    fresh->board_key = 0x0123456789abcdefULL;
    fresh->hand_key = 0xdeadbeef;
    NODE* mate = node(3, make_move(PC_KI, sq(22), sq(23)), 0, PN_INF, NS_MATE);
    // Zero is a real length and prints as 3+0=3, unlike the first child, which has no length and
    // shows a bare 0.
    mate->rest_len = 0;
    mate->board_key = 1;
    mate->hand_key = 2;
    NODE* held = node(3, make_move(PC_HI, sq(28), sq(23), MV_PROMOTE), 0, 0, NS_HOLD);
    held->rest_len = 4;
    children(n, {fresh, mate, held});
    EXPECT_EQ(output_of([&] { print_trace_children(n); }),
              "    3: 24歩打" + blanks(5) + " (1,1) 0 0000 01234567-89abcdef deadbeef\n" +
              "    3: 23同金<22" + blanks(2) + " (0,∞) 3+0=3 8800 00000000-00000001 00000002\n" +
              "    3: 23同飛成<28 (0,0) 3+4=7 1800 00000000-00000000 00000000\n");
}

// A child appears only if its PR_NO is 0, and the walk goes down only through children that
// appear. So a2 with (1,1) is left out, and b1 is left out although it is proven, because its
// parent b is not. Both proven children of the root are listed, not just the first.
TEST_F(TraceNodes, ProofTreeFollowsProvenChildren) {
    NODE* root = node(0, empty_move, 0, PN_INF);
    NODE* a = node(1, silver_promotes_32_23(), 0, PN_INF);
    NODE* b = node(1, make_move(PC_FU, NOP, sq(13)), PN_INF, 0);
    NODE* c = node(1, make_move(PC_FU, NOP, sq(55)), 0, PN_INF);
    NODE* a1 = node(2, make_move(PC_KI, sq(22), sq(23)), 0, PN_INF);
    NODE* a2 = node(2, make_move(PC_KI, sq(22), sq(12)), 1, 1);
    NODE* a11 = node(3, make_move(PC_FU, NOP, sq(24)), 0, PN_INF);
    NODE* b1 = node(2, make_move(PC_KI, sq(22), sq(12)), 0, PN_INF);
    children(root, {a, b, c});
    children(a, {a1, a2});
    children(a1, {a11});
    children(b, {b1});
    // The line in node_stack does not bring 同 into the dump.
    stack[1] = a;
    EXPECT_EQ(written_text([&](FILE* f) { print_proof_tree(root, f); }),
              "  0: 初形\n"
              "   1: 23銀成<32\n"
              "     2: 23金<22\n"
              "       3: 24歩打\n"
              "   1: 55歩打\n");
}

// Tree nodes are counted by walking from ndp_root, hashed nodes by walking the chains. In the tree
// count b carries both hash flags but goes under hi only, giving hi 3 and yo 1. d has no NS_MATE
// but still counts as a mate through its PR_NO of 0.
TEST_F(TraceNodes, MemoryStatistics) {
    // The tree: root, three children, one grandchild.
    NODE* root = node(0, empty_move, 1, 1, NS_HI_HASHED);
    NODE* a = node(1, make_move(PC_FU, NOP, sq(13)), 0, PN_INF, NS_MATE | NS_YO_HASHED);
    NODE* b = node(1, make_move(PC_FU, NOP, sq(14)), PN_INF, 0, NS_ESCAPE | NS_YO_HASHED | NS_HI_HASHED);
    NODE* c = node(1, make_move(PC_FU, NOP, sq(15)));
    NODE* d = node(2, make_move(PC_FU, NOP, sq(16)), 0, PN_INF, NS_HI_HASHED);
    children(root, {a, b, c});
    children(a, {d});
    ndp_root = root;
    // The chains are linked by hand: root, b and d in one hi bucket, a in one yo bucket. This
    // gives the 3 + 1 = 4 hashed nodes, independent of the parent and child links.
    hi_hash[5] = node_index(root);
    root->hash_next = node_index(b);
    b->hash_next = node_index(d);
    yo_hash[7] = node_index(a);

    const std::string head = "ノード不足発生時\n\n";
    const std::string tree = "       tree:           5 (hi: 3, yo: 1, m: 2, e: 1)\n";

    // Released solved nodes (two counted, one open node that is not) on one list.
    auto released = [&](uint32_t& list) {
        NODE* x = node(3, empty_move, 0, PN_INF);
        NODE* y = node(3, empty_move, PN_INF, 0);
        NODE* z = node(3, empty_move);
        y->next = node_index(z);
        x->next = node_index(y);
        list = node_index(x);
        yo_hash[9] = node_index(x);
        x->hash_next = node_index(y);
    };

    // With both released lists empty, neither of their lines is printed, and the total matches the
    // pool size without a bracketed difference.
    EXPECT_EQ(capture_stdout([] { print_memory_stats("ノード不足発生時\n"); }),
              head + "  free-node:      99,995\n" + tree + "  【 hashed:           4 (hi: 3, yo: 1) 】\n" +
                  "      total:     100,000 / 100,000\n\n");

    released(node_free_hashed);
    EXPECT_EQ(capture_stdout([] { print_memory_stats("ノード不足発生時\n"); }),
              head + "  free-node:      99,992\n" + "free-hashed:           2 (mate: 1, escape: 1)\n" + tree +
                  "  【 hashed:           6 (hi: 3, yo: 3) 】\n" + "      total:     100,000 / 99,999 (1)\n\n");

    // Moves the whole list to the other head. Only the label of its line may change; all the
    // counts stay the same.
    std::swap(node_free_hashed, node_free_backup);
    EXPECT_EQ(capture_stdout([] { print_memory_stats("ノード不足発生時\n"); }),
              head + "  free-node:      99,992\n" + "free-backup:           2 (mate: 1, escape: 1)\n" + tree +
                  "  【 hashed:           6 (hi: 3, yo: 3) 】\n" + "      total:     100,000 / 99,999 (1)\n\n");
}

// A trace line that cannot be written ends the run as a failed solution write does.
TEST_F(TraceNodes, WriteFailureEndsWithCode2) {
    // Opening /dev/full succeeds and writing to it fails with "no space left", which is the error
    // these cases need. Systems without the device skip the test.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    trace_level = 3;
    move_limit = 3;
    PHASE p = position_after(make_move(PC_FU, sq(77), sq(76)), true, 1);
    NODE* n = node(1, make_move(PC_FU, sq(77), sq(76)));
    // Buffered output can hide a failed write until the stream is flushed. The node and tree cases
    // therefore turn buffering off before their first output, while the trace line case leaves it
    // on.
    const struct {
        const char* name;
        std::function<void(FILE*)> write;
    } cases[] = {
        {"trace line", [&](FILE* f) { output_file = f; print_trace_line(&p); }},
        {"node line", [&](FILE* f) { output_file = f; setvbuf(f, nullptr, _IONBF, 0); print_trace_node(n); }},
        {"proof tree", [&](FILE* f) { setvbuf(f, nullptr, _IONBF, 0); print_proof_tree(n, f); }},
    };
    for (const auto& c : cases) {
        // Each case runs in a child because the expected outcome is the end of the process, which
        // would otherwise take the test program with it.
        ChildResult r = run_in_child_stderr([&] {
            FILE* f = std::fopen("/dev/full", "w");
            if (f != nullptr) c.write(f);
        });
        EXPECT_EQ(r.exit_code, 2) << c.name;
        EXPECT_EQ(r.err, "\n\nzorp: 出力ファイル書込みエラー...\n\n") << c.name;
    }
    trace_level = move_limit = 0;
}

// ---- /T and /X runs of the program ----

namespace {

// Terminal output as lines, escape sequences and carriage returns removed.
std::vector<std::string> screen_lines(const std::string& raw) {
    std::string s;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
            // Steps past both ESC and '[' first, since '[' itself lies between '@' and '~' and
            // would be taken for the final byte. For ESC[31mA the inner loop stops on 'm', the
            // outer loop steps over it, and 'A' is the next character kept.
            i += 2;
            while (i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~')) ++i;
            continue;
        }
        if (raw[i] != '\r') s += raw[i];
    }
    std::vector<std::string> lines;
    std::stringstream ss(s);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    return lines;
}

// The ply of a trace line ("%*c%2d: " indented by two blanks a ply), or 0.
int trace_ply(const std::string& line) {
    size_t lead = line.find_first_not_of(' ');
    if (lead == std::string::npos || line.compare(lead, 5, "*** ") == 0) return 0;
    size_t colon = line.find(": ", lead);
    // A ply number takes at most two columns, so a colon further along belongs to other text.
    if (colon == std::string::npos || colon - lead > 2) return 0;
    int ply = 0;
    for (size_t i = lead; i < colon; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        ply = ply * 10 + (line[i] - '0');
    }
    // Result marks carry a ply number too, such as 4 in a /T3 run. They are reported as 0 so that
    // the caller's upper limit applies to move lines only.
    if (line.compare(colon + 2, 4, "*** ") == 0) return 0;
    // The indent of 2 * (ply - 1) plus two columns for the number puts the colon at 2 * ply: for
    // ply 3, 4 + 2 = 6. A numbered line with its colon elsewhere gives -1, which callers treat as
    // bad indentation. This holds as long as the indent has not wrapped at the print width.
    return colon == static_cast<size_t>(2 * ply) ? ply : -1;
}

}  // namespace

TEST(TraceRun, T3WritesPliesOneToThreeAndEnds) {
    const std::string dir = temp_dir("trace");
    PtyResult r = run_zorp({problem_file("mate3.txt"), "/T3"}, dir);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = screen_lines(r.output);
    int seen[4] = {};
    for (const std::string& line : lines) {
        int ply = trace_ply(line);
        EXPECT_GE(ply, 0) << "badly indented: " << line;
        EXPECT_LE(ply, 3) << line;
        // The EXPECT checks above do not stop the loop, so a ply of -1 or above 3 can still arrive
        // here and must not be used as an index.
        if (ply >= 1 && ply <= 3) ++seen[ply];
        EXPECT_EQ(line.find("不詰"), std::string::npos) << line;
        EXPECT_EQ(line.find("検討完了"), std::string::npos) << line;
    }
    // Without this, a run that printed no trace lines at all would pass the checks in the loop.
    for (int ply = 1; ply <= 3; ++ply) EXPECT_GT(seen[ply], 0) << ply;
    // The run ends with the trace's end line; only the memory report follows.
    const std::string end = "  トレース終了";
    std::string last;
    for (const std::string& line : lines) {
        if (line == "【メモリ使用状況】") break;
        if (!line.empty()) last = line;
    }
    // Compares the end of the last non-empty line. The min keeps the subtraction from wrapping
    // when that line is shorter than the expected text, in which case substr would throw.
    EXPECT_EQ(last.substr(last.size() - std::min(last.size(), end.size())), end);
}

TEST(TraceRun, T3MarksTheMatesAtPlyThree) {
    const std::string dir = temp_dir("trace");
    PtyResult r = run_zorp({problem_file("mate3.txt"), "/T3"}, dir);
    ASSERT_FALSE(r.timed_out);
    // The mark is numbered one ply past the deepest move line, at 2 * (4 - 1) = 6 blanks. It is
    // looked up in the raw output because trace_ply answers 0 for such lines.
    EXPECT_NE(r.output.find(blanks(6) + " 4: *** 詰 ***"), std::string::npos);
}

TEST(TraceRun, NodeTraceNeedsOutputFile) {
    const std::string dir = temp_dir("trace");
    // The rule as a line of its own (the board frame has longer runs of hyphens).
    const std::string rule = "\n--------------------\n";
    PtyResult console = run_zorp({problem_file("mate3.txt"), "/XX01"}, dir);
    ASSERT_FALSE(console.timed_out);
    EXPECT_EQ(console.exit_code, 0);
    EXPECT_EQ(console.output.find(rule), std::string::npos);

    // The same run with an output file added. The relative name ends up in the run's directory,
    // where it is read back below.
    PtyResult filed = run_zorp({problem_file("mate3.txt"), "/XX01", "/Otrace.txt"}, dir);
    ASSERT_FALSE(filed.timed_out);
    EXPECT_EQ(filed.exit_code, 0);
    EXPECT_EQ(filed.output.find(rule), std::string::npos);
    const std::string file = read_file(dir + "/trace.txt");
    // The root is written with numbers (1,1), both thresholds infinite, and no length, status or
    // class yet. 初形 takes 4 of the 13 columns, hence 9 blanks.
    EXPECT_NE(file.find(rule + "  0: 初形" + blanks(9) + " (1,1) [∞,∞] 0 0000 0\n"), std::string::npos);
    EXPECT_NE(file.find("  1: "), std::string::npos);
}

TEST(TraceRun, TraceIntoFailingFileEndsWithCode2) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const std::string dir = temp_dir("trace");
    // The option letter is followed directly by an absolute path, so the output file is /dev/full.
    PtyResult r = run_zorp({problem_file("mate3.txt"), "/T3", "/O/dev/full"}, dir);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 2);
    // The terminal output is normalised first, because the text searched for ends in a bare line
    // feed.
    EXPECT_NE(lf_text(r.output).find("zorp: 出力ファイル書込みエラー...\n"), std::string::npos);
    // The run must stop at the failed write, before it reaches the closing line of the trace.
    EXPECT_EQ(r.output.find("トレース終了"), std::string::npos);
}
