#pragma once
// Ending the process from anywhere in the game: fatal data errors end it with exit code 1 right
// after their box. The shell installs a hook that writes what automated runs expect at exit
// (the exit state, the log's exit line) before the process ends.
//
// A non-zero exit while a script line executes (data/script_line.h) first names that line on the
// standard error ("fatal exit 1 (at village.txt:12)") and in the event log ("fatal 1 (at
// village.txt:12)"): the box of a fatal error names what was missing, this line names where the
// game asked for it. Other exits add nothing to what their box said.

using ExitHook = void (*)(int code);

void SetExitHook(ExitHook hook);
[[noreturn]] void ExitProcess(int code);
