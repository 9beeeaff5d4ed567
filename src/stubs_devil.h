// TEMPORARY: the declaration of the verification module that the devil search
// uses, until it is merged (name and signature as its owner gives them in
// cook.h). Deleted at the merge, together with stubs_devil.cpp.
#pragma once

#include "zorp.h"

// Devil stipulations: correction, printing and remarks of a proven root.
void post_process_devil(NODE* root);
