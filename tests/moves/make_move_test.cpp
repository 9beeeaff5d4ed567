// Make-move chains: each capture rule as a table of (position, move) ->
// board, hands and outcome, through the child chain and the trial chain;
// the finishing of new positions, 同, chameleons and the restricted makes.
#include "moves/make_move_fixture.h"

namespace {

constexpr int PC_UNHELD = PC_F3;   // a fairy piece that cannot be held in hand
constexpr int PC_LION = PC_F4;     // captures on the way
constexpr int PC_LOCUST = PC_F6;   // captures on the way, has dead squares

class MakeMoveTest : public PieceFixture {
protected:
    void SetUp() override {
        // Comes first because it clears piece_info, which would wipe out the binds below.
        PieceFixture::SetUp();
        bind(PC_UNHELD, 171, 0xc0000000, B_MK_LEAP);
        bind(PC_LION, 90, 0xc1000000, B_MK_LION);
        // Dead squares need two settings, the attribute here and the table from set_dead_ranks.
        // With one rank, the attacker's piece is barred from rank 1 and the defender's from rank
        // 9.
        bind(PC_LOCUST, 172, 0xc1000000 | B_PA_DEAD_SQ, B_MK_LOCUST);
        set_dead_ranks(PC_LOCUST, 1);
    }

    // Returns the result of the make, 0 for a move made and -1 for one refused. The move goes in
    // by pointer because the make writes the captures, the relocation and the flags into it.
    static int run(Side side, bool child_chain, PHASE* parent, MOVE* mv, PHASE* out) {
        if (side == Side::Hi) return child_chain ? make_hi_move(parent, mv, out) : make_hi_trial(parent, mv, out);
        return child_chain ? make_yo_move(parent, mv, out) : make_yo_trial(parent, mv, out);
    }
};

// One row of the rule table. It is run once through the child chain and once through the trial
// chain, and apart from the two results a single set of expectations serves for both.
struct CaptureCase {
    const char* name;
    Rule rule;
    // Chooses the make function and also whose hand is compared with the expected one.
    Side side;
    // Loaded into scond_flags before each run, so a row with 0 also clears the restriction of the
    // row before it.
    uint32_t scond;
    std::vector<Placed> board;
    // The flag word here is the request, such as MV_PROMOTE, MV_SWAP or MV_ALT; the flag field
    // further down is what the make leaves behind.
    MOVE mv;
    // 0 or -1. A refused move is checked for its result and the untouched parent alone, so the
    // fields that follow have no meaning in such a row and are filled with zeros.
    int child_result, trial_result;
    std::vector<Placed> after;                   // the whole board after the move
    std::vector<std::pair<int, int>> hand;       // mover's hand after: (code, count), the rest 0
    // Codes as they stood on the board, so a captured promoted rook is PC_RY here although the
    // hand counts it as PC_HI. NO_PIECE means that nothing was taken on that square.
    uint8_t cap, via_cap;
    // Where the relocated piece ended up: the captured one under Circe and PWC, the capturer under
    // AntiCirce and Rifle. NOP when nothing was relocated.
    int reloc;
    uint16_t flag;                               // the move's flag word after the make
};

constexpr uint8_t NONE = NO_PIECE;

// Rows come in near pairs that differ in one condition, so that a wrong result points to that
// condition. Under AntiCirce, for example, a knight capturing on 42 lands on a dead rank: with 29
// free it is reborn there and the move stands, but with a lance on 29 it would have to stay on 42
// and the move is refused.
const std::vector<CaptureCase>& capture_cases() {
    // Circe may offer two rebirth squares. A silver taken on 54 can go to 31 or 71: the plain
    // request gives 31 and comes back with MV_ALT set, which tells the caller of a second outcome;
    // the same move sent with MV_ALT gives 71. If 31 is taken, 71 is the one outcome left and
    // MV_ALT stays clear. Dead squares are judged for the side a piece ends up on: a pawn turned
    // on rank 1 under 全Andernach is accepted, since that rank is dead for the attacker but not for
    // the defender.
    static const std::vector<CaptureCase> cases = {
        // Plain
        {"quiet move", Rule::Plain, Side::Hi, 0, {{SQ(5, 6), HI(PC_GI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {}, NONE, NONE, NOP, 0},
        {"promoting capture of a promoted rook", Rule::Plain, Side::Hi, 0,
         {{SQ(3, 4), HI(PC_GI)}, {SQ(2, 3), YO(PC_RY)}}, make(PC_GI, SQ(3, 4), SQ(2, 3), MV_PROMOTE), 0, 0,
         {{SQ(2, 3), HI(PC_NG)}}, {{PC_HI, 1}}, PC_RY, NONE, NOP, MV_PROMOTE},
        {"capture of a piece that cannot be held", Rule::Plain, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_UNHELD)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {}, PC_UNHELD, NONE, NOP, 0},
        {"capture on the way and on the destination", Rule::Plain, Side::Hi, 0,
         {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}, {SQ(5, 3), YO(PC_KI)}},
         make(PC_LION, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), 0, 0, {{SQ(5, 3), HI(PC_LION)}}, {{PC_FU, 1}, {PC_KI, 1}},
         PC_KI, PC_FU, NOP, 0},
        {"capture on the way and back", Rule::Plain, Side::Hi, 0, {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}},
         make(PC_LION, SQ(5, 5), SQ(5, 5), 0, SQ(5, 4)), 0, 0, {{SQ(5, 5), HI(PC_LION)}}, {{PC_FU, 1}}, NONE, PC_FU,
         NOP, 0},
        {"defender capture", Rule::Plain, Side::Yo, 0, {{SQ(5, 4), YO(PC_GI)}, {SQ(5, 5), HI(PC_KI)}},
         make(PC_GI, SQ(5, 4), SQ(5, 5)), 0, 0, {{SQ(5, 5), YO(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},
        {"取禁: refused by the child chain only", Rule::Plain, Side::Hi, SC_NO_CAPTURE,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), -1, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},
        {"攻方取禁: the defender may capture", Rule::Plain, Side::Yo, SC_HI_NO_CAPTURE,
         {{SQ(5, 4), YO(PC_GI)}, {SQ(5, 5), HI(PC_KI)}}, make(PC_GI, SQ(5, 4), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), YO(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},
        {"絶対取禁: refused by both chains", Rule::Plain, Side::Hi, SC_ABS_NO_CAPTURE,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), -1, -1, {}, {}, 0, 0, 0,
         0},
        {"絶対取禁: capture on the way refused", Rule::Plain, Side::Hi, SC_ABS_NO_CAPTURE,
         {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}}, make(PC_LION, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), -1, -1, {},
         {}, 0, 0, 0, 0},
        {"pawn drop onto a file with a pawn", Rule::Plain, Side::Hi, 0, {{SQ(5, 7), HI(PC_FU)}},
         drop(PC_FU, SQ(5, 5)), -1, -1, {}, {}, 0, 0, 0, 0},
        {"pawn move onto a dead square", Rule::Plain, Side::Hi, 0, {{SQ(5, 2), HI(PC_FU)}},
         make(PC_FU, SQ(5, 2), SQ(5, 1)), -1, -1, {}, {}, 0, 0, 0, 0},

        // Circe
        {"Circe: silver on 54 reborn on 31, 71 free", Rule::Circe, Side::Hi, 0,
         {{SQ(5, 9), HI(PC_HI)}, {SQ(5, 4), YO(PC_GI)}}, make(PC_HI, SQ(5, 9), SQ(5, 4)), 0, 0,
         {{SQ(5, 4), HI(PC_HI)}, {SQ(3, 1), YO(PC_GI)}}, {}, PC_GI, NONE, SQ(3, 1), MV_RELOC | MV_ALT},
        {"Circe: the second outcome asked for", Rule::Circe, Side::Hi, 0,
         {{SQ(5, 9), HI(PC_HI)}, {SQ(5, 4), YO(PC_GI)}}, make(PC_HI, SQ(5, 9), SQ(5, 4), MV_ALT), 0, 0,
         {{SQ(5, 4), HI(PC_HI)}, {SQ(7, 1), YO(PC_GI)}}, {}, PC_GI, NONE, SQ(7, 1), MV_RELOC | MV_ALT},
        {"Circe: file 5 with 31 taken", Rule::Circe, Side::Hi, 0,
         {{SQ(5, 9), HI(PC_HI)}, {SQ(5, 4), YO(PC_GI)}, {SQ(3, 1), YO(PC_KE)}}, make(PC_HI, SQ(5, 9), SQ(5, 4)), 0, 0,
         {{SQ(5, 4), HI(PC_HI)}, {SQ(3, 1), YO(PC_KE)}, {SQ(7, 1), YO(PC_GI)}}, {}, PC_GI, NONE, SQ(7, 1), MV_RELOC},
        {"Circe: capture on 44 reborn on 31", Rule::Circe, Side::Hi, 0,
         {{SQ(4, 9), HI(PC_HI)}, {SQ(4, 4), YO(PC_GI)}}, make(PC_HI, SQ(4, 9), SQ(4, 4)), 0, 0,
         {{SQ(4, 4), HI(PC_HI)}, {SQ(3, 1), YO(PC_GI)}}, {}, PC_GI, NONE, SQ(3, 1), MV_RELOC},
        {"Circe: capture on 64 reborn on 71", Rule::Circe, Side::Hi, 0,
         {{SQ(6, 9), HI(PC_HI)}, {SQ(6, 4), YO(PC_GI)}}, make(PC_HI, SQ(6, 9), SQ(6, 4)), 0, 0,
         {{SQ(6, 4), HI(PC_HI)}, {SQ(7, 1), YO(PC_GI)}}, {}, PC_GI, NONE, SQ(7, 1), MV_RELOC},
        {"Circe: promoted rook with 82 taken goes to hand", Rule::Circe, Side::Hi, 0,
         {{SQ(5, 9), HI(PC_HI)}, {SQ(5, 5), YO(PC_RY)}, {SQ(8, 2), HI(PC_GI)}}, make(PC_HI, SQ(5, 9), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_HI)}, {SQ(8, 2), HI(PC_GI)}}, {{PC_HI, 1}}, PC_RY, NONE, NOP, 0},
        {"Circe: promoted rook reborn unpromoted on 82", Rule::Circe, Side::Hi, 0,
         {{SQ(5, 9), HI(PC_HI)}, {SQ(5, 5), YO(PC_RY)}}, make(PC_HI, SQ(5, 9), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_HI)}, {SQ(8, 2), YO(PC_HI)}}, {}, PC_RY, NONE, SQ(8, 2), MV_RELOC},
        {"Circe: pawn not reborn beside a pawn", Rule::Circe, Side::Hi, 0,
         {{SQ(7, 6), HI(PC_GI)}, {SQ(7, 5), YO(PC_FU)}, {SQ(7, 2), YO(PC_FU)}}, make(PC_GI, SQ(7, 6), SQ(7, 5)), 0, 0,
         {{SQ(7, 5), HI(PC_GI)}, {SQ(7, 2), YO(PC_FU)}}, {{PC_FU, 1}}, PC_FU, NONE, NOP, 0},
        {"Circe: pawn reborn on its file", Rule::Circe, Side::Hi, 0, {{SQ(7, 6), HI(PC_GI)}, {SQ(7, 5), YO(PC_FU)}},
         make(PC_GI, SQ(7, 6), SQ(7, 5)), 0, 0, {{SQ(7, 5), HI(PC_GI)}, {SQ(7, 3), YO(PC_FU)}}, {}, PC_FU, NONE,
         SQ(7, 3), MV_RELOC},
        {"Circe: defender captures, reborn in the attacker's camp", Rule::Circe, Side::Yo, 0,
         {{SQ(4, 3), YO(PC_HI)}, {SQ(4, 6), HI(PC_KI)}}, make(PC_HI, SQ(4, 3), SQ(4, 6)), 0, 0,
         {{SQ(4, 6), YO(PC_HI)}, {SQ(4, 9), HI(PC_KI)}}, {}, PC_KI, NONE, SQ(4, 9), MV_RELOC},

        // AntiCirce
        {"AntiCirce: bishop reborn on 88", Rule::AntiCirce, Side::Hi, 0,
         {{SQ(5, 5), HI(PC_KA)}, {SQ(3, 3), YO(PC_KI)}}, make(PC_KA, SQ(5, 5), SQ(3, 3)), 0, 0,
         {{SQ(8, 8), HI(PC_KA)}}, {{PC_KI, 1}}, PC_KI, NONE, SQ(8, 8), MV_RELOC},
        {"AntiCirce: 88 taken, the capture stands", Rule::AntiCirce, Side::Hi, 0,
         {{SQ(5, 5), HI(PC_KA)}, {SQ(3, 3), YO(PC_KI)}, {SQ(8, 8), HI(PC_FU)}}, make(PC_KA, SQ(5, 5), SQ(3, 3)), 0, 0,
         {{SQ(3, 3), HI(PC_KA)}, {SQ(8, 8), HI(PC_FU)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},
        {"AntiCirce: reborn on its own departure square", Rule::AntiCirce, Side::Hi, 0,
         {{SQ(8, 8), HI(PC_KA)}, {SQ(3, 3), YO(PC_KI)}}, make(PC_KA, SQ(8, 8), SQ(3, 3)), 0, 0,
         {{SQ(8, 8), HI(PC_KA)}}, {{PC_KI, 1}}, PC_KI, NONE, SQ(8, 8), MV_RELOC},
        {"AntiCirce: reborn promoted", Rule::AntiCirce, Side::Hi, 0, {{SQ(4, 4), HI(PC_GI)}, {SQ(3, 3), YO(PC_KI)}},
         make(PC_GI, SQ(4, 4), SQ(3, 3), MV_PROMOTE), 0, 0, {{SQ(3, 9), HI(PC_NG)}}, {{PC_KI, 1}}, PC_KI, NONE,
         SQ(3, 9), MV_RELOC | MV_PROMOTE},
        {"AntiCirce: knight not reborn stays on a dead square", Rule::AntiCirce, Side::Hi, 0,
         {{SQ(3, 4), HI(PC_KE)}, {SQ(4, 2), YO(PC_KI)}, {SQ(2, 9), HI(PC_KY)}}, make(PC_KE, SQ(3, 4), SQ(4, 2)), -1,
         -1, {}, {}, 0, 0, 0, 0},
        {"AntiCirce: the same knight reborn", Rule::AntiCirce, Side::Hi, 0,
         {{SQ(3, 4), HI(PC_KE)}, {SQ(4, 2), YO(PC_KI)}}, make(PC_KE, SQ(3, 4), SQ(4, 2)), 0, 0,
         {{SQ(2, 9), HI(PC_KE)}}, {{PC_KI, 1}}, PC_KI, NONE, SQ(2, 9), MV_RELOC},
        {"AntiCirce: quiet move", Rule::AntiCirce, Side::Hi, 0, {{SQ(5, 5), HI(PC_KA)}},
         make(PC_KA, SQ(5, 5), SQ(3, 3)), 0, 0, {{SQ(3, 3), HI(PC_KA)}}, {}, NONE, NONE, NOP, 0},

        // Andernach family
        {"Andernach: a capturing silver changes side", Rule::Andernach, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), YO(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, MV_TURN},
        {"Andernach: a capturing king keeps its side", Rule::Andernach, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_OU)}, {SQ(5, 5), YO(PC_KI)}}, make(PC_OU, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_OU)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},
        {"Andernach: a quiet move keeps the side", Rule::Andernach, Side::Hi, 0, {{SQ(5, 6), HI(PC_GI)}},
         make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0, {{SQ(5, 5), HI(PC_GI)}}, {}, NONE, NONE, NOP, 0},
        {"Andernach: both captures of a double capture count", Rule::Andernach, Side::Hi, 0,
         {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}, {SQ(5, 3), YO(PC_KI)}},
         make(PC_LION, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), 0, 0, {{SQ(5, 3), YO(PC_LION)}}, {{PC_FU, 1}, {PC_KI, 1}},
         PC_KI, PC_FU, NOP, MV_TURN},
        {"Andernach: a capture on the way does not turn a piece onto its dead square", Rule::Andernach, Side::Hi, 0,
         {{SQ(5, 7), HI(PC_LOCUST)}, {SQ(5, 8), YO(PC_FU)}}, make(PC_LOCUST, SQ(5, 7), SQ(5, 9), 0, SQ(5, 8)), 0, 0,
         {{SQ(5, 9), HI(PC_LOCUST)}}, {{PC_FU, 1}}, NONE, PC_FU, NOP, 0},
        {"Andernach: the defender's capturing silver", Rule::Andernach, Side::Yo, 0,
         {{SQ(5, 4), YO(PC_GI)}, {SQ(5, 5), HI(PC_KI)}}, make(PC_GI, SQ(5, 4), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, MV_TURN},
        {"AntiAndernach: a quiet silver changes side", Rule::AntiAndernach, Side::Hi, 0, {{SQ(5, 6), HI(PC_GI)}},
         make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0, {{SQ(5, 5), YO(PC_GI)}}, {}, NONE, NONE, NOP, MV_TURN},
        {"AntiAndernach: a pawn beside a defender pawn keeps its side", Rule::AntiAndernach, Side::Hi, 0,
         {{SQ(5, 7), HI(PC_FU)}, {SQ(5, 3), YO(PC_FU)}}, make(PC_FU, SQ(5, 7), SQ(5, 6)), 0, 0,
         {{SQ(5, 6), HI(PC_FU)}, {SQ(5, 3), YO(PC_FU)}}, {}, NONE, NONE, NOP, 0},
        {"AntiAndernach: a capture keeps the side", Rule::AntiAndernach, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},
        {"AntiAndernach: a capturing pawn keeps its side on a dead square", Rule::AntiAndernach, Side::Hi, 0,
         {{SQ(5, 2), HI(PC_FU)}, {SQ(5, 1), YO(PC_KI)}}, make(PC_FU, SQ(5, 2), SQ(5, 1)), -1, -1, {}, {}, 0, 0, 0, 0},
        {"全Andernach: a pawn turned onto rank 1", Rule::AllAndernach, Side::Hi, 0, {{SQ(5, 2), HI(PC_FU)}},
         make(PC_FU, SQ(5, 2), SQ(5, 1)), 0, 0, {{SQ(5, 1), YO(PC_FU)}}, {}, NONE, NONE, NOP, MV_TURN},
        {"全Andernach: a king keeps its side", Rule::AllAndernach, Side::Hi, 0, {{SQ(5, 6), HI(PC_OU)}},
         make(PC_OU, SQ(5, 6), SQ(5, 5)), 0, 0, {{SQ(5, 5), HI(PC_OU)}}, {}, NONE, NONE, NOP, 0},

        // Messigny
        {"Messigny: exchange", Rule::Messigny, Side::Hi, 0, {{SQ(5, 6), HI(PC_GI)}, {SQ(3, 3), YO(PC_GI)}},
         make(PC_GI, SQ(5, 6), SQ(3, 3), MV_SWAP), 0, 0, {{SQ(3, 3), HI(PC_GI)}, {SQ(5, 6), YO(PC_GI)}}, {}, NONE, NONE,
         NOP, MV_SWAP},
        {"Messigny: no exchange with the own side's like piece", Rule::Messigny, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(3, 3), HI(PC_GI)}}, make(PC_GI, SQ(5, 6), SQ(3, 3), MV_SWAP), -1, -1, {}, {}, 0, 0,
         0, 0},
        {"Messigny: exchange onto a square dead for the partner", Rule::Messigny, Side::Hi, 0,
         {{SQ(5, 9), HI(PC_KE)}, {SQ(3, 3), YO(PC_KE)}}, make(PC_KE, SQ(5, 9), SQ(3, 3), MV_SWAP), -1, -1, {}, {}, 0, 0,
         0, 0},
        {"Messigny: a capture is a plain capture", Rule::Messigny, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_KI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {{PC_KI, 1}}, PC_KI, NONE, NOP, 0},

        // PWC
        {"PWC: the captured piece goes to the capturer's square", Rule::PWC, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_RY)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}, {SQ(5, 6), YO(PC_RY)}}, {}, PC_RY, NONE, SQ(5, 6), MV_RELOC},
        {"PWC: a captured king leaves the board", Rule::PWC, Side::Hi, 0,
         {{SQ(5, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_OU)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}}, {}, PC_OU, NONE, NOP, 0},
        {"PWC: a pawn that may not stand there goes to hand", Rule::PWC, Side::Hi, 0,
         {{SQ(4, 6), HI(PC_GI)}, {SQ(5, 5), YO(PC_FU)}, {SQ(4, 3), YO(PC_FU)}}, make(PC_GI, SQ(4, 6), SQ(5, 5)), 0, 0,
         {{SQ(5, 5), HI(PC_GI)}, {SQ(4, 3), YO(PC_FU)}}, {{PC_FU, 1}}, PC_FU, NONE, NOP, 0},
        {"PWC: a piece captured on the way goes to hand", Rule::PWC, Side::Hi, 0,
         {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}}, make(PC_LION, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), 0, 0,
         {{SQ(5, 3), HI(PC_LION)}}, {{PC_FU, 1}}, NONE, PC_FU, NOP, 0},

        // Rifle
        {"Rifle: the capturer stays and promotes", Rule::Rifle, Side::Hi, 0,
         {{SQ(5, 2), HI(PC_GI)}, {SQ(5, 1), YO(PC_KI)}}, make(PC_GI, SQ(5, 2), SQ(5, 1), MV_PROMOTE), 0, 0,
         {{SQ(5, 2), HI(PC_NG)}}, {{PC_KI, 1}}, PC_KI, NONE, SQ(5, 2), MV_RELOC | MV_PROMOTE},
        {"Rifle: a double capture takes both", Rule::Rifle, Side::Hi, 0,
         {{SQ(5, 5), HI(PC_LION)}, {SQ(5, 4), YO(PC_FU)}, {SQ(5, 3), YO(PC_KI)}},
         make(PC_LION, SQ(5, 5), SQ(5, 3), 0, SQ(5, 4)), 0, 0, {{SQ(5, 5), HI(PC_LION)}}, {{PC_FU, 1}, {PC_KI, 1}},
         PC_KI, PC_FU, SQ(5, 5), MV_RELOC},
        {"Rifle: a quiet move", Rule::Rifle, Side::Hi, 0, {{SQ(5, 6), HI(PC_GI)}}, make(PC_GI, SQ(5, 6), SQ(5, 5)), 0,
         0, {{SQ(5, 5), HI(PC_GI)}}, {}, NONE, NONE, NOP, 0},
    };
    return cases;
}

// Builds the position of each row afresh for both chains, makes the move, and compares the whole
// outcome: board, both hands, the record written into the move and the fields derived from the
// board.
TEST_F(MakeMoveTest, CaptureRulesThroughBothChains) {
    for (const auto& c : capture_cases()) {
        for (bool child_chain : {true, false}) {
            // Set again for each run, as the rule and the restriction are globals that the
            // previous row has changed.
            use_rule(c.rule);
            scond_flags = c.scond;
            std::string name = std::string(c.name) + (child_chain ? " (child)" : " (trial)");
            PHASE parent = position({});
            for (auto [sq, byte] : c.board) parent.board[sq] = byte;
            // A drop needs the piece in hand. With one pawn supplied, the refusal in the pawn row
            // comes from the pawn already on the file and not from an empty hand.
            if (c.mv.from == NOP) (c.side == Side::Hi ? parent.hi_hand : parent.yo_hand)[c.mv.pc] = 1;
            // Taken after the hand is filled, so it is the exact state passed to the make.
            const PHASE before = parent;
            // Works on a copy, because the make writes into the move and the second chain has to
            // start from the same request.
            MOVE mv = c.mv;
            PHASE out;
            // Fills the output with a pattern, so that a compared field which the make leaves
            // unset shows up as a mismatch instead of passing as zero.
            std::memset(&out, 0xee, sizeof out);
            int result = run(c.side, child_chain, &parent, &mv, &out);
            // Checked before the result, so it covers refused moves as well as those that were
            // made.
            EXPECT_EQ(std::memcmp(&parent, &before, sizeof parent), 0) << name << ": parent changed";
            // A wrong result ends the whole test, since comparing an output that was not meant to
            // exist would only add noise. The chains differ in one row: 取禁 gives -1 in the child
            // chain and 0 in the trial chain.
            ASSERT_EQ(result, child_chain ? c.child_result : c.trial_result) << name;
            if (result != 0) continue;

            PHASE expected = position(std::initializer_list<Placed>{});
            for (auto [sq, byte] : c.after) expected.board[sq] = byte;
            // Compares each board square, so a piece left behind on the departure square or on the
            // square passed over is caught as well as a wrong arrival.
            EXPECT_EQ(std::memcmp(out.board, expected.board, BOARD_SIZE), 0)
                << name << ": " << board_text(out) << "/ " << board_text(expected);
            const int16_t* own = c.side == Side::Hi ? out.hi_hand : out.yo_hand;
            const int16_t* other = c.side == Side::Hi ? out.yo_hand : out.hi_hand;
            // Starts from zero and fills in the listed codes, so a capture counted under the wrong
            // code fails twice, once at each code. A promoted rook sent to hand must raise PC_HI
            // and leave the other counts at 0.
            int16_t want[HAND_SIZE] = {};
            for (auto [pc, n] : c.hand) want[pc] = static_cast<int16_t>(n);
            for (int pc = 0; pc < HAND_SIZE; ++pc) {
                EXPECT_EQ(own[pc], want[pc]) << name << ": mover's hand of " << pc;
                // The rows give the opponent nothing in hand, and a capture must not change that,
                // even when the capturer itself changes side.
                EXPECT_EQ(other[pc], 0) << name << ": other hand of " << pc;
            }
            // The trial under PWC leaves the placement unrecorded.
            bool unrecorded = !child_chain && c.rule == Rule::PWC && (c.flag & MV_RELOC);
            // Recorded even when nothing reaches the hand, as with a captured king under PWC or a
            // piece that cannot be held.
            EXPECT_EQ(mv.cap, c.cap) << name;
            // A move that captures on the way and ends on an empty square has this set while cap
            // stays NO_PIECE.
            EXPECT_EQ(mv.via_cap, c.via_cap) << name;
            // For the promoted rook under PWC the child chain records 56 and the trial chain NOP,
            // although the board comparison above demands the rook on 56 from both.
            EXPECT_EQ(mv.reloc, unrecorded ? NOP : c.reloc) << name;
            // A piece taken on the way is not relocated in these rows; under PWC it goes to hand
            // while a piece taken on the destination is placed.
            EXPECT_EQ(mv.via_reloc, NOP) << name;
            // The request bits survive beside the result bits: a promoting Rifle capture returns
            // MV_RELOC together with MV_PROMOTE. MV_TURN appears only where the mover really
            // changed side, so a king capturing under Andernach comes back with 0.
            EXPECT_EQ(+mv.flag, unrecorded ? c.flag & ~MV_RELOC : c.flag) << name;
            // The new position keeps the move as completed by the make, not as it was requested.
            EXPECT_TRUE(moves_equal(out.move, mv)) << name;
            EXPECT_EQ(std::memcmp(out.eff_board, out.board, BOARD_SIZE), 0) << name;
            EXPECT_EQ(out.chk, 0) << name;
        }
    }
}

// Gives the parent a distinctive value in fields that a new position must not take over, then
// checks what both chains write in their place.
TEST_F(MakeMoveTest, NewPositionsAreSetAfresh) {
    // Differs from the parent's own flags, so the test can tell flags taken from the template from
    // flags copied out of the parent.
    phase_flags_init = PF_NO_CAPTURE;
    PHASE parent = position({{SQ(5, 6), HI(PC_GI)}, {SQ(2, 2), YO(PC_OU)}});
    parent.depth = 4;
    parent.phase_flags = PF_SYMMETRIC | PF_YO_TO_MOVE;
    parent.chk = CHK_YO_CHECKED;
    parent.hi_ou_pos = SQ(9, 9);
    std::memset(parent.sq_flags, SQ_HI_MARK, BOARD_SIZE);
    // The child chain starts from phase_flags_init and adds PF_YO_TO_MOVE after an attacker move;
    // after a defender move the template value stands alone. The trial chain leaves the flags at 0
    // for both sides. PF_SYMMETRIC from the parent must not appear in either.
    struct {
        Side side;
        bool child_chain;
        uint8_t flags;
    } cases[] = {
        {Side::Hi, true, PF_NO_CAPTURE | PF_YO_TO_MOVE},
        {Side::Yo, true, PF_NO_CAPTURE},
        {Side::Hi, false, 0},
        {Side::Yo, false, 0},
    };
    for (const auto& c : cases) {
        // Each side moves its own piece from the shared parent, which can be used for the four
        // runs because these makes leave it unchanged.
        MOVE mv = c.side == Side::Hi ? make(PC_GI, SQ(5, 6), SQ(5, 5)) : make(PC_OU, SQ(2, 2), SQ(2, 3));
        PHASE out;
        std::memset(&out, 0xee, sizeof out);
        ASSERT_EQ(run(c.side, c.child_chain, &parent, &mv, &out), 0);
        // One more than the parent's 4, in both chains.
        EXPECT_EQ(+out.depth, 5);
        EXPECT_EQ(out.phase_flags, c.flags);
        EXPECT_EQ(out.chk, 0);
        for (int sq = 0; sq < BOARD_SIZE; ++sq) EXPECT_EQ(out.sq_flags[sq], 0) << sq;
        EXPECT_EQ(std::memcmp(out.eff_board, out.board, BOARD_SIZE), 0);
        // Compares the raw bytes in front of depth with the parent's. This depends on the layout
        // of PHASE: a field that the make changes must not be moved ahead of depth, or the
        // comparison fails for a reason unrelated to the keys.
        EXPECT_EQ(std::memcmp(&out, &parent, offsetof(PHASE, depth)), 0) << "keys are inherited";
        // Checked for the child chain alone; what a trial leaves in these fields is not part of
        // this test.
        if (c.child_chain) {
            // The parent had 99 here, so the value is reset rather than inherited. The defender's
            // king stays NOP even in the run that moves that king, so the make does not fill in
            // king squares by itself.
            EXPECT_EQ(out.hi_ou_pos, NOP);
            EXPECT_EQ(out.yo_ou_pos, NOP);
            EXPECT_EQ(out.imitator_pos, NOP);
            EXPECT_EQ(+out.child_count, 0);
            EXPECT_EQ(out.reserved_201, 0);
        }
    }
}

// The two chains count separately, and a refused attempt counts like a successful one: one refused
// and one allowed trial make 2, and the single child make gives 1.
TEST_F(MakeMoveTest, CountersCountEveryAttempt) {
    PHASE parent = position({{SQ(5, 7), HI(PC_FU)}});
    parent.hi_hand[PC_FU] = 2;
    // A pawn already stands on file 5, so the first drop is refused, while file 4 is free for the
    // second.
    MOVE refused = drop(PC_FU, SQ(5, 5)), allowed = drop(PC_FU, SQ(4, 5));
    PHASE out;
    EXPECT_EQ(make_hi_trial(&parent, &refused, &out), -1);
    EXPECT_EQ(make_hi_trial(&parent, &allowed, &out), 0);
    // The same drop can be made again because the parent's hand was not reduced by the trial.
    EXPECT_EQ(make_hi_move(&parent, &allowed, &out), 0);
    EXPECT_EQ(trial_move_count, 2u);
    EXPECT_EQ(made_move_count, 1u);
}

// MV_SAME is set when the move ends where the previous one ended. The flag belongs to the child
// chain: the same moves sent through the trial chain must come back without it.
TEST_F(MakeMoveTest, SameSquareAsThePreviousMove) {
    struct {
        const char* name;
        Rule rule;
        // Copied into the parent's move field, where the make looks for the previous move. The
        // root row uses empty_move, which has no arrival square to match.
        MOVE prev;
        // PF_RETRO on the parent turns the comparison off, so the same two moves that give MV_SAME
        // in the first row do not give it here.
        uint8_t parent_flags;
        int to;
        bool same;
    } cases[] = {
        {"onto the square of the last move", Rule::Plain, make(PC_KI, SQ(4, 3), SQ(4, 4)), 0, SQ(4, 4), true},
        {"elsewhere", Rule::Plain, make(PC_KI, SQ(4, 3), SQ(4, 4)), 0, SQ(5, 4), false},
        {"after a retraction", Rule::Plain, make(PC_KI, SQ(4, 3), SQ(4, 4)), PF_RETRO, SQ(4, 4), false},
        {"root position", Rule::Plain, empty_move, 0, SQ(4, 4), false},
    };
    for (const auto& c : cases) {
        use_rule(c.rule);
        PHASE parent = position({{SQ(5, 5), HI(PC_GI)}, {SQ(4, 4), YO(PC_KI)}});
        parent.move = c.prev;
        parent.phase_flags = c.parent_flags;
        // A fresh move for each chain, so that a flag set by the first make cannot be mistaken for
        // one set by the second.
        MOVE mv = make(PC_GI, SQ(5, 5), c.to);
        PHASE out;
        ASSERT_EQ(make_hi_move(&parent, &mv, &out), 0) << c.name;
        EXPECT_EQ((out.move.flag & MV_SAME) != 0, c.same) << c.name;
        MOVE trial = make(PC_GI, SQ(5, 5), c.to);
        ASSERT_EQ(make_hi_trial(&parent, &trial, &out), 0) << c.name;
        EXPECT_EQ(trial.flag & MV_SAME, 0) << c.name;
    }
    // Under AntiCirce the previous move ended on its rebirth square.
    use_rule(Rule::AntiCirce);
    PHASE parent = position({{SQ(5, 5), HI(PC_GI)}, {SQ(3, 9), YO(PC_GI)}});
    parent.move = make(PC_GI, SQ(4, 2), SQ(3, 3), MV_RELOC);
    // Set by hand because make has no parameter for it. The previous move captured on 33 but its
    // piece stands on 39, and it is 39 that counts as its end.
    parent.move.reloc = SQ(3, 9);
    MOVE onto_capture = make(PC_GI, SQ(5, 5), SQ(4, 4));
    PHASE out;
    ASSERT_EQ(make_hi_move(&parent, &onto_capture, &out), 0);
    EXPECT_EQ(onto_capture.flag & MV_SAME, 0);
    // Adds a second silver next to the rebirth square, so that the following move can end on 39
    // and has to be marked.
    parent.board[SQ(3, 8)] = HI(PC_GI);
    MOVE onto_rebirth = make(PC_GI, SQ(3, 8), SQ(3, 9));
    ASSERT_EQ(make_hi_move(&parent, &onto_rebirth, &out), 0);
    EXPECT_NE(onto_rebirth.flag & MV_SAME, 0);
}

class ChameleonTest : public MakeMoveTest {
protected:
    // The ring goes in after the base set-up, which would otherwise clear its records and reset
    // chameleon_pc and the member count.
    void SetUp() override {
        MakeMoveTest::SetUp();
        bind_chameleon_ring();
    }
};

// A chameleon that moves takes its next form on the square where it ends up, in both chains. This
// has to combine with the capture rules: after a Rifle shot it changes on its own departure
// square, and under Andernach it changes form and side in the same move.
TEST_F(ChameleonTest, ChameleonChangesAfterMoving) {
    struct {
        const char* name;
        Rule rule;
        std::vector<Placed> board;
        MOVE mv;
        std::vector<Placed> after;
        // A captured chameleon is counted under the representative code, whichever form it had on
        // the board.
        int representative_in_hand;
    } cases[] = {
        {"quiet move", Rule::Plain, {{SQ(5, 5), HI(PC_CX1)}}, make(PC_CX1, SQ(5, 5), SQ(5, 4)),
         {{SQ(5, 4), HI(PC_CX2)}}, 0},
        {"capture of a chameleon", Rule::Plain, {{SQ(5, 5), HI(PC_GI)}, {SQ(5, 4), YO(PC_CX2)}},
         make(PC_GI, SQ(5, 5), SQ(5, 4)), {{SQ(5, 4), HI(PC_GI)}}, 1},
        {"Rifle shot", Rule::Rifle, {{SQ(5, 5), HI(PC_CX1)}, {SQ(5, 4), YO(PC_KI)}}, make(PC_CX1, SQ(5, 5), SQ(5, 4)),
         {{SQ(5, 5), HI(PC_CX2)}}, 0},
        {"Andernach side change", Rule::Andernach, {{SQ(5, 5), HI(PC_CX1)}, {SQ(5, 4), YO(PC_KI)}},
         make(PC_CX1, SQ(5, 5), SQ(5, 4)), {{SQ(5, 4), YO(PC_CX2)}}, 0},
    };
    for (const auto& c : cases) {
        for (bool child_chain : {true, false}) {
            // The rule changes from row to row, so the dispatch slots are set again for each run.
            use_rule(c.rule);
            PHASE parent = position({});
            for (auto [sq, byte] : c.board) parent.board[sq] = byte;
            MOVE mv = c.mv;
            PHASE out;
            ASSERT_EQ(run(Side::Hi, child_chain, &parent, &mv, &out), 0) << c.name;
            PHASE expected = position({});
            for (auto [sq, byte] : c.after) expected.board[sq] = byte;
            EXPECT_EQ(std::memcmp(out.board, expected.board, BOARD_SIZE), 0)
                << c.name << ": " << board_text(out) << "/ " << board_text(expected);
            // The effective board must show the new form too, not the form that the piece had
            // while it moved.
            EXPECT_EQ(std::memcmp(out.eff_board, out.board, BOARD_SIZE), 0) << c.name;
            EXPECT_EQ(+out.hi_hand[PC_CHAMELEON], c.representative_in_hand) << c.name;
            // The captured form itself must not be counted, or the same piece would appear in hand
            // twice.
            EXPECT_EQ(+out.hi_hand[PC_CX2], 0) << c.name;
            // In these rows PC_CX1 is the only chameleon that moves; in the capture row a silver
            // moves, and the field has to stay 0.
            bool changes = c.mv.pc == PC_CX1;
            // The next form is written into the move stored in the new position, while the move
            // passed in by the caller keeps 0 in that field.
            EXPECT_EQ(out.move.next_pc, changes ? PC_CX2 : 0) << c.name;
            EXPECT_EQ(mv.next_pc, 0) << c.name << ": the caller's move keeps its last byte";
        }
    }
}

// The move names the form to be placed, but the hand is reduced under the representative, from 2
// to 1. The dropped piece keeps the form it was dropped in: the change belongs to board moves.
TEST_F(ChameleonTest, ChameleonDropIsCountedUnderTheRepresentative) {
    PHASE parent = position({});
    parent.hi_hand[PC_CHAMELEON] = 2;
    MOVE mv = drop(PC_CX2, SQ(5, 5));
    PHASE out;
    ASSERT_EQ(make_hi_move(&parent, &mv, &out), 0);
    EXPECT_EQ(out.board[SQ(5, 5)], HI(PC_CX2));
    EXPECT_EQ(+out.hi_hand[PC_CHAMELEON], 1);
    // Stays at 0; taking the piece from its own code would have left -1 here.
    EXPECT_EQ(+out.hi_hand[PC_CX2], 0);
}

// Whether an exchange may follow an exchange depends on the form of the rule. After 33 and 56 were
// exchanged, the European form refuses even 66 with 22, the Japanese form refuses only the same
// two squares, and the plain form allows the exchange straight back.
TEST_F(MakeMoveTest, MessignyExchangeAfterAnExchange) {
    MOVE last_swap = make(PC_GI, SQ(3, 3), SQ(5, 6), MV_SWAP);
    struct {
        const char* name;
        Rule rule;
        int from, to;
        int expected;
    } cases[] = {
        {"European form: any exchange", Rule::MessignyEU, SQ(6, 6), SQ(2, 2), -1},
        {"Japanese form: the same two squares", Rule::MessignyJP, SQ(3, 3), SQ(5, 6), -1},
        {"Japanese form: other squares", Rule::MessignyJP, SQ(6, 6), SQ(2, 2), 0},
        {"plain form", Rule::Messigny, SQ(3, 3), SQ(5, 6), 0},
    };
    for (const auto& c : cases) {
        use_rule(c.rule);
        // Shows the board after the last exchange, with the silvers on 33 and 56 and a second pair
        // of golds for an exchange elsewhere. The defender is to move, so each departure square in
        // the table holds a defender's piece.
        PHASE parent = position({{SQ(3, 3), YO(PC_GI)}, {SQ(5, 6), HI(PC_GI)}, {SQ(6, 6), YO(PC_KI)},
                                 {SQ(2, 2), HI(PC_KI)}});
        // The previous move is taken into account only below the root, so the depth has to be
        // above 0 for the restriction to apply.
        parent.depth = 1;
        parent.move = last_swap;
        // Takes the piece code from the board byte by masking off the side, which keeps the move
        // in step with the squares of the row.
        MOVE mv = make(parent.board[c.from] & BB_PC, c.from, c.to, MV_SWAP);
        PHASE out;
        EXPECT_EQ(make_yo_move(&parent, &mv, &out), c.expected) << c.name;
        EXPECT_EQ(make_yo_trial(&parent, &mv, &out), c.expected) << c.name;
        parent.depth = 0;  // the root's move is no exchange
        // With depth 0 the same exchange is accepted under each form, although the parent's move
        // still carries MV_SWAP.
        EXPECT_EQ(make_yo_move(&parent, &mv, &out), 0) << c.name;
    }
}

// Runs the restricted variants through one sequence of rules, once per chain. The rules are
// switched by globals, so each section clears its own flag before the next one starts; a flag left
// set would make later moves fail for the wrong reason.
TEST_F(MakeMoveTest, RestrictedMakes) {
    for (bool child_chain : {true, false}) {
        // Takes the move by value, so that moves can be written in place in the calls and whatever
        // the make records in them is dropped.
        auto made = [&](Side side, PHASE* parent, MOVE mv, PHASE* out) {
            if (side == Side::Hi)
                return child_chain ? make_hi_move_restricted(parent, &mv, out) : make_hi_trial_restricted(parent, &mv, out);
            return child_chain ? make_yo_move_restricted(parent, &mv, out) : make_yo_trial_restricted(parent, &mv, out);
        };
        const char* chain = child_chain ? "child" : "trial";
        PHASE out;

        // 駒全マネ禁: the kind the opponent just moved may not move.
        scond_flags = SC_NO_MIMIC;
        // Holds two kinds of piece, so that the silver can be refused after the opponent's silver
        // move while the gold is still allowed.
        PHASE parent = position({{SQ(5, 5), HI(PC_GI)}, {SQ(6, 6), HI(PC_KI)}});
        parent.move = make(PC_GI, SQ(3, 3), SQ(4, 4));
        EXPECT_EQ(made(Side::Hi, &parent, make(PC_GI, SQ(5, 5), SQ(5, 4)), &out), -1) << chain;
        EXPECT_EQ(made(Side::Hi, &parent, make(PC_KI, SQ(6, 6), SQ(6, 5)), &out), 0) << chain;
        scond_flags = 0;

        // The side making a board move is marked on the parent.
        parent.phase_flags = 0;
        ASSERT_EQ(made(Side::Hi, &parent, make(PC_GI, SQ(5, 5), SQ(5, 4)), &out), 0) << chain;
        // Unlike the plain makes, which leave the parent untouched, the restricted ones write this
        // bit into it.
        EXPECT_TRUE(parent.phase_flags & PF_HI_MOVING) << chain;
        // Expected from both chains, whereas the plain trial leaves the flags at 0.
        EXPECT_EQ(out.phase_flags, PF_YO_TO_MOVE) << chain;
        PHASE yo_parent = position({{SQ(5, 5), YO(PC_GI)}});
        // Starts with the bit set, so the check shows that a defender move clears it and does not
        // merely leave it alone.
        yo_parent.phase_flags = PF_HI_MOVING;
        ASSERT_EQ(made(Side::Yo, &yo_parent, make(PC_GI, SQ(5, 5), SQ(5, 6)), &out), 0) << chain;
        EXPECT_FALSE(yo_parent.phase_flags & PF_HI_MOVING) << chain;
        EXPECT_EQ(out.phase_flags, 0) << chain;

        // A move restriction and the Koko contact rule refuse through the make.
        fcond_flags = FC_KOKO;
        // After the silver leaves 55, no piece stands next to 44, so the move is refused. The
        // square 65 touches the gold on 66, so the next move is accepted. That one is a sideways
        // step, which shows that the make takes the squares as given and leaves the piece's way of
        // moving to its caller.
        EXPECT_EQ(made(Side::Hi, &parent, make(PC_GI, SQ(5, 5), SQ(4, 4)), &out), -1) << chain;
        EXPECT_EQ(made(Side::Hi, &parent, make(PC_GI, SQ(5, 5), SQ(6, 5)), &out), 0) << chain;
        fcond_flags = FC_LORTAP;
        PHASE lortap = position({{SQ(5, 5), HI(PC_GI)}, {SQ(5, 4), YO(PC_KI)}});
        // The mark is put on the parent by hand, as the refusal of this capture depends on the
        // capturing piece being guarded. No friendly piece has to be placed for it.
        lortap.sq_flags[SQ(5, 5)] = SQ_GUARDED;
        EXPECT_EQ(made(Side::Hi, &lortap, make(PC_GI, SQ(5, 5), SQ(5, 4)), &out), -1) << chain;
        fcond_flags = 0;

        // With an Imitator the new position carries its square; a drop onto it is refused.
        imitator_pc = PC_F8;
        // Bound without any move kind: the Imitator is not moved on its own but follows the moves
        // of others.
        bind(PC_F8, 82, 0xc0000080, 0);
        PHASE imit = position({{SQ(5, 5), HI(PC_KI)}});
        // The Imitator is known by this field alone; the board byte on 77 stays empty.
        imit.imitator_pos = SQ(7, 7);
        // One piece is enough for the two drops below, since the makes do not take it from the
        // parent's hand.
        imit.hi_hand[PC_KI] = 1;
        ASSERT_EQ(made(Side::Hi, &imit, make(PC_KI, SQ(5, 5), SQ(5, 4)), &out), 0) << chain;
        // It repeats the vector of the move: the gold goes from 55 to 54, one rank towards rank 1,
        // so the Imitator goes from 77 to 76.
        EXPECT_EQ(out.imitator_pos, SQ(7, 6)) << chain;
        ASSERT_EQ(made(Side::Hi, &imit, drop(PC_KI, SQ(3, 3)), &out), 0) << chain;
        // A drop has no vector to repeat, so the Imitator stays where it was.
        EXPECT_EQ(out.imitator_pos, SQ(7, 7)) << chain;
        // Refused although the board shows no piece on 77, because the Imitator occupies that
        // square.
        EXPECT_EQ(made(Side::Hi, &imit, drop(PC_KI, SQ(7, 7)), &out), -1) << chain;
        imitator_pc = 0xff;
        // The parent still holds 77, so the NOP expected below comes from the missing Imitator
        // code and not from an empty parent field.
        ASSERT_EQ(made(Side::Hi, &imit, make(PC_KI, SQ(5, 5), SQ(5, 4)), &out), 0) << chain;
        if (child_chain) {
            EXPECT_EQ(out.imitator_pos, NOP);
        }
    }
}

}  // namespace
