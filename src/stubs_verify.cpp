// TEMPORARY: stand-ins for the devil df-pn nodes and the exhaustive search flag,
// until those modules are merged. Delete this file and stubs_verify.h then.
#include "stubs_verify.h"

void search_hi_devil(NODE*) {}
void search_hi_devil_self(NODE*) {}
void search_yo_devil(NODE*) {}
void search_yo_devil_self(NODE*) {}

uint8_t short_search_flag = 0;
