// TEMPORARY: declarations of modules the verification passes use that are not
// merged yet (the exhaustive search flag). Names and meanings are the owners'.
// Deleted at the merge, together with stubs_verify.cpp.
#pragma once

#include "arrange.h"
#include "devil.h"
#include "dfpns.h"
#include "notation.h"
#include "print.h"
#include "replay.h"
#include "report.h"
#include "search.h"
#include "sub2.h"
#include "trace.h"
#include "zorp.h"


extern uint8_t short_search_flag;  // 0xff while a shortened search runs
