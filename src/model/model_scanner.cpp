#include "model/model_scanner.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "data/convert.h"
#include "data/file_system.h"
#include "model/number_parser.h"

namespace {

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
