// The structure checks of image files: whole files of every checked format pass, files cut at
// any byte fail with a reason (except a GIF cut between blocks, which holds all it has), and no
// cut reads past the bytes given.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Png() {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const Bytes ihdr = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 1, 2, 3, 4};
  const Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  b.insert(b.end(), ihdr.begin(), ihdr.end());
  b.insert(b.end(), iend.begin(), iend.end());
  return b;
}

Bytes Jpeg() {
  // SOI, an APP0 segment, SOS with two entropy bytes (one a stuffed 0xFF), EOI.
  return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0xFF, 0xD9};
}

Bytes Gif() {
  // A 1x1 picture with a two-colour global table, one image block and the trailer.
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  const Bytes image = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

Bytes Tga(std::uint8_t type, const Bytes& pixels) {
  // 2x1, 24 bits per pixel, no identification field and no colour map.
  Bytes b(18 + pixels.size(), 0);
  b[2] = type;
  b[12] = 2;
  b[14] = 1;
  b[16] = 24;
  for (std::size_t i = 0; i < pixels.size(); ++i) b[18 + i] = pixels[i];
  return b;
}

struct Case {
  const char* what;
  Bytes whole;
  const char* hint;
  bool cutBetweenBlocksPasses;  // a GIF without its trailer
};

std::vector<Case> Cases() {
  return {{"png", Png(), "png", false},
          {"jpeg", Jpeg(), "jpg", false},
          {"gif", Gif(), "gif", true},
          {"tga", Tga(2, {1, 2, 3, 4, 5, 6}), "tga", false},
          {"rle tga", Tga(10, {0x81, 7, 8, 9}), "tga", false}};
}

}  // namespace

TEST(ImageCheck, WholeFilesPassAndCutFilesFailWithAReason) {
  for (const Case& c : Cases()) {
    std::string reason;
    EXPECT_TRUE(CheckImageIntegrity(c.whole.data(), c.whole.size(), c.hint, reason)) << c.what << ": " << reason;
    for (std::size_t cut = 0; cut < c.whole.size(); ++cut) {
      // A copy of exactly the cut length, so that a read past it is caught by the sanitizers.
      const Bytes part(c.whole.begin(), c.whole.begin() + static_cast<std::ptrdiff_t>(cut));
      reason.clear();
      const bool ok = CheckImageIntegrity(part.data(), part.size(), c.hint, reason);
      // Below the signature a file is no longer recognised (and is left to the decoder).
      const bool recognised = c.hint == std::string("tga") || cut >= (c.what == std::string("jpeg") ? 3u : 6u);
      if (!recognised) continue;
      if (c.cutBetweenBlocksPasses && cut == c.whole.size() - 1) {
        EXPECT_TRUE(ok) << c.what << " cut at " << cut;
        continue;
      }
      if (c.what == std::string("png") && cut < 8) continue;
      EXPECT_FALSE(ok) << c.what << " cut at " << cut;
      EXPECT_FALSE(reason.empty()) << c.what << " cut at " << cut;
    }
  }
}

TEST(ImageCheck, TheTgaHintWinsOverSignaturesAndUncheckedFormatsPass) {
  std::string reason;
  const Bytes png = Png();
  // A PNG named .tga is read as a TGA, as the decoder reads it: its header promises more pixels.
  EXPECT_FALSE(CheckImageIntegrity(png.data(), png.size(), "tga", reason));
  const Bytes bmp = {'B', 'M', 1, 2, 3};
  EXPECT_TRUE(CheckImageIntegrity(bmp.data(), bmp.size(), "bmp", reason));
  const Bytes damagedJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x00, 0xFF, 0xD9};
  EXPECT_FALSE(CheckImageIntegrity(damagedJpeg.data(), damagedJpeg.size(), "jpg", reason));
  EXPECT_NE(reason.find("damaged"), std::string::npos) << reason;
}
