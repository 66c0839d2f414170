#pragma once
// Data files on disk. The one function through which every data file is opened.
//
// A game path is the data root followed by a relative path in Shift-JIS with '\' (or '/')
// separators, exactly as the game forms it ("<root>basic_data\config_db.txt"). The data root is
// a host path (UTF-8) and is used as it is set; only the relative part is looked up.
//
// The relative part is split into components (never at the 0x5C trail byte of ソ or 表), and "."
// and ".." are resolved as Windows does. Refused like a missing file (null or empty, errno
// ENOENT): a game path that does not begin with the data root, an absolute relative part
// (leading '\' or '/', or a drive letter such as "d:"), one whose ".." climbs above the root, and
// one that reaches outside the root through a symbolic link (checked on the canonical paths).
//
// Each component is then looked up in its folder: its bytes as written, then its Shift-JIS bytes
// converted to UTF-8 (how Linux tools unpack Japanese names), then without regard to ASCII letter
// case, compared after the conversion (folding Shift-JIS bytes would turn ア 83 41 into ヂ 83 61).
// A path that exists as written costs one lstat; folder listings, needed only for the case-blind
// step, are cached by folded name until ClearDataPathCache. Writing through OpenDataFile drops
// the listing of the folder written into.
//
// Owns: the data root and the listing cache. Calls: POSIX file functions and data/sjis only.

#include <cstdio>
#include <string>

// The data root as a host path (UTF-8). A trailing '/' is added when missing (a final '\' is
// taken as the separator and becomes '/'). Drops the cached listings.
void SetDataRoot(const std::string& root);
const std::string& GetDataRoot();

// The data root rule: the argument when not empty; else "data/" when a folder "data" exists in
// the current directory; else the fallback (the installed demo game).
std::string ChooseDataRoot(const std::string& argument, const std::string& fallback);

// The demo game that fallback names: `installedDemo` (relative to the program's folder, or
// absolute) when it is a folder, so that an installed copy plays its own demo wherever its prefix
// was copied or moved; else `sourceDemo`, the source tree's demo that a build-tree run plays.
// An empty programFolder (unknown) skips the installed copy.
std::string ChooseDemoRoot(const std::string& programFolder, const std::string& installedDemo,
                           const std::string& sourceDemo);

// The folder of the running program's file, symbolic links resolved (/proc/self/exe); empty when
// it cannot be read.
std::string ProgramFolder();

// The host path a game path resolves to (a file or a folder); empty when there is no such entry
// or the path is refused.
std::string ResolveDataPath(const std::string& gamePath);

// How a game path resolves, for the data checker: as written (or through its UTF-8 name), only
// without regard to letter case, not at all, or refused (outside the root, absolute, or leaving
// it through a link). host gets the host path when there is one.
enum class DataPathMatch { Exact, CaseOnly, Missing, Refused };
DataPathMatch MatchDataPath(const std::string& gamePath, std::string* host = nullptr);

// fopen of a game path. Modes with 'w' or 'a' create the file in an existing folder under its
// UTF-8 name, or reuse an existing file whose name matches by the lookup rules. Returns null when
// missing, refused, or a folder (errno ENOENT, resp. EISDIR for a folder).
std::FILE* OpenDataFile(const std::string& gamePath, const char* mode);

// Creates the folder a game path names (its parent folders must exist), under its UTF-8 name;
// true when it exists afterwards, also as an existing folder matched by the lookup rules.
bool MakeDataFolder(const std::string& gamePath);

// Drops the cached folder listings (after the program or someone else created or removed files).
void ClearDataPathCache();
