// TEMPORARY: minimal definitions of what other modules own (piece model, move
// tables, chameleon ring, dispatch table, take-back keys), so that the
// make-move module links and its tests run. Deleted when the branches merge.
#include "dispatch.h"
#include "hashkey.h"
#include "stubs_makemove.h"

FP_INFO fp_info[FP_COUNT];
PIECE_INFO* piece_info[PC_COUNT];
uint8_t orphan_pc = 0xff, friend_pc = 0xff, chameleon_pc = 0xff, imitator_pc = 0xff,
        equihopper_pc = 0xff;

uint8_t** side_leap_tbl[2][PC_COUNT];
uint8_t*** side_ride_tbl[2][PC_COUNT];
uint8_t*** side_extra_tbl[2][PC_COUNT];
uint8_t* side_dead_tbl[2][PC_COUNT];
uint8_t* ou_leap_tbl[TABLE_SQUARES];

CHAMELEON_MEMBER chameleon_members[4];
int chameleon_member_count;

DispatchTable dispatch;

// Keys are not updated by the stub.
int hash_hi_takeback(const PHASE*, PHASE*) { return 0; }
int hash_yo_takeback(const PHASE*, PHASE*) { return 0; }
