// TEMPORARY: declarations of other modules' names that the save file and its
// reader use, until those modules are merged. Deleted at the merge.
#pragma once

#include <cstdint>

// Bytes of mate_text (problem set-up).
extern uint32_t mate_text_size;
