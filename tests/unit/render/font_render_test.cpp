// Polygon fonts drawn for real: FreeType glyphs on the OpenGL device under SDL's offscreen
// driver, read back and probed. White text on black; a pixel is ink when its red is above 64.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/game_context.h"
#include "data/sjis.h"
#include "app/debug_text.h"
#include "render/font.h"
#include "offscreen_support.h"

namespace {

using testing_support::PixelBox;

constexpr int kW = 320;
constexpr int kH = 240;

class FontRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    ASSERT_NO_FATAL_FAILURE(PrepareGameText());
    device_->Clear(0xFF000000u, 1.0f);
  }

  Image Draw(const std::string& sjis, int x, int y) {
    device_->Clear(0xFF000000u, 1.0f);
    CTextDrawScope scope;
    GetLargeFont().DrawText(sjis, x, y);
    return ReadBack();
  }
  static bool IsInk(std::uint32_t argb) { return testing_support::Red(argb) > 64; }
  static bool Ink(const Image& image, int x, int y) { return IsInk(image.PixelArgb(x, y)); }
  static PixelBox InkBox(const Image& image, int x0 = 0, int y0 = 0, int x1 = kW, int y1 = kH) {
    return testing_support::BoundsOf(image, IsInk, x0, y0, x1, y1);
  }
  static bool SamePixels(const Image& a, const Image& b, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (a.PixelArgb(x, y) != b.PixelArgb(x, y)) return false;
      }
    }
    return true;
  }
  bool IsIpaGothic() const { return GetLargeFont().GetHFont()->FaceName() == "IPAGothic"; }
};

TEST_F(FontRender, TheGothicFaceIsMonospacedHalfAndFullWidth) {
  EXPECT_EQ(GetLargeFont().GetGlyph('A')->GetAdvance(), 12);
  EXPECT_EQ(GetLargeFont().GetGlyph(0x82A0)->GetAdvance(), 24);  // あ
  EXPECT_EQ(GetSmallFont().GetGlyph('A')->GetAdvance(), 8);
  EXPECT_EQ(GetLargeFont().GetHFont()->Metrics().height, 24);
}

TEST_F(FontRender, TheInkOfATopsAtTheRowTheAscentRuleGives) {
  if (!IsIpaGothic()) GTEST_SKIP() << "the row is measured for IPAGothic";
  // IPAGothic: ascender 1802, descender -246 units, so the ascent at 24 px is
  // round(24 x 1802 / 2048) = 21 (FreeType's own rounding gives 22); a capital is 18 px tall.
  EXPECT_EQ(GetLargeFont().GetHFont()->Metrics().ascent, 21);
  const PixelBox a = InkBox(Draw("A", 10, 20));
  ASSERT_FALSE(a.empty());
  EXPECT_NEAR(a.top, 20 + 21 - 18, 1);
  EXPECT_NEAR(a.bottom, 20 + 21 - 1, 1);  // the baseline
  EXPECT_GE(a.left, 10);
  EXPECT_LE(a.right, 10 + 12);
}

TEST_F(FontRender, ANewlineStartsTheNextLineOneHeightLowerAtTheStartColumn) {
  const Image both = Draw("A\nB", 10, 20);
  const Image alone = Draw("B", 10, 44);
  EXPECT_TRUE(SamePixels(both, alone, 44, kH));
  EXPECT_FALSE(InkBox(both, 0, 44, kW, kH).empty());
}

TEST_F(FontRender, ACodeWithoutAGlyphAdvancesAndTheRestIsDrawn) {
  // A private-use character and an undefined code: each draws nothing and advances a full cell.
  const Image mixed = Draw(std::string("A\xF0\x40\x85\x40" "B"), 10, 20);
  const Image alone = Draw("B", 10 + 12 + 24 + 24, 20);
  const PixelBox b = InkBox(mixed, 10 + 12, 0, kW, kH);
  const PixelBox expected = InkBox(alone);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(b.left, expected.left);
  EXPECT_EQ(b.right, expected.right);
}

TEST_F(FontRender, BackslashShowsAHalfWidthYenSign) {
  CFont* yen = GetLargeFont().GetGlyph(0x5C);
  ASSERT_NE(yen, nullptr);
  EXPECT_EQ(yen->GetAdvance(), 12);
  const Image image = Draw("\\", 10, 20);
  const PixelBox box = InkBox(image);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.right, 10 + 12);
  // A yen sign has horizontal bars across its width; a backslash has no row of ink that wide.
  int widestRow = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    int run = 0;
    for (int x = box.left; x <= box.right; ++x) run += Ink(image, x, y) ? 1 : 0;
    widestRow = std::max(widestRow, run);
  }
  EXPECT_GE(widestRow * 10, (box.right - box.left + 1) * 7);
  // The overline of 0x7E shows as ink near the top of the cell, half-width.
  const PixelBox overline = InkBox(Draw("~", 10, 20));
  ASSERT_FALSE(overline.empty());
  EXPECT_LE(overline.bottom, 20 + 8);
  EXPECT_EQ(GetLargeFont().GetGlyph(0x7E)->GetAdvance(), 12);
}

TEST_F(FontRender, TheOverlayLinesSitAtTheTopLeftOneLineApartAndTheCameraComesBack) {
  GetGameContext().measuredFps = 30;
  GetGameContext().lastKeyDown = 65;
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  const Matrix projection = MatrixPerspectiveFovLH(0.7853982f, 4.0f / 3.0f, 0.1f, 1000.0f);
  device_->SetTransform(TransformType::View, view);
  device_->SetTransform(TransformType::Projection, projection);
  DrawDebugOverlayText();
  EXPECT_EQ(device_->GetTransform(TransformType::View), view);
  EXPECT_EQ(device_->GetTransform(TransformType::Projection), projection);
  const Image image = ReadBack();
  const PixelBox fps = InkBox(image, 0, 0, kW, 24);
  const PixelBox key = InkBox(image, 0, 24, kW, 48);
  ASSERT_FALSE(fps.empty());
  ASSERT_FALSE(key.empty());
  EXPECT_TRUE(InkBox(image, 0, 48, kW, kH).empty());
  EXPECT_LE(fps.left, 3);
  EXPECT_LE(key.left, 3);
  // 'f' and 'k' both reach the ascender line.
  EXPECT_EQ(key.top - fps.top, 24);
  // "fps=30" and "key=65" are six half-width cells.
  EXPECT_LE(fps.right, 6 * 12);
  EXPECT_LE(key.right, 6 * 12);
}

TEST_F(FontRender, TextIsTintedByTheColourAndEachGlyphIsMadeOnce) {
  GetLargeFont().SetColor(0xFFFF0000u);
  const Image image = Draw(Utf8ToSjis("ああ"), 10, 20);
  GetLargeFont().SetColor(0xFFFFFFFFu);
  EXPECT_EQ(GetLargeFont().glyphs.size(), 1u);
  const PixelBox box = InkBox(image);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.right, 10 + 24);  // the second あ is drawn one full cell on
  bool pureRed = false;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) pureRed = pureRed || image.PixelArgb(x, y) == 0xFFFF0000u;
  }
  EXPECT_TRUE(pureRed);
}

TEST_F(FontRender, AnUnknownFaceFallsBackToAJapaneseFontWithOneNotice) {
  std::string error;
  testing::internal::CaptureStdout();
  auto first = fonts_->CreateFont("存在しない書体", 24, 500, error);
  auto second = fonts_->CreateFont("存在しない書体", 16, 500, error);
  const std::string notices = testing::internal::GetCapturedStdout();
  ASSERT_NE(first, nullptr) << error;
  ASSERT_NE(second, nullptr) << error;
  EXPECT_EQ(std::count(notices.begin(), notices.end(), '\n'), 1) << notices;
  platform::GlyphBitmap kana;
  ASSERT_TRUE(first->RenderGlyph(U'\u3042', kana));
  EXPECT_TRUE(kana.found);
  EXPECT_FALSE(kana.levels.empty());
  EXPECT_EQ(first->Metrics().height, 24);
}

}  // namespace
