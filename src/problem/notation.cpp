// Move notation, retractions, counts with separators and the one-line problem.
#include "problem/notation.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/dispatch_table.h"
#include "core/records.h"
#include "core/text.h"
#include "problem/pieces.h"
#include "problem/rule_line.h"

namespace {

// Replaces the whole move when record_consistent rejects the record; bad_record then returns -1,
// which callers can tell from 0, no move to write.
constexpr char BAD_RECORD_TEXT[] = "★手順データ異常発生...";

bool is_square(int sq) { return sq >= 0 && sq < BOARD_SIZE; }
bool is_square_or_nop(int sq) { return sq >= 0 && sq <= NOP; }

// Codes outside 0-255 and codes without a text give an empty string, so the result can go straight
// to a %s.
const char* text_of(int pc) {
    const char* t = pc >= 0 && pc < 256 ? pc_text[pc] : nullptr;
    return t != nullptr ? t : "";
}

bool royal_dollar(int pc) {
    const uint32_t a = piece_attr(pc);
    return (a & B_PA_ROYAL) && (a & B_PA_DOLLAR);
}

// The side whose move produced php: the attacker when the defender is to move,
// the other side for an All-in-Shogi move of the opponent's piece.
bool attacker_moved(const PHASE* php) {
    // PF_YO_TO_MOVE describes the position after the move, so when it is set the attacker has just
    // moved; MV_OTHER_SIDE then inverts the answer.
    bool hi = (php->phase_flags & PF_YO_TO_MOVE) != 0;
    return (php->move.flag & MV_OTHER_SIDE) ? !hi : hi;
}

// Face of pc; the king shows the face of the side that owns it.
const char* piece_face(int pc, bool attacker) {
    if (pc == PC_OU && !attacker) return gyoku_text != nullptr ? gyoku_text : "";
    return text_of(pc);
}

// Guards the square and piece lookups of both formatters. via, from and the imitator may be NOP,
// but the destination must be a real square. reloc and cap are not checked here, which is why the
// writers below test is_square(m.reloc) themselves.
bool record_consistent(const PHASE* php) {
    const MOVE& m = php->move;
    if (!is_square_or_nop(m.via) || !is_square_or_nop(m.from) || !is_square_or_nop(php->imitator_pos)) return false;
    if (!is_square(m.to)) return false;
    if (m.pc < PC_FU || m.pc > PC_P9) return false;
    const uint32_t a = piece_attr(m.pc);
    return (a & B_PA_DEFINED) && (a & B_PA_PIECE);
}

int bad_record(char* buf) {
    std::snprintf(buf, NOTATION_SIZE, "%s", BAD_RECORD_TEXT);
    return -1;
}

bool in_zone_of(bool attacker, int sq) { return attacker ? in_hi_zone(sq) : in_yo_zone(sq); }

// "/%d%s" or "/%d$%s" with square sq and the face of pc as its owner shows it.
void add_piece_at(Appender& out, int sq, int pc, bool attacker) {
    out.printf_add(royal_dollar(pc) ? "/%d$%s" : "/%d%s", square_number(sq), piece_face(pc, attacker));
}

}  // namespace

// Writes destination, piece, promotion marks and origin, in that order. buf must hold
// NOTATION_SIZE bytes. Returns the length, 0 with an empty string when there is no move, or -1 for
// an inconsistent record.
int format_move(const PHASE* php, char* buf) {
    const MOVE& m = php->move;
    buf[0] = '\0';
    if (m.to == NOP || m.pc == NO_PIECE) return 0;
    if (!record_consistent(php)) return bad_record(buf);

    Appender out(buf, NOTATION_SIZE);
    const bool attacker = attacker_moved(php);
    const bool drop = m.from == NOP;

    bool same = (m.flag & MV_SAME) != 0;
    // In a series with one last move, 同 can appear only at depth move_limit; the plain series
    // stipulations below never use it.
    if ((stip_flags & STIP_SERIES_PLUS1) && php->depth != move_limit) same = false;
    if (stip_flags & (STIP_SER | STIP_SER_STALE)) same = false;
    if (same) {
        // With a via square, 同 stands in for the first of the two squares and the final
        // destination is still written out.
        if (m.via != NOP) out.printf_add("同-%d", square_number(m.to));
        else out.add("同");
    } else if (m.via != NOP) {
        out.printf_add("%d-%d", square_number(m.via), square_number(m.to));
    } else {
        out.printf_add("%d", square_number(m.to));
    }

    if ((fcond_flags & FC_ALL_IN_SHOGI) && (m.flag & MV_OTHER_SIDE)) out.add("v");

    const uint32_t attr = piece_attr(m.pc);
    if (m.pc == PC_OU) {
        out.add(piece_face(PC_OU, attacker));
    } else if ((attr & B_PA_ROYAL) && (attr & B_PA_DOLLAR)) {
        out.printf_add("$%s", text_of(m.pc));
    } else if (drop && (attr & B_PA_CHAMELEON)) {
        // A dropped chameleon shows its own text first, then the code it takes on the board.
        out.printf_add("%s>%s", text_of(chameleon_pc), text_of(m.pc));
    } else {
        out.add(text_of(m.pc));
    }

    // A drop ends here: it has no origin, no promotion choice and no imitator suffix.
    if (drop) {
        out.add("打");
        return static_cast<int>(out.length);
    }

    // A move that ends where it began is marked 居, and its origin is left out further down.
    if (m.to == m.from) out.add("居");
    if (m.flag & MV_PROMOTE) {
        out.add("成");
    } else if ((attr & B_PA_PROMOTABLE) && !(m.flag & MV_SWAP) &&
               (in_zone_of(attacker, m.from) || in_zone_of(attacker, m.to))) {
        // The moving code itself must be promotable: a promoted piece has nothing left to decline.
        out.add("生");
    }
    if ((attr & B_PA_CHAMELEON) && m.next_pc != m.pc) out.printf_add(">%s", text_of(m.next_pc));

    if (m.to != m.from) {
        // The installed rebirth writer appends the origin itself, so "<" is not added here.
        // Without a writer the plain origin is used.
        if ((m.flag & (MV_SWAP | MV_RELOC)) && dispatch.op_format_rebirth != nullptr) {
            dispatch.op_format_rebirth(php, buf);
            // The writer appended through its own Appender, so the length held here is stale;
            // without this the imitator suffix and the returned length would ignore its text.
            out.length = std::strlen(buf);
        } else {
            if (m.flag & MV_TURN) out.add("転");
            out.printf_add("<%d", square_number(m.from));
        }
    } else if (m.flag & MV_TURN) {
        out.add("転");
    }

    if (imitator_pc != 0xff && php->imitator_pos != NOP) out.printf_add("[I%d]", square_number(php->imitator_pos));
    return static_cast<int>(out.length);
}

// Like the other rebirth writers, continues after the text already in buf, which must be a
// terminated string in a buffer of NOTATION_SIZE bytes.
void format_rebirth_circe(const PHASE* php, char* buf) {
    Appender out = Appender::after(buf, NOTATION_SIZE);
    const MOVE& m = php->move;
    out.printf_add("<%d", square_number(m.from));
    if ((m.flag & MV_RELOC) && is_square(m.reloc))
        out.printf_add("/%d%s", square_number(m.reloc), text_of(m.cap & BB_BASE));
}

void format_rebirth_anticirce(const PHASE* php, char* buf) {
    Appender out = Appender::after(buf, NOTATION_SIZE);
    const MOVE& m = php->move;
    out.printf_add("<%d", square_number(m.from));
    if ((m.flag & MV_RELOC) && is_square(m.reloc)) {
        // m.pc is the code before promotion, so a promoting piece must be converted to show the
        // face it is reborn with.
        const int pc = (m.flag & MV_PROMOTE) ? promoted_code(m.pc) : m.pc;
        add_piece_at(out, m.reloc, pc, attacker_moved(php));
    }
}

void format_rebirth_rifle(const PHASE* php, char* buf) { format_rebirth_anticirce(php, buf); }

void format_rebirth_pwc(const PHASE* php, char* buf) {
    Appender out = Appender::after(buf, NOTATION_SIZE);
    const MOVE& m = php->move;
    out.printf_add("<%d", square_number(m.from));
    if ((m.flag & MV_RELOC) && is_square(m.reloc)) out.printf_add("/%d%s", square_number(m.reloc), text_of(m.cap));
}

void format_rebirth_messigny(const PHASE* php, char* buf) {
    Appender out = Appender::after(buf, NOTATION_SIZE);
    const MOVE& m = php->move;
    // Reached for a relocation without an exchange; only the origin is written.
    if (!(m.flag & MV_SWAP)) {
        out.printf_add("<%d", square_number(m.from));
        return;
    }
    // The exchanged piece of the same kind belongs to the other side.
    add_piece_at(out, m.from, m.pc, !attacker_moved(php));
}

// Mirrors format_move: the origin comes first and the destination follows "<", since the piece is
// taken back. Return values are the same.
int format_retro_move(const PHASE* php, char* buf) {
    const MOVE& m = php->move;
    buf[0] = '\0';
    if (m.to == NOP || m.pc == NO_PIECE) return 0;
    if (!record_consistent(php)) return bad_record(buf);

    Appender out(buf, NOTATION_SIZE);
    // The side test is the opposite of the one in attacker_moved, and MV_OTHER_SIDE is not
    // consulted.
    const bool attacker = (php->phase_flags & PF_YO_TO_MOVE) == 0;
    if (m.from != NOP) out.printf_add("%d", square_number(m.from));
    if (royal_dollar(m.pc)) out.add("$");
    out.add(piece_face(m.pc, attacker));
    // Taking back a drop returns the piece to the hand, so 持 replaces the origin square.
    if (m.from == NOP) out.add("持");
    else if (m.flag & MV_PROMOTE) out.add("生");
    out.printf_add("<%d", square_number(m.to));
    // The uncaptured piece goes in brackets, except under FC_PWC, where it follows a slash below
    // if the move relocated it.
    if (m.cap != NO_PIECE && !(fcond_flags & FC_PWC)) out.printf_add("(+%s)", text_of(m.cap));
    if ((m.flag & MV_RELOC) && is_square(m.reloc)) {
        if (fcond_flags & FC_PWC) out.printf_add("/%s", text_of(m.cap));
        else if (fcond_flags & FC_ANTICIRCE) out.printf_add("<%d%s", square_number(m.reloc), piece_face(m.pc, attacker));
    }
    return static_cast<int>(out.length);
}

// Appends to the terminated string in buf: attacker's board and hand, a comma, the defender's
// board, neutral and sideless pieces, then the defender's hand.
void write_problem_pieces(const PHASE* php, char* buf, size_t size) {
    Appender out = Appender::after(buf, size);
    auto add_board_piece = [&](int sq, int pc, bool attacker) {
        out.printf_add(royal_dollar(pc) ? "%d$%s" : "%d%s", square_number(sq), piece_face(pc, attacker));
    };
    auto add_hand = [&](const int16_t* hand) {
        bool first = true;
        for (const uint8_t* c = hand_print_order; *c != 0xff; ++c) {
            const uint32_t a = piece_attr(*c);
            if (!(a & B_PA_DEFINED) || !(a & B_PA_HAND) || hand[*c] < 1) continue;
            // The attacker's plus sign waits for the first piece actually held, so an empty hand
            // writes nothing. The defender's plus is written by the caller.
            if (first && hand == php->hi_hand) out.add(out.last() == ' ' ? "+" : " +");
            first = false;
            out.add(text_of(*c));
            // A single piece has no number; three of a kind give the text followed by 3.
            if (hand[*c] >= 2) out.printf_add("%d", hand[*c]);
        }
    };

    // Comparing under the full BB_NEUTRAL mask keeps neutral pieces out of both side lists; the
    // third loop writes them.
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if ((php->board[sq] & BB_NEUTRAL) == BB_HI) add_board_piece(sq, php->board[sq] & BB_PC, true);
    add_hand(php->hi_hand);
    out.add(", ");
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if ((php->board[sq] & BB_NEUTRAL) == BB_YO) add_board_piece(sq, php->board[sq] & BB_PC, false);

    bool first_extra = true;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = php->board[sq];
        const char* face = nullptr;
        // The imitator is tested first, so its square shows the imitator whatever the board byte
        // holds.
        if (sq == php->imitator_pos && imitator_pc != 0xff) {
            face = text_of(imitator_pc);
            // A leading space in the text would separate the piece from its square number.
            if (face[0] == ' ') ++face;
        } else if ((b & BB_NEUTRAL) == BB_NEUTRAL) {
            face = text_of(b & BB_PC);
        } else if (b == PC_PD || b == PC_RK || b == PC_PT) {
            face = text_of(b);
            if (face[0] == ' ') ++face;
        }
        if (face == nullptr) continue;
        // One space sets this group off from the defender's pieces, unless the text already ends
        // with one.
        if (first_extra && out.last() != ' ') out.add(" ");
        first_extra = false;
        out.printf_add("%d%s", square_number(sq), face);
    }

    // Written even when the defender's hand is empty.
    out.add(" +");
    add_hand(php->yo_hand);
    out.add(" ");
}

char* write_problem_line(const PHASE* php, char* buf, size_t size) {
    char title[512];
    format_rule_title(title, sizeof title, false);
    Appender out(buf, size);
    out.printf_add("%s ", title);
    write_problem_pieces(php, buf, size);
    // write_problem_pieces used its own Appender on the same buffer, so the length is read again
    // before the count is added.
    out.length = std::strlen(buf);

    // full_move_limit takes precedence over move_limit when it is set.
    const int current = full_move_limit != 0 ? full_move_limit : move_limit;
    const int plus = (stip_flags & STIP_SERIES_PLUS1) ? 1 : 0;
    out.add("#");
    if (stip_flags & STIP_RETRO) {
        // With move_limit 5 and retro_moves 2 this gives "#-2+3".
        out.printf_add("-%d+%d", retro_moves, move_limit - retro_moves);
    } else if (seq_last_moves != 0) {
        // The range reads back only with its first count below the last: at the
        // last count, or before the set-up has chosen the first one, the range
        // of the problem is written again.
        if (current < seq_last_moves) out.printf_add("#%d-%d", current - plus, seq_last_moves - plus);
        else if (seq_first_moves != 0 && seq_first_moves < seq_last_moves)
            out.printf_add("#%d-%d", seq_first_moves - plus, seq_last_moves - plus);
        else out.printf_add("#%d", seq_last_moves - plus);
        if (plus) out.add("+1");
    } else if (plus) {
        // The last move is counted in current, so 5 is written as "#4+1".
        out.printf_add("%d+1", current - 1);
    } else {
        out.printf_add("%d", current);
    }
    out.add("\n");
    return buf;
}
