#include "model/number_parser.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "data/convert.h"

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ToFloat's narrowing of strtod's double.
float NarrowLikeToFloat(double d) {
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

}  // namespace

std::string LimitedToken(const char* begin, const char* end) {
  std::string token;
  const std::string raw(begin, end);
  for (const char* p = raw.c_str(); *p != '\0';) {
    const std::size_t n = SjisCharBytes(p);
    if (token.size() + n <= kMaxTokenBytes) token.append(p, n);
    p += n;
  }
  return token;
}

float ScanFloat(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Decimal forms only, as ToFloat reads them: from_chars would read "inf" and "nan" too. A
  // "0x" form reads as its "0", which from_chars stops after.
  if (p == end || (static_cast<unsigned char>(*p - '0') > 9 && *p != '.')) return 0.0f;
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0f;
  // Overflow and underflow: strtod's own results (infinity, the rounded tiny value).
  if (r.ec == std::errc::result_out_of_range) return ToFloat(begin, end);
  return NarrowLikeToFloat(negative ? -value : value);
}

std::int32_t ScanInt(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return value >= kLimit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::uint64_t kIntPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A plain decimal ([sign] digits [. digits] [e [sign] digits]) at p whose digits fit in 2^53 and
// whose power of ten is at most 22 either way: the double is then one correctly rounded
// operation on exact operands, the value strtod gives. Sets next to the first byte after it;
// false for anything else (the caller takes the general path).
inline bool FastDecimal(const char* p, const char* end, float& out, const char*& next) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  const char* first = p;
  while (p < end && static_cast<unsigned char>(*p - '0') <= 9) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
  std::ptrdiff_t digits = p - first;
  int exponent = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') <= 9) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
    exponent = -static_cast<int>(p - fraction);
    digits += p - fraction;
  }
  // 19 digits cannot overflow; leading zeros count, which only sends more numbers the long way.
  if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '-' || *p == '+')) negativeExponent = *p++ == '-';
    if (p == end || static_cast<unsigned char>(*p - '0') > 9) return false;
    int e = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') <= 9) {
      e = e * 10 + (*p++ - '0');
      if (e > 400) return false;
    }
    exponent += negativeExponent ? -e : e;
  }
  if (exponent < -22 || exponent > 22) return false;
  double value = static_cast<double>(mantissa);
  value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
  out = static_cast<float>(negative ? -value : value);
  next = p;
  return true;
}

// Eight bytes at p as a little-endian word (the first byte lowest), zeros for bytes at or past
// end, so nothing past the text is read.
inline std::uint64_t Load8(const char* p, const char* end) {
  std::uint64_t w = 0;
  if (end - p >= 8) {
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  } else {
    // Assembled by shifts: byte stores read back as one word would stall the store buffer.
    for (int i = 0; p + i < end; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return w;
}

// The number of ASCII digits w begins with (8 when all its bytes are digits), without a branch
// per byte: digit lengths vary from number to number, and a loop mispredicts at every end.
inline int LeadingDigits(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u;
  // A byte is zero up to the first non-digit exactly when it is a digit: its high nibble is 3
  // and adding 6 keeps it 3 (a carry out of a non-digit only reaches the bytes after it).
  const std::uint64_t nonDigit = ((w & kHigh) ^ kThrees) | (((w + 0x0606060606060606u) & kHigh) ^ kThrees);
  const std::uint64_t nonZero =
      (((nonDigit & 0x7F7F7F7F7F7F7F7Fu) + 0x7F7F7F7F7F7F7F7Fu) | nonDigit) & 0x8080808080808080u;
  return nonZero == 0 ? 8 : __builtin_ctzll(nonZero) >> 3;
}

// The value of the first n (0..8) digit bytes of w.
inline std::uint64_t DigitsValue(std::uint64_t w, int n) {
  // Shifted so that the digits are the last of eight (zeros before them read as leading zeros);
  // two shifts because one by 64 bits is undefined.
  const int shift = 4 * (8 - n);
  w = (w << shift) << shift;
  w = ((w & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  w = ((w & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return ((w & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// The common exporter form [-]digits[.digits] with at most 15 digits in all, ending at end or
// at a space: the mantissa and the power of ten are then exact doubles and their quotient is
// the correctly rounded double strtod gives. False for anything else (the caller goes on with
// FastDecimal, then the general path).
inline bool SwarDecimal(const char* p, const char* end, float& out, const char*& next) {
  const bool negative = p < end && *p == '-';
  p += negative ? 1 : 0;
  // The commonest token of all, one digit ("0" and "1" fill matrices and normals).
  if (p < end && static_cast<unsigned char>(*p - '0') <= 9 && (p + 1 == end || p[1] == ' ')) {
    const float digit = static_cast<float>(*p - '0');
    out = std::bit_cast<float>(std::bit_cast<std::uint32_t>(digit) | (std::uint32_t{negative} << 31));
    next = p + 1;
    return true;
  }
  std::uint64_t w = Load8(p, end);
  const int intDigits = LeadingDigits(w);
  if (intDigits == 8) return false;
  std::uint64_t mantissa = DigitsValue(w, intDigits);
  p += intDigits;
  int fracDigits = 0;
  if (p < end && *p == '.') {
    ++p;
    w = Load8(p, end);
    fracDigits = LeadingDigits(w);
    mantissa = mantissa * kIntPowersOfTen[fracDigits] + DigitsValue(w, fracDigits);
    p += fracDigits;
    if (fracDigits == 8) {
      w = Load8(p, end);
      const int more = LeadingDigits(w);
      if (intDigits + fracDigits + more > 15) return false;
      mantissa = mantissa * kIntPowersOfTen[more] + DigitsValue(w, more);
      fracDigits += more;
      p += more;
    }
  }
  if (intDigits + fracDigits == 0 || (p < end && *p != ' ')) return false;
  if (mantissa < (1u << 24) && fracDigits <= 10) {
    // Both operands are exact floats, and a quotient of floats rounded to double and then to
    // float is the float quotient itself (53 >= 2 x 24 + 2 bits): the float division gives
    // the same bits as the double one narrowed, sooner.
    const float quotient = static_cast<float>(mantissa) / kFloatPowersOfTen[fracDigits];
    out = std::bit_cast<float>(std::bit_cast<std::uint32_t>(quotient) | (std::uint32_t{negative} << 31));
    next = p;
    return true;
  }
  const double whole = static_cast<double>(mantissa);
  const double magnitude = fracDigits == 0 ? whole : whole / kPowersOfTen[fracDigits];
  // The sign joins as a bit (the quotient is never negative, so this is its exact negation):
  // signs vary from number to number and a branch on them mispredicts.
  const double value =
      std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | (std::uint64_t{negative} << 63));
  out = static_cast<float>(value);
  next = p;
  return true;
}

// A plain number at p, the fast forms first.
inline bool AnyFastDecimal(const char* p, const char* end, float& out, const char*& next) {
  if (SwarDecimal(p, end, out, next)) return true;
  return FastDecimal(p, end, out, next) && (next == end || *next == ' ');
}

// Unsigned decimals of up to seven digits (no saturation possible) ending at end or a space.
inline bool SwarInt(const char* p, const char* end, std::int32_t& out, const char*& next) {
  // One digit: joint numbers and influence counts.
  if (p < end && static_cast<unsigned char>(*p - '0') <= 9 && (p + 1 == end || p[1] == ' ')) {
    out = *p - '0';
    next = p + 1;
    return true;
  }
  const std::uint64_t w = Load8(p, end);
  const int n = LeadingDigits(w);
  if (n == 0 || n == 8) return false;
  p += n;
  if (p < end && *p != ' ') return false;
  out = static_cast<std::int32_t>(DigitsValue(w, n));
  next = p;
  return true;
}

// The split at spaces of a line's content (no NUL; a '\n' only as its last byte), appended to
// out: each token parsed by fast(begin, end, value, next) when it can (next is then end or a
// space), else converted by general(begin, end).
template <class T, class Fast, class General>
void SplitContent(std::string_view text, std::vector<T>& out, Fast&& fast, General&& general) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end || *p == '\n') return;
  if (end[-1] == '\n') --end;
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    const char* start = p;
    const char* next = nullptr;
    T value;
    if (fast(p, end, value, next)) {
      out.push_back(value);
      p = next;
      continue;
    }
    while (p < end && *p != ' ') ++p;
    if (static_cast<std::size_t>(p - start) <= kMaxTokenBytes) {
      out.push_back(general(start, p));
    } else {
      const std::string token = LimitedToken(start, p);
      out.push_back(general(token.data(), token.data() + token.size()));
    }
  }
}

// ---- Padded content: the byte after it is readable, and no digit, space or '.' ----
//
// There the digit and space loops need no bound (they stop at that byte at the latest), and the values
// gather in a small local buffer that joins the result in blocks: the exporter forms cost a few
// instructions per byte and every other token takes the general path.

// The values join out in blocks of kBlockValues, from a buffer of the caller's with its count in
// a local variable: a count kept in an object whose buffer escapes to insert is stored and
// loaded again for every value, a dependency through memory from one token to the next.
constexpr std::size_t kBlockValues = 256;

template <class T>
inline void AddToBlock(std::vector<T>& out, T (&block)[kBlockValues], std::size_t& n, T value) {
  block[n++] = value;
  if (n == kBlockValues) {
    out.insert(out.end(), block, block + kBlockValues);
    n = 0;
  }
}

inline unsigned DigitAt(const char* p) { return static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0'; }

// value followed by the digits at p, two a step (indices and fractions run to several digits);
// p ends on the first byte that is no digit. Wraps for runs too long, which callers refuse.
template <class T>
T TakeDigits(const char*& p, T value) {
  for (;;) {
    const unsigned d0 = DigitAt(p);
    if (d0 > 9) return value;
    const unsigned d1 = DigitAt(p + 1);
    if (d1 > 9) {
      ++p;
      return value * 10 + d0;
    }
    value = value * 100 + (d0 * 10 + d1);
    p += 2;
  }
}

// The token from start (its end found at the next space or at end), through general, cut to the
// token limit as the split rule cuts it.
template <class General>
auto GeneralToken(const char* start, const char*& p, const char* end, General& general) {
  while (p < end && *p != ' ') ++p;
  if (static_cast<std::size_t>(p - start) <= kMaxTokenBytes) return general(start, p);
  const std::string token = LimitedToken(start, p);
  return general(token.data(), token.data() + token.size());
}

// Unsigned decimals of up to nine digits (no saturation possible) directly, the rest through
// ScanInt.
void SplitPaddedInts(const char* p, const char* end, std::vector<std::int32_t>& out) {
  auto general = [](const char* b, const char* e) { return ScanInt(b, e); };
  std::int32_t block[kBlockValues];
  std::size_t n = 0;
  while (p < end && *p == ' ') ++p;
  while (p < end) {
    const char* start = p;
    const unsigned first = DigitAt(p);
    // One digit and a space: joint numbers and influence counts (the byte at end is no space).
    const unsigned second = DigitAt(p + 1);  // p + 1 is at most end, which is readable
    if (first <= 9 && p[1] == ' ') {
      AddToBlock(out, block, n, static_cast<std::int32_t>(first));
      p += 2;
    } else {
      // The two digits already read start the run.
      const bool two = first <= 9 && second <= 9;
      p += two ? 2 : 0;
      const std::uint32_t value = TakeDigits(p, two ? first * 10 + second : 0u);
      const auto digits = p - start;
      // Unsigned: no digits wraps to the top, one test for 1..9 digits.
      if (static_cast<std::size_t>(digits - 1) > 8 || (*p != ' ' && p != end)) {
        p = start;
        AddToBlock(out, block, n, GeneralToken(start, p, end, general));
      } else {
        AddToBlock(out, block, n, static_cast<std::int32_t>(value));
      }
    }
    while (*p == ' ') ++p;  // p is at a space or at end
  }
  out.insert(out.end(), block, block + n);
}

// [-]digits[.digits] with at most 15 digits directly: the mantissa and the power of ten are
// exact doubles and their quotient is the correctly rounded double strtod gives; below 2^24 and
// 10^10 both are exact floats, and a quotient of floats rounded to double and then to float is
// the float quotient itself (53 >= 2 x 24 + 2 bits), so the float division gives those bits
// sooner. Other forms through the general fast paths, then ScanFloat.
void SplitPaddedFloats(const char* p, const char* end, std::vector<float>& out) {
  auto general = [](const char* b, const char* e) {
    float v;
    const char* next;
    return AnyFastDecimal(b, e, v, next) && next == e ? v : ScanFloat(b, e);
  };
  // The magnitudes are never negative, so a product with the sign is its exact copysign (a zero
  // turning -0), in one instruction.
  static constexpr float kSigns[2] = {1.0f, -1.0f};
  static constexpr float kDigits[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  float block[kBlockValues];
  std::size_t n = 0;
  while (p < end && *p == ' ') ++p;
  while (p < end) {
    const char* start = p;
    const unsigned negative = *p == '-';
    p += negative;
    const unsigned first = DigitAt(p);
    // One digit and a space: "0" and "1" fill matrices and normals (the byte at end is no space).
    if (first <= 9 && p[1] == ' ') {
      AddToBlock(out, block, n, kDigits[first] * kSigns[negative]);
      p += 2;
      while (*p == ' ') ++p;
      continue;
    }
    // A one-digit integer part ("0.", "1.") without the loop: the commonest of all.
    const char* digitsFrom = p;
    std::uint64_t mantissa = 0;
    if (first <= 9 && DigitAt(p + 1) > 9) {
      mantissa = first;
      ++p;
    } else {
      mantissa = TakeDigits(p, mantissa);
    }
    auto digits = p - digitsFrom;
    std::ptrdiff_t fracDigits = 0;
    if (*p == '.') {  // the byte at end is no '.'
      const char* fraction = ++p;
      mantissa = TakeDigits(p, mantissa);
      fracDigits = p - fraction;
      digits += fracDigits;
    }
    if (static_cast<std::size_t>(digits - 1) > 14 || (*p != ' ' && p != end)) {  // 1..15 digits, then a space or the end
      p = start;
      AddToBlock(out, block, n, GeneralToken(start, p, end, general));
    } else {
      const auto m = static_cast<std::int64_t>(mantissa);  // below 10^15: the signed conversion needs no branch
      if (m < (std::int64_t{1} << 24) && fracDigits <= 10) {
        AddToBlock(out, block, n, static_cast<float>(m) / kFloatPowersOfTen[fracDigits] * kSigns[negative]);
      } else {
        AddToBlock(out, block, n, static_cast<float>(
            static_cast<double>(m) / kPowersOfTen[fracDigits] * static_cast<double>(kSigns[negative])));
      }
    }
    while (*p == ' ') ++p;  // p is at a space or at end
  }
  out.insert(out.end(), block, block + n);
}

}  // namespace

// The text up to its first NUL or '\n' (the end of the text for the C string functions the
// split rule is defined with) and that '\n', so that SplitContent applies.
namespace {

std::string_view UpToLineEnd(std::string_view text) {
  if (text.empty()) return text;
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) text = text.substr(0, static_cast<const char*>(nul) - text.data());
  if (const void* nl = std::memchr(text.data(), '\n', text.size())) text = text.substr(0, static_cast<const char*>(nl) - text.data() + 1);
  return text;
}

// A content's end, without the '\n' a line without a closing tag ends with.
const char* ContentEnd(std::string_view text) {
  const char* end = text.data() + text.size();
  return text.empty() || end[-1] != '\n' ? end : end - 1;
}

// Whether the numbers of content may be read in place: the byte at its end lies in the buffer
// (readable is the buffer's end) and is neither digit, space nor '.', so that the digit and
// space loops and the test for a fraction stop there unbounded.
bool Padded(std::string_view content, const char* readable) {
  if (content.empty()) return false;
  const char* end = ContentEnd(content);
  return readable > end && static_cast<unsigned char>(*end - '0') > 9 && *end != ' ' && *end != '.';
}

}  // namespace

void SplitFloatsInto(std::string_view text, std::vector<float>& out, const char* readable) {
  if (Padded(text, readable)) {
    if (text[0] != '\n') SplitPaddedFloats(text.data(), ContentEnd(text), out);
  } else {
    SplitContent(
        text, out,
        [](const char* b, const char* e, float& v, const char*& next) { return AnyFastDecimal(b, e, v, next); },
        [](const char* b, const char* e) { return ScanFloat(b, e); });
  }
}

void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out, const char* readable) {
  if (Padded(text, readable)) {
    if (text[0] != '\n') SplitPaddedInts(text.data(), ContentEnd(text), out);
  } else {
    SplitContent(
        text, out,
        [](const char* b, const char* e, std::int32_t& v, const char*& next) { return SwarInt(b, e, v, next); },
        [](const char* b, const char* e) { return ScanInt(b, e); });
  }
}

void SplitFloatsInto(std::string_view text, std::vector<float>& out) {
  text = UpToLineEnd(text);
  SplitFloatsInto(text, out, text.data() + text.size());
}

void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out) {
  text = UpToLineEnd(text);
  SplitIntsInto(text, out, text.data() + text.size());
}
