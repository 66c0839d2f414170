#pragma once
// script: event scripts.
//
// Owns: script files and their labels (each line keeps its number in its file, for reports), the
// interpreter and its command table, operands, comparisons and variable stores, the named-word
// reader, and the per-object and common scripts' turns within a play frame.
// May call: core, platform, data (files, reports, conversions, the fatal exit and the current
// script line it names, the event log), render, sound, model, collision. It reaches the world and
// the game only through the host interface declared in script/script_host.h: objects by unique id
// and what a script may do to them, messages, choices, money and items, the shop, mode changes,
// the input box, music and sounds, and the event board. world/ and game/ implement it; tests give
// a small fake host.
// Files: script/script_host.h, script/script_mgr.h (files, lines, words, labels, the interpreter,
// the turn bound and the trace switch), script/operand.h (operands, comparisons, set_var and
// add_var), script/script_parser.h (named words), script/variable.h (the stores, and the
// process's "tmp." store).
// Called by: world (each object's script turn), game (saves write the global variables), app
// (the trace switch, the state dump's label and line).
// No script may hang or crash the program: a turn ends after kMaxLinesPerTurn lines whatever the
// script does, a short line reads its missing words as "", and every fatal error a line causes
// names its file and line.
