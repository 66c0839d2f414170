#include "data/file_system.h"

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/sjis.h"
#include "core/process_state.h"

namespace {

// Folded name (ASCII letters lowered after the conversion to UTF-8) -> name on disk.
using CFolderListing = std::unordered_map<std::string, std::string>;

struct CDataPathState {
  std::string root;  // as set, with its trailing '/'
  std::string canonicalRoot;  // realpath of the root; empty until needed
  std::unordered_map<std::string, CFolderListing> listings;  // by host folder path, ending in '/'
  std::unordered_set<std::string> insideFolders;  // host folders whose canonical path is inside
};

CDataPathState& State() {
  static CDataPathState state;
  return state;
}

// The folder the relative parts are appended to; an empty root means the current directory.
std::string HostRoot() { return State().root.empty() ? std::string("./") : State().root; }

std::string FoldAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    std::size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i < length || p[i + 1] < low || p[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Names on disk may be UTF-8 (the usual case) or raw Shift-JIS bytes (unpacked by a tool that
// kept them); both are compared in their UTF-8 form.
std::string DiskNameKey(const std::string& name) {
  return FoldAscii(IsValidUtf8(name) ? name : SjisToUtf8(name));
}

bool Exists(const std::string& hostPath, struct stat* info) { return ::lstat(hostPath.c_str(), info) == 0; }

bool IsUnder(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string RealPath(const std::string& hostPath) {
  char buffer[PATH_MAX];
  if (::realpath(hostPath.c_str(), buffer) == nullptr) return std::string();
  return buffer;
}

const std::string& CanonicalRoot() {
  CDataPathState& state = State();
  if (state.canonicalRoot.empty()) state.canonicalRoot = RealPath(HostRoot());
  return state.canonicalRoot;
}

// hostFolder ends in '/'. Cached, since the fast path must not pay a realpath per file.
bool FolderIsInside(const std::string& hostFolder) {
  CDataPathState& state = State();
  if (state.insideFolders.count(hostFolder) != 0) return true;
  const std::string& root = CanonicalRoot();
  if (root.empty()) return false;
  const std::string real = RealPath(hostFolder);
  if (real.empty() || !IsUnder(real, root)) return false;
  state.insideFolders.insert(hostFolder);
  return true;
}

// An entry found under the root is refused when a symbolic link on its way (or the entry itself)
// leads outside the canonical root: the same rule as a ".." that climbs out.
bool EntryIsInside(const std::string& hostPath, const struct stat& info) {
  const std::string& root = CanonicalRoot();
  if (root.empty()) return false;
  if (S_ISLNK(info.st_mode)) {
    const std::string real = RealPath(hostPath);
    return !real.empty() && IsUnder(real, root);
  }
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return false;
  return FolderIsInside(hostPath.substr(0, slash + 1));
}

const CFolderListing* Listing(const std::string& hostFolder) {
  CDataPathState& state = State();
  auto found = state.listings.find(hostFolder);
  if (found != state.listings.end()) return &found->second;
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return nullptr;
  CFolderListing listing;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Two names that differ only in letter case: take the same one every time.
    auto [slot, inserted] = listing.emplace(DiskNameKey(name), name);
    if (!inserted && name < slot->second) slot->second = name;
  }
  ::closedir(dir);
  return &state.listings.emplace(hostFolder, std::move(listing)).first->second;
}

// The name on disk of one component in a folder (ending in '/'), by the three lookup steps;
// empty when none matches.
std::string FindInFolder(const std::string& hostFolder, const std::string& part) {
  struct stat info {};
  if (Exists(hostFolder + part, &info)) return part;
  const std::string utf8 = SjisToUtf8(part);
  if (utf8 != part && Exists(hostFolder + utf8, &info)) return utf8;
  const CFolderListing* listing = Listing(hostFolder);
  if (listing == nullptr) return std::string();
  auto found = listing->find(FoldAscii(utf8));
  return found == listing->end() ? std::string() : found->second;
}

// The relative part of a game path as components, "." and ".." resolved. False when the path is
// refused: not under the root string, absolute, climbing above the root, or naming something no
// Linux file can be called (a NUL, or a '/' taken as the trail byte of a lead byte).
bool SplitGamePath(const std::string& gamePath, std::vector<std::string>* parts, bool* endsWithSeparator) {
  const std::string& root = State().root;
  if (gamePath.compare(0, root.size(), root) != 0) return false;
  const std::string_view rel = std::string_view(gamePath).substr(root.size());
  if (!rel.empty() && (rel[0] == '\\' || rel[0] == '/')) return false;
  if (rel.size() >= 2 && rel[1] == ':' && ((rel[0] >= 'A' && rel[0] <= 'Z') || (rel[0] >= 'a' && rel[0] <= 'z'))) {
    return false;
  }
  if (rel.find('\0') != std::string_view::npos) return false;

  *endsWithSeparator = false;
  for (std::size_t i = 0; i < rel.size(); i += SjisCharLength(rel, i)) {
    *endsWithSeparator = rel[i] == '\\' || rel[i] == '/';
  }
  parts->clear();
  for (std::string& part : SjisSplitPath(rel)) {
    if (part.find('/') != std::string::npos) return false;
    if (part == ".") continue;
    if (part == "..") {
      if (parts->empty()) return false;
      parts->pop_back();
      continue;
    }
    parts->push_back(std::move(part));
  }
  return true;
}

std::string Join(const std::string& base, const std::vector<std::string>& parts, std::size_t count, bool convert) {
  std::string path = base;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += convert ? SjisToUtf8(parts[i]) : parts[i];
  }
  return path;
}

// The host path of the first count components, checked to be inside the root; empty if none.
std::string ResolveParts(const std::vector<std::string>& parts, std::size_t count) {
  const std::string base = HostRoot();
  struct stat info {};
  if (count == 0) return Exists(base, &info) && !CanonicalRoot().empty() ? base : std::string();

  const std::string written = Join(base, parts, count, false);
  if (Exists(written, &info)) return EntryIsInside(written, info) ? written : std::string();
  const std::string converted = Join(base, parts, count, true);
  if (converted != written && Exists(converted, &info)) {
    return EntryIsInside(converted, info) ? converted : std::string();
  }

  std::string folder = base;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = FindInFolder(folder, parts[i]);
    if (name.empty()) return std::string();
    if (i + 1 == count) {
      const std::string path = folder + name;
      return Exists(path, &info) && EntryIsInside(path, info) ? path : std::string();
    }
    folder += name;
    folder += '/';
  }
  return std::string();
}

bool IsFolder(const std::string& hostPath) {
  struct stat info {};
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// For creating an entry: the host folder (ending in '/') that holds the last component, and the
// host path of that component (an existing entry matched by the lookup rules, or its UTF-8 name).
// A final separator is allowed only when the entry is a folder.
bool ResolveForCreate(const std::string& gamePath, bool folderEntry, std::string* hostFolder, std::string* hostPath) {
  std::vector<std::string> parts;
  bool endsWithSeparator = false;
  if (!SplitGamePath(gamePath, &parts, &endsWithSeparator) || parts.empty()) return false;
  if (endsWithSeparator && !folderEntry) return false;
  std::string folder = ResolveParts(parts, parts.size() - 1);
  if (folder.empty() || !IsFolder(folder)) return false;
  if (folder.back() != '/') folder += '/';
  if (!FolderIsInside(folder)) return false;

  const std::string& last = parts.back();
  std::string name = FindInFolder(folder, last);
  if (!name.empty()) {
    struct stat info {};
    if (!Exists(folder + name, &info) || !EntryIsInside(folder + name, info)) return false;
  } else {
    name = SjisToUtf8(last);
  }
  *hostFolder = folder;
  *hostPath = folder + name;
  return true;
}

}  // namespace

void SetDataRoot(const std::string& root) {
  CDataPathState& state = State();
  state.root = root;
  if (!state.root.empty() && state.root.back() == '\\') state.root.back() = '/';
  if (!state.root.empty() && state.root.back() != '/') state.root += '/';
  ClearDataPathCache();
}

const std::string& GetDataRoot() { return State().root; }

std::string ChooseDataRoot(const std::string& argument, const std::string& fallback) {
  if (!argument.empty()) return argument;
  if (IsFolder("data")) return "data/";
  return fallback;
}

std::string ChooseDemoRoot(const std::string& programFolder, const std::string& installedDemo,
                           const std::string& sourceDemo) {
  if (installedDemo.empty()) return sourceDemo;
  std::string installed = installedDemo;
  if (installed.front() != '/') {
    if (programFolder.empty()) return sourceDemo;
    installed = programFolder + (programFolder.back() == '/' ? "" : "/") + installed;
  }
  if (!IsFolder(installed)) return sourceDemo;
  // The program's folder is canonical, so folding its ".." away names the same folder; the data
  // root reads "/opt/game/share/..." rather than "/opt/game/bin/../share/...".
  return std::filesystem::path(installed).lexically_normal().string();
}

std::string ProgramFolder() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ResolveDataPath(const std::string& gamePath) {
  std::vector<std::string> parts;
  bool endsWithSeparator = false;
  std::string host;
  if (SplitGamePath(gamePath, &parts, &endsWithSeparator)) host = ResolveParts(parts, parts.size());
  if (host.empty()) errno = ENOENT;
  return host;
}

DataPathMatch MatchDataPath(const std::string& gamePath, std::string* host) {
  std::vector<std::string> parts;
  bool endsWithSeparator = false;
  if (!SplitGamePath(gamePath, &parts, &endsWithSeparator)) return DataPathMatch::Refused;
  const std::string found = ResolveParts(parts, parts.size());
  if (host != nullptr) *host = found;
  const std::string base = HostRoot();
  const std::string written = Join(base, parts, parts.size(), false);
  const std::string converted = Join(base, parts, parts.size(), true);
  struct stat info {};
  const bool literal = Exists(written, &info) || (converted != written && Exists(converted, &info));
  if (found.empty()) return literal ? DataPathMatch::Refused : DataPathMatch::Missing;
  return literal ? DataPathMatch::Exact : DataPathMatch::CaseOnly;
}

std::FILE* OpenDataFile(const std::string& gamePath, const char* mode) {
  const bool creates = std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
  std::string host;
  std::string folder;
  if (creates) {
    if (!ResolveForCreate(gamePath, false, &folder, &host)) host.clear();
  } else {
    host = ResolveDataPath(gamePath);
  }
  if (host.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  std::FILE* file = std::fopen(host.c_str(), mode);
  if (creates) State().listings.erase(folder);
  if (file == nullptr) return nullptr;
  // Linux opens a folder for reading; Windows does not, and games rely on a path without a file
  // name (a record with no "path") failing.
  struct stat info {};
  if (::fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

bool MakeDataFolder(const std::string& gamePath) {
  std::string folder;
  std::string host;
  if (!ResolveForCreate(gamePath, true, &folder, &host)) {
    errno = ENOENT;
    return false;
  }
  if (IsFolder(host)) return true;
  const bool made = ::mkdir(host.c_str(), 0755) == 0;
  State().listings.erase(folder);
  return made || IsFolder(host);
}

void ClearDataPathCache() {
  CDataPathState& state = State();
  state.listings.clear();
  state.insideFolders.clear();
  state.canonicalRoot.clear();
}

namespace {
const ProcessStateReset kDataRootReset("data root", ResetStage::Data, [] { State() = CDataPathState{}; });
}  // namespace
