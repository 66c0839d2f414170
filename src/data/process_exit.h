#pragma once
// Ending the process from anywhere in the game: fatal data errors end it with exit code 1 right
// after their box. The shell installs a hook that writes what automated runs expect at exit
// (the exit state, the log's exit line) before the process ends.

using ExitHook = void (*)(int code);

void SetExitHook(ExitHook hook);
[[noreturn]] void ExitProcess(int code);
