// TEMPORARY: minimal stand-ins for the help walkers, until their module is
// merged. Deleted at the merge.
#include "stubs_retro.h"

int walk_hi_help(NODE*) { return 0; }
int walk_yo_help(NODE*) { return 0; }
int walk_hi_helpself(NODE*) { return 0; }
int walk_yo_helpself(NODE*) { return 0; }
