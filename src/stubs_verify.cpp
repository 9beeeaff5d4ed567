// TEMPORARY: a stand-in for the exhaustive search flag, until that module is
// merged. Delete this file and stubs_verify.h then.
#include "stubs_verify.h"

uint8_t short_search_flag = 0;
