#include "data/file_system.h"

#include <string>

// Minimal first form: backslashes become slashes. The resolver proper replaces this file.
namespace {
std::string& Root() {
  static std::string root;
  return root;
}
}  // namespace

void SetDataRoot(const std::string& root) {
  Root() = root;
  if (!Root().empty() && Root().back() != '/' && Root().back() != '\\') Root() += '/';
}

const std::string& GetDataRoot() { return Root(); }

std::string ChooseDataRoot(const std::string& argument, const std::string& fallback) {
  if (!argument.empty()) return argument;
  if (std::FILE* f = std::fopen("data", "r")) {
    std::fclose(f);
    return "data/";
  }
  return fallback;
}

std::string ResolveDataPath(const std::string& gamePath) {
  std::string p = gamePath;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

std::FILE* OpenDataFile(const std::string& gamePath, const char* mode) {
  return std::fopen(ResolveDataPath(gamePath).c_str(), mode);
}

void ClearDataPathCache() {}
