// The save-file writer: the problem as a problem file, the statistics and the
// line searched last as text; then 0x1A and the search state as tagged
// binary sections (little-endian numbers, records in their raw layouts).
#include "app/save_file.h"

#include <bit>
#include <cstring>
#include <ctime>

#include "core/program.h"
#include "host/console.h"
#include "host/files.h"
#include "problem/fairy_definitions.h"
#include "problem/notation.h"
#include "problem/options.h"
#include "problem/pieces.h"
#include "report/header.h"
#include "report/verdict.h"

static_assert(std::endian::native == std::endian::little, "records are stored in their raw little-endian layouts");

namespace {

constexpr uint32_t DFPN_FAMILY = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;

char save_buffer[SAVE_BUFFER_SIZE];

void put_bytes(const void* p, size_t n, FILE* out) { std::fwrite(p, 1, n, out); }
void put_u8(uint32_t v, FILE* out) { std::fputc(static_cast<int>(v & 0xff), out); }
void put_u16(uint32_t v, FILE* out) {
    put_u8(v, out);
    put_u8(v >> 8, out);
}
void put_u32(uint32_t v, FILE* out) {
    put_u16(v, out);
    put_u16(v >> 16, out);
}
void put_rest(uint32_t v, FILE* out) {
    if (save_rest_width() == 1) put_u8(v, out);
    else put_u16(v, out);
}
void put_tag(const char* tag, FILE* out) { put_bytes(tag, SAVE_TAG_SIZE, out); }

// Width flag of a proof or disproof number: 1 byte, 2 bytes, or 0 for 4.
uint8_t number_width(uint32_t v, uint8_t byte_bit, uint8_t word_bit) {
    if (v < 0x100) return byte_bit;
    if (v < 0x10000) return word_bit;
    return 0;
}
void put_number(uint32_t v, uint8_t flags, uint8_t byte_bit, uint8_t word_bit, FILE* out) {
    if (flags & byte_bit) put_u8(v, out);
    else if (flags & word_bit) put_u16(v, out);
    else put_u32(v, out);
}

// Plies of the current line: up to the first ply without a position or marked as its end.
int current_line_plies() {
    int n = 0;
    for (int j = 1; j <= move_limit; ++j) {
        const PHASE* php = phase_stack[j];
        if (php == nullptr || (php->phase_flags & PF_LINE_END)) break;
        n = j;
    }
    return n;
}

void write_escape_table(const char* tag, const uint32_t* heads, int buckets, FILE* out) {
    put_tag(tag, out);
    if (heads != nullptr) {
        for (int i = 0; i < buckets; ++i) {
            if (heads[i] == 0) continue;
            put_u32(static_cast<uint32_t>(i), out);
            for (uint32_t e = heads[i]; e; e = hash_pos_at(e)->next) write_escape_entry(hash_pos_at(e), out);
            put_rest(0, out);
        }
    }
    put_tag(tag, out);
}

// The fairy definitions; a chameleon definition is followed by the chameleon ring.
void write_fairy_options(FILE* out) {
    char text[1024];
    bool ring_written = false;
    for (int n = 1; n <= 9; ++n) {
        format_fairy_option(text, sizeof text, n);
        if (std::strcmp(text, "/E") == 0) continue;
        std::fprintf(out, "%s\n", text);
        if (!ring_written && (piece_attr(PC_F1 + n - 1) & B_PA_CHAMELEON) && is_defined(PC_CX1)) {
            format_chameleon_option(text, sizeof text);
            std::fprintf(out, "%s\n", text);
            ring_written = true;
        }
    }
}

[[noreturn]] void refuse_save_file(const char* what) {
    std::fprintf(stderr, "\n\n%s: 待避ファイル %s %s...\n\n", PROGRAM_NAME, save_file_name, what);
    exit_program(2);
}

}  // namespace

void write_escape_entry(const HASH_POS* e, FILE* out) {
    put_rest(e->rest_len, out);
    uint64_t key = e->board_key;
    put_u32(static_cast<uint32_t>(key), out);
    put_u32(static_cast<uint32_t>(key >> 32), out);
    put_u32(e->hand_key, out);
    put_u8(e->ref_count, out);
}

void write_node_record(const NODE* ndp, int last, FILE* out) {
    uint8_t flags = last ? SN_LAST : 0;
    if (ndp->next) flags |= SN_CHILDREN;
    const bool unit = ndp->PR_NO == 1 && ndp->DP_NO == 1;
    const bool numbers = !unit && !(ndp->status & (NS_PROVEN | NS_DISPROVEN | NS_NULL));
    if (unit) flags |= SN_UNIT;
    if (numbers) {
        flags |= number_width(ndp->PR_NO, SN_PR_BYTE, SN_PR_WORD);
        flags |= number_width(ndp->DP_NO, SN_DP_BYTE, SN_DP_WORD);
    }
    put_rest(ndp->depth, out);
    put_u8(flags, out);
    put_u16(ndp->status, out);
    if (numbers) {
        put_number(ndp->PR_NO, flags, SN_PR_BYTE, SN_PR_WORD, out);
        put_number(ndp->DP_NO, flags, SN_DP_BYTE, SN_DP_WORD, out);
    }
    put_rest(ndp->rest_len, out);
    put_bytes(&ndp->move, sizeof(MOVE), out);
}

void write_node_tree(const NODE* ndp, FILE* out) {
    for (const NODE* c = node_at(ndp->next); c; c = node_at(c->sibling)) {
        write_node_record(c, c->sibling == 0, out);
        write_node_tree(c, out);
    }
}

void write_save_head(FILE* out) {
    time_t now = std::time(nullptr);
    char date[32] = "\n";
    struct tm local;
    if (localtime_r(&now, &local) != nullptr) asctime_r(&local, date);
    std::fprintf(out, ";%s %s - %s", PROGRAM_NAME, VERSION_TEXT, date);
    std::fprintf(out, "/I%s\n", input_file_name);
    if (output_file != nullptr) std::fprintf(out, "/O%s\n", output_file_name);
    format_m_options(out);
    format_e_options(out);
    // The given moves belong to the problem as much as its pieces.
    if (given_moves_count != 0) print_given_moves(out, 1);
    format_h_options(out);
    format_l_option(out);
    format_bm_option(out);
    // A resumed run keeps the brief output and the memory reserve it had.
    if (brief_output == 2) std::fputs("/B2\n", out);
    // Rounded up: a reserve cut to the 32-bit limit (/ESM=4G and above) reads
    // back as that limit, not a unit less.
    const uint64_t reserve = memory_reserve;
    if (memory_reserve_unit == 'G') std::fprintf(out, "/ESM=%uG\n", unsigned((reserve + (1u << 30) - 1) >> 30));
    else if (memory_reserve_unit == 'M') std::fprintf(out, "/ESM=%uM\n", unsigned((reserve + (1u << 20) - 1) >> 20));
    else if (memory_reserve != DEFAULT_MEMORY_RESERVE) std::fprintf(out, "/ESM=%u\n", memory_reserve);
    write_fairy_options(out);
    format_x_options(out);
    if (problem_title[0] != '\0') std::fprintf(out, "『%s』\n", problem_title);
    char line[PROBLEM_LINE_SIZE];
    // A sequential search resumes at its current pass: at the last one that is
    // a plain search of that count (a range must end above its first count).
    const uint16_t saved_last = seq_last_moves;
    const int current = full_move_limit != 0 ? full_move_limit : move_limit;
    if (seq_last_moves != 0 && current >= seq_last_moves) seq_last_moves = 0;
    std::fputs(write_problem_line(phase_stack[0], line, sizeof line), out);
    seq_last_moves = saved_last;
    print_stats_line(out, -1);
    std::fputs("\n", out);
    print_last_line(2, out);
    std::fputs("\n", out);
}

void write_save_sections(FILE* out) {
    put_u8(SAVE_TEXT_END, out);

    const int n = current_line_plies();
    put_tag(SAVE_TAG_MOVES, out);
    put_u16(static_cast<uint32_t>(n), out);
    for (int j = 1; j <= n; ++j) put_bytes(&phase_stack[j]->move, sizeof(MOVE), out);
    put_tag(SAVE_TAG_MOVES, out);

    if (!(stip_flags & DFPN_FAMILY) && !(search_opts & SO_WFS)) {
        put_tag(SAVE_TAG_MATE, out);
        put_bytes(&last_mate_phase, sizeof(PHASE), out);
        size_t length = strnlen(mate_text, mate_text_size);
        if (length > 0xffff) length = 0xffff;
        put_u16(static_cast<uint32_t>(length), out);
        put_bytes(mate_text, length, out);
        put_tag(SAVE_TAG_MATE, out);
        if (search_opts & SO_MHE) write_escape_table(SAVE_TAG_MHE, mhe_buckets, mhe_bucket_count, out);
        if (search_opts & SO_MYE) write_escape_table(SAVE_TAG_MYE, mye_buckets, mye_bucket_count, out);
    }

    if ((stip_flags & DFPN_FAMILY) && ndp_root != nullptr) {
        put_tag(SAVE_TAG_NODES, out);
        write_node_record(ndp_root, 1, out);
        write_node_tree(ndp_root, out);
        put_tag(SAVE_TAG_NODES, out);
        put_tag(SAVE_TAG_THRESHOLDS, out);
        for (int i = 0; i <= n; ++i) {
            put_u32(pn_threshold ? pn_threshold[i] : 0, out);
            put_u32(dn_threshold ? dn_threshold[i] : 0, out);
        }
        put_tag(SAVE_TAG_THRESHOLDS, out);
    }
}

int write_save_file() {
    elapsed_time = clock_seconds() - start_time;
    std::fputs("待避ファイルを出力しますか？[Y/n] ", stderr);
    int key = read_key_echo();
    std::fputs("\n\n", stderr);
    if (key == 'N' || key == 'n' || key == 3 || key == 27) return 0;
    std::printf("待避ファイル：%s\n\n", save_file_name);
    if (output_file != nullptr && !brief_output) std::fprintf(output_file, "待避ファイル：%s\n\n", save_file_name);

    // The new file is written beside the old one and takes its place only once
    // it is complete: a failed write (a full disk) leaves the old file as it was.
    ReplacedFile file;
    if (!open_replaced(save_file_name, &file)) refuse_save_file("オープンエラー");
    std::setvbuf(file.stream, save_buffer, _IOFBF, sizeof save_buffer);
    // The file describes the whole problem.
    if (stip_flags & STIP_RETRO) move_limit = target_moves;
    write_save_head(file.stream);
    write_save_sections(file.stream);
    if (!finish_replaced(&file)) refuse_save_file("出力エラー");
    return 0;
}
