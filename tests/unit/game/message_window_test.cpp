// The message window on the null device: text, panel and marker placement, and the blinking.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "game/game_context.h"
#include "data/config.h"
#include "data/sjis.h"
#include "game/message_window.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"
#include "render/sprite.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

platform::NullTexture& Back() {
  static platform::NullTexture texture(Image{600, 120, std::vector<std::uint8_t>(600 * 120 * 4, 255)}, false);
  return texture;
}
platform::NullTexture& Marker() {
  static platform::NullTexture texture(Image{16, 8, std::vector<std::uint8_t>(16 * 8 * 4, 255)}, false);
  return texture;
}
ITexture* Lookup(const std::string& id) {
  if (id == "back") return &Back();
  if (id == "message_wait_cursor") return &Marker();
  ADD_FAILURE() << "unexpected image " << id;
  return nullptr;
}

class MessageWindow : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    GameContext& ctx = GetGameContext();
    ctx.screenWidth = kW;
    ctx.screenHeight = kH;
    ctx.device = &device_;
    PrepareTextState(&device_, kW, kH);
    platform::Get().fonts = &fonts_;
    ASSERT_TRUE(font_.Create(24, 500, "face"));
    ASSERT_TRUE(sprite_.Create(&device_));
  }
  void TearDown() override {
    font_.Release();
    ResetProcessState();
  }

  // Draws one frame and tells whether the marker was drawn.
  bool Frame() {
    device_.draws.clear();
    window_.Draw(sprite_, font_, Lookup);
    return !device_.draws.empty() && device_.draws.back().texture == &Marker();
  }
  // The pixel of a draw's first vertex through its transforms (pixel-exact for sprite draws).
  static std::pair<int, int> Pixel(const platform::NullGraphicsDevice::DrawCall& draw) {
    const auto* v = reinterpret_cast<const VertexPCT*>(draw.vertices.data());
    const Vector4 clip = Vec3Transform({v[0].x, v[0].y, v[0].z}, draw.world * draw.view * draw.projection);
    return {static_cast<int>(std::lround((clip.x / clip.w + 1.0f) * 0.5f * kW + 0.5f)),
            static_cast<int>(std::lround((1.0f - clip.y / clip.w) * 0.5f * kH + 0.5f))};
  }

  platform::NullGraphicsDevice device_{kW, kH};
  platform::NullFontSystem fonts_;
  CFontMgr font_;
  CSprite sprite_;
  CMessageWindow window_;
};

TEST_F(MessageWindow, LinesAccumulateUntilClearedAndWaitingKeepsThem) {
  window_.AddLine("one");
  window_.AddLine(Utf8ToSjis("二"));
  EXPECT_EQ(window_.Text(), "one\n" + Utf8ToSjis("二") + "\n");
  GetGameContext().cursorKind = 2;
  BeginMessageWait();
  EXPECT_EQ(GetGameContext().mode, ModeMessageWait);
  EXPECT_EQ(GetGameContext().cursorKind, -1);
  EXPECT_FALSE(window_.IsEmpty());
  window_.Clear();
  EXPECT_TRUE(window_.IsEmpty());
}

TEST_F(MessageWindow, PanelTextAndMarkerSitAtTheBottomOfTheScreen) {
  window_.AddLine("A");
  window_.AddLine("B");
  GetConfig().messageCursorSpeed = 1;
  Frame();  // the first frame hides the marker for one period
  ASSERT_TRUE(Frame());
  ASSERT_EQ(device_.draws.size(), 4u);
  const int x = kW / 2 - 300;
  const int y = kH - 140;
  const auto& panel = device_.draws[0];
  EXPECT_EQ(panel.texture, &Back());
  EXPECT_EQ(Pixel(panel), std::make_pair(x, y));
  const auto* quad = reinterpret_cast<const VertexPCT*>(panel.vertices.data());
  EXPECT_EQ(quad[3].x, 600.0f);
  EXPECT_EQ(quad[3].y, 120.0f);
  EXPECT_EQ(quad[0].color, 0x80000000u);
  // Glyph quads start at their black box: the pen plus the glyph origin, the ascent below the line top.
  const CFont& a = *font_.GetGlyph('A');
  const int ascent = a.textMetrics.ascent;
  EXPECT_EQ(Pixel(device_.draws[1]),
            std::make_pair(x + 12 + a.glyphMetrics.originX, y + 12 + ascent - a.glyphMetrics.originY));
  EXPECT_EQ(Pixel(device_.draws[2]).second, y + 12 + 24 + ascent - a.glyphMetrics.originY);
  EXPECT_EQ(Pixel(device_.draws[3]), std::make_pair(x + 300, y + 108));
  EXPECT_EQ(device_.draws[3].texture, &Marker());
}

TEST_F(MessageWindow, TheMarkerBlinksEveryPeriodAndFreezesWithoutText) {
  struct Case {
    int speed;
    std::vector<bool> visible;  // frames 1 .. 2 x speed (at least 4)
  } cases[] = {
      {3, {false, false, false, true, true, true, false}},
      {1, {false, true, false, true}},
      {0, {false, true, false, true}},
      {-2, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    window_.Reset();
    GetConfig().messageCursorSpeed = c.speed;
    window_.AddLine("x");
    for (std::size_t frame = 0; frame < c.visible.size(); ++frame) {
      EXPECT_EQ(Frame(), c.visible[frame]) << "speed " << c.speed << " frame " << frame + 1;
    }
  }

  window_.Reset();
  GetConfig().messageCursorSpeed = 3;
  window_.AddLine("x");
  Frame();
  Frame();  // countdown 2 -> 1
  window_.Clear();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Frame());
  EXPECT_TRUE(device_.draws.empty());
  EXPECT_EQ(window_.BlinkCountdown(), 2);
  window_.AddLine("x");
  EXPECT_FALSE(Frame());  // the third frame of the hidden period
  EXPECT_TRUE(Frame());
}

TEST_F(MessageWindow, TextLongerThanThePanelIsDrawnPastItsEdge) {
  window_.AddLine(std::string(60, 'W'));
  Frame();
  // The panel and sixty glyphs, the last one 59 cells on, well past the panel's right edge.
  ASSERT_EQ(device_.draws.size(), 61u);
  EXPECT_GT(Pixel(device_.draws.back()).first, kW / 2 - 300 + 600);
}

}  // namespace
