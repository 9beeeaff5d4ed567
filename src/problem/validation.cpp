// Problem validation: checks that the problem read into work_phase is one the
// solver supports and trims the options to the stipulation; and the piece
// counts, placement checks and side-to-move rules the searches reuse.
#include "problem/validation.h"

#include <algorithm>
#include <cstdio>

#include "problem/input_errors.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"
#include "problem/reader.h"

// The _count pair covers board pieces only. The _total pair adds hand royals under SC_MULTI_KING,
// and count_promoted_royals can raise it further, so a total may exceed its count. The counting
// functions overwrite these globals, so a caller must use the values before the next count.
int16_t hi_royal_count = 0, yo_royal_count = 0;
int16_t hi_royal_total = 0, yo_royal_total = 0;
int16_t hi_pc_count[HAND_SIZE], yo_pc_count[HAND_SIZE], all_pc_count[HAND_SIZE];
uint32_t imitator_pretest = 0;

// FC_CHECK_BY_MOVE is masked out because check_special_pieces sets that flag itself whenever an
// Imitator is in use; without the mask the pre-test could never be enabled.
bool imitator_pretest_rules() {
    return !(stip_flags & STIP_SERIES) && !(fcond_flags & ~FC_CHECK_BY_MOVE) && !(scond_flags & 0x315fffff) &&
           !has_special_fairy();
}

namespace {

// Stipulation groups of the validation and the side-to-move rule.
constexpr uint32_t S_DFPN = STIP_BEST_PLAY | STIP_DEVIL_FAMILY;  // searched by df-pn
constexpr uint32_t S_HM = STIP_HELPMATE, S_HE = STIP_HELPSTALE;
constexpr uint32_t S_HS = STIP_HELPSELFMATE, S_HSE = STIP_HELPSELFSTALE;
constexpr uint32_t S_ODD_ATTACKER = 0x8ca40000;   // #, H#, H=, E#, EO#, 受先H@: attacker first at odd N
constexpr uint32_t S_EVEN_ATTACKER = 0x43580000;  // S#, HS#, HS=, ES#, EOS#, H@: attacker first at even N
constexpr uint32_t S_SH = STIP_SH | STIP_SH_STALE;
constexpr uint32_t S_SS = STIP_SS | STIP_SS_STALE;
constexpr uint32_t S_SHS = STIP_SHS | STIP_SHS_STALE;
constexpr uint32_t S_SER = STIP_SER | STIP_SER_STALE;
// Fairy conditions that exclude the special pieces (Circe .. rifle).
constexpr uint32_t FC_FAIRY_MASK = 0xceceeff0;
// The Imitator is tested against a smaller mask whose bits all lie inside this one, so a kind that
// excludes the Imitator also excludes Orphan and Friend.
constexpr uint32_t MK_HOPPER_KINDS = 0x047ffc00;

// Returns -1 so that a check can report and leave in one statement; callers stop at the first
// refusal, so one message is given per problem.
int refuse(const char* message) {
    report_input_error(message, nullptr);
    return -1;
}

// A special piece code of 0xff means that the piece is not assigned in this problem.
bool in_use(uint8_t code) { return code != 0xff; }

// ---- validation ----

// A problem may do without a defender royal when no check is needed to reach its goal.
bool royal_free_goal(uint32_t s, uint32_t a, uint32_t b, unsigned n) {
    // Both optional-check and no-check problems qualify, but only for stalemate or repetition
    // goals. The last case is the self family with n == 1: a helpselfmate in 1 passes without a
    // defender royal, while one in 3 needs one of the earlier exceptions.
    if ((b & (SC_NON_CHECK | SC_CHECK_OPTIONAL)) && (s & (S_HE | S_HSE | STIP_HELPREP_FAMILY))) return true;
    if ((a & FC_REPUBLICAN) && (s & (S_HM | S_HE))) return true;
    return (s & (S_HS | S_HSE)) && n == 1;
}

// Board pieces are compared by their BB_BASE part and hands by the code itself, so a kind counts
// as present if either side holds it or it stands anywhere on the board.
bool code_on_board_or_in_hand(const PHASE* php, int code) {
    for (uint8_t b : php->board)
        if ((b & BB_NEUTRAL) && (b & BB_BASE) == code) return true;
    return php->hi_hand[code] > 0 || php->yo_hand[code] > 0;
}

// Besides checking, this changes the hands and the piece attributes, so it must run before the
// checks and counts that read B_PA_DEFINED.
int check_hands(PHASE* php) {
    for (const uint8_t* c = hand_print_order; *c != 0xff; ++c) {
        const int code = *c;
        if (!piece_info[code] || (PIECE(code).attr & (B_PA_DEFINED | B_PA_PIECE)) != (B_PA_DEFINED | B_PA_PIECE))
            continue;
        PIECE_INFO& p = PIECE(code);
        // A negative defender count is refused only if that hand was not written out and the
        // kind's fp_id is at most FP_HI. Otherwise it becomes 0, so that the later sums over the
        // hands are not reduced by it.
        if (php->yo_hand[code] < 0) {
            if (!yo_hand_written && p.fp_id <= FP_HI) return refuse("駒数非標準");
            php->yo_hand[code] = 0;
        }
        // Kinds found neither on the board nor in a hand lose B_PA_DEFINED below, which makes
        // count_pieces and set_dropmate_kinds pass over them. In run phase 9 they all stay
        // defined.
        if (run_phase == 9 || code_on_board_or_in_hand(php, code)) continue;
        // Chameleon and Imitator kinds stay defined even when absent from board and hands, since
        // count_pieces gives both a treatment of their own.
        if ((p.attr & (B_PA_CHAMELEON | B_PA_IMITATOR)) || code == chameleon_pc || code == imitator_pc) continue;
        p.attr &= ~B_PA_DEFINED;
        if (code < HAND_SIZE) remove_hand_pc(code);
    }
    return 0;
}

int check_fairy_conditions() {
    const uint32_t a = fcond_flags;
    for (int pc = PC_F1; pc <= PC_F9; ++pc) {
        if (!is_defined(pc)) continue;
        const uint32_t attr = PIECE(pc).attr, mk = PIECE(pc).mk;
        // Only a kind with both B_PA_ROYAL and B_PA_ZERO passes here. PWC is taken out of the
        // family mask, so PWC alone does not refuse every fairy kind; the next test turns away
        // just its lion kinds.
        if ((a & FC_CIRCE_FAMILY & ~FC_PWC) && (attr & (B_PA_ROYAL | B_PA_ZERO)) != (B_PA_ROYAL | B_PA_ZERO))
            return refuse("キルケ、アンチキルケでは、フェアリー駒は未サポート");
        if ((a & 0x2e0e0000) && (mk & B_MK_LION)) return refuse("PWC, Andernach系, Isardam系では、獅子跳び駒は未サポート");
        if ((a & FC_TAKE_MAKE_FAMILY) && (mk & B_MK_LION)) return refuse("Take&Make系では、獅子跳び駒は未サポート");
        if ((a & FC_RIFLE) && (mk & (B_MK_LION | B_MK_LOCUST | B_MK_SIREN)))
            return refuse("ライフルでは、獅子跳び駒および蝗型の駒は未サポート");
    }
    return 0;
}

int check_special_pieces() {
    // The flags are copied on entry, so the tests below see the conditions as given, without the
    // FC_CHECK_BY_MOVE that the Imitator branch adds to fcond_flags.
    const uint32_t s = stip_flags, a = fcond_flags, b = scond_flags;
    const bool f1 = a & FC_FAIRY_MASK;
    const bool hoppers = fairy_kinds_used & MK_HOPPER_KINDS;
    const bool transform = b & SC_TRANSFORMATION;
    if (in_use(orphan_pc)) {
        if (f1 || transform)
            return refuse("変身系、天竺、キルケ、アンチキルケ、Andernach系、マドラシ系、Isardam系、Messigny系、マキシ、ミニ、"
                          "Lortap系、Make&Take系、All-in-Shogi, ライフルでは、Orphanは未サポート");
        if (hoppers) return refuse("Orphan：ホッパ系駒同時指定不可");
    }
    if (in_use(friend_pc)) {
        if (f1 || transform)
            return refuse("変身系、天竺、キルケ、アンチキルケ、Andernach系、マドラシ系、Isardam系、Messigny系、マキシ、ミニ、"
                          "Lortap系、Make&Take系、All-in-Shogi, ライフルでは、Friendは未サポート");
        if (hoppers) return refuse("Friend：ホッパ系駒同時指定不可");
    }
    if (in_use(chameleon_pc)) {
        if (s & S_DFPN) return refuse("最善系、悪魔系では、カメレオンは未サポート");
        if ((a & 0xceceefd0) || (b & 0x3ff0))
            return refuse("変身系、天竺、キルケ、アンチキルケ、Andernach系、マドラシ系、Isardam系、Messigny系、強欲、禁欲、"
                          "マキシ、ミニ、Lortap系、Make&Take系、ライフルでは、カメレオンは未サポート");
    }
    if (in_use(imitator_pc)) {
        if (fairy_kinds_used & 0x043f0c00) return refuse("Imitator：ホッパ系駒同時指定不可");
        // The Imitator forces check by move even when the rule line did not ask for it. This
        // changes the global condition flags for everything that runs afterwards.
        fcond_flags |= FC_CHECK_BY_MOVE;
    }
    if (neutral_piece_seen) {
        if (s & S_DFPN) return refuse("最善系、悪魔系では、中立駒は未サポート");
        if ((a & 0xcecee300) || transform)
            return refuse("変身系、天竺、キルケ、アンチキルケ、Andernach系、マドラシ系、Isardam系、Messigny系、Lortap系では、"
                          "中立駒は未サポート");
    }
    return 0;
}

// Retractions exist only for the leap, ride and bird kinds; the grasshopper's
// and those of the promoted fairy codes are refused here too.
int check_retro_kinds() {
    struct KindMessage {
        uint32_t mk;
        const char* message;
    };
    // Order matters for the message: a kind with several of these bits is reported under the first
    // matching row.
    static const KindMessage kinds[] = {
        {B_MK_LION, "逆算では、獅子跳び駒は未サポート"},
        {B_MK_STEP, "逆算では、跳々駒は未サポート"},
        {B_MK_MAO, "逆算では、Mao跳び駒は未サポート"},
        {B_MK_ROSE, "逆算では、回転走り駒は未サポート"},
        {B_MK_GRASSHOPPER, "逆算では、ホップ駒は未サポート"},
        {B_MK_LOCUST, "逆算では、蝗ホップ駒は未サポート"},
        {B_MK_KANGAROO, "逆算では、ジャンプホップ駒は未サポート"},
        {B_MK_DOLPHIN, "逆算では、ダブルホップ駒は未サポート"},
        {B_MK_PAO, "逆算では、Paoジャンプ駒は未サポート"},
        {B_MK_LIONHOP, "逆算では、ジャンプ駒は未サポート"},
        {B_MK_ROSELION, "逆算では、回転ジャンプ駒は未サポート"},
        {B_MK_EQUIHOP_FAMILY, "逆算では、等距離ホップ駒は未サポート"},
        {B_MK_SIREN, "逆算では、Pao型蝗ホップ駒は未サポート"},
    };
    for (int pc = PC_F1; pc <= PC_P9; ++pc) {
        // The loop spans two code ranges, and the codes between PC_F9 and PC_P1 belong to neither.
        if (pc > PC_F9 && pc < PC_P1) continue;
        if (pc >= PC_P1 && !is_defined(pc)) continue;
        // A code without a piece record gets an empty move-kind mask and so matches no row.
        const uint32_t mk = piece_info[pc] ? PIECE(pc).mk : 0;
        for (const KindMessage& k : kinds)
            if (mk & k.mk) return refuse(k.message);
    }
    if (in_use(orphan_pc) || in_use(friend_pc) || in_use(chameleon_pc) || in_use(imitator_pc))
        return refuse("逆算では、Orphan, Friend, カメレオン、Imitatorは未サポート");
    return 0;
}

int check_check_rules() {
    const uint32_t s = stip_flags, b = scond_flags;
    if (b & SC_CHECK_OPTIONAL) {
        if (!(s & 0xcf0c00e0)) return refuse("協力（自玉、逆算）系、最善系以外で、非王手可は未サポート");
        // Best play with optional check is accepted, but the cook search is switched off and a
        // notice goes to stderr instead of a refusal.
        if (s & STIP_BEST_PLAY) {
            std::fputs("★最善系の非王手可条件のとき余詰検索がうまく動かないので、★\n"
                       "★とりあえず自動的に余詰検索を除外しています...★\n\n",
                       stderr);
            no_cook_search = 0xff;
        }
    }
    if ((b & SC_NON_CHECK) && (!(s & 0xcf0c0000) || (s & STIP_RETRO)))
        return refuse("協力（自玉）系、最善系以外で、非王手は未サポート");
    if ((b & SC_SMOKE) && (!(s & 0xcf000000) || (s & STIP_RETRO)))
        return refuse("協力（自玉）系、最善系以外で、煙は未サポート");
    return 0;
}

// Hints that do not apply are cleared silently rather than refused. The steps only remove bits, so
// a hint survives only if every line that names it lets it through.
void trim_hints() {
    const uint32_t s = stip_flags;
    uint32_t& h = hint_flags;
    if ((fcond_flags & (FC_MADRASI_FAMILY | FC_LORTAP_FAMILY)) || (scond_flags & SC_TENJIKU))
        h &= ~(HINT_HMPC | HINT_HMPC2 | HINT_HPC);
    if (!(s & S_HS)) h &= ~HINT_HRPA;
    if (!(s & S_HSE)) {
        h &= ~(HINT_HPPA | HINT_HMPC | HINT_HMPC2 | HINT_YMSPA | HINT_YWCPA);
        // This is an equality test, not a mask test: helpstalemate together with STIP_YSHR keeps
        // HINT_YCPA, but helpstalemate alone, or with one more flag, loses it.
        if (s != (S_HE | STIP_YSHR)) h &= ~HINT_YCPA;
    }
    if (!(s & STIP_HELPREP_FAMILY)) h &= ~HINT_DSQC;
    if (!(s & (STIP_SERIES | STIP_RETRO))) h &= ~HINT_NSMT;
    if (!(s & STIP_SER_STALE)) h &= ~(HINT_YMPC2 | HINT_HCPA);
    // HINT_HHPC needs both FC_HELPSELF and helpmate, while HINT_YHPC needs helpmate only. A plain
    // helpmate therefore drops the first and keeps the second.
    if (!((fcond_flags & FC_HELPSELF) && (s & S_HM))) {
        h &= ~HINT_HHPC;
        if (!(s & S_HM)) h &= ~HINT_YHPC;
    }
}

void set_imitator_pretest() {
    // Reset first, so that a value from an earlier problem cannot survive when this one has no
    // Imitator.
    imitator_pretest = 0;
    if (!in_use(imitator_pc)) return;
    if (imitator_pretest_rules()) imitator_pretest = 0x80000000u;
}

int set_dropmate_kinds() {
    int n = 0;
    // At most two kinds are stored, so the third entry stays 0xff and always ends the list.
    dropmate_kinds[0] = dropmate_kinds[1] = dropmate_kinds[2] = 0xff;
    constexpr uint32_t wanted = B_PA_DEFINED | B_PA_PIECE | B_PA_HAND | B_PA_NO_DROP_MATE;
    for (int pc = PC_FU; pc <= PC_F9; ++pc) {
        if (!piece_info[pc] || (PIECE(pc).attr & wanted) != wanted) continue;
        // Tested before the store, so a third kind is refused without overwriting the end mark.
        if (n == 2) return refuse("打歩詰対象駒３種以上");
        dropmate_kinds[n++] = static_cast<uint8_t>(pc);
    }
    return 0;
}

}  // namespace

// The order of steps matters: royals are counted before the royal test, hands are cleaned before
// promotable royals and pieces are counted, and the Imitator flag is set before its pre-test. A
// refusal can leave flags, hands and attributes already changed.
int validate_problem() {
    const uint32_t s = stip_flags;
    count_royals(&work_phase);
    if (yo_royal_total == 0 && !royal_free_goal(s, fcond_flags, scond_flags, move_limit))
        return refuse("受方王属性駒なし");
    if (check_hands(&work_phase) != 0) return -1;
    if (!(scond_flags & SC_MULTI_KING)) {
        // Potential royals count as well: a defender with one royal and one piece that promotes
        // into a royal has a total of 1 + 1 = 2, which sets SC_MULTI_ROYAL. Under SC_MULTI_KING
        // this step is skipped.
        count_promoted_royals(&work_phase);
        if (hi_royal_total >= 2 || yo_royal_total >= 2) scond_flags |= SC_MULTI_ROYAL;
    }
    // The rule line was checked before the royals were counted.
    if ((scond_flags & SC_TENJIKU) && (scond_flags & SC_MULTI_ROYAL)) return refuse("天竺：多玉詰／複玉詰未サポート");
    if (check_fairy_conditions() != 0 || check_special_pieces() != 0) return -1;
    if ((s & STIP_RETRO) && check_retro_kinds() != 0) return -1;
    if (check_check_rules() != 0) return -1;
    trim_hints();
    if (!(s & STIP_RETRO)) probe_depth_limit = 0;
    set_imitator_pretest();
    count_pieces(&work_phase);
    return 0;
}

int check_problem_placement() {
    // Must come before the three placement tests, which read the attributes and dead-square tables
    // as set up for the conditions. Those tests return only a code, so the messages are given
    // here.
    adapt_pieces_to_conditions();
    if (test_dead_pieces(&work_phase) != 0) return refuse("行き処のない駒");
    if (test_two_on_file(&work_phase) != 0) return refuse("二歩");
    if (test_three_on_file(&work_phase) != 0) return refuse("三燕");
    if ((scond_flags & SC_DROP_MATE) && set_dropmate_kinds() != 0) return -1;
    return 0;
}

// ---- search options ----

void trim_search_options() {
    const uint32_t s = stip_flags;
    uint32_t& so = search_opts;
    const bool wfs_fits = (s & 0x0f0cffe0) && !(fcond_flags & 0xce00e0dc) && !(scond_flags & 0x18018) &&
                          !(fairy_kinds_used & (B_MK_LION | B_MK_LOCUST | B_MK_SIREN)) && !in_use(orphan_pc) &&
                          !in_use(friend_pc) && !in_use(chameleon_pc) && !in_use(imitator_pc) &&
                          !neutral_piece_seen && !(so & (SO_HAS | SO_YAS));
    // Decided before the branch below, which depends on whether SO_WFS survived.
    if (!wfs_fits) so &= ~SO_WFS;
    // Exhaustive search without width-first gets both stores, and both tables too if neither was
    // requested. Any other search keeps only the four options listed in the else branch.
    if (!(s & S_DFPN) && !(so & SO_WFS)) {
        so |= SO_MHE_STORE | SO_MYE_STORE;
        if (!mhe_requested && !mye_requested) so |= SO_MHE | SO_MYE;
    } else {
        so &= SO_HAS | SO_YAS | SO_WFS | SO_XA;
    }
    // Runs last because the branch above may just have set both stores. With SO_HAS and SO_WFS
    // given outside the df-pn group, SO_WFS is dropped, both stores are set, and then only
    // SO_MYE_STORE remains.
    if (so & SO_HAS) so &= ~SO_MHE_STORE;
    if (so & SO_YAS) so &= ~SO_MYE_STORE;
}

// ---- counting routines ----

void count_royals(const PHASE* php) {
    hi_royal_count = yo_royal_count = hi_royal_total = yo_royal_total = 0;
    if (scond_flags & SC_MULTI_KING) {
        for (int pc = PC_F1; pc <= PC_F9; ++pc) {
            if ((piece_attr(pc) & (B_PA_ROYAL | B_PA_HAND)) != (B_PA_ROYAL | B_PA_HAND)) continue;
            hi_royal_total = static_cast<int16_t>(hi_royal_total + php->hi_hand[pc]);
            yo_royal_total = static_cast<int16_t>(yo_royal_total + php->yo_hand[pc]);
        }
    }
    for (uint8_t b : php->board) {
        if (!(b & BB_NEUTRAL) || !(piece_attr(b & BB_PC) & B_PA_ROYAL)) continue;
        // Two separate tests rather than an else: a neutral royal carries both side bits and
        // counts for both sides.
        if (b & BB_YO) ++yo_royal_count;
        if (b & BB_HI) ++hi_royal_count;
    }
    hi_royal_total = static_cast<int16_t>(hi_royal_total + hi_royal_count);
    yo_royal_total = static_cast<int16_t>(yo_royal_total + yo_royal_count);
}

void count_board_royals(const PHASE* php) {
    hi_royal_count = yo_royal_count = 0;
    for (uint8_t b : php->board) {
        if (!(b & BB_NEUTRAL) || !(piece_attr(b & BB_PC) & B_PA_ROYAL)) continue;
        if (b & BB_YO) ++yo_royal_count;
        if (b & BB_HI) ++hi_royal_count;
    }
    hi_royal_total = hi_royal_count;
    yo_royal_total = yo_royal_count;
}

namespace {
// Not royal itself, promotable, and its promoted form is royal.
bool promotes_into_royal(int pc) {
    const uint32_t attr = piece_attr(pc);
    // Pieces already royal are left out because count_royals has counted them. The promoted code
    // is looked up only after the promotable test has passed.
    return !(attr & B_PA_ROYAL) && (attr & B_PA_PROMOTABLE) &&
           (piece_attr(promoted_code(static_cast<uint8_t>(pc))) & B_PA_ROYAL);
}
}  // namespace

// Adds to the existing totals without clearing them, so it needs a fresh count_royals before it;
// calling it twice would count the same pieces twice.
void count_promoted_royals(const PHASE* php) {
    for (uint8_t b : php->board) {
        if (!(b & BB_NEUTRAL) || !promotes_into_royal(b & BB_PC)) continue;
        if (b & BB_YO) ++yo_royal_total;
        if (b & BB_HI) ++hi_royal_total;
    }
    for (const uint8_t* c = hand_print_order; *c != 0xff; ++c) {
        if (!promotes_into_royal(*c)) continue;
        hi_royal_total = static_cast<int16_t>(hi_royal_total + php->hi_hand[*c]);
        yo_royal_total = static_cast<int16_t>(yo_royal_total + php->yo_hand[*c]);
    }
}

void count_pieces(PHASE* php) {
    std::fill_n(hi_pc_count, HAND_SIZE, int16_t{0});
    std::fill_n(yo_pc_count, HAND_SIZE, int16_t{0});
    std::fill_n(all_pc_count, HAND_SIZE, int16_t{0});
    constexpr uint32_t used = B_PA_DEFINED | B_PA_PIECE;
    for (uint8_t b : php->board) {
        if (!(b & BB_NEUTRAL)) continue;
        const int base = b & BB_BASE;
        if ((piece_attr(base) & used) != used) continue;
        ++all_pc_count[base];
        // Equality, not a bit test: a neutral piece has both bits and goes to the defender's
        // counter, once, so the two side counters still add up to the total.
        if ((b & BB_NEUTRAL) == BB_HI) ++hi_pc_count[base];
        else ++yo_pc_count[base];
    }
    if (in_use(imitator_pc) && imitator_pc < HAND_SIZE) {
        // The Imitator is entered as one defender piece, whatever the board holds.
        ++yo_pc_count[imitator_pc];
        ++all_pc_count[imitator_pc];
    }
    if (in_use(chameleon_pc) && chameleon_pc < HAND_SIZE) {
        for (int pc = PC_CX1; pc <= PC_CX4; ++pc) {
            // Folds the four chameleon codes into the one in use. With counts 1, 0, 2, 0 and
            // PC_CX1 in use, the result is 3, 0, 0, 0. Without this skip its own count would be
            // doubled and then cleared.
            if (pc == chameleon_pc) continue;
            hi_pc_count[chameleon_pc] = static_cast<int16_t>(hi_pc_count[chameleon_pc] + hi_pc_count[pc]);
            yo_pc_count[chameleon_pc] = static_cast<int16_t>(yo_pc_count[chameleon_pc] + yo_pc_count[pc]);
            all_pc_count[chameleon_pc] = static_cast<int16_t>(all_pc_count[chameleon_pc] + all_pc_count[pc]);
            hi_pc_count[pc] = yo_pc_count[pc] = all_pc_count[pc] = 0;
        }
    }
    // Hands are added after the folding, so hand pieces of the chameleon code are not lost.
    for (int pc = PC_FU; pc < HAND_SIZE; ++pc) {
        if ((piece_attr(pc) & used) != used) continue;
        if (piece_attr(pc) & B_PA_HAND) {
            hi_pc_count[pc] = static_cast<int16_t>(hi_pc_count[pc] + php->hi_hand[pc]);
            yo_pc_count[pc] = static_cast<int16_t>(yo_pc_count[pc] + php->yo_hand[pc]);
            all_pc_count[pc] = static_cast<int16_t>(all_pc_count[pc] + php->hi_hand[pc] + php->yo_hand[pc]);
        } else {
            php->yo_hand[pc] = 0;
        }
        // The template's defender hand receives the whole set: 3 on the board, 2 in the attacker's
        // hand and 13 in the defender's give 18.
        phase_template.yo_hand[pc] = all_pc_count[pc];
    }
}

// A neutral piece counts once even if mask has both side bits. The defender's hand is never
// included, whatever the mask.
int count_side_pieces(const PHASE* php, uint8_t mask) {
    int n = 0;
    for (uint8_t b : php->board)
        if (b & mask) ++n;
    if (mask & BB_HI)
        for (const uint8_t* c = hand_pcs; *c != 0xff; ++c) n += php->hi_hand[*c];
    return n;
}

namespace {

// Catalogue family of a board code: the origin row, or the row itself.
int family_of(int pc) {
    const int row = PIECE(pc).fp_id;
    // A row outside the catalogue has no fp_info entry to read, so its number serves as its own
    // family.
    if (row < 0 || row >= FP_COUNT) return row;
    return fp_info[row].origin_id < 0 ? row : fp_info[row].origin_id;
}

// -1 when a file holds more pieces of one family and side than limit allows.
int test_file_rule(const PHASE* php, uint32_t attr_bit, int limit) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = php->board[sq];
        if (!(b & BB_NEUTRAL)) continue;
        const int pc = b & BB_PC;
        if ((piece_attr(pc) & (B_PA_PIECE | attr_bit)) != (B_PA_PIECE | attr_bit)) continue;
        // A file is nine consecutive squares: sq 13 gives 13 / 9 * 9 = 9, so squares 9 to 17 are
        // compared.
        const int family = family_of(pc), file = sq / 9 * 9;
        int others = 0;
        for (int t = file; t < file + 9; ++t) {
            const uint8_t o = php->board[t];
            // The two pieces must share a side bit, so a neutral piece counts together with pieces
            // of either side.
            if (t == sq || !(o & b & BB_NEUTRAL) || !piece_info[o & BB_PC]) continue;
            if (family_of(o & BB_PC) == family && ++others >= limit) return -1;
        }
    }
    return 0;
}

}  // namespace

// The limit is the number of other pieces that breaks the rule: 1 refuses a second piece on the
// file, and 2 below refuses a third.
int test_two_on_file(const PHASE* php) { return test_file_rule(php, B_PA_NO_TWO, 1); }
int test_three_on_file(const PHASE* php) { return test_file_rule(php, B_PA_NO_THREE, 2); }

int test_dead_pieces(const PHASE* php) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = php->board[sq];
        if (!(b & BB_NEUTRAL)) continue;
        const int pc = b & BB_PC;
        if ((piece_attr(pc) & (B_PA_PIECE | B_PA_DEAD_SQ)) != (B_PA_PIECE | B_PA_DEAD_SQ)) continue;
        // A neutral piece is judged by the attacker's table, since only a purely defender piece
        // selects SIDE_YO. A null table means no dead squares, and a 0 entry marks one.
        const uint8_t* dead = side_dead_tbl[(b & BB_NEUTRAL) == BB_YO ? SIDE_YO : SIDE_HI][pc];
        if (dead && dead[sq] == 0) return -1;
    }
    return 0;
}

// ---- side to move ----

bool attacker_moves_first(uint32_t s, unsigned n) {
    // For the series groups this agrees with attacker_to_move at ply 0: with S_SS and n = 3 the
    // attacker begins, with n = 1 the defender does. S_SH is the reverse, with the attacker first
    // only up to n = 1.
    return ((s & S_ODD_ATTACKER) && (n & 1)) || ((s & S_EVEN_ATTACKER) && !(n & 1)) || ((s & S_SH) && n <= 1) ||
           ((s & S_SS) && n >= 2) || ((s & S_SHS) && n >= 2) || ((s & S_SER) && n >= 1);
}

bool retro_attacker_first(uint32_t s, uint32_t scond, unsigned n) {
    // The first two flags decide for any n. Otherwise parity does: a helpmate in 3 or a
    // helpselfmate in 2 gives true, and stipulations outside these groups give false.
    return (s & STIP_YSHR) || (scond & SC_YO_FIRST) || ((s & (S_HM | S_HE)) && (n & 1)) ||
           ((s & (S_HS | S_HSE)) && !(n & 1));
}
