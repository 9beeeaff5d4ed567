// TEMPORARY: declarations of modules the verification passes use that are not
// merged yet (the devil df-pn nodes, the exhaustive search flag). Names and
// meanings are the owners'. Deleted at the merge, together with stubs_verify.cpp.
#pragma once

#include "arrange.h"
#include "dfpns.h"
#include "notation.h"
#include "print.h"
#include "replay.h"
#include "report.h"
#include "search.h"
#include "sub2.h"
#include "trace.h"
#include "zorp.h"

void search_hi_devil(NODE* ndp);
void search_hi_devil_self(NODE* ndp);
void search_yo_devil(NODE* ndp);
void search_yo_devil_self(NODE* ndp);

extern uint8_t short_search_flag;  // 0xff while a shortened search runs
