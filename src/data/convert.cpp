/*
 * Turns table text into tokens, and tokens into numbers, flags, vectors and colours. SplitText
 * cuts a line at a separator and relies on SjisCharBytes for the width of each character;
 * SplitKeyValue uses it with '=', the Parse functions with ',' through SplitParts. These write
 * their outputs only after the token count has been checked. ToFloat lets DecimalLength mark the
 * number first and then converts just those bytes.
 */
#include "data/convert.h"

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "data/sjis.h"

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Created once and kept: with the "C" locale "1.5" reads as 1.5 even where the process locale has
// a decimal comma. If newlocale fails, ToFloat falls back to plain strtod.
locale_t ClassicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// The first count ','-separated parts of text, or false when there are fewer.
bool SplitParts(const std::string& text, std::size_t count, std::vector<std::string>& parts) {
  // Runs of commas count as one separator, so "1,,3" yields two parts and fails a count of 3;
  // parts beyond count are accepted and unused.
  parts = SplitText(text, ',');
  return parts.size() >= count;
}

}  // namespace

std::size_t SjisCharBytes(const char* p) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (!IsSjisLeadByte(lead)) return 1;
  const auto trail = static_cast<unsigned char>(p[1]);
  // A lead byte just before the terminating NUL gives 1, so a caller stepping by the result cannot
  // jump over the end. 0x83 0x5C gives 2; 0x83 followed by '=' (0x3D) gives 1 and leaves the '='
  // to be seen.
  return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

std::vector<std::string> SplitText(const char* text, char separator) {
  std::vector<std::string> tokens;
  if (text == nullptr || *text == '\0' || *text == '\n') return tokens;
  // A NUL separator could never be met inside the text; it would only run the skips past its end.
  if (separator == '\0') separator = '\n';
  const char* p = text;
  while (*p == separator) ++p;
  std::string token;
  auto emit = [&] {
    if (!token.empty()) tokens.push_back(token);
    token.clear();
  };
  while (*p != '\0' && *p != '\n') {
    if (*p == separator) {
      emit();
      while (*p == separator) ++p;
      continue;
    }
    const std::size_t n = SjisCharBytes(p);
    if (token.size() + n <= kMaxTokenBytes) token.append(p, n);
    // Moves on even when the token is full, so the surplus of an overlong token does not start a
    // new one.
    p += n;
  }
  emit();
  return tokens;
}

std::string CutSjis(const std::string& text, std::size_t maxBytes) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t n = SjisCharBytes(text.c_str() + pos);
    // With maxBytes 3, two double-byte characters give 2 bytes, since the second would end at 4.
    if (pos + n > maxBytes) break;
    pos += n;
  }
  return text.substr(0, pos);
}

std::int32_t ToInt(const char* token) {
  if (token == nullptr) return 0;
  const char* p = token;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulated as a negative number so that INT32_MIN itself needs no special case.
  constexpr std::int64_t kLimit = -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) - 1;
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Once the limit is reached, further digits are consumed without arithmetic, so value * 10
    // stays well inside 64 bits however long the number is.
    if (value > kLimit) value = value * 10 - (*p - '0');
    if (value < kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(value);
  // The magnitude 2147483648 has no positive int32 form: "2147483648", and anything larger,
  // already clamped to it, gives 2147483647.
  if (value < -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(-value);
}

std::size_t DecimalLength(const char* begin, const char* end) {
  const auto digit = [&](const char* p) { return p < end && *p >= '0' && *p <= '9'; };
  const char* p = begin;
  while (p < end && IsCSpace(*p)) ++p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  bool digits = false;
  for (; digit(p); ++p) digits = true;
  if (p < end && *p == '.') {
    for (++p; digit(p); ++p) digits = true;
  }
  if (!digits) return 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* exponent = p + 1;
    if (exponent < end && (*exponent == '+' || *exponent == '-')) ++exponent;
    // p moves past the 'e' only when an exponent digit follows, so "1e+" has length 1 and "1.5e3x"
    // has length 5.
    if (digit(exponent)) {
      for (p = exponent; digit(p); ++p) {
      }
    }
  }
  return static_cast<std::size_t>(p - begin);
}

float ToFloat(const char* begin, const char* end) {
  // strtod is given the decimal number alone, so that it can read no other form.
  const std::size_t length = DecimalLength(begin, end);
  if (length == 0) return 0.0f;
  char shortCopy[64];
  std::string longCopy;
  const char* number = shortCopy;
  // Strictly less leaves room for the NUL: up to 63 bytes use the stack buffer, longer numbers go
  // through a string.
  if (length < sizeof shortCopy) {
    std::memcpy(shortCopy, begin, length);
    shortCopy[length] = '\0';
  } else {
    longCopy.assign(begin, length);
    number = longCopy.c_str();
  }
  const locale_t locale = ClassicLocale();
  const double d = locale != static_cast<locale_t>(nullptr) ? strtod_l(number, nullptr, locale)
                                                             : std::strtod(number, nullptr);
  // Out of float's range the conversion is undefined in C++; IEEE rounding gives infinity.
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

float ToFloat(const char* token) {
  if (token == nullptr) return 0.0f;
  return ToFloat(token, token + std::strlen(token));
}

bool ToBool(const std::string& token) { return token == "true"; }

bool ParseVector3(const std::string& text, Vector3& out) {
  std::vector<std::string> parts;
  if (!SplitParts(text, 3, parts)) return false;
  out = {ToFloat(parts[0]), ToFloat(parts[1]), ToFloat(parts[2])};
  return true;
}

bool ParseVector4(const std::string& text, Vector4& out) {
  std::vector<std::string> parts;
  if (!SplitParts(text, 4, parts)) return false;
  out = {ToFloat(parts[0]), ToFloat(parts[1]), ToFloat(parts[2]), ToFloat(parts[3])};
  return true;
}

bool ParseColor(const std::string& text, std::uint32_t& argb) {
  std::vector<std::string> parts;
  if (!SplitParts(text, 4, parts)) return false;
  const auto part = [&](int i) { return static_cast<std::uint32_t>(ToInt(parts[static_cast<std::size_t>(i)])); };
  // For "255,16,32,48" this gives 0xFF102030.
  argb = part(0) << 24 | part(1) << 16 | part(2) << 8 | part(3);
  return true;
}

bool ParseIntPair(const std::string& text, std::int32_t& first, std::int32_t& second) {
  std::vector<std::string> parts;
  if (!SplitParts(text, 2, parts)) return false;
  first = ToInt(parts[0]);
  second = ToInt(parts[1]);
  return true;
}

bool SplitKeyValue(const char* line, KeyValue& out) {
  std::vector<std::string> tokens = SplitText(line, '=');
  if (tokens.size() < 2) return false;
  out.key = std::move(tokens[0]);
  out.value = std::move(tokens[1]);
  return true;
}
