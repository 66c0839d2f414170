#include "data/sjis.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

bool IsSjisTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// One iconv descriptor per direction and thread: opening one costs a module lookup, and a
// descriptor carries shift state, so it must not be shared between threads.
class CIconv {
 public:
  CIconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "iconv: no conversion from %s to %s; non-ASCII text is replaced\n", from, to);
    }
  }
  ~CIconv() {
    if (ok()) iconv_close(cd_);
  }
  CIconv(const CIconv&) = delete;
  CIconv& operator=(const CIconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Bytes to drop at an undefined or truncated Shift-JIS sequence: a lead byte takes its trail
// byte with it (the same pairing every scan uses), anything else is one byte.
std::size_t BadSjisLength(const unsigned char* p, std::size_t left) {
  if (left >= 2 && IsSjisLeadByte(p[0]) && IsSjisTrailByte(p[1])) return 2;
  return 1;
}

// Bytes to drop at a UTF-8 sequence that is malformed or has no CP932 form: the lead byte and
// the continuation bytes that belong to it, so one character gives one '?'.
std::size_t BadUtf8Length(const unsigned char* p, std::size_t left) {
  std::size_t want = 1;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) {
    want = 2;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    want = 3;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    want = 4;
  }
  std::size_t n = 1;
  while (n < want && n < left && (p[n] & 0xC0) == 0x80) ++n;
  return n;
}

std::size_t Utf8LeadLength(const unsigned char* p, std::size_t left) {
  std::size_t n = BadUtf8Length(p, left);
  return n == 0 ? 1 : n;
}

// Without a working iconv (a system without glibc's gconv modules) ASCII still passes, so
// paths and keys keep working; everything else is replaced.
std::string FallbackConvert(std::string_view in, bool toUtf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0;
  while (i < in.size()) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i]);
      ++i;
    } else if (toUtf8) {
      out += kReplacementUtf8;
      i += BadSjisLength(p + i, in.size() - i);
    } else {
      out += '?';
      i += Utf8LeadLength(p + i, in.size() - i);
    }
  }
  return out;
}

std::string Convert(const CIconv& conv, std::string_view in, bool toUtf8) {
  if (!conv.ok()) return FallbackConvert(in, toUtf8);
  iconv_t cd = conv.get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  std::string out;
  out.reserve(toUtf8 ? in.size() + in.size() / 2 : in.size());
  // iconv's prototype takes char** but never writes through the input pointer.
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // EILSEQ (undefined or unrepresentable) or EINVAL (truncated at the end): replace and go on.
    const auto* bad = reinterpret_cast<const unsigned char*>(inPtr);
    const std::size_t skip = toUtf8 ? BadSjisLength(bad, inLeft) : Utf8LeadLength(bad, inLeft);
    out += toUtf8 ? kReplacementUtf8 : std::string_view("?");
    inPtr += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  thread_local const CIconv conv("UTF-8", "CP932");
  return Convert(conv, sjis, true);
}

std::string Utf8ToSjis(std::string_view utf8) {
  thread_local const CIconv conv("CP932", "UTF-8");
  return Convert(conv, utf8, false);
}
