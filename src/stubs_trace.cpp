// TEMPORARY: stand-ins for globals of modules built on other branches (problem
// set-up: the per-ply threshold areas). Deleted when those branches are merged.
#include "stubs_trace.h"

uint32_t* pn_threshold = nullptr;
uint32_t* dn_threshold = nullptr;
