// Mate and stalemate scans: positions in, mated / stalemated / not out, for the
// defender and (on the mirrored positions) for the attacker.
#include "moves/scan_fixture.h"

#include <algorithm>
#include <tuple>

#include "core/pools.h"

namespace {

struct ScanCase {
    const char* name;
    Pieces pieces;
    Hand yo_hand;
    uint32_t scond;
    int expected;  // 1 mated / stalemated, 0 a legal move exists
};
PRINTS_BY_NAME(ScanCase)

// A scan of the position of a case, under the case's conditions.
class CaseScan : public ScanModel, public ::testing::WithParamInterface<ScanCase> {
protected:
    PHASE case_position() {
        const ScanCase& c = GetParam();
        scond_flags = c.scond;
        rebind();
        return position(c.pieces, c.yo_hand);
    }
};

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

class MateScan : public CaseScan {};

TEST_P(MateScan, DefenderAndAttacker) {
    const ScanCase& c = GetParam();
    PHASE p = case_position();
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

class StalemateScan : public CaseScan {};

TEST_P(StalemateScan, DefenderAndAttacker) {
    const ScanCase& c = GetParam();
    PHASE p = case_position();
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
    rebind();
    PHASE p = position(with(rook_file_check, {{99, yo(PC_OU)}}));
    EXPECT_EQ(is_yo_mated_messigny(&p), 0);
    EXPECT_EQ(is_yo_mated_allin(&p), 0);
    EXPECT_EQ(is_yo_mated_tenjiku(&p), 0);
}

// ---- Messigny ----

TEST_F(ScanModel, MessignyExchangeIsALegalMove) {
    fcond_flags = FC_MESSIGNY;
    rebind();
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
    rebind();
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
    rebind();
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
    rebind();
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
    // The table stays the plain one: only the scan's use of the entries is
    // under test, not the Orphan analysis.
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
        rebind();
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

// The generators the set-up binds keep a child's move in its position only; the
// node's own move is whatever its last use left there.
class TakeMakeScanBound : public ScanModel {
protected:
    void SetUp() override {
        ScanModel::SetUp();
        reset_pools();
        memory_limit = 0x7fffffff;
        fcond_flags = FC_TAKE_MAKE;
        rebind();
        std::vector<NODE*> used;
        for (int i = 0; i < 64; ++i) {
            NODE* n = alloc_node();
            n->move = empty_move;  // reads as a move that captured nothing
            used.push_back(n);
        }
        for (NODE* n : used) {
            free_phase(phase_at(n->phase));
            n->phase = 0;
            free_node(n);
        }
    }
    void TearDown() override {
        reset_pools();
        ScanModel::TearDown();
    }
};

TEST_F(TakeMakeScanBound, CapturesAreReadFromTheChildPositions) {
    PHASE blocked = position(with(knight_check, {{31, yo(PC_GI)}}));
    EXPECT_EQ(is_yo_mated_takemake(&blocked), 1);
    PHASE open = position(knight_check);
    EXPECT_EQ(is_yo_mated_takemake(&open), 0);
    PHASE q = mirrored(blocked);
    EXPECT_EQ(is_hi_mated_takemake(&q), 1);
}

TEST_F(TakeMakeScan, StalemateScan) {
    PHASE boxed = position(boxed_king);
    EXPECT_EQ(is_yo_stalemated_takemake(&boxed), 1);
    PHASE free_piece = position(with(boxed_king, {{99, yo(PC_KI)}}));
    EXPECT_EQ(is_yo_stalemated_takemake(&free_piece), 0);
}

}  // namespace

// ---- per-kind try generators and drop feeders ----

namespace {

// A sink that records what it is offered and accepts nothing (or one square).
struct Offer {
    int to, via;
    uint16_t flag;
    int pc;
    bool operator<(const Offer& o) const { return std::tie(to, via, flag, pc) < std::tie(o.to, o.via, o.flag, o.pc); }
    bool operator==(const Offer& o) const { return to == o.to && via == o.via && flag == o.flag && pc == o.pc; }
};
[[maybe_unused]] void PrintTo(const Offer& o, std::ostream* os) {
    *os << o.to;
    if (o.via) *os << "@" << o.via;
    if (o.flag) *os << "/" << o.flag;
    *os << ":" << o.pc;
}
std::vector<Offer> offers;
int accepted_square = -1;

int recording_sink(PHASE*, MOVE* mv) {
    offers.push_back({square_number(mv->to), mv->via == NOP ? 0 : square_number(mv->via), mv->flag, mv->pc});
    return mv->to == accepted_square ? 0 : 1;
}

std::vector<Offer> sorted_offers() {
    std::vector<Offer> v = offers;
    std::sort(v.begin(), v.end());
    return v;
}

struct KindCase {
    const char* name;
    const char* definition;  // /E item binding F1, or nullptr for the standard piece below
    int pc;
    Pieces pieces;  // the mover stands on 55
    std::vector<Offer> expected;  // pc 0: the mover's code
};
PRINTS_BY_NAME(KindCase)

Offer to(int square, int via = 0) { return {square, via, 0, 0}; }

constexpr uint8_t PIT = PC_PT, ROCK = PC_RK, PYRAMID = PC_PD;

// Rocks round 55 but for the file toward rank 1: no hurdle, no screen.
const Pieces open_file_only = {{44, ROCK}, {45, ROCK}, {46, ROCK}, {56, ROCK}, {64, ROCK}, {65, ROCK}, {66, ROCK}};

const KindCase kind_cases[] = {
    {"ride crosses a pit, stops at rock and pyramid", nullptr, PC_HI,
     {{53, PIT}, {52, yo(PC_FU)}, {57, ROCK}, {45, PYRAMID}, {65, hi(PC_KI)}},
     {to(54), to(52), to(56)}},
    {"grasshopper over pieces and pyramids, not rocks", "F1=GH", PC_F1,
     {{53, yo(PC_FU)}, {57, hi(PC_FU)}, {45, ROCK}, {65, PYRAMID}, {44, PIT}, {33, yo(PC_GI)}},
     {to(52), to(58), to(75), to(22)}},
    {"locust takes on the way onto an empty square", "F1=LO", PC_F1,
     {{53, yo(PC_FU)}, {57, yo(PC_FU)}, {58, hi(PC_KI)}, {65, PIT}, {75, yo(PC_FU)}},
     {to(52, 53), to(85, 75)}},
    {"pao screens with pieces, a rock ends its ray", "F1=PA", PC_F1,
     {{53, yo(PC_FU)}, {51, yo(PC_GI)}, {56, ROCK}, {58, PIT}, {59, yo(PC_FU)}, {45, hi(PC_KI)}, {25, hi(PC_FU)}},
     {to(54), to(51), to(65), to(75), to(85), to(95)}},
    {"kangaroo lands behind the second hurdle", "F1=RO", PC_F1, with(open_file_only, {{54, yo(PC_FU)}, {52, hi(PC_FU)}}),
     {to(51)}},
    {"dolphin hops once and twice", "F1=DL", PC_F1, with(open_file_only, {{54, yo(PC_FU)}, {52, hi(PC_FU)}}),
     {to(53), to(51)}},
    {"siren rides and takes on the way", "F1=SI", PC_F1, with(open_file_only, {{53, yo(PC_FU)}}),
     {to(54), to(52, 53)}},
    {"lionhop beyond its hurdle", "F1=LI", PC_F1, with(open_file_only, {{54, hi(PC_KI)}, {52, PIT}, {51, yo(PC_FU)}}),
     {to(53), to(51)}},
    {"step needs a free path", "F1=SH", PC_F1, {{44, yo(PC_FU)}, {46, PIT}, {73, yo(PC_FU)}, {77, hi(PC_FU)}},
     {to(37), to(73)}},
    {"mao legs", "F1=MA", PC_F1, {{56, yo(PC_FU)}, {45, PIT}, {74, hi(PC_KI)}}, {to(43), to(63), to(34), to(36), to(76)}},
    {"equihopper over its middle square", "F1=EH", PC_F1,
     {{53, yo(PC_FU)}, {52, hi(PC_FU)}, {56, hi(PC_FU)}, {63, yo(PC_FU)}}, {to(57), to(71)}},
    {"eagle turns at its hurdle", "F1=EA", PC_F1,
     with(open_file_only, {{53, yo(PC_FU)}, {63, hi(PC_KI)}}), {to(43)}},
    {"winged eagle: capture and return or go on, the null move by its empty 64", "F1=HJ", PC_F1,
     {{44, yo(PC_FU)}, {54, hi(PC_FU)}, {56, hi(PC_FU)}, {45, hi(PC_FU)}, {65, hi(PC_FU)}, {66, hi(PC_FU)},
      {46, hi(PC_FU)}},
     {to(44), to(33), to(64), to(73), to(33, 44), to(55, 44), to(55)}},
};

class KindTries : public ScanModel, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override {
        ScanModel::SetUp();
        build_fairy_texts();
        console_notice_count = 0;
        offers.clear();
        accepted_square = -1;
        dispatch.op_try_hi_move = &recording_sink;
        dispatch.op_try_yo_move = &recording_sink;
    }
    static int define(const char* item) { return define_fairy_piece(item, item, item[1] - '0'); }
};

TEST_P(KindTries, Offers) {
    const KindCase& c = GetParam();
    if (c.definition) {
        ASSERT_EQ(define(c.definition), 0);
    }
    bind_piece_roles();
    Pieces pieces = c.pieces;
    pieces.push_back({55, hi(c.pc)});
    PHASE p = position(pieces);
    const PIECE_INFO& info = PIECE(c.pc);
    EXPECT_EQ(info.try_hi_moves_leaper(&p, sq(55), c.pc), 1);
    EXPECT_EQ(info.try_hi_moves_rider(&p, sq(55), c.pc), 1);
    std::vector<Offer> expected = c.expected;
    for (Offer& o : expected) o.pc = c.pc;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_offers(), expected);
    // The defender's piece on the mirrored board is offered the mirrored moves.
    offers.clear();
    PHASE q = mirrored(p);
    EXPECT_EQ(info.try_yo_moves_leaper(&q, sq(55), c.pc) & info.try_yo_moves_rider(&q, sq(55), c.pc), 1);
    for (Offer& o : expected) {
        o.to = square_number(80 - sq(o.to));
        if (o.via) o.via = square_number(80 - sq(o.via));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_offers(), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTries, ::testing::ValuesIn(kind_cases), CaseName());

TEST_F(KindTries, StopsAtTheFirstAcceptedMove) {
    PHASE p = position({{55, hi(PC_HI)}});
    accepted_square = sq(53);
    EXPECT_EQ(try_hi_moves_ride(&p, sq(55), PC_HI), 0);
    EXPECT_EQ(offers.back().to, 53);
    for (const Offer& o : offers) EXPECT_NE(o.to, 52);
}

TEST_F(KindTries, LionCapturesTwice) {
    ASSERT_EQ(define("F1=CSS"), 0);
    bind_piece_roles();
    PHASE p = position({{55, hi(PC_F1)}, {54, yo(PC_FU)}, {53, yo(PC_GI)}});
    EXPECT_EQ(try_hi_moves_lion(&p, sq(55), PC_F1), 1);
    std::vector<Offer> second;
    int single = 0;
    for (const Offer& o : offers) {
        if (o.via) {
            second.push_back({o.to, o.via, 0, 0});
        } else {
            ++single;
        }
    }
    EXPECT_EQ(single, 24 + 1);  // every square within two steps, and the null move
    std::sort(second.begin(), second.end());
    std::vector<Offer> expected = {to(43, 54), to(44, 54), to(45, 54), to(53, 54),
                                   to(55, 54), to(63, 54), to(64, 54), to(65, 54)};
    EXPECT_EQ(second, expected);
}

// An exchange with the own side's like piece (77) would only pass the turn.
TEST_F(KindTries, ExchangesOnlyWithTheOtherSidesLikePiece) {
    PHASE p = position({{55, hi(PC_KI)}, {33, yo(PC_KI)}, {77, hi(PC_KI)}, {44, yo(PC_NK)}});
    MOVE mv = empty_move;
    mv.pc = mv.eff_pc = PC_KI;
    mv.from = static_cast<uint8_t>(sq(55));
    EXPECT_EQ(try_hi_exchanges(&p, &mv), 1);
    std::vector<Offer> expected = {{33, 0, MV_SWAP, PC_KI}};
    EXPECT_EQ(sorted_offers(), expected);
}

TEST_F(KindTries, InterpositionOnlyBetweenRookAndKing) {
    struct {
        Pieces pieces;
        std::vector<int> squares;
    } cases[] = {
        {{{51, yo(PC_OU)}, {54, hi(PC_HI)}}, {52, 53}},
        {{{51, yo(PC_OU)}, {63, hi(PC_KE)}}, {}},
        {{{51, yo(PC_OU)}, {54, hi(PC_HI)}, {63, hi(PC_KE)}}, {}},
    };
    for (auto& c : cases) {
        offers.clear();
        PHASE p = position(c.pieces, {{PC_KI, 1}, {PC_GI, 1}});
        MOVE mv = empty_move;
        for (int s = 0; s < BOARD_SIZE; ++s) {
            if (p.board[s]) continue;
            mv.from = NOP;
            mv.to = static_cast<uint8_t>(s);
            try_yo_interpose_drops(&p, &mv);
        }
        std::vector<int> got;
        for (const Offer& o : offers)
            if (got.empty() || got.back() != o.to) got.push_back(o.to);
        EXPECT_EQ(got, c.squares);
        EXPECT_EQ(offers.size(), 2 * c.squares.size());  // gold and silver on each
    }
}

// A marked square (a drop there paralyses the checker or takes its borrowed
// power away) answers a line check and a leap check alike.
TEST_F(KindTries, TransformInterpositionAlsoOnMarkedSquares) {
    for (const Pieces& pieces : {Pieces{{51, yo(PC_OU)}, {54, hi(PC_HI)}}, Pieces{{51, yo(PC_OU)}, {63, hi(PC_KE)}}}) {
        offers.clear();
        PHASE p = position(pieces, {{PC_KI, 1}});
        SCOPED_TRACE(static_cast<int>(p.chk));
        p.sq_flags[sq(77)] |= SQ_HI_MARK;
        MOVE mv = empty_move;
        mv.from = NOP;
        mv.to = static_cast<uint8_t>(sq(77));
        EXPECT_EQ(try_yo_interpose_drops(&p, &mv), 1);
        EXPECT_TRUE(offers.empty());
        EXPECT_EQ(try_yo_interpose_drops_transform(&p, &mv), 1);
        EXPECT_EQ(offers.size(), 1u);
    }
}

TEST_F(KindTries, ChameleonInHandIsOfferedAsEachMember) {
    int saved_count = chameleon_member_count;
    CHAMELEON_MEMBER saved[4];
    std::memcpy(saved, chameleon_members, sizeof saved);
    chameleon_pc = PC_KI;
    chameleon_member_count = 2;
    chameleon_members[0].code = PC_CX1;
    chameleon_members[1].code = PC_CX2;
    PHASE p = position({{51, yo(PC_OU)}}, {}, {{PC_KI, 1}});
    MOVE mv = empty_move;
    mv.from = NOP;
    mv.to = static_cast<uint8_t>(sq(55));
    EXPECT_EQ(try_hi_drops(&p, &mv), 1);
    std::vector<Offer> expected = {{55, 0, 0, PC_CX1}, {55, 0, 0, PC_CX2}};
    EXPECT_EQ(offers, expected);
    chameleon_member_count = saved_count;
    std::memcpy(chameleon_members, saved, sizeof saved);
}

TEST_F(KindTries, PawnDropGoesThroughTheDropMateTest) {
    // Under the plain rules the pawn is judged by the drop-mate test, not the sink.
    PHASE p = position({{51, yo(PC_OU)}}, {}, {{PC_FU, 1}, {PC_KI, 1}});
    MOVE mv = empty_move;
    mv.from = NOP;
    mv.to = static_cast<uint8_t>(sq(55));
    EXPECT_EQ(try_hi_drops(&p, &mv), 0);  // the pawn drop is legal
    EXPECT_TRUE(offers.empty());
    scond_flags = SC_DROP_MATE;
    EXPECT_EQ(try_hi_drops_dropmate(&p, &mv), 0);
}

}  // namespace
