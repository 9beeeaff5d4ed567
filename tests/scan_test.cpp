// Mate and stalemate scans: positions in, mated / stalemated / not out, for the
// defender and (on the mirrored positions) for the attacker.
#include "scan_fixture.h"

#include "sub2.h"

namespace {

struct ScanCase {
    const char* name;
    Pieces pieces;
    Hand yo_hand;
    uint32_t scond;
    int expected;  // 1 mated / stalemated, 0 a legal move exists
};
PRINTS_BY_NAME(ScanCase)

// The defender's king on 11 in check from a rook on 15; 12 lies on the check
// line and 21, 22 are guarded by the gold on 32.
const Pieces rook_file_check = {{11, yo(PC_OU)}, {15, hi(PC_HI)}, {32, hi(PC_KI)}};

Pieces with(Pieces base, const Pieces& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The defender's king on 28 walled in by its own pieces and checked by a gold
// on 19 that the rook on 99 guards: only the pawn on 18 can take the gold, and
// it must promote on the last rank.
const Pieces promoting_escape = {{28, yo(PC_OU)}, {19, hi(PC_KI)}, {18, yo(PC_FU)}, {17, yo(PC_GI)},
                                 {27, yo(PC_GI)}, {37, yo(PC_GI)}, {38, yo(PC_GI)}, {99, hi(PC_HI)}};

const ScanCase mate_cases[] = {
    {"guarded gold on the king's head", {{51, yo(PC_OU)}, {52, hi(PC_KI)}, {53, hi(PC_FU)}}, {}, 0, 1},
    {"unguarded gold is taken", {{51, yo(PC_OU)}, {52, hi(PC_KI)}}, {}, 0, 0},
    {"interposing drop on the check line", rook_file_check, {{PC_KI, 1}}, 0, 0},
    {"no piece to interpose", rook_file_check, {}, 0, 1},
    {"knight check leaves no drop", {{11, yo(PC_OU)}, {23, hi(PC_KE)}, {13, hi(PC_FU)}, {32, hi(PC_KI)}},
     {{PC_KI, 1}}, 0, 1},
    {"double check leaves no drop", with(rook_file_check, {{23, hi(PC_KE)}}), {{PC_KI, 1}}, 0, 1},
    {"escape only by a promoting capture", promoting_escape, {}, 0, 0},
    {"second royal without 複玉", with(rook_file_check, {{99, yo(PC_OU)}}), {}, 0, 1},
    {"two royals under 複玉", with(rook_file_check, {{99, yo(PC_OU)}}), {}, SC_MULTI_KING, 0},
};

class MateScan : public ScanModel, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(MateScan, DefenderAndAttacker) {
    const ScanCase& c = GetParam();
    scond_flags = c.scond;
    PHASE p = position(c.pieces, c.yo_hand);
    ASSERT_TRUE(p.chk & CHK_YO_CHECKED);
    EXPECT_EQ(is_yo_mated(&p), c.expected);
    PHASE q = mirrored(p);
    ASSERT_TRUE(q.chk & CHK_HI_CHECKED);
    EXPECT_EQ(is_hi_mated(&q), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, MateScan, ::testing::ValuesIn(mate_cases), CaseName());

// The king on 11, not in check, with every square around it guarded.
const Pieces boxed_king = {{11, yo(PC_OU)}, {13, hi(PC_FU)}, {33, hi(PC_KI)}, {32, hi(PC_GI)}};

const ScanCase stalemate_cases[] = {
    {"no move and no hand", boxed_king, {}, 0, 1},
    {"a pawn in hand can be dropped", boxed_king, {{PC_FU, 1}}, 0, 0},
    {"a piece that can move", with(boxed_king, {{99, yo(PC_KI)}}), {}, 0, 0},
    // Under 複玉 a side with two royals may step one of them into check.
    {"two boxed royals under 複玉", with(boxed_king, {{91, yo(PC_OU)}, {93, hi(PC_FU)}, {73, hi(PC_KI)}, {72, hi(PC_GI)}}),
     {}, SC_MULTI_KING, 0},
    {"two boxed royals", with(boxed_king, {{91, yo(PC_OU)}, {93, hi(PC_FU)}, {73, hi(PC_KI)}, {72, hi(PC_GI)}}),
     {}, 0, 1},
};

class StalemateScan : public ScanModel, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(StalemateScan, DefenderAndAttacker) {
    const ScanCase& c = GetParam();
    scond_flags = c.scond;
    PHASE p = position(c.pieces, c.yo_hand);
    ASSERT_FALSE(p.chk & CHK_YO_CHECKED);
    EXPECT_EQ(is_yo_stalemated(&p), c.expected);
    PHASE q = mirrored(p);
    EXPECT_EQ(is_hi_stalemated(&q), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, StalemateScan, ::testing::ValuesIn(stalemate_cases), CaseName());

TEST_F(ScanModel, UnderNoPromotionTheForcedPromotionIsNoEscape) {
    // 成禁 marks the pawn as restricted; no promoted child exists, so no promoted trial either.
    PIECE_INFO& fu = PIECE(PC_FU);
    fu.attr = (fu.attr & ~B_PA_PROMOTABLE) | B_PA_PROMOTE_LIMITED;
    PHASE p = position(promoting_escape);
    EXPECT_EQ(is_yo_mated(&p), 1);
}

TEST_F(ScanModel, MateScanWithoutRoyalSquareWalksTheBoard) {
    // A checked side whose royal square is unknown: the scan must not index past the order table.
    PHASE p = position(rook_file_check, {{PC_KI, 1}});
    p.yo_ou_pos = NOP;
    EXPECT_EQ(is_yo_mated(&p), 0);
}

TEST_F(ScanModel, SpareRoyalHoldsInEveryMateFamily) {
    scond_flags = SC_MULTI_KING;
    fcond_flags = FC_MESSIGNY;
    PHASE p = position(with(rook_file_check, {{99, yo(PC_OU)}}));
    EXPECT_EQ(is_yo_mated_messigny(&p), 0);
    EXPECT_EQ(is_yo_mated_allin(&p), 0);
    EXPECT_EQ(is_yo_mated_tenjiku(&p), 0);
}

// ---- Messigny ----

TEST_F(ScanModel, MessignyExchangeIsALegalMove) {
    fcond_flags = FC_MESSIGNY;
    PHASE* line[4] = {nullptr, nullptr, nullptr, nullptr};
    phase_stack = line;
    // Only the kings' exchange is left; the defender's king lands on 97 unattacked.
    PHASE mate = position(with(rook_file_check, {{97, hi(PC_OU)}}));
    EXPECT_EQ(is_yo_mated(&mate), 1);
    EXPECT_EQ(is_yo_mated_messigny(&mate), 0);
    EXPECT_EQ(line[0], nullptr);  // the scan's own entry is emptied again
    PHASE stale = position(with(boxed_king, {{97, hi(PC_OU)}}));
    EXPECT_EQ(is_yo_stalemated(&stale), 1);
    EXPECT_EQ(is_yo_stalemated_messigny(&stale), 0);
    PHASE q = mirrored(stale);
    EXPECT_EQ(is_hi_stalemated_messigny(&q), 0);
}

TEST_F(ScanModel, MessignyMateScanLeavesAnOccupiedLineEntry) {
    fcond_flags = FC_MESSIGNY;
    PHASE other = phase_template;
    PHASE* line[4] = {&other, nullptr, nullptr, nullptr};
    phase_stack = line;
    PHASE p = position(with(rook_file_check, {{97, hi(PC_OU)}}));
    EXPECT_EQ(is_yo_mated_messigny(&p), 0);
    EXPECT_EQ(line[0], &other);
}

// ---- All-in-Shogi ----

TEST_F(ScanModel, AllInDefenderMovesAnAttackerPieceToInterpose) {
    fcond_flags = FC_ALL_IN_SHOGI;
    // The attacker's gold on 24 can be moved onto 13 or 14 by the defender.
    PHASE p = position(with(rook_file_check, {{24, hi(PC_KI)}}));
    EXPECT_EQ(is_yo_mated(&p), 1);
    EXPECT_EQ(is_yo_mated_allin(&p), 0);
    EXPECT_EQ(dispatch.op_try_yo_move, &try_yo_move);
    EXPECT_EQ(dispatch.op_try_hi_move, &try_hi_move_by_yo);
    PHASE q = mirrored(p);
    EXPECT_EQ(is_hi_mated_allin(&q), 0);
    EXPECT_EQ(dispatch.op_try_hi_move, &try_hi_move);
    EXPECT_EQ(dispatch.op_try_yo_move, &try_yo_move_by_hi);
}

TEST_F(ScanModel, AllInStalemateScanInstallsTheSinks) {
    fcond_flags = FC_ALL_IN_SHOGI;
    PHASE p = position(boxed_king);
    // The attacker's pieces around the king are the defender's moves now.
    EXPECT_EQ(is_yo_stalemated_allin(&p), 0);
    EXPECT_EQ(dispatch.op_try_hi_move, &try_hi_move_by_yo);
    PHASE q = mirrored(p);
    EXPECT_EQ(is_hi_stalemated_allin(&q), 0);
    EXPECT_EQ(dispatch.op_try_yo_move, &try_yo_move_by_hi);
}

// ---- Orphan ----

struct OrphanCase {
    const char* name;
    int entry_square;  // 0: empty list
    uint8_t power;
    int expected;
};
PRINTS_BY_NAME(OrphanCase)

class OrphanScan : public ScanModel, public ::testing::WithParamInterface<OrphanCase> {};

TEST_P(OrphanScan, BorrowedPowers) {
    const OrphanCase& c = GetParam();
    // The defender's "orphan" on 24 would take the rook or interpose with its
    // own gold moves; it moves only with the powers its list entry lends it.
    orphan_pc = PC_KI;
    ATTACK_ENTRY entries[2];
    std::memset(entries, 0xff, sizeof entries);
    entries[0].pos = entries[1].pos = NOP;
    if (c.entry_square) {
        entries[0].pos = static_cast<uint8_t>(sq(c.entry_square));
        entries[0].n_pcs = 1;
        entries[0].pcs[0] = c.power;
    }
    ATTACK_ENTRY* per_ply[2] = {entries, entries};
    yo_orphan = per_ply;
    PHASE p = position(with(rook_file_check, {{24, yo(PC_KI)}}));
    EXPECT_EQ(is_yo_mated_orphan(&p), c.expected);
    EXPECT_EQ(is_yo_stalemated_orphan(&p), c.expected);
}

const OrphanCase orphan_cases[] = {
    {"no entry, no move", 0, 0, 1},
    {"entry of another square", 35, PC_KA, 1},
    {"bishop power takes the rook", 24, PC_KA, 0},
    {"knight power does not help", 24, PC_KE, 1},
};

INSTANTIATE_TEST_SUITE_P(Entries, OrphanScan, ::testing::ValuesIn(orphan_cases), CaseName());

// ---- 天竺 ----

struct TenjikuCase {
    std::vector<uint8_t> powers;
    int expected;
};

class TenjikuScan : public ScanModel, public ::testing::WithParamInterface<TenjikuCase> {};

TEST_P(TenjikuScan, RoyalMovesWithTheCheckersPowers) {
    // Rook check along file 1, 22 guarded by a pawn, 21 free for a king step.
    uint8_t powers[2][10];
    std::memset(powers, 0xff, sizeof powers);
    for (size_t i = 0; i < GetParam().powers.size(); ++i) powers[0][i] = GetParam().powers[i];
    yo_tenjiku_powers = powers;
    PHASE p = position({{11, yo(PC_OU)}, {15, hi(PC_HI)}, {23, hi(PC_FU)}});
    EXPECT_EQ(is_yo_mated_tenjiku(&p), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Powers, TenjikuScan,
                         ::testing::Values(TenjikuCase{{}, 0},              // own power: 21
                                           TenjikuCase{{PC_FU}, 1},         // pawn power only: 12
                                           TenjikuCase{{PC_HI}, 0},         // rook power takes the rook
                                           TenjikuCase{{PC_FU, PC_HI}, 0}));

// ---- Take&Make ----

// Stand-in generator roles for the scan: children made with the child chain;
// a capture is kept whatever it leaves in check (its second leg decides), a
// quiet move only when it leaves the mover's royal out of check.
template <Side S, bool Rides>
int gen_plain(NODE* node, PHASE* php, MOVE* working) {
    using T = SideTraits<S>;
    auto add = [&](int to) {
        NODE* c = alloc_node();
        PHASE* cp = phase_at(c->phase);
        MOVE mv = *working;
        mv.to = static_cast<uint8_t>(to);
        mv.flag = 0;
        bool ok = make_move<S>(php, &mv, cp) == 0;
        if (ok) {
            test_checks(cp);
            ok = mv.cap != NO_PIECE || !(cp->chk & T::checked_bit);
        }
        if (!ok) {
            free_phase(cp);
            c->phase = 0;
            free_node(c);
            return;
        }
        c->move = mv;
        push_child(node, c);
        ++php->child_count;
    };
    int from = working->from, kind = working->eff_pc;
    auto target = [&](int t) { return php->board[t] == 0 || (php->board[t] & T::enemy_bit); };
    if (!Rides) {
        if (PIECE(kind).mk & B_MK_LEAP)
            for (const uint8_t* t = side_leap_tbl[T::index][kind][from]; *t != 0xff; ++t)
                if (target(*t)) add(*t);
        return 0;
    }
    if (PIECE(kind).mk & B_MK_RIDE)
        for (uint8_t** ray = side_ride_tbl[T::index][kind][from]; *ray; ++ray)
            for (const uint8_t* t = *ray; *t != 0xff; ++t) {
                if (!target(*t)) break;
                add(*t);
                if (php->board[*t]) break;
            }
    return 0;
}

class TakeMakeScan : public ScanModel {
protected:
    void SetUp() override {
        ScanModel::SetUp();
        reset_pools();
        memory_limit = 0x7fffffff;
        fcond_flags = FC_TAKE_MAKE;
        for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
            PIECE_INFO* p = piece_info[*c];
            if (!p) continue;
            p->gen_hi_moves_leaper = &gen_plain<Side::Hi, false>;
            p->gen_hi_moves_rider = &gen_plain<Side::Hi, true>;
            p->gen_yo_moves_leaper = &gen_plain<Side::Yo, false>;
            p->gen_yo_moves_rider = &gen_plain<Side::Yo, true>;
        }
    }
    void TearDown() override {
        reset_pools();
        ScanModel::TearDown();
    }
};

// The knight on 23 checks the king on 11; the gold on 24 can take it, but from
// 23 the knight's own moves lead only to 11 and 31.
const Pieces knight_check = {{11, yo(PC_OU)}, {23, hi(PC_KE)}, {13, hi(PC_FU)}, {32, hi(PC_KI)}, {24, yo(PC_KI)}};

TEST_F(TakeMakeScan, CaptureNeedsASecondLeg) {
    PHASE blocked = position(with(knight_check, {{31, yo(PC_GI)}}));
    EXPECT_EQ(is_yo_mated(&blocked), 0);           // a plain capture would do
    EXPECT_EQ(is_yo_mated_takemake(&blocked), 1);  // no second leg: no move
    PHASE open = position(knight_check);
    EXPECT_EQ(is_yo_mated_takemake(&open), 0);  // the gold goes on to 31 as a knight
    PHASE q = mirrored(blocked);
    EXPECT_EQ(is_hi_mated_takemake(&q), 1);
    PHASE r = mirrored(open);
    EXPECT_EQ(is_hi_mated_takemake(&r), 0);
}

TEST_F(TakeMakeScan, GivesBackEverythingItBuilds) {
    PHASE p = position(with(knight_check, {{31, yo(PC_GI)}}));
    p.child_count = 3;
    is_yo_mated_takemake(&p);  // the pools have grown now
    NodeListCounts before = count_node_lists();
    EXPECT_EQ(is_yo_mated_takemake(&p), 1);
    EXPECT_EQ(p.child_count, 3);
    EXPECT_EQ(count_node_lists().free, before.free);
    PHASE q = mirrored(p);
    non_check_flag = 0xff;
    EXPECT_EQ(is_hi_mated_takemake(&q), 1);
    EXPECT_EQ(non_check_flag, 0xff);  // the caller's setting survives the scan
    non_check_flag = 0;
}

TEST_F(TakeMakeScan, StalemateScan) {
    PHASE boxed = position(boxed_king);
    EXPECT_EQ(is_yo_stalemated_takemake(&boxed), 1);
    PHASE free_piece = position(with(boxed_king, {{99, yo(PC_KI)}}));
    EXPECT_EQ(is_yo_stalemated_takemake(&free_piece), 0);
}

}  // namespace
