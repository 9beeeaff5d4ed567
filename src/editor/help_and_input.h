// The editor's keyboard input, its one-line editor on row 1, the help file
// readers, the help menu and the pager.
#pragma once

// Help file, in the current directory (key help) and in the program directory
// (pager sections).
constexpr const char HELP_FILE_NAME[] = "zorp_help.txt";
constexpr int HELP_LINE_MAX = 80;    // bytes kept of a help line
constexpr int HELP_LINE_COUNT = 300;
constexpr int KEY_HELP_LINE_COUNT = 7;

// The ten section headers: the key help first, then the sections of the help
// menu's items 1-9.
extern const char* const help_section_headers[10];

extern char help_lines[HELP_LINE_COUNT][82];
extern char key_help_lines[KEY_HELP_LINE_COUNT][81];

// A double-byte character typed as one key: KEY_DBCS | lead << 8 | trail.
constexpr int KEY_DBCS = 0x10000;

// One key for the editor: a byte, a double-byte character as KEY_DBCS | code,
// or one of the console's extended codes. ^Z ends the program here (screen
// cleared, code 0), after a confirmation when the problem is unsaved, and never
// reaches the caller.
int read_editor_key();

// Shows question on the message row and reads a key: true for 'Y', 'y' or
// confirm_key. The row is cleared and the cursor put back.
bool confirm_on_message_row(const char* question, int confirm_key);

// Reads a line on row 1 into input_line, with prompt in front of the text the
// caller left there. Result in input_line: empty when cancelled, "\n" for an
// empty line, otherwise the text without the prompt and leading blanks.
void read_line_input(const char* prompt);
// One editing key at byte position position of buffer (shown at column
// position + 1 of row 1); the first prompt_length bytes are not editable.
// Returns the new position.
int edit_line(int key, int position, int prompt_length, char* buffer);

// The key help from the current directory's help file; without the file the
// built-in text stays.
void load_key_help();
// Lines of the section that begins with header, from the program directory's
// help file: the number of lines, 0 without the file, HELP_LINE_COUNT (all
// empty) when the header is missing.
int load_help_section(const char* header);
// The help menu; a count of 1-8 opens that section at once.
void help_menu(int count);
// Shows a help section page by page, a page being the terminal's rows less the
// two of the "---" line and the prompt; returns the key that ended the pager.
int page_help_section(const char* header);
