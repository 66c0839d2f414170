#include "core/image_check.h"

#include <cstring>

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }

bool CheckPng(const std::uint8_t* data, std::size_t size, std::string& reason) {
  std::size_t at = 8;
  while (true) {
    if (size - at < 12) break;
    const std::uint32_t length = Be32(data + at);
    if (length > size - at - 12) break;
    const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
    at += 12 + std::size_t{length};
    if (end) return true;
  }
  reason = "the PNG file is cut short (it ends before its IEND chunk)";
  return false;
}

bool CheckJpeg(const std::uint8_t* data, std::size_t size, std::string& reason) {
  std::size_t at = 2;  // after SOI
  while (at < size) {
    if (data[at] != 0xFF) {
      reason = "the JPEG file is damaged (no marker where one belongs)";
      return false;
    }
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) break;
    const std::uint8_t marker = data[at++];
    if (marker == 0xD9) return true;  // EOI
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
    if (size - at < 2) break;
    const std::uint32_t length = Be16(data + at);
    if (length < 2 || length > size - at) break;
    at += length;
    if (marker != 0xDA) continue;
    // Entropy-coded data runs to the next marker: 0xFF followed by neither a stuffed zero nor a
    // restart marker.
    while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] != 0x00 && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7))) {
      ++at;
    }
    if (at + 1 >= size) break;
  }
  reason = "the JPEG file is cut short (it ends before its end-of-image marker)";
  return false;
}

// Skips data sub-blocks (a size byte, that many bytes, ..., a zero); false when cut.
bool SkipGifSubBlocks(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  while (at < size) {
    const std::size_t length = data[at++];
    if (length == 0) return true;
    if (length > size - at) return false;
    at += length;
  }
  return false;
}

bool CheckGif(const std::uint8_t* data, std::size_t size, std::string& reason) {
  reason = "the GIF file is cut short";
  if (size < 13) return false;
  std::size_t at = 13;
  if ((data[10] & 0x80) != 0) {
    const std::size_t table = 3u << ((data[10] & 0x07) + 1);
    if (table > size - at) return false;
    at += table;
  }
  bool sawImage = false;
  // A file that stops between blocks without its trailer still holds all it has: many encoders
  // leave the trailer out, so only a block cut in the middle counts as damage.
  while (at < size) {
    const std::uint8_t block = data[at++];
    if (block == 0x3B) break;
    if (block == 0x21) {
      if (at >= size) return false;
      ++at;  // label
      if (!SkipGifSubBlocks(data, size, at)) return false;
    } else if (block == 0x2C) {
      if (size - at < 9) return false;
      const std::uint8_t flags = data[at + 8];
      at += 9;
      if ((flags & 0x80) != 0) {
        const std::size_t table = 3u << ((flags & 0x07) + 1);
        if (table > size - at) return false;
        at += table;
      }
      if (at >= size) return false;
      ++at;  // LZW minimum code size
      if (!SkipGifSubBlocks(data, size, at)) return false;
      sawImage = true;
    } else {
      reason = "the GIF file is damaged (unknown block)";
      return false;
    }
  }
  if (!sawImage) return false;
  reason.clear();
  return true;
}

bool CheckTga(const std::uint8_t* data, std::size_t size, std::string& reason) {
  reason = "the TGA file is cut short";
  if (size < 18) return false;
  const std::uint8_t type = data[2];
  const std::size_t width = Le16(data + 12);
  const std::size_t height = Le16(data + 14);
  const std::size_t pixelBytes = (std::size_t{data[16]} + 7) / 8;
  std::size_t at = 18 + std::size_t{data[0]};
  if (data[1] != 0) at += Le16(data + 5) * ((std::size_t{data[7]} + 7) / 8);
  if (at > size) return false;
  const std::size_t pixels = width * height;
  // Types the decoder refuses, or sizes it refuses, are left to its own message.
  if (pixels == 0 || pixelBytes == 0) return true;
  const std::size_t left = size - at;
  if (type == 1 || type == 2 || type == 3) {
    if (pixels > left / pixelBytes) return false;
  } else if (type == 9 || type == 10 || type == 11) {
    std::size_t done = 0;
    while (done < pixels) {
      if (at >= size) return false;
      const std::uint8_t packet = data[at++];
      const std::size_t count = std::size_t{packet & 0x7Fu} + 1;
      const std::size_t bytes = (packet & 0x80) != 0 ? pixelBytes : count * pixelBytes;
      if (bytes > size - at) return false;
      at += bytes;
      done += count;
    }
  }
  reason.clear();
  return true;
}

}  // namespace

bool CheckImageIntegrity(const std::uint8_t* data, std::size_t size, std::string_view typeHint, std::string& reason) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The decoder takes a file named .tga as a TGA before it looks at any signature.
  if (typeHint == "tga") return CheckTga(data, size, reason);
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return CheckPng(data, size, reason);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return CheckJpeg(data, size, reason);
  if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    return CheckGif(data, size, reason);
  }
  return true;
}
