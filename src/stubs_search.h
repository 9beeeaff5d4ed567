// TEMPORARY: declarations of other modules that the search uses, until those
// modules are merged (width-first search, the save file). Deleted at the merge.
#pragma once

// Width-first search depth.
extern int wfs_depth;

// Asks for and writes the save file; 0.
int write_save_file();
