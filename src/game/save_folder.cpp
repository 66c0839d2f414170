/*
 * Picks one folder for the saves and keeps the answer in a function-local static. Decide first
 * tests whether the data root can be written; if so the root's own folder is used, otherwise
 * UserSaveFolder builds a path from the canonical root and the environment. ChooseSaveFolder
 * decides afresh at each call, while GetSaveFolder decides only when no choice is held.
 * MakeSaveFolder creates whichever folder is in force, and both ForgetSaveFolder and the
 * registered reset drop the choice.
 */
#include "game/save_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/process_state.h"
#include "data/file_system.h"

namespace {

struct SaveFolderState {
  bool decided = false;
  std::string folder;
};

SaveFolderState& State() {
  static SaveFolderState state;
  return state;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string CanonicalPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return std::string();
  return buffer;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  // The user database is asked only when HOME is unset or empty. The text is copied into the
  // returned string, because the record belongs to the C library and a later lookup may overwrite
  // it.
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return std::string();
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // A folder directly below "/" has no named parent: "/data" gives "", and UserSaveFolder then
  // keeps the plain name "data".
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// FNV-1a: short, stable across builds and machines.
std::uint32_t Hash(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  // Read as unsigned so that bytes above 0x7F give the same hash whether the platform's char is
  // signed or not.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// The folder a writable data root saves into: its existing "save" folder (in any letter case) or
// the one a save will create.
std::string RootSaveFolder() {
  const std::string existing = ResolveDataPath(GetDataRoot() + "save");
  if (!existing.empty() && IsFolder(existing)) return WithSlash(existing);
  return WithSlash((GetDataRoot().empty() ? std::string("./") : GetDataRoot()) + "save");
}

// An existing save folder answers for itself, even when the root around it is read-only. Without
// one the root must allow a new entry, which takes both write and search permission on a
// directory.
bool RootIsWritable() {
  const std::string existing = ResolveDataPath(GetDataRoot() + "save");
  if (!existing.empty() && IsFolder(existing)) return ::access(existing.c_str(), W_OK | X_OK) == 0;
  const std::string root = GetDataRoot().empty() ? std::string(".") : GetDataRoot();
  return ::access(root.c_str(), W_OK | X_OK) == 0;
}

std::string Decide() {
  if (RootIsWritable()) return RootSaveFolder();
  std::string canonical = CanonicalPath(GetDataRoot().empty() ? std::string(".") : GetDataRoot());
  // When the root cannot be resolved there is no stable path to name or hash, so the choice falls
  // back to the root's own folder.
  if (canonical.empty()) return RootSaveFolder();
  const std::string folder = UserSaveFolder(canonical, Environment("XDG_DATA_HOME"), HomeFolder());
  return folder.empty() ? RootSaveFolder() : WithSlash(folder);
}

// Creates each prefix of the path in turn: "/a/b" gives "" (skipped), "/a" and "/a/b". EEXIST is
// accepted because another process may create a folder between the test and the mkdir; the final
// IsFolder still fails if the name turns out to be a plain file.
bool MakeFolders(const std::string& path) {
  std::string partial;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty() && !IsFolder(partial) && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      return false;
    }
    start = slash + 1;
  }
  return IsFolder(path);
}

}  // namespace

std::string UserSaveFolder(const std::string& canonicalRoot, const std::string& xdgDataHome, const std::string& home) {
  // The XDG rule: a relative value is ignored.
  std::string base = !xdgDataHome.empty() && xdgDataHome[0] == '/' ? xdgDataHome : std::string();
  if (base.empty()) {
    if (home.empty()) return std::string();
    base = WithSlash(home) + ".local/share";
  }
  std::string name = LastComponent(canonicalRoot);
  // The root "/opt/game/data" yields "game-data", so the folder ends in
  // "mahoroba/game-data-HASH/save/".
  if (name == "data") {
    const std::string parent = LastComponent(ParentOf(canonicalRoot));
    if (!parent.empty()) name = parent + "-data";
  }
  // The root "/" has an empty last component.
  if (name.empty()) name = "game";
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(Hash(canonicalRoot)));
  return WithSlash(base) + "mahoroba/" + name + "-" + hash + "/save/";
}

void ChooseSaveFolder() {
  SaveFolderState& state = State();
  state.folder = Decide();
  state.decided = true;
  std::printf("save folder: %s\n", state.folder.c_str());
  std::fflush(stdout);
}

// The reference points into the shared state, so a later ChooseSaveFolder or ForgetSaveFolder
// changes the text seen through it. Copy it to keep a path across those calls.
const std::string& GetSaveFolder() {
  SaveFolderState& state = State();
  if (!state.decided) {
    state.folder = Decide();
    state.decided = true;
  }
  return state.folder;
}

void ForgetSaveFolder() { State() = SaveFolderState{}; }

bool MakeSaveFolder() {
  const std::string& folder = GetSaveFolder();
  if (IsFolder(folder)) return true;
  // An empty root must become "./" here exactly as in RootSaveFolder, or the prefix test would not
  // compare like with like for "./save/".
  const std::string root = GetDataRoot().empty() ? std::string("./") : GetDataRoot();
  if (folder.compare(0, root.size(), root) == 0) {
    // Inside the data root, through the data layer, which also drops its cached listing.
    MakeDataFolder(GetDataRoot() + "save");
    return IsFolder(folder);
  }
  std::string path = folder;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return MakeFolders(path);
}

namespace {
const ProcessStateReset kSaveFolderReset("save folder", ResetStage::Game, [] { State() = SaveFolderState{}; });
}  // namespace
