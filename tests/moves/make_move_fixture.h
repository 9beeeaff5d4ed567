// Fixture of the placement, restriction and make-move tests: piece records and
// move tables built by hand for the codes a test uses, dispatch slots set per
// capture rule, positions built on a zeroed record. Every global it touches is
// restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/dispatch_table.h"
#include "moves/make_move.h"
#include "moves/placement.h"
#include "moves/restrictions.h"
#include "moves/side_tables.h"
#include "support/kept_areas.h"

constexpr int SQ(int file, int rank) { return square_index(file, rank); }
// A board byte is a side bit joined with the piece code, and zero means an empty square; masking
// with BB_PC gives the code back.
constexpr uint8_t HI(int pc) { return static_cast<uint8_t>(BB_HI | pc); }
constexpr uint8_t YO(int pc) { return static_cast<uint8_t>(BB_YO | pc); }
constexpr uint8_t NE(int pc) { return static_cast<uint8_t>(BB_NEUTRAL | pc); }

struct Placed {
    int sq;
    uint8_t byte;
};

// Picks the flag and the apply functions in use_rule. The three Andernach forms share one set of
// apply functions and differ in the flag and the mover-kept test; the three Messigny forms differ
// in the flag alone.
enum class Rule { Plain, Circe, AntiCirce, PWC, Andernach, AntiAndernach, AllAndernach, Messigny, MessignyEU, MessignyJP, Rifle };

// Starts from empty_move, so the capture and relocation fields hold its values until a make fills
// them in. With via left at NOP the move has no square on the way. Nothing checks that the piece
// could really move from one square to the other.
inline MOVE make(int pc, int from, int to, uint16_t flag = 0, int via = NOP) {
    MOVE m = empty_move;
    m.pc = static_cast<uint8_t>(pc);
    m.eff_pc = static_cast<uint8_t>(pc);
    m.from = static_cast<uint8_t>(from);
    m.to = static_cast<uint8_t>(to);
    m.via = static_cast<uint8_t>(via);
    m.flag = flag;
    return m;
}
// NOP as the departure square is what tells a drop from a board move.
inline MOVE drop(int pc, int to) { return make(pc, NOP, to); }

using Vec2 = std::pair<int, int>;
using Vec3 = std::tuple<int, int, int>;

// Catalogue attributes of the standard pieces (with B_PA_DEFINED).
constexpr uint32_t ATTR_FU = 0xc9050000 | B_PA_DEAD_SQ, ATTR_KY = 0xc9000000 | B_PA_DEAD_SQ,
                   ATTR_KE = 0xc9000000 | B_PA_DEAD_SQ, ATTR_GI = 0xc9000000, ATTR_KI = 0xc1000000,
                   ATTR_KA = 0xc9000000, ATTR_HI = 0xc9000000, ATTR_OU = 0xe0000000, ATTR_PROMOTED = 0xc3000000;

constexpr int PC_CHAMELEON = PC_F5;  // the chameleon representative

class PieceFixture : public ::testing::Test {
protected:
    // The globals are saved before the first write to them. After that the order matters: records
    // are bound once piece_info is cleared, and use_rule runs once the dispatch table is emptied.
    // A derived SetUp has to call this one first for the same reasons.
    void SetUp() override {
        kept_.keep(piece_info, fp_info, side_leap_tbl, side_ride_tbl, side_extra_tbl, side_dead_tbl, ou_leap_tbl,
                   chameleon_members, dispatch, chameleon_member_count, imitator_pc, chameleon_pc, stip_flags,
                   fcond_flags, scond_flags, phase_flags_init);

        // Leaves a null record pointer for each code that a test does not bind.
        std::memset(piece_info, 0, sizeof piece_info);
        init_phase_template();
        stip_flags = fcond_flags = scond_flags = 0;
        phase_flags_init = 0;
        // 0xff stands for no such piece, as zero could be taken for a code.
        imitator_pc = chameleon_pc = 0xff;
        chameleon_member_count = 0;

        bind(PC_FU, 1, ATTR_FU, B_MK_LEAP);
        bind(PC_KY, 2, ATTR_KY, B_MK_RIDE);
        bind(PC_KE, 3, ATTR_KE, B_MK_LEAP);
        bind(PC_GI, 4, ATTR_GI, B_MK_LEAP);
        bind(PC_KI, 5, ATTR_KI, B_MK_LEAP);
        bind(PC_KA, 6, ATTR_KA, B_MK_RIDE);
        bind(PC_HI, 7, ATTR_HI, B_MK_RIDE);
        bind(PC_OU, 8, ATTR_OU, B_MK_LEAP);
        // Relies on the four codes from PC_TO on being consecutive; they take rows 9 to 12, and
        // the next two binds go on with 13 and 14.
        for (int i = 0; i < 4; ++i) bind(PC_TO + i, 9 + i, ATTR_PROMOTED, B_MK_LEAP);
        bind(PC_UM, 13, ATTR_PROMOTED, B_MK_LEAP | B_MK_RIDE);
        bind(PC_RY, 14, ATTR_PROMOTED, B_MK_LEAP | B_MK_RIDE);

        // Vectors are written for the attacker, with dy -1 pointing towards rank 1. The gold thus
        // has three forward steps, two sideways and one back.
        const std::vector<Vec2> king = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        const std::vector<Vec2> gold = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}};
        set_leaps(PC_FU, {{0, -1}});
        set_leaps(PC_KI, gold);
        set_leaps(PC_OU, king);
        set_rides(PC_HI, {{0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        set_rides(PC_KA, {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
        // Copies the pointers to the king's lists, not the lists themselves, so the king's leaps
        // have to be set first.
        for (int sq = 0; sq < TABLE_SQUARES; ++sq) ou_leap_tbl[sq] = hi_leap_tbl[PC_OU][sq];
        set_dead_ranks(PC_FU, 1);
        set_dead_ranks(PC_KY, 1);
        set_dead_ranks(PC_KE, 2);

        dispatch = DispatchTable{};
        // The analysis slot gets a stub that returns 0 without looking at the position.
        dispatch.op_analyze_position = [](PHASE*) { return 0; };
        use_rule(Rule::Plain);
        // Tests that compare the counters with exact numbers need them to start at zero.
        trial_move_count = made_move_count = 0;
    }

    void TearDown() override {
        // Has to happen while the fixture still exists, because piece_info and the side tables
        // point into memory that it owns.
        kept_.restore();
    }

    // Binds a code to a catalogue row (its own family) with the given attributes.
    PIECE_INFO& bind(int pc, int row, uint32_t attr, uint32_t mk, int origin = -1) {
        // Resets the record first, so binding a code again leaves nothing of the earlier binding.
        // The returned reference lets a caller adjust the record, as the chameleon ring does with
        // next_pc; 0xff there means that the piece changes into nothing.
        records_[pc] = PIECE_INFO{};
        records_[pc].attr = attr;
        records_[pc].mk = mk;
        records_[pc].fp_id = static_cast<int16_t>(row);
        records_[pc].next_pc = 0xff;
        piece_info[pc] = &records_[pc];
        fp_info[row].origin_id = static_cast<int16_t>(origin);
        return records_[pc];
    }

    // The chameleon (row 150) and the ring of its two members CX1 and CX2 (rows
    // 151 and 152), each changing into the other.
    void bind_chameleon_ring() {
        bind(PC_CX1, 151, 0xc1000100, B_MK_LEAP).next_pc = PC_CX2;
        bind(PC_CX2, 152, 0xc1000100, B_MK_LEAP).next_pc = PC_CX1;
        bind(PC_CHAMELEON, 150, 0xc1000100, 0);
        chameleon_pc = PC_CHAMELEON;
        // The rows and codes repeat those of the binds above and must be changed together with
        // them.
        chameleon_members[0] = {151, 0, 0, PC_CX1};
        chameleon_members[1] = {152, 0, 0, PC_CX2};
        chameleon_member_count = 2;
    }

    // Leap targets of both sides from the attacker's vectors (the defender's reflected).
    void set_leaps(int pc, const std::vector<Vec2>& vectors, bool zero = false) {
        for (int side = 0; side < 2; ++side) {
            uint8_t** table = new_pointers(TABLE_SQUARES);
            for (int s = 0; s < TABLE_SQUARES; ++s) {
                std::vector<int> targets;
                for (auto [dx, dy] : vectors) {
                    // dx and dy are copies, so turning them round for the defender leaves the
                    // caller's vectors as they were.
                    if (side) dx = -dx, dy = -dy;
                    int to = offset(s, dx, dy);
                    if (to != NOP) targets.push_back(to);
                }
                // With zero set, the square itself becomes a target too, placed last in the list.
                if (zero && s < BOARD_SIZE) targets.push_back(s);
                table[s] = list(targets);
            }
            side_leap_tbl[side][pc] = table;
        }
    }

    // Rays of both sides from the attacker's (dx, dy, limit) vectors; limit 0 is unlimited.
    void set_rides(int pc, const std::vector<Vec3>& vectors) {
        for (int side = 0; side < 2; ++side) {
            uint8_t*** table = new_rays(TABLE_SQUARES);
            for (int s = 0; s < TABLE_SQUARES; ++s) {
                std::vector<uint8_t*> rays;
                for (auto [dx, dy, n] : vectors) {
                    if (side) dx = -dx, dy = -dy;
                    std::vector<int> ray;
                    // Walks square by square until the edge or the limit. From index 40 with (0,
                    // -1, 0) the ray is 39, 38, 37, 36; with limit 2 it ends after 38.
                    for (int k = 1, at = offset(s, dx, dy); at != NOP && (n == 0 || k <= n);
                         ++k, at = offset(at, dx, dy))
                        ray.push_back(at);
                    if (!ray.empty()) rays.push_back(list(ray));
                }
                // The entry for NOP gets one empty ray, where a board square without moves gets no
                // ray.
                if (s == NOP) rays.push_back(list({}));
                table[s] = ray_list(rays);
            }
            side_ride_tbl[side][pc] = table;
        }
    }

    // Equihopper tables: per square the landings of every hurdle and, parallel, the hurdles.
    void set_equihopper(int pc) {
        uint8_t*** rides = new_rays(TABLE_SQUARES);
        uint8_t*** extras = new_rays(TABLE_SQUARES);
        for (int s = 0; s < TABLE_SQUARES; ++s) {
            std::vector<int> landings, hurdles;
            for (int t = 0; s < BOARD_SIZE && t < BOARD_SIZE; ++t) {
                if (t == s) continue;
                // The landing mirrors the start across the hurdle: from index 40 over 41 it is 42.
                // Hurdles whose landing falls off the board are left out of both lists, which
                // keeps the two lists parallel.
                int r = offset(t, t / 9 - s / 9, t % 9 - s % 9);
                if (r == NOP) continue;
                landings.push_back(r);
                hurdles.push_back(t);
            }
            rides[s] = ray_list({list(landings)});
            extras[s] = ray_list({list(hurdles)});
        }
        // Both sides share the same tables, as the mirror rule has no forward direction.
        for (int side = 0; side < 2; ++side) side_ride_tbl[side][pc] = rides, side_extra_tbl[side][pc] = extras;
    }

    // Dead squares: the attacker's on ranks 1..n, the defender's on the far n ranks.
    void set_dead_ranks(int pc, int n) {
        for (int side = 0; side < 2; ++side) {
            uint8_t* board = new_bytes(TABLE_SQUARES);
            for (int s = 0; s < BOARD_SIZE; ++s) {
                int rank = square_rank(s);
                // With n = 2 the attacker's dead ranks are 1 and 2 and the defender's are 8 and 9.
                // A dead square holds 0 and a live one 0xff.
                bool dead = side == 0 ? rank <= n : rank > 9 - n;
                board[s] = dead ? 0 : 0xff;
            }
            side_dead_tbl[side][pc] = board;
        }
    }

    void use_rule(Rule r) {
        // Clearing the rule families first lets one test switch rules in a loop; other flags in
        // fcond_flags stay as they are.
        fcond_flags &= ~(FC_CIRCE_FAMILY | FC_ANDERNACH_FAMILY | FC_MESSIGNY_FAMILY | FC_RIFLE);
        auto apply = [](MakeOp hi_move, MakeOp yo_move, MakeOp hi_trial, MakeOp yo_trial) {
            dispatch.op_apply_hi_move = hi_move, dispatch.op_apply_yo_move = yo_move;
            dispatch.op_apply_hi_trial = hi_trial, dispatch.op_apply_yo_trial = yo_trial;
        };
        // Set before the switch, so that a rule without its own test does not inherit the one from
        // the rule used before.
        dispatch.op_is_mover_kept = is_mover_kept_always;
        switch (r) {
            case Rule::Plain: apply(apply_hi_move, apply_yo_move, apply_hi_trial, apply_yo_trial); break;
            case Rule::Circe:
                fcond_flags |= FC_CIRCE;
                apply(apply_hi_move_circe, apply_yo_move_circe, apply_hi_trial_circe, apply_yo_trial_circe);
                break;
            case Rule::AntiCirce:
                fcond_flags |= FC_ANTICIRCE;
                apply(apply_hi_move_anticirce, apply_yo_move_anticirce, apply_hi_trial_anticirce,
                      apply_yo_trial_anticirce);
                dispatch.op_is_mover_kept = is_mover_kept_quiet;
                break;
            case Rule::PWC:
                fcond_flags |= FC_PWC;
                apply(apply_hi_move_pwc, apply_yo_move_pwc, apply_hi_trial_pwc, apply_yo_trial_pwc);
                break;
            case Rule::Andernach:
            case Rule::AntiAndernach:
            case Rule::AllAndernach:
                fcond_flags |= r == Rule::Andernach       ? FC_ANDERNACH
                               : r == Rule::AntiAndernach ? FC_ANTIANDERNACH
                                                          : FC_ALLANDERNACH;
                apply(apply_hi_move_andernach, apply_yo_move_andernach, apply_hi_trial_andernach,
                      apply_yo_trial_andernach);
                dispatch.op_is_mover_kept = r == Rule::Andernach       ? is_mover_kept_quiet
                                            : r == Rule::AntiAndernach ? is_mover_kept_capture
                                                                       : is_mover_kept_royal;
                break;
            case Rule::Messigny:
            case Rule::MessignyEU:
            case Rule::MessignyJP:
                fcond_flags |= r == Rule::Messigny ? FC_MESSIGNY : r == Rule::MessignyEU ? FC_MESSIGNY_EU : FC_MESSIGNY_JP;
                apply(apply_hi_move_messigny, apply_yo_move_messigny, apply_hi_trial_messigny,
                      apply_yo_trial_messigny);
                break;
            case Rule::Rifle:
                fcond_flags |= FC_RIFLE;
                apply(apply_hi_move_rifle, apply_yo_move_rifle, apply_hi_trial_rifle, apply_yo_trial_rifle);
                break;
        }
    }

    static PHASE position(std::initializer_list<Placed> pieces) {
        PHASE p;
        std::memset(&p, 0, sizeof p);
        p.move = empty_move;
        // Zero is a real square, so the cleared record needs NOP here to say that no king or
        // Imitator is placed.
        p.hi_ou_pos = p.yo_ou_pos = p.imitator_pos = NOP;
        for (auto [sq, byte] : pieces) p.board[sq] = byte;
        return p;
    }

    static int offset(int s, int dx, int dy) {
        if (s >= BOARD_SIZE) return NOP;
        // File and rank are checked apart, so a step cannot wrap into the next file: index 8 with
        // dy 1 gives NOP, not 9.
        int x = s / 9 + dx, y = s % 9 + dy;
        return (x < 0 || x > 8 || y < 0 || y > 8) ? NOP : x * 9 + y;
    }

    uint8_t* list(const std::vector<int>& squares) {
        // One byte more than the squares, for the 0xff that ends the list.
        uint8_t* l = new_bytes(squares.size() + 1);
        for (size_t i = 0; i < squares.size(); ++i) l[i] = static_cast<uint8_t>(squares[i]);
        l[squares.size()] = 0xff;
        return l;
    }

private:
    uint8_t* new_bytes(size_t n) {
        // The array stays where it is when the vector grows, since only its owning pointer moves,
        // so addresses handed out earlier remain valid. The bytes start at zero.
        bytes_.push_back(std::make_unique<uint8_t[]>(n));
        return bytes_.back().get();
    }
    uint8_t** new_pointers(size_t n) {
        pointers_.push_back(std::make_unique<uint8_t*[]>(n));
        return pointers_.back().get();
    }
    uint8_t*** new_rays(size_t n) {
        rays_.push_back(std::make_unique<uint8_t**[]>(n));
        return rays_.back().get();
    }
    uint8_t** ray_list(const std::vector<uint8_t*>& rays) {
        uint8_t** l = new_pointers(rays.size() + 1);
        for (size_t i = 0; i < rays.size(); ++i) l[i] = rays[i];
        l[rays.size()] = nullptr;
        return l;
    }

    // piece_info points into this array for bound codes, so the records must outlive each use of
    // the globals in a test.
    PIECE_INFO records_[PC_COUNT];
    std::vector<std::unique_ptr<uint8_t[]>> bytes_;
    std::vector<std::unique_ptr<uint8_t*[]>> pointers_;
    std::vector<std::unique_ptr<uint8_t**[]>> rays_;

    KeptAreas kept_;  // the globals the fixture changes, put back at tear-down
};

// Board as text for failure messages: occupied squares as "sq:byte".
inline std::string board_text(const PHASE& p) {
    std::string s;
    // Prints the square number rather than the index, and the byte in decimal with its side bit
    // included.
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (p.board[sq]) s += std::to_string(square_number(sq)) + ":" + std::to_string(p.board[sq]) + " ";
    return s;
}
