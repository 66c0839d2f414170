/*
 * Cuts path strings at their last separator or dot and strips a fixed suffix from names, leaving
 * character boundaries to the Shift-JIS scan helpers. FileNameOf and DirectoryOf share
 * LastSeparator, so joining their results, directory first, gives back the original path.
 */
#include "core/path.h"

#include "core/sjis_scan.h"

namespace {

// The last '/' or '\' that is a character of its own (not the trail byte of ソ, 表, ...).
std::size_t LastSeparator(std::string_view path) {
  const std::size_t slash = SjisFindLast(path, '/');
  const std::size_t backslash = SjisFindLast(path, '\\');
  // npos is the largest value of its type, so it must be handled before the comparison, where it
  // would win as the later position.
  if (slash == std::string_view::npos) return backslash;
  if (backslash == std::string_view::npos) return slash;
  return slash > backslash ? slash : backslash;
}

}  // namespace

std::string FileNameOf(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string WithoutExtension(std::string_view path) {
  const std::size_t at = SjisFindLast(path, '.');
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string RemoveSamplerSuffix(std::string_view name) {
  static constexpr std::string_view kSuffix = "-sampler";
  std::string out;
  out.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    // Tested only at character starts, and again straight after a removal, so "a-sampler-sampler"
    // becomes "a".
    if (name.substr(pos, kSuffix.size()) == kSuffix) {
      pos += kSuffix.size();
      continue;
    }
    const std::size_t length = SjisCharLength(name, pos);
    out.append(name.substr(pos, length));
    pos += length;
  }
  return out;
}
