// Per-kind generators: the candidates each kind hands to the adder, in order,
// for small positions; the defender's twins on the same positions turned round.
#include "moves/gen_fixture.h"

namespace {

std::vector<std::string> recorded;

void record(NODE*, PHASE*, MOVE* mv) {
    std::string s = mv->via != NOP ? gen_test::square_text(mv->via) + "-" : "";
    recorded.push_back(s + gen_test::square_text(mv->to));
}

// The position turned by 180 degrees with the sides exchanged.
std::string turned(const std::string& text) {
    std::string out;
    for (std::string tok : gen_test::words(text)) {
        size_t at = tok[0] == '+' || tok[0] == '-' || tok[0] == '=' ? 1 : 2;
        if (tok[0] == '+') tok[0] = '-';
        else if (tok[0] == '-') tok[0] = '+';
        tok[at] = static_cast<char>('0' + 10 - (tok[at] - '0'));
        tok[at + 1] = static_cast<char>('0' + 10 - (tok[at + 1] - '0'));
        out += (out.empty() ? "" : " ") + tok;
    }
    return out;
}

std::string turned_square(const std::string& sq) {
    return std::string(1, static_cast<char>('0' + 10 - (sq[0] - '0'))) + static_cast<char>('0' + 10 - (sq[1] - '0'));
}

std::vector<std::string> turned_targets(const std::vector<std::string>& v) {
    std::vector<std::string> out;
    for (const std::string& t : v) {
        std::string s = turned_square(t.substr(0, 2));
        if (t.size() > 2) s += "-" + turned_square(t.substr(3, 2));
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

class KindGenerators : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        dispatch.op_add_hi_move = record;
        dispatch.op_add_yo_move = record;
        recorded.clear();
    }

    // Runs the gen_moves role (leaper, then rider part) of the piece on sq.
    std::vector<std::string> candidates(const std::string& text, const std::string& sq, bool yo) {
        NODE* nd = position(text, yo);
        PHASE* p = phase_of(nd);
        int from = gen_test::square_of(sq);
        MOVE mv = empty_move;
        mv.pc = p->board[from] & BB_PC;
        mv.eff_pc = p->eff_board[from];
        mv.from = static_cast<uint8_t>(from);
        recorded.clear();
        const PIECE_INFO& info = PIECE(mv.eff_pc);
        if (yo) {
            info.gen_yo_moves_leaper(nd, p, &mv);
            info.gen_yo_moves_rider(nd, p, &mv);
        } else {
            info.gen_hi_moves_leaper(nd, p, &mv);
            info.gen_hi_moves_rider(nd, p, &mv);
        }
        EXPECT_EQ(mv.via, NOP);
        return recorded;
    }
};

TEST_F(KindGenerators, CandidatesInTableOrder) {
    struct Case {
        const char* piece;  // fairy definition for F1, or "" for a standard piece
        const char* text;
        const char* from;
        std::vector<std::string> expected;
    } cases[] = {
        // Leap: a Pit is never a destination; own pieces block, enemies are captured.
        {"", "+55KI PT54 -44FU", "55", {"45", "56", "65", "44", "64"}},
        {"", "+55KE +63FU -43KI", "55", {"43"}},
        // A null-move leaper lists its own square.
        {"F1=ZE", "+55F1", "55", {"55"}},
        // Step: the path may cross a Pit; it ends on an empty or enemy square.
        {"F1=SH", "+55F1 PT44 +46FU -73KI PT77", "55", {"33", "73"}},
        // Mao: an occupied leg blocks both destinations, a Pit does not.
        {"F1=MA", "+55F1 +45FU PT56 -47FU +74KI", "55", {"47", "67", "76", "43", "63"}},
        // Ride: over a Pit, stopped by an enemy (captured), an own piece or a Rock.
        {"", "+55HI PT53 -52FU +57KI RK75", "55", {"45", "35", "25", "15", "54", "52", "56", "65"}},
        // Rose: a square on two circle paths comes once, from the first open path.
        {"F1=RS", "+55F1 +34FU", "55",
         {"36", "28", "15", "47", "59", "67", "88", "76", "95", "74", "82", "63", "51", "43", "22"}},
        // Grasshopper: a Pyramid is a hurdle, a Rock is not; a Pit is no landing.
        {"F1=GH", "+55F1 PD35 +54KI -53FU -95FU PT44 -33FU RK46 -64FU PT73 +66FU +77FU", "55",
         {"25", "53", "22"}},
        {"F1=RO", "+55F1 PD45 -35FU +54FU PT53 -52FU -51FU +56FU +44FU -22FU +46FU RK37", "55",
         {"25", "51", "11"}},
        // Dolphin: every grasshopper move first, then every kangaroo move.
        {"F1=DL", "+55F1 -54FU +53FU -44FU -22FU", "55", {"33", "52", "11"}},
        {"F1=LI", "+55F1 PD54 +52FU -57FU RK65 +44FU PT22 -11FU", "55", {"53", "58", "59", "33", "11"}},
        // Rose lion: the circle paths through one hurdle meet again beyond it.
        {"F1=RL", "+55F1 +34FU -36FU", "55", {"15", "22", "28"}},
        {"F1=PA", "+55F1 -35FU -15KI PT54 RK52 +56FU PD57", "55", {"45", "15", "53", "65", "75", "85", "95"}},
        // Locust: only captures, and only with an empty square (not a Pit) behind.
        {"F1=LO", "+55F1 -45FU PT35 -53FU +56FU -65FU -75FU -44FU -66FU", "55", {"53-52", "44-33", "66-77"}},
        {"F1=SI", "+55F1 -25FU PT54 +52FU +56FU +65FU -44FU +46FU +64FU +66FU", "55",
         {"45", "35", "25-15", "53", "44-33"}},
        // Equihoppers: the stopping one needs the squares between clear.
        {"F1=EH", "+55F1 +57FU -58FU -67FU", "55", {"79"}},
        {"F1=NE", "+55F1 +57FU -58FU -67FU", "55", {"59", "79"}},
        // Birds: deflected next to the hurdle; a square reached twice comes once.
        {"F1=EA", "+55F1 -45FU -54FU", "55", {"44", "46", "64"}},
        // The hamster's first deflection may be its own square: a null move.
        {"F1=HA", "+55F1 -35FU +54FU -22FU", "55", {"45", "55", "33"}},
        // Chu-shogi lion: capture, capture and return, no null move when no
        // adjacent square is empty ...
        {"F1=CSS", "+11F1 -12FU +21FU +22FU +13FU +31FU +23FU +32FU +33FU", "11", {"12", "12-11"}},
        // ... and with an empty one: capture and step on, the step, the null move.
        {"F1=CSS", "+11F1 -12FU +21FU +13FU +31FU +23FU +32FU +33FU", "11", {"12", "12-11", "12-22", "22", "11"}},
        // Soaring eagle: the double move only in its lion directions.
        {"F1=PHJ", "+55F1 -44FU +33FU +64FU +73FU RK54 RK45 RK65 RK46 RK56 RK66", "55", {"44", "44-55"}},
        {"F1=PHJ", "+55F1 -44FU +64FU +73FU RK54 RK45 RK65 RK46 RK56 RK66", "55", {"33", "44", "44-33", "44-55"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + " " + c.text);
        if (*c.piece) {
            undefine_fairy_piece(1);
            define_piece(c.piece);
        }
        EXPECT_EQ(candidates(c.text, c.from, false), c.expected);
        EXPECT_EQ(sorted(candidates(turned(c.text), turned_square(c.from), true)), turned_targets(c.expected));
    }
}

TEST_F(KindGenerators, LocustAndSirenUnderNoCapture) {
    phase_flags_init = PF_NO_CAPTURE;
    define_piece("F1=LO");
    define_piece("F2=SI");
    EXPECT_EQ(candidates("+55F1 -44FU", "55", false), std::vector<std::string>{});
    EXPECT_EQ(candidates("+55F2 -44FU", "55", false), (std::vector<std::string>{"45", "35", "25", "15", "54", "53",
                                                                                 "52", "51", "56", "57", "58", "59",
                                                                                 "65", "75", "85", "95", "46", "37",
                                                                                 "28", "19", "64", "73", "82", "91",
                                                                                 "66", "77", "88", "99"}));
    // Other kinds still offer the capture; the make refuses it.
    EXPECT_EQ(candidates("+55KE -43FU +63FU", "55", false), std::vector<std::string>{"43"});
}

TEST_F(KindGenerators, NeutralPiecesAreCapturedAndJumped) {
    define_piece("F1=GH");
    EXPECT_EQ(candidates("+55HI =54FU +45FU +56FU +65FU", "55", false), std::vector<std::string>{"54"});
    EXPECT_EQ(candidates("+55F1 =54FU =53FU", "55", false), (std::vector<std::string>{"53"}));
    EXPECT_EQ(candidates("-55F1 =54FU", "55", true), (std::vector<std::string>{"53"}));
}
