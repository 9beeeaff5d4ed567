// Children refused before their analysis (an attacker's also before it is
// made) under plain rules: an attacker move that cannot check, a defender move
// that leaves its royal in check. The children kept must be those the analysis
// of every child keeps.
#include <random>

#include "moves/gen_fixture.h"

namespace {

// The plain analysis under another name: the child build then analyses every child.
int analysis_of_every_child(PHASE* php) { return analyze_position(php); }

}  // namespace

class RefusedUnanalysed : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        dispatch.op_test_checks = test_checks;
    }

    std::vector<std::string> kept(const std::string& text, bool yo) {
        return sorted(generate(position(text, yo), yo));
    }

    void expect_children_of_analysis(const std::string& text, bool yo) {
        SCOPED_TRACE(text);
        std::vector<std::string> quick = kept(text, yo);
        dispatch.op_analyze_position = analysis_of_every_child;
        std::vector<std::string> full = kept(text, yo);
        dispatch.op_analyze_position = analyze_position;
        EXPECT_EQ(quick, full);
        EXPECT_FALSE(full.empty());
    }
};

TEST_F(RefusedUnanalysed, AttackerChecksByTheMoverOrThroughTheVacatedSquare) {
    const char* positions[] = {
        // The silver uncovers the rook unless it stays on the file.
        "-51OU +59HI +55GI +99KI h:KI",
        // A knight uncovers the bishop's diagonal; the attacker's king uncovers the rook.
        "-11OU +55KA +33KE +99OU",
        "-51OU +59HI +55OU",
        // A capture that checks, promoted or not.
        "-52OU -53KI +54FU +44GI +99OU",
        // Lance drops on an open and on a blocked file; a rook drop behind a pawn.
        "-51OU -54FU +99OU h:KY h:HI",
        // A rook on the far side of the royal, an attacker's piece that blocks it.
        "-55OU +51HI +53KI +59KY +99OU h:KE",
        // Pieces of the defender between the line's pieces.
        "-51OU +59HI -55FU +57GI +95KA -73FU h:GI",
    };
    // Judged before the move is made under the plain make slot, after it under
    // the restricted one.
    const MakeOp slots[] = {make_hi_move, make_hi_move_restricted};
    for (MakeOp slot : slots) {
        dispatch.op_make_hi_move = slot;
        for (const char* text : positions) expect_children_of_analysis(text, false);
    }
}

TEST_F(RefusedUnanalysed, DefenderLeavesOrKeepsItsRoyalInCheck) {
    const char* positions[] = {
        // A check along the file: interposing moves and drops, the capture of
        // the checker, king moves, quiet moves elsewhere.
        "-51OU +59HI -62KI -43GI -88FU y:FU +99OU",
        // A knight's check: only the capture or a king move answers it.
        "-51OU +63KE -62KI -41GI -88FU +99OU",
        // A defender piece pinned against its royal, and a capture that is not of the checker.
        "-51OU +57KY +59HI -52KI -55GI +66FU +99OU",
        // A double check: only the king moves.
        "-51OU +59HI +33KA -62KI -44GI +99OU",
        // A bishop's check from afar with a square between the royal and the checker.
        "-51OU +84KA -72GI -61KI y:KI +99OU",
        // King moves: along the checking file away from the rook, next to
        // attacker pieces that do or do not reach the square, below a knight.
        "-52OU +58HI -62KI +99OU",
        "-52OU +55KY +43FU +33KI +74KE +99OU",
        // Captures of the checker, of a piece that does not check, of one of two checkers.
        "-51OU +59HI +41KI -31KA -73GI +99OU",
        "-51OU +59HI +33KA -62KI -55GI -22GI +99OU",
    };
    for (const char* text : positions) expect_children_of_analysis(text, true);
}

// Random boards of the standard pieces with the defender's royal in check: the
// king moves refused on the lines and knight squares, and every other refusal,
// keep what the analysis of every child keeps.
TEST_F(RefusedUnanalysed, RandomChecksKeepTheChildrenOfTheAnalysis) {
    const char* kinds[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI", "TO", "NG", "UM", "RY"};
    std::mt19937 rng(1220);
    auto square = [&] { return std::to_string(10 * (1 + rng() % 9) + 1 + rng() % 9); };
    int checks = 0;
    for (int round = 0; round < 3000 && checks < 400; ++round) {
        std::string text = "-" + square() + "OU";
        for (int n = 3 + static_cast<int>(rng() % 10); n > 0; --n) {
            const std::string at = square();
            if (text.find(at) != std::string::npos) continue;
            // Pieces that could not move again stay off the last ranks.
            const std::string kind = kinds[rng() % 11];
            const char rank = at[1];
            const bool attacker = rng() % 3 != 0;
            const char last = attacker ? '1' : '9', next = attacker ? '2' : '8';
            if ((kind == "FU" || kind == "KY" || kind == "KE") && rank == last) continue;
            if (kind == "KE" && rank == next) continue;
            text += std::string(" ") + (attacker ? "+" : "-") + at + kind;
        }
        if (rng() % 2) text += " y:KI y:FU";
        NODE* nd = position(text, true);
        if (!(phase_of(nd)->chk & CHK_YO_CHECKED)) continue;
        ++checks;
        SCOPED_TRACE(text);
        std::vector<std::string> quick = sorted(generate(nd, true));
        dispatch.op_analyze_position = analysis_of_every_child;
        std::vector<std::string> full = sorted(generate(position(text, true), true));
        dispatch.op_analyze_position = analyze_position;
        ASSERT_EQ(quick, full);
    }
    EXPECT_GE(checks, 400);
}
