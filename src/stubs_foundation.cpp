// TEMPORARY: stand-ins for modules built on other branches, so that the start-up
// sequence links and runs. Deleted when those branches are merged.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "batch.h"
#include "cmdline.h"
#include "editor.h"
#include "piece.h"
#include "print.h"
#include "program.h"
#include "resume.h"
#include "search.h"
#include "zorp.h"

void run_editor() { report_unbuilt("問題エディタ"); }
