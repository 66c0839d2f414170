#include "model/model_scanner.h"

#include <locale.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// The split at spaces of a line's content (no NUL; a '\n' only as its last byte), each token
// parsed in the same pass when it is a plain number, else converted by general(begin, end).
template <class Fast, class General>
void SplitContent(std::string_view text, Fast&& fast, General&& general) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end || *p == '\n') return;
  if (end[-1] == '\n') --end;
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    const char* start = p;
    const char* next = nullptr;
    if (fast(p, end, next) && (next == end || *next == ' ')) {
      p = next;
      continue;
    }
    while (p < end && *p != ' ') ++p;
    if (static_cast<std::size_t>(p - start) <= kMaxTokenBytes) {
      general(start, p);
    } else {
      const std::string token = LimitedToken(start, p);
      general(token.data(), token.data() + token.size());
    }
  }
}

}  // namespace

static void SplitFloatsInto(std::string_view text, std::vector<float>& out, bool clean) {
  if (!clean) {
    ForEachWord(text, [&](const char* b, const char* e) {
      float f;
      const char* next = nullptr;
      out.push_back(FastDecimal(b, e, f, next) && next == e ? f : ScanFloat(b, e));
    });
    return;
  }
  SplitContent(
      text,
      [&](const char* b, const char* e, const char*& next) {
        float f;
        if (!FastDecimal(b, e, f, next)) return false;
        if (next != e && *next != ' ') return false;
        out.push_back(f);
        return true;
      },
      [&](const char* b, const char* e) { out.push_back(ScanFloat(b, e)); });
}

static void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out, bool clean) {
  auto fast = [&](const char* b, const char* e, const char*& next) {
    // Up to nine digits need no saturation.
    const char* p = b;
    std::int32_t v = 0;
    while (p < e && p - b < 9 && static_cast<unsigned char>(*p - '0') <= 9) v = v * 10 + (*p++ - '0');
    if (p == b || (p < e && *p != ' ')) return false;
    out.push_back(v);
    next = p;
    return true;
  };
  if (!clean) {
    ForEachWord(text, [&](const char* b, const char* e) {
      const char* next = nullptr;
      if (!fast(b, e, next) || next != e) {
        if (next != nullptr) out.pop_back();
        out.push_back(ScanInt(b, e));
      }
    });
    return;
  }
  SplitContent(text, fast, [&](const char* b, const char* e) { out.push_back(ScanInt(b, e)); });
}

void SplitFloatsInto(std::string_view text, std::vector<float>& out) { SplitFloatsInto(text, out, false); }

void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out) { SplitIntsInto(text, out, false); }

bool CModelScanner::Open(const std::string& path) {
  Close();
  std::FILE* file = OpenDataFile(path, "rb");
  if (file == nullptr) {
    std::printf("not open file\n");
    return false;
  }
  std::string raw;
  bool failed = false;
  // One read of the whole file; the size only sizes the buffer, what is read is what counts.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    std::rewind(file);
    if (size > 0) raw.resize(static_cast<std::size_t>(size));
    raw.resize(std::fread(raw.data(), 1, raw.size(), file));
  }
  char chunk[1 << 16];
  for (;;) {  // anything past the size measured (a file still growing, a pipe)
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
  // Text mode: a Ctrl-Z is the end of the file, and CR LF is read as LF.
  if (const void* z = std::memchr(raw.data(), 0x1A, raw.size())) raw.resize(static_cast<std::size_t>(static_cast<const char*>(z) - raw.data()));
  if (std::memchr(raw.data(), '\r', raw.size()) != nullptr) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < raw.size(); ++in) {
      if (raw[in] == '\r' && in + 1 < raw.size() && raw[in + 1] == '\n') continue;
      raw[out++] = raw[in];
    }
    raw.resize(out);
  }
  text_ = std::move(raw);
  hasNul_ = std::memchr(text_.data(), '\0', text_.size()) != nullptr;
  open_ = true;
  Seek(0);
  return true;
}

void CModelScanner::Close() {
  text_.clear();
  text_.shrink_to_fit();
  open_ = false;
  eof_ = false;
  pos_ = 0;
  lineBegin_ = lineEnd_ = nullptr;
}

void CModelScanner::Seek(std::size_t position) {
  pos_ = position > text_.size() ? text_.size() : position;
  eof_ = false;
}

void CModelScanner::ReadLine() {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  const char* begin = data + pos_;
  const void* nl = pos_ < size ? std::memchr(begin, '\n', size - pos_) : nullptr;
  const char* end = nl != nullptr ? static_cast<const char*>(nl) + 1 : data + size;
  if (nl == nullptr) eof_ = true;
  pos_ = static_cast<std::size_t>(end - data);
  lineBegin_ = begin;
  lineEnd_ = end;
  if (hasNul_) {
    if (const void* nul = std::memchr(begin, '\0', static_cast<std::size_t>(end - begin))) lineEnd_ = static_cast<const char*>(nul);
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
  const std::size_t close = line.find('>', 1);
  if (close == std::string_view::npos) return {};
  const std::size_t from = close + 1;
  std::size_t lt = line.find('<', from + 1);
  if (lt == std::string_view::npos) lt = line.size();
  return line.substr(from, lt - from);
}

void CModelScanner::ContentFloats(std::vector<float>& out) const {
  out.clear();
  const std::string_view text = Content();
  out.reserve(text.size() / 4 + 1);
  SplitFloatsInto(text, out, true);
}

void CModelScanner::ContentInts(std::vector<std::int32_t>& out) const {
  out.clear();
  const std::string_view text = Content();
  out.reserve(text.size() / 4 + 1);
  SplitIntsInto(text, out, true);
}

std::vector<std::string> CModelScanner::ContentWords() const {
  std::vector<std::string> words;
  ForEachWord(Content(), [&](const char* b, const char* e) { words.emplace_back(b, e); });
  return words;
}
