// Resuming from a save file: the problem from its text head, then the
// statistics, the last line and the search state from its binary sections.
// Everything read is checked before it is used as an index or a count.
#include "app/resume.h"

#include <algorithm>
#include <cstring>

#include "app/save_file.h"
#include "core/pools.h"
#include "core/program.h"
#include "core/text.h"
#include "moves/keys.h"
#include "moves/replay.h"
#include "search/node_tables.h"
#include "search/position_tables.h"
#include "search/setup.h"

namespace {

// Rebuilds an interrupted search in two passes over one stream. The first reads the text head: the
// problem, which sets the limits and flags everything later is checked against, then the
// statistics. The second starts again from the top, skips to the end mark and takes the tagged
// sections in the order the writer puts them out. Results go straight into the search globals, so
// a failure midway leaves the earlier sections restored, and the caller must treat nonzero as the
// end of the run.
constexpr uint32_t RESUMABLE = STIP_HELP | STIP_SERIES | STIP_RETRO;
constexpr uint32_t DFPN_FAMILY = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;
// Leaves room for the arithmetic in parse_stats_line: 10^15 hours are 3.6 * 10^18 seconds and
// 10^15 with three more digits is 10^18, both inside a long long.
constexpr long long COUNT_LIMIT = 1000000000000000LL;

int fail(const char* message) {
    std::fputs(message, stderr);
    return -1;
}

// Little-endian fields of the binary part; every read says whether it was whole.
struct Input {
    FILE* in;
    int width;  // of depths, rest lengths and bucket terminators

    bool bytes(void* p, size_t n) { return std::fread(p, 1, n, in) == n; }
    bool u8(uint8_t& v) {
        int c = std::fgetc(in);
        if (c == EOF) return false;
        v = static_cast<uint8_t>(c);
        return true;
    }
    bool u16(uint16_t& v) {
        uint8_t b[2];
        if (!bytes(b, 2)) return false;
        v = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        // Each byte is widened before its shift: as an int, a top byte of 0x80 or more shifted by
        // 24 would reach the sign bit.
        v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t low, high;
        if (!u32(low) || !u32(high)) return false;
        v = uint64_t{high} << 32 | low;
        return true;
    }
    bool rest(uint16_t& v) {
        if (width == 2) return u16(v);
        uint8_t b;
        if (!u8(b)) return false;
        v = b;
        return true;
    }
    // A number of 1, 2 or 4 bytes as the flags give it.
    bool number(uint32_t& v, uint8_t flags, uint8_t byte_bit, uint8_t word_bit) {
        if (flags & byte_bit) {
            uint8_t b;
            if (!u8(b)) return false;
            v = b;
            return true;
        }
        if (flags & word_bit) {
            uint16_t w;
            if (!u16(w)) return false;
            v = w;
            return true;
        }
        return u32(v);
    }
    // 0 at the end of the file (a section that is absent), else 1 with the tag.
    bool tag(char (&t)[SAVE_TAG_SIZE]) { return bytes(t, SAVE_TAG_SIZE); }
    // Consumes the tag even when it differs, so use it only where a mismatch is an error; optional
    // sections are read with tag and compared afterwards.
    bool tag_is(const char* expected) {
        char t[SAVE_TAG_SIZE];
        return tag(t) && std::memcmp(t, expected, SAVE_TAG_SIZE) == 0;
    }
};

bool same_tag(const char (&t)[SAVE_TAG_SIZE], const char* expected) {
    return std::memcmp(t, expected, SAVE_TAG_SIZE) == 0;
}

// One node record as stored.
struct NodeRecord {
    uint16_t depth = 0;
    uint8_t flags = 0;
    uint16_t status = 0;
    uint32_t pr = 1, dp = 1;
    uint16_t rest_len = 0;
    MOVE move = empty_move;
};

// The two numbers are in the file only when flags and status do not already give them, so these
// tests must mirror write_node_record. A proven node, for example, has none stored and gets 0 and
// PN_INF; looking for them there would shift every later field.
bool read_record(Input& in, NodeRecord& r) {
    if (!in.rest(r.depth) || !in.u8(r.flags) || !in.u16(r.status)) return false;
    if (r.flags & SN_UNIT) {
        r.pr = r.dp = 1;
    } else if (r.status & NS_PROVEN) {
        r.pr = 0, r.dp = PN_INF;
    } else if (r.status & NS_DISPROVEN) {
        r.pr = PN_INF, r.dp = 0;
    } else if (r.status & NS_NULL) {
        r.pr = r.dp = 0;
    } else if (!in.number(r.pr, r.flags, SN_PR_BYTE, SN_PR_WORD) || !in.number(r.dp, r.flags, SN_DP_BYTE, SN_DP_WORD)) {
        return false;
    }
    if (!in.rest(r.rest_len) || !in.bytes(&r.move, sizeof(MOVE))) return false;
    // One byte holds no "unknown" (0xffff); a real rest length there stays below 255.
    if (in.width == 1 && r.rest_len == 0xff) r.rest_len = 0xffff;
    return true;
}

// Walks the tree depth first: a record is followed by its whole subtree, then by its next sibling,
// until SN_LAST. Nodes are linked as they are read, and a failure does not unlink them.
int read_children(Input& in, NODE* parent, uint8_t parent_flags) {
    if (!(parent_flags & SN_CHILDREN)) return 0;
    const unsigned n = move_limit;
    NODE* previous = nullptr;
    for (;;) {
        NodeRecord r;
        if (!read_record(in, r)) return -1;
        const unsigned d = r.depth;
        // Depth must grow by exactly one per level and stop at move_limit, which bounds both the
        // recursion and the index into phase_stack.
        if (d != parent->depth + 1u || d > n) return -1;
        PHASE* from = phase_stack[d - 1];
        PHASE* to = phase_stack[d];
        if (from == nullptr || to == nullptr) return -1;

        NODE* c = alloc_node();
        // The phase that comes with a new node is given back, since the positions of this walk
        // live in phase_stack.
        free_phase(phase_at(c->phase));
        c->phase = 0;
        if (previous == nullptr) parent->next = node_index(c);
        else previous->sibling = node_index(c);
        c->depth = r.depth;
        c->status = static_cast<uint16_t>(r.status & ~NS_TABLE_BITS);  // set again when stored
        c->PR_NO = r.pr;
        c->DP_NO = r.dp;
        c->rest_len = r.rest_len;
        c->move = r.move;

        // The child's position is rebuilt on the line: ply d from ply d - 1.
        const bool attacker = ((stip_flags & STIP_MATE) && (n + d) % 2 == 0) ||
                              ((stip_flags & STIP_SELFMATE) && (n + d) % 2 == 1);
        const int made = attacker ? apply_hi_move_board(from, &c->move, to) : apply_yo_move_board(from, &c->move, to);
        if (made != 0) return -1;
        // Keys are computed and copied into the node before it goes into a table. The table is
        // chosen from r.status, because c->status has already lost those bits.
        hash_child(attacker, from, to);
        c->board_key = to->board_key;
        c->hand_key = to->hand_key;
        if (r.status & NS_HI_HASHED) store_hi_node(c);
        else if (r.status & NS_YO_HASHED) store_yo_node(c);

        // The subtree must be read now, while phase_stack[d] still holds this child's position:
        // its children start from it, and the next sibling overwrites it.
        if (read_children(in, c, r.flags) != 0) return -1;
        if (r.flags & SN_LAST) return 0;
        previous = c;
    }
}

// What differs between the two escape tables.
struct EscapeTable {
    const char* tag;
    const char* error;
    const char* area;
    uint32_t* heads;
    int buckets;
    uint32_t& free_list;
    int& entry_count;
    uint8_t requested;
    uint32_t* hist;
};

// The records of an escape table up to its closing tag; false for a record
// that cannot be read or names a bucket the table does not have.
bool read_escape_table(Input& in, const EscapeTable& t) {
    if (t.heads == nullptr || t.buckets <= 0) return false;
    // Under PWC an entry also matches on the last move's square, which is not
    // stored: a restored entry must then never match.
    const uint8_t square_tag = (fcond_flags & FC_PWC) ? 0xff : 0;
    for (;;) {
        char head[SAVE_TAG_SIZE];
        if (!in.tag(head)) return false;
        if (same_tag(head, t.tag)) return true;
        uint32_t bucket = uint32_t{static_cast<uint8_t>(head[0])} | uint32_t{static_cast<uint8_t>(head[1])} << 8 |
                          uint32_t{static_cast<uint8_t>(head[2])} << 16 | uint32_t{static_cast<uint8_t>(head[3])} << 24;
        if (bucket >= static_cast<uint32_t>(t.buckets)) return false;
        for (;;) {
            uint16_t rest;
            if (!in.rest(rest)) return false;
            if (rest == 0) break;
            uint64_t board_key;
            uint32_t hand_key;
            uint8_t refs;
            if (!in.u64(board_key) || !in.u32(hand_key) || !in.u8(refs) || refs == 0) return false;
            // An empty free list is refilled by a block of ESCAPE_BLOCK entries, unless requested
            // is 0xff, which makes running out fatal.
            if (t.free_list == 0) {
                if (t.requested == 0xff) fatal_alloc_error(t.area);
                uint32_t first = alloc_hash_pos_block(ESCAPE_BLOCK);
                if (first == 0) fatal_alloc_error(t.area);
                t.free_list = first;
                t.entry_count += static_cast<int>(ESCAPE_BLOCK);
            }
            HASH_POS* e = hash_pos_at(t.free_list);
            // The free list moves on before e->next is reused for the bucket chain. Entries are
            // pushed at the front, so a chain stored as A, B, C comes back as C, B, A.
            t.free_list = e->next;
            e->rest_len = rest;
            e->board_key = board_key;
            e->hand_key = hand_key;
            e->ref_count = refs;
            e->tag = square_tag;
            e->next = t.heads[bucket];
            t.heads[bucket] = hash_pos_index(e);
            ++t.hist[refs];
        }
    }
}

// The board bytes and hand counts of a stored position can be shown.
bool is_sound_position(const PHASE& p) {
    for (uint8_t b : p.board) {
        uint8_t code = b & BB_PC;
        if ((b & BB_NEUTRAL) ? code == 0 || code >= PC_COUNT : b != 0 && b != PC_PD && b != PC_RK && b != PC_PT)
            return false;
    }
    for (int pc = 0; pc < HAND_SIZE; ++pc)
        if (p.hi_hand[pc] < 0 || p.hi_hand[pc] > 999 || p.yo_hand[pc] < 0 || p.yo_hand[pc] > 999) return false;
    return true;
}

}  // namespace

// Works from left to right and stops at the first part it does not recognise, keeping what was
// added before. Without a readable time nothing changes.
void parse_stats_line(const char* line) {
    const char* p = line;
    if (!starts_with(p, "解析時間：")) return;
    p += std::strlen("解析時間：");
    long long a = read_decimal(p, COUNT_LIMIT);
    if (a < 0) return;
    long long seconds = 0;
    if (*p == ':') {
        ++p;
        long long m = read_decimal(p, COUNT_LIMIT);
        if (*p == ':') ++p;
        long long s = read_decimal(p, COUNT_LIMIT);
        // Three time forms are accepted: 1:02:03 gives 3600 + 120 + 3 = 3723 seconds, 2分5秒 gives
        // 125, and 45秒 gives 45. A missing minute or second counts as 0.
        seconds = a * 3600 + (m > 0 ? m : 0) * 60 + (s > 0 ? s : 0);
    } else if (starts_with(p, "分")) {
        p = skip_blanks(p + std::strlen("分"));
        long long s = read_decimal(p, COUNT_LIMIT);
        if (starts_with(p, "秒")) p += std::strlen("秒");
        seconds = a * 60 + (s > 0 ? s : 0);
    } else if (starts_with(p, "秒")) {
        p += std::strlen("秒");
        seconds = a;
    } else {
        return;
    }
    elapsed_time += seconds;
    last_stats_time = elapsed_time;

    p = skip_blanks(p);
    if (!starts_with(p, "解析局面数：") && !starts_with(p, "展開局面数：")) return;
    // Both labels have the same length, so one strlen serves for either.
    p += std::strlen("解析局面数：");
    long long count = read_decimal(p, COUNT_LIMIT);
    if (count < 0) return;
    // Digit groups are joined one by one: 1,234,567 goes from 1 to 1234 to 1234567. On fresh
    // counters that is then split into 1 million and 234567.
    while (p[0] == ',' && p[1] >= '0' && p[1] <= '9') {
        ++p;
        long long group = read_decimal(p, 999);
        count = count < COUNT_LIMIT ? count * 1000 + group : COUNT_LIMIT;
    }
    long long total = static_cast<long long>(phase_count_millions) * 1000000 + phase_count + count;
    long long millions = total / 1000000;
    phase_count_millions = static_cast<int>(millions < INT32_MAX ? millions : INT32_MAX);
    phase_count = static_cast<int>(total % 1000000);

    p = skip_blanks(p);
    if (!starts_with(p, "検出解数：")) return;
    p += std::strlen("検出解数：");
    long long solutions = read_decimal(p, INT32_MAX);
    if (solutions > 0) solution_count = static_cast<int>(std::min<long long>(solution_count + solutions, INT32_MAX));
}

int read_root_node_record(FILE* in, NODE*, uint8_t* flags) {
    Input input{in, save_rest_width()};
    NodeRecord r;
    // The whole record is read although only its flags are used, which leaves the stream at the
    // first child.
    if (!read_record(input, r)) return -1;
    *flags = r.flags;
    return 0;
}

int read_node_record(FILE* in, NODE* parent, uint8_t flags) {
    Input input{in, save_rest_width()};
    return read_children(input, parent, flags);
}

int read_save_sections(FILE* in) {
    // If the end mark is never found, the loop stops at the end of the file and the tag check
    // below reports the error.
    for (int c; (c = std::fgetc(in)) != SAVE_TEXT_END;)
        if (c == EOF) break;
    Input input{in, save_rest_width()};
    const int limit = move_limit;

    if (!input.tag_is(SAVE_TAG_MOVES)) return fail("退避ファイルエラー（最終検索手順復元前）...\n");
    uint16_t n;
    if (!input.u16(n)) return fail("退避ファイルエラー（最終検索手順復元後）...\n");
    if (n > limit || last_line_moves == nullptr) return fail("退避ファイルエラー（最終検索手順復元中）...\n");
    last_line_moves[0] = empty_move;
    for (int j = 1; j <= n; ++j)
        if (!input.bytes(&last_line_moves[j], sizeof(MOVE))) return fail("退避ファイルエラー（最終検索手順復元後）...\n");
    // The unused tail is cleared too, so last_line_moves needs limit + 2 elements, 0 to limit + 1.
    for (int j = n + 1; j <= limit + 1; ++j) last_line_moves[j] = empty_move;
    if (!input.tag_is(SAVE_TAG_MOVES)) return fail("退避ファイルエラー（最終検索手順復元後）...\n");

    char tag[SAVE_TAG_SIZE];
    // From here on the end of the file is a normal end. The optional sections are tested in the
    // writer's order, and a tag that fits none of the remaining tests ends the restore with
    // success.
    if (!input.tag(tag)) return 0;
    if (same_tag(tag, SAVE_TAG_MATE)) {
        PHASE mate;
        uint16_t length;
        if (!input.bytes(&mate, sizeof mate) || !input.u16(length))
            return fail("退避ファイルエラー（最終詰局面＋詰手順復元後）...\n");
        // A length equal to mate_text_size is refused because the terminating zero needs the last
        // byte. The position stays in a local copy until the section's closing tag has been read.
        if (!is_sound_position(mate) || length >= mate_text_size)
            return fail("退避ファイルエラー（最終詰局面＋詰手順復元中）...\n");
        if (!input.bytes(mate_text, length) || !input.tag_is(SAVE_TAG_MATE))
            return fail("退避ファイルエラー（最終詰局面＋詰手順復元後）...\n");
        mate_text[length] = '\0';
        last_mate_phase = mate;
        if (!input.tag(tag)) return 0;
    }
    if (same_tag(tag, SAVE_TAG_MHE)) {
        EscapeTable t{SAVE_TAG_MHE, "退避ファイルエラー（攻方逃れ局面復元中）...\n", "攻方逃れ局面構造体配列領域",
                      mhe_buckets, mhe_bucket_count, mhe_free, mhe_entry_count, mhe_requested, mhe_ref_hist};
        if (!read_escape_table(input, t)) return fail(t.error);
        if (!input.tag(tag)) return 0;
    }
    if (same_tag(tag, SAVE_TAG_MYE)) {
        EscapeTable t{SAVE_TAG_MYE, "退避ファイルエラー（受方逃れ局面復元中）...\n", "受方逃れ局面構造体配列領域",
                      mye_buckets, mye_bucket_count, mye_free, mye_entry_count, mye_requested, mye_ref_hist};
        if (!read_escape_table(input, t)) return fail(t.error);
        if (!input.tag(tag)) return 0;
    }
    if (!same_tag(tag, SAVE_TAG_NODES)) return 0;

    if (!(stip_flags & DFPN_FAMILY) || ndp_root == nullptr || phase_stack == nullptr)
        return fail("退避ファイルエラー（詰手ノード構造体復元中）...\n");
    uint8_t flags;
    // The root comes first, since its flags tell whether any children follow.
    if (read_root_node_record(in, ndp_root, &flags) != 0 || read_node_record(in, ndp_root, flags) != 0)
        return fail("退避ファイルエラー（詰手ノード構造体復元中）...\n");
    if (!input.tag_is(SAVE_TAG_NODES)) return fail("退避ファイルエラー（詰手ノード構造体復元後）...\n");

    if (!input.tag(tag) || !same_tag(tag, SAVE_TAG_THRESHOLDS)) return 0;
    if (pn_threshold == nullptr || dn_threshold == nullptr)
        return fail("退避ファイルエラー（証明・反証数閾値復元後）...\n");
    // n is the ply count from the moves section, and ply 0 has its pair too: a line of 3 moves has
    // 4 pairs, 32 bytes.
    for (int i = 0; i <= n; ++i)
        if (!input.u32(pn_threshold[i]) || !input.u32(dn_threshold[i]))
            return fail("退避ファイルエラー（証明・反証数閾値復元後）...\n");
    if (!input.tag_is(SAVE_TAG_THRESHOLDS)) return fail("退避ファイルエラー（証明・反証数閾値復元後）...\n");
    return 0;
}

int resume_from_save_file() {
    static char buffer[SAVE_BUFFER_SIZE];
    // The buffer has to be set before the first read and must last until fclose, hence the static
    // array.
    std::setvbuf(resume_file, buffer, _IOFBF, sizeof buffer);
    auto close_and = [](int result) {
        std::fclose(resume_file);
        resume_file = nullptr;
        return result;
    };
    if (read_problem(resume_file) != 0) return close_and(-1);
    // These checks need the flags set by read_problem and come before the statistics, so a refused
    // file adds nothing to the counters.
    if (!(stip_flags & RESUMABLE)) return close_and(fail("協力系、連続系、逆算系以外では再開不可...\n"));
    if (search_opts & SO_WFS) return close_and(fail("幅優先探索では再開不可...\n"));
    char line[INPUT_LINE_SIZE];
    if (std::fgets(line, sizeof line, resume_file) == nullptr || !starts_with(line, "解析時間："))
        return close_and(fail("退避ファイルエラー（解析時間）...\n"));
    parse_stats_line(line);
    // Only the label of this line is checked; the moves themselves come from the binary section. A
    // long line may be read in part, which does no harm as the stream is rewound.
    if (std::fgets(line, sizeof line, resume_file) == nullptr || !starts_with(line, "最終検索手順："))
        return close_and(fail("退避ファイルエラー（最終検索手順）...\n"));
    // The binary part follows the text's end mark.
    std::rewind(resume_file);
    return close_and(read_save_sections(resume_file));
}
