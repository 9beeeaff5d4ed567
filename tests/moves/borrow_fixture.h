// Shared set-up of the mobility, borrowed-power and driver tests: the piece
// model with its roles bound by kind as the dispatch set-up binds them, trial
// sinks, per-ply lists, and listing of a node's children.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "moves/analysis_fixture.h"
#include "moves/borrowed_powers.h"
#include "moves/condition_moves.h"
#include "moves/mobility.h"
#include "problem/fairy_definitions.h"

// ---- trial sinks ----

// Every move offered to the recording sink; it accepts the offer numbered
// accept_at (from 0) and refuses the others.
struct Offer {
    MOVE mv;
    std::string text() const {
        std::string t = std::to_string(printed_sq(mv.to));
        if (mv.via != NOP) t += "/" + std::to_string(printed_sq(mv.via));
        return t;
    }
};
inline std::vector<Offer> offers;
inline int accept_at = -1;
inline int record_trial(PHASE*, MOVE* mv) {
    offers.push_back({*mv});
    return static_cast<int>(offers.size()) - 1 == accept_at ? 0 : 1;
}

// A legality trial on a copy: the piece moves (capturing on to and via) and
// the move is legal unless the mover's royal is then in check.
template <Side S>
int legal_trial(PHASE* php, MOVE* mv) {
    PHASE t = *php;
    uint8_t b = t.board[mv->from];
    if (mv->via != NOP) t.board[mv->via] = 0;
    t.board[mv->from] = 0;
    t.board[mv->to] = b;
    t.chk = 0;
    memcpy(t.eff_board, t.board, sizeof t.board);
    test_checks(&t);
    return (t.chk & SideTraits<S>::checked_bit) ? 1 : 0;
}

class BorrowModel : public AnalysisModel {
protected:
    void SetUp() override {
        AnalysisModel::SetUp();
        offers.clear();
        accept_at = -1;
        child_analysis_flag = 0;
        bind_has_move();
    }
    void TearDown() override {
        orphan_pc = friend_pc = 0xff;
        hi_orphan = yo_orphan = hi_friend = yo_friend = nullptr;
        hi_tenjiku_powers = yo_tenjiku_powers = nullptr;
        AnalysisModel::TearDown();
    }

    // Redefines F1 and F2 (nullptr: none) and binds every role again.
    void use_fairies(const char* f1, const char* f2 = nullptr) {
        undefine_fairy_piece(1);
        undefine_fairy_piece(2);
        if (f1) define_quietly(f1);
        if (f2) define_quietly(f2);
        bind_roles(false);
        bind_has_move();
    }

    // The has-move fields by kind: the attacker has a member per kind, the
    // defender only for the leap and the ride kinds.
    static void bind_has_move() {
        for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
            PIECE_INFO* pi = piece_info[*c];
            if (!pi) continue;
            uint32_t mk = pi->mk;
            PieceSquareOp hl = has_move_none, hr = has_move_none;
            if (mk & (B_MK_LEAP | B_MK_LION)) hl = has_hi_move_leap;
            else if (mk & B_MK_STEP) hl = has_hi_move_step;
            else if (mk & B_MK_MAO) hl = has_hi_move_mao;
            if (mk & (B_MK_RIDE | B_MK_ROSE)) hr = has_hi_move_ride;
            else if (mk & B_MK_GRASSHOPPER) hr = has_hi_move_grasshopper;
            else if (mk & B_MK_LOCUST) hr = has_hi_move_locust;
            else if (mk & B_MK_KANGAROO) hr = has_hi_move_kangaroo;
            else if (mk & B_MK_DOLPHIN) hr = has_hi_move_dolphin;
            else if (mk & B_MK_BIRD_FAMILY) hr = has_hi_move_bird;
            else if (mk & B_MK_PAO) hr = has_hi_move_pao;
            else if (mk & (B_MK_LIONHOP | B_MK_ROSELION)) hr = has_hi_move_lionhop;
            else if (mk & B_MK_EQUIHOP_FAMILY) hr = has_hi_move_equihop;
            else if (mk & B_MK_SIREN) hr = has_hi_move_siren;
            pi->has_hi_move_leaper = hl, pi->has_hi_move_rider = hr;
            pi->has_yo_move_leaper = (mk & B_MK_LEAP) ? has_yo_move_leap : has_move_none;
            pi->has_yo_move_rider = (mk & B_MK_RIDE) ? has_yo_move_ride : has_move_none;
        }
    }

    // The leap and ride analyze and gives-check roles become the Orphan variants.
    static void bind_orphan_roles() {
        bind_roles(false);
        for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
            PIECE_INFO* pi = piece_info[*c];
            if (!pi) continue;
            if (pi->mk & B_MK_LEAP) {
                pi->analyze_hi_leaper = analyze_hi_leap_orphan, pi->analyze_yo_leaper = analyze_yo_leap_orphan;
                pi->test_hi_check_leaper = test_hi_check_leap_orphan, pi->test_yo_check_leaper = test_yo_check_leap_orphan;
            }
            if (pi->mk & B_MK_RIDE) {
                pi->analyze_hi_rider = analyze_hi_ride_orphan, pi->analyze_yo_rider = analyze_yo_ride_orphan;
                pi->test_hi_check_rider = test_hi_check_ride_orphan, pi->test_yo_check_rider = test_yo_check_ride_orphan;
            }
        }
        note_roles_bound();
    }

    static PHASE at(std::initializer_list<std::pair<int, uint8_t>> pieces) { return position(pieces); }
};

// The per-ply lists of one ply (depth 0) for the Orphan and Friend codes and 天竺.
struct PlyLists {
    std::vector<ATTACK_ENTRY> blocks[4];
    ATTACK_ENTRY* per_ply[4];
    uint8_t powers[2][TENJIKU_POWERS];
    uint8_t (*hi_powers)[TENJIKU_POWERS] = &powers[0];
    uint8_t (*yo_powers)[TENJIKU_POWERS] = &powers[1];

    // Sizes the lists for n Orphans and m Friends in the problem and installs them.
    void install(int n_orphans, int n_friends) {
        memset(all_pc_count, 0, sizeof all_pc_count);
        if (orphan_pc != 0xff) all_pc_count[orphan_pc & BB_BASE] = static_cast<int16_t>(n_orphans);
        if (friend_pc != 0xff) all_pc_count[friend_pc & BB_BASE] = static_cast<int16_t>(n_friends);
        ATTACK_ENTRY*** lists[4] = {&hi_orphan, &yo_orphan, &hi_friend, &yo_friend};
        for (int i = 0; i < 4; ++i) {
            uint8_t pc = i < 2 ? orphan_pc : friend_pc;
            if (pc == 0xff) {
                *lists[i] = nullptr;
                continue;
            }
            blocks[i].assign(attack_list_size(pc), ATTACK_ENTRY{0, 0, {}});
            per_ply[i] = blocks[i].data();
            *lists[i] = &per_ply[i];
        }
        memset(powers, 0, sizeof powers);
        hi_tenjiku_powers = hi_powers;
        yo_tenjiku_powers = yo_powers;
    }
};

// An entry as "square:code,code", its codes in list order.
inline std::string entry_text(const ATTACK_ENTRY& e) {
    std::string t = std::to_string(printed_sq(e.pos)) + ":";
    for (int i = 0; i < MAX_ATTACK_PC && e.pcs[i] != 0xff; ++i) t += (i ? "," : "") + std::to_string(e.pcs[i]);
    return t;
}

// The entries in use of one ply's list.
inline std::vector<std::string> entries(ATTACK_ENTRY** lists) {
    std::vector<std::string> v;
    if (!lists) return v;
    for (const ATTACK_ENTRY* e = lists[0]; e->pos != NOP; ++e) v.push_back(entry_text(*e));
    return v;
}

inline std::vector<int> power_list(const uint8_t* p) {
    std::vector<int> v;
    for (int i = 0; i < TENJIKU_POWERS && p[i] != 0xff; ++i) v.push_back(p[i]);
    return v;
}
