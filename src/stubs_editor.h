// TEMPORARY: declarations of the problem set-up that the editor uses, until that
// module is merged (names and signatures as its owner gives them). Deleted at
// the merge.
#pragma once

#include "zorp.h"

// Per-code piece counters of the problem; writes the full set into phase_template.
void count_pieces(PHASE* php);
