#pragma once
// Ending the process from anywhere in the game: fatal data errors end it with exit code 1 right
// after their box. The shell installs a hook that writes what automated runs expect at exit
// (the exit state, the log's exit line) before the process ends.
//
// A non-zero exit first says so on the standard error and in the event log ("fatal CODE"), with
// the script line being executed when there is one (" (at village.txt:12)", data/script_line.h):
// the box of a fatal error names what was missing, this line names where the game asked for it.

using ExitHook = void (*)(int code);

void SetExitHook(ExitHook hook);
[[noreturn]] void ExitProcess(int code);
