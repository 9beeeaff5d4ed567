// TEMPORARY: declarations of the set-up module that generation uses, until it
// is merged (names and signatures as its owner gives them). Deleted at the merge.
#pragma once

#include "analyze.h"
#include "analyze_kind.h"
#include "makemove.h"
#include "place.h"
#include "side.h"

// Problem set-up.
extern uint32_t imitator_pretest;
extern int16_t hi_royal_count, yo_royal_count;
void count_royals(PHASE* php);
