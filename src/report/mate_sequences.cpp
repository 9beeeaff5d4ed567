// Mate sequences of a pruned solution tree, their grouping by final position
// and leftover hand, and the remarks that compare each line with the reference.
#include "report/mate_sequences.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/pools.h"
#include "core/program.h"
#include "moves/replay.h"
#include "problem/validation.h"
#include "report/header.h"

// Turns the proven lines of a solution tree into a table of mate sequences and notes where they
// differ from a reference line. build_mate_sequences fills msi_table by walking the tree;
// remove_duals then ranks the leftover hands, groups the final positions and compares the lines.
// That order matters: grouping reads the hand flags, and the comparison relies on the swaps that
// brought the preferred line to the front. Remarks name items by index, so items must not be
// swapped once their remarks exist. The tables are kept for reuse until reset_mate_sequences.
MSI* msi_table = nullptr;
int msi_capacity = 0;
// Index of the last item in use, -1 when there is none. Items after it, up to msi_capacity,
// already own a line array and a phase and wait for reuse.
int msi_last = -1;
REMARK* remarks = nullptr;
int remark_last = -1;

namespace {

// All arrays have the same length, so line_node can check a ply against this one number.
int nodev_size = 0;                // entries of every item's nodev
bool overflow_announced = false;   // the dropped-lines message is shown once per run

void prepare_items(int from, int to) {
    for (int i = from; i < to; ++i) {
        MSI& m = msi_table[i];
        // realloc leaves the new entries uninitialised, so they are set as a whole before any
        // field is used. A left_kind of 0xff means that no leftover piece has been found.
        m = MSI{};
        m.left_kind = 0xff;
        m.nodev = static_cast<NODE**>(std::calloc(static_cast<size_t>(nodev_size), sizeof(NODE*)));
        if (m.nodev == nullptr) fatal_alloc_error("詰手順ノード構造体領域");
        m.phase = alloc_phase();
    }
}

void grow_table(int capacity) {
    // The table may move, so pointers and references to items taken before this call are no longer
    // valid. Items below the old capacity keep their arrays and phases; the new ones alone are
    // prepared.
    void* p = std::realloc(msi_table, static_cast<size_t>(capacity) * sizeof(MSI));
    if (p == nullptr) fatal_alloc_error("詰手順情報構造体配列領域");
    msi_table = static_cast<MSI*>(p);
    const int old = msi_capacity;
    msi_capacity = capacity;
    prepare_items(old, capacity);
}

// Every item's line array gets room for at least need entries.
void ensure_nodev_size(int need) {
    if (need <= nodev_size) return;
    for (int i = 0; i < msi_capacity; ++i) {
        void* p = std::realloc(msi_table[i].nodev, static_cast<size_t>(need) * sizeof(NODE*));
        if (p == nullptr) fatal_alloc_error("詰手順ノード構造体領域");
        msi_table[i].nodev = static_cast<NODE**>(p);
        // A null entry marks the end of a line, so the added part must be zero before line_node
        // can read it.
        std::memset(msi_table[i].nodev + nodev_size, 0, static_cast<size_t>(need - nodev_size) * sizeof(NODE*));
    }
    nodev_size = need;
}

// The next item for a new line, set back to the fresh value; nullptr when the
// table cannot grow any more.
MSI* take_item() {
    if (msi_capacity == 0) {
        int n = move_limit > target_moves ? move_limit : target_moves;
        // The longest line expected now sets the first size: a limit of 7, a target of 5 and 2
        // extra plies give 7+2+3 = 12 entries. record_line enlarges the arrays if a line needs
        // more.
        nodev_size = n + extra_cook_depth + 3;
        grow_table(MSI_FIRST_CAPACITY);
    }
    const int index = msi_last + 1;
    if (index >= msi_capacity) {
        // The table grows by doubling. When the next doubling would pass MSI_MAX_ITEMS, the line
        // is dropped and the caller gets nullptr; lines already recorded stay.
        if (msi_capacity * 2 > MSI_MAX_ITEMS) {
            if (!overflow_announced) {
                overflow_announced = true;
                emit_message("★詰手順の枝分れの多過ぎた分を無視しました...\n\n", 1, 0, 1);
            }
            return nullptr;
        }
        grow_table(msi_capacity * 2);
    }
    msi_last = index;
    MSI& m = msi_table[index];
    // The array and the phase belong to the slot and outlive the line stored in it, so both
    // pointers are carried over the reset; otherwise their memory would be lost.
    NODE** nodev = m.nodev;
    PHASE* phase = m.phase;
    m = MSI{};
    m.nodev = nodev;
    m.phase = phase;
    m.left_kind = 0xff;
    return &m;
}

// The line node_stack[0..last] ends in a mate.
void record_line(int last, int mode) {
    if (mode == 1) {
        if (last < 1 || node_stack[1] == nullptr) return;
        bool fresh = false;
        // In mode 1 a line counts as new if at least one of its moves lacks NS_DONE, the mark
        // build_mate_sequences put on the moves of earlier lines.
        for (int j = 1; j <= last && !fresh; ++j) fresh = !(node_stack[j]->status & NS_DONE);
        if (!fresh) return;
    }
    MSI* m = take_item();
    if (m == nullptr) return;
    // Plies 0 to last need last + 1 entries, and one more holds the null that ends the line. This
    // may move the nodev arrays but not the table, so m stays valid.
    ensure_nodev_size(last + 2);
    m->nodev[0] = node_stack[0];
    for (int j = 1; j <= last; ++j) {
        m->nodev[j] = node_stack[j];
        // The moves are replayed from the first ply on, so that phase_stack[last] is the final
        // position of this line when it is copied below.
        replay_node_move(node_stack[j]);
    }
    // The slot may have held a longer line before; its remaining entries would otherwise look like
    // further moves of this one.
    std::memset(m->nodev + last + 1, 0, static_cast<size_t>(nodev_size - last - 1) * sizeof(NODE*));
    *m->phase = *phase_stack[last];
    m->phase->next = 0;
}

inline bool same_final(const MSI& a, const MSI& b) {
    // Equality is judged by the two keys, not by comparing boards and hands piece by piece.
    return a.phase->board_key == b.phase->board_key && a.phase->hand_key == b.phase->hand_key;
}

void compute_sort_keys(MSI& m) {
    int least_file = 10, most_file = 0, least_rank = 10, most_rank = 0;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = m.phase->board[sq];
        if (b == 0) continue;
        // The keys are added up in place and must be zero on entry, as take_item leaves them. They
        // hold the number of pieces, the value of the BB_HI side, the value of the other side and
        // the area of the smallest enclosing rectangle. A promoted piece of base 3 counts 3*2+5 =
        // 11; pieces on files 2 to 4 and ranks 1 to 3 give 3*3 = 9.
        ++m.sort_keys[0];
        const uint16_t value = static_cast<uint16_t>((b & BB_BASE) * 2 + ((b & BB_PROMOTED) ? 5 : 0));
        m.sort_keys[(b & BB_HI) ? 1 : 2] += value;
        const int f = square_file(sq), r = square_rank(sq);
        if (f < least_file) least_file = f;
        if (f > most_file) most_file = f;
        if (r < least_rank) least_rank = r;
        if (r > most_rank) most_rank = r;
    }
    m.sort_keys[3] = most_file == 0 ? 1 : static_cast<uint16_t>((most_file - least_file + 1) * (most_rank - least_rank + 1));
}

// Groups the items of one round: those not ranked down by their hand, or
// (ranked) exactly those that were.
void group_round(bool ranked, uint16_t& next_id) {
    auto in_round = [ranked](const MSI& m) {
        return !(m.flags & MSI_EXCLUDED) && ((m.dual_flags & DF_HAND_RANKED) != 0) == ranked;
    };
    for (int i = 0; i <= msi_last; ++i) {
        MSI& a = msi_table[i];
        if (!in_round(a)) continue;
        // An item that already joined a group keeps its id and still draws in others, so a group
        // can grow through a chain of similar positions.
        if (a.mate_phase_id == 0) a.mate_phase_id = next_id++;
        for (int j = 0; j <= msi_last; ++j) {
            MSI& b = msi_table[j];
            if (j != i && in_round(b) && b.mate_phase_id == 0 && same_final(a, b)) b.mate_phase_id = a.mate_phase_id;
        }
        if (a.mate_phase_id == 0) assertion_failed("print", __LINE__, "msip->mate_phase_id > 0");
        for (int j = 0; j <= msi_last; ++j) {
            MSI& b = msi_table[j];
            // Positions that are not equal can still join if the hands are equal and the pieces of
            // one side stand alike. The BB_HI side is tried first and decides which pair of bits
            // applies.
            if (!in_round(b) || b.mate_phase_id != 0 || a.phase->hand_key != b.phase->hand_key) continue;
            uint16_t near_bit, far_bit;
            if (compare_piece_sets(a.phase, b.phase, BB_HI)) near_bit = DF_HI_ALIKE_NEAR, far_bit = DF_HI_ALIKE_FAR;
            else if (compare_piece_sets(a.phase, b.phase, BB_YO)) near_bit = DF_YO_ALIKE_NEAR, far_bit = DF_YO_ALIKE_FAR;
            else continue;
            b.mate_phase_id = a.mate_phase_id;
            const float score = score_board_difference(a.phase->board, b.phase->board);
            // Scores move in steps of 0.5, so one of the two tests holds for any result. The bit
            // goes on b and measures its distance from the item that drew it in.
            if (score <= 1.0f) b.dual_flags |= near_bit;
            else if (score >= 1.5f) b.dual_flags |= far_bit;
        }
    }
}

// The first ply after d (up to D) where both lines stand in the same position;
// 0 when this line ends first or there is none.
int rejoin_ply(int i, int r, int d, int last) {
    for (int q = d + 1; q <= last; ++q) {
        const NODE* a = line_node(i, q);
        const NODE* b = line_node(r, q);
        if (a == nullptr || b == nullptr) return 0;
        if (same_keys(a, b)) return q;
    }
    return 0;
}

bool differs_between(int i, int r, int from, int to) {
    // When from is greater than to, the stretch is empty and counts as equal. That happens when
    // two lines rejoin at the ply right after their difference.
    for (int x = from; x <= to; ++x)
        if (compare_lines_at_ply(i, r, x) != 0) return true;
    return false;
}

constexpr uint16_t kind_of_difference(int k) {
    return k == 1 ? RK_PROMOTION : k == 2 ? RK_INTERPOSITION : k == 3 ? RK_CAPTURE_ORDER : RK_NOT_UNIQUE;
}

// The remark goes on the line; a line whose remark could not be recorded keeps
// no kind, so that it is printed instead of vanishing. A remark needs the line's
// own move at its ply.
void remark_line(int i, uint16_t kind, int ply, int end_ply) {
    if (line_node(i, ply) == nullptr) return;
    if (add_remark(i, kind, ply, end_ply) >= 0) msi_table[i].dual_flags |= kind;
}

void compare_same_end(int i, int r, int last) {
    for (int d = 1; d <= last - 1;) {
        const int k = compare_lines_at_ply(i, r, d);
        if (k == 0) {
            ++d;
            continue;
        }
        if (d == last - 1) {
            remark_line(i, RK_BEFORE_LAST, d, 0);
            return;
        }
        // Differences are handled one stretch at a time. If the lines differ at ply 3 in an
        // unrelated move and stand in the same position at ply 5, the remark covers 3 to 4 and the
        // search goes on at 6. Without a rejoining ply nothing is noted here and the next ply is
        // tried.
        const int q = rejoin_ply(i, r, d, last);
        if (q == 0) {
            ++d;
            continue;
        }
        // A change of origin alone is a simple remark on one ply. If other moves before the
        // rejoining ply differ too, the whole stretch is marked as not unique.
        if (k == 3 && differs_between(i, r, d + 1, q - 1)) remark_line(i, RK_NOT_UNIQUE, d, q - 1);
        else if (k >= 1 && k <= 3) remark_line(i, kind_of_difference(k), d, 0);
        else remark_line(i, RK_NOT_UNIQUE, d, q - 1);
        d = q + 1;
    }
}

void compare_other_end(int i, int r, int last, int mode) {
    int d = 1, k = 0;
    for (; d <= last - 2; ++d)
        if ((k = compare_lines_at_ply(i, r, d)) != 0) break;
    // No difference up to last - 2 leaves the final two plies. For last = 7, plies 1 to 5 have
    // been compared and 6 and 7 are looked at here, provided that both mates have the same depth.
    if (d > last - 2) {
        if (msi_table[i].phase->depth != msi_table[r].phase->depth) return;
        if (compare_lines_at_ply(i, r, last - 1) != 0) remark_line(i, RK_BEFORE_LAST, last - 1, 0);
        else if (compare_lines_at_ply(i, r, last) != 0) remark_line(i, RK_LAST_MOVE, last, 0);
        return;
    }
    if (k >= 1 && k <= 3) {
        const int q = rejoin_ply(i, r, d, last);
        // A small difference that leads back to the same position is no separate branch. It gets
        // its simple remark in mode 0, and in mode 1 none at all.
        if (q != 0 && (k != 3 || !differs_between(i, r, d + 1, q - 1))) {
            if (mode == 0) remark_line(i, kind_of_difference(k), d, 0);
            return;
        }
    }
    // The side that made the move at ply d is the one to move at depth d - 1. A departure by the
    // attacker is recorded in both modes, one by the defender in mode 0 alone.
    if (attacker_to_move(d - 1)) remark_line(i, RK_COOK, d, 0);
    else if (mode == 0) remark_line(i, RK_VARIATION, d, 0);
}

}  // namespace

void build_mate_sequences(NODE* root, int mode) {
    if (mode == 1) {
        for (int i = 0; i <= msi_last; ++i) {
            MSI& m = msi_table[i];
            // In mode 1 the earlier lines stay in the table but are excluded from ranking and
            // comparison. Their nodes are marked so that record_line skips lines made up entirely
            // of known moves.
            m.flags |= MSI_EXCLUDED;
            for (int j = 1; j <= solution_depth && j < nodev_size && m.nodev[j]; ++j) m.nodev[j]->status |= NS_DONE;
        }
    } else {
        // The slots are not freed; take_item hands them out again from index 0.
        msi_last = -1;
        // Remarks of an earlier table name its items: a fresh table starts them afresh.
        remark_last = -1;
    }
    collect_mate_sequences(root, mode);
}

void collect_mate_sequences(NODE* ndp, int mode) {
    // Siblings overwrite the same entry in turn, so at a leaf the stack holds the path from the
    // root to it.
    node_stack[ndp->depth] = ndp;
    // A node with children is not recorded itself, even if none of them is proven; lines end at
    // proven leaves.
    if (ndp->next) {
        for (NODE* c = node_at(ndp->next); c; c = node_at(c->sibling))
            if (node_proven(c)) collect_mate_sequences(c, mode);
        return;
    }
    if (node_proven(ndp)) record_line(ndp->depth, mode);
}

void remove_duals(int mode) {
    rank_leftover_hands();
    const int representatives = classify_final_positions();
    compare_mate_lines(mode);
    if (representatives > 0 && mode == 0)
        emit_message("変化別詰・非限定を除去します...\n\n", 0, verbosity >= 1 ? 1 : 9, verbosity >= 1 ? 1 : 0);
}

int rank_leftover_hands() {
    int first = 0;
    // New lines are appended behind the excluded ones, so first becomes the start of the current
    // run and the swaps below leave earlier items in place.
    for (int i = 0; i <= msi_last; ++i)
        if (msi_table[i].flags & MSI_EXCLUDED) first = i + 1;
    bool some_empty = false;
    for (int i = 0; i <= msi_last; ++i) {
        MSI& m = msi_table[i];
        if (m.flags & MSI_EXCLUDED) continue;
        for (const uint8_t* c = hand_print_order; *c != 0xff; ++c) {
            const int n = m.phase->hi_hand[*c];
            if (n <= 0) continue;
            m.left_count = static_cast<int16_t>(m.left_count + n);
            // The kind kept is the first one held in the order of hand_print_order; the count
            // covers all kinds.
            if (m.left_kind == 0xff) m.left_kind = *c;
        }
        some_empty |= m.left_count == 0;
    }
    if (some_empty) {
        for (int i = first; i <= msi_last; ++i) {
            // Lines with leftovers are flagged and moved behind those without. Counts of 2, 0, 1,
            // 0 become 0, 2, 1, 0 and then 0, 0, 1, 2; the flag travels with the item.
            if (msi_table[i].left_count < 1) continue;
            msi_table[i].dual_flags |= DF_LEFT_OVER;
            for (int j = i + 1; j <= msi_last; ++j) {
                if (msi_table[j].left_count == 0) {
                    swap_msi(i, j);
                    break;
                }
            }
        }
        return 0;
    }
    if (first > msi_last) return 1;
    int best = first;
    for (int i = first + 1; i <= msi_last; ++i) {
        const MSI& a = msi_table[i];
        const MSI& b = msi_table[best];
        // When every line leaves something, the fewest pieces win, then the lower kind code. Of 2
        // pieces of kind 5, 1 of kind 3 and 1 of kind 4, the second is best; the first gets
        // DF_MORE_LEFT and the third DF_OTHER_KIND.
        if (a.left_count < b.left_count || (a.left_count == b.left_count && a.left_kind < b.left_kind)) best = i;
    }
    swap_msi(best, first);
    const MSI& b = msi_table[first];
    for (int i = first; i <= msi_last; ++i) {
        MSI& a = msi_table[i];
        if (a.left_count > b.left_count) a.dual_flags |= DF_MORE_LEFT;
        else if (a.left_count == b.left_count && a.left_kind > b.left_kind) a.dual_flags |= DF_OTHER_KIND;
    }
    return 1;
}

int classify_final_positions() {
    uint16_t next_id = 1;
    bool ranked_down = false;
    for (int i = 0; i <= msi_last; ++i) {
        MSI& m = msi_table[i];
        if (m.flags & MSI_EXCLUDED) {
            // Ids of excluded items stay taken. If the highest is 3, new groups start at 4 and do
            // not mix with the earlier ones.
            if (m.mate_phase_id >= next_id) next_id = static_cast<uint16_t>(m.mate_phase_id + 1);
            continue;
        }
        compute_sort_keys(m);
        ranked_down |= (m.dual_flags & DF_HAND_RANKED) != 0;
    }
    // Lines ranked down by their hand are grouped in a second round, so they get higher ids and do
    // not share a group with the others.
    group_round(false, next_id);
    if (ranked_down) group_round(true, next_id);

    for (uint16_t g = 1; g < next_id; ++g) {
        int first = -1, best = -1, members = 0;
        // These start values lose against any real item, since a board has far fewer than 0x7fff
        // pieces. The first item compared therefore sets best, which is valid whenever members is
        // above zero.
        uint16_t keys[4] = {0x7fff, 0, 0x7fff, 81};
        for (int i = 0; i <= msi_last; ++i) {
            MSI& m = msi_table[i];
            if (m.mate_phase_id != g) continue;
            if (first < 0) {
                first = i;
                continue;
            }
            m.flags |= MSI_MEMBER;
            ++members;
            compare_msi_keys(i, &best, keys);
        }
        if (first < 0) continue;
        MSI& f = msi_table[first];
        if (members == 0) {
            f.flags |= MSI_REPRESENTATIVE;
        } else if (!(f.flags & MSI_REPRESENTATIVE)) {
            MSI& b = msi_table[best];
            // The role of representative and the place in the table change together: after the
            // swap the representative stands at the group's first index.
            b.flags = static_cast<uint16_t>((b.flags & ~MSI_MEMBER) | MSI_REPRESENTATIVE);
            f.flags |= MSI_MEMBER;
            swap_msi(first, best);
        }
    }

    int count = 0, first = -1, best = -1;
    uint16_t keys[4] = {};
    for (int i = 0; i <= msi_last; ++i) {
        const MSI& m = msi_table[i];
        if (!(m.flags & MSI_REPRESENTATIVE)) continue;
        ++count;
        if (first < 0) {
            first = best = i;
            std::memcpy(keys, m.sort_keys, sizeof keys);
            continue;
        }
        // Representatives with a ranked-down hand take no part in the choice. The winner is
        // swapped to the place of the first representative, from where compare_mate_lines takes
        // its reference when nothing is excluded.
        if (!(m.dual_flags & DF_HAND_RANKED)) compare_msi_keys(i, &best, keys);
    }
    if (best != first) swap_msi(first, best);
    return count >= 2 ? 1 : count;
}

void compare_msi_keys(int i, int* best, uint16_t keys[4]) {
    const uint16_t* k = msi_table[i].sort_keys;
    bool better;
    // The order is fewer pieces, smaller area, higher value of the BB_HI side, lower value of the
    // other side. With 5 pieces and area 9 on both sides, a value of 20 beats 18. A complete tie
    // keeps the earlier item.
    if (k[0] != keys[0]) better = k[0] < keys[0];
    else if (k[3] != keys[3]) better = k[3] < keys[3];
    else if (k[1] != keys[1]) better = k[1] > keys[1];
    else better = k[2] < keys[2];
    if (!better) return;
    *best = i;
    std::memcpy(keys, k, 4 * sizeof(uint16_t));
}

float score_board_difference(const uint8_t* a, const uint8_t* b) {
    float score = 0.0f;
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        if (a[sq] == b[sq]) continue;
        // Two different pieces on a square count 1.0, a piece against an empty square 0.5. One
        // piece moved to a neighbouring empty square changes two squares and scores 1.0.
        score += (a[sq] != 0 && b[sq] != 0) ? 1.0f : 0.5f;
    }
    return score;
}

namespace {

// Squares and faces of the pieces with any of the side bits, as one text.
void piece_set_text(const PHASE* p, uint8_t side_bits, char* text, size_t size) {
    size_t used = 0;
    text[0] = '\0';
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        const uint8_t b = p->board[sq];
        if (!(b & side_bits)) continue;
        const char* face = pc_text[b & BB_PC];
        int n = std::snprintf(text + used, size - used, "%d%s", square_number(sq), face ? face : "");
        // A piece that no longer fits ends the list; snprintf still terminates the text.
        if (n < 0 || static_cast<size_t>(n) >= size - used) break;
        used += static_cast<size_t>(n);
    }
}

}  // namespace

int compare_piece_sets(const PHASE* a, const PHASE* b, uint8_t side_bits) {
    char ta[BOARD_SIZE * 12], tb[BOARD_SIZE * 12];
    piece_set_text(a, side_bits, ta, sizeof ta);
    piece_set_text(b, side_bits, tb, sizeof tb);
    // The comparison uses square numbers and printed faces, so two codes with the same face on the
    // same square count as alike.
    return std::strcmp(ta, tb) == 0 ? 1 : 0;
}

void swap_msi(int i, int j) {
    // The whole items are exchanged, including the pointers to their line array and phase, so
    // ownership moves along. Remarks keep the old index and do not follow.
    if (i != j) std::swap(msi_table[i], msi_table[j]);
}

const NODE* line_node(int i, int d) {
    if (d < 0 || d >= nodev_size) return nullptr;
    return msi_table[i].nodev[d];
}

// Classifies the moves of two lines at one ply. 0 means equal or both lines ended, -1 that one of
// them has ended. 1 is a difference in promotion alone, 2 in the moving piece alone, 3 in the
// origin with promotion ignored, and 4 anything else. The tests run from narrow to wide, and
// callers depend on these numbers.
int compare_lines_at_ply(int i, int j, int d) {
    const NODE* a = line_node(i, d);
    const NODE* b = line_node(j, d);
    if (a == nullptr && b == nullptr) return 0;
    if (a == nullptr || b == nullptr) return -1;
    // Bits that the search and the printing set on a move say nothing about it.
    constexpr uint16_t NOT_COMPARED = MV_SAME | MV_CLASS_MASK | MV_NO_ESCAPE | MV_SOLVED;
    // The work is done on copies, so clearing captures and flags leaves the tree untouched.
    MOVE x = a->move, y = b->move;
    x.cap = y.cap = x.via_cap = y.via_cap = 0;
    x.flag &= static_cast<uint16_t>(~NOT_COMPARED);
    y.flag &= static_cast<uint16_t>(~NOT_COMPARED);
    if (moves_equal(x, y)) return 0;
    MOVE xp = x, yp = y;
    xp.flag &= static_cast<uint16_t>(~MV_PROMOTE);
    yp.flag &= static_cast<uint16_t>(~MV_PROMOTE);
    if (moves_equal(xp, yp)) return 1;
    MOVE xc = x;
    xc.pc = y.pc;
    xc.eff_pc = y.eff_pc;
    if (moves_equal(xc, y)) return 2;
    xp.from = yp.from = NOP;
    if (moves_equal(xp, yp)) return 3;
    return 4;
}

void compare_mate_lines(int mode) {
    // The reference is item 0, where the swaps have put the preferred line, or the first excluded
    // item if an earlier run left any.
    int r = 0;
    for (int i = 0; i <= msi_last; ++i) {
        if (msi_table[i].flags & MSI_EXCLUDED) {
            r = i;
            break;
        }
    }
    alloc_remarks();
    const int last = solution_depth;
    if (msi_last >= 0) {
        const MSI& ref = msi_table[r];
        // Lines ending like the reference come first, the others second. A cook or variation found
        // in the second pass can then take over a lesser remark on the same move, as add_remark
        // arranges.
        for (int i = 0; i <= msi_last; ++i) {
            const MSI& m = msi_table[i];
            if (i == r || (m.flags & MSI_EXCLUDED)) continue;
            if (same_final(m, ref) && m.phase->depth == ref.phase->depth) compare_same_end(i, r, last);
        }
        for (int i = 0; i <= msi_last; ++i) {
            const MSI& m = msi_table[i];
            if (i == r || (m.flags & MSI_EXCLUDED)) continue;
            if (!(same_final(m, ref) && m.phase->depth == ref.phase->depth)) compare_other_end(i, r, last, mode);
        }
    }
    sort_remarks();
}

void alloc_remarks() {
    // An existing table is kept with its contents; emptying it is left to build_mate_sequences.
    if (remarks != nullptr) return;
    remarks = static_cast<REMARK*>(std::calloc(REMARK_CAPACITY, sizeof(REMARK)));
    if (remarks == nullptr) fatal_alloc_error("詰手順情報構造体配列領域");
    remark_last = -1;
}

int add_remark(int item, uint16_t kind, int ply, int end_ply) {
    for (int k = 0; k <= remark_last; ++k) {
        REMARK& x = remarks[k];
        const uint16_t had = x.flags & ~RK_PRINTED;
        // Two remarks concern the same alternative if they have the same ply and their lines play
        // the same move there, even when the lines differ elsewhere.
        if (x.ply != ply || compare_lines_at_ply(x.msi_index, item, ply) != 0) continue;
        if (had == kind && x.end_ply == end_ply) return k;
        // One remark per alternative move: a cook (an attacker's) or a
        // variation (a defender's) says more than a promotion choice, a
        // capture order, an interposition or a stretch not unique of the same
        // move, and takes their place.
        const bool branch = kind == RK_COOK || kind == RK_VARIATION;
        if ((had & RK_NOT_UNIQUE_FAMILY) && branch) {
            x.msi_index = static_cast<int16_t>(item);
            // The printed bit survives the change of kind, and the index now points to the line
            // that shows the branch.
            x.flags = (x.flags & RK_PRINTED) | kind;
            x.end_ply = 0;
            return k;
        }
        if ((had == RK_COOK || had == RK_VARIATION) && (kind & RK_NOT_UNIQUE_FAMILY)) return k;
    }
    // -1 reports a full table; remark_line then leaves the kind off the line.
    if (remark_last + 1 >= REMARK_CAPACITY) return -1;
    REMARK& x = remarks[++remark_last];
    x.msi_index = static_cast<int16_t>(item);
    x.flags = kind;
    x.ply = static_cast<uint16_t>(ply);
    x.end_ply = static_cast<uint16_t>(end_ply);
    return remark_last;
}

void reset_mate_sequences() {
    // The line arrays are reachable through the table alone, so they are freed before it. The zero
    // capacity makes the next take_item start from scratch.
    for (int i = 0; i < msi_capacity; ++i) std::free(msi_table[i].nodev);
    std::free(msi_table);
    std::free(remarks);
    msi_table = nullptr;
    remarks = nullptr;
    msi_capacity = 0;
    msi_last = remark_last = -1;
    nodev_size = 0;
    overflow_announced = false;
}

// The node must exist; remark_line ensures this by refusing a remark at a ply where the line has
// no move.
const MOVE* remark_move(const REMARK& r) { return &line_node(r.msi_index, r.ply)->move; }

const MOVE* remark_previous_move(const REMARK& r) {
    if (r.ply <= 1) return nullptr;
    const NODE* n = line_node(r.msi_index, r.ply - 1);
    return n ? &n->move : nullptr;
}

void sort_remarks() {
    for (int i = 0; i <= remark_last; ++i) {
        // Printed remarks keep their slots, and the others are sorted by ply around them.
        if (remarks[i].flags & RK_PRINTED) continue;
        for (int j = i + 1; j <= remark_last; ++j) {
            if (remarks[j].flags & RK_PRINTED) continue;
            REMARK& a = remarks[i];
            REMARK& b = remarks[j];
            bool exchange = b.ply < a.ply;
            if (!exchange && b.ply == a.ply) {
                const MOVE* ma = remark_move(a);
                const MOVE* mb = remark_move(b);
                // At the same ply, order is imposed just between moves with equal origin and
                // target. For the same piece, the move without promotion goes before the one with
                // it; among drops, the higher piece code goes first.
                if (ma->from == mb->from && ma->to == mb->to) {
                    if (ma->pc == mb->pc) exchange = (ma->flag & MV_PROMOTE) != 0;
                    else exchange = ma->from == NOP && mb->pc > ma->pc;
                }
            }
            if (exchange) std::swap(a, b);
        }
    }
}
