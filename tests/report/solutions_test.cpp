// Solution and remark printing: the solution text with its wrapping, labels,
// closing text and leftover pieces, the remark lines, the variation listing,
// the trace lines and the width-first line rebuild.
#include <gtest/gtest.h>

#include <sstream>

#include "support/text_checks.h"
#include "search/verification_fixture.h"

namespace {

using namespace verify_fixture;

// The tests build a small move tree with prepare() and add() or line(), put one line of it on
// phase_stack with walk(), and compare the printed bytes with text written out in full. The
// expected moves come from notations(), so a test fails on wrapping, labels or closing text and
// not on how a single move is spelt.
class SolutionPrintTest : public TreeTest {
public:
    // Gives each case of a table a fresh fixture inside one test. The cases set stip_flags,
    // pass_count and similar globals after this call, never before it.
    void restart() {
        TearDown();
        positions.clear();
        SetUp();
    }

    // The line's positions in phase_stack, as the printing finds them.
    void walk(NODE* leaf) {
        // Parent links lead only upwards, so the nodes are collected from the leaf and replayed
        // backwards. The root is left out: it is the starting position and has no move to replay.
        std::vector<NODE*> up;
        for (NODE* n = leaf; n != ndp_root; n = parent_of(n)) up.push_back(n);
        for (auto it = up.rbegin(); it != up.rend(); ++it) replay_node_move(*it);
    }

    // Without a stream a new output is opened on each call, so the returned text holds this
    // solution alone even when a test prints the same position twice.
    std::string solution_of(const PHASE* p, FILE* stream = nullptr) {
        if (stream == nullptr) {
            open_output();
            stream = out;
        }
        format_solution_lines(p, stream);
        return output_text();
    }

    // The moves of the line as the notation writes them.
    std::vector<std::string> notations(NODE* leaf) {
        // Inserting at the front turns the leaf-to-root walk into playing order: element 0 is ply
        // 1, and the size is the number of plies.
        std::vector<std::string> v;
        for (NODE* n = leaf; n != ndp_root; n = parent_of(n)) v.insert(v.begin(), notation(n));
        return v;
    }
};

// The separator goes in front of every part but the first, so one part comes back unchanged and an
// empty list gives an empty string.
std::string join(const std::vector<std::string>& parts, const char* sep = " ") {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? sep : "") + parts[i];
    return s;
}

// ---- the solution text ----

TEST_F(SolutionPrintTest, SolutionOfNoMovesIsZeroPlies) {
    // phase_stack[0] is the starting position, with no move replayed on it.
    prepare(1);
    EXPECT_EQ(solution_of(phase_stack[0]), "0手\n\n");
    // Brief output drops only the blank line that closes the solution.
    brief_output = 0xff;
    EXPECT_EQ(solution_of(phase_stack[0]), "0手\n");
}

// A line holds at most 8 moves and 72 columns; a move goes to the next line only
// when it does not fit.
TEST_F(SolutionPrintTest, MovesWrapAtEightMovesOrSeventyTwoColumns) {
    struct Case {
        const char* name;
        bool promotions;  // long moves
    };
    for (const Case& c : {Case{"short moves", false}, Case{"long moves", true}}) {
        SCOPED_TRACE(c.name);
        restart();
        NODE* root = prepare(21, {{99, BB_HI | PC_GI}}, {{PC_KI, 20}});
        NODE* n = root;
        // k counts from 0, so even k is the attacker's move and odd k the defender's. The king
        // steps 51 to 52 at k = 1, back at k = 3, and so on, which leaves it free to move for all
        // 21 plies.
        for (int k = 0; k < 21; ++k) {
            if (k % 2 == 1) n = add(n, mv(PC_OU, k % 4 == 1 ? 51 : 52, k % 4 == 1 ? 52 : 51));
            else if (!c.promotions) n = add(n, drop(PC_KI, 11 + k));
            else if (k == 0) n = add(n, mv(PC_GI, 99, 98, MV_PROMOTE));
            else n = add(n, mv(PC_NG, k % 4 == 0 ? 99 : 98, k % 4 == 0 ? 98 : 99));
        }
        walk(n);
        const std::vector<std::string> moves = notations(n);
        const std::vector<std::string> got = lines_of(solution_of(phase_stack[21]));
        // The loop below leaves out the last element, so a solution line and the blank line must
        // both be there.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got.back(), "");  // the blank line after the solution
        // The moves come back in order, each line within the limits, and each
        // break forced by the next move.
        std::string all;
        // Index in moves of the first move not yet seen in the text.
        size_t next = 0;
        for (size_t i = 0; i + 1 < got.size(); ++i) {
            const std::string& l = got[i];
            std::vector<std::string> words;
            std::istringstream in(l);
            for (std::string w; in >> w;) words.push_back(w);
            size_t moves_here = 0;
            // Counts the words that are the next expected moves. On the last line the count stops
            // at the closing text, which matches no move.
            while (moves_here < words.size() && next + moves_here < moves.size() &&
                   words[moves_here] == moves[next + moves_here])
                ++moves_here;
            EXPECT_LE(moves_here, 8u);
            // size() counts bytes, so the test takes one byte as one column.
            EXPECT_LE(l.size(), 72u) << l;
            // A break is judged only where moves remain and another text line follows; the end of
            // the solution is not a forced break.
            if (next + moves_here < moves.size() && moves_here > 0 && i + 2 < got.size()) {
                const bool full = moves_here == 8;
                // The 1 is the space before the next move. A line of 66 columns followed by a move
                // of 6 would need 73, so that break is right; at 65 it would be 72 and the move
                // should have stayed.
                const bool no_room = l.size() + 1 + moves[next + moves_here].size() > 72;
                EXPECT_TRUE(full || no_room) << l;
            }
            next += moves_here;
        }
        // Reaching 21 shows that no move was lost or repeated at a break.
        EXPECT_EQ(next, moves.size());
        EXPECT_NE(output_text().find("まで 21手"), std::string::npos);
    }
}

TEST_F(SolutionPrintTest, ClosingTextByStipulation) {
    struct Case {
        const char* name;
        uint32_t stip, fcond;
        int n;
        std::string closing;  // what follows the moves
    };
    // Three golds are in hand. The alternating line drops two and leaves one, hence the leftover
    // gold in the closing text; the series line drops all three and leaves none. The Republican
    // text follows the last move with no space and names 59 for the mate and 41 for the helpmate.
    const Case cases[] = {
        {"mate", STIP_MATE, 0, 3, " まで 3手 駒余り 金\n\n"},
        {"series", STIP_SER, 0, 3, " まで 2+1手\n\n"},
        {"retro without retraction", STIP_HR | STIP_HELPMATE, 0, 3, " まで -0+3手 駒余り 金\n\n"},
        {"Republican", STIP_MATE, FC_REPUBLICAN, 3, "(+59王) まで 3手 駒余り 金\n\n"},
        {"Republican helpmate", STIP_HELPMATE, FC_REPUBLICAN, 3, "(+41玉) まで 3手 駒余り 金\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        stip_flags = c.stip;
        fcond_flags = c.fcond;
        NODE* root = prepare(c.n, {{59, BB_HI | PC_OU}}, {{PC_KI, 3}});
        // A series is the attacker's moves only.
        NODE* leaf = (c.stip & STIP_SERIES) ? line(root, {drop(PC_KI, 61), drop(PC_KI, 62), drop(PC_KI, 42)})
                                            : line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
        walk(leaf);
        // Both king squares are set by hand, so the Republican cases show which of the two is
        // printed.
        phase_stack[3]->hi_ou_pos = sq(59);
        phase_stack[3]->yo_ou_pos = sq(41);
        std::vector<std::string> moves = notations(leaf);
        // The mark stands between the retraction and the forward play. With nothing retracted it
        // comes before the first move.
        if (c.stip & STIP_RETRO) moves[0] = "／ " + moves[0];
        EXPECT_EQ(solution_of(phase_stack[3]), join(moves) + c.closing);
    }
}

TEST_F(SolutionPrintTest, LeftoverPiecesFollowTheClosingText) {
    // One of the two golds is dropped, leaving a rook, a gold and two pawns. The text lists them
    // in that order, not in the order given here, and writes a count only for the two pawns.
    NODE* root = prepare(1, {}, {{PC_KI, 2}, {PC_FU, 2}, {PC_HI, 1}});
    NODE* leaf = add(root, drop(PC_KI, 52));
    walk(leaf);
    EXPECT_EQ(solution_of(phase_stack[1]), notation(leaf) + " まで 1手 駒余り 飛金歩2\n\n");
    // No leftover text for a help-repetition goal.
    stip_flags = STIP_HELPREP;
    EXPECT_EQ(solution_of(phase_stack[1]), notation(leaf) + " まで 1手\n\n");
}

TEST_F(SolutionPrintTest, LabelsNameShortMatesAndCooks) {
    struct Case {
        const char* name;
        // These go to the problem length, pass_count, extra_cook_depth and target_moves.
        int n, passes, xxd, target;
        const char* label;
    };
    // The line always has three moves. Against a length of 5 it is a short mate while pass_count
    // is 0, but once pass_count is 1 the cook label takes its place. With extra_cook_depth set,
    // three moves are a plain cook for a target of 3 and a longer cook for a target of 1.
    const Case cases[] = {
        {"full length", 3, 0, 0, 3, ""},
        {"shorter than the problem", 5, 0, 0, 5, "早詰\n"},
        {"a cook", 3, 1, 0, 3, "余詰\n"},
        {"a cook within the move count under XXD", 5, 1, 2, 3, "余詰\n"},
        {"a longer cook", 5, 1, 2, 1, "長手数余詰\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Both golds are dropped in the line, so no leftover text follows the move count.
        NODE* root = prepare(c.n, {}, {{PC_KI, 2}});
        NODE* leaf = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
        walk(leaf);
        pass_count = c.passes;
        extra_cook_depth = static_cast<uint16_t>(c.xxd);
        target_moves = static_cast<uint16_t>(c.target);
        EXPECT_EQ(solution_of(phase_stack[3]), c.label + join(notations(leaf)) + " まで 3手\n\n");
    }
}

// The output file under brief output: no board and no blank line after the solution.
TEST_F(SolutionPrintTest, BriefOutputFileHasNoBoardAndNoBlankLine) {
    NODE* root = prepare(1, {}, {{PC_KI, 1}});
    NODE* leaf = add(root, drop(PC_KI, 52));
    walk(leaf);
    // Diagrams are allowed here, so it is brief output alone that keeps the board out of the file.
    no_board_diagrams = 0;
    brief_output = 0xff;
    solution_phase = *phase_stack[1];
    // The template has nothing on 52, so a gold found there later can only come from drawing the
    // board pair.
    last_mate_phase = phase_template;
    EXPECT_EQ(solution_of(phase_stack[1]), notation(leaf) + " まで 1手\n");
    EXPECT_EQ(last_mate_phase.board[sq(52)], 0);  // no board pair drawn
    // Drawing the board pair keeps the final position as the last mate.
    capture_stdout([&] { format_solution_lines(phase_stack[1], stdout); });
    EXPECT_EQ(last_mate_phase.board[sq(52)], BB_HI | PC_KI);
    EXPECT_EQ(board_pair_mode, 0);
}

TEST_F(SolutionPrintTest, WriteErrorEndsTheRunWithCode2) {
    NODE* root = prepare(1, {}, {{PC_KI, 1}});
    walk(add(root, drop(PC_KI, 52)));
    // The write error ends the process, so it has to happen in a child.
    ChildRun r = run_in_child([this] {
        FILE* full = std::fopen("/dev/full", "w");
        // On /dev/full every write fails for lack of space. Without buffering the failure shows at
        // the write itself and not at a later flush, and setvbuf() must come before any other use
        // of the stream.
        std::setvbuf(full, nullptr, _IONBF, 0);
        format_solution_lines(phase_stack[1], full);
    });
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, "\n\nzorp: 出力ファイル書込みエラー...\n\n");
}

// ---- printing the mate sequences ----

TEST_F(SolutionPrintTest, AllSolutionsReplayEachPrintedLine) {
    NODE* root = proven(prepare(3, {}, {{PC_KI, 2}}), 3);
    NODE* leaf = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    // The line has to carry its proof before printing, since print_all_solutions() is given only
    // the root and finds the moves from there.
    prove_up(leaf, 3);
    const std::vector<std::string> moves = notations(leaf);
    solution_depth = 3;
    open_output();
    capture_stdout([&] { print_all_solutions(root, 0); });
    EXPECT_EQ(solution_count, 1);
    EXPECT_EQ(run_phase, 5);
    EXPECT_EQ(without_stats(output_text()), "\n\n" + join(moves) + " まで 3手\n\n");
    EXPECT_TRUE(moves_equal(last_line_moves[3], leaf->move));
    // walk() is not called in this test, so the final position on phase_stack was put there by the
    // printing.
    EXPECT_EQ(phase_stack[3]->board_key, leaf->board_key);
}

// ---- remarks ----

TEST_F(SolutionPrintTest, RemarkMoveNotation) {
    struct Case {
        const char* name;
        MOVE move;
        bool with_prev;
        int defender;
        const char* text;
    };
    // Ends on 53, so a move to 53 that is given this as its predecessor is written with 同 in place
    // of the piece's square.
    MOVE prev = mv(PC_KI, 62, 53);
    // The text is destination, piece, then origin after "<". The king is 王 for the attacker and 玉
    // for the defender; a piece of the other side gets a "v", and its king changes name with it.
    const Case cases[] = {
        {"a move", mv(PC_GI, 54, 53), false, 0, "53銀<54"},
        {"a promotion", mv(PC_GI, 54, 53, MV_PROMOTE), false, 0, "53銀成<54"},
        {"a drop", drop(PC_FU, 55), false, 1, "55歩打"},
        {"onto the previous destination", mv(PC_OU, 52, 53), true, 1, "53同玉<52"},
        {"the attacker's king", mv(PC_OU, 59, 58), false, 0, "58王<59"},
        {"the other side's piece", mv(PC_GI, 54, 53, MV_OTHER_SIDE), false, 0, "53v銀<54"},
        {"the other side's king", mv(PC_OU, 52, 53, MV_OTHER_SIDE), false, 0, "53v玉<52"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[REMARK_TEXT_SIZE] = "";
        format_remark_move(&c.move, text, c.with_prev ? &prev : nullptr, c.defender);
        EXPECT_STREQ(text, c.text);
    }
}

// Remark lines in their three passes; alternative drops on one square share a bracket.
TEST_F(SolutionPrintTest, RemarkLinesInPassOrder) {
    // The five lines are built in the order l0 to l4, and the remarks below refer to them by the
    // numbers 0 to 4. l1 to l3 differ only in the piece dropped on 55, which is what lets their
    // variation remarks share a bracket.
    NODE* root = proven(prepare(3, {{54, BB_HI | PC_GI}}, {{PC_KI, 3}, {PC_GI, 1}}), 3);
    NODE* l0 = line(root, {drop(PC_KI, 41), mv(PC_OU, 51, 52), drop(PC_GI, 61)});
    NODE* top = add(root, drop(PC_KI, 61));
    NODE* l1 = line(top, {drop(PC_FU, 55), drop(PC_KI, 42)});
    NODE* l2 = line(top, {drop(PC_KY, 55), drop(PC_KI, 42)});
    NODE* l3 = line(top, {drop(PC_KE, 55), drop(PC_KI, 42)});
    NODE* l4 = line(root, {mv(PC_GI, 54, 53, MV_PROMOTE), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    for (NODE* leaf : {l0, l1, l2, l3, l4}) prove_up(leaf, 2);
    // Must follow the loop above, which gives this node the same treatment as the other lines.
    proven(parent_of(parent_of(l4)), 4);  // a longer cook: 1 + 4 plies
    solution_depth = 3;
    build_mate_sequences(root, 0);
    alloc_remarks();
    // remark_last is the index of the last entry, not a count, so it is raised before the entry is
    // stored.
    auto put = [](int item, uint16_t kind, int ply, int end_ply) {
        remarks[++remark_last] = REMARK{static_cast<int16_t>(item), kind, static_cast<uint16_t>(ply),
                                        static_cast<uint16_t>(end_ply)};
    };
    // The stored order is not the printed order. The last-move remark is stored first and printed
    // last, the before-last one comes just ahead of it, and the rest keep their order in the first
    // pass.
    put(0, RK_LAST_MOVE, 3, 0);
    put(0, RK_NOT_UNIQUE, 1, 2);
    put(1, RK_VARIATION, 2, 0);
    put(2, RK_VARIATION, 2, 0);
    put(3, RK_VARIATION, 2, 0);
    put(1, RK_BEFORE_LAST, 2, 0);
    put(4, RK_PROMOTION, 1, 0);
    put(4, RK_COOK, 1, 0);
    open_output();
    capture_stdout([] { print_remarks(); });
    EXPECT_EQ(output_text(),
              "非限定：1手目〔41金打〕から2手目まで\n"
              "変化：2手目〔55[歩香桂]打〕以下\n"
              "非限定：1手目〔53銀成<54〕成生\n"
              "余詰：1手目〔53銀成<54〕以下 5手\n"
              "最終手前変化〔55歩打〕\n"
              "最終手余詰〔61銀打〕\n"
              "\n");
    EXPECT_EQ(pass_count, 1);
    // The two variations merged into the first one's bracket must be marked too, or the second
    // call would print them again.
    for (int k = 0; k <= remark_last; ++k) EXPECT_TRUE(remarks[k].flags & RK_PRINTED) << k;
    // Printed remarks are not printed again.
    const std::string before = output_text();
    capture_stdout([] { print_remarks(); });
    EXPECT_EQ(output_text(), before);
}

TEST_F(SolutionPrintTest, VariationListingWrapsUnderItsHead) {
    NODE* root = prepare(5, {{54, BB_HI | PC_GI}});
    // The same node is printed eight times, as only the width of its text matters here.
    NODE* n = add(root, mv(PC_GI, 54, 53));
    open_output();
    int column = 0;
    capture_stdout([&] {
        column = print_variation_header(3, "－");
        // print_line_move() returns the column it stopped at, and the caller hands it to the next
        // call; the wrapping depends on it.
        for (int k = 0; k < 8; ++k) column = print_line_move(n, column);
    });
    const std::string move = " 53銀<54";
    std::string want = "   3        －:";
    // The head takes 4 columns for the number, 10 for the padded label and 1 for the colon. Seven
    // moves of 8 columns reach 15 + 56 = 71, and the eighth would reach 79, so it goes below,
    // indented by 15.
    for (int k = 0; k < 7; ++k) want += move;
    want += "\n               " + move;
    EXPECT_EQ(output_text(), want);
    EXPECT_EQ(column, 15 + static_cast<int>(move.size()));
    // A label wider than its 10 columns is not cut: 4 + 12 + 1 = 17.
    EXPECT_EQ(capture_stdout([] { EXPECT_EQ(print_variation_header(1, " 12345678901"), 17); }),
              "   1 12345678901:");
}

// ---- trace lines and the found-mate report ----

TEST_F(SolutionPrintTest, TraceModeWritesTheGoalLine) {
    struct Case {
        const char* name;
        uint32_t stip;
        int depth;
        const char* line;
    };
    // The goal line belongs to the ply after depth. It is indented by two spaces per depth, with
    // the number in two columns: depth 2 gives four spaces and " 3", while at depth 50 the
    // indentation is back to none.
    const Case cases[] = {
        {"a mate at ply 3", STIP_HELPMATE, 2, "     3: *** 詰 ***\n"},
        {"the indentation starts again", STIP_HELPMATE, 50, "51: *** 詰 ***\n"},
        {"a stalemate goal", STIP_HELPSTALE, 0, " 1: *** ステイルメイト ***\n"},
        {"a repetition goal", STIP_HELPREP, 1, "   2: *** 千日手 ***\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        stip_flags = c.stip;
        prepare(3);
        trace_level = 5;
        show_progress = 0xff;
        open_output();
        // Works on a copy, so that depth 50 can be tried without a line of 50 moves.
        PHASE p = *phase_stack[0];
        p.depth = static_cast<uint16_t>(c.depth);
        report_mate_found(&p);
        EXPECT_EQ(output_text(), c.line);
        EXPECT_EQ(solution_count, 1);
        EXPECT_TRUE(p.move.flag & MV_SOLVED);
        EXPECT_EQ(show_progress, 0);
    }
}

TEST_F(SolutionPrintTest, RepublicanTraceNamesTheKingSquare) {
    stip_flags = STIP_HELPMATE;
    fcond_flags = FC_REPUBLICAN;
    NODE* root = prepare(3, {}, {{PC_KI, 2}});
    NODE* leaf = line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)});
    walk(leaf);
    phase_stack[3]->yo_ou_pos = sq(41);
    trace_level = 5;
    open_output();
    report_mate_found(phase_stack[3]);
    // The last move is traced at its own ply 3, with the king square attached, and the goal one
    // step further in as ply 4.
    EXPECT_EQ(output_text(), "     3: " + notation(leaf) + "(+41玉)\n       4: *** 詰 ***\n");
}

// Found mates of the exhaustive searches keep their line out of the escape tables.
TEST_F(SolutionPrintTest, FoundLineIsMarkedAgainstEscapeStorage) {
    NODE* root = prepare(5, {}, {{PC_KI, 2}});
    walk(line(root, {drop(PC_KI, 61), mv(PC_OU, 51, 41), drop(PC_KI, 42)}));
    phase_stack[3]->phase_flags |= PF_LINE_END;
    search_opts = SO_MHE_STORE;
    trace_level = 1;
    // The report is made at ply 2 although phase_stack also holds ply 3, so the marks must run
    // from ply 0 to the reported position and stop there.
    capture_stdout([this] { report_mate_found(phase_stack[2]); });
    for (int ply = 0; ply <= 2; ++ply) EXPECT_TRUE(phase_stack[ply]->move.flag & MV_NO_ESCAPE) << ply;
    EXPECT_FALSE(phase_stack[3]->move.flag & MV_NO_ESCAPE);
}

// ---- width-first solutions ----

// The line is rebuilt from the level lists; a position reached twice at a level
// gives the line a second time, labelled as a branch.
TEST_F(SolutionPrintTest, ExhaustiveSolutionRebuildsItsLineFromTheLevels) {
    stip_flags = STIP_HELPMATE;
    search_opts = SO_WFS;
    NODE* root = prepare(4, {{71, BB_YO | PC_KI}, {73, BB_YO | PC_GI}}, {{PC_KI, 2}});
    // a and c move different pieces and do not touch each other, so a, b, c and c, b, a end in the
    // same position. With four plies the defender moves first.
    const MOVE a = mv(PC_KI, 71, 72), b = drop(PC_KI, 61), c = mv(PC_GI, 73, 74), m = drop(PC_KI, 42);
    NODE* n1a = add(root, a);
    NODE* n1c = add(root, c);
    NODE* n2a = add(n1a, b);
    NODE* n2c = add(n1c, b);
    NODE* n3a = add(n2a, c);
    NODE* n3c = add(n2c, a);
    // The test rests on this: the second line can be found only if both level 3 nodes have the
    // same key.
    ASSERT_EQ(n3a->board_key, n3c->board_key);
    // The nodes of levels 2 and 3 have different parents, so they are chained by hand into one
    // list per level. node_stack then holds the head of each list.
    n2a->sibling = node_index(n2c);
    n3a->sibling = node_index(n3c);
    node_stack[1] = n1a;
    node_stack[2] = n2a;
    node_stack[3] = n3a;
    NODE* leaf = add(n3a, m);
    PHASE final_position = position_of(leaf);
    const std::string first = join({notation(n1a), notation(n2a), notation(n3a), notation(leaf)});
    const std::string second = join({notation(n1c), notation(n2c), notation(n3c), notation(leaf)});
    open_output();
    run_phase = 2;
    capture_stdout([&] { print_exhaustive_solution(&final_position); });
    EXPECT_EQ(without_stats(output_text()),
              "\n\n" + first + " まで 4手\n\n" + "\n\n途中分岐手順\n" + second + " まで 4手\n\n");
    // The branch counts as a solution of its own but not as a cook, so pass_count stays 0.
    EXPECT_EQ(solution_count, 2);
    EXPECT_EQ(pass_count, 0);
    EXPECT_EQ(run_phase, 2);
}

}  // namespace
