// Zobrist keys: the draw order of the tables, the full hash and every
// incremental update against it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/dispatch_table.h"
#include "core/records.h"
#include "moves/keys.h"

namespace {

// ---- the tables are drawn in a fixed order from MT19937 seeded with 0 ----

[[noreturn]] void check_draw_order() {
    // Everything set here must be in place before init_hash_keys() runs, because the settings
    // decide how many keys are drawn. One draw more or less would shift every later key in the
    // stream.
    init_phase_template();
    phase_template.yo_hand[PC_F1] = 3;
    phase_template.yo_hand[PC_OU] = 1;
    stip_flags = STIP_DEVIL;
    move_limit = 3;
    seq_last_moves = 5;  // sequential search up to 5: ply keys for 5 + 30 plies
    extra_cook_depth = 0;
    search_opts = SO_WFS;
    init_hash_keys();

    int bad = 0;
    // The mismatch counter goes up on every difference, but only the first five are printed, so
    // one shifted draw does not flood the output. Plain prints and a counter are used because the
    // result leaves this process only as an exit code.
    auto check = [&](uint64_t got, uint64_t want, const char* what, int a, int b) {
        if (got != want && bad++ < 5) fprintf(stderr, "%s [%d][%d]: %llx != %llx\n", what, a, b,
                                             static_cast<unsigned long long>(got),
                                             static_cast<unsigned long long>(want));
    };
    // The published first output of MT19937 seeded with 0 is the high word of the
    // attacker key of code 0 on square 0.
    check(hi_board_keys[0][0] >> 32, 2357136044u, "first draw", 0, 0);

    // A second generator with the same seed replays the stream. Each expected value below is taken
    // from it in the order the tables are filled, so the loops and their bounds are part of what
    // is being tested.
    std::mt19937 ref(0);
    auto key64 = [&] {
        // A 64-bit key takes two draws, high word first. The first draw has its own statement
        // because C++ does not fix which operand of | is evaluated first; with both draws in one
        // expression the words could come out swapped.
        uint64_t high = ref();
        return high << 32 | ref();
    };
    // The piece codes that own board keys, in ascending order as the cursor in the loop below
    // requires. Codes 22 to 28, 32 and 37 are left out: their keys must be zero and they use no
    // draws. The 40 codes take 2 keys of 2 draws each, so 160 draws per square and 12960 for the
    // whole board.
    const int info_codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 20, 21, 29, 30, 31, 33, 34, 35,
                              36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};
    for (int sq = 0; sq < 81; ++sq) {
        // The cursor starts again on each square, since every square goes through the same list of
        // codes.
        size_t next = 0;
        for (int pc = 0; pc < PC_COUNT; ++pc) {
            bool has_info = next < std::size(info_codes) && info_codes[next] == pc;
            if (has_info) ++next;
            // For one code the hi key is drawn before the yo key, and both come before the next
            // code on the same square.
            uint64_t hi = has_info ? key64() : 0;
            uint64_t yo = has_info ? key64() : 0;
            check(hi_board_keys[sq][pc], hi, "hi_board_keys", sq, pc);
            check(yo_board_keys[sq][pc], yo, "yo_board_keys", sq, pc);
        }
    }
    // Collects the XOR of the zero-count keys, which is compared with the template's hand key
    // below.
    uint32_t empty_hand = 0;
    // Each code has one key per possible count from 0 up to its limit, so a limit of 3 takes four
    // draws and a limit of 0 still takes one.
    for (int pc = 0; pc <= 21; ++pc)
        for (int n = 0; n <= phase_template.yo_hand[pc]; ++n) check(hand_keys[pc][n], ref(), "hand_keys", pc, n);
    // Only codes 1 to 16 enter the key of an empty hand. Code 0 and codes 17 to 21 have zero-count
    // keys as well, but these stay out of it.
    for (int pc = 1; pc <= 16; ++pc) empty_hand ^= hand_keys[pc][0];
    check(phase_template.hand_key, empty_hand, "template hand key", 0, 0);
    // These codes get a key for count 0 only, one draw each, after all the counted hand keys.
    for (int pc = 33; pc <= 48; ++pc) check(hand_keys[pc][0], ref(), "hand_keys", pc, 0);
    for (int ply = 0; ply < 35; ++ply) check(ply_keys[ply], ref(), "ply_keys", ply, 0);
    check(wfs_key, ref(), "wfs_key", 0, 0);
    fflush(stderr);
    // The exit status carries the verdict to the parent process: 0 only if every comparison
    // matched.
    std::exit(bad == 0 ? 0 : 1);
}

// In a process of its own, so that its draws are the first of the run, as in
// every run of a problem.
TEST(HashKeyTables, DrawnInFixedOrderFromSeedZero) {
    // The threadsafe style runs the test binary again for the child instead of just forking, so
    // the child does not inherit tables or generator state left by tests that ran earlier in this
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(check_draw_order(), ::testing::ExitedWithCode(0), "");
}

// ---- incremental updates against the full hash ----

constexpr uint8_t H(uint8_t pc) { return BB_HI | pc; }
constexpr uint8_t Y(uint8_t pc) { return BB_YO | pc; }
constexpr uint8_t N(uint8_t pc) { return BB_NEUTRAL | pc; }
// The promoted form of PC_F3, as the Andernach case with a promoting F3 expects on the arrival
// square.
constexpr uint8_t PC_P3 = PC_P1 + 2;

// Squares are written as in notation (55); 0 is the hand.
int sq(int n) { return n == 0 ? NOP : square_index(n / 10, n % 10); }

// Squares are given in notation, and 0 becomes NOP. A from of 0 therefore makes a drop, and the
// defaults of reloc and via mean no relocation and no intermediate square.
MOVE mv(uint8_t pc, int from, int to, uint16_t flag = 0, uint8_t cap = NO_PIECE, int reloc = 0, int via = 0,
        uint8_t via_cap = NO_PIECE) {
    // Starting from empty_move gives a defined value to the fields that are not set here.
    MOVE m = empty_move;
    m.pc = m.eff_pc = pc;
    m.from = static_cast<uint8_t>(sq(from));
    m.to = static_cast<uint8_t>(sq(to));
    m.flag = flag;
    m.cap = cap;
    m.reloc = static_cast<uint8_t>(sq(reloc));
    m.via = static_cast<uint8_t>(sq(via));
    m.via_cap = via_cap;
    return m;
}

// A square in notation and the byte to store there; byte 0 empties the square.
struct Sq {
    int square;
    uint8_t byte;
};
// A count in the hi hand. It is the resulting total, not a difference: a capture that takes the
// silvers from 1 to 2 is written as 2.
struct Count {
    uint8_t pc;
    int16_t n;
};

// Board and hi hand are cleared and then filled from the lists, while everything else, including
// the yo hand, comes from phase_template. The template must be set up first, and the caller has to
// run hash_position() before using the keys.
PHASE build(const std::vector<Sq>& board, const std::vector<Count>& hand) {
    PHASE p = phase_template;
    std::memset(p.board, 0, sizeof p.board);
    std::memset(p.hi_hand, 0, sizeof p.hi_hand);
    for (const Sq& s : board) p.board[sq(s.square)] = s.byte;
    for (const Count& c : hand) p.hi_hand[c.pc] = c.n;
    return p;
}

class HashKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_phase_template();
        // The hand limits come before init_hash_keys() because they set how many counts get a key.
        // A limit of 4 gives keys for counts 0 to 4.
        for (int pc = PC_F1; pc <= PC_F5; ++pc) phase_template.yo_hand[pc] = 4;
        phase_template.yo_hand[PC_OU] = 2;
        stip_flags = STIP_MATE;
        fcond_flags = scond_flags = 0;
        search_opts = 0;
        imitator_pc = NO_PIECE;
        init_hash_keys();
        std::memset(key_pc_flags, 0, sizeof key_pc_flags);
        // Codes without KEY_PC_HAND add nothing to the hand when captured; the case with PC_F5
        // depends on this.
        for (int pc : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 33, 34, 35, 36, 38, 39, 42}) key_pc_flags[pc] = KEY_PC_HAND;
        key_pc_flags[PC_F2] |= KEY_PC_NEUTRAL;  // F2 is a neutral piece; F4, F5 and the king cannot be held
        // The plain capture members are the default. The table-driven test replaces them case by
        // case, while the imitator and previous-move tests use them as set here.
        dispatch.op_hash_hi_capture = hash_hi_capture_plain;
        dispatch.op_hash_yo_capture = hash_yo_capture_plain;
    }
    // These are globals that outlive the fixture, so they are reset for whatever test runs next in
    // the same process.
    void TearDown() override {
        fcond_flags = scond_flags = 0;
        imitator_pc = NO_PIECE;
    }
};

TEST_F(HashKeyTest, FullHashIgnoresSideToMoveAndDefenderHand) {
    PHASE a = build({{51, Y(PC_OU)}, {53, H(PC_KI)}, {99, PC_RK}}, {{PC_FU, 2}});
    PHASE b = a;
    // Two changes that must leave both keys alone: the side to move and the yo hand.
    b.phase_flags |= PF_YO_TO_MOVE;
    b.yo_hand[PC_KI] = 3;
    hash_position(&a);
    hash_position(&b);
    EXPECT_EQ(a.board_key, b.board_key);
    EXPECT_EQ(a.hand_key, b.hand_key);
    // A Rock square adds nothing; an empty hand has the template's key.
    PHASE c = build({{51, Y(PC_OU)}, {53, H(PC_KI)}}, {});
    // This position differs from the first by the missing Rock and the missing pawns in hand, so
    // the board keys must agree while the hand key falls back to the template's.
    hash_position(&c);
    EXPECT_EQ(c.board_key, a.board_key);
    EXPECT_EQ(c.hand_key, phase_template.hand_key);
}

// Says how far a case is undone: None checks only the forward update, Takeback adds the takeback,
// and Both adds the retraction as well.
enum class Inverse { None, Takeback, Both };

// One row of the move table: a parent position, a move, and the child written out by hand. Since
// the child does not come from the update code, its full hash is an independent reference.
struct MoveCase {
    const char* name;
    bool yo;  // a defender move
    uint32_t fcond;
    // The capture routine put into the dispatch slot of the moving side for this case.
    HashCaptureOp member;
    std::vector<Sq> before;
    std::vector<Count> hand;
    MOVE move;
    std::vector<Sq> after;        // squares the move changes
    std::vector<Count> hand_after;  // attacker hand counts the move changes
    bool move_term;  // the hand key carries the mover's last-move term
    Inverse inverse; // takeback and retraction restore the parent's keys
};

const std::vector<MoveCase>& move_cases() {
    // Rows list only what changes. In the Circe rebirth the promoted silver captured on 43
    // reappears on 71 as a plain silver, so there are three squares and no hand entry. In the
    // defender's rifle capture the mover stays on 55, so only 33 is listed as emptied.
    static const std::vector<MoveCase> cases = {
        {"quiet move", false, 0, hash_hi_capture_plain, {{77, H(PC_FU)}, {51, Y(PC_OU)}}, {},
         mv(PC_FU, 77, 76), {{77, 0}, {76, H(PC_FU)}}, {}, false, Inverse::Both},
        {"promotion", false, 0, hash_hi_capture_plain, {{23, H(PC_GI)}}, {},
         mv(PC_GI, 23, 12, MV_PROMOTE), {{23, 0}, {12, H(PC_NG)}}, {}, false, Inverse::Both},
        {"capture into hand", false, 0, hash_hi_capture_plain, {{52, H(PC_KI)}, {42, Y(PC_GI)}}, {{PC_GI, 1}},
         mv(PC_KI, 52, 42, 0, PC_GI), {{52, 0}, {42, H(PC_KI)}}, {{PC_GI, 2}}, false, Inverse::Both},
        {"promoted piece enters the hand unpromoted", false, 0, hash_hi_capture_plain,
         {{28, H(PC_HI)}, {22, Y(PC_RY)}}, {}, mv(PC_HI, 28, 22, 0, PC_RY), {{28, 0}, {22, H(PC_HI)}},
         {{PC_HI, 1}}, false, Inverse::Both},
        {"captured piece that cannot be held", false, 0, hash_hi_capture_plain, {{55, H(PC_KI)}, {54, Y(PC_F5)}},
         {}, mv(PC_KI, 55, 54, 0, PC_F5), {{55, 0}, {54, H(PC_KI)}}, {}, false, Inverse::Both},
        {"drop", false, 0, hash_hi_capture_plain, {}, {{PC_FU, 2}}, mv(PC_FU, 0, 55), {{55, H(PC_FU)}},
         {{PC_FU, 1}}, false, Inverse::Both},
        {"neutral drop", false, 0, hash_hi_capture_plain, {}, {{PC_F2, 1}}, mv(PC_F2, 0, 55), {{55, N(PC_F2)}},
         {{PC_F2, 0}}, false, Inverse::Both},
        {"neutral mover", false, 0, hash_hi_capture_plain, {{55, N(PC_F2)}}, {}, mv(PC_F2, 55, 45),
         {{55, 0}, {45, N(PC_F2)}}, {}, false, Inverse::Both},
        {"capture of a neutral piece", false, 0, hash_hi_capture_plain, {{55, H(PC_KI)}, {45, N(PC_F2)}}, {},
         mv(PC_KI, 55, 45, 0, PC_F2), {{55, 0}, {45, H(PC_KI)}}, {{PC_F2, 1}}, false, Inverse::Both},
        {"capture on the way", false, 0, hash_hi_capture_plain, {{55, H(PC_F3)}, {54, Y(PC_FU)}}, {},
         mv(PC_F3, 55, 53, 0, NO_PIECE, 0, 54, PC_FU), {{55, 0}, {54, 0}, {53, H(PC_F3)}}, {{PC_FU, 1}}, false,
         Inverse::None},
        {"defender quiet move", true, 0, hash_yo_capture_plain, {{42, Y(PC_GI)}}, {}, mv(PC_GI, 42, 43),
         {{42, 0}, {43, Y(PC_GI)}}, {}, false, Inverse::Both},
        {"defender capture", true, 0, hash_yo_capture_plain, {{42, Y(PC_GI)}, {53, H(PC_KI)}}, {},
         mv(PC_GI, 42, 53, 0, PC_KI), {{42, 0}, {53, Y(PC_GI)}}, {}, false, Inverse::Both},
        {"defender captures a neutral piece", true, 0, hash_yo_capture_plain, {{42, Y(PC_GI)}, {53, N(PC_F2)}},
         {}, mv(PC_GI, 42, 53, 0, PC_F2), {{42, 0}, {53, Y(PC_GI)}}, {}, false, Inverse::Both},
        {"defender drop", true, 0, hash_yo_capture_plain, {}, {}, mv(PC_KA, 0, 55), {{55, Y(PC_KA)}}, {}, false,
         Inverse::Both},
        {"all-in-shogi move", false, FC_ALL_IN_SHOGI, hash_hi_capture_plain, {{77, H(PC_FU)}}, {},
         mv(PC_FU, 77, 76), {{77, 0}, {76, H(PC_FU)}}, {}, true, Inverse::None},
        {"all-in-shogi drop", false, FC_ALL_IN_SHOGI, hash_hi_capture_plain, {}, {{PC_FU, 1}}, mv(PC_FU, 0, 76),
         {{76, H(PC_FU)}}, {{PC_FU, 0}}, false, Inverse::None},

        {"circe rebirth", false, FC_CIRCE, hash_hi_capture_circe, {{53, H(PC_KI)}, {43, Y(PC_NG)}}, {},
         mv(PC_KI, 53, 43, MV_RELOC, PC_NG, 71), {{53, 0}, {43, H(PC_KI)}, {71, Y(PC_GI)}}, {}, false,
         Inverse::None},
        {"circe capture into hand", false, FC_CIRCE, hash_hi_capture_circe, {{53, H(PC_KI)}, {43, Y(PC_GI)}}, {},
         mv(PC_KI, 53, 43, 0, PC_GI), {{53, 0}, {43, H(PC_KI)}}, {{PC_GI, 1}}, false, Inverse::None},
        {"circe defender rebirth", true, FC_CIRCE, hash_yo_capture_circe, {{43, Y(PC_KI)}, {53, H(PC_NG)}}, {},
         mv(PC_KI, 43, 53, MV_RELOC, PC_NG, 39), {{43, 0}, {53, Y(PC_KI)}, {39, H(PC_GI)}}, {}, false,
         Inverse::None},

        {"anticirce rebirth", false, FC_ANTICIRCE, hash_hi_capture_anticirce, {{55, H(PC_KA)}, {33, Y(PC_KI)}},
         {}, mv(PC_KA, 55, 33, MV_RELOC, PC_KI, 88), {{55, 0}, {33, 0}, {88, H(PC_KA)}}, {{PC_KI, 1}}, false,
         Inverse::None},
        {"anticirce rebirth square taken", false, FC_ANTICIRCE, hash_hi_capture_anticirce,
         {{55, H(PC_KA)}, {33, Y(PC_KI)}}, {}, mv(PC_KA, 55, 33, 0, PC_KI), {{55, 0}, {33, H(PC_KA)}},
         {{PC_KI, 1}}, false, Inverse::None},
        {"anticirce defender rebirth", true, FC_ANTICIRCE, hash_yo_capture_anticirce,
         {{55, Y(PC_KA)}, {77, H(PC_KI)}}, {}, mv(PC_KA, 55, 77, MV_RELOC, PC_KI, 22),
         {{55, 0}, {77, 0}, {22, Y(PC_KA)}}, {}, false, Inverse::None},

        {"pwc placement", false, FC_PWC, hash_hi_capture_pwc, {{28, H(PC_HI)}, {22, Y(PC_RY)}}, {},
         mv(PC_HI, 28, 22, MV_RELOC, PC_RY, 28), {{22, H(PC_HI)}, {28, Y(PC_RY)}}, {}, false, Inverse::Takeback},
        {"pwc capture into hand", false, FC_PWC, hash_hi_capture_pwc, {{28, H(PC_HI)}, {22, Y(PC_RY)}}, {},
         mv(PC_HI, 28, 22, 0, PC_RY), {{28, 0}, {22, H(PC_HI)}}, {{PC_HI, 1}}, false, Inverse::Both},
        {"pwc defender places a neutral piece", true, FC_PWC, hash_yo_capture_pwc,
         {{43, Y(PC_KI)}, {44, N(PC_F2)}}, {}, mv(PC_KI, 43, 44, MV_RELOC, PC_F2, 43),
         {{44, Y(PC_KI)}, {43, N(PC_F2)}}, {}, false, Inverse::Takeback},

        {"andernach capture turns the mover", false, FC_ANDERNACH, hash_hi_capture_andernach,
         {{44, H(PC_GI)}, {43, Y(PC_FU)}}, {}, mv(PC_GI, 44, 43, MV_TURN, PC_FU), {{44, 0}, {43, Y(PC_GI)}},
         {{PC_FU, 1}}, false, Inverse::None},
        {"andernach capture on the way with promotion", false, FC_ANDERNACH, hash_hi_capture_andernach,
         {{24, H(PC_F3)}, {23, Y(PC_FU)}}, {}, mv(PC_F3, 24, 22, MV_TURN | MV_PROMOTE, NO_PIECE, 0, 23, PC_FU),
         {{24, 0}, {23, 0}, {22, Y(PC_P3)}}, {{PC_FU, 1}}, false, Inverse::None},
        {"andernach quiet move", false, FC_ANDERNACH, hash_hi_capture_andernach, {{44, H(PC_GI)}}, {},
         mv(PC_GI, 44, 45), {{44, 0}, {45, H(PC_GI)}}, {}, false, Inverse::None},
        {"andernach defender turn", true, FC_ANDERNACH, hash_yo_capture_andernach,
         {{43, Y(PC_GI)}, {53, H(PC_FU)}}, {}, mv(PC_GI, 43, 53, MV_TURN, PC_FU), {{43, 0}, {53, H(PC_GI)}}, {},
         false, Inverse::None},

        {"messigny exchange", false, FC_MESSIGNY, hash_hi_capture_messigny, {{55, H(PC_KI)}, {45, Y(PC_KI)}}, {},
         mv(PC_KI, 55, 45, MV_SWAP), {{45, H(PC_KI)}, {55, Y(PC_KI)}}, {}, false, Inverse::None},
        {"messigny capture", false, FC_MESSIGNY, hash_hi_capture_messigny, {{55, H(PC_KI)}, {45, Y(PC_GI)}}, {},
         mv(PC_KI, 55, 45, 0, PC_GI), {{55, 0}, {45, H(PC_KI)}}, {{PC_GI, 1}}, false, Inverse::None},
        {"messigny defender exchange", true, FC_MESSIGNY, hash_yo_capture_messigny,
         {{45, Y(PC_GI)}, {55, H(PC_GI)}}, {}, mv(PC_GI, 45, 55, MV_SWAP), {{55, Y(PC_GI)}, {45, H(PC_GI)}}, {},
         false, Inverse::None},

        {"rifle capture", false, FC_RIFLE, hash_hi_capture_rifle, {{55, H(PC_KA)}, {33, Y(PC_KI)}}, {},
         mv(PC_KA, 55, 33, MV_PROMOTE | MV_RELOC, PC_KI, 55), {{33, 0}, {55, H(PC_UM)}}, {{PC_KI, 1}}, true,
         Inverse::None},
        {"rifle quiet move", false, FC_RIFLE, hash_hi_capture_rifle, {{55, H(PC_KA)}}, {}, mv(PC_KA, 55, 44),
         {{55, 0}, {44, H(PC_KA)}}, {}, true, Inverse::None},
        {"rifle defender captures a neutral piece", true, FC_RIFLE, hash_yo_capture_rifle,
         {{55, Y(PC_KA)}, {33, N(PC_F2)}}, {}, mv(PC_KA, 55, 33, MV_RELOC, PC_F2, 55), {{33, 0}}, {}, true,
         Inverse::None},
    };
    return cases;
}

TEST_F(HashKeyTest, IncrementalKeysEqualTheFullHash) {
    for (const MoveCase& c : move_cases()) {
        SCOPED_TRACE(c.name);
        // The condition flags must be set before the parent is hashed and the child is made, so
        // that both are handled under the same rules.
        fcond_flags = c.fcond;
        if (c.yo) dispatch.op_hash_yo_capture = c.member;
        else dispatch.op_hash_hi_capture = c.member;

        PHASE parent = build(c.before, c.hand);
        hash_position(&parent);
        PHASE child;
        // The child is uninitialised until this call fills it from the parent. The board and hand
        // changes follow, then the move is recorded, and only then is the incremental update run
        // on the pair.
        begin_child_phase(&child, &parent);
        for (const Sq& s : c.after) child.board[sq(s.square)] = s.byte;
        for (const Count& n : c.hand_after) child.hi_hand[n.pc] = n.n;
        finish_child_phase(&child, c.move, c.yo ? Derivation::YoMove : Derivation::HiMove, NOP);
        (c.yo ? hash_yo_move : hash_hi_move)(&parent, &child);

        // A copy of the finished child, hashed from scratch, so the two can differ only in how
        // their keys were computed.
        PHASE full = child;
        hash_position(&full);
        // The full hash knows nothing of the last move, so the extra term is added here: the low
        // 32 bits of the yo key for the mover's code on its starting square. The all-in-shogi drop
        // has no such term.
        uint32_t term = c.move_term ? static_cast<uint32_t>(yo_board_keys[c.move.from][c.move.pc]) : 0;
        EXPECT_EQ(child.board_key, full.board_key);
        EXPECT_EQ(child.hand_key, full.hand_key ^ term);
        // Makes sure the case really changes the board key; without a change the equality above
        // would prove little.
        EXPECT_NE(child.board_key, parent.board_key);

        if (c.inverse == Inverse::None) continue;
        // The parent's position is combined with the child's keys, so the takeback has to compute
        // the old keys and cannot simply find them. The target's move is emptied too.
        PHASE restored = parent;
        restored.board_key = child.board_key;
        restored.hand_key = child.hand_key;
        restored.move = empty_move;
        (c.yo ? hash_yo_takeback : hash_hi_takeback)(&child, &restored);
        EXPECT_EQ(restored.board_key, parent.board_key) << "takeback";
        EXPECT_EQ(restored.hand_key, parent.hand_key) << "takeback";

        if (c.inverse != Inverse::Both) continue;
        // The same check for the retraction, except that here the target already carries the move
        // being retracted.
        PHASE retracted = parent;
        retracted.board_key = child.board_key;
        retracted.hand_key = child.hand_key;
        retracted.move = c.move;
        (c.yo ? hash_yo_retraction : hash_hi_retraction)(&child, &retracted);
        EXPECT_EQ(retracted.board_key, parent.board_key) << "retraction";
        EXPECT_EQ(retracted.hand_key, parent.hand_key) << "retraction";
    }
}

TEST_F(HashKeyTest, ImitatorMovesWithTheBoardMove) {
    // The imitator's code must be set before hashing. Its square is kept in imitator_pos and not
    // on the board, which holds only the pawn.
    imitator_pc = PC_F4;
    PHASE parent = build({{77, H(PC_FU)}}, {});
    parent.imitator_pos = static_cast<uint8_t>(sq(55));
    hash_position(&parent);
    // A control without the imitator. If its key were the same, the final comparison would also
    // pass for code that ignored the imitator altogether.
    PHASE no_imitator = parent;
    no_imitator.imitator_pos = NOP;
    hash_position(&no_imitator);
    EXPECT_NE(no_imitator.board_key, parent.board_key);

    PHASE child;
    begin_child_phase(&child, &parent);
    child.board[sq(77)] = 0;
    child.board[sq(76)] = H(PC_FU);
    // The pawn goes from 77 to 76, one rank down in number, so the imitator takes the same step
    // from 55 to 54. Its new square is passed in here.
    finish_child_phase(&child, mv(PC_FU, 77, 76), Derivation::HiMove, static_cast<uint8_t>(sq(54)));
    hash_hi_move(&parent, &child);
    PHASE full = child;
    hash_position(&full);
    EXPECT_EQ(child.board_key, full.board_key);
}

// From ply 2 on, the previous move leaves its All-in-Shogi term and adds its
// mimic term to the child's hand key.
TEST_F(HashKeyTest, TermsOfThePreviousMove) {
    struct Case {
        const char* name;
        uint32_t fcond, scond;
        bool previous_drop;
    } cases[] = {
        {"all-in-shogi", FC_ALL_IN_SHOGI, 0, false},
        {"all-in-shogi after a drop", FC_ALL_IN_SHOGI, 0, true},
        {"no mimic", 0, SC_NO_MIMIC, false},
        {"no mimic capture", 0, SC_NO_MIMIC_CAPTURE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fcond_flags = c.fcond;
        scond_flags = c.scond;
        // The previous move is a defender's move to 52, either a silver from 62 or a dropped gold.
        // Only the silver has a starting square, and so an All-in-Shogi term.
        MOVE previous = c.previous_drop ? mv(PC_KI, 0, 52) : mv(PC_GI, 62, 52);
        PHASE parent = build({{52, Y(previous.pc)}, {77, H(PC_FU)}}, {});
        // Depth 1 marks the parent as the result of a move, so the update has a previous move
        // whose terms it must handle.
        parent.depth = 1;
        parent.move = previous;
        hash_position(&parent);
        uint32_t previous_term =
            (c.fcond && !c.previous_drop) ? static_cast<uint32_t>(yo_board_keys[previous.from][previous.pc]) : 0;
        // The value itself does not matter: it is XORed into the parent's key and again into the
        // expected key, so any pattern shows whether it is carried through unchanged.
        uint32_t line_terms = 0x5a5a5a5a;  // mimic terms of earlier moves stay in the key
        // The full hash leaves out move terms, so they are added by hand to give the parent the
        // key it would have within a line of play.
        parent.hand_key ^= previous_term ^ (c.scond ? line_terms : 0);

        PHASE child;
        begin_child_phase(&child, &parent);
        child.board[sq(77)] = 0;
        child.board[sq(76)] = H(PC_FU);
        finish_child_phase(&child, mv(PC_FU, 77, 76), Derivation::HiMove, NOP);
        hash_hi_move(&parent, &child);

        PHASE full = child;
        hash_position(&full);
        uint32_t expected = full.hand_key;
        // The previous term must be gone and the pawn's own term present. After a drop there was
        // nothing to remove, so the expected key is the same in both All-in-Shogi cases.
        if (c.fcond) expected ^= static_cast<uint32_t>(yo_board_keys[sq(77)][PC_FU]);
        // With a mimic condition the earlier terms stay, and the previous move adds the zero-count
        // hand key of its piece. The pawn move just made adds nothing yet.
        if (c.scond) expected ^= line_terms ^ hand_keys[previous.pc][0];
        EXPECT_EQ(child.hand_key, expected);
        EXPECT_EQ(child.board_key, full.board_key);
    }
}

}  // namespace
