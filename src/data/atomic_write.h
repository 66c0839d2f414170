#pragma once
// Files the game writes and must never lose (the saves): a file is replaced whole or not at all.
//
// WriteFileAtomically writes the bytes to a temporary file in the target's own folder, checks
// every write, syncs the file to the disk, closes it (checked too), renames it over the old file
// and then syncs the folder, so that after a crash or a kill at any moment the folder holds either
// the old file or the new one, each whole. On a failure before the rename the old file is left
// byte for byte as it was and the temporary file is removed. The folder's own sync comes after the
// rename and only makes the new name durable: where a file system refuses it, the save stands.
//
// Folders given here are host paths (UTF-8) ending in '/'; names are host names. The folder is
// listed afresh at every lookup (a folder the program writes into is never cached).
//
// Owns: the test hook of injected failures. Calls: POSIX file functions only.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

// Failures a test injects into the next writes (none by default).
struct AtomicWriteFaults {
  // The write stops with "no space left" once this many bytes of the file are written.
  std::size_t failAfterBytes = std::numeric_limits<std::size_t>::max();
  bool failSync = false;
  bool failClose = false;
  bool failRename = false;
};
// Null for none. The record must outlive the writes it is meant for.
void SetAtomicWriteFaults(const AtomicWriteFaults* faults);

enum class WriteResult {
  Ok,
  CannotCreate,  // the temporary file could not be created (no such folder, no permission)
  Failed,        // a write, the sync, the close or the rename failed
};

// The file folder + name (an existing file whose name matches name without regard to ASCII
// letter case is the one replaced). error receives the reason of a failure.
WriteResult WriteFileAtomically(const std::string& folder, const std::string& name, std::string_view bytes,
                                std::string* error = nullptr);

// The temporary file WriteFileAtomically uses for name: "." + name + ".tmp" in the same folder.
std::string TemporaryNameFor(const std::string& name);

// The entry of the folder called name: as written when it exists, else the first in byte order
// whose name equals it without regard to ASCII letter case; empty when there is none.
std::string FindNameInFolder(const std::string& folder, const std::string& name);

// The bytes of a regular file, at most limit of them; false when it cannot be opened or read, or
// is not a regular file.
bool ReadFileBytes(const std::string& path, std::string& out,
                   std::size_t limit = std::numeric_limits<std::size_t>::max());
