#pragma once
// Binary data files (save files, the start point): strings as a 16-bit little-endian byte count
// followed by the bytes, numbers as raw 4-byte little-endian values. Files are opened through
// OpenDataFile. Reading never goes past the end of the file: a short string field gives the
// bytes that were there, a short number leaves its destination unchanged and reports false.
// The string operations echo the count ("%d\n") and the text ("%s\n") on standard output.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// fopen of a game path; prints "file open error\n" and returns false when it cannot be opened.
bool OpenFile(const std::string& path, const char* mode, std::FILE*& file);
bool OpenForWrite(const std::string& path, std::FILE*& file);
bool OpenForRead(const std::string& path, std::FILE*& file);

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Strings longer than the 16-bit count can say are cut to 65535 bytes (never inside a
// double-byte character), so the field always describes the bytes written. False when the
// write failed.
bool WriteString(const std::string& text, std::FILE* file);
std::string ReadString(std::FILE* file);

bool WriteInt32(std::int32_t value, std::FILE* file);
bool WriteFloat(float value, std::FILE* file);
bool ReadInt32(std::FILE* file, std::int32_t& value);
bool ReadFloat(std::FILE* file, float& value);
