// TEMPORARY: a stand-in for the devil post-processing of the verification
// module, until it is merged. Deleted at the merge.
#include "stubs_devil.h"

// Counts the proven root as one solution; the verification prints it.
void post_process_devil(NODE*) { ++solution_count; }
