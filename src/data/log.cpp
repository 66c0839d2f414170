/*
 * Formats values into text and appends them to one file held open between Open and Close. The
 * write methods all end in Put, which does nothing while no file is open, so callers need no check
 * of their own. Numbers pass through PutFloats or PutInts, which build the whole group first and
 * write it in one call.
 */
#include "data/log.h"

#include <charconv>
#include <cmath>

CLog::~CLog() { Close(); }

bool CLog::Open(const std::string& path) {
  // Reopening closes the previous file first; if the new one then fails to open, the log is left
  // closed.
  Close();
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void CLog::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void CLog::Put(const std::string& text) {
  if (file_ != nullptr) std::fwrite(text.data(), 1, text.size(), file_);
}

std::string FormatFixed6(double x) {
  // to_chars never looks at the locale, unlike printf's LC_NUMERIC.
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  // Large enough for any finite double, so the result code needs no check: the largest has 309
  // digits before the point, and sign, point and six decimals make 317.
  char buffer[400];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
  return std::string(buffer, r.ptr);
}

void CLog::PutFloats(const float* values, int count, char last) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += FormatFixed6(static_cast<double>(values[i]));
    // Spaces go between values and last follows the final one: 1, 2, 3 with '\n' gives "1 2 3\n".
    // A count of 0 writes nothing, not even last.
    text += i + 1 < count ? ' ' : last;
  }
  Put(text);
}

void CLog::PutInts(const int* values, int count, char last) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::to_string(values[i]);
    text += i + 1 < count ? ' ' : last;
  }
  Put(text);
}

void CLog::WriteSeparator() { Put(std::string(54, '-') + "\n"); }
void CLog::WriteNewLine() { Put("\n"); }
void CLog::WriteLine(const std::string& text) { Put(text + "\n"); }
void CLog::WriteWord(const std::string& text) { Put(text + " "); }
void CLog::WriteRepeated(char c, int count) {
  // A negative count would turn into a huge size_t, so it is dropped here.
  if (count > 0) Put(std::string(static_cast<std::size_t>(count), c));
}

void CLog::WriteFloat(float x) { PutFloats(&x, 1, ' '); }
void CLog::WriteFloatLine(float x) { PutFloats(&x, 1, '\n'); }
void CLog::WriteFloat2(float x, float y) {
  const float v[] = {x, y};
  PutFloats(v, 2, '\n');
}
void CLog::WriteFloat3(float x, float y, float z) {
  const float v[] = {x, y, z};
  PutFloats(v, 3, '\n');
}
void CLog::WriteFloat4(float x, float y, float z, float w) {
  const float v[] = {x, y, z, w};
  PutFloats(v, 4, '\n');
}

void CLog::WriteIntLine(int n) { PutInts(&n, 1, '\n'); }
void CLog::WriteInt2Line(int a, int b) {
  const int v[] = {a, b};
  PutInts(v, 2, '\n');
}
void CLog::WriteInt3Line(int a, int b, int c) {
  const int v[] = {a, b, c};
  PutInts(v, 3, '\n');
}
void CLog::WriteInt(int n) { PutInts(&n, 1, ' '); }
void CLog::WriteInt2(int a, int b) {
  const int v[] = {a, b};
  PutInts(v, 2, ' ');
}
void CLog::WriteInt3(int a, int b, int c) {
  const int v[] = {a, b, c};
  PutInts(v, 3, ' ');
}
