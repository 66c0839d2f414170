// The game-over text drawn for real under SDL's offscreen driver: opaque red at the centre the
// large font's size estimates, with the font colour white again afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/game_context.h"
#include "game/screens.h"
#include "platform/freetype/freetype_fonts.h"
#include "platform/sdl/sdl_backend.h"
#include "render/font.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

struct Box {
  int left = kW, top = kH, right = -1, bottom = -1;
};

TEST(ScreensRender, GameOverTextIsRedAtTheEstimatedCentre) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  auto backend = platform::CreateSdlBackend(error);
  ASSERT_NE(backend, nullptr) << error;
  ASSERT_TRUE(backend->Window().Create(kW, kH, "game over", error)) << error;
  auto fonts = platform::CreateFreeTypeFontSystem(error);
  ASSERT_NE(fonts, nullptr) << error;
  {
    auto device = backend->CreateDevice(kW, kH, error);
    ASSERT_NE(device, nullptr) << error;
    ResetGameContext();
    GameContext& ctx = GetGameContext();
    ctx.screenWidth = kW;
    ctx.screenHeight = kH;
    ctx.device = device.get();
    PrepareTextState(device.get(), kW, kH);
    platform::Get().fonts = fonts.get();
    ASSERT_TRUE(CreateGameFonts());
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
    device->Clear(0xFF000000u, 1.0f);
    DrawGameOverText();
    {
      CTextDrawScope scope;
      GetLargeFont().DrawText("W", 10, 10);  // drawn after: white again
    }
    Image image;
    ASSERT_TRUE(device->ReadBackBuffer(image));

    // s = 24: x = 320 - (9 * 24 / 2) / 2 = 266, y = 240 - 12 = 228; nine characters of 12 pixels.
    Box red;
    bool otherColour = false;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t c = image.PixelArgb(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (y > 100 && (r > 0 || g > 0 || b > 0) && (g > 0 || b > 0)) otherColour = true;
        if (r > 128 && g == 0 && b == 0) {
          red.left = std::min(red.left, x);
          red.right = std::max(red.right, x);
          red.top = std::min(red.top, y);
          red.bottom = std::max(red.bottom, y);
        }
      }
    }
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
          if ((image.PixelArgb(x, y) & 0xFF) > 200) return image.PixelArgb(x, y);
        }
      }
      return 0u;
    }();
    EXPECT_EQ(probe & 0xFFFFFF, 0xFFFFFFu);  // the "W" is white

    ReleaseGameFonts();
    platform::Get().fonts = nullptr;
    ResetGameContext();
  }
  platform::InstallNull();
}

}  // namespace
