// The piece catalogue: one row per kind of piece the solver can describe.
// Rows 150-187 (chameleons, environment-file pieces, user pieces) are changed
// by the definitions; their alias lists are set up at start-up.
#include "problem/pieces.h"

namespace {

// A vector list under construction: up to 32 vectors, zero-terminated.
struct VL {
    // The extra 33rd slot holds the end mark, an all-zero vector. Keep lists to 32 entries: a
    // write past slot 33 stops the constexpr build, but a list of exactly 33 compiles and has no
    // end mark left. The longest list below has 24.
    VECTOR v[33];
    // Entries in use, without the end mark. It serves only the builders here: the catalogue rows
    // get the bare array v, so its readers must find the end by the zero vector.
    int count;
};

// Building block for lists that are not fully symmetric; the lists are sums of these and of sym.
constexpr VL vec(int dx, int dy) {
    // Value initialisation zeroes all 33 slots. Every builder starts from such a list and writes
    // only below count, so the entry after the last vector is already the end mark.
    VL r{};
    r.v[0] = {dx, dy, 0};
    r.count = 1;
    return r;
}

// Orders by dx, then dy; n takes no part. (-1,1) comes before (0,-1) because dx decides first.
constexpr bool vector_less(const VECTOR& a, const VECTOR& b) {
    return a.dx < b.dx || (a.dx == b.dx && a.dy < b.dy);
}

// Insertion sort over the first count entries only. Including the end mark would move (0,0) in
// among the vectors and cut the list short for a reader that stops there.
constexpr void sort_ascending(VL& l) {
    for (int i = 1; i < l.count; ++i)
        for (int j = i; j > 0 && vector_less(l.v[j], l.v[j - 1]); --j) {
            // The whole VECTOR is exchanged, so a count in n travels with its direction.
            VECTOR t = l.v[j];
            l.v[j] = l.v[j - 1];
            l.v[j - 1] = t;
        }
}

// The full symmetric set of the (a, b) leaper in ascending (dx, dy) order.
constexpr VL sym(int a, int b) {
    // Tries both orders of a and b with all four sign pairs, eight candidates in all, and keeps
    // the distinct ones: sym(1,2) gives 8 vectors, sym(0,1) and sym(1,1) give 4 each.
    VL r{};
    const int sx[2] = {-1, 1};
    for (int swap = 0; swap < 2; ++swap)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                // The second pass exchanges the roles of a and b. For sym(0,1) the first pass
                // yields (0,-1) and (0,1), the second (-1,0) and (1,0).
                int dx = (swap ? b : a) * sx[i], dy = (swap ? a : b) * sx[j];
                bool seen = false;
                // A zero component makes both signs equal, and a == b makes the second pass repeat
                // the first. Without this test sym(1,1) would hold each diagonal twice and a mover
                // would get the same move twice.
                for (int k = 0; k < r.count; ++k) seen = seen || (r.v[k].dx == dx && r.v[k].dy == dy);
                if (!seen) r.v[r.count++] = {dx, dy, 0};
            }
    // Candidates arrive in loop order: for sym(0,1) that is (0,-1), (0,1), (-1,0), (1,0). Sorting
    // turns it into (-1,0), (0,-1), (0,1), (1,0).
    sort_ascending(r);
    return r;
}

// Appends b behind a with no sorting and no test for duplicates, so the order written in an
// expression is the order of the list. The operands must be disjoint and together have at most 32
// vectors.
constexpr VL operator+(VL a, const VL& b) {
    for (int i = 0; i < b.count; ++i) a.v[a.count++] = b.v[i];
    return a;
}

// Gives every vector the same n, replacing what was there; vec and sym leave it 0. The end mark
// lies beyond count and stays all zero.
constexpr VL with_n(VL a, int n) {
    for (int i = 0; i < a.count; ++i) a.v[i].n = n;
    return a;
}

// Changes n for one direction and leaves the others alone. A direction that is not in the list
// changes nothing and raises no error, so a mistyped dx or dy goes unnoticed.
constexpr VL set_n(VL a, int dx, int dy, int n) {
    for (int i = 0; i < a.count; ++i)
        if (a.v[i].dx == dx && a.v[i].dy == dy) a.v[i].n = n;
    return a;
}

// The defender's list: the point reflection, in ascending order.
constexpr VL reflect(VL a) {
    // Turns the board by 180 degrees: (-1,-2) becomes (1,2), and n is kept. Left and right change
    // places together with front and back, so a left-handed piece stays left-handed for the
    // defender.
    for (int i = 0; i < a.count; ++i) a.v[i] = {-a.v[i].dx, -a.v[i].dy, a.v[i].n};
    // Negating an ascending list makes it descending, so it is sorted again. The twin is therefore
    // ascending even where the source list is not, and entry i of one list need not be the
    // reflection of entry i of the other.
    sort_ascending(a);
    return a;
}

// Compares contents without regard to order. SIDES depends on this: K8 and its sorted twin hold
// the same vectors in different orders and must count as equal.
constexpr bool same_set(const VL& a, const VL& b) {
    // With equal counts and no vector repeated within a list, finding every entry of a in b is
    // enough, and the reverse search is not needed. A list with duplicates would break that
    // reasoning.
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        // n must match too: a list whose directions are symmetric but whose counts are not still
        // needs its own defender twin.
        bool found = false;
        for (int j = 0; j < b.count; ++j)
            found = found || (a.v[i].dx == b.v[j].dx && a.v[i].dy == b.v[j].dy && a.v[i].n == b.v[j].n);
        if (!found) return false;
    }
    return true;
}

// A list and its defender twin; a list that is its own reflection serves both sides.
#define VLIST(name, expr)         \
    constexpr VL name = expr;     \
    constexpr VL name##_yo = reflect(name)
// Expands to two initialisers, the attacker's and the defender's pointer, and so fills hi_leaps
// and yo_leaps or hi_rides and yo_rides. For a symmetric list both point to the list as written,
// which keeps a deliberate order such as that of K8 for the defender as well.
#define SIDES(name) name.v, (same_set(name, name##_yo) ? name.v : name##_yo.v)
// Also fills two fields, both with a list that is nothing but the end mark. A walker over the
// vectors stops at once and needs no null test.
#define NO_LIST no_vectors, no_vectors
// Keeps an unused number occupied so that later rows hold their index. The name is null but the
// alias and vector lists are valid empty lists; code that prints or compares the name must test it
// first.
#define EMPTY_ROW {nullptr, empty_alias, NO_LIST, NO_LIST, 0, 0, -1, -1, 0}

// Lists are named after their contents: S01 is the symmetric set {0,1}, V0m1 the
// single vector (0,-1), _n2 a count for the whole list.

// The (1,2) circle in circular order, n = 8; shared by every row that uses it.
VLIST(K8, with_n(vec(-2, -1) + vec(-2, 1) + vec(-1, 2) + vec(1, 2) + vec(2, 1) + vec(2, -1) +
                     vec(1, -2) + vec(-1, -2),
                 8));
// One step straight ahead for the attacker, whose forward direction is negative dy; the twin is
// (0,1). Rows 1 and 137 use it as a leap, rows 2 and 116 as a ride: the field it is put in makes
// the difference.
VLIST(V0m1, vec(0, -1));
// The two forward jumps of 桂馬. The twin is (-1,2), (1,2).
VLIST(Vm1m2_V1m2, vec(-1, -2) + vec(1, -2));
// The sum is not sorted: (0,-1) stands last, after the four diagonals. The defender's twin is
// sorted and has (0,1) in the middle, so never pair the two lists by index.
VLIST(S11_V0m1, sym(1, 1) + vec(0, -1));
// The gold general's six steps, shared by row 5, the promoted rows 9 to 12, and rows 112 and 144.
// A change here alters all of them.
VLIST(S01_Vm1m1_V1m1, sym(0, 1) + vec(-1, -1) + vec(1, -1));
// Its own reflection, so both sides share one array. It serves as a leap list (rows 14 and 24) and
// as a ride list (rows 6 and 13).
VLIST(S11, sym(1, 1));
VLIST(S01, sym(0, 1));
// All eight neighbours, orthogonal ones first. As leaps it moves the king, as rides the queen;
// rows 50 to 53 and others pair the same directions with a different mk value, which alone tells
// these hoppers apart.
VLIST(S01_S11, sym(0, 1) + sym(1, 1));
VLIST(S02, sym(0, 2));
VLIST(S03, sym(0, 3));
VLIST(S13, sym(1, 3));
VLIST(S14, sym(1, 4));
// The first list with a component above 4. In the table the leaper rows that reach 5 or more (28
// and 32 to 35) also carry B_MK_LONG_LEAP, while those up to 4, such as S14 and S24, do not. Keep
// to this when adding a row.
VLIST(S16, sym(1, 6));
VLIST(S22, sym(2, 2));
VLIST(S23, sym(2, 3));
VLIST(S33, sym(3, 3));
// Both parts have length root 25: 0+25 and 9+16. That makes 4 + 8 = 12 vectors.
VLIST(S05_S34, sym(0, 5) + sym(3, 4));
VLIST(S26, sym(2, 6));
// 1+49 and 25+25 are both 50; sym(5,5) adds only the four diagonals, for 12 vectors.
VLIST(S17_S55, sym(1, 7) + sym(5, 5));
// 1+64 and 16+49 are both 65, giving 8 + 8 = 16 vectors.
VLIST(S18_S47, sym(1, 8) + sym(4, 7));
VLIST(S24, sym(2, 4));
// King steps and knight jumps in one leap list of 16 vectors, where the other knight compounds
// (rows 45, 46 and 48) keep the knight part in leaps and the rest in rides.
VLIST(S01_S11_S12, sym(0, 1) + sym(1, 1) + sym(1, 2));
// The same count on all four diagonals keeps the list symmetric. Row 73 uses it as a leap list
// under B_MK_STEP, row 140 as a ride list under B_MK_RIDE.
VLIST(S11_n2, with_n(sym(1, 1), 2));
// The vectors of S01, but going round the circle instead of ascending, and with n = 1. SIDES hands
// this array to both sides, so the order survives for the defender too; replacing it by
// with_n(sym(0, 1), 1) would lose it.
VLIST(Vm10_V01_V10_V0m1_n1, with_n(vec(-1, 0) + vec(0, 1) + vec(1, 0) + vec(0, -1), 1));
// The diagonal counterpart, also in circular order: (-1,-1), (-1,1), (1,1), (1,-1).
VLIST(Vm1m1_Vm11_V11_V1m1_n1, with_n(vec(-1, -1) + vec(-1, 1) + vec(1, 1) + vec(1, -1), 1));
// Every square of the 5 by 5 block round the piece except its own: 4 + 4 + 4 + 8 + 4 = 24 vectors,
// the longest list here.
VLIST(S01_S02_S11_S12_S22, sym(0, 1) + sym(0, 2) + sym(1, 1) + sym(1, 2) + sym(2, 2));
// King steps without (0,1), straight back. Its twin lacks (0,-1) instead.
VLIST(S11_Vm10_V0m1_V10, sym(1, 1) + vec(-1, 0) + vec(0, -1) + vec(1, 0));
VLIST(S02_S11, sym(0, 2) + sym(1, 1));
VLIST(S01_S22, sym(0, 1) + sym(2, 2));
// King steps without (0,-1), straight ahead. Row 94 uses it as leaps; row 105 rides along it, and
// the direction left out is the one covered by that row's leap list V0m2_V0m1.
VLIST(S11_Vm10_V01_V10, sym(1, 1) + vec(-1, 0) + vec(0, 1) + vec(1, 0));
VLIST(Vm1m1_V0m1_V01_V1m1, vec(-1, -1) + vec(0, -1) + vec(0, 1) + vec(1, -1));
VLIST(S11_V0m1_V01, sym(1, 1) + vec(0, -1) + vec(0, 1));
// Symmetric, as is Vm10_V10 below. Rows 99 and 100 hold the same two lists with leaps and rides
// exchanged, and rows 123 and 124 repeat them as promoted forms.
VLIST(V0m1_V01, vec(0, -1) + vec(0, 1));
VLIST(Vm10_V10, vec(-1, 0) + vec(1, 0));
VLIST(S11_Vm10_V10, sym(1, 1) + vec(-1, 0) + vec(1, 0));
// The first and second squares on the two forward diagonals, for the lion-like part of row 104.
// Its ride list S01_Vm11_V11 holds the other six directions, so no direction is in both lists.
VLIST(Vm2m2_Vm1m1_V1m1_V2m2, vec(-2, -2) + vec(-1, -1) + vec(1, -1) + vec(2, -2));
VLIST(S01_Vm11_V11, sym(0, 1) + vec(-1, 1) + vec(1, 1));
// First and second square straight ahead, the lion-like part of row 105.
VLIST(V0m2_V0m1, vec(0, -2) + vec(0, -1));
// As a set this is the reflection of Vm1m1_V0m1_V01_V1m1, so each list has the vectors of the
// other's twin. Both are still needed, because rows 108 and 109 give them to the same side.
VLIST(Vm11_V0m1_V01_V11, vec(-1, 1) + vec(0, -1) + vec(0, 1) + vec(1, 1));
VLIST(Vm11_V0m2_V11, vec(-1, 1) + vec(0, -2) + vec(1, 1));
// Lists V11 to V0m1_V11 belong to the two quails. Row 133 leaps to (1,1) and rides along (-1,1)
// and (0,-1); row 134 is its left-right mirror. The half turn in reflect cannot make one from the
// other, so each has its own lists.
VLIST(V11, vec(1, 1));
VLIST(Vm11_V0m1, vec(-1, 1) + vec(0, -1));
VLIST(Vm11, vec(-1, 1));
VLIST(V0m1_V11, vec(0, -1) + vec(1, 1));
// Leaps of row 136. With the five ride directions of the next list they make up all eight
// neighbours, none of them twice.
VLIST(Vm10_V0m1_V10, vec(-1, 0) + vec(0, -1) + vec(1, 0));
// Five directions of which only (-1,1) and (1,1) get n = 2; the others stay at 0. The reflection
// carries the counts along, so in the twin they sit on (-1,-1) and (1,-1).
VLIST(S11_V01_n2_at_m11_11, set_n(set_n(sym(1, 1) + vec(0, 1), -1, 1, 2), 1, 1, 2));
// Three jumps of length two; the twin is (-2,2), (0,-2), (2,2).
VLIST(Vm2m2_V02_V2m2, vec(-2, -2) + vec(0, 2) + vec(2, -2));
VLIST(S01_n2, with_n(sym(0, 1), 2));

// Alias lists end with a null pointer. The digits in a list's name are the row that uses it, and a
// gap such as 19 or 38 is an EMPTY_ROW, which uses this list.
constexpr const char* empty_alias[] = {nullptr};
// The board face comes first, then the ASCII code; further spellings follow.
constexpr const char* alias_1[] = {"歩", "FU", nullptr};
constexpr const char* alias_2[] = {"香", "KY", nullptr};
constexpr const char* alias_3[] = {"桂", "KE", nullptr};
constexpr const char* alias_4[] = {"銀", "GI", nullptr};
constexpr const char* alias_5[] = {"金", "KI", nullptr};
constexpr const char* alias_6[] = {"角", "KA", nullptr};
constexpr const char* alias_7[] = {"飛", "HI", nullptr};
// Both king characters and both codes belong to one row, so 王 and 玉 read as the same piece.
constexpr const char* alias_8[] = {"王", "OU", "玉", "GY", nullptr};
constexpr const char* alias_9[] = {"と", "TO", nullptr};
constexpr const char* alias_10[] = {"杏", "NY", nullptr};
constexpr const char* alias_11[] = {"圭", "NK", nullptr};
constexpr const char* alias_12[] = {"全", "NG", nullptr};
constexpr const char* alias_13[] = {"馬", "UM", nullptr};
constexpr const char* alias_14[] = {"龍", "RY", nullptr};
// The blanks matter: the second entry is two ASCII spaces and the third one full-width space, each
// as wide as a piece face.
constexpr const char* alias_15[] = {"・", "  ", "　", nullptr};
constexpr const char* alias_16[] = {"◆", "PD", "塔", "▲", nullptr};
constexpr const char* alias_17[] = {"●", "RK", "岩", "石", "IS", nullptr};
constexpr const char* alias_18[] = {"○", "PT", "穽", "穴", "AN", nullptr};
// The row of this piece has no vector list: a (0,0) vector is the end mark, so a null move cannot
// be written as a list entry.
constexpr const char* alias_20[] = {"零", "ZE", nullptr};
constexpr const char* alias_21[] = {"臣", "WA", nullptr};
constexpr const char* alias_22[] = {"戦", "DA", nullptr};
constexpr const char* alias_23[] = {"参", "TL", nullptr};
constexpr const char* alias_24[] = {"賢", "FE", nullptr};
constexpr const char* alias_25[] = {"騎", "KN", nullptr};
constexpr const char* alias_26[] = {"駱", "CM", nullptr};
constexpr const char* alias_27[] = {"き", "GR", nullptr};
constexpr const char* alias_28[] = {"紅", "FL", nullptr};
constexpr const char* alias_29[] = {"ぞ", "AL", nullptr};
constexpr const char* alias_30[] = {"縞", "ZB", nullptr};
constexpr const char* alias_31[] = {"桟", "TR", nullptr};
constexpr const char* alias_32[] = {"伍", "L5", "BU", nullptr};
constexpr const char* alias_33[] = {"栖", "R4", "RQ", nullptr};
constexpr const char* alias_34[] = {"梧", "R5", "RF", nullptr};
constexpr const char* alias_35[] = {"楼", "R6", "RV", nullptr};
constexpr const char* alias_36[] = {"夫", "MN", nullptr};
constexpr const char* alias_37[] = {"柑", "R2", "RT", nullptr};
constexpr const char* alias_40[] = {"Ｑ", "QU", nullptr};
constexpr const char* alias_41[] = {"夜", "NR", nullptr};
// Faces are not unique: 駱 also names row 26, and 包 stands for rows 70 to 72. The ASCII codes
// differ from row to row, so a new row needs a code of its own.
constexpr const char* alias_42[] = {"駱", "CR", nullptr};
constexpr const char* alias_43[] = {"縞", "ZR", nullptr};
constexpr const char* alias_44[] = {"薔", "RS", nullptr};
constexpr const char* alias_45[] = {"后", "EM", nullptr};
constexpr const char* alias_46[] = {"姫", "PR", nullptr};
constexpr const char* alias_47[] = {"瑪", "CE", nullptr};
constexpr const char* alias_48[] = {"媽", "AM", nullptr};
constexpr const char* alias_50[] = {"Ｇ", "GH", nullptr};
constexpr const char* alias_51[] = {"蝗", "LO", nullptr};
constexpr const char* alias_52[] = {"鬣", "LI", nullptr};
constexpr const char* alias_53[] = {"考", "RO", nullptr};
// Rows 54 and 55 share the face Ｅ; the code or the third alias tells them apart. Neither has
// vectors, so their moves depend on the mk value alone.
constexpr const char* alias_54[] = {"Ｅ", "NE", "均", nullptr};
constexpr const char* alias_55[] = {"Ｅ", "EH", "等", nullptr};
constexpr const char* alias_56[] = {"雀", "SP", nullptr};
constexpr const char* alias_57[] = {"鷲", "EA", nullptr};
constexpr const char* alias_58[] = {"薇", "RL", nullptr};
constexpr const char* alias_59[] = {"麋", "MS", nullptr};
constexpr const char* alias_60[] = {"鯆", "DL", nullptr};
constexpr const char* alias_61[] = {"汝", "SI", nullptr};
constexpr const char* alias_62[] = {"海", "TT", nullptr};
constexpr const char* alias_63[] = {"洋", "ND", nullptr};
constexpr const char* alias_64[] = {"公", "HA", nullptr};
constexpr const char* alias_70[] = {"包", "PA", "砲", "炮", nullptr};
constexpr const char* alias_71[] = {"包", "VA", nullptr};
constexpr const char* alias_72[] = {"包", "LE", nullptr};
constexpr const char* alias_73[] = {"相", "SH", nullptr};
constexpr const char* alias_74[] = {"マ", "MA", nullptr};
constexpr const char* alias_75[] = {"モ", "MO", nullptr};
constexpr const char* alias_80[] = {"響", "FR", nullptr};
constexpr const char* alias_81[] = {"谺", "OR", nullptr};
constexpr const char* alias_82[] = {"■", "IM", nullptr};
// Listed as a leaper with an empty list, which gives it no leap at all.
constexpr const char* alias_83[] = {"偶", "DU", nullptr};
// Rows 84 to 86 have no moves and differ only in one attribute bit each: B_PA_NO_DROP_MATE,
// B_PA_NO_TWO and B_PA_NO_THREE.
constexpr const char* alias_84[] = {"打", "BPM", nullptr};
constexpr const char* alias_85[] = {"仁", "BF2", nullptr};
constexpr const char* alias_86[] = {"杉", "BF3", nullptr};
constexpr const char* alias_90[] = {"獅", "CSS", "SS", nullptr};
constexpr const char* alias_91[] = {"酔", "CSZ", "象", "SZ", nullptr};
constexpr const char* alias_92[] = {"麒", "CKR", "KR", nullptr};
constexpr const char* alias_93[] = {"鳳", "CHO", "HO", nullptr};
constexpr const char* alias_94[] = {"虎", "CMK", "MK", nullptr};
constexpr const char* alias_95[] = {"銅", "CDO", "DO", nullptr};
constexpr const char* alias_96[] = {"豹", "CMH", "MH", nullptr};
constexpr const char* alias_97[] = {"仲", "CCN", "CN", nullptr};
constexpr const char* alias_98[] = {"奔", "CHN", "HN", nullptr};
constexpr const char* alias_99[] = {"竪", "CJG", "JG", nullptr};
constexpr const char* alias_100[] = {"横", "COG", "OG", nullptr};
constexpr const char* alias_101[] = {"反", "CHE", "HE", nullptr};
constexpr const char* alias_102[] = {"太", "PTS", "TS", nullptr};
constexpr const char* alias_103[] = {"鹿", "PHR", "HR", nullptr};
constexpr const char* alias_104[] = {"鷲", "PHJ", "HJ", nullptr};
constexpr const char* alias_105[] = {"鷹", "PTK", "TK", nullptr};
constexpr const char* alias_106[] = {"牛", "PHG", "HG", nullptr};
constexpr const char* alias_107[] = {"猪", "PHC", "HC", nullptr};
constexpr const char* alias_108[] = {"鯨", "PKG", "KG", nullptr};
constexpr const char* alias_109[] = {"駒", "PHK", "HK", nullptr};
// Rows 110 to 116 repeat faces of the standard pieces but promote differently: row 7 becomes row
// 14, row 110 becomes row 119, and the gold of row 112 promotes where row 5 does not.
constexpr const char* alias_110[] = {"飛", "CHI", nullptr};
constexpr const char* alias_111[] = {"角", "CKA", nullptr};
constexpr const char* alias_112[] = {"金", "CKI", nullptr};
constexpr const char* alias_113[] = {"銀", "CGI", nullptr};
constexpr const char* alias_114[] = {"龍", "CRY", nullptr};
constexpr const char* alias_115[] = {"馬", "CUM", nullptr};
constexpr const char* alias_116[] = {"香", "CKY", nullptr};
// Promoted forms need rows of their own even when the moves are the same. Row 125 shares its list
// with row 91, but 91 has promo_id 102 and 125 has -1, so the promoted piece has no further
// promotion.
constexpr const char* alias_117[] = {"師", "PSS", nullptr};
constexpr const char* alias_118[] = {"本", "PHO", nullptr};
constexpr const char* alias_119[] = {"リ", "PRY", nullptr};
constexpr const char* alias_120[] = {"マ", "PUM", nullptr};
constexpr const char* alias_121[] = {"ヒ", "PHI", nullptr};
constexpr const char* alias_122[] = {"ク", "PKA", nullptr};
constexpr const char* alias_123[] = {"立", "PJG", nullptr};
constexpr const char* alias_124[] = {"黄", "POG", nullptr};
constexpr const char* alias_125[] = {"豕", "PSZ", nullptr};
constexpr const char* alias_130[] = {"鵬", "THO", nullptr};
// Some three-letter codes begin with a shorter code: TTR with TT of row 62, TRU with TR of row 31.
// Matching by prefix must prefer the longer code or it stops one letter early.
constexpr const char* alias_131[] = {"鶴", "TTR", nullptr};
constexpr const char* alias_132[] = {"雉", "TKJ", nullptr};
constexpr const char* alias_133[] = {"享", "TLU", nullptr};
constexpr const char* alias_134[] = {"鳥", "TRU", nullptr};
constexpr const char* alias_135[] = {"鷹", "TTK", nullptr};
constexpr const char* alias_136[] = {"鵰", "TKT", nullptr};
constexpr const char* alias_137[] = {"燕", "TTB", nullptr};
constexpr const char* alias_138[] = {"鴈", "TKR", nullptr};
constexpr const char* alias_140[] = {"辰", "DHR", nullptr};
constexpr const char* alias_141[] = {"丑", "DMG", nullptr};
constexpr const char* alias_142[] = {"亥", "DSC", nullptr};
constexpr const char* alias_143[] = {"猫", "DMJ", nullptr};
// The common promoted form of rows 140 to 143, which all have promo_id 144.
constexpr const char* alias_144[] = {"成", "DNK", nullptr};
constexpr const char* alias_145[] = {"蛇", "DBJ", nullptr};

}  // namespace

// A list of just the end mark, the target of NO_LIST for both sides.
const VECTOR no_vectors[1] = {{0, 0, 0}};

// Rows are found by position: promo_id and origin_id are indexes into this table, and the numbers
// in the margin are not checked by the compiler. Never insert or remove a row; fill an EMPTY_ROW
// instead. promo_id is set exactly where attr has B_PA_PROMOTABLE, so change both together. The
// array is not const because the problem's definitions write into it, and the rows from 150 on
// that carry a name have a null alias until start-up sets it.
FP_INFO fp_info[FP_COUNT] = {
    /* 0 */ EMPTY_ROW,
    /* 1 */ {"歩兵", alias_1, SIDES(V0m1), NO_LIST, 0x49050000, B_MK_LEAP, 9, -1, 18},
    /* 2 */ {"香車", alias_2, NO_LIST, SIDES(V0m1), 0x49000000, B_MK_RIDE, 10, -1, 4},
    /* 3 */ {"桂馬", alias_3, SIDES(Vm1m2_V1m2), NO_LIST, 0x49000000, B_MK_LEAP, 11, -1, 4},
    /* 4 */ {"銀将", alias_4, SIDES(S11_V0m1), NO_LIST, 0x49000000, B_MK_LEAP, 12, -1, 4},
    /* 5 */ {"金将", alias_5, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 4},
    /* 6 */ {"角行", alias_6, NO_LIST, SIDES(S11), 0x49000000, B_MK_RIDE, 13, -1, 2},
    /* 7 */ {"飛車", alias_7, NO_LIST, SIDES(S01), 0x49000000, B_MK_RIDE, 14, -1, 2},
    /* 8 */ {"王将", alias_8, SIDES(S01_S11), NO_LIST, 0x60000000, B_MK_LEAP, -1, -1, 2},
    /* 9 */ {"と金", alias_9, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 10 */ {"成香", alias_10, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 11 */ {"成桂", alias_11, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 12 */ {"成銀", alias_12, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 13 */ {"龍馬", alias_13, SIDES(S01), SIDES(S11), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 14 */ {"龍王", alias_14, SIDES(S11), SIDES(S01), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 15 */ {"空", alias_15, NO_LIST, NO_LIST, 0x8800, 0, -1, -1, 81},
    /* 16 */ {"Pyramid（不動、不滅駒）", alias_16, NO_LIST, NO_LIST, 0x2800, 0, -1, -1, 81},
    /* 17 */ {"岩（着手、通過不可領域）", alias_17, NO_LIST, NO_LIST, 0x2800, 0, -1, -1, 81},
    /* 18 */ {"穽（着手不可、通過可能領域）", alias_18, NO_LIST, NO_LIST, 0x8800, 0, -1, -1, 81},
    /* 19 */ EMPTY_ROW,
    /* 20 */ {"Zero［(0,0)-Leaper］", alias_20, NO_LIST, NO_LIST, 0x41004000, B_MK_LEAP, -1, -1, 0},
    /* 21 */ {"Wazir［(0,1)-Leaper］", alias_21, SIDES(S01), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 22 */ {"Dabbaba［(0,2)-Leaper］", alias_22, SIDES(S02), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 23 */ {"Threeleaper［(0,3)-Leaper］", alias_23, SIDES(S03), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 24 */ {"Fers［(1,1)-Leaper］", alias_24, SIDES(S11), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 25 */ {"Knight［(1,2)-Leaper］", alias_25, SIDES(K8), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 26 */ {"Camel［(1,3)-Leaper］", alias_26, SIDES(S13), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 27 */ {"Giraffe［(1,4)-Leaper］", alias_27, SIDES(S14), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 28 */ {"Flamingo［(1,6)-Leaper］", alias_28, SIDES(S16), NO_LIST, 0x41000000, B_MK_LEAP | B_MK_LONG_LEAP, -1, -1, 0},
    /* 29 */ {"Alfil［(2,2)-Leaper］", alias_29, SIDES(S22), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 30 */ {"Zebra［(2,3)-Leaper］", alias_30, SIDES(S23), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 31 */ {"Tripper［(3,3)-Leaper］", alias_31, SIDES(S33), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 32 */ {"Five-leaper［(0,5)+(3,4)-Leaper］", alias_32, SIDES(S05_S34), NO_LIST, 0x41000000, B_MK_LEAP | B_MK_LONG_LEAP, -1, -1, 0},
    /* 33 */ {"Root-40-leaper［(2,6)-Leaper］", alias_33, SIDES(S26), NO_LIST, 0x41000000, B_MK_LEAP | B_MK_LONG_LEAP, -1, -1, 0},
    /* 34 */ {"Root-50-leaper［(1,7)+(5,5)-Leaper］", alias_34, SIDES(S17_S55), NO_LIST, 0x41000000, B_MK_LEAP | B_MK_LONG_LEAP, -1, -1, 0},
    /* 35 */ {"Root-65-leaper［(1,8)+(4,7)-Leaper］", alias_35, SIDES(S18_S47), NO_LIST, 0x41000000, B_MK_LEAP | B_MK_LONG_LEAP, -1, -1, 0},
    /* 36 */ {"Man［(0,1)+(1,1)-Leaper］", alias_36, SIDES(S01_S11), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 37 */ {"Root-20-leaper［(2,4)-Leaper］", alias_37, SIDES(S24), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 38 */ EMPTY_ROW,
    /* 39 */ EMPTY_ROW,
    /* 40 */ {"Queen", alias_40, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_RIDE, -1, -1, 0},
    /* 41 */ {"Nightrider［(1,2)-Rider］", alias_41, NO_LIST, SIDES(K8), 0x41000000, B_MK_RIDE, -1, -1, 0},
    /* 42 */ {"Camelrider［(1,3)-Rider］", alias_42, NO_LIST, SIDES(S13), 0x41000000, B_MK_RIDE, -1, -1, 0},
    /* 43 */ {"Zebrarider［(2,3)-Rider］", alias_43, NO_LIST, SIDES(S23), 0x41000000, B_MK_RIDE, -1, -1, 0},
    /* 44 */ {"Rose［(1,2)-CircleRider］", alias_44, NO_LIST, SIDES(K8), 0x41000000, B_MK_ROSE, -1, -1, 0},
    /* 45 */ {"Empress (Rook + Knight)", alias_45, SIDES(K8), SIDES(S01), 0x41000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 46 */ {"Princess (Bishop + Knight)", alias_46, SIDES(K8), SIDES(S11), 0x41000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 47 */ {"Centaur (Man + Knight)", alias_47, SIDES(S01_S11_S12), NO_LIST, 0x41000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 48 */ {"Amazon (Queen + Knight)", alias_48, SIDES(K8), SIDES(S01_S11), 0x41000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 49 */ EMPTY_ROW,
    /* 50 */ {"Grasshopper", alias_50, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_GRASSHOPPER, -1, -1, 0},
    /* 51 */ {"Locust", alias_51, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_LOCUST, -1, -1, 0},
    /* 52 */ {"Lion", alias_52, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_LIONHOP, -1, -1, 0},
    /* 53 */ {"Kangaroo", alias_53, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_KANGAROO, -1, -1, 0},
    /* 54 */ {"Non-stop Equihopper", alias_54, NO_LIST, NO_LIST, 0x41000000, B_MK_NONSTOP_EQUIHOP, -1, -1, 0},
    /* 55 */ {"Equihopper", alias_55, NO_LIST, NO_LIST, 0x41000000, B_MK_EQUIHOP, -1, -1, 0},
    /* 56 */ {"Sparrow", alias_56, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_SPARROW, -1, -1, 0},
    /* 57 */ {"Eagle", alias_57, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_EAGLE, -1, -1, 0},
    /* 58 */ {"RoseLion［(1,2)-CircleJumper］", alias_58, NO_LIST, SIDES(K8), 0x41000000, B_MK_ROSELION, -1, -1, 0},
    /* 59 */ {"Moose", alias_59, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_MOOSE, -1, -1, 0},
    /* 60 */ {"Dolphin", alias_60, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_DOLPHIN, -1, -1, 0},
    /* 61 */ {"Siren", alias_61, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_SIREN, -1, -1, 0},
    /* 62 */ {"Triton", alias_62, NO_LIST, SIDES(S01), 0x41000000, B_MK_SIREN, -1, -1, 0},
    /* 63 */ {"Nereid", alias_63, NO_LIST, SIDES(S11), 0x41000000, B_MK_SIREN, -1, -1, 0},
    /* 64 */ {"Hamster", alias_64, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_HAMSTER, -1, -1, 0},
    /* 65 */ EMPTY_ROW,
    /* 66 */ EMPTY_ROW,
    /* 67 */ EMPTY_ROW,
    /* 68 */ EMPTY_ROW,
    /* 69 */ EMPTY_ROW,
    /* 70 */ {"Pao（象棋の包）", alias_70, NO_LIST, SIDES(S01), 0x41000000, B_MK_PAO, -1, -1, 0},
    /* 71 */ {"Vao（角利きの包）", alias_71, NO_LIST, SIDES(S11), 0x41000000, B_MK_PAO, -1, -1, 0},
    /* 72 */ {"Leo（Ｑ利きの包）", alias_72, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_PAO, -1, -1, 0},
    /* 73 */ {"Shan（象棋の相）", alias_73, SIDES(S11_n2), NO_LIST, 0x41000000, B_MK_STEP, -1, -1, 0},
    /* 74 */ {"Mao（象棋の馬）", alias_74, SIDES(Vm10_V01_V10_V0m1_n1), NO_LIST, 0x41000000, B_MK_MAO, -1, -1, 0},
    /* 75 */ {"Moa（象棋の馬を45度回転）", alias_75, SIDES(Vm1m1_Vm11_V11_V1m1_n1), NO_LIST, 0x41000000, B_MK_MAO, -1, -1, 0},
    /* 76 */ EMPTY_ROW,
    /* 77 */ EMPTY_ROW,
    /* 78 */ EMPTY_ROW,
    /* 79 */ EMPTY_ROW,
    /* 80 */ {"Friend", alias_80, NO_LIST, NO_LIST, 0x41000200, 0, -1, -1, 0},
    /* 81 */ {"Orphan", alias_81, NO_LIST, NO_LIST, 0x41000400, 0, -1, -1, 0},
    /* 82 */ {"Imitator", alias_82, NO_LIST, NO_LIST, 0x40000080, 0, -1, -1, 0},
    /* 83 */ {"Dummy", alias_83, NO_LIST, NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 84 */ {"打詰禁止原型駒", alias_84, NO_LIST, NO_LIST, 0x41010000, 0, -1, -1, 0},
    /* 85 */ {"同筋２現禁止原型駒", alias_85, NO_LIST, NO_LIST, 0x41040000, 0, -1, -1, 0},
    /* 86 */ {"同筋３現禁止原型駒", alias_86, NO_LIST, NO_LIST, 0x41020000, 0, -1, -1, 0},
    /* 87 */ EMPTY_ROW,
    /* 88 */ EMPTY_ROW,
    /* 89 */ EMPTY_ROW,
    /* 90 */ {"獅子（中将棋）", alias_90, SIDES(S01_S02_S11_S12_S22), NO_LIST, 0x41000000, B_MK_LION, -1, -1, 0},
    /* 91 */ {"酔象（中将棋）", alias_91, SIDES(S11_Vm10_V0m1_V10), NO_LIST, 0x49000000, B_MK_LEAP, 102, -1, 0},
    /* 92 */ {"麒麟（中将棋）", alias_92, SIDES(S02_S11), NO_LIST, 0x49000000, B_MK_LEAP, 117, -1, 0},
    /* 93 */ {"鳳凰（中将棋）", alias_93, SIDES(S01_S22), NO_LIST, 0x49000000, B_MK_LEAP, 118, -1, 0},
    /* 94 */ {"盲虎（中将棋）", alias_94, SIDES(S11_Vm10_V01_V10), NO_LIST, 0x49000000, B_MK_LEAP, 103, -1, 0},
    /* 95 */ {"銅将（中将棋）", alias_95, SIDES(Vm1m1_V0m1_V01_V1m1), NO_LIST, 0x49000000, B_MK_LEAP, 124, -1, 0},
    /* 96 */ {"猛豹（中将棋）", alias_96, SIDES(S11_V0m1_V01), NO_LIST, 0x49000000, B_MK_LEAP, 122, -1, 0},
    /* 97 */ {"仲人（中将棋）", alias_97, SIDES(V0m1_V01), NO_LIST, 0x49000000, B_MK_LEAP, 125, -1, 0},
    /* 98 */ {"奔王（中将棋）", alias_98, NO_LIST, SIDES(S01_S11), 0x41000000, B_MK_RIDE, -1, -1, 0},
    /* 99 */ {"竪行（中将棋）", alias_99, SIDES(Vm10_V10), SIDES(V0m1_V01), 0x49000000, B_MK_LEAP | B_MK_RIDE, 106, -1, 0},
    /* 100 */ {"横行（中将棋）", alias_100, SIDES(V0m1_V01), SIDES(Vm10_V10), 0x49000000, B_MK_LEAP | B_MK_RIDE, 107, -1, 0},
    /* 101 */ {"反車（中将棋）", alias_101, NO_LIST, SIDES(V0m1_V01), 0x49000000, B_MK_RIDE, 108, -1, 0},
    /* 102 */ {"太子（中将棋、酔象の成駒）", alias_102, SIDES(S01_S11), NO_LIST, 0x63000000, B_MK_LEAP, -1, -1, 0},
    /* 103 */ {"飛鹿（中将棋、盲虎の成駒）", alias_103, SIDES(S11_Vm10_V10), SIDES(V0m1_V01), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 104 */ {"飛鷲（中将棋、龍王の成駒）", alias_104, SIDES(Vm2m2_Vm1m1_V1m1_V2m2), SIDES(S01_Vm11_V11), 0x43000000, B_MK_LION | B_MK_RIDE, -1, -1, 0},
    /* 105 */ {"角鷹（中将棋、龍馬の成駒）", alias_105, SIDES(V0m2_V0m1), SIDES(S11_Vm10_V01_V10), 0x43000000, B_MK_LION | B_MK_RIDE, -1, -1, 0},
    /* 106 */ {"飛牛（中将棋、竪行の成駒）", alias_106, NO_LIST, SIDES(S11_V0m1_V01), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 107 */ {"奔猪（中将棋、横行の成駒）", alias_107, NO_LIST, SIDES(S11_Vm10_V10), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 108 */ {"鯨鯢（中将棋、反車の成駒）", alias_108, NO_LIST, SIDES(Vm11_V0m1_V01_V11), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 109 */ {"白駒（中将棋、香車の成駒）", alias_109, NO_LIST, SIDES(Vm1m1_V0m1_V01_V1m1), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 110 */ {"飛車（中将棋）", alias_110, NO_LIST, SIDES(S01), 0x49000000, B_MK_RIDE, 119, -1, 0},
    /* 111 */ {"角行（中将棋）", alias_111, NO_LIST, SIDES(S11), 0x49000000, B_MK_RIDE, 120, -1, 0},
    /* 112 */ {"金将（中将棋）", alias_112, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x49000000, B_MK_LEAP, 121, -1, 0},
    /* 113 */ {"銀将（中将棋）", alias_113, SIDES(S11_V0m1), NO_LIST, 0x49000000, B_MK_LEAP, 123, -1, 0},
    /* 114 */ {"龍王（中将棋）", alias_114, SIDES(S11), SIDES(S01), 0x49000000, B_MK_LEAP | B_MK_RIDE, 104, -1, 0},
    /* 115 */ {"龍馬（中将棋）", alias_115, SIDES(S01), SIDES(S11), 0x49000000, B_MK_LEAP | B_MK_RIDE, 105, -1, 0},
    /* 116 */ {"香車（中将棋）", alias_116, NO_LIST, SIDES(V0m1), 0x49000000, B_MK_RIDE, 109, -1, 0},
    /* 117 */ {"獅子（中将棋、麒麟の成駒）", alias_117, SIDES(S01_S02_S11_S12_S22), NO_LIST, 0x43000000, B_MK_LION, -1, -1, 0},
    /* 118 */ {"奔王（中将棋、鳳凰の成駒）", alias_118, NO_LIST, SIDES(S01_S11), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 119 */ {"龍王（中将棋、飛車の成駒）", alias_119, SIDES(S11), SIDES(S01), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 120 */ {"龍馬（中将棋、角行の成駒）", alias_120, SIDES(S01), SIDES(S11), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 121 */ {"飛車（中将棋、金将の成駒）", alias_121, NO_LIST, SIDES(S01), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 122 */ {"角行（中将棋、猛豹の成駒）", alias_122, NO_LIST, SIDES(S11), 0x43000000, B_MK_RIDE, -1, -1, 0},
    /* 123 */ {"竪行（中将棋、銀将の成駒）", alias_123, SIDES(Vm10_V10), SIDES(V0m1_V01), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 124 */ {"横行（中将棋、銅将の成駒）", alias_124, SIDES(V0m1_V01), SIDES(Vm10_V10), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 125 */ {"酔象（中将棋、仲人の成駒）", alias_125, SIDES(S11_Vm10_V0m1_V10), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 126 */ EMPTY_ROW,
    /* 127 */ EMPTY_ROW,
    /* 128 */ EMPTY_ROW,
    /* 129 */ EMPTY_ROW,
    /* 130 */ {"鵬（禽将棋の王）", alias_130, SIDES(S01_S11), NO_LIST, 0x60000000, B_MK_LEAP, -1, -1, 0},
    /* 131 */ {"鶴（禽将棋）", alias_131, SIDES(S11_V0m1_V01), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 132 */ {"雉（禽将棋）", alias_132, SIDES(Vm11_V0m2_V11), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 133 */ {"享（禽将棋、左鶉）", alias_133, SIDES(V11), SIDES(Vm11_V0m1), 0x41001000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 134 */ {"鳥（禽将棋、右鶉）", alias_134, SIDES(Vm11), SIDES(V0m1_V11), 0x41001000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 135 */ {"鷹（禽将棋）", alias_135, SIDES(S11_Vm10_V0m1_V10), NO_LIST, 0x49000000, B_MK_LEAP, 136, -1, 0},
    /* 136 */ {"鵰（禽将棋、鷹の成駒）", alias_136, SIDES(Vm10_V0m1_V10), SIDES(S11_V01_n2_at_m11_11), 0x43000000, B_MK_LEAP | B_MK_RIDE, -1, -1, 0},
    /* 137 */ {"燕（禽将棋）", alias_137, SIDES(V0m1), NO_LIST, 0x49030000, B_MK_LEAP, 138, -1, 0},
    /* 138 */ {"鴈（禽将棋、燕の成駒）", alias_138, SIDES(Vm2m2_V02_V2m2), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 139 */ EMPTY_ROW,
    /* 140 */ {"飛龍（大将棋）", alias_140, NO_LIST, SIDES(S11_n2), 0x49000000, B_MK_RIDE, 144, -1, 0},
    /* 141 */ {"猛牛（大将棋）", alias_141, NO_LIST, SIDES(S01_n2), 0x49000000, B_MK_RIDE, 144, -1, 0},
    /* 142 */ {"嗔猪（大将棋）", alias_142, SIDES(S01), NO_LIST, 0x49000000, B_MK_LEAP, 144, -1, 0},
    /* 143 */ {"猫刃（大将棋）", alias_143, SIDES(S11), NO_LIST, 0x49000000, B_MK_LEAP, 144, -1, 0},
    /* 144 */ {"金将（大将棋の成金）", alias_144, SIDES(S01_Vm1m1_V1m1), NO_LIST, 0x43000000, B_MK_LEAP, -1, -1, 0},
    /* 145 */ {"蟠蛇（摩訶大大将棋）", alias_145, SIDES(Vm11_V0m1_V01_V11), NO_LIST, 0x41000000, B_MK_LEAP, -1, -1, 0},
    /* 146 */ EMPTY_ROW,
    /* 147 */ EMPTY_ROW,
    /* 148 */ EMPTY_ROW,
    /* 149 */ EMPTY_ROW,
    /* 150 */ {"カメレオン持駒/代表", nullptr, NO_LIST, NO_LIST, 0x41000100, 0, -1, 150, 0},
    /* 151 */ {"カメレオン盤駒１", nullptr, NO_LIST, NO_LIST, 0x41000100, 0, -1, 151, 0},
    /* 152 */ {"カメレオン盤駒２", nullptr, NO_LIST, NO_LIST, 0x41000100, 0, -1, 152, 0},
    /* 153 */ {"カメレオン盤駒３", nullptr, NO_LIST, NO_LIST, 0x41000100, 0, -1, 153, 0},
    /* 154 */ {"カメレオン盤駒４", nullptr, NO_LIST, NO_LIST, 0x41000100, 0, -1, 154, 0},
    /* 155 */ EMPTY_ROW,
    /* 156 */ EMPTY_ROW,
    /* 157 */ EMPTY_ROW,
    /* 158 */ EMPTY_ROW,
    /* 159 */ EMPTY_ROW,
    /* 160 */ {"外部定義フェアリー駒１", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 161 */ {"外部定義フェアリー駒２", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 162 */ {"外部定義フェアリー駒３", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 163 */ {"外部定義フェアリー駒４", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 164 */ {"外部定義フェアリー駒５", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 165 */ {"外部定義フェアリー駒６", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 166 */ {"外部定義フェアリー駒７", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 167 */ {"外部定義フェアリー駒８", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 168 */ {"外部定義フェアリー駒９", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 169 */ EMPTY_ROW,
    /* 170 */ {"フェアリー駒１", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 171 */ {"フェアリー駒２", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 172 */ {"フェアリー駒３", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 173 */ {"フェアリー駒４", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 174 */ {"フェアリー駒５", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 175 */ {"フェアリー駒６", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 176 */ {"フェアリー駒７", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 177 */ {"フェアリー駒８", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 178 */ {"フェアリー駒９", nullptr, NO_LIST, NO_LIST, 0x41000000, 0, -1, -1, 0},
    /* 179 */ {"フェアリー成駒１", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 180 */ {"フェアリー成駒２", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 181 */ {"フェアリー成駒３", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 182 */ {"フェアリー成駒４", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 183 */ {"フェアリー成駒５", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 184 */ {"フェアリー成駒６", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 185 */ {"フェアリー成駒７", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 186 */ {"フェアリー成駒８", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},
    /* 187 */ {"フェアリー成駒９", nullptr, NO_LIST, NO_LIST, 0x43000000, 0, -1, -1, 0},

};
