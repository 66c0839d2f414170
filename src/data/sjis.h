#pragma once
// Shift-JIS text. Every string inside the game is Shift-JIS (code page 932) bytes, as the data
// files are; these are the only conversions to and from UTF-8 (window title, boxes, fonts, logs,
// JSON, file names on disk). The byte 0x5C ('\') is also the second byte of characters such as
// ソ and 表, so every scan for an ASCII byte steps over double-byte characters.
//
// Conversions use glibc iconv with code page CP932, which keeps 0x5C as '\' and 0x7E as '~'
// (iconv's SHIFT_JIS would make them a yen sign and an overline). No function here reads past
// its input, whatever the bytes are.

#include <string>
#include <string_view>

#include "core/sjis_scan.h"

// CP932 to UTF-8; a byte sequence CP932 does not define becomes U+FFFD (a lone lead byte at the
// end included), so the result is always valid UTF-8.
std::string SjisToUtf8(std::string_view sjis);
// UTF-8 to CP932; a character CP932 cannot hold, or a byte that is not UTF-8, becomes '?'.
std::string Utf8ToSjis(std::string_view utf8);
