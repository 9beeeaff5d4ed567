// TEMPORARY: declarations of other modules that the trace output reads, until
// those modules are merged (problem set-up). Deleted at the merge.
#pragma once

#include <cstdint>

extern uint32_t* pn_threshold;  // df-pn thresholds per ply
extern uint32_t* dn_threshold;
