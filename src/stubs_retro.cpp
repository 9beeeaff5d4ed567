// TEMPORARY: stand-ins for the help walkers, until their module is merged: the
// forward part of a retro problem cannot be searched yet, so such a problem ends
// as not built instead of reporting no solution. Deleted at the merge.
#include "stubs_retro.h"

#include "program.h"

int walk_hi_help(NODE*) { report_unbuilt("協力詰・連続詰の解図"); }
int walk_yo_help(NODE*) { report_unbuilt("協力詰・連続詰の解図"); }
int walk_hi_helpself(NODE*) { report_unbuilt("協力詰・連続詰の解図"); }
int walk_yo_helpself(NODE*) { report_unbuilt("協力詰・連続詰の解図"); }
