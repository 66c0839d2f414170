#pragma once
// Scanning Shift-JIS bytes (code page 932) without converting them. The byte 0x5C ('\\') is also
// the second byte of characters such as ソ and 表, so every scan for an ASCII byte steps over
// double-byte characters. No function here reads past its input, whatever the bytes are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsSjisLeadByte(unsigned char c);

// Bytes taken by the character that starts at pos: 2 for a lead byte with a byte after it,
// otherwise 1 (a lone lead byte at the end is one byte); 0 when pos is at or past the end.
std::size_t SjisCharLength(std::string_view text, std::size_t pos);

// Position of the ASCII byte c at or after from, never inside a double-byte character; npos if none.
std::size_t SjisFind(std::string_view text, char c, std::size_t from = 0);
// Last position of the ASCII byte c, never inside a double-byte character; npos if none.
std::size_t SjisFindLast(std::string_view text, char c);

// The components of a path split at '\' and '/' (never at a trail byte); empty components, as
// between two separators in a row or after a final separator, are left out.
std::vector<std::string> SjisSplitPath(std::string_view path);
