// Resuming from a save file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

// Reads the problem, the statistics, the last line and the search state back
// from resume_file and closes it: 0, or nonzero after a message.
int resume_from_save_file();
// Adds the time, the positions and the solutions of a statistics line.
void parse_stats_line(const char* line);
// The binary part of a save file: skips through 0x1A and restores the
// sections found. 0, or -1 after a message.
int read_save_sections(FILE* in);
// Reads the root's record and gives its flag byte; the root is not changed.
// 0, or -1 for a record that cannot be read.
int read_root_node_record(FILE* in, NODE* root, uint8_t* flags);
// With SN_CHILDREN in flags: the records of the parent's children and their
// subtrees, rebuilt into nodes, keys and node tables. 0, or -1 for a record
// that cannot be read or does not fit the tree.
int read_node_record(FILE* in, NODE* parent, uint8_t flags);
