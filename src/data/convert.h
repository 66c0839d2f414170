#pragma once
// Value conversions shared by every table parser, and the split rule of the text formats.
//
// The split rule, on a NUL-terminated text: an empty text or one that starts with '\n' gives
// nothing; leading separators are skipped; runs of separators count as one; an empty token is
// never emitted; a '\n' ends the text and never becomes part of a token. The scan steps over
// Shift-JIS double-byte characters, so a separator byte that is the second half of a character
// does not split. Tokens are cut to kMaxTokenBytes (never inside a double-byte character).
//
// Numbers read as the Windows C runtime read them (atoi, atof), whatever the process locale:
// leading white space, an optional sign, digits; anything else ends the number and no digits
// give 0. Integers past the int32 range saturate instead of wrapping. Only decimal forms count,
// as on that runtime: "nan", "inf", "infinity" and hexadecimal forms ("0x10", "0x1p3"), which
// glibc's strtod reads, read as 0 (a "0x" form as the "0" before its 'x').
//
// A value with fewer ','-separated parts than its type needs leaves the destination unchanged
// (the caller's default stays) and the function returns false.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"

inline constexpr std::size_t kMaxTokenBytes = 255;

std::vector<std::string> SplitText(const char* text, char separator);
inline std::vector<std::string> SplitText(const std::string& text, char separator) {
  return SplitText(text.c_str(), separator);
}

// Bytes of the character at p (NUL-terminated): 2 for a Shift-JIS lead byte followed by a byte
// that can end a double-byte character, otherwise 1. A broken pair never hides an ASCII byte.
std::size_t SjisCharBytes(const char* p);

// The longest prefix of at most maxBytes bytes that does not end inside a double-byte character.
std::string CutSjis(const std::string& text, std::size_t maxBytes);

std::int32_t ToInt(const char* token);
inline std::int32_t ToInt(const std::string& token) { return ToInt(token.c_str()); }
float ToFloat(const char* token);
inline float ToFloat(const std::string& token) { return ToFloat(token.c_str()); }
// ToFloat of the text begin..end, which need not be NUL-terminated.
float ToFloat(const char* begin, const char* end);
// The bytes of the decimal number text begins with (its white space and sign included): digits
// with an optional '.' (at least one digit in all), then an optional exponent ('e' or 'E', an
// optional sign, at least one digit). 0 when it begins with no number.
std::size_t DecimalLength(const char* begin, const char* end);
// True only for exactly "true" (case-sensitive, nothing before or after).
bool ToBool(const std::string& token);

// 'x,y,z' and 'a,b,c,d' as floats.
bool ParseVector3(const std::string& text, Vector3& out);
bool ParseVector4(const std::string& text, Vector4& out);
// 'a,r,g,b' as a << 24 | r << 16 | g << 8 | b; the parts are OR-ed as read, without masking.
bool ParseColor(const std::string& text, std::uint32_t& argb);
// 'w,h' or 'min,max' as two integers, in the order written.
bool ParseIntPair(const std::string& text, std::int32_t& first, std::int32_t& second);
// A range 'min,max'; the two bounds in the order written (CRange::Set orders them).
inline bool ParseRange(const std::string& text, std::int32_t& a, std::int32_t& b) {
  return ParseIntPair(text, a, b);
}

// A table line split at '=': token 0 is the key, token 1 the value, further tokens are ignored.
// False (key and value untouched) for a line with fewer than two tokens.
struct KeyValue {
  std::string key;
  std::string value;
};
bool SplitKeyValue(const char* line, KeyValue& out);
