// TEMPORARY: stand-ins for the problem set-up, deleted when it is merged.
#include "zorp.h"

int16_t all_pc_count[HAND_SIZE];
