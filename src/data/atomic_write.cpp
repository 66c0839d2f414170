/*
 * Replaces a file through a temporary one beside it, and reads files back into a string.
 * WriteFileAtomically drives the helpers in a fixed order, and each must succeed before the next
 * runs, up to the rename; the folder sync after it cannot change the result. Failures travel back
 * as a step name plus the errno text through SetError. The write, sync, close and rename steps
 * also consult one process-wide fault record, read through Faults().
 */
#include "data/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/process_state.h"

namespace {

const AtomicWriteFaults* g_faults = nullptr;

// Falls back to a record with no limit and no failures set, so callers need no null check.
const AtomicWriteFaults& Faults() {
  static const AtomicWriteFaults none;
  return g_faults != nullptr ? *g_faults : none;
}

std::string Reason(const char* step, int code) { return std::string(step) + ": " + std::strerror(code); }

void SetError(std::string* error, const char* step, int code) {
  if (error != nullptr) *error = Reason(step, code);
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Folded by hand for A-Z only: the locale plays no part, and bytes of UTF-8 letters must match
    // exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Every byte, across short writes and interruptions; the fault hook may stop it early.
bool WriteAll(int fd, std::string_view bytes, std::string* error) {
  const std::size_t limit = Faults().failAfterBytes;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t want = bytes.size() - done;
    // With a limit of 10 and 25 bytes to write, the writes stop at 10 and the next pass reports
    // ENOSPC; a file of 10 bytes or fewer ends the loop first and succeeds.
    if (done >= limit) {
      SetError(error, "write", ENOSPC);
      return false;
    }
    // Cannot wrap below zero, since done is under limit here.
    if (want > limit - done) want = limit - done;
    const ssize_t wrote = ::write(fd, bytes.data() + done, want);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      SetError(error, "write", errno);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool SyncFile(int fd, std::string* error) {
  if (Faults().failSync) {
    SetError(error, "fsync", EIO);
    return false;
  }
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    SetError(error, "fsync", errno);
    return false;
  }
  return true;
}

bool CloseFile(int fd, std::string* error) {
  // close is not retried on EINTR: on Linux the descriptor is gone either way.
  const int closed = ::close(fd);
  // Tested after the real close, so an injected failure does not leak the descriptor.
  if (Faults().failClose) {
    SetError(error, "close", EIO);
    return false;
  }
  if (closed != 0) {
    SetError(error, "close", errno);
    return false;
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

void SetAtomicWriteFaults(const AtomicWriteFaults* faults) { g_faults = faults; }

std::string TemporaryNameFor(const std::string& name) { return "." + name + ".tmp"; }

std::string FindNameInFolder(const std::string& folder, const std::string& name) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link counts as an existing name even when its
  // target is gone.
  if (::lstat((folder + name).c_str(), &info) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::string();
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    // Keeping the smallest match makes the result independent of the order readdir gives: for
    // "save.dat", "SAVE.dat" wins over "Save.dat".
    if (EqualsIgnoringAsciiCase(candidate, name) && (found.empty() || candidate < found)) found = candidate;
  }
  ::closedir(dir);
  return found;
}

WriteResult WriteFileAtomically(const std::string& folder, const std::string& name, std::string_view bytes,
                                std::string* error) {
  const std::string temporary = folder + TemporaryNameFor(name);
  // A temporary file left by a process that was killed while saving is simply replaced.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "open", errno);
    return WriteResult::CannotCreate;
  }
  // A failed write skips the sync. The error is already recorded by then, so the result of the
  // close below is not looked at.
  if (!WriteAll(fd, bytes, error) || !SyncFile(fd, error)) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return WriteResult::Failed;
  }
  // The descriptor is released even when this fails, so only the temporary file is left to remove.
  if (!CloseFile(fd, error)) {
    ::unlink(temporary.c_str());
    return WriteResult::Failed;
  }
  // Looked up only now, so that the name replaced is the one on disk at the moment of the rename.
  std::string target = FindNameInFolder(folder, name);
  // No entry matches on a first save, which then gets the name as asked for.
  if (target.empty()) target = name;
  if (Faults().failRename) {
    ::unlink(temporary.c_str());
    SetError(error, "rename", EIO);
    return WriteResult::Failed;
  }
  if (::rename(temporary.c_str(), (folder + target).c_str()) != 0) {
    // Saved first, because unlink may overwrite errno.
    const int code = errno;
    ::unlink(temporary.c_str());
    SetError(error, "rename", code);
    return WriteResult::Failed;
  }
  SyncFolder(folder);
  return WriteResult::Ok;
}

bool ReadFileBytes(const std::string& path, std::string& out, std::size_t limit) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Checking the open descriptor rather than the path means the type and size belong to the very
  // file being read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  std::size_t want = static_cast<std::size_t>(info.st_size);
  // Capped before the resize, so limit bounds the memory taken as well as the bytes read.
  if (want > limit) want = limit;
  out.resize(want);
  std::size_t done = 0;
  while (done < want) {
    const ssize_t got = ::read(fd, out.data() + done, want - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      // Drops a partial read: whenever the result is false, out is empty.
      out.clear();
      return false;
    }
    if (got == 0) break;  // the file shrank since fstat
    done += static_cast<std::size_t>(got);
  }
  // If 100 bytes were expected but the file ended after 60, out keeps those 60 and the read still
  // succeeds.
  out.resize(done);
  ::close(fd);
  return true;
}

namespace {
// The fault record is only pointed to, not owned, so a reset just drops the pointer.
const ProcessStateReset kAtomicWriteReset("atomic write faults", ResetStage::Data, [] { SetAtomicWriteFaults(nullptr); });
}  // namespace
