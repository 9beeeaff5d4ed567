// Shared set-up of the generation tests: a piece model with every role bound,
// positions written as short piece lists, and the children of a node listed
// as move texts.
//
// Position text, tokens separated by blanks:
//   +28HI  attacker rook on 28      -51OU  defender king on 51
//   =55FU  neutral pawn on 55       PD55 / RK55 / PT55  Pyramid, Rock, Pit
//   h:FU2  two pawns in the attacker's hand     y:KI  a gold in the defender's
// Codes: FU KY KE GI KI KA HI OU TO NY NK NG UM RY F1-F9 P1-P9.
//
// Move text: from "-" to code, from "**" for a drop; "from-via-to" for a move
// that captures on the way; suffixes "+" promotes, "=" the alternative capture
// outcome; prefix "v" for a piece of the other side (All-in-Shogi).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/dispatch_table.h"
#include "core/pools.h"
#include "moves/analysis.h"
#include "moves/attacker_moves.h"
#include "moves/defender_moves.h"
#include "moves/kind_analysis.h"
#include "moves/kind_moves.h"
#include "moves/make_move.h"
#include "moves/placement.h"
#include "problem/move_tables.h"
#include "problem/validation.h"
#include "support/piece_fixture.h"

namespace gen_test {

inline const char* const code_names[PC_COUNT] = {
    "",   "FU", "KY", "KE", "GI", "KI", "KA", "HI", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "OU", "C1", "C2", "C3", "C4", "",   "",   "",   "",   "",   "",   "",   "PD", "RK", "PT", "",
    "TO", "NY", "NK", "NG", "",   "UM", "RY", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};

inline int code_of(const std::string& name) {
    for (int c = 1; c < PC_COUNT; ++c)
        if (name == code_names[c]) return c;
    ADD_FAILURE() << "unknown piece code " << name;
    return 0;
}

// "55" -> square index.
inline int square_of(const std::string& digits) { return square_index(digits[0] - '0', digits[1] - '0'); }

inline std::string square_text(int sq) {
    if (sq == NOP) return "**";
    return std::to_string(square_number(sq));
}

inline std::string move_text(const MOVE& mv) {
    std::string s = (mv.flag & MV_OTHER_SIDE) ? "v" : "";
    s += square_text(mv.from) + "-";
    if (mv.via != NOP) s += square_text(mv.via) + "-";
    s += square_text(mv.to) + code_names[mv.pc];
    if (mv.flag & MV_PROMOTE) s += "+";
    if (mv.flag & MV_ALT) s += "=";
    return s;
}

// Every role the generation tests reach, bound from the piece's kind as the
// dispatch set-up binds it.
inline void bind_roles() {
    for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
        PIECE_INFO* p = piece_info[*c];
        if (!p) continue;
        uint32_t mk = p->mk;
        p->gen_hi_moves_leaper = p->gen_yo_moves_leaper = gen_moves_none;
        p->analyze_hi_leaper = p->analyze_yo_leaper = analyze_none;
        if (mk & B_MK_LEAP) {
            p->gen_hi_moves_leaper = gen_hi_moves_leap, p->gen_yo_moves_leaper = gen_yo_moves_leap;
            p->analyze_hi_leaper = analyze_hi_leap, p->analyze_yo_leaper = analyze_yo_leap;
        } else if (mk & B_MK_LION) {
            p->gen_hi_moves_leaper = gen_hi_moves_lion, p->gen_yo_moves_leaper = gen_yo_moves_lion;
            p->analyze_hi_leaper = analyze_hi_leap_cond, p->analyze_yo_leaper = analyze_yo_leap_cond;
        } else if (mk & B_MK_STEP) {
            p->gen_hi_moves_leaper = gen_hi_moves_step, p->gen_yo_moves_leaper = gen_yo_moves_step;
            p->analyze_hi_leaper = analyze_hi_step, p->analyze_yo_leaper = analyze_yo_step;
        } else if (mk & B_MK_MAO) {
            p->gen_hi_moves_leaper = gen_hi_moves_mao, p->gen_yo_moves_leaper = gen_yo_moves_mao;
        }
        p->gen_hi_moves_rider = p->gen_yo_moves_rider = gen_moves_none;
        p->analyze_hi_rider = p->analyze_yo_rider = analyze_none;
        struct RiderKind {
            uint32_t bits;
            PieceNodeOp hi, yo;
        };
        const RiderKind riders[] = {
            {B_MK_RIDE, gen_hi_moves_ride, gen_yo_moves_ride},
            {B_MK_ROSE, gen_hi_moves_rose, gen_yo_moves_rose},
            {B_MK_GRASSHOPPER, gen_hi_moves_grasshopper, gen_yo_moves_grasshopper},
            {B_MK_LOCUST, gen_hi_moves_locust, gen_yo_moves_locust},
            {B_MK_KANGAROO, gen_hi_moves_kangaroo, gen_yo_moves_kangaroo},
            {B_MK_DOLPHIN, gen_hi_moves_dolphin, gen_yo_moves_dolphin},
            {B_MK_BIRD_FAMILY, gen_hi_moves_bird, gen_yo_moves_bird},
            {B_MK_PAO, gen_hi_moves_pao, gen_yo_moves_pao},
            {B_MK_LIONHOP | B_MK_ROSELION, gen_hi_moves_lionhop, gen_yo_moves_lionhop},
            {B_MK_EQUIHOP_FAMILY, gen_hi_moves_equihop, gen_yo_moves_equihop},
            {B_MK_SIREN, gen_hi_moves_siren, gen_yo_moves_siren},
        };
        for (const RiderKind& k : riders)
            if (mk & k.bits) {
                p->gen_hi_moves_rider = k.hi, p->gen_yo_moves_rider = k.yo;
                break;
            }
        if (mk & B_MK_RIDE)
            p->analyze_hi_rider = analyze_hi_ride, p->analyze_yo_rider = analyze_yo_ride;
        else if (mk & B_MK_ROSE)
            p->analyze_hi_rider = analyze_hi_ride_cond, p->analyze_yo_rider = analyze_yo_ride_cond;
        else if (mk & (B_MK_PAO | B_MK_LIONHOP | B_MK_ROSELION))
            p->analyze_hi_rider = analyze_hi_pao, p->analyze_yo_rider = analyze_yo_pao;
    }
    note_roles_bound();
}

// The plain-rule slots (a problem without conditions or fairy pieces).
inline void bind_plain_slots() {
    dispatch.op_make_hi_move = make_hi_move;
    dispatch.op_make_yo_move = make_yo_move;
    dispatch.op_apply_hi_move = apply_hi_move;
    dispatch.op_apply_yo_move = apply_yo_move;
    dispatch.op_is_mover_kept = is_mover_kept_always;
    dispatch.op_analyze_position = analyze_position;
    dispatch.op_gen_hi_moves = gen_hi_moves;
    dispatch.op_gen_yo_moves = gen_yo_moves;
    dispatch.op_add_hi_move = add_hi_move_prefilter;
    dispatch.op_gen_hi_drops = gen_hi_drops_prefilter;
    dispatch.op_add_hi_drop = add_hi_drop_prefilter;
    dispatch.op_add_yo_move = add_yo_move;
    dispatch.op_add_yo_checking_move = add_yo_move_prefilter;
    dispatch.op_gen_yo_drops = gen_yo_interpose_drops;
    dispatch.op_add_yo_drop = add_yo_drop;
    dispatch.op_add_yo_checking_drop = add_yo_drop_prefilter;
}

// The general adders and drops: every candidate is made and the child test judges.
inline void bind_general_slots() {
    dispatch.op_add_hi_move = add_hi_move;
    dispatch.op_gen_hi_drops = gen_hi_drops;
    dispatch.op_add_hi_drop = add_hi_drop;
    dispatch.op_gen_yo_drops = gen_yo_drops;
    dispatch.op_add_yo_checking_move = add_yo_move;
    dispatch.op_add_yo_checking_drop = add_yo_drop;
}

// The working move of a drop of code pc onto the square to, as an adder takes it.
inline MOVE drop_to(int pc, const std::string& to) {
    MOVE mv = empty_move;
    mv.pc = mv.eff_pc = static_cast<uint8_t>(pc);
    mv.to = static_cast<uint8_t>(square_of(to));
    return mv;
}

// The words of a position text, split at spaces.
inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace gen_test

class Generation : public PieceModel {
protected:
    void SetUp() override {
        PieceModel::SetUp();
        saved_dispatch = dispatch;
        reset_pools();
        memory_limit = 0x7fffffff;
        stip_flags = STIP_MATE;
        fcond_flags = 0;
        search_opts = 0;
        phase_flags_init = 0;
        non_check_flag = 0;
        imitator_pretest = 0;
        xs_enabled = 0;
        gen_test::bind_roles();
        gen_test::bind_plain_slots();
    }

    void TearDown() override {
        dispatch = saved_dispatch;
        non_check_flag = 0;
        imitator_pretest = 0;
        reset_pools();
    }

    // A fairy definition ("F1=LI") with its roles bound.
    void define_piece(const std::string& item) {
        ASSERT_EQ(define(item), 0) << item;
        gen_test::bind_roles();
    }

    // A node whose position is the given text, analysed.
    NODE* position(const std::string& text, bool yo_to_move = false) {
        build_reverse_leaps();
        NODE* nd = alloc_node();
        PHASE* p = phase_at(nd->phase);
        memset(p, 0, sizeof *p);
        p->move = empty_move;
        p->hi_ou_pos = p->yo_ou_pos = p->imitator_pos = NOP;
        p->phase_flags = static_cast<uint8_t>(phase_flags_init | (yo_to_move ? PF_YO_TO_MOVE : 0));
        for (const std::string& tok : gen_test::words(text)) {
            if (tok[1] == ':') {
                int16_t* hand = tok[0] == 'h' ? p->hi_hand : p->yo_hand;
                int n = tok.size() > 4 ? std::stoi(tok.substr(4)) : 1;
                hand[gen_test::code_of(tok.substr(2, 2))] += static_cast<int16_t>(n);
            } else if (tok[0] == '+' || tok[0] == '-' || tok[0] == '=') {
                uint8_t side = tok[0] == '+' ? BB_HI : tok[0] == '-' ? BB_YO : BB_NEUTRAL;
                p->board[gen_test::square_of(tok.substr(1, 2))] =
                    static_cast<uint8_t>(side | gen_test::code_of(tok.substr(3)));
            } else {
                p->board[gen_test::square_of(tok.substr(2, 2))] =
                    static_cast<uint8_t>(gen_test::code_of(tok.substr(0, 2)));
            }
        }
        memcpy(p->eff_board, p->board, BOARD_SIZE);
        EXPECT_EQ(dispatch.op_analyze_position(p), 0);
        return nd;
    }

    static PHASE* phase_of(NODE* nd) { return phase_at(nd->phase); }

    // The children of nd in generation order (the list holds them newest first).
    static std::vector<std::string> children(NODE* nd) {
        std::vector<std::string> out;
        for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling)) out.push_back(gen_test::move_text(phase_at(c->phase)->move));
        std::reverse(out.begin(), out.end());
        return out;
    }

    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Generates the moves of the side to move and lists them in generation order.
    std::vector<std::string> generate(NODE* nd, bool yo) {
        if (yo)
            dispatch.op_gen_yo_moves(nd, phase_of(nd));
        else
            dispatch.op_gen_hi_moves(nd, phase_of(nd));
        EXPECT_EQ(phase_of(nd)->child_count, count(nd));
        return children(nd);
    }

    static unsigned count(NODE* nd) {
        unsigned n = 0;
        for (NODE* c = node_at(nd->next); c; c = node_at(c->sibling)) ++n;
        return n;
    }

    DispatchTable saved_dispatch{};
};
