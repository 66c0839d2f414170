/*
 * Writes and reads the counted strings and 4-byte numbers of the binary data files. The signed and
 * float forms pass their bit pattern through WriteU32 and ReadU32, which fix the byte order of
 * numbers. No field carries a type or a name, so a reader must ask for the fields in the order in
 * which they were written.
 */
#include "data/binary_file.h"

#include <cstring>

#include "data/convert.h"
#include "data/file_system.h"

namespace {

constexpr std::size_t kMaxStringBytes = 0xFFFF;

// Splitting by shifts gives the same file on a host of either byte order: 0x01020304 is written as
// 04 03 02 01.
bool WriteU32(std::uint32_t v, std::FILE* file) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return file != nullptr && std::fwrite(bytes, 1, 4, file) == 4;
}

bool ReadU32(std::FILE* file, std::uint32_t& v) {
  unsigned char bytes[4];
  if (file == nullptr || std::fread(bytes, 1, 4, file) != 4) return false;
  // Assigned only after all four bytes have arrived, which is what leaves a caller's value alone
  // on a short read.
  v = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

}  // namespace

bool OpenFile(const std::string& path, const char* mode, std::FILE*& file) {
  file = OpenDataFile(path, mode);
  if (file == nullptr) {
    std::printf("file open error\n");
    return false;
  }
  return true;
}

bool OpenForWrite(const std::string& path, std::FILE*& file) { return OpenFile(path, "wb", file); }

bool OpenForRead(const std::string& path, std::FILE*& file) { return OpenFile(path, "rb", file); }

bool WriteString(const std::string& text, std::FILE* file) {
  // The cut keeps the count within its two bytes; a double-byte character lying across the limit
  // is dropped whole, which leaves 65534 bytes.
  const std::string bytes = text.size() > kMaxStringBytes ? CutSjis(text, kMaxStringBytes) : text;
  const auto count = static_cast<unsigned>(bytes.size());
  std::printf("%d\n", static_cast<int>(count));
  std::printf("%s\n", bytes.c_str());
  if (file == nullptr) return false;
  const unsigned char head[2] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8)};
  if (std::fwrite(head, 1, 2, file) != 2) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::string ReadString(std::FILE* file) {
  unsigned char head[2] = {0, 0};
  // Stays 0 for a null file or an incomplete count, so the loop below is skipped and the result is
  // empty.
  std::size_t count = 0;
  if (file != nullptr && std::fread(head, 1, 2, file) == 2) {
    count = static_cast<std::size_t>(head[0]) | static_cast<std::size_t>(head[1]) << 8;
  }
  // Read in chunks so that what is allocated never exceeds what the file really holds.
  std::string text;
  char chunk[4096];
  std::size_t left = count;
  while (left > 0) {
    const std::size_t want = left < sizeof chunk ? left : sizeof chunk;
    const std::size_t got = std::fread(chunk, 1, want, file);
    text.append(chunk, got);
    if (got < want) break;
    left -= got;
  }
  // The bytes of the field have been consumed by now, so cutting at a NUL shortens the result
  // without moving the start of the next field.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  std::printf("%d\n", static_cast<int>(count));
  std::printf("%s\n", text.c_str());
  return text;
}

bool WriteInt32(std::int32_t value, std::FILE* file) { return WriteU32(static_cast<std::uint32_t>(value), file); }

bool WriteFloat(float value, std::FILE* file) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return WriteU32(bits, file);
}

bool ReadInt32(std::FILE* file, std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!ReadU32(file, bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool ReadFloat(std::FILE* file, float& value) {
  std::uint32_t bits = 0;
  if (!ReadU32(file, bits)) return false;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}
