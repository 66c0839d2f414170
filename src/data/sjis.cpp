#include "data/sjis.h"

// Minimal first form; the iconv-based conversion replaces this file.
bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string SjisToUtf8(std::string_view sjis) { return std::string(sjis); }
std::string Utf8ToSjis(std::string_view utf8) { return std::string(utf8); }

std::size_t SjisFind(std::string_view text, char c, std::size_t from) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i >= from && text[i] == c) return i;
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

std::size_t SjisFindLast(std::string_view text, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) found = i;
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return found;
}
