// Host services.
#pragma once

// Folder of the running program, without the trailing separator; empty when unknown.
extern char program_dir[];
