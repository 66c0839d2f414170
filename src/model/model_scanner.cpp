#include "model/model_scanner.h"

#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "data/convert.h"
#include "data/file_system.h"

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

locale_t ClassicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// ToFloat's narrowing of strtod's double.
float NarrowLikeToFloat(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

double StrtodOf(const char* begin, const char* end) {
  const std::string copy(begin, end);
  const locale_t locale = ClassicLocale();
  return locale != static_cast<locale_t>(nullptr) ? strtod_l(copy.c_str(), nullptr, locale)
                                                   : std::strtod(copy.c_str(), nullptr);
}

// The token the shared split rule emits for a run of non-separator bytes longer than the token
// limit: characters (double-byte ones whole) are appended while they still fit.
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

// Calls emit(begin, end) for every token of text split at spaces (the text ends at '\n').
// clean: the text holds no NUL and no '\n' before its last byte (a line's content), so the
// searches for them can be skipped.
template <class Emit>
void ForEachWord(std::string_view text, Emit&& emit, bool clean = false) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end || *p == '\n') return;
  if (clean) {
    if (end[-1] == '\n') --end;
  } else {
    // A NUL ends the text for the C string functions the split rule is defined with.
    if (const void* nul = std::memchr(p, '\0', text.size())) end = static_cast<const char*>(nul);
    if (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) end = static_cast<const char*>(nl);
  }
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    const char* start = p;
    while (p < end && *p != ' ') ++p;
    if (p > start) {
      if (static_cast<std::size_t>(p - start) <= kMaxTokenBytes) {
        emit(start, p);
      } else {
        const std::string token = LimitedToken(start, p);
        emit(token.data(), token.data() + token.size());
      }
    }
  }
}

}  // namespace

CModelScratch& ModelScratch() {
  static thread_local CModelScratch scratch;
  return scratch;
}

void ReleaseLargeModelScratch() {
  constexpr std::size_t kKeepBytes = std::size_t{64} << 20;
  auto release = [](auto& v) {
    if (v.capacity() * sizeof(v[0]) > kKeepBytes) std::vector<std::decay_t<decltype(v[0])>>().swap(v);
  };
  CModelScratch& scratch = ModelScratch();
  release(scratch.floats);
  release(scratch.moreFloats);
  release(scratch.ints);
  release(scratch.moreInts);
}

float ScanFloat(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || *p == '+' || *p == '-') return 0.0f;
  // Hexadecimal floats are a strtod form that from_chars does not read with its prefix.
  if (*p == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X')) return NarrowLikeToFloat(StrtodOf(begin, end));
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0f;
  // Overflow and underflow: strtod's own results (infinity, the rounded tiny value).
  if (r.ec == std::errc::result_out_of_range) return NarrowLikeToFloat(StrtodOf(begin, end));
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
static std::string_view UpToLineEnd(std::string_view text) {
  if (text.empty()) return text;
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) text = text.substr(0, static_cast<const char*>(nul) - text.data());
  if (const void* nl = std::memchr(text.data(), '\n', text.size())) text = text.substr(0, static_cast<const char*>(nl) - text.data() + 1);
  return text;
}

// A content's end, without the '\n' a line without a closing tag ends with.
static const char* ContentEnd(std::string_view text) {
  const char* end = text.data() + text.size();
  return text.empty() || end[-1] != '\n' ? end : end - 1;
}

// Whether the numbers of content may be read in place: the byte at its end lies in the buffer
// (readable is the buffer's end) and is neither digit, space nor '.', so that the digit and
// space loops and the test for a fraction stop there unbounded.
static bool Padded(std::string_view content, const char* readable) {
  if (content.empty()) return false;
  const char* end = ContentEnd(content);
  return readable > end && static_cast<unsigned char>(*end - '0') > 9 && *end != ' ' && *end != '.';
}

static void SplitFloatsInto(std::string_view text, std::vector<float>& out, const char* readable) {
  if (Padded(text, readable)) {
    if (text[0] != '\n') SplitPaddedFloats(text.data(), ContentEnd(text), out);
  } else {
    SplitContent(
        text, out,
        [](const char* b, const char* e, float& v, const char*& next) { return AnyFastDecimal(b, e, v, next); },
        [](const char* b, const char* e) { return ScanFloat(b, e); });
  }
}

static void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out, const char* readable) {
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

namespace {

bool IsTextModeByte(char c) { return c == '\0' || c == '\r' || c == 0x1A; }

// The bytes from p on (before end) one at a time, from the state the vector loop left.
CLineScan FinishScan(const char* p, const char* end, CLineScan scan) {
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\n') {
      scan.newline = p;
      return scan;
    }
    if (IsTextModeByte(c)) {
      scan.special = p;
      return scan;
    }
    if (c == '>' && scan.gt == nullptr) {
      scan.gt = p;
    } else if (c == '<' && scan.gt != nullptr && scan.lt == nullptr && p >= scan.gt + 2) {
      scan.lt = p;
    }
  }
  return scan;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The bytes among the 64 at p equal to one of the four (a repeated value counts once), as bits.
__attribute__((target("avx2"))) inline std::uint64_t Matches64(const char* p, char c0, char c1, char c2, char c3) {
  std::uint64_t bits = 0;
  for (int half = 0; half < 2; ++half) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c0)), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c1))),
                                        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c2)), _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c3))));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(any))) << (32 * half);
  }
  return bits;
}

__attribute__((target("avx2"))) inline std::uint64_t Matches64(const char* p, char c) {
  std::uint64_t bits = 0;
  for (int half = 0; half < 2; ++half) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)))))
            << (32 * half);
  }
  return bits;
}

// Whether any of the 64 bytes at p is a control byte or '<' or '>': one cheap test per block,
// and the numbers of an array hold none.
__attribute__((target("avx2"))) inline bool AnyStopOrTag64(const char* p) {
  const __m256i controls = _mm256_set1_epi8(0x1F), tag = _mm256_set1_epi8('>'), two = _mm256_set1_epi8(2);
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  // min(v, 0x1F) == v for the control bytes; v | 2 == '>' for '<' and '>' alone.
  const __m256i hitA = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(a, controls), a),
                                       _mm256_cmpeq_epi8(_mm256_or_si256(a, two), tag));
  const __m256i hitB = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(b, controls), b),
                                       _mm256_cmpeq_epi8(_mm256_or_si256(b, two), tag));
  const __m256i hit = _mm256_or_si256(hitA, hitB);
  return !_mm256_testz_si256(hit, hit);
}

// 64 bytes a step, every byte the line's searches need in one pass: the number arrays are lines
// of megabytes, and each further pass over them costs a few percent of a load.
__attribute__((target("avx2"))) CLineScan ScanLineAvx2(const char* p, const char* end) {
  CLineScan scan;
  for (; end - p >= 64; p += 64) {
    if (!AnyStopOrTag64(p)) continue;
    const std::uint64_t stop = Matches64(p, '\n', '\0', '\r', '\x1A');
    std::uint64_t gts = Matches64(p, '>');
    std::uint64_t lts = Matches64(p, '<');
    if (stop != 0) {
      const std::uint64_t before = (stop & (0 - stop)) - 1;  // the bytes before the first stop
      gts &= before;
      lts &= before;
    }
    if (scan.gt == nullptr && gts != 0) scan.gt = p + __builtin_ctzll(gts);
    if (scan.gt != nullptr && scan.lt == nullptr && lts != 0) {
      const std::ptrdiff_t from = scan.gt + 2 - p;  // '<' counts from two bytes after the '>'
      if (from > 0) lts = from >= 64 ? 0 : lts & (~std::uint64_t{0} << from);
      if (lts != 0) scan.lt = p + __builtin_ctzll(lts);
    }
    if (stop != 0) {
      const char* at = p + __builtin_ctzll(stop);
      (*at == '\n' ? scan.newline : scan.special) = at;
      return scan;
    }
  }
  return FinishScan(p, end, scan);
}
#endif

}  // namespace

CLineScan ScanLine(const char* begin, const char* end) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return ScanLineAvx2(begin, end);
#endif
  return ScanLineBySearches(begin, end);
}

// One byte value at a time, each search bounded by the last.
CLineScan ScanLineBySearches(const char* begin, const char* end) {
  const char* stop = end;
  for (const char c : {'\n', '\0', '\r', '\x1A'}) {
    if (const void* at = std::memchr(begin, c, static_cast<std::size_t>(stop - begin))) stop = static_cast<const char*>(at);
  }
  CLineScan scan;
  if (stop < end) (*stop == '\n' ? scan.newline : scan.special) = stop;
  if (const void* at = std::memchr(begin, '>', static_cast<std::size_t>(stop - begin))) scan.gt = static_cast<const char*>(at);
  if (scan.gt != nullptr && stop - scan.gt > 2) {
    if (const void* at = std::memchr(scan.gt + 2, '<', static_cast<std::size_t>(stop - scan.gt - 2))) scan.lt = static_cast<const char*>(at);
  }
  return scan;
}

// Text mode: a Ctrl-Z is the end of the file, and CR LF is read as LF.
void CModelScanner::TakeText(const char* data, std::size_t size) {
  if (const void* z = std::memchr(data, 0x1A, size)) size = static_cast<std::size_t>(static_cast<const char*>(z) - data);
  if (std::memchr(data, '\r', size) != nullptr) {
    std::string text(size, '\0');
    std::size_t out = 0;
    for (std::size_t in = 0; in < size; ++in) {
      if (data[in] == '\r' && in + 1 < size && data[in + 1] == '\n') continue;
      text[out++] = data[in];
    }
    text.resize(out);
    if (data != owned_.data()) Unmap();
    owned_ = std::move(text);
    data = owned_.data();
    size = owned_.size();
  }
  text_ = data;
  size_ = size;
  hasNul_ = std::memchr(text_, '\0', size_) != nullptr;
}

void CModelScanner::Unmap() {
  if (map_ != nullptr) munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
}

bool CModelScanner::Open(const std::string& path) {
  Close();
  std::FILE* file = OpenDataFile(path, "rb");
  if (file == nullptr) {
    std::printf("not open file\n");
    return false;
  }
  // A regular file is mapped rather than read: its pages come straight from the page cache,
  // with neither a copy nor fresh pages to clear (a large part of a load's time otherwise).
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(file), 0);
    if (map != MAP_FAILED) {
      std::fclose(file);
      map_ = map;
      mapSize_ = size;
      text_ = static_cast<const char*>(map);
      size_ = size;
      hasNul_ = false;
      textMode_ = false;
      cleanEnd_ = 0;
      open_ = true;
      Seek(0);
      return true;
    }
  }
  std::string raw;
  bool failed = false;
  char chunk[1 << 16];
  for (;;) {  // a pipe, an empty file, or one that cannot be mapped
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
    raw.append(chunk, n);
    if (n < sizeof chunk) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) {
    std::printf("not open file\n");
    return false;
  }
  owned_ = std::move(raw);
  TakeText(owned_.data(), owned_.size());
  textMode_ = true;
  open_ = true;
  Seek(0);
  return true;
}

void CModelScanner::Close() {
  Unmap();
  owned_.clear();
  owned_.shrink_to_fit();
  text_ = owned_.data();
  size_ = 0;
  open_ = false;
  eof_ = false;
  pos_ = 0;
  lineBegin_ = lineEnd_ = nullptr;
  lineScanned_ = false;
  lineGt_ = lineLt_ = nullptr;
  textMode_ = false;
  cleanEnd_ = 0;
  longLines_.clear();
}

void CModelScanner::EnterTextMode() {
  textMode_ = true;
  TakeText(text_, size_);
}

void CModelScanner::Seek(std::size_t position) {
  // A position past what was checked: the text up to it must read the same in text mode.
  if (!textMode_ && position > cleanEnd_) {
    const std::size_t to = position < size_ ? position : size_;
    const char* from = text_ + cleanEnd_;
    const std::size_t n = to - cleanEnd_;
    if (std::memchr(from, '\0', n) != nullptr || std::memchr(from, '\r', n) != nullptr || std::memchr(from, 0x1A, n) != nullptr) {
      EnterTextMode();
    } else {
      cleanEnd_ = to;
    }
  }
  pos_ = position > size_ ? size_ : position;
  eof_ = false;
}

void CModelScanner::ReadLine() {
  const char* data = text_;
  const std::size_t size = size_;
  const char* begin = data + pos_;
  constexpr std::size_t kLongLine = 512;
  const auto known = std::lower_bound(longLines_.begin(), longLines_.end(), pos_,
                                      [](const CKnownLine& line, std::size_t at) { return line.begin < at; });
  const char* nl = nullptr;
  auto offset = [&](const char* at) { return at != nullptr ? static_cast<std::size_t>(at - data) : kNone; };
  if (known != longLines_.end() && known->begin == pos_) {
    nl = data + known->end - 1;
    lineScanned_ = known->scanned;
    lineGt_ = known->gt != kNone ? data + known->gt : nullptr;
    lineLt_ = known->lt != kNone ? data + known->lt : nullptr;
  } else if (!textMode_) {
    const CLineScan scan = ScanLine(begin, data + size);
    if (scan.special != nullptr) {
      EnterTextMode();
      ReadLine();
      return;
    }
    nl = scan.newline;
    lineScanned_ = true;
    lineGt_ = scan.gt;
    lineLt_ = scan.lt;
    const std::size_t checked = nl != nullptr ? offset(nl) + 1 : size;
    if (checked > cleanEnd_) cleanEnd_ = checked;
    if (nl != nullptr && nl - begin >= static_cast<std::ptrdiff_t>(kLongLine)) {
      longLines_.insert(known, {pos_, offset(nl) + 1, offset(scan.gt), offset(scan.lt), true});
    }
  } else {
    lineScanned_ = false;
    nl = pos_ < size ? static_cast<const char*>(std::memchr(begin, '\n', size - pos_)) : nullptr;
    if (nl != nullptr && nl - begin >= static_cast<std::ptrdiff_t>(kLongLine)) {
      longLines_.insert(known, {pos_, offset(nl) + 1, kNone, kNone, false});
    }
  }
  const char* end = nl != nullptr ? nl + 1 : data + size;
  if (nl == nullptr) eof_ = true;
  pos_ = static_cast<std::size_t>(end - data);
  lineBegin_ = begin;
  lineEnd_ = end;
  if (hasNul_) {
    if (const void* nul = std::memchr(begin, '\0', static_cast<std::size_t>(end - begin))) {
      lineEnd_ = static_cast<const char*>(nul);
      lineScanned_ = false;
    }
  }
}

void CModelScanner::TrimLeadingSpaces() {
  while (lineBegin_ < lineEnd_ && *lineBegin_ == ' ') ++lineBegin_;
}

bool CModelScanner::SeekLine(std::string_view prefix) {
  for (;;) {
    ReadLine();
    TrimLeadingSpaces();
    if (LineStartsWith(prefix)) return true;
    if (IsEof()) return false;
  }
}

bool CModelScanner::LineStartsWith(std::string_view text) const { return Line().starts_with(text); }

bool CModelScanner::LineContains(std::string_view text) const { return Line().find(text) != std::string_view::npos; }

std::string CModelScanner::GetQuoted(std::string_view name) const {
  const std::string_view line = Line();
  const std::size_t at = line.find(name);
  if (name.empty() || at == std::string_view::npos) return {};
  const std::size_t open = line.find('"', at);
  if (open == std::string_view::npos) return {};
  const std::size_t begin = open + 1;
  std::size_t end = line.find_first_of("\"\n", begin);
  if (end == std::string_view::npos) end = line.size();
  return CutSjis(std::string(line.substr(begin, end - begin)), kMaxTokenBytes);
}

std::string_view CModelScanner::Content() const {
  const std::string_view line = Line();
  if (line.size() < 2) return {};
  // The scan's '>' is the line's first, so the first at index 1 or later unless the line (its
  // leading spaces trimmed) begins with it.
  if (lineScanned_ && lineGt_ == nullptr) return {};
  if (lineScanned_ && lineGt_ > lineBegin_) {
    const char* from = lineGt_ + 1;
    const char* to = lineLt_ != nullptr ? lineLt_ : lineEnd_;
    return {from, static_cast<std::size_t>(to - from)};
  }
  const std::size_t close = line.find('>', 1);
  if (close == std::string_view::npos) return {};
  const std::size_t from = close + 1;
  std::size_t lt = line.find('<', from + 1);
  if (lt == std::string_view::npos) lt = line.size();
  return line.substr(from, lt - from);
}

bool CModelScanner::TagCount(std::size_t& out) const {
  std::string_view tag = Line();
  // Only the start tag: the content of an array line is megabytes.
  if (const void* gt = std::memchr(tag.data(), '>', tag.size())) tag = tag.substr(0, static_cast<const char*>(gt) - tag.data());
  constexpr std::string_view kKey = " count=\"";
  const std::size_t at = tag.find(kKey);
  if (at == std::string_view::npos) return false;
  std::size_t i = at + kKey.size();
  const std::size_t first = i;
  std::size_t value = 0;
  // 18 digits stay inside 64 bits; no array of a readable file comes near that.
  for (; i < tag.size() && i - first < 18 && tag[i] >= '0' && tag[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::size_t>(tag[i] - '0');
  }
  if (i == first || i >= tag.size() || tag[i] != '"') return false;
  out = value;
  return true;
}

bool HoldsDeclaredCount(const CModelScanner& scanner, std::size_t read, std::string_view what, std::string& reason) {
  std::size_t declared = 0;
  if (!scanner.TagCount(declared) || read >= declared) return true;
  reason = std::string(what) + " holds " + std::to_string(read) + " of the " + std::to_string(declared) +
           " values its count declares (the file is cut off or the count is wrong)";
  return false;
}

void CModelScanner::ContentFloats(std::vector<float>& out) const {
  out.clear();
  const std::string_view text = Content();
  out.reserve(text.size() / 2 + 1);  // the most tokens the text can hold
  SplitFloatsInto(text, out, text_ + size_);
}

void CModelScanner::ContentInts(std::vector<std::int32_t>& out) const {
  out.clear();
  const std::string_view text = Content();
  out.reserve(text.size() / 2 + 1);  // the most tokens the text can hold
  SplitIntsInto(text, out, text_ + size_);
}

std::vector<std::string> CModelScanner::ContentWords() const {
  std::vector<std::string> words;
  ForEachWord(Content(), [&](const char* b, const char* e) { words.emplace_back(b, e); });
  return words;
}
