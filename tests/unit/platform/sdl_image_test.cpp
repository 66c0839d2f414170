// Image files decoded by the SDL backend (SDL2_image): files of each format written here, read
// back as RGBA; damaged and unsupported files fail with a reason.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 3 x 2 picture every writer below stores: top row red, green, blue; bottom row white,
// black, a half-transparent yellow where the format keeps alpha.
constexpr std::uint32_t kPicture[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x80FFFF00};

std::uint32_t Opaque(std::uint32_t argb) { return argb | 0xFF000000u; }

// An uncompressed true-colour TGA: 24-bit rows bottom first, or 32-bit rows top first.
Bytes Tga(bool withAlpha) {
  const int bpp = withAlpha ? 32 : 24;
  Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, static_cast<std::uint8_t>(bpp),
                static_cast<std::uint8_t>(withAlpha ? 0x28 : 0x00)};
  for (int row = 0; row < 2; ++row) {
    const int y = withAlpha ? row : 1 - row;
    for (int x = 0; x < 3; ++x) {
      const std::uint32_t p = kPicture[y * 3 + x];
      file.push_back(static_cast<std::uint8_t>(p));
      file.push_back(static_cast<std::uint8_t>(p >> 8));
      file.push_back(static_cast<std::uint8_t>(p >> 16));
      if (withAlpha) file.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  }
  return file;
}

// A 1 x 1 GIF of a white pixel, with palette index 0 transparent when asked.
Bytes Gif(bool transparent) {
  Bytes file = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
  if (transparent) file.insert(file.end(), {0x21, 0xF9, 4, 1, 0, 0, 0, 0});
  file.insert(file.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});
  return file;
}

class SdlImage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    backend_ = platform::CreateSdlBackend(error).release();
    ASSERT_NE(backend_, nullptr) << error;
    dir_ = new testing_support::TempDir();
    WriteSamples();
  }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }

  static std::string Path(const std::string& name) { return (dir_->path() / name).string(); }

  // One good file of each format, written with SDL's own encoders where it has them.
  static void WriteSamples() {
    Image picture;
    picture.width = 3;
    picture.height = 2;
    for (std::uint32_t p : kPicture) {
      picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                               static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    }
    ASSERT_TRUE(backend_->SavePng(Path("picture.png"), picture));

    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    for (int y = 0; y < 2; ++y) {
      auto* row = static_cast<std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
      for (int x = 0; x < 3; ++x) {
        const std::uint32_t p = kPicture[y * 3 + x];
        row[x * 3] = static_cast<std::uint8_t>(p >> 16);
        row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
        row[x * 3 + 2] = static_cast<std::uint8_t>(p);
      }
    }
    ASSERT_EQ(SDL_SaveBMP(rgb, Path("picture.bmp").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(rgb);

    // JPEG is lossy: one flat colour, big enough for whole blocks.
    SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(flat, nullptr);
    SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 200, 100, 50));
    ASSERT_EQ(IMG_SaveJPG(flat, Path("flat.jpg").c_str(), 100), 0) << IMG_GetError();
    SDL_FreeSurface(flat);

    WriteAll(dir_->path() / "bottom_up.tga", Tga(false));
    WriteAll(dir_->path() / "TOP_DOWN.TGA", Tga(true));
    WriteAll(dir_->path() / "opaque.gif", Gif(false));
    WriteAll(dir_->path() / "transparent.gif", Gif(true));
  }

  static platform::IBackend* backend_;
  static testing_support::TempDir* dir_;
};

platform::IBackend* SdlImage::backend_ = nullptr;
testing_support::TempDir* SdlImage::dir_ = nullptr;

TEST_F(SdlImage, EachFormatDecodesToRgbaRowsTopFirst) {
  struct Case {
    const char* file;
    bool keepsAlpha;
  };
  // Both TGA files need the extension as the type hint; one has an upper-case name.
  const Case cases[] = {{"picture.png", true}, {"picture.bmp", false}, {"bottom_up.tga", false},
                        {"TOP_DOWN.TGA", true}};
  for (const Case& c : cases) {
    Image image;
    std::string error;
    ASSERT_TRUE(backend_->LoadImage(Path(c.file), image, error)) << c.file << ": " << error;
    ASSERT_EQ(image.width, 3) << c.file;
    ASSERT_EQ(image.height, 2) << c.file;
    ASSERT_EQ(image.rgba.size(), 24u) << c.file;
    for (int i = 0; i < 6; ++i) {
      const std::uint32_t expected = c.keepsAlpha ? kPicture[i] : Opaque(kPicture[i]);
      EXPECT_EQ(image.PixelArgb(i % 3, i / 3), expected) << c.file << " pixel " << i;
    }
  }
}

TEST_F(SdlImage, JpegAndGifDecode) {
  Image image;
  std::string error;
  ASSERT_TRUE(backend_->LoadImage(Path("flat.jpg"), image, error)) << error;
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  const std::uint32_t p = image.PixelArgb(7, 9);
  EXPECT_EQ(Channel(p, 24), 255);
  EXPECT_NEAR(Channel(p, 16), 200, 3);
  EXPECT_NEAR(Channel(p, 8), 100, 3);
  EXPECT_NEAR(Channel(p, 0), 50, 3);

  ASSERT_TRUE(backend_->LoadImage(Path("opaque.gif"), image, error)) << error;
  ASSERT_EQ(image.width, 1);
  EXPECT_EQ(image.PixelArgb(0, 0), 0xFFFFFFFFu);
  // The transparent palette entry becomes alpha 0.
  ASSERT_TRUE(backend_->LoadImage(Path("transparent.gif"), image, error)) << error;
  ASSERT_EQ(image.width, 1);
  EXPECT_EQ(Channel(image.PixelArgb(0, 0), 24), 0);
}

// The checks for cut files must not refuse whole ones whose framing is less plain.
TEST_F(SdlImage, WholeFilesWithUnusualFramingStillDecode) {
  // A JPEG whose application segment holds an end-of-image marker (as an embedded thumbnail does).
  Bytes jpeg = ReadAll(dir_->path() / "flat.jpg");
  const Bytes app1 = {0xFF, 0xE1, 0x00, 0x0A, 'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xD9};
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  // A run-length TGA, top row first: a run of three red pixels, then three raw ones.
  Bytes rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20,
               0x82, 0x00, 0x00, 0xFF,
               0x02, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
  // A GIF that stops after its image, without the trailer byte.
  Bytes noTrailer = Gif(false);
  noTrailer.pop_back();
  const struct {
    const char* name;
    Bytes bytes;
    std::uint32_t topLeft;
    std::uint32_t last;
  } cases[] = {{"thumb.jpg", jpeg, 0, 0}, {"rle.tga", rle, 0xFFFF0000, 0xFFFFFF00}, {"open.gif", noTrailer, 0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    WriteAll(dir_->path() / c.name, c.bytes);
    Image image;
    std::string error;
    ASSERT_TRUE(backend_->LoadImage(Path(c.name), image, error)) << c.name << ": " << error;
    if (c.topLeft != 0) {
      EXPECT_EQ(image.PixelArgb(0, 0), c.topLeft) << c.name;
      EXPECT_EQ(image.PixelArgb(image.width - 1, image.height - 1), c.last) << c.name;
    }
    // Cut in the middle, each is refused.
    WriteAll(dir_->path() / c.name, Bytes(c.bytes.begin(), c.bytes.end() - 3));
    EXPECT_FALSE(backend_->LoadImage(Path(c.name), image, error)) << c.name << " cut";
  }
}

TEST_F(SdlImage, UnsupportedAndMissingFilesFailWithAReason) {
  const Bytes png = ReadAll(dir_->path() / "picture.png");
  // A decodable file under an unsupported format's name is refused all the same.
  for (const char* name : {"texture.dds", "sky.HDR", "depth.pfm"}) WriteAll(dir_->path() / name, png);
  fs::create_directories(dir_->path() / "folder.png");
  for (const char* name : {"texture.dds", "sky.HDR", "depth.pfm", "missing.png", "folder.png"}) {
    Image image;
    std::string error;
    EXPECT_FALSE(backend_->LoadImage(Path(name), image, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(image.width, 0) << name;
  }
}

TEST_F(SdlImage, DamagedFilesFailWithoutCrashing) {
  const char* const samples[] = {"picture.png", "picture.bmp", "flat.jpg", "bottom_up.tga", "transparent.gif"};
  for (const char* sample : samples) {
    const Bytes good = ReadAll(dir_->path() / sample);
    ASSERT_GT(good.size(), 20u) << sample;
    const std::string ext = fs::path(sample).extension().string();
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{17}, good.size() / 2,
                             good.size() - 4}) {
      damaged.emplace_back("cut at " + std::to_string(keep), Bytes(good.begin(), good.begin() + static_cast<long>(keep)));
    }
    // Noise after a good signature, and noise alone.
    Bytes noise(good.size() + 64);
    std::uint32_t state = 12345;
    for (auto& b : noise) {
      state = state * 214013u + 2531011u;
      b = static_cast<std::uint8_t>(state >> 16);
    }
    Bytes signed_noise = noise;
    std::copy(good.begin(), good.begin() + 8, signed_noise.begin());
    damaged.emplace_back("noise", noise);
    damaged.emplace_back("signature then noise", signed_noise);
    for (const auto& [what, bytes] : damaged) {
      const fs::path path = dir_->path() / ("damaged" + ext);
      WriteAll(path, bytes);
      Image image;
      std::string error;
      EXPECT_FALSE(backend_->LoadImage(path.string(), image, error)) << sample << " " << what;
      EXPECT_FALSE(error.empty()) << sample << " " << what;
    }
  }
}

}  // namespace
