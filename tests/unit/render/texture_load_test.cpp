// Texture loading on the null backend: the colour key, the file name, the size and the failure
// report (what reaches the device is the decoded picture itself).
#include <gtest/gtest.h>

#include "game/game_context.h"
#include "core/path.h"
#include "data/data_test_util.h"
#include "data/sjis.h"
#include "render/texture.h"
#include "test_support.h"

namespace {

class TextureLoad : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    GetGameContext().device = &device_;
  }
  platform::NullBackend& Backend() { return *static_cast<platform::NullBackend*>(platform::Get().backend); }
  // Puts a file at the relative path (host name as given) and registers its decoded picture.
  void AddImage(const std::string& relative, const Image& image) {
    Write(relative, "image bytes");
    std::string host = ResolveDataPath(GetDataRoot() + relative);
    ASSERT_FALSE(host.empty()) << relative;
    Backend().images[host] = image;
  }

  platform::NullGraphicsDevice device_{640, 480};
};

TEST(ColorKey, OnlyPixelsExactlyEqualToTheKeyBecomeTransparentBlack) {
  const Image source = testing_support::ArgbImage(6, 1, {0xFF000000, 0xFE000000, 0xFF010000, 0x00000000, 0xFFFF00FF, 0x80FF00FF});
  struct Case {
    std::uint32_t key;
    std::vector<std::uint32_t> want;
  };
  const Case cases[] = {
      // Opaque black only: an alpha or a colour one step off stays.
      {0xFF000000, {0x00000000, 0xFE000000, 0xFF010000, 0x00000000, 0xFFFF00FF, 0x80FF00FF}},
      // Opaque magenta; half-transparent magenta stays.
      {0xFFFF00FF, {0xFF000000, 0xFE000000, 0xFF010000, 0x00000000, 0x00000000, 0x80FF00FF}},
      // 0 keys nothing, not even pixels that are 0 already, and not opaque black.
      {0x00000000, {0xFF000000, 0xFE000000, 0xFF010000, 0x00000000, 0xFFFF00FF, 0x80FF00FF}},
  };
  for (const Case& c : cases) {
    Image image = source;
    ApplyColorKey(image, c.key);
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(image.PixelArgb(x, 0), c.want[static_cast<std::size_t>(x)]) << std::hex << "key " << c.key << " x " << x;
    }
  }
}

TEST(FileNameOfTest, TakesThePartAfterTheLastSeparatorNeverATrailByte) {
  const std::string so = Utf8ToSjis("ソ");  // 83 5C: its trail byte is '\'
  ASSERT_EQ(so.size(), 2u);
  ASSERT_EQ(so[1], '\\');
  struct Case {
    std::string path;
    std::string want;
  };
  const Case cases[] = {
      {"/root/image\\title.png", "title.png"},
      {"/root/image/sub\\a.bmp", "a.bmp"},
      {"/root/image\\sub/a.bmp", "a.bmp"},
      {"/root/image\\" + Utf8ToSjis("ソラ.png"), Utf8ToSjis("ソラ.png")},
      {"/root/" + so + "\\x.png", "x.png"},
      {"noseparator.png", "noseparator.png"},
      {"/root/image\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOf(c.path), c.want) << SjisToUtf8(c.path);
}

TEST_F(TextureLoad, LoadsTheKeyedPictureAtItsOwnSizeWithoutMipmaps) {
  // A Japanese file name stored on disk in UTF-8, asked for in Shift-JIS.
  AddImage("image/ソラ.png", testing_support::ArgbImage(3, 1, {0xFF000000, 0xFFFF0000, 0x80000000}));
  const std::string path = "image\\" + Utf8ToSjis("ソラ.png");
  CTexture texture;
  ASSERT_TRUE(texture.LoadTexture(&device_, 0xFF000000, path));
  EXPECT_EQ(texture.width, 3);
  EXPECT_EQ(texture.height, 1);
  EXPECT_EQ(texture.fileName, Utf8ToSjis("ソラ.png"));
  auto* uploaded = dynamic_cast<platform::NullTexture*>(texture.texture.get());
  ASSERT_NE(uploaded, nullptr);
  EXPECT_FALSE(uploaded->mipmaps);
  EXPECT_EQ(uploaded->image.PixelArgb(0, 0), 0x00000000u);
  EXPECT_EQ(uploaded->image.PixelArgb(1, 0), 0xFFFF0000u);
  EXPECT_EQ(uploaded->image.PixelArgb(2, 0), 0x80000000u);
  EXPECT_TRUE(Boxes().boxes.empty());
}

TEST_F(TextureLoad, AFileThatCannotBeReadReportsTheFullPathAndFails) {
  Write("image/broken.png", "not decodable");  // on disk, but the decoder refuses it
  AddImage("image/short.png", Image{4, 4, std::vector<std::uint8_t>(8)});  // fewer bytes than its size
  for (const char* name : {"image\\missing.png", "image\\broken.png", "image\\short.png", "..\\outside.png"}) {
    Boxes().boxes.clear();
    CTexture texture;
    EXPECT_FALSE(texture.LoadTexture(&device_, 0xFF000000, name)) << name;
    EXPECT_EQ(texture.texture, nullptr);
    ASSERT_EQ(Boxes().boxes.size(), 1u) << name;
    EXPECT_EQ(Boxes().boxes[0].caption, "CTexture::LoadTexture");
    EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + name);
  }
}

}  // namespace
