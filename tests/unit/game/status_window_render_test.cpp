// The money window and the status window: the lines, their places and the play time on the null
// device, read back glyph by glyph; the panels and their text drawn for real under SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "data/config.h"
#include "data/file_system.h"
#include "data/item_table.h"
#include "data/sjis.h"
#include "game/game_context.h"
#include "game/play_timer.h"
#include "game/status_window.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "world/equipment.h"
#include "world/money.h"
#include "world/status.h"
#include "glyph_draws.h"
#include "offscreen_support.h"
#include "test_support.h"

namespace {

using testing_support::Green;
using testing_support::LayOut;
using testing_support::PlacedGlyph;
using testing_support::ReadGlyphDraws;

// An owner with an equipment and nothing else.
class EquippedOwner : public IStatusOwner {
 public:
  // Const, yet it hands out a non-const pointer, which is why equip is mutable.
  CEquipMgr* GetEquip() const override { return &equip; }
  Vector3 GetPosition() const override { return {}; }
  float GetHeight() const override { return 0.0f; }
  Matrix GetWorldMatrix() const override { return {}; }
  bool FindBoneMatrix(const std::string&, Matrix&) const override { return false; }
  const std::string& GetPersonalId() const override { return id; }

  mutable CEquipMgr equip;
  std::string id = "hero";
};

// A status of known values: Hp 35/50, base attack 7 and defence 4, level 3, 12 to go.
CStatusMgr KnownStatus(IStatusOwner* owner) {
  // The owner is kept as a plain pointer, so it must outlive the returned status; null is accepted
  // here and used by the offscreen test. The name is converted because the literals here are UTF-8
  // while the game's text is Shift-JIS.
  CStatusMgr status;
  status.owner = owner;
  status.name = Utf8ToSjis("勇者");
  status.maxHp = 50;
  status.hp = 35;
  status.attack = 7;
  status.defence = 4;
  status.level = 3;
  status.expToNext = 12;
  return status;
}

constexpr int kNullW = 641;  // odd on purpose: the centring truncates the halves
constexpr int kNullH = 481;

class StatusWindowNull : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, as it would undo whatever was set before it. The context and the
    // services then point at members of this fixture.
    ResetProcessState();
    GameContext& ctx = GetGameContext();
    ctx.screenWidth = kNullW;
    ctx.screenHeight = kNullH;
    ctx.device = &device_;
    PrepareTextState(&device_, kNullW, kNullH);
    platform::Get().fonts = &fonts_;
    ASSERT_TRUE(CreateGameFonts());
    ASSERT_TRUE(GetSprite().Create(&device_));

    // The entry names the file with a backslash while the file and the backend's image table use a
    // forward slash. The file's own bytes are no picture: the pixels come from the 4 x 4 white
    // image registered under the same full path.
    dir_.Write("basic_data/image_db.txt", "begin\nid=back\npath=image\\back.png\nend\n");
    dir_.Write("image/back.png", "decoded by the null backend");
    Image white;
    white.width = white.height = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    Null().images[dir_.root() + "image/back.png"] = white;
    // Equipment adding 5 attack and 2 defence: the window shows the totals.
    dir_.Write("basic_data/item_db.txt", "begin\nname=sword\nap=5\ndp=2\nend\n");
    SetDataRoot(dir_.root());
    ASSERT_TRUE(GetImageDBMgr().Load(&device_));
    ASSERT_TRUE(GetItemDBMgr().Load());
  }
  // Runs before the fixture's members are destroyed, so the reset happens while device_ and fonts_
  // still exist.
  void TearDown() override { ResetProcessState(); }

  // The cast is unchecked and holds only while the installed backend is the null one.
  static platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }

  platform::NullGraphicsDevice device_{kNullW, kNullH};
  platform::NullFontSystem fonts_;
  testing_support::TempDir dir_;
};

TEST_F(StatusWindowNull, SevenLinesAndThePlayTimeInTheLargeFontOnTheCentredPanel) {
  EquippedOwner owner;
  // The sword turns the base values into the totals expected below: attack 7 + 5 = 12, defence 4 +
  // 2 = 6.
  owner.equip.SetItem(SlotRightHand, "sword");
  const CStatusMgr status = KnownStatus(&owner);
  CMoney money;
  money.SetAmount(1234);
  GetConfig().maxLv = 20;
  GetConfig().maxGold = 5000;
  // The clock is set before the timer starts, so the timer counts from a known moment. 3725
  // seconds are 01:02:05, and 1999 ms add one second, not two, as the fraction is dropped.
  Null().Clock().Set(1000);
  StartPlayTimer(3725);
  Null().Clock().Advance(1999);  // one whole second more: 01:02:06

  // An ordinary 3D camera, unlike the one the text is drawn with, so the comparison at the end
  // shows whether the window put the transforms back.
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  const Matrix projection = MatrixPerspectiveFovLH(0.785f, 4.0f / 3.0f, 0.1f, 1000.0f);
  device_.SetTransform(TransformType::View, view);
  device_.SetTransform(TransformType::Projection, projection);
  DrawStatusWindow(status, money);

  const int x = 320 - 125;  // 195
  const int y = 240 - 96;   // 144
  ASSERT_FALSE(device_.draws.empty());
  // The panel has to be the first draw, or it would darken the text instead of lying behind it.
  const auto& panel = device_.draws[0];
  EXPECT_EQ(panel.texture, GetTexture("back"));
  const auto* quad = reinterpret_cast<const VertexPCT*>(panel.vertices.data());
  const Vector4 corner = Vec3Transform({quad[0].x, quad[0].y, quad[0].z}, panel.world * panel.view * panel.projection);
  // Clip space runs from -1 to 1 across the screen, so this maps the corner back to pixels. The
  // quad starts half a pixel before the first pixel it covers: at 194.5 for pixel 195, hence the
  // added half. Below, y is flipped because clip space points up.
  EXPECT_NEAR((corner.x / corner.w + 1.0f) * 0.5f * kNullW + 0.5f, static_cast<float>(x), 0.01f);
  EXPECT_NEAR((1.0f - corner.y / corner.w) * 0.5f * kNullH + 0.5f, static_cast<float>(y), 0.01f);
  EXPECT_EQ(quad[3].x - quad[0].x, 250.0f);
  EXPECT_EQ(quad[3].y - quad[0].y, 192.0f);
  // Black with alpha 0x80, about half: the white texture leaves this colour as it is, and the
  // world behind is darkened.
  EXPECT_EQ(quad[0].color, 0x80000000u);

  CFontMgr& large = GetLargeFont();
  const char* lines[] = {"名前:勇者", "Hp:35/50", "攻撃力:12", "防御力:6", "レベル:3/20", "経験値:12",
                         "所持金:1234/5000", "経過時間 01:02:06"};
  std::vector<PlacedGlyph> expected;
  // Eight lines of 24 pixels fill the 192 of the panel exactly; the last one starts at 144 + 168 =
  // 312.
  for (int i = 0; i < 8; ++i) {
    const std::vector<PlacedGlyph> line = LayOut(large, Utf8ToSjis(lines[i]), x, y + 24 * i);
    expected.insert(expected.end(), line.begin(), line.end());
  }
  // Both fonts are searched, so a glyph drawn in the small one would be read back too instead of
  // being skipped. The order of the draws counts as well.
  EXPECT_EQ(ReadGlyphDraws(device_.draws, {&large, &GetSmallFont()}, kNullW, kNullH), expected);
  EXPECT_EQ(device_.draws.size(), expected.size() + 1);  // nothing else than the panel and the text

  EXPECT_EQ(device_.GetTransform(TransformType::View), view);
  EXPECT_EQ(device_.GetTransform(TransformType::Projection), projection);
}

TEST_F(StatusWindowNull, TheMoneyWindowDrawsOnlyWhileItIsShown) {
  CMoney money;
  money.SetAmount(70);
  DrawMoneyWindow(money);
  EXPECT_TRUE(device_.draws.empty());
  GetGameContext().moneyVisible = true;
  DrawMoneyWindow(money);
  ASSERT_FALSE(device_.draws.empty());
  EXPECT_EQ(device_.draws[0].texture, GetTexture("back"));
  // maxGold is not set in this test, so 9999 is the default limit. The panel's draw matches no
  // glyph texture and is left out.
  EXPECT_EQ(ReadGlyphDraws(device_.draws, {&GetLargeFont()}, kNullW, kNullH),
            LayOut(GetLargeFont(), "Gold:70/9999", 250, 20));
}

// --- drawn for real ---

constexpr int kW = 641;
constexpr int kH = 480;
// Green is 0x60 = 96: below the 160 that Ink counts as text, and high enough for the panel's
// darkening to show.
constexpr std::uint32_t kWorld = 0xFF306090u;

class StatusWindowRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    InstallBackend();
    // A fatal failure inside a helper only leaves that helper; the macro makes it stop the set-up
    // as well.
    ASSERT_NO_FATAL_FAILURE(PrepareGameText());
    ASSERT_NO_FATAL_FAILURE(PrepareSpriteWithWhiteBack(dir_));
  }

  // Bright pixels (white text) inside [x0, x1) x [y0, y1).
  static int Ink(const Image& image, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ink += Green(image.PixelArgb(x, y)) > 160 ? 1 : 0;
    }
    return ink;
  }
  // The panel's edges: darkened inside [left, right) x [top, bottom) at the probe column and row,
  // the world colour just outside.
  static void ExpectPanel(const Image& image, int left, int top, int right, int bottom, int probeX, int probeY) {
    // The probe must lie on bare panel, and so must the four edge pixels in its row and column,
    // since the colours are compared for equality. Right and bottom are the first pixels outside.
    const std::uint32_t panel = image.PixelArgb(probeX, probeY);
    EXPECT_LT(Green(panel), Green(kWorld));
    EXPECT_EQ(image.PixelArgb(left - 1, probeY), kWorld);
    EXPECT_EQ(image.PixelArgb(left, probeY), panel);
    EXPECT_EQ(image.PixelArgb(right - 1, probeY), panel);
    EXPECT_EQ(image.PixelArgb(right, probeY), kWorld);
    EXPECT_EQ(image.PixelArgb(probeX, top - 1), kWorld);
    EXPECT_EQ(image.PixelArgb(probeX, top), panel);
    EXPECT_EQ(image.PixelArgb(probeX, bottom - 1), panel);
    EXPECT_EQ(image.PixelArgb(probeX, bottom), kWorld);
  }

  testing_support::TempDir dir_;
};

TEST_F(StatusWindowRender, TheMoneyPanelAndItsTextAppearOnlyWhileShown) {
  CMoney money;
  money.SetAmount(1234);
  device_->Clear(kWorld, 1.0f);
  DrawMoneyWindow(money);
  const Image hidden = ReadBack();
  // The area reaches past the panel's place, 250 to 450 by 20 to 44, on every side.
  for (int y = 0; y < 60; ++y) {
    for (int x = 230; x < 470; ++x) ASSERT_EQ(hidden.PixelArgb(x, y), kWorld) << x << "," << y;
  }

  GetGameContext().moneyVisible = true;
  device_->Clear(kWorld, 1.0f);
  DrawMoneyWindow(money);
  const Image shown = ReadBack();
  // "Gold:1234/9999" is 14 half-width characters, 168 pixels: the panel's right end is bare.
  ExpectPanel(shown, 250, 20, 450, 44, 440, 30);
  EXPECT_GT(Ink(shown, 250, 20, 418, 44), 100);
  EXPECT_EQ(Ink(shown, 0, 44, kW, kH), 0);
}

TEST_F(StatusWindowRender, TheStatusPanelIsCentredWithATextRowEveryTwentyFourPixels) {
  // Without an owner there is no equipment to add; the checks below look at pixels, not at the
  // values.
  CStatusMgr status = KnownStatus(nullptr);
  CMoney money;
  device_->Clear(kWorld, 1.0f);
  DrawStatusWindow(status, money);
  const Image image = ReadBack();
  const int x = kW / 2 - 125;  // 195
  const int y = kH / 2 - 96;   // 144
  // The longest line, the play time, is 4 full-width and 9 half-width characters: 204 pixels.
  ExpectPanel(image, x, y, x + 250, y + 192, x + 240, y + 100);
  for (int row = 0; row < 8; ++row) {
    // The shortest lines, such as the Hp line with 8 half-width characters, are 96 pixels wide, so
    // 100 pixels hold enough of every row.
    EXPECT_GT(Ink(image, x, y + 24 * row, x + 100, y + 24 * row + 24), 20) << row;
  }
  EXPECT_EQ(Ink(image, 0, 0, kW, y), 0);
  EXPECT_EQ(Ink(image, 0, y + 192, kW, kH), 0);
}

}  // namespace
