// Host file services: a file opened for appending that knows whether this open
// made it, and a file replaced whole by a new one written beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// What an open for appending found.
struct AppendedFile {
    bool made = false;    // the open created the file
    uint64_t device = 0;  // and it is this file
    uint64_t inode = 0;
};

// Opens name for appending as fopen(name, "a") does and tells in *file whether
// the open created it. Null, errno set, when it cannot be opened.
FILE* open_appending(const char* name, AppendedFile* file);
// Removes name when it is still the regular file that the open made and it is
// empty. Devices, pipes and files that were there before are never removed.
void remove_if_made_and_empty(const char* name, const AppendedFile& file);

// A file whose new content is written in full before it takes the place of the
// old one, so that a failed write leaves the old file as it was.
struct ReplacedFile {
    FILE* stream = nullptr;
    std::string target;   // the file that is replaced (a symbolic link is followed)
    std::string written;  // the file written: a new one beside target, or target itself
};

// Opens the stream for the new content of name: a new file in the same directory
// when name is a regular file or does not exist yet, else (a device, a pipe, or
// a file whose directory takes no new file) name itself. False, errno set, when
// it cannot be opened.
bool open_replaced(const char* name, ReplacedFile* file);
// Flushes, syncs and closes the stream and puts the new file in the place of the
// old one. False when a write, the close or the renaming failed; the new file is
// then removed and the old one is left as it was.
bool finish_replaced(ReplacedFile* file);
