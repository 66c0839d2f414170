/*
 * Walks Shift-JIS text one whole character at a time: SjisCharLength gives the step, and the two
 * finds and the path split advance by it, so a trail byte is never compared with the byte sought.
 */
#include "core/sjis_scan.h"

bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::size_t SjisCharLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) return 2;
  return 1;
}

std::size_t SjisFind(std::string_view text, char c, std::size_t from) {
  // Starts at 0 even when from is larger, since only a walk from the beginning tells a trail byte
  // from a character of its own.
  for (std::size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (i >= from && text[i] == c) return i;
  }
  return std::string_view::npos;
}

std::size_t SjisFindLast(std::string_view text, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == c) found = i;
  }
  return found;
}

std::vector<std::string> SjisSplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += SjisCharLength(path, i)) {
    if (path[i] == '\\' || path[i] == '/') {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < path.size()) parts.emplace_back(path.substr(start));
  return parts;
}
