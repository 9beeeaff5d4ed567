// Console problem editor.
#pragma once

// The full-screen editor; ends the process.
[[noreturn]] void run_editor();
