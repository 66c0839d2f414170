// The name label over a character: drawn only while the raised point (feet + height) lies 1 to
// 10 units deep in view, at its projection moved 32 pixels left and four small-font lines up;
// read back glyph by glyph on the null device, and once drawn for real.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/process_state.h"
#include "game/game_context.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"
#include "world/status.h"
#include "glyph_draws.h"
#include "offscreen_support.h"

namespace {

using testing_support::LayOut;
using testing_support::PlacedGlyph;
using testing_support::ReadGlyphDraws;

constexpr float kQuarterTurn = 1.5707963f;

class StandingOwner : public IStatusOwner {
 public:
  CEquipMgr* GetEquip() const override { return nullptr; }
  Vector3 GetPosition() const override { return position; }
  float GetHeight() const override { return height; }
  Matrix GetWorldMatrix() const override { return {}; }
  bool FindBoneMatrix(const std::string&, Matrix&) const override { return false; }
  const std::string& GetPersonalId() const override { return id; }

  Vector3 position;
  float height = 1.0f;
  std::string id = "slime";
};

// The camera at the origin looking along +z with a 90 degree field of view: a point (x, y, d)
// lies d deep and projects to (W/2 + x/d * 0.75 * W/2, H/2 - y/d * H/2) on a 4:3 screen.
Matrix AheadView() { return MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}); }
// The camera 10 above the origin looking straight down: depth is 10 - y, so the raised point
// is nearer than the feet.
Matrix DownView() { return MatrixLookAtLH({0, 10, 0}, {0, 0, 0}, {0, 0, 1}); }

class StatusLabel : public testing::Test {
 protected:
  static constexpr int kW = 640;
  static constexpr int kH = 480;

  void SetUp() override {
    ResetProcessState();
    GetGameContext().device = &device_;
    PrepareTextState(&device_, kW, kH);
    platform::Get().fonts = &fonts_;
    ASSERT_TRUE(CreateGameFonts());
    device_.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(kQuarterTurn, 4.0f / 3.0f, 0.1f, 100.0f));
    status_.owner = &owner_;
    status_.name = "Slime";
    status_.hp = 3;
    status_.maxHp = 9;
  }
  void TearDown() override { ResetProcessState(); }

  std::vector<PlacedGlyph> Drawn() { return ReadGlyphDraws(device_.draws, {&GetSmallFont(), &GetLargeFont()}, kW, kH); }
  std::vector<PlacedGlyph> Label(int x, int y) {
    std::vector<PlacedGlyph> glyphs = LayOut(GetSmallFont(), "Slime", x, y);
    const std::vector<PlacedGlyph> hp = LayOut(GetSmallFont(), "Hp:3/9", x, y + 16);
    glyphs.insert(glyphs.end(), hp.begin(), hp.end());
    return glyphs;
  }

  platform::NullGraphicsDevice device_{kW, kH};
  platform::NullFontSystem fonts_;
  StandingOwner owner_;
  CStatusMgr status_;
};

TEST_F(StatusLabel, DrawnOnlyWhileTheRaisedPointIsOneToTenDeep) {
  struct Case {
    const char* camera;
    Vector3 feet;
    float height;
    bool drawn;
  } cases[] = {
      {"ahead", {0, 0, 0.5f}, 1, false}, {"ahead", {0, 0, 0.99f}, 1, false}, {"ahead", {0, 0, 1}, 1, true},
      {"ahead", {0, 0, 5}, 1, true},     {"ahead", {0, 0, 10}, 1, true},     {"ahead", {0, 0, 10.01f}, 1, false},
      {"ahead", {0, 0, 11}, 1, false},   {"ahead", {0, 0, -5}, 1, false},
      // Looking down the depths of feet and raised point differ: only the raised point counts.
      {"down", {0, -0.5f, 0}, 1, true},  // feet 10.5 deep, raised point 9.5
      {"down", {0, 8.5f, 0}, 1, false},  // feet 1.5 deep, raised point 0.5
  };
  for (const Case& c : cases) {
    device_.SetTransform(TransformType::View, std::string(c.camera) == "down" ? DownView() : AheadView());
    owner_.position = c.feet;
    owner_.height = c.height;
    device_.draws.clear();
    status_.DrawLabel(device_);
    EXPECT_EQ(!device_.draws.empty(), c.drawn) << c.camera << " " << c.feet.y << " " << c.feet.z;
  }
}

TEST_F(StatusLabel, NameAndHitPointsSitAboveTheProjectedPointAndTheCameraIsPutBack) {
  struct Case {
    Vector3 feet;
    int x, y;
  } cases[] = {
      // Raised by 0.99, (0, 0.99, 2) projects to (320, 240 - 0.495 x 240 = 121.2): x 320 - 32,
      // y 121.2 - 4 x 16 truncated.
      {{0, 0, 2}, 288, 57},
      // x 0.08 projects to 320 + 0.03 x 320 = 329.6: 297.6 truncated.
      {{0.08f, 0, 2}, 297, 57},
  };
  const Matrix view = AheadView();
  const Matrix projection = device_.GetTransform(TransformType::Projection);
  owner_.height = 0.99f;
  for (const Case& c : cases) {
    device_.SetTransform(TransformType::View, view);
    owner_.position = c.feet;
    device_.draws.clear();
    status_.DrawLabel(device_);
    EXPECT_EQ(Drawn(), Label(c.x, c.y)) << c.feet.x;
    EXPECT_EQ(device_.GetTransform(TransformType::View), view);
    EXPECT_EQ(device_.GetTransform(TransformType::Projection), projection);
  }
}

TEST_F(StatusLabel, TheViewportPlacesTheLabel) {
  Viewport viewport;
  viewport.x = 100;
  viewport.y = 50;
  viewport.width = 320;
  viewport.height = 240;
  device_.SetViewport(viewport);
  device_.SetTransform(TransformType::View, AheadView());
  owner_.position = {0, 0, 2};
  owner_.height = 0.99f;
  status_.DrawLabel(device_);
  // The centre of the viewport is (260, 170); the raised point 0.495 x 120 above it at 110.6.
  EXPECT_EQ(Drawn(), Label(260 - 32, 110 - 64));
}

// --- drawn for real ---

class StatusLabelRender : public testing_support::OffscreenRenderTest<640, 480> {
 protected:
  void SetUpScene() override { ASSERT_NO_FATAL_FAILURE(PrepareGameText()); }
};

TEST_F(StatusLabelRender, TheSmallTextAppearsAboveAndLeftOfTheHead) {
  device_->SetTransform(TransformType::View, AheadView());
  device_->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(kQuarterTurn, 4.0f / 3.0f, 0.1f, 100.0f));
  StandingOwner owner;
  owner.position = {0, 0, 2};
  owner.height = 0.99f;
  CStatusMgr status;
  status.owner = &owner;
  status.name = "WWW";
  status.hp = 3;
  status.maxHp = 9;
  device_->Clear(0xFF000000u, 1.0f);
  status.DrawLabel(*device_);
  const Image image = ReadBack();
  const testing_support::PixelBox ink = testing_support::BoundsOf(
      image, [](std::uint32_t c) { return testing_support::Green(c) > 128; }, 0, 0, 640, 480);
  ASSERT_FALSE(ink.empty());
  // Two lines of the 16-pixel font from (288, 57); "Hp:3/9" is six half-width characters.
  EXPECT_GE(ink.left, 288);
  EXPECT_LE(ink.left, 288 + 3);
  EXPECT_LE(ink.right, 288 + 6 * 8);
  EXPECT_GE(ink.top, 57);
  EXPECT_LE(ink.top, 57 + 6);
  EXPECT_GT(ink.bottom, 57 + 16);
  EXPECT_LT(ink.bottom, 57 + 32);
}

}  // namespace
