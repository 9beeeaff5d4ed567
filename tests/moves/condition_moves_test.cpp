// Move-generation drivers by condition: the children each driver builds.
#include "core/pools.h"
#include "moves/attacker_moves.h"
#include "moves/borrow_fixture.h"
#include "moves/defender_moves.h"
#include "moves/make_move.h"
#include "moves/placement.h"

namespace {

// Stand-ins for the per-kind generators and the drop generators: leap
// targets, and ride squares up to the first piece, that are empty or enemy,
// handed to the side's move adder; every held code to the drop adder.
template <Side S>
NodeMoveOp move_adder() {
    return S == Side::Hi ? dispatch.op_add_hi_move : dispatch.op_add_yo_move;
}
template <Side S>
bool enemy_or_empty(const PHASE* p, int t) {
    return p->board[t] == 0 || (p->board[t] & SideTraits<S>::enemy_bit);
}
template <Side S>
int leap_generator(NODE* n, PHASE* p, MOVE* mv) {
    for (const uint8_t* t = side_leap_tbl[SideTraits<S>::index][mv->eff_pc][mv->from]; *t != 0xff; ++t)
        if (*t != mv->from && enemy_or_empty<S>(p, *t)) {
            mv->to = *t;
            move_adder<S>()(n, p, mv);
        }
    return 0;
}
template <Side S>
int ride_generator(NODE* n, PHASE* p, MOVE* mv) {
    for (uint8_t** r = side_ride_tbl[SideTraits<S>::index][mv->eff_pc][mv->from]; *r; ++r)
        for (const uint8_t* t = *r; *t != 0xff; ++t) {
            if (!enemy_or_empty<S>(p, *t)) break;
            mv->to = *t;
            move_adder<S>()(n, p, mv);
            if (p->board[*t]) break;
        }
    return 0;
}
template <Side S>
void drop_generator(NODE* n, PHASE* p, MOVE* mv) {
    for (const uint8_t* c = hand_pcs; *c != 0xff; ++c)
        if (SideTraits<S>::hand(p)[*c] > 0) {
            mv->pc = mv->eff_pc = *c;
            (S == Side::Hi ? dispatch.op_add_hi_drop : dispatch.op_add_yo_drop)(n, p, mv);
        }
}

int no_analysis(PHASE*) { return 0; }

class Drivers : public BorrowModel {
protected:
    PlyLists lists;
    NODE* root = nullptr;
    PHASE* rp = nullptr;

    void SetUp() override {
        BorrowModel::SetUp();
        reset_pools();
        memory_limit = 0x7fffffff;
        saved_non_check = non_check_flag;
        non_check_flag = 0xff;  // every child is kept, checking or not
        bind_generators();
        DispatchTable& d = dispatch;
        d.op_make_hi_move = make_hi_move, d.op_make_yo_move = make_yo_move;
        d.op_apply_hi_move = apply_hi_move, d.op_apply_yo_move = apply_yo_move;
        d.op_is_mover_kept = is_mover_kept_always;
        d.op_analyze_position = no_analysis;
        d.op_gen_hi_drops = drop_generator<Side::Hi>, d.op_gen_yo_drops = drop_generator<Side::Yo>;
        d.op_add_hi_move = add_hi_move, d.op_add_yo_move = add_yo_move;
        d.op_add_hi_drop = add_hi_drop, d.op_add_yo_drop = add_yo_drop;
    }
    void TearDown() override {
        non_check_flag = saved_non_check;
        fcond_flags = 0;
        reset_pools();
        BorrowModel::TearDown();
    }

    static void bind_generators() {
        for (const uint8_t* c = info_pcs; *c != 0xff; ++c) {
            PIECE_INFO* pi = piece_info[*c];
            if (!pi) continue;
            pi->gen_hi_moves_leaper = leap_generator<Side::Hi>, pi->gen_hi_moves_rider = ride_generator<Side::Hi>;
            pi->gen_yo_moves_leaper = leap_generator<Side::Yo>, pi->gen_yo_moves_rider = ride_generator<Side::Yo>;
        }
    }

    // The root node and its position (ply 0) holding the pieces.
    void root_at(const std::vector<std::pair<int, uint8_t>>& pieces) {
        root = alloc_node();
        rp = phase_at(root->phase);
        PHASE p = at({});
        for (auto [s, b] : pieces) p.board[sq(s)] = p.eff_board[sq(s)] = b;
        memset(p.hi_hand, 0, sizeof p.hi_hand);
        memset(p.yo_hand, 0, sizeof p.yo_hand);
        p.move = empty_move;
        p.depth = 0;
        p.next = 0;
        *rp = p;
    }

    // The children from the head: "pc(eff):from-to" with "/via" and marks
    // + promote, s exchange, o other side, = same square.
    std::vector<std::string> children() const {
        std::vector<std::string> v;
        for (NODE* c = node_at(root->next); c; c = node_at(c->sibling)) {
            const MOVE& m = phase_at(c->phase)->move;
            std::string t = std::to_string(m.pc) + "(" + std::to_string(m.eff_pc) + "):" +
                            std::to_string(printed_sq(m.from)) + "-" + std::to_string(printed_sq(m.to));
            if (m.via != NOP) t += "/" + std::to_string(printed_sq(m.via));
            if (m.flag & MV_PROMOTE) t += "+";
            if (m.flag & MV_SWAP) t += "s";
            if (m.flag & MV_OTHER_SIDE) t += "o";
            if (m.flag & MV_SAME) t += "=";
            v.push_back(t);
        }
        return v;
    }
    std::vector<std::string> sorted_children() const {
        std::vector<std::string> v = children();
        std::sort(v.begin(), v.end());
        return v;
    }
    int linked() const {
        int n = 0;
        for (NODE* c = node_at(root->next); c; c = node_at(c->sibling)) ++n;
        return n;
    }

    uint8_t saved_non_check = 0;
};

using Texts = std::vector<std::string>;

// Messigny: exchanges with every like piece of the other side, before the
// piece's own moves; the make step decides which exchanges stand.
TEST_F(Drivers, MessignyExchanges) {
    dispatch.op_apply_hi_move = apply_hi_move_messigny;
    dispatch.op_apply_yo_move = apply_yo_move_messigny;
    fcond_flags = FC_MESSIGNY;
    root_at({{19, hi(PC_KI)}, {11, hi(PC_KI)}, {91, yo(PC_KI)}, {99, yo(PC_GI)}});
    gen_hi_moves_messigny(root, rp);
    Texts v = children();
    // The gold on 11 comes first: its exchange with the defender's gold (not
    // with the gold on 19), then its two moves; the first child made is the
    // last in the list.
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(Texts(v.end() - 3, v.end()), (Texts{"5(5):11-21", "5(5):11-12", "5(5):11-91s"}));
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const std::string& t) { return t.back() == 's'; }), 2);
    EXPECT_EQ(rp->child_count, v.size());

    // The defender's exchanges of its silver find no partner.
    reset_pools();
    root_at({{91, yo(PC_KI)}, {11, hi(PC_KI)}, {99, yo(PC_GI)}});
    gen_yo_moves_messigny(root, rp);
    Texts y = children();
    EXPECT_EQ(std::count(y.begin(), y.end(), "5(5):91-11s"), 1);
    EXPECT_EQ(std::count_if(y.begin(), y.end(), [](const std::string& t) { return t.back() == 's'; }), 1);
}

// All-in-Shogi: a side moves and drops the other side's pieces too; every
// child of an attacker node leaves the defender to move, and the reverse.
TEST_F(Drivers, AllInShogi) {
    struct Case {
        Side side;
        NodeMoveOp hi_move, yo_move, hi_drop, yo_drop;
        size_t own_moves, other_moves;
        bool yo_to_move;
    } cases[] = {
        {Side::Hi, add_hi_move, add_yo_move_by_hi, add_hi_drop, add_yo_drop_by_hi, 6, 5 + 79, true},
        {Side::Yo, add_hi_move_by_yo, add_yo_move, add_hi_drop_by_yo, add_yo_drop, 5, 6 + 79, false},
    };
    fcond_flags = FC_ALL_IN_SHOGI;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side == Side::Hi ? "attacker" : "defender");
        reset_pools();
        root_at({{55, hi(PC_KI)}, {51, yo(PC_KI)}});
        // The side to move holds nothing; the other side holds a gold.
        (c.side == Side::Hi ? rp->yo_hand : rp->hi_hand)[PC_KI] = 1;
        rp->phase_flags = c.side == Side::Hi ? 0 : PF_YO_TO_MOVE;
        if (c.side == Side::Hi) gen_hi_moves_allin(root, rp);
        else gen_yo_moves_allin(root, rp);
        EXPECT_EQ(dispatch.op_add_hi_move, c.hi_move);
        EXPECT_EQ(dispatch.op_add_yo_move, c.yo_move);
        EXPECT_EQ(dispatch.op_add_yo_checking_move, c.yo_move);
        EXPECT_EQ(dispatch.op_add_hi_drop, c.hi_drop);
        EXPECT_EQ(dispatch.op_add_yo_drop, c.yo_drop);
        Texts v = children();
        size_t other = std::count_if(v.begin(), v.end(), [](const std::string& t) { return t.back() == 'o'; });
        EXPECT_EQ(other, c.other_moves);
        EXPECT_EQ(v.size() - other, c.own_moves);
        EXPECT_EQ(rp->child_count, v.size());
        for (NODE* n = node_at(root->next); n; n = node_at(n->sibling))
            EXPECT_EQ((phase_at(n->phase)->phase_flags & PF_YO_TO_MOVE) != 0, c.yo_to_move);
    }
}

// Orphans and Friends move with their borrowed codes, once per destination;
// other pieces with their board code, whatever the power board says.
TEST_F(Drivers, OrphanMoves) {
    use_fairies("F1=OR", "F2=FR");
    bind_generators();
    lists.install(1, 1);
    root_at({{55, hi(PC_F1)}, {19, hi(PC_KI)}, {91, hi(PC_F2)}});
    rp->eff_board[sq(19)] = PC_HI;
    ATTACK_ENTRY& e = hi_orphan[0][0];
    e = ATTACK_ENTRY{static_cast<uint8_t>(sq(55)), 2, {PC_KI, PC_HI, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    hi_orphan[0][1].pos = NOP;
    hi_friend[0][0].pos = NOP;  // the Friend borrows nothing: no moves
    gen_hi_moves_orphan(root, rp);
    Texts v = sorted_children();
    Texts want = {"5(5):19-18", "5(5):19-28", "5(5):19-29"};
    for (int s : {44, 64}) want.push_back("8(5):55-" + std::to_string(s));
    for (int s : {45, 54, 56, 65, 53, 52, 51, 57, 58, 59, 35, 25, 15, 75, 85, 95})
        want.push_back("8(7):55-" + std::to_string(s));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(v, want);
    EXPECT_EQ(rp->child_count, v.size());
}

// An Orphan without an entry, or with an empty list, does not move.
TEST_F(Drivers, OrphanWithoutPowers) {
    use_fairies("F1=OR");
    bind_generators();
    lists.install(2, 0);
    root_at({{55, hi(PC_F1)}, {11, hi(PC_F1)}});
    hi_orphan[0][0] = ATTACK_ENTRY{static_cast<uint8_t>(sq(11)), 1, {PC_HI, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    hi_orphan[0][1].pos = NOP;
    gen_hi_moves_orphan(root, rp);
    for (const std::string& t : children()) EXPECT_EQ(t.substr(0, 8), "8(7):11-");
    EXPECT_EQ(linked(), 16);
    reset_pools();
    root_at({{55, hi(PC_F1)}});
    hi_orphan[0][0].pos = NOP;
    gen_hi_moves_orphan(root, rp);
    EXPECT_EQ(linked(), 0);
}

// 天竺: a royal moves with the powers of its checkers, once per destination,
// or with its own power when nothing checks it.
TEST_F(Drivers, TenjikuRoyalMoves) {
    scond_flags = SC_TENJIKU;
    lists.install(0, 0);
    struct Case {
        const char* what;
        std::vector<int> powers;
        size_t royal_moves;
    } cases[] = {
        {"two powers reaching common squares", {PC_KI, PC_HI}, 18},
        {"not in check", {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_pools();
        root_at({{55, yo(PC_OU)}, {19, yo(PC_KI)}});
        rp->eff_board[sq(19)] = PC_HI;
        memset(lists.powers[1], 0xff, TENJIKU_POWERS);
        for (size_t i = 0; i < c.powers.size(); ++i) lists.powers[1][i] = static_cast<uint8_t>(c.powers[i]);
        gen_yo_moves_tenjiku(root, rp);
        Texts v = children();
        size_t royal = std::count_if(v.begin(), v.end(), [](const std::string& t) { return t.rfind("17(", 0) == 0; });
        EXPECT_EQ(royal, c.royal_moves);
        EXPECT_EQ(v.size() - royal, 2u);  // the gold on 19 as a gold
        Texts dests;
        for (const std::string& t : v)
            if (t.rfind("17(", 0) == 0) dests.push_back(t.substr(t.find('-')));
        std::sort(dests.begin(), dests.end());
        EXPECT_EQ(std::unique(dests.begin(), dests.end()), dests.end());
        EXPECT_EQ(rp->child_count, v.size());
    }
}

// Take&Make: a capture is completed by a move of the capturing piece with the
// captured piece's powers in the captured side's direction.
TEST_F(Drivers, TakeMakeTwoLegs) {
    struct Case {
        const char* what;
        Side side;
        std::vector<std::pair<int, uint8_t>> pieces;
        Texts want;  // sorted
    } cases[] = {
        {"the captured gold moves forward for its own side; a capturing second leg is dropped", Side::Hi,
         {{59, hi(PC_HI)}, {55, yo(PC_KI)}, {54, yo(PC_FU)}},
         {"7(7):59-58", "7(7):59-57", "7(7):59-56", "7(7):59-49", "7(7):59-39", "7(7):59-29", "7(7):59-19",
          "7(7):59-69", "7(7):59-79", "7(7):59-89", "7(7):59-99", "7(5):59-45/55", "7(5):59-46/55",
          "7(5):59-56/55", "7(5):59-65/55", "7(5):59-66/55"}},
        {"a capture without a quiet second leg yields nothing", Side::Hi, {{58, hi(PC_KI)}, {59, yo(PC_FU)}},
         {"5(5):58-47", "5(5):58-48", "5(5):58-57", "5(5):58-67", "5(5):58-68"}},
        {"the defender's capture uses the attacker's direction", Side::Yo, {{51, yo(PC_HI)}, {55, hi(PC_KI)}},
         {"7(7):51-52", "7(7):51-53", "7(7):51-54", "7(7):51-41", "7(7):51-31", "7(7):51-21", "7(7):51-11",
          "7(7):51-61", "7(7):51-71", "7(7):51-81", "7(7):51-91", "7(5):51-44/55", "7(5):51-45/55",
          "7(5):51-54/55", "7(5):51-56/55", "7(5):51-64/55", "7(5):51-65/55"}},
    };
    fcond_flags = FC_TAKE_MAKE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_pools();
        root_at(c.pieces);
        if (c.side == Side::Hi) gen_hi_moves_takemake(root, rp);
        else gen_yo_moves_takemake(root, rp);
        Texts want = c.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sorted_children(), want);
        EXPECT_EQ(rp->child_count, linked());
        for (NODE* n = node_at(root->next); n; n = node_at(n->sibling)) {
            const PHASE* cp = phase_at(n->phase);
            EXPECT_EQ(cp->depth, 1);
            EXPECT_EQ(n->depth, 1);
            EXPECT_EQ(cp->move.cap, NO_PIECE);
            EXPECT_TRUE(moves_equal(n->move, cp->move) || cp->move.via == NOP);
        }
    }
}

// The two-leg move carries both captures and the first leg's flags; a
// capture offered twice, and a promotion made on either leg, give one child.
TEST_F(Drivers, TakeMakeFlagsAndDuplicates) {
    fcond_flags = FC_TAKE_MAKE;
    root_at({{59, hi(PC_HI)}, {53, yo(PC_KI)}});
    rp->move.to = static_cast<uint8_t>(sq(53));  // the last move ended on 53
    PIECE(PC_HI).gen_hi_moves_leaper = ride_generator<Side::Hi>;  // every rook move offered twice
    gen_hi_moves_takemake(root, rp);
    Texts two;
    for (NODE* n = node_at(root->next); n; n = node_at(n->sibling)) {
        const MOVE& m = phase_at(n->phase)->move;
        if (m.via == NOP) continue;
        EXPECT_EQ(m.via_cap, PC_KI);
        EXPECT_TRUE(m.flag & MV_SAME);
        two.push_back(std::to_string(printed_sq(m.to)) + ((m.flag & MV_PROMOTE) ? "+" : ""));
    }
    std::sort(two.begin(), two.end());
    EXPECT_EQ(two, (Texts{"43", "43+", "44", "44+", "52", "52+", "54", "54+", "63", "63+", "64", "64+"}));
    EXPECT_EQ(rp->child_count, linked());
}

}  // namespace
