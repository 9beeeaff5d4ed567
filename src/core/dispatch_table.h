// The dispatch table: operation slots bound once per problem by init_dispatch
// from the stipulation, the conditions, the options and the special pieces.
// Inner loops call through the slots and never test rule words; the layers
// below move generation reach its operations only through them.
#pragma once

#include "core/records.h"

struct NODE;

using PhaseOp = int (*)(PHASE* php);                                  // analysis, scans, mirror test
using PhaseVoidOp = void (*)(PHASE* php);                             // power maps
using NodeGenOp = void (*)(NODE* ndp, PHASE* php);                    // whole-side generation
using NodeMoveOp = void (*)(NODE* ndp, PHASE* php, MOVE* mv);         // adders, drop generators
using MakeOp = int (*)(PHASE* parent, MOVE* mv, PHASE* child);        // make / board update: 0 or -1
using TryOp = int (*)(PHASE* php, MOVE* mv);                          // trial sinks, drop feeders: 0 accepted
using HashCaptureOp = void (*)(const PHASE* parent, PHASE* child, int from, int to);
using FormatRebirthOp = void (*)(const PHASE* php, char* buf);        // appends to buf
using MoverKeptOp = int (*)(const PHASE* parent, const MOVE* mv);
using TestMoveOp = int (*)(PHASE* php, int pc, int eff_pc, int from, int to, int via);

struct DispatchTable {
    int (*op_filter_mirror_move)(PHASE* child);  // -1 keep, 0 drop
    PhaseOp op_test_mirror;
    FormatRebirthOp op_format_rebirth;
    HashCaptureOp op_hash_yo_capture;
    HashCaptureOp op_hash_hi_capture;
    TryOp op_try_yo_move;
    TryOp op_try_hi_move;
    TryOp op_try_yo_mate_drops;
    TryOp op_try_hi_mate_drops;
    PhaseOp op_is_yo_stalemated;
    PhaseOp op_is_yo_mated;
    PhaseOp op_is_hi_stalemated;
    PhaseOp op_is_hi_mated;
    NodeGenOp op_gen_yo_retractions;
    NodeGenOp op_gen_hi_retractions;
    NodeMoveOp op_add_yo_checking_move;
    NodeMoveOp op_add_yo_checking_drop;
    NodeMoveOp op_add_yo_move;
    NodeMoveOp op_add_yo_drop;
    NodeMoveOp op_gen_yo_drops;
    NodeGenOp op_gen_yo_final_drops;
    NodeGenOp op_gen_yo_moves;
    NodeMoveOp op_add_hi_move;
    NodeMoveOp op_add_hi_drop;
    NodeMoveOp op_gen_hi_drops;
    NodeGenOp op_gen_hi_final_drops;
    NodeGenOp op_gen_hi_moves;
    PhaseOp op_count_hi_mobile;
    PhaseVoidOp op_set_power_map;
    PhaseOp op_test_checks;
    PhaseOp op_analyze_position;
    MoverKeptOp op_is_mover_kept;
    TestMoveOp op_test_yo_move;
    MakeOp op_apply_yo_trial;
    MakeOp op_apply_yo_move;
    MakeOp op_make_yo_trial;
    MakeOp op_make_yo_move;
    TestMoveOp op_test_hi_move;
    MakeOp op_apply_hi_trial;
    MakeOp op_apply_hi_move;
    MakeOp op_make_hi_trial;
    MakeOp op_make_hi_move;
};

extern DispatchTable dispatch;
