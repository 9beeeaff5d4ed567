// Orphan/Friend and 天竺: who borrows what, to a fixed point, and the checks
// given with borrowed powers.
#include "moves/borrowed_powers.h"

#include <cstring>
#include <initializer_list>

#include "moves/attack_walk.h"

ATTACK_ENTRY** hi_orphan = nullptr;
ATTACK_ENTRY** yo_orphan = nullptr;
ATTACK_ENTRY** hi_friend = nullptr;
ATTACK_ENTRY** yo_friend = nullptr;
uint8_t (*hi_tenjiku_powers)[10] = nullptr;
uint8_t (*yo_tenjiku_powers)[10] = nullptr;

int orphan_stage = 0;

namespace {

constexpr uint8_t END = 0xff;

inline bool is_royal(int pc) { return PIECE(pc).attr & B_PA_ROYAL; }
inline bool is_neutral(uint8_t b) { return (b & BB_NEUTRAL) == BB_NEUTRAL; }

// The lists of the ply of php.
template <Side S>
inline ATTACK_ENTRY* orphans_of(const PHASE* php) {
    return (S == Side::Hi ? hi_orphan : yo_orphan)[php->depth];
}
template <Side S>
inline ATTACK_ENTRY* friends_of(const PHASE* php) {
    return (S == Side::Hi ? hi_friend : yo_friend)[php->depth];
}

ATTACK_ENTRY* find_entry(ATTACK_ENTRY* e, int sq) {
    for (; e->pos != NOP; ++e)
        if (e->pos == sq) return e;
    return nullptr;
}

// k joins the entry unless it is there already; an eleventh code is dropped.
void add_code(ATTACK_ENTRY* e, int k) {
    if (!e) return;
    for (int i = 0; i < MAX_ATTACK_PC; ++i) {
        if (e->pcs[i] == k) return;
        if (e->pcs[i] == END) {
            e->pcs[i] = static_cast<uint8_t>(k);
            ++e->n_pcs;
            return;
        }
    }
}

// The codes of a and b, in table_pcs order, into out (the first ten kept).
void union_codes(const ATTACK_ENTRY* a, const ATTACK_ENTRY* b, ATTACK_ENTRY* out) {
    bool in[PC_COUNT] = {};
    for (const ATTACK_ENTRY* e : {a, b})
        for (int i = 0; i < MAX_ATTACK_PC && e->pcs[i] != END; ++i) in[e->pcs[i] & BB_PC] = true;
    int n = 0;
    for (const uint8_t* c = table_pcs; *c != END && n < MAX_ATTACK_PC; ++c)
        if (in[*c]) out->pcs[n++] = *c;
    std::memset(out->pcs + n, END, MAX_ATTACK_PC - n);
    out->n_pcs = static_cast<int8_t>(n);
}

// into's codes become the union of from's and its own.
void merge_into(const ATTACK_ENTRY* from, ATTACK_ENTRY* into) {
    if (from && into) union_codes(from, into, into);
}

// Both entries become the union of the two.
void unite(ATTACK_ENTRY* a, ATTACK_ENTRY* b) {
    if (!a || !b) return;
    union_codes(a, b, a);
    std::memcpy(b->pcs, a->pcs, MAX_ATTACK_PC);
    b->n_pcs = a->n_pcs;
}

// Stage 1 for both role kinds: the observed Orphan or Friend on t gets k.
template <Side S>
inline void lend(const PHASE* php, int t, uint8_t b, int k) {
    using T = SideTraits<S>;
    int code = b & BB_PC;
    if ((b & T::enemy_bit) && code == orphan_pc) {
        add_code(find_entry(orphans_of<T::other>(php), t), k);
        if (is_neutral(b)) add_code(find_entry(orphans_of<S>(php), t), k);
    }
    if ((b & T::own_bit) && code == friend_pc) add_code(find_entry(friends_of<S>(php), t), k);
}

// The analyze variant: the piece on s, moving with kind k, observes t.
template <Side S, bool Line>
struct OrphanAnalyzeSink {
    using T = SideTraits<S>;
    PHASE* php;
    int s, k;

    bool hit(int t, const uint8_t* line, int n, uint8_t, int, int) {
        uint8_t b = php->board[t];
        int code = b & BB_PC;
        if (b & T::enemy_bit) {
            switch (orphan_stage) {
                case 1:
                    if (is_royal(code)) php->chk |= T::enemy_checked_bit | (Line ? CHK_LINE : CHK_LEAP);
                    break;
                case 2:
                    if (code == orphan_pc)
                        unite(find_entry(orphans_of<S>(php), s), find_entry(orphans_of<T::other>(php), t));
                    break;
                case 3:
                    if (code == orphan_pc)
                        merge_into(find_entry(friends_of<S>(php), s), find_entry(orphans_of<T::other>(php), t));
                    break;
                case 4:
                    if (is_royal(code)) php->chk |= T::enemy_checked_bit | CHK_LEAP;
                    if (Line)
                        for (int i = 0; i < n; ++i) php->sq_flags[line[i]] |= T::check_line_bit;
                    break;
            }
        }
        if ((b & T::own_bit) && code == friend_pc) {
            if (orphan_stage == 2) merge_into(find_entry(orphans_of<S>(php), s), find_entry(friends_of<S>(php), t));
            else if (orphan_stage == 3) merge_into(find_entry(friends_of<S>(php), s), find_entry(friends_of<S>(php), t));
        }
        if (orphan_stage == 1) lend<S>(php, t, b, k);
        return false;
    }
};

// The gives-check variant: stops at the first enemy royal observed.
template <Side S>
struct OrphanCheckSink {
    using T = SideTraits<S>;
    PHASE* php;
    int k;
    int result = 0;

    bool hit(int t, const uint8_t*, int, uint8_t, int, int) {
        uint8_t b = php->board[t];
        if ((b & T::enemy_bit) && is_royal(b & BB_PC)) {
            result = (php->chk & T::checked_bit) ? -1 : 1;
            php->chk |= T::enemy_checked_bit;
            return true;
        }
        if (orphan_stage == 1) lend<S>(php, t, b, k);
        return false;
    }
};

template <Side S, class Walk, bool Line>
inline int analyze_orphan_with(PHASE* php, int sq, int kind) {
    OrphanAnalyzeSink<S, Line> sink{php, sq, kind};
    Walk::template run<S>(php, sq, kind, sink);
    return 0;
}

template <Side S, class Walk>
inline int test_orphan_with(PHASE* php, int sq, int kind) {
    if (orphan_stage != 1 && orphan_stage != 4) return 0;
    OrphanCheckSink<S> sink{php, kind};
    Walk::template run<S>(php, sq, kind, sink);
    return sink.result;
}

}  // namespace

template <Side S> int analyze_leap_orphan(PHASE* php, int sq, int kind) { return analyze_orphan_with<S, LeapWalk, false>(php, sq, kind); }
template <Side S> int analyze_ride_orphan(PHASE* php, int sq, int kind) { return analyze_orphan_with<S, RideWalk, true>(php, sq, kind); }
template <Side S> int test_check_leap_orphan(PHASE* php, int sq, int kind) { return test_orphan_with<S, LeapWalk>(php, sq, kind); }
template <Side S> int test_check_ride_orphan(PHASE* php, int sq, int kind) { return test_orphan_with<S, RideWalk>(php, sq, kind); }

ZORP_BOTH_SIDES(analyze_leap_orphan)
ZORP_BOTH_SIDES(analyze_ride_orphan)
ZORP_BOTH_SIDES(test_check_leap_orphan)
ZORP_BOTH_SIDES(test_check_ride_orphan)

namespace {

// The roles of code k for the piece on s: the analyze roles (Analysis) or the
// gives-check roles, whose rider is skipped once the leaper found a check.
// -1 when a gives-check role found both royals in check.
template <Side S, bool Analysis>
inline int run_roles(PHASE* php, int s, int k) {
    const PIECE_INFO& pi = PIECE(k);
    if constexpr (Analysis) {
        if constexpr (S == Side::Hi) pi.analyze_hi_leaper(php, s, k), pi.analyze_hi_rider(php, s, k);
        else pi.analyze_yo_leaper(php, s, k), pi.analyze_yo_rider(php, s, k);
        return 0;
    } else {
        int r = S == Side::Hi ? pi.test_hi_check_leaper(php, s, k) : pi.test_yo_check_leaper(php, s, k);
        if (r != 0) return r < 0 ? -1 : 0;
        r = S == Side::Hi ? pi.test_hi_check_rider(php, s, k) : pi.test_yo_check_rider(php, s, k);
        return r < 0 ? -1 : 0;
    }
}

// ---- Orphan/Friend ----

struct Counts {
    int ho = 0, yo = 0, hf = 0, yf = 0;  // Orphans and Friends of each side on the board
};

void reset_entries(ATTACK_ENTRY* e, int n) {
    for (int i = 0; i < n; ++i) {
        e[i].pos = NOP;
        e[i].n_pcs = 0;
        std::memset(e[i].pcs, END, MAX_ATTACK_PC);
    }
}

void reset_lists(int d) {
    if (orphan_pc != END) {
        int n = attack_list_size(orphan_pc);
        reset_entries(hi_orphan[d], n);
        reset_entries(yo_orphan[d], n);
    }
    if (friend_pc != END) {
        int n = attack_list_size(friend_pc);
        reset_entries(hi_friend[d], n);
        reset_entries(yo_friend[d], n);
    }
}

// The next entry of the list goes to the piece on s; the end entry is never given.
inline void give_entry(ATTACK_ENTRY* list, int& count, int size, int s) {
    if (count < size - 1) list[count++].pos = static_cast<uint8_t>(s);
}

// Entries for every Orphan and Friend; the analysis also strips the power
// board, records the royal squares and counts the attacker's pieces.
template <bool Analysis>
Counts give_entries(PHASE* php) {
    Counts n;
    const int d = php->depth;
    if constexpr (Analysis) hi_piece_count = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL)) continue;
        int code = b & BB_PC;
        if constexpr (Analysis) {
            php->eff_board[s] = static_cast<uint8_t>(code);
            if (is_royal(code)) {
                if (b & BB_HI) php->hi_ou_pos = static_cast<uint8_t>(s);
                if (b & BB_YO) php->yo_ou_pos = static_cast<uint8_t>(s);
            } else if (b & BB_HI) {
                ++hi_piece_count;
            }
        }
        if (code == orphan_pc) {
            int size = attack_list_size(orphan_pc);
            if (b & BB_HI) give_entry(hi_orphan[d], n.ho, size, s);
            if (b & BB_YO) give_entry(yo_orphan[d], n.yo, size, s);
        } else if (code == friend_pc) {
            int size = attack_list_size(friend_pc);
            if (b & BB_HI) give_entry(hi_friend[d], n.hf, size, s);
            if (b & BB_YO) give_entry(yo_friend[d], n.yf, size, s);
        }
    }
    return n;
}

// Stage 1: every other piece lends its own code. -1 when a check test ended it.
template <bool Analysis>
int lend_all(PHASE* php) {
    orphan_stage = 1;
    const bool to_move_only = Analysis && child_analysis_flag != 0xff;
    const bool yo_to_move = php->phase_flags & PF_YO_TO_MOVE;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL)) continue;
        int code = b & BB_PC;
        if (code == orphan_pc || code == friend_pc) continue;
        bool hi = b & BB_HI, yo = b & BB_YO;
        if (hi && yo && to_move_only) (yo_to_move ? hi : yo) = false;
        if (hi && run_roles<Side::Hi, Analysis>(php, s, code) < 0) return -1;
        if (yo && run_roles<Side::Yo, Analysis>(php, s, code) < 0) return -1;
    }
    return 0;
}

// Each entry of the list runs the roles of each code it holds. -1 as above.
template <Side S, bool Analysis>
int run_entries(PHASE* php, ATTACK_ENTRY* list) {
    for (ATTACK_ENTRY* e = list; e->pos != NOP; ++e) {
        uint8_t codes[MAX_ATTACK_PC];
        std::memcpy(codes, e->pcs, MAX_ATTACK_PC);  // the roles may rewrite the entry
        for (int i = 0; i < MAX_ATTACK_PC && codes[i] != END; ++i)
            if (run_roles<S, Analysis>(php, e->pos, codes[i]) < 0) return -1;
    }
    return 0;
}

int code_sum(const ATTACK_ENTRY* e) {
    int sum = 0;
    for (; e->pos != NOP; ++e) sum += e->n_pcs;
    return sum;
}

// Orphans and Friends pass on what they borrowed until nothing changes: an
// Orphan to an enemy Orphan and to a Friend of its side (stage 2), a Friend
// to an enemy Orphan and to another Friend of its side (stage 3). Any two of
// them on the board can pass powers on.
void pass_on(PHASE* php, const Counts& n) {
    const bool orphans = n.ho + n.yo > 0;
    const bool friends = n.hf + n.yf > 0;
    if (n.ho + n.yo + n.hf + n.yf < 2) return;
    const int d = php->depth;
    auto sums = [&](int* out) {
        out[0] = orphans ? code_sum(hi_orphan[d]) : 0;
        out[1] = orphans ? code_sum(yo_orphan[d]) : 0;
        out[2] = friends ? code_sum(hi_friend[d]) : 0;
        out[3] = friends ? code_sum(yo_friend[d]) : 0;
    };
    int before[4], after[4];
    sums(after);
    do {
        std::memcpy(before, after, sizeof before);
        if (orphans) {
            orphan_stage = 2;
            run_entries<Side::Hi, true>(php, hi_orphan[d]);
            run_entries<Side::Yo, true>(php, yo_orphan[d]);
        }
        if (friends) {
            orphan_stage = 3;
            run_entries<Side::Hi, true>(php, hi_friend[d]);
            run_entries<Side::Yo, true>(php, yo_friend[d]);
        }
        sums(after);
    } while (std::memcmp(before, after, sizeof before) != 0);
}

// Stage 4: the checks given with borrowed powers. -1 as above.
template <bool Analysis>
int borrowed_checks(PHASE* php, const Counts& n) {
    const int d = php->depth;
    if (n.ho > 0 || n.yo > 0) {
        orphan_stage = 4;
        if (run_entries<Side::Hi, Analysis>(php, hi_orphan[d]) < 0) return -1;
        if (run_entries<Side::Yo, Analysis>(php, yo_orphan[d]) < 0) return -1;
    }
    if (n.hf > 0 || n.yf > 0) {
        orphan_stage = 4;
        if (run_entries<Side::Hi, Analysis>(php, hi_friend[d]) < 0) return -1;
        if (run_entries<Side::Yo, Analysis>(php, yo_friend[d]) < 0) return -1;
    }
    return 0;
}

template <bool Analysis>
void orphan_scheme(PHASE* php) {
    reset_lists(php->depth);
    Counts n = give_entries<Analysis>(php);
    if (lend_all<Analysis>(php) < 0) return;
    pass_on(php, n);
    borrowed_checks<Analysis>(php, n);
}

// ---- 天竺 ----

void clear_powers(uint8_t* list) {
    for (int i = 0; i < TENJIKU_POWERS && list[i] != END; ++i) list[i] = END;
}

// Appends pc (unless Unique finds it there); an eleventh code is dropped.
template <bool Unique>
void append_power(uint8_t* list, int pc) {
    for (int i = 0; i < TENJIKU_POWERS; ++i) {
        if (list[i] == END) {
            list[i] = static_cast<uint8_t>(pc);
            return;
        }
        if (Unique && list[i] == pc) return;
    }
}

// The roles of the royal on s once per borrowed code, or with its own code
// when it borrows none. -1 as above.
template <Side S, bool Analysis>
int run_royal(PHASE* php, int s, int own, const uint8_t* powers) {
    if (powers[0] == END) return run_roles<S, Analysis>(php, s, own);
    for (int i = 0; i < TENJIKU_POWERS && powers[i] != END; ++i)
        if (run_roles<S, Analysis>(php, s, powers[i]) < 0) return -1;
    return 0;
}

template <bool Analysis>
void tenjiku_scheme(PHASE* php) {
    uint8_t* hi_powers = hi_tenjiku_powers[php->depth];  // checkers of the attacker's royal
    uint8_t* yo_powers = yo_tenjiku_powers[php->depth];  // checkers of the defender's royal
    clear_powers(hi_powers);
    clear_powers(yo_powers);
    if constexpr (Analysis) hi_piece_count = 0;
    int hi_royal = NOP, yo_royal = NOP, hi_royal_pc = 0, yo_royal_pc = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        uint8_t b = php->board[s];
        if (!(b & BB_NEUTRAL) || is_neutral(b)) continue;
        int code = b & BB_PC;
        if constexpr (Analysis) php->eff_board[s] = static_cast<uint8_t>(code);
        if (is_royal(code)) {
            if (b & BB_HI) {
                hi_royal = s, hi_royal_pc = code;
                if constexpr (Analysis) php->hi_ou_pos = static_cast<uint8_t>(s);
            } else {
                yo_royal = s, yo_royal_pc = code;
                if constexpr (Analysis) php->yo_ou_pos = static_cast<uint8_t>(s);
            }
            continue;
        }
        uint8_t saved = php->chk;
        int r;
        if (b & BB_YO) {
            php->chk &= static_cast<uint8_t>(~CHK_HI_CHECKED);
            r = run_roles<Side::Yo, Analysis>(php, s, code);
            if (r == 0 && (php->chk & CHK_HI_CHECKED)) append_power<true>(hi_powers, code);
        } else {
            if constexpr (Analysis) ++hi_piece_count;
            php->chk &= static_cast<uint8_t>(~CHK_YO_CHECKED);
            r = run_roles<Side::Hi, Analysis>(php, s, code);
            if (r == 0 && (php->chk & CHK_YO_CHECKED)) append_power<true>(yo_powers, code);
        }
        php->chk |= saved;
        if (r < 0) return;
    }
    if (hi_royal != NOP) {
        uint8_t saved = php->chk;
        php->chk &= static_cast<uint8_t>(~CHK_YO_CHECKED);
        int r = run_royal<Side::Hi, Analysis>(php, hi_royal, hi_royal_pc, hi_powers);
        if (r == 0 && (php->chk & CHK_YO_CHECKED)) append_power<false>(yo_powers, hi_royal_pc);
        php->chk |= saved;
        if (r < 0) return;
    }
    if (yo_royal != NOP) {
        uint8_t saved = php->chk;
        php->chk &= static_cast<uint8_t>(~CHK_HI_CHECKED);
        int r = run_royal<Side::Yo, Analysis>(php, yo_royal, yo_royal_pc, yo_powers);
        if (r == 0 && (php->chk & CHK_HI_CHECKED) && hi_royal != NOP)
            run_roles<Side::Hi, Analysis>(php, hi_royal, hi_royal_pc);
        php->chk |= saved;
    }
}

}  // namespace

int analyze_position_orphan(PHASE* php) {
    ++analysis_count;
    orphan_scheme<true>(php);
    return 0;
}

int test_checks_orphan(PHASE* php) {
    ++check_test_count;
    orphan_scheme<false>(php);
    return 0;
}

int analyze_position_tenjiku(PHASE* php) {
    ++analysis_count;
    tenjiku_scheme<true>(php);
    return 0;
}

int test_checks_tenjiku(PHASE* php) {
    ++check_test_count;
    tenjiku_scheme<false>(php);
    return 0;
}
