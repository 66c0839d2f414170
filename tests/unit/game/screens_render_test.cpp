// The game-over text drawn for real under SDL's offscreen driver: opaque red at the centre the
// large font's size estimates, with the font colour white again afterwards.
#include <gtest/gtest.h>

#include "game/screens.h"
#include "render/font.h"
#include "offscreen_support.h"

namespace {

using testing_support::Blue;
using testing_support::Green;
using testing_support::Red;

constexpr int kW = 640;
constexpr int kH = 480;

class ScreensRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    ASSERT_NO_FATAL_FAILURE(PrepareGameText());
  }
};

TEST_F(ScreensRender, GameOverTextIsRedAtTheEstimatedCentre) {
  device_->Clear(0xFF000000u, 1.0f);
  DrawGameOverText();
  {
    CTextDrawScope scope;
    GetLargeFont().DrawText("W", 10, 10);  // drawn after: white again
  }
  const Image image = ReadBack();

  // s = 24: x = 320 - (9 * 24 / 2) / 2 = 266, y = 240 - 12 = 228; nine characters of 12 pixels.
  bool otherColour = false;
  for (int y = 101; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t c = image.PixelArgb(x, y);
      if (Green(c) > 0 || Blue(c) > 0) otherColour = true;
    }
  }
  const testing_support::PixelBox red = testing_support::BoundsOf(
      image, [](std::uint32_t c) { return Red(c) > 128 && Green(c) == 0 && Blue(c) == 0; }, 0, 0, kW, kH);
  EXPECT_FALSE(otherColour);
  ASSERT_GE(red.right, 0);
  EXPECT_GE(red.left, 266);
  EXPECT_LE(red.left, 266 + 4);
  EXPECT_LE(red.right, 266 + 9 * 12);
  EXPECT_GT(red.right, 266 + 8 * 12);
  EXPECT_GE(red.top, 228);
  EXPECT_LT(red.bottom, 228 + 24);
  const std::uint32_t probe = [&] {
    for (int y = 10; y < 34; ++y) {
      for (int x = 10; x < 22; ++x) {
        if (Blue(image.PixelArgb(x, y)) > 200) return image.PixelArgb(x, y);
      }
    }
    return 0u;
  }();
  EXPECT_EQ(probe & 0xFFFFFF, 0xFFFFFFu);  // the "W" is white
}

}  // namespace
