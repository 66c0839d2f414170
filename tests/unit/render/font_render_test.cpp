// Polygon fonts drawn for real: FreeType glyphs on the OpenGL device under SDL's offscreen
// driver, read back and probed. White text on black; a pixel is ink when its red is above 64.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/process_state.h"
#include "game/game_context.h"
#include "data/config.h"
#include "data/sjis.h"
#include "platform/freetype/freetype_fonts.h"
#include "platform/sdl/sdl_backend.h"
#include "app/debug_text.h"
#include "render/font.h"
#include "offscreen_support.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

struct Box {
  int left = kW, top = kH, right = -1, bottom = -1;  // inclusive; right < 0 when empty
  bool empty() const { return right < 0; }
};

class FontRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    backend_ = testing_support::OpenOffscreenBackend(kW, kH, "fonts", error);
    ASSERT_NE(backend_, nullptr) << error;
    fonts_ = platform::CreateFreeTypeFontSystem(error).release();
    ASSERT_NE(fonts_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
    delete backend_;
    backend_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    ASSERT_NE(fonts_, nullptr);
    std::string error;
    device_ = backend_->CreateDevice(kW, kH, error);
    ASSERT_NE(device_, nullptr) << error;
    ResetProcessState();
    GameContext& ctx = GetGameContext();
    ctx.device = device_.get();
    PrepareTextState(device_.get(), kW, kH);
    platform::Get().fonts = fonts_;
    ASSERT_TRUE(CreateGameFonts());
    device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
    device_->SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
    device_->Clear(0xFF000000u, 1.0f);
  }
  void TearDown() override {
    ResetProcessState();
    device_.reset();
  }

  Image Draw(const std::string& sjis, int x, int y) {
    device_->Clear(0xFF000000u, 1.0f);
    CTextDrawScope scope;
    GetLargeFont().DrawText(sjis, x, y);
    return Read();
  }
  Image Read() {
    Image image;
    EXPECT_TRUE(device_->ReadBackBuffer(image));
    return image;
  }
  static bool Ink(const Image& image, int x, int y) { return ((image.PixelArgb(x, y) >> 16) & 0xFF) > 64; }
  static Box InkBox(const Image& image, int x0 = 0, int y0 = 0, int x1 = kW, int y1 = kH) {
    Box box;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (!Ink(image, x, y)) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
    return box;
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

  static platform::IBackend* backend_;
  static platform::IFontSystem* fonts_;
  std::unique_ptr<IGraphicsDevice> device_;
};

platform::IBackend* FontRender::backend_ = nullptr;
platform::IFontSystem* FontRender::fonts_ = nullptr;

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
  const Box a = InkBox(Draw("A", 10, 20));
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
  const Box b = InkBox(mixed, 10 + 12, 0, kW, kH);
  const Box expected = InkBox(alone);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(b.left, expected.left);
  EXPECT_EQ(b.right, expected.right);
}

TEST_F(FontRender, BackslashShowsAHalfWidthYenSign) {
  CFont* yen = GetLargeFont().GetGlyph(0x5C);
  ASSERT_NE(yen, nullptr);
  EXPECT_EQ(yen->GetAdvance(), 12);
  const Image image = Draw("\\", 10, 20);
  const Box box = InkBox(image);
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
  const Box overline = InkBox(Draw("~", 10, 20));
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
  const Image image = Read();
  const Box fps = InkBox(image, 0, 0, kW, 24);
  const Box key = InkBox(image, 0, 24, kW, 48);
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
  const Box box = InkBox(image);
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
