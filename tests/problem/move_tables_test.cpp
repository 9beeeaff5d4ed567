// Move tables: the tables of each movement kind, sharing, dead squares,
// proximity order, reverse lists and the list allocators.
#include "support/piece_fixture.h"

namespace {

// Keeps the order of the list, so a comparison with the result also checks the order of the
// squares.
std::string join(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

// The array of rays ends with a null pointer and each ray with 0xff. A null array gives an empty
// text, the same as an array without rays.
std::string join_rays(uint8_t** r) {
    std::string s;
    for (; r && *r; ++r) {
        std::vector<int> sq;
        for (const uint8_t* p = *r; *p != 0xff; ++p) sq.push_back(*p);
        s += (s.empty() ? "" : "|") + join(sq);
    }
    return s;
}

// Treats any nonzero mark as reached, as boards can hold different values, and lists the squares
// in ascending order.
std::string reach_text(const uint8_t* board) {
    std::vector<int> v;
    for (int s = 0; s < BOARD_SIZE; ++s)
        if (board[s]) v.push_back(s);
    return join(v);
}

}  // namespace

using MoveTables = PieceModel;

// For a piece of each kind on a chosen square: its leap targets, rays, reach
// board or extra list, for the side given.
TEST_F(MoveTables, TablesOfEachKind) {
    // For MA the ray table holds the legs as rays of one square, and the extra list of a leg holds
    // the destinations behind it. From 40 the leg 31 leads to 21 and 23, one file further and one
    // rank to either side.
    struct Case {
        const char* definition;  // F1 definition, or "" for a standard code
        // NOP is a valid index for a square here: its entries exist and are empty.
        int code, side, square;
        char table;  // L leap targets, R rays, F first ray, B reach board, X extra list at target
        // Needed for the table X alone, where it names the square the extra list belongs to.
        int target;
        const char* expected;
    } cases[] = {
        {"", PC_OU, SIDE_HI, 0, 'L', 0, "1 9 10"},
        {"", PC_OU, SIDE_HI, NOP, 'L', 0, ""},
        {"", PC_OU, SIDE_HI, NOP, 'R', 0, ""},
        {"", PC_KY, SIDE_HI, 4, 'R', 0, "3 2 1 0"},
        {"", PC_KY, SIDE_YO, 4, 'R', 0, "5 6 7 8"},
        {"", PC_KE, SIDE_HI, 40, 'L', 0, "29 47"},
        {"", PC_KE, SIDE_YO, 40, 'L', 0, "33 51"},
        {"", PC_UM, SIDE_HI, 0, 'B', 0, "1 9 10 20 30 40 50 60 70 80"},
        {"F1=ZE", PC_F1, SIDE_HI, 40, 'L', 0, "40"},
        {"F1=CSS", PC_F1, SIDE_HI, 0, 'L', 0, "1 9 2 18 10 11 19 20"},
        {"F1=SH", PC_F1, SIDE_HI, 40, 'R', 0, "30 20|32 24|48 56|50 60"},
        {"F1=SH", PC_F1, SIDE_HI, 0, 'R', 0, "10 20"},
        {"F1=SH", PC_F1, SIDE_HI, 40, 'B', 0, "20 24 30 32 48 50 56 60"},
        {"F1=MA", PC_F1, SIDE_HI, 40, 'R', 0, "31|41|49|39"},
        {"F1=MA", PC_F1, SIDE_HI, 40, 'B', 0, "31 39 41 49"},
        {"F1=MA", PC_F1, SIDE_HI, 40, 'X', 31, "21 23"},
        {"F1=MA", PC_F1, SIDE_HI, 40, 'X', 41, "33 51"},
        {"F1=MA", PC_F1, SIDE_YO, 40, 'X', 39, "29 47"},
        {"F1=MO", PC_F1, SIDE_HI, 40, 'X', 30, "21 29"},
        {"F1=MA", PC_F1, SIDE_HI, 0, 'R', 0, "1|9"},
        {"F1=RS", PC_F1, SIDE_HI, 46, 'F', 0, "27 10 3 14 33 50 57"},
        {"F1=RS", PC_F1, SIDE_HI, 40, 'F', 0, "21 4"},
        {"F1=EA", PC_F1, SIDE_HI, 40, 'X', 42, "33 51"},
        {"F1=SP", PC_F1, SIDE_HI, 40, 'X', 42, "32 50"},
        {"F1=MS", PC_F1, SIDE_HI, 40, 'X', 50, "59 51"},
        {"F1=HA", PC_F1, SIDE_YO, 40, 'X', 41, "40"},
        {"F1=F*{+0-1R2|+0+1R}", PC_F1, SIDE_HI, 40, 'R', 0, "39 38|41 42 43 44"},
        {"F1=F*{+0-1R2|+0+1R}", PC_F1, SIDE_YO, 40, 'R', 0, "41 42|39 38 37 36"},
        {"F1=F*{*01|+1-1R}", PC_F1, SIDE_HI, 40, 'B', 0, "31 39 41 48 49 56 64 72"},
        {"F1=F*{*01|+1-1R}", PC_F1, SIDE_YO, 40, 'B', 0, "8 16 24 31 32 39 41 49"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " code " + std::to_string(c.code) + " square " +
                     std::to_string(c.square) + " " + c.table);
        init_pieces();
        build_fairy_texts();
        // Standard codes are bound by init_pieces, so rows with an empty definition read their
        // tables directly.
        if (c.definition[0]) {
            std::string err = stderr_of([&] { ASSERT_EQ(define(c.definition), 0); });
            ASSERT_EQ(err, "");
        }
        std::string got;
        switch (c.table) {
            case 'L': got = join(squares(side_leap_tbl[c.side][c.code][c.square])); break;
            case 'R': got = join_rays(side_ride_tbl[c.side][c.code][c.square]); break;
            // A rose ray bends by one knight direction per step. From 46 it passes 27, 10, 3, 14,
            // 33, 50 and 57; the next step would return to 46 and is left out.
            case 'F': got = join(squares(side_ride_tbl[c.side][c.code][c.square][0])); break;
            case 'B': got = reach_text(side_reach_tbl[c.side][c.code][c.square]); break;
            case 'X': got = join(squares(side_extra_tbl[c.side][c.code][c.square][c.target])); break;
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(MoveTables, MaoLeapListsHoldTheDestinations) {
    stderr_of([] { ASSERT_EQ(define("F1=MA"), 0); });
    std::vector<int> got = squares(hi_leap_tbl[PC_F1][40]);
    // Neither the order nor repeated entries matter here, only which squares the list covers.
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end()), got.end());
    EXPECT_EQ(got, (std::vector<int>{21, 23, 29, 33, 47, 51, 57, 59}));
    // The destinations count as leaps in the unions and the legs as rides: 57 is a destination
    // from 40, 31 a leg.
    EXPECT_TRUE(hi_leap_union[40][57]);
    EXPECT_TRUE(hi_ride_union[40][31]);
}

// A rose never comes back to its own square, and its reach is its own even
// when a nightrider with the same vectors is bound before it.
TEST_F(MoveTables, RoseAndNightriderKeepTheirOwnTables) {
    stderr_of([] {
        ASSERT_EQ(define("F1=NR"), 0);
        ASSERT_EQ(define("F2=RS"), 0);
    });
    for (int s = 0; s < BOARD_SIZE; ++s) {
        for (uint8_t** r = hi_ride_tbl[PC_F2][s]; *r; ++r)
            for (const uint8_t* q = *r; *q != 0xff; ++q) EXPECT_NE(*q, s) << s;
        EXPECT_EQ(hi_reach_tbl[PC_F2][s][s], 0) << s;
    }
    // Pointers are compared, since equal vectors must not lead to a shared board.
    EXPECT_NE(hi_reach_tbl[PC_F1][40], hi_reach_tbl[PC_F2][40]);
    // The vector (-2,-1) leads from 40 to 21 and on to 2. The nightrider goes straight on; the
    // rose turns after 21, so it shares the first square but not the second.
    EXPECT_EQ(hi_reach_tbl[PC_F1][40][2], 0xff);  // two knight steps
    EXPECT_EQ(hi_reach_tbl[PC_F2][40][2], 0);
    EXPECT_EQ(hi_reach_tbl[PC_F2][40][21], 0xff);
}

// For this piece the leap table is no list but is indexed by the hurdle and gives the landing:
// over 41 the piece goes from 40 to 42. Hurdles without a landing hold NOP. Code that walks leap
// lists up to 0xff must not be used on it.
TEST_F(MoveTables, EquihopperTables) {
    stderr_of([] { ASSERT_EQ(define("F1=EH"), 0); });
    EXPECT_EQ(equihopper_pc, PC_F1);
    EXPECT_EQ(hi_leap_tbl[PC_F1][40][41], 42);
    EXPECT_EQ(hi_leap_tbl[PC_F1][40][40], NOP);
    // Square 45 is file 5, rank 0. The same distance again leads to file 6, rank -4.
    EXPECT_EQ(hi_leap_tbl[PC_F1][40][45], NOP);  // landing off the board
    // Hurdles and landings are parallel lists, so an index found in one is valid in the other.
    // Adjacent hurdles such as 41 are in the first pair. Those with squares to cross, such as 42,
    // are in the second.
    uint8_t** hurdles = hi_extra_tbl[PC_F1][40];
    uint8_t** landings = hi_ride_tbl[PC_F1][40];
    std::vector<int> h1 = squares(hurdles[0]), h2 = squares(hurdles[1]);
    std::vector<int> l1 = squares(landings[0]), l2 = squares(landings[1]);
    ASSERT_EQ(h1.size(), l1.size());
    ASSERT_EQ(h2.size(), l2.size());
    EXPECT_NE(std::find(h1.begin(), h1.end(), 41), h1.end());
    EXPECT_EQ(std::find(h2.begin(), h2.end(), 41), h2.end());
    auto at = std::find(h2.begin(), h2.end(), 42);
    ASSERT_NE(at, h2.end());
    size_t i = at - h2.begin();
    EXPECT_EQ(l2[i], 44);
    // The squares to be crossed follow from position 2 on, one list for each entry of the second
    // pair: via 42 to 44 these are 41 and 43.
    EXPECT_EQ(squares(landings[2 + i]), (std::vector<int>{41, 43}));
    // 41 and 42 can serve as hurdles and are marked 2, even though 42 is also a landing. 44 is
    // only a landing, because a hop over it would leave the board, and is marked 1.
    EXPECT_EQ(hi_reach_tbl[PC_F1][40][41], 2);
    EXPECT_EQ(hi_reach_tbl[PC_F1][40][42], 2);
    EXPECT_EQ(hi_reach_tbl[PC_F1][40][44], 1);
    EXPECT_EQ(yo_ride_tbl[PC_F1][40], landings);
    EXPECT_FALSE(PIECE(PC_F1).attr & B_PA_DEAD_SQ);
}

TEST_F(MoveTables, BirdListsCoverTheNoSquareEntry) {
    stderr_of([] { ASSERT_EQ(define("F1=EA"), 0); });
    for (int s = 0; s < BOARD_SIZE; ++s) EXPECT_EQ(hi_extra_tbl[PC_F1][s][NOP], nullptr);
}

// The comparisons are between pointers. Four promoted pieces use the tables of KI, and for UM,
// whose moves are the same in both directions, yo uses those of hi. KI differs by side, so its
// boards stay apart.
TEST_F(MoveTables, StandardTablesAreShared) {
    for (int code : {PC_TO, PC_NY, PC_NK, PC_NG})
        for (int s : {0, 40, 80}) {
            EXPECT_EQ(hi_leap_tbl[code][s], hi_leap_tbl[PC_KI][s]);
            EXPECT_EQ(hi_reach_tbl[code][s], hi_reach_tbl[PC_KI][s]);
            EXPECT_EQ(yo_leap_tbl[code][s], yo_leap_tbl[PC_KI][s]);
        }
    for (int s : {0, 40}) {
        EXPECT_EQ(yo_leap_tbl[PC_UM][s], hi_leap_tbl[PC_UM][s]);
        EXPECT_EQ(yo_ride_tbl[PC_UM][s], hi_ride_tbl[PC_UM][s]);
        EXPECT_EQ(yo_reach_tbl[PC_UM][s], hi_reach_tbl[PC_UM][s]);
        EXPECT_NE(yo_reach_tbl[PC_KI][s], hi_reach_tbl[PC_KI][s]);
    }
}

// A one-part piece never takes the reach board of a two-part piece.
TEST_F(MoveTables, ReachOfOnePartPieceIsItsOwn) {
    // WA and UM have the same four leaps, 31, 39, 41 and 49 from 40, but UM also rides diagonally.
    // Sharing decided by the leaps alone would let P1 reach 50.
    stderr_of([] {
        ASSERT_EQ(define("F1=WA@P"), 0);
        ASSERT_EQ(define("P1=WA:乙"), 0);
    });
    EXPECT_EQ(hi_reach_tbl[PC_P1][40][50], 0);
    EXPECT_EQ(hi_reach_tbl[PC_UM][40][50], 0xff);
    EXPECT_EQ(reach_text(hi_reach_tbl[PC_P1][40]), "31 39 41 49");
}

TEST_F(MoveTables, DeadSquares) {
    auto dead = [](const uint8_t* b) { return join(marked(b, 0)); };
    EXPECT_EQ(dead(hi_dead_tbl[PC_FU]), "0 9 18 27 36 45 54 63 72");
    EXPECT_EQ(dead(hi_dead_tbl[PC_KY]), "0 9 18 27 36 45 54 63 72");
    EXPECT_EQ(dead(yo_dead_tbl[PC_FU]), "8 17 26 35 44 53 62 71 80");
    // Rank is the square modulo 9. A pawn or lance is stuck on rank 0, a knight on ranks 0 and 1;
    // for yo these are rank 8, and ranks 7 and 8.
    EXPECT_EQ(dead(hi_dead_tbl[PC_KE]), "0 1 9 10 18 19 27 28 36 37 45 46 54 55 63 64 72 73");
    EXPECT_EQ(dead(yo_dead_tbl[PC_KE]), "7 8 16 17 25 26 34 35 43 44 52 53 61 62 70 71 79 80");
    EXPECT_TRUE(PIECE(PC_KE).attr & B_PA_DEAD_SQ);
    EXPECT_FALSE(PIECE(PC_GI).attr & B_PA_DEAD_SQ);
    // A neutral pawn can move from every square for one side or the other.
    stderr_of([] { ASSERT_EQ(define("F1=F*@N:N甲{+0-1}"), 0); });
    EXPECT_FALSE(PIECE(PC_F1).attr & B_PA_DEAD_SQ);
}

TEST_F(MoveTables, NearOrder) {
    // Each row starts with the square itself. In the middle of the board its eight neighbours fill
    // places 1 to 8; in a corner there are only three, so farther squares follow from place 4.
    const int centre[] = {40, 32, 41, 50, 31, 49, 30, 39, 48, 33, 51, 42, 20, 24, 56, 60, 22, 38, 58, 43};
    const int corner[] = {0, 1, 10, 9, 11, 2, 20, 18, 3, 30, 27};
    for (size_t i = 0; i < std::size(centre); ++i) EXPECT_EQ(near_order[40][i], centre[i]) << i;
    for (size_t i = 0; i < std::size(corner); ++i) EXPECT_EQ(near_order[0][i], corner[i]) << i;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        // Sorted, a row must read 0 to 80, so no square is missing or listed twice.
        std::vector<int> row(near_order[s], near_order[s] + BOARD_SIZE);
        std::sort(row.begin(), row.end());
        for (int i = 0; i < BOARD_SIZE; ++i) ASSERT_EQ(row[i], i) << s;
    }
}

// Nine long leapers bring more distinct vectors than the board's 81 squares.
TEST_F(MoveTables, NineLongLeapersFitTheVectorsInUse) {
    stderr_of([] {
        const char* codes[] = {"FL", "R4", "R5", "R6", "L5", "GR", "ZB", "TR", "CM"};
        for (int n = 1; n <= 9; ++n) ASSERT_EQ(define("F" + std::to_string(n) + "=" + codes[n - 1]), 0);
    });
    // 94 distinct vectors are more than 81, so storage for them cannot be sized by the number of
    // squares.
    EXPECT_EQ(leap_vector_count, 10 + 84);
    // The reverse lists are made from the vectors in use, so this has to come after the
    // definitions.
    build_reverse_leaps();
    for (int t : {0, 40, 80}) {
        int expected = 0;
        for (int i = 0; i < leap_vector_count; ++i) {
            // Going back along a vector gives its starting square, which counts only if file and
            // rank are both from 0 to 8. Distinct vectors have distinct starting squares, so the
            // count equals the length of the list.
            int x = t / 9 - leap_vectors_in_use[i].dx, y = t % 9 - leap_vectors_in_use[i].dy;
            expected += x >= 0 && x < 9 && y >= 0 && y < 9;
        }
        EXPECT_EQ(static_cast<int>(squares(rev_leap_tbl[t]).size()), expected) << t;
    }
    std::vector<int> rev = squares(rev_leap_tbl[0]);
    EXPECT_NE(std::find(rev.begin(), rev.end(), 15), rev.end());  // (1,6) back from 11
    EXPECT_EQ(squares(rev_leap_tbl[NOP]).size(), 0u);
}

TEST_F(MoveTables, RideVectorsInUseAndReverseRides) {
    build_reverse_leaps();
    // Lance, bishop and rook directions.
    EXPECT_EQ(ride_vector_count, 8);
    std::vector<int> rev = squares(rev_ride_tbl[40]);
    std::sort(rev.begin(), rev.end());
    // The reverse list gives one step back per direction, the eight neighbours of 40, and not the
    // full lines.
    EXPECT_EQ(rev, (std::vector<int>{30, 31, 32, 39, 41, 48, 49, 50}));
}

// A list reserved for n entries always has room for its terminator, even
// when it starts near the end of a chunk.
TEST_F(MoveTables, ReservationsHoldTheirTerminator) {
    // A call with a positive number reserves a list and returns its start. A call with 0 moves on
    // by one cell inside that list. Several rounds make later lists start at different places in a
    // chunk.
    for (int round = 0; round < 3; ++round) {
        uint8_t* head = alloc_target_cells(9999);
        uint8_t* p = head;
        for (int i = 0; i < 9999; ++i) {
            *p = 1;
            p = alloc_target_cells(0);
        }
        // The steps stay in one contiguous block, so callers may treat the result as a plain
        // array.
        EXPECT_EQ(p - head, 9999);
        // The cell after the last entry already holds 0xff, so a filled list is terminated without
        // further writing.
        EXPECT_EQ(*p, 0xff);
        uint8_t** rays = alloc_ray_cells(999);
        uint8_t** q = rays;
        for (int i = 0; i < 999; ++i) q = alloc_ray_cells(0);
        EXPECT_EQ(q - rays, 999);
    }
}

TEST_F(MoveTables, OverfilledListEndsTheRun) {
    // One reserved entry permits one step, onto the terminator. The second step would leave the
    // list and ends the process with code 2. EXPECT_EXIT runs this in a child process, so the test
    // program itself survives.
    EXPECT_EXIT(
        {
            alloc_target_cells(1);
            alloc_target_cells(0);
            alloc_target_cells(0);
        },
        ::testing::ExitedWithCode(2), "zorp: ");
    // Two entries permit two steps, and the third ends the run.
    EXPECT_EXIT(
        {
            alloc_ray_cells(2);
            for (int i = 0; i < 3; ++i) alloc_ray_cells(0);
        },
        ::testing::ExitedWithCode(2), "zorp: ");
}

// Rebinding a code never keeps tables of its earlier binding.
TEST_F(MoveTables, RebindingBuildsFreshTables) {
    stderr_of([] { ASSERT_EQ(define("F1=KN"), 0); });
    EXPECT_EQ(squares(hi_leap_tbl[PC_F1][40]).size(), 8u);
    undefine_fairy_piece(1);
    stderr_of([] { ASSERT_EQ(define("F1=HI:甲"), 0); });
    // A rook only rides, so leap targets left here could come only from the knight bound before.
    // The same goes for 29 on the reach board.
    EXPECT_EQ(squares(hi_leap_tbl[PC_F1][40]).size(), 0u);
    EXPECT_EQ(reach_text(hi_reach_tbl[PC_F1][40]).find("29"), std::string::npos);
}

// The squares from which a code reaches a target follow its tables, also after
// the code is bound again; reach_any holds those of every code.
TEST_F(MoveTables, ReachFromFollowsTheTables) {
    auto from_text = [](int side, int code, int t) {
        std::vector<int> v;
        for (int s = 0; s < BOARD_SIZE; ++s)
            if (reach_from(side, code, t).has(s)) v.push_back(s);
        return join(v);
    };
    // Reads the boards directly and so gives an independent answer to compare with reach_from.
    auto reaching = [](int side, int code, int t) {
        std::vector<int> v;
        for (int s = 0; s < BOARD_SIZE; ++s)
            if (side_reach_tbl[side][code][s][t]) v.push_back(s);
        return join(v);
    };
    EXPECT_EQ(from_text(SIDE_HI, PC_KE, 40), "33 51");  // a knight two ranks behind
    EXPECT_EQ(from_text(SIDE_YO, PC_KE, 40), "29 47");
    stderr_of([] { ASSERT_EQ(define("F1=KN"), 0); });
    EXPECT_EQ(from_text(SIDE_HI, PC_F1, 40), reaching(SIDE_HI, PC_F1, 40));
    // 59 lies two files and one rank from 40, a knight's jump but no rook move. The answer has to
    // change once F1 is a rook.
    EXPECT_EQ(reach_from(SIDE_HI, PC_F1, 40).has(59), true);
    undefine_fairy_piece(1);
    stderr_of([] { ASSERT_EQ(define("F1=HI:甲"), 0); });
    EXPECT_EQ(from_text(SIDE_HI, PC_F1, 40), reaching(SIDE_HI, PC_F1, 40));
    EXPECT_EQ(reach_from(SIDE_HI, PC_F1, 40).has(59), false);
    for (int side : {SIDE_HI, SIDE_YO})
        for (int t : {0, 40, 80}) {
            // The squares are spread over two words, so both have to be joined and compared.
            SquareSet all{{0, 0}};
            for (int code = 0; code < PC_COUNT; ++code)
                if (side_reach_tbl[side][code]) {
                    all.w[0] |= reach_from(side, code, t).w[0];
                    all.w[1] |= reach_from(side, code, t).w[1];
                }
            // Equality works in both directions: squares missing from reach_any fail, and so do
            // knight squares left over from the earlier F1.
            EXPECT_EQ(all.w[0], reach_any(side, t).w[0]);
            EXPECT_EQ(all.w[1], reach_any(side, t).w[1]);
        }
}
