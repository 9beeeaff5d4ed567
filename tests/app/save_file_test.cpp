// Save file: record layouts, the sections written from a search state and
// read back record by record, cut and corrupted files, the prompt, the head,
// and when the interrupt handler offers the file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/interrupt.h"
#include "core/program.h"
#include "host/console.h"
#include "problem/options.h"
#include "support/pty_runner.h"
#include "app/save_fixture.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace {

// Bytes are compared as hex text, so a failed comparison prints a readable row such as "01 93 00 "
// instead of control characters. The loop variable is unsigned char because a plain char holding
// 0x93 may be negative, would print as ffffff93 and would not fit the four-byte buffer.
std::string hex(const std::string& bytes) {
    std::string s;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x ", c);
        s += b;
    }
    return s;
}

// Taking ints lets a table write bytes above 0x7f directly; in an initializer list of char such
// constants would be narrowing errors where char is signed.
std::string as_bytes(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s += static_cast<char>(c);
    return s;
}

// The move exactly as it lies in memory, which is the form the expected records below have it in.
// A change to the layout of MOVE therefore changes the file format too.
std::string move_bytes(const MOVE& m) { return std::string(reinterpret_cast<const char*>(&m), sizeof m); }

// Offsets just after the closing tag of each section present.
std::vector<size_t> section_ends(const std::string& bytes, std::initializer_list<const char*> tags) {
    std::vector<size_t> ends;
    for (const char* t : tags) {
        size_t open = bytes.find(t);
        if (open == std::string::npos) continue;
        // The opening and closing tags of a section are the same four characters, so the search
        // for the closing one starts behind the opening one. A section that is absent or not
        // closed adds no end.
        size_t close = bytes.find(t, open + 4);
        if (close != std::string::npos) ends.push_back(close + 4);
    }
    return ends;
}

}  // namespace

class SaveFileTest : public SaveFixture {};

TEST_F(SaveFileTest, NodeRecordLayouts) {
    const MOVE m = move_a();
    // A record is the depth, a flag byte, the status in two bytes, the two numbers, the rest
    // length and then the move, low bytes first. Flag 0x01 marks the last sibling, 0x02 a node
    // with children and 0x04 the number pair 1/1, which is not written out. The pair is also left
    // out for mate, escape and null nodes, whatever values it holds: 7/9 under NS_MATE gives the
    // same bytes as 0/PN_INF.
    struct Case {
        int limit;
        uint16_t depth;
        // Each number takes one, two or four bytes. Flag 0x10 says one byte for PR and 0x40 two;
        // 0x20 and 0x80 say the same for DP; no flag means four. In the first case PR 1 and DP 300
        // give 0x10 + 0x80, and with the children and last flags 0x93, followed by 01 and 2c 01.
        uint32_t pr, dp;
        uint16_t status;
        bool children;
        int last;
        uint16_t rest;
        std::string head;
    } cases[] = {
        {7, 1, 1, 300, 0, true, 1, 0xffff, as_bytes({0x01, 0x93, 0x00, 0x00, 0x01, 0x2c, 0x01, 0xff})},
        {7, 2, 0, PN_INF, NS_MATE, false, 0, 0, as_bytes({0x02, 0x00, 0x00, 0x88, 0x00})},
        {7, 2, 7, 9, NS_MATE, false, 0, 0, as_bytes({0x02, 0x00, 0x00, 0x88, 0x00})},
        {7, 2, PN_INF, 0, NS_ESCAPE, true, 0, 4, as_bytes({0x02, 0x02, 0x00, 0x48, 0x04})},
        {7, 3, 0, 0, NS_NULL, false, 0, 3, as_bytes({0x03, 0x00, 0x00, 0x20, 0x03})},
        {7, 2, 1, 1, NS_YO_HASHED, false, 1, 5, as_bytes({0x02, 0x05, 0x04, 0x00, 0x05})},
        {7, 3, 70000, 5, 0, false, 0, 3, as_bytes({0x03, 0x20, 0x00, 0x00, 0x70, 0x11, 0x01, 0x00, 0x05, 0x03})},
        {300, 260, 2, 0x10000, 0, false, 1, 40,
         as_bytes({0x04, 0x01, 0x11, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x28, 0x00})},
        {300, 3, 0x1234, 0x100, 0, false, 0, 0xffff,
         as_bytes({0x03, 0x00, 0xc0, 0x00, 0x00, 0x34, 0x12, 0x00, 0x01, 0xff, 0xff})},
    };
    for (const Case& c : cases) {
        // The move limit sets the width of the depth and the rest length: one byte at 7, two at
        // 300. An unset rest length of 0xffff is written as ff in the narrow form and as ff ff in
        // the wide one.
        move_limit = static_cast<uint16_t>(c.limit);
        NODE n{};
        // Only whether next is zero matters here, since it decides the children flag; no node has
        // to exist behind the 1.
        n.next = c.children ? 1 : 0;
        n.depth = c.depth;
        n.PR_NO = c.pr;
        n.DP_NO = c.dp;
        n.status = c.status;
        n.rest_len = c.rest;
        n.move = m;
        std::string bytes = written_text([&](FILE* f) { write_node_record(&n, c.last, f); });
        EXPECT_EQ(hex(bytes), hex(c.head + move_bytes(m))) << "PR " << c.pr << " DP " << c.dp;
    }
}

// An escape entry is its rest length, the eight-byte board key, the four-byte hand key and a
// one-byte reference count, low bytes first. As in the node records, the move limit decides
// whether the rest length takes one byte or two.
TEST_F(SaveFileTest, EscapeRecordLayouts) {
    HASH_POS e{};
    e.board_key = 0x0102030405060708ull;
    e.hand_key = 0x0a0b0c0d;
    e.ref_count = 3;
    e.tag = 77;  // not stored
    struct Case {
        int limit;
        uint16_t rest;
        std::string bytes;
    } cases[] = {
        {7, 5, as_bytes({0x05, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x0d, 0x0c, 0x0b, 0x0a, 0x03})},
        {300, 0x123, as_bytes({0x23, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x0d, 0x0c, 0x0b, 0x0a, 0x03})},
    };
    for (const Case& c : cases) {
        move_limit = static_cast<uint16_t>(c.limit);
        e.rest_len = c.rest;
        EXPECT_EQ(hex(written_text([&](FILE* f) { write_escape_entry(&e, f); })), hex(c.bytes)) << c.limit;
    }
}

// A helpmate's line, last mate and escape tables come back record for record;
// at 300 moves every rest length and bucket end takes two bytes.
TEST_F(SaveFileTest, HelpmateStateRoundTrip) {
    for (int n : {7, 300}) {
        SCOPED_TRACE(n);
        restart();
        help_state(n);
        // The line is saved from the moves in the phase stack but comes back in last_line_moves.
        // Both are indexed by ply with slot 0 before the first move, hence line[j - 1] in the
        // checks below.
        const std::vector<MOVE> line = {phase_stack[1]->move, phase_stack[2]->move, phase_stack[3]->move};
        const PHASE mate = last_mate_phase;
        const std::string text = mate_text;
        const auto he3 = escape_chain(mhe_buckets, 3), he15 = escape_chain(mhe_buckets, 15);
        const auto ye0 = escape_chain(mye_buckets, 0);
        const std::string bytes = written_text(write_save_sections);
        // The binary part opens with 0x1a, the tag and the move count 3 as two bytes. The length 7
        // is passed because the count's high byte is zero and would otherwise end the string
        // early.
        EXPECT_EQ(hex(bytes.substr(0, 7)), hex(std::string("\x1a#MV#\x03\x00", 7)));
        EXPECT_EQ(bytes.find("#ND#"), std::string::npos);

        // With the state emptied first, whatever the checks below find must have come out of the
        // bytes.
        clear_restored_state();
        FILE* f = text_stream(bytes);
        EXPECT_EQ(read_save_sections(f), 0);
        std::fclose(f);

        EXPECT_TRUE(moves_equal(last_line_moves[0], empty_move));
        for (int j = 1; j <= 3; ++j) EXPECT_TRUE(moves_equal(last_line_moves[j], line[j - 1])) << j;
        // Slots behind the line must be empty up to move_limit + 1, not just the first one. ASSERT
        // stops at the first wrong slot, where EXPECT could report some three hundred of them.
        for (int j = 4; j <= n + 1; ++j) ASSERT_TRUE(moves_equal(last_line_moves[j], empty_move)) << j;
        EXPECT_EQ(std::memcmp(&last_mate_phase, &mate, sizeof mate), 0);
        EXPECT_EQ(std::string(mate_text), text);
        // Each restored entry is put at the head of its chain.
        EXPECT_EQ(escape_chain(mhe_buckets, 3), std::vector<EscapeEntry>(he3.rbegin(), he3.rend()));
        // This chain and the defender's are compared in their old order although restoring
        // reverses a chain, so they must read the same both ways, as a chain of one entry does.
        // Only bucket 3, with two entries, shows the reversal.
        EXPECT_EQ(escape_chain(mhe_buckets, 15), he15);
        EXPECT_EQ(escape_chain(mye_buckets, 0), ye0);
        for (uint32_t i = 0; i < 16; ++i)
            if (i != 3 && i != 15) {
                EXPECT_EQ(mhe_buckets[i], 0u) << i;
            }
        // The reader counts the restored entries by reference count as well. The three attacker
        // entries have counts 1, 3 and 255, the last being the largest a one-byte field can hold.
        EXPECT_EQ(mhe_ref_hist[1], 1u);
        EXPECT_EQ(mhe_ref_hist[3], 1u);
        EXPECT_EQ(mhe_ref_hist[255], 1u);
        EXPECT_EQ(mye_ref_hist[7], 1u);
        EXPECT_EQ(hash_pos_at(mhe_buckets[3])->tag, 0);
    }
}

// Under PWC an escape entry also matches on its stored square, which the file
// does not keep: a restored entry never matches.
TEST_F(SaveFileTest, RestoredEscapesNeverMatchUnderPwc) {
    help_state(7);
    // The condition has to be set before the reading, because it decides the tag a restored entry
    // gets: 0 in the round trip above, 0xff here.
    fcond_flags = FC_PWC;
    const std::string bytes = written_text(write_save_sections);
    clear_restored_state();
    FILE* f = text_stream(bytes);
    EXPECT_EQ(read_save_sections(f), 0);
    std::fclose(f);
    EXPECT_EQ(hash_pos_at(mhe_buckets[3])->tag, 0xff);
    EXPECT_EQ(hash_pos_at(mye_buckets[0])->tag, 0xff);
}

// A mate search's tree comes back node for node, with keys computed from the
// moves, in the tables its status names, and its thresholds; at 301 moves
// depths and rest lengths take two bytes.
TEST_F(SaveFileTest, ProofTreeRoundTrip) {
    for (int n : {3, 301}) {
        SCOPED_TRACE(n);
        restart();
        proof_state(n);
        const std::string bytes = written_text(write_save_sections);
        EXPECT_EQ(bytes.find("#MT#"), std::string::npos);
        EXPECT_EQ(bytes.find("#HE#"), std::string::npos);

        // The old tree is unhooked from the root and the tables are emptied, so the nodes found
        // below are restored ones. The original nodes must stay readable, as they supply the
        // expected values.
        ndp_root->next = 0;
        clear_node_tables();
        clear_restored_state();
        FILE* f = text_stream(bytes);
        EXPECT_EQ(read_save_sections(f), 0);
        std::fclose(f);

        // The tree is walked by its links: the root's children are a and b, a's children are a1
        // and a2, and a2 has the child a2a. Each pointer is asserted before the next step follows
        // it.
        NODE* ra = node_at(ndp_root->next);
        ASSERT_NE(ra, nullptr);
        NODE* rb = node_at(ra->sibling);
        ASSERT_NE(rb, nullptr);
        NODE* ra1 = node_at(ra->next);
        ASSERT_NE(ra1, nullptr);
        NODE* ra2 = node_at(ra1->sibling);
        ASSERT_NE(ra2, nullptr);
        NODE* ra2a = node_at(ra2->next);
        ASSERT_NE(ra2a, nullptr);
        EXPECT_EQ(rb->sibling, 0u);
        EXPECT_EQ(rb->next, 0u);
        EXPECT_EQ(ra2->sibling, 0u);
        EXPECT_EQ(ra1->next, 0u);
        EXPECT_EQ(ra2a->next, 0u);
        EXPECT_EQ(ra2a->sibling, 0u);

        struct Case {
            const char* name;
            NODE* restored;
            const NODE* original;
            // The keys are not part of a node record, so the expected ones are worked out by
            // playing these moves from the root position. A node hung under the wrong parent would
            // show up as a key mismatch.
            FakeGame::Path path;
            // The hash table the node has to be found in, or null for a node that belongs in
            // neither.
            const uint32_t* table;
        } cases[] = {
            {"a", ra, a, {move_a()}, yo_hash},
            {"b", rb, b, {move_b()}, nullptr},
            {"a1", ra1, a1, {move_a(), move_a1()}, hi_hash},
            {"a2", ra2, a2, {move_a(), move_a2()}, nullptr},
            {"a2a", ra2a, a2a, {move_a(), move_a2(), move_a2a()}, yo_hash},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.restored->depth, c.original->depth);
            EXPECT_EQ(c.restored->status, c.original->status);
            EXPECT_EQ(c.restored->PR_NO, c.original->PR_NO);
            EXPECT_EQ(c.restored->DP_NO, c.original->DP_NO);
            EXPECT_EQ(c.restored->rest_len, c.original->rest_len);
            EXPECT_TRUE(moves_equal(c.restored->move, c.original->move));
            auto keys = keys_after(c.path);
            EXPECT_EQ(c.restored->board_key, keys.first);
            EXPECT_EQ(c.restored->hand_key, keys.second);
            EXPECT_EQ(c.restored->rep_count, 0);
            // Both tables are asked for each node, so one entered in the wrong table, or in both,
            // fails as well as one that was left out.
            EXPECT_EQ(in_table(hi_hash, c.restored), c.table == hi_hash);
            EXPECT_EQ(in_table(yo_hash, c.restored), c.table == yo_hash);
            if (c.table == nullptr) {
                EXPECT_EQ(c.restored->phase, 0u);
            }
        }
        // The saved line has two moves, and thresholds come back for plies 0 to 2, one pair more
        // than there are moves: 100, 101, 102 and 0x10000, 0x20000, 0x30000. Ply 3 lies beyond the
        // line and stays zero.
        for (int i = 0; i <= 2; ++i) {
            EXPECT_EQ(pn_threshold[i], 100u + i);
            EXPECT_EQ(dn_threshold[i], 0x10000u * (i + 1));
        }
        EXPECT_EQ(pn_threshold[3], 0u);
        // The line runs through a and a2, not through the first child a1, so it cannot be had by
        // just following first children.
        EXPECT_TRUE(moves_equal(last_line_moves[1], move_a()));
        EXPECT_TRUE(moves_equal(last_line_moves[2], move_a2()));
        EXPECT_TRUE(moves_equal(last_line_moves[3], empty_move));
    }
}

// Every cut of a save file is read either as complete up to a section end or
// refused with a message.
TEST_F(SaveFileTest, CutFilesAreRefusedOrEndAtASection) {
    for (bool proof : {false, true}) {
        SCOPED_TRACE(proof ? "proof tree" : "helpmate");
        restart();
        if (proof) proof_state();
        else help_state(7);
        const std::string bytes = written_text(write_save_sections);
        // The list names the tags of both kinds of file; those a file does not contain are skipped
        // by section_ends.
        const std::vector<size_t> ends = section_ends(bytes, {"#MV#", "#MT#", "#HE#", "#YE#", "#ND#", "#PD#"});
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            clear_restored_state();
            ndp_root->next = 0;
            // Starts at a value the reader is not expected to return, so a result that was not set
            // cannot pass for 0 or -1.
            int result = 1;
            std::string message = capture_stderr([&] {
                FILE* f = text_stream(bytes.substr(0, cut));
                result = read_save_sections(f);
                std::fclose(f);
            });
            bool at_end = false;
            // Up to three bytes behind a closing tag are too few for another tag, so the file
            // counts as complete there. With a section ending at offset 100, cuts at 100 to 103
            // are accepted, while at 104 the next opening tag is whole and its section must follow
            // in full.
            for (size_t e : ends) at_end |= cut >= e && cut < e + 4;
            EXPECT_EQ(result, at_end ? 0 : -1) << "cut at " << cut << " of " << bytes.size();
            EXPECT_EQ(message.empty(), result == 0) << message;
        }
    }
}

TEST_F(SaveFileTest, CorruptedSectionsAreRefused) {
    const MOVE m = move_a();
    PHASE good = phase_template;
    // One valid position and two copies, each with a single fault: a board byte that is no valid
    // piece, and a negative hand count. A refusal can then only come from that one field.
    good.board[40] = BB_HI | PC_KI;
    PHASE bad_board = good, bad_hand = good;
    bad_board.board[0] = BB_HI | 0x3f;
    bad_hand.hi_hand[PC_FU] = -1;
    // Builds the start of a file: the 0x1a that ends the text, then a line of n copies of one
    // move. The count goes up to 8 in the cases, one more than the move limit of 7 that the
    // helpmate state has.
    auto mv = [&](int n) {
        Bytes b;
        b.u8(0x1a).tag("#MV#").u16(static_cast<uint32_t>(n));
        for (int i = 0; i < n; ++i) b.move(m);
        return b.tag("#MV#");
    };
    // The length is given apart from the text, and the closing tag is a parameter, so a case can
    // spoil either one. A length equal to mate_text_size is already refused, which leaves room for
    // the terminating zero.
    auto mt = [&](const PHASE& p, uint32_t length, const std::string& text, const char* close) {
        return Bytes().tag("#MT#").raw(&p, sizeof p).u16(length).raw(text.data(), text.size()).tag(close).s;
    };
    // One escape entry in the narrow layout; the first two u32 values are the low and high halves
    // of the board key, the third is the hand key. In a section the entries follow their bucket
    // number, and a zero in place of a rest length ends the bucket.
    auto entry = [](uint32_t rest, uint32_t refs) {
        return Bytes().u8(rest).u32(1).u32(2).u32(3).u8(refs).s;
    };
    // Records with PR_NO = DP_NO = 1 (no numbers written); the root's move follows.
    auto root_record = [](uint8_t flags) { return Bytes().u8(0).u8(flags).u16(0).u8(0xff).s; };
    // The depth is written as given, so a case can make it disagree with the place in the tree: a
    // child directly under the root must have depth 1, and 2 is refused.
    auto child_record = [&](uint8_t depth, uint8_t flags) {
        return Bytes().u8(depth).u8(flags | SN_UNIT).u16(0).u8(0xff).move(m).s;
    };
    const std::string mt_ok = mt(good, 3, "abc", "#MT#");
    const std::string nd_ok = Bytes().tag("#ND#").s + root_record(SN_LAST | SN_UNIT) + Bytes().move(m).tag("#ND#").s;
    // Two pairs of thresholds, as many as a line of one move needs: one for ply 0 and one for ply
    // 1. The short case keeps only 12 of the 16 bytes, so the closing tag is read as a number and
    // then missing from its place.
    const std::string pd_numbers = Bytes().u32(1).u32(2).u32(3).u32(4).s;
    struct Case {
        const char* name;
        bool proof;
        // The binary part from its first byte. The sections ahead of a fault are well formed, so
        // the message shows which step of the reading refused it. An unknown tag after a complete
        // section is no fault and ends the reading with 0.
        std::string bytes;
        int result;
        const char* message;
    } cases[] = {
        {"no end of the text", false, "", -1, "退避ファイルエラー（最終検索手順復元前）...\n"},
        {"other first tag", false, Bytes().u8(0x1a).tag("#MX#").s, -1, "退避ファイルエラー（最終検索手順復元前）...\n"},
        {"line longer than the move count", false, mv(8).s, -1, "退避ファイルエラー（最終検索手順復元中）...\n"},
        {"line without its end", false, mv(1).s.substr(0, 17) + "#MX#", -1,
         "退避ファイルエラー（最終検索手順復元後）...\n"},
        {"line only", false, mv(1).s, 0, ""},
        {"unknown section ends the reading", false, mv(1).s + "#ZZ#junk", 0, ""},
        {"mate text too long", false, mv(1).s + mt(good, mate_text_size, "", "#MT#"), -1,
         "退避ファイルエラー（最終詰局面＋詰手順復元中）...\n"},
        {"mate board byte", false, mv(1).s + mt(bad_board, 0, "", "#MT#"), -1,
         "退避ファイルエラー（最終詰局面＋詰手順復元中）...\n"},
        {"mate hand count", false, mv(1).s + mt(bad_hand, 0, "", "#MT#"), -1,
         "退避ファイルエラー（最終詰局面＋詰手順復元中）...\n"},
        {"mate without its end", false, mv(1).s + mt(good, 3, "abc", "#MX#"), -1,
         "退避ファイルエラー（最終詰局面＋詰手順復元後）...\n"},
        {"bucket beyond the table", false, mv(1).s + mt_ok + Bytes().tag("#HE#").u32(16).s + entry(0, 0), -1,
         "退避ファイルエラー（攻方逃れ局面復元中）...\n"},
        {"entry without references", false, mv(1).s + mt_ok + Bytes().tag("#HE#").u32(3).s + entry(5, 0), -1,
         "退避ファイルエラー（攻方逃れ局面復元中）...\n"},
        {"escape table", false, mv(1).s + mt_ok + Bytes().tag("#HE#").u32(3).s + entry(5, 2) + Bytes().u8(0).tag("#HE#").s, 0, ""},
        {"defender table not in use", false, mv(1).s + mt_ok + Bytes().tag("#YE#").u32(0).u8(0).tag("#YE#").s, -1,
         "退避ファイルエラー（受方逃れ局面復元中）...\n"},
        {"tree of a helpmate", false, mv(1).s + mt_ok + nd_ok, -1, "退避ファイルエラー（詰手ノード構造体復元中）...\n"},
        {"child at a wrong depth", true, mv(0).s + "#ND#" + root_record(SN_LAST | SN_CHILDREN | SN_UNIT) +
                                            move_bytes(m) + child_record(2, SN_LAST) + "#ND#",
         -1, "退避ファイルエラー（詰手ノード構造体復元中）...\n"},
        {"child beyond the move count", true, mv(0).s + "#ND#" + root_record(SN_LAST | SN_CHILDREN | SN_UNIT) +
                                                 move_bytes(m) + child_record(1, SN_CHILDREN | SN_LAST) +
                                                 child_record(2, SN_CHILDREN | SN_LAST) +
                                                 child_record(3, SN_CHILDREN | SN_LAST) +
                                                 child_record(4, SN_LAST) + "#ND#",
         -1, "退避ファイルエラー（詰手ノード構造体復元中）...\n"},
        {"children missing", true, mv(0).s + "#ND#" + root_record(SN_LAST | SN_CHILDREN | SN_UNIT) + move_bytes(m),
         -1, "退避ファイルエラー（詰手ノード構造体復元中）...\n"},
        {"tree without its end", true, mv(0).s + nd_ok.substr(0, nd_ok.size() - 4) + "#MX#", -1,
         "退避ファイルエラー（詰手ノード構造体復元後）...\n"},
        {"tree only", true, mv(0).s + nd_ok, 0, ""},
        {"thresholds short", true, mv(1).s + nd_ok + "#PD#" + pd_numbers.substr(0, 12) + "#PD#", -1,
         "退避ファイルエラー（証明・反証数閾値復元後）...\n"},
        {"thresholds", true, mv(1).s + nd_ok + "#PD#" + pd_numbers + "#PD#", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set up anew for each case because a refused reading may already have
        // restored the sections ahead of the fault.
        restart();
        if (c.proof) proof_state();
        else help_state(7);
        mye_buckets = nullptr;  // the defender's table is not in use here
        clear_restored_state();
        ndp_root->next = 0;
        int result = 1;
        std::string message = capture_stderr([&] {
            FILE* f = text_stream(c.bytes);
            result = read_save_sections(f);
            std::fclose(f);
        });
        EXPECT_EQ(result, c.result);
        // The whole message is compared, so an accepted file must also print nothing.
        EXPECT_EQ(message, c.message);
    }
}

// A table of a size of its own cannot grow; one of the automatic size grows by a block.
TEST_F(SaveFileTest, EscapeTableGrowthOnRestore) {
    help_state(7);
    const std::string bytes = written_text(write_save_sections);
    clear_restored_state();
    // An empty free list makes the first restored entry ask for more room. The reading runs in a
    // child process because the refusal to grow ends the program with code 9.
    mhe_free = 0;
    mhe_requested = 0xff;
    ChildRun r = run_in_child([&] {
        FILE* f = text_stream(bytes);
        read_save_sections(f);
    });
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_TRUE(has(r.output, "zorp: 攻方逃れ局面構造体配列領域メモリ割当てエラー...\n")) << r.output;

    clear_restored_state();
    mhe_free = 0;
    mhe_requested = 0;
    FILE* f = text_stream(bytes);
    EXPECT_EQ(read_save_sections(f), 0);
    std::fclose(f);
    // The count after growing by one block. Both entries of bucket 3 must have come through the
    // growth, and the free list must have entries left over.
    EXPECT_EQ(mhe_entry_count, 2000000);
    EXPECT_EQ(escape_chain(mhe_buckets, 3).size(), 2u);
    EXPECT_NE(mhe_free, 0u);
}

namespace {

// Option values that would add lines to the head, at their defaults.
void plain_options() {
    solution_limit_shown = SOLUTION_LIMIT_NONE;
    repetition_limit_given = -1;
    xo_enabled = xs_enabled = show_lines_before_pruning = continue_on_error = 0;
    no_board_diagrams = pl_enabled = no_cook_search = 0;
    hint_flags = 0;
    probe_depth_limit = 0;
    variation_check_depth = 0xffff;
    extra_cook_depth = 0;
    given_moves_count = 0;
}

}  // namespace

// The text head: the date line, the input and output files, the options, the
// title, the problem, the statistics and the line searched last.
TEST_F(SaveFileTest, HeadIsAProblemFile) {
    help_state(7);
    plain_options();
    std::strcpy(input_file_name, "help.txt");
    std::strcpy(output_file_name, "out.zro");
    output_file = std::tmpfile();
    std::strcpy(problem_title, "題");
    solution_limit_shown = 3;
    // Typed in letters, the move appears in the head in the program's own notation with a space
    // after it, as "/EMOVES=42銀 ".
    parse_moves_option("MOVES=42GI", "MOVES=42GI");
    elapsed_time = 3723;
    phase_count = 1234;
    solution_count = 2;
    std::string head = written_text(write_save_head);
    // The stream is closed and the globals are reset before the first ASSERT, since a failing
    // ASSERT leaves the test at once and would hand them on to later tests.
    std::fclose(output_file);
    output_file = nullptr;
    given_moves_count = 0;

    const std::string date_head = ";zorp " + std::string(VERSION_TEXT) + " - ";
    ASSERT_EQ(head.substr(0, date_head.size()), date_head);
    // The date in its 24-character form: "Www Mmm dd hh:mm:ss yyyy".
    ASSERT_GT(head.size(), date_head.size() + 25);
    // The date changes from run to run, so only its shape is checked: the colon between hours and
    // minutes at position 13 and the line end after 24 characters. The text behind it is compared
    // whole, so an unexpected option line fails too.
    EXPECT_EQ(head[date_head.size() + 24], '\n');
    EXPECT_EQ(head[date_head.size() + 13], ':');
    EXPECT_EQ(head.substr(date_head.size() + 25),
              "/Ihelp.txt\n"
              "/Oout.zro\n"
              "/EMOVES=42銀 \n"
              "/L3\n"
              "『題』\n"
              "協力詰 53銀63金 +金, 51玉 +飛2角2金4銀4桂4香4歩18 #7\n"
              "解析時間：1:02:03  解析局面数：1,234  検出解数：2\n"
              "最終検索手順：\n"
              "42銀生<53 61玉<51 51金打\n"
              "\n");
}

// Brief output and the memory reserve come back with a resumed run.
TEST_F(SaveFileTest, HeadKeepsBriefOutputAndMemoryReserve) {
    help_state(7);
    plain_options();
    const struct {
        uint8_t brief;
        // The reserve is held in bytes and the unit only chooses how it is written: 300 << 20 with
        // M gives 300M, and without a unit the bytes are written as they are. For 0xffffffff a
        // division by 1 << 30 that rounds down would give 3, so the expected 4G needs rounding up.
        uint32_t reserve;
        char unit;
        std::vector<std::string> present;
    } cases[] = {
        {2, 1u << 30, 'G', {"\n/B2\n", "\n/ESM=1G\n"}},
        {0, 300u << 20, 'M', {"\n/ESM=300M\n"}},
        {0, 123456, ' ', {"\n/ESM=123456\n"}},
        // Cut to the 32-bit limit, the reserve is written as what reads back as it.
        {0, 0xffffffffu, 'G', {"\n/ESM=4G\n"}},
        {0, 0xffffffffu, 'M', {"\n/ESM=4096M\n"}},
    };
    for (const auto& c : cases) {
        brief_output = c.brief;
        memory_reserve = c.reserve;
        memory_reserve_unit = c.unit;
        const std::string head = written_text(write_save_head);
        for (const std::string& p : c.present) EXPECT_NE(head.find(p), std::string::npos) << p << head;
        if (c.brief == 0) {
            EXPECT_EQ(head.find("/B2"), std::string::npos);
        }
    }
    // These are globals shared with the other tests, so the defaults are put back.
    brief_output = 0;
    memory_reserve = DEFAULT_MEMORY_RESERVE;
    memory_reserve_unit = ' ';
    given_moves_count = 0;
}

// The prompt reads one key: N, n, Ctrl+C and Escape decline, any other key accepts.
TEST_F(SaveFileTest, PromptDecidesWhetherTheFileIsWritten) {
    help_state(7);
    plain_options();
    std::strcpy(input_file_name, "help.txt");
    const std::string dir = temp_dir("save");
    struct Case {
        const char* key;
        bool written;
    } cases[] = {{"y", true}, {"\r", true}, {"n", false}, {"N", false}, {"\x1b", false}, {"\x03", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string name = dir + "/ZR000.zrs";
        // The file of the previous key is removed, so one found after the run was written in
        // answer to this key.
        unlink(name.c_str());
        std::snprintf(save_file_name, sizeof save_file_name, "%s", name.c_str());
        // A start 65 seconds ago makes the statistics line show a time worked out from the clock,
        // one minute and five seconds, without the test having to wait.
        start_time = clock_seconds() - 65;
        phase_count = 1234;
        PtyOptions opts;
        opts.input = {{c.key, "[Y/n] "}};
        PtyResult r = run_pty_function(
            [] {
                init_console_win32();
                return write_save_file();
            },
            opts);
        std::string out = lf_text(r.output);
        // Declining is no error: the function returns 0 whether or not the file was written.
        EXPECT_EQ(r.exit_code, 0) << out;
        EXPECT_TRUE(has(out, "待避ファイルを出力しますか？[Y/n] ")) << out;
        EXPECT_EQ(has(out, "待避ファイル：" + name + "\n\n"), c.written) << out;
        std::string file = read_file(name);
        EXPECT_EQ(!file.empty(), c.written);
        if (!c.written) continue;
        // 65 seconds since the start, or 66 when the run took over a second.
        EXPECT_TRUE(has(file, "\n解析時間：1分  5秒  解析局面数：1,234  検出解数：") ||
                    has(file, "\n解析時間：1分  6秒  解析局面数：1,234  検出解数："))
            << file;
        size_t text_end = file.find('\x1a');
        ASSERT_NE(text_end, std::string::npos);
        // The text ends with an empty line, and the binary part begins right behind it: the seven
        // bytes compared are two line ends, 0x1a and the opening #MV#.
        EXPECT_EQ(file.substr(text_end - 2, 7), std::string("\n\n\x1a#MV#\x03", 7));
    }
}

// The key accepts the offer, but the directory does not exist, so opening the file fails. The
// error shows in the return value, which becomes the exit code, and in a message with the full
// name.
TEST_F(SaveFileTest, FileThatCannotBeMadeEndsWithCode2) {
    help_state(7);
    plain_options();
    std::strcpy(save_file_name, "/no/such/dir/ZR000.zrs");
    PtyOptions opts;
    opts.input = {{"y", "[Y/n] "}};
    PtyResult r = run_pty_function(
        [] {
            init_console_win32();
            return write_save_file();
        },
        opts);
    std::string out = lf_text(r.output);
    EXPECT_EQ(r.exit_code, 2) << out;
    EXPECT_TRUE(has(out, "\n\nzorp: 待避ファイル /no/such/dir/ZR000.zrs オープンエラー...\n\n")) << out;
}

// The interrupt handler offers the file only for an interrupted main search of
// a stipulation that can be resumed.
TEST_F(SaveFileTest, InterruptOffersTheFileWhereItCanBeResumed) {
    help_state(7);
    plain_options();
    struct Case {
        const char* name;
        uint32_t stip;
        uint32_t opts;
        // 2 stands for Ctrl+C and 3 for Ctrl+Q, while 0 is what an allocation failure passes to
        // the same handler.
        int sig;
        int phase;
        int positions;
        bool offered;
    } cases[] = {
        {"helpmate, Ctrl+C", STIP_HELPMATE, 0, 2, 2, 10, true},
        {"series, Ctrl+Q", STIP_SER, 0, 3, 2, 10, true},
        {"retro", STIP_HR, 0, 2, 2, 10, true},
        {"retro with a mate part", STIP_HR | STIP_MATE, 0, 2, 2, 10, true},
        {"allocation failure", STIP_HELPMATE, 0, 0, 2, 10, false},
        {"width-first", STIP_HELPMATE, SO_WFS, 2, 2, 10, false},
        {"mate", STIP_MATE, 0, 2, 2, 10, false},
        {"devil", STIP_DEVIL, 0, 2, 2, 10, false},
        {"outside the main search", STIP_HELPMATE, 0, 2, 11, 10, false},
        {"nothing counted yet", STIP_HELPMATE, 0, 2, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stip_flags = c.stip;
        search_opts = c.opts;
        run_phase = c.phase;
        phase_count = c.positions;
        PtyOptions opts;
        // A key is supplied only where the prompt is expected; a prompt in another case is caught
        // by the check for its text below.
        if (c.offered) opts.input = {{"n", "[Y/n] "}};
        int sig = c.sig;
        PtyResult r = run_pty_function(
            [sig]() -> int {
                init_console_win32();
                // The lambda has no return statement although it is declared to return int, which
                // holds only because the handler ends the process itself.
                on_interrupt(sig);
            },
            opts);
        std::string out = lf_text(r.output);
        EXPECT_EQ(r.exit_code, 9) << out;
        EXPECT_EQ(has(out, "待避ファイルを出力しますか？"), c.offered) << out;
        EXPECT_TRUE(has(out, "zorp: シグナル受信 - " + std::to_string(c.sig) + "\n")) << out;
        // The interruption report depends on counted positions alone, so it also appears where no
        // file is offered. The line searched last needs a depth-first search as well, since under
        // width-first it is not printed.
        EXPECT_EQ(has(out, "中断"), c.positions != 0) << out;
        EXPECT_EQ(has(out, "最終検索手順"), c.positions != 0 && !(c.opts & SO_WFS)) << out;
    }
    stip_flags = STIP_MATE;
    run_phase = 0;
}

// A helpmate search interrupted with Ctrl+C and the save file accepted. The new
// file is written beside the old one and takes its place only when complete: a
// full disk (a file-size limit) leaves the old file as it was, and a device
// under the name is written as it is, never replaced by a file.
TEST(SaveFileRun, NewFileTakesThePlaceOfTheOldOnlyWhenComplete) {
    const std::string old_save = "旧待避ファイル\n";
    struct Case {
        const char* name;
        const char* link_to;  // ZR000.zrs is a symbolic link to this, or a file holding old_save
        rlim_t limit;         // file-size limit, or 0
        int code;
        const char* message;
    } cases[] = {
        {"old file replaced", nullptr, 0, 9, nullptr},
        {"full disk", nullptr, 4096, 2, "\n\nzorp: 待避ファイル ZR000.zrs 出力エラー...\n\n"},
        {"link to a file", "saves/kept.zrs", 0, 9, nullptr},
        {"device", "/dev/full", 0, 2, "\n\nzorp: 待避ファイル ZR000.zrs 出力エラー...\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = temp_dir("save");
        write_file(dir + "/help.txt", "協力詰 +HIKA, 55OU +HIKA4KI4GI4KE4KY3FU18 #9\n");
        std::string saved = dir + "/ZR000.zrs";
        if (c.link_to != nullptr) {
            mkdir((dir + "/saves").c_str(), 0755);
            // A target that begins with a slash is the device, for which no old file is prepared.
            // For the relative link, saved is moved to the target, so the later reading checks the
            // file behind the link and not the link's own name.
            if (c.link_to[0] != '/') {
                saved = dir + "/" + c.link_to;
                write_file(saved, old_save);
            }
            ASSERT_EQ(symlink(c.link_to, (dir + "/ZR000.zrs").c_str()), 0);
        } else {
            write_file(saved, old_save);
        }
        PtyOptions opts;
        opts.args = {"help.txt", "/L100000"};
        opts.cwd = dir;
        opts.input = {{"\x03", "解析時間", 200}, {"y", "[Y/n] "}};
        opts.timeout_ms = 60000;
        limit_file_size(opts, c.limit);
        PtyResult r = run_pty(ZORP_BINARY, opts);
        const std::string out = lf_text(r.output);
        // This line is printed before the outcome of the writing is known, so it is expected in
        // the failing cases too. Without it the search ended too early, and the remaining checks
        // would say nothing.
        ASSERT_TRUE(has(out, "待避ファイル：ZR000.zrs\n\n")) << "the search ended before the interrupt was seen\n" << out;
        // A finished save leaves the interrupt's own code 9, while a failed one ends with 2.
        EXPECT_EQ(r.exit_code, c.code) << out;
        if (c.message != nullptr) {
            EXPECT_TRUE(has(out, c.message)) << out;
        }
        if (c.link_to != nullptr) {
            struct stat st;
            // lstat looks at the link itself; stat would follow it and could not tell whether a
            // file had taken the link's place.
            EXPECT_EQ(lstat((dir + "/ZR000.zrs").c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
        // Only the device case is left out, as there is no old content to compare. A new file is
        // recognised by the ";zorp " its head begins with.
        if (c.link_to == nullptr || c.link_to[0] != '/') {
            const std::string file = read_file(saved);
            if (c.code == 9) {
                EXPECT_EQ(file.rfind(";zorp ", 0), 0u) << file.substr(0, 100);
            } else {
                // Compared as a bool so that a failure prints the size and not the contents, which
                // may be binary.
                EXPECT_TRUE(file == old_save) << "a file of " << file.size() << " bytes took the old one's place";
            }
        }
        // Nothing is left beside the file.
        int entries = 0;
        // Both directories are searched, because with a link the temporary file could lie beside
        // the target instead of beside the link. Where the case made no saves directory, opendir
        // returns null and the pass is skipped.
        for (const char* sub : {"", "/saves"}) {
            if (DIR* d = opendir((dir + sub).c_str())) {
                while (dirent* e = readdir(d))
                    if (std::string(e->d_name).find(".tmp") != std::string::npos) ++entries;
                closedir(d);
            }
        }
        EXPECT_EQ(entries, 0);
    }
}
