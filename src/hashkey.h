// Random numbers, Zobrist key tables, full and incremental position keys.
#pragma once

#include "zorp.h"

// Keys of restored, which starts with the keys of moved, the position its last
// move is taken back from. Returns 0.
int hash_hi_takeback(const PHASE* moved, PHASE* restored);
int hash_yo_takeback(const PHASE* moved, PHASE* restored);
