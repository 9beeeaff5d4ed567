// TEMPORARY: stand-ins for the devil df-pn nodes, until that module is merged.
// Delete this file and stubs_verify.h then.
#include "stubs_verify.h"

void search_hi_devil(NODE*) {}
void search_hi_devil_self(NODE*) {}
void search_yo_devil(NODE*) {}
void search_yo_devil_self(NODE*) {}
