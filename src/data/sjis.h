#pragma once
// Shift-JIS text. Every string inside the game is Shift-JIS (code page 932) bytes, as the data
// files are; these are the only conversions to and from UTF-8 (window title, boxes, fonts, logs,
// JSON, file names on disk). The byte 0x5C ('\') is also the second byte of characters such as
// ソ and 表, so every scan for an ASCII byte steps over double-byte characters.
//
// Conversions use glibc iconv with code page CP932, which keeps 0x5C as '\' and 0x7E as '~'
// (iconv's SHIFT_JIS would make them a yen sign and an overline). No function here reads past
// its input, whatever the bytes are.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsSjisLeadByte(unsigned char c);

// Bytes taken by the character that starts at pos: 2 for a lead byte with a byte after it,
// otherwise 1 (a lone lead byte at the end is one byte); 0 when pos is at or past the end.
std::size_t SjisCharLength(std::string_view text, std::size_t pos);

// CP932 to UTF-8; a byte sequence CP932 does not define becomes U+FFFD (a lone lead byte at the
// end included), so the result is always valid UTF-8.
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to CP932; a character CP932 cannot hold, or a byte that is not UTF-8, becomes '?'.
std::string Utf8ToSjis(std::string_view utf8);

// Position of the ASCII byte c at or after from, never inside a double-byte character; npos if none.
std::size_t SjisFind(std::string_view text, char c, std::size_t from = 0);
// Last position of the ASCII byte c, never inside a double-byte character; npos if none.
std::size_t SjisFindLast(std::string_view text, char c);

// The components of a path split at '\' and '/' (never at a trail byte); empty components, as
// between two separators in a row or after a final separator, are left out.
std::vector<std::string> SjisSplitPath(std::string_view path);
