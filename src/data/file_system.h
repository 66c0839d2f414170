#pragma once
// Data files on disk. The one function through which every data file is opened.
//
// A game path is the data root followed by a relative path in Shift-JIS with '\' (or '/')
// separators, exactly as the game forms it ("<root>basic_data\config_db.txt"). Opening turns
// '\' into '/', resolves "." and "..", refuses (like a missing file) any path that ends up
// outside the data root or whose relative part is absolute, and when a name does not exist as
// written looks each component up: its bytes as written, then its Shift-JIS bytes converted to
// UTF-8, then without regard to ASCII letter case, compared after the conversion. Directory
// listings are cached by folded name, except for directories the program writes into.

#include <cstdio>
#include <string>

// The data root as a host path (UTF-8). A trailing separator is added when missing.
void SetDataRoot(const std::string& root);
const std::string& GetDataRoot();

// The data root rule: the argument when not empty; else "data/" in the current directory when it
// exists; else the fallback (the installed demo game).
std::string ChooseDataRoot(const std::string& argument, const std::string& fallback);

// The host path a game path resolves to for reading; empty when there is no such file or the
// path is refused.
std::string ResolveDataPath(const std::string& gamePath);

// fopen of a game path. Modes with 'w' or 'a' create the file (in an existing folder) under its
// UTF-8 name. Returns null when missing or refused.
std::FILE* OpenDataFile(const std::string& gamePath, const char* mode);

// Drops the cached directory listings (after the program created or removed files).
void ClearDataPathCache();
