#pragma once
// Shift-JIS text. Every string inside the game is Shift-JIS (code page 932) bytes, as the data
// files are; these are the only conversions to and from UTF-8 (window title, boxes, fonts, logs,
// JSON, file names on disk). The byte 0x5C ('\') is also the second byte of characters such as
// ソ and 表, so every scan for an ASCII byte steps over double-byte characters.

#include <cstddef>
#include <string>
#include <string_view>

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsSjisLeadByte(unsigned char c);

// CP932 to UTF-8; a byte sequence CP932 does not define becomes U+FFFD (a lone lead byte at the
// end included), so the result is always valid UTF-8.
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to CP932; a character CP932 cannot hold becomes '?'.
std::string Utf8ToSjis(std::string_view utf8);

// Position of the ASCII byte c at or after from, never inside a double-byte character; npos if none.
std::size_t SjisFind(std::string_view text, char c, std::size_t from = 0);
// Last position of the ASCII byte c, never inside a double-byte character; npos if none.
std::size_t SjisFindLast(std::string_view text, char c);
