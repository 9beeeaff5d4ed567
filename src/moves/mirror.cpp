// Mirror pruning. File index f = square / 9; the mirror of f*9 + r is (8-f)*9 + r.
#include "moves/mirror.h"

namespace {

constexpr int CENTRE_FIRST = 36;  // file 5
constexpr int CENTRE_LAST = 44;
constexpr int RIGHT_HALF = 45;    // files 6-9 start here

constexpr bool in_centre(int sq) { return sq >= CENTRE_FIRST && sq <= CENTRE_LAST; }

// A code with no piece_info entry counts as symmetric, and B_PA_ASYMMETRIC counts only together
// with B_PA_DEFINED.
bool asymmetric(int pc) {
    return piece_info[pc] && (PIECE(pc).attr & (B_PA_DEFINED | B_PA_ASYMMETRIC)) == (B_PA_DEFINED | B_PA_ASYMMETRIC);
}

// Every bound user fairy code is examined, promoted and chameleon codes
// included, whatever gaps the definitions leave.
bool asymmetric_piece_bound() {
    for (int pc = PC_F1; pc <= PC_F9; ++pc)
        if (asymmetric(pc) || asymmetric(promoted_code(static_cast<uint8_t>(pc)))) return true;
    for (int pc = PC_CX1; pc <= PC_CX4; ++pc)
        if (asymmetric(pc)) return true;
    return false;
}

}  // namespace

int test_mirror(PHASE* php) {
    bool symmetric = php->imitator_pos == NOP || in_centre(php->imitator_pos);
    // Files 0-3 are compared byte for byte with files 8-5, so side bits must match too; for f = 1,
    // squares 9-17 against 63-71. The centre file is its own mirror.
    for (int f = 0; f < 4 && symmetric; ++f)
        symmetric = std::memcmp(php->board + f * 9, php->board + (8 - f) * 9, 9) == 0;
    if (!symmetric) {
        php->phase_flags &= static_cast<uint8_t>(~PF_SYMMETRIC);
        return 0;
    }
    if (asymmetric_piece_bound()) return 0;
    php->phase_flags |= PF_SYMMETRIC;
    return 1;
}

int test_mirror_none(PHASE*) { return 0; }

int filter_mirror_move(PHASE* child) {
    const MOVE& mv = child->move;
    // The twin lands on files 0-3: to = 47 (5*9 + 2) mirrors to 29 (3*9 + 2), which the next test
    // keeps.
    if (mv.to >= RIGHT_HALF) return 0;
    if (mv.to < CENTRE_FIRST) return -1;
    // A drop on the centre file, or a move within it, is its own twin, so it must stay and the
    // child inherits the symmetry.
    if (mv.from == NOP || in_centre(mv.from)) {
        child->phase_flags |= PF_SYMMETRIC;
        return -1;
    }
    if (mv.from < CENTRE_FIRST) return -1;
    return asymmetric(mv.pc) ? -1 : 0;
}

int filter_mirror_move_none(PHASE*) { return -1; }

bool goal_depends_on_file() {
    if (given_moves_count > 0) return true;
    if (!(scond_flags & SC_KING_POS)) return false;
    // Entries of BOARD_SIZE or more name no square and are skipped.
    for (uint8_t sq : king_goal_sq)
        if (sq < BOARD_SIZE && !in_centre(sq)) return true;
    return false;
}
