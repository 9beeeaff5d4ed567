// TEMPORARY: stand-ins for other modules' names that the save file and its
// reader use, until those modules are merged. Deleted at the merge.
#include "stubs_batchsave.h"

#include "report.h"

uint32_t mate_text_size = sizeof mate_text;
