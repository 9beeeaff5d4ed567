// Resuming from a save file.
#pragma once

// Restores the search from the open save file: 0, or nonzero after a message.
int resume_from_save_file();
