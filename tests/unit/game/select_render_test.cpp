// Selection lists drawn for real under SDL's offscreen driver: the half-transparent panel, the
// magenta tint of exactly the hovered cell, captions and right-aligned counts.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_context.h"
#include "data/config.h"
#include "data/file_system.h"
#include "data/sjis.h"
#include "game/screens.h"
#include "game/select.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "test_support.h"
#include "offscreen_support.h"

namespace {

using testing_support::Green;
using testing_support::Red;

constexpr int kW = 641;  // odd on purpose: the centring truncates the half
constexpr int kH = 480;
// The clear colour. Its green of 0x60 (96) lies below the 160 that Ink asks for, so bare
// background never counts as text.
constexpr std::uint32_t kWorld = 0xFF306090u;

// Fixture that draws lists with a real device and reads the pixels back. The backend, the game's
// text and the sprite with its white image are prepared before any list is drawn.
class SelectRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    InstallBackend();
    // A fatal failure inside a helper leaves just that helper; this wrapper makes it end the setup
    // as well.
    ASSERT_NO_FATAL_FAILURE(PrepareGameText());
    ASSERT_NO_FATAL_FAILURE(PrepareSpriteWithWhiteBack(dir_));
  }

  // Clears to the world colour first, so the image holds nothing but this list and earlier draws
  // cannot leak into it.
  Image Draw(CSelectMgr& list) {
    device_->Clear(kWorld, 1.0f);
    list.Draw();
    return ReadBack();
  }
  // Bright pixels (white text) inside [x0, x1) x [y0, y1).
  static int Ink(const Image& image, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ink += Green(image.PixelArgb(x, y)) > 160 ? 1 : 0;
    }
    return ink;
  }

  testing_support::TempDir dir_;
};

TEST_F(SelectRender, TitlePanelSitsAtItsPlaceAndTintsOnlyTheHoveredCell) {
  // Has to be set before SetUpTitleMenu, which takes the panel's top from it.
  GetConfig().titleMenuBackY = 300;
  SetUpTitleMenu();
  CSelectMgr& list = GetSelectList(SelectListId::TitleMenu);
  const int left = kW / 2 - 75;  // 245
  // y 330 is 30 below the panel's top, and 30 / 24 gives row 1. SDL's events are pumped before
  // Poll so that the new pointer position is there to be read.
  backend_->Input().SetCursorPos({left + 140, 330});
  SDL_PumpEvents();
  list.Poll();
  ASSERT_EQ(list.HoveredIndex(), 1);
  const Image image = Draw(list);

  const int probeX = left + 140;  // right of every caption
  const std::uint32_t panel = image.PixelArgb(probeX, 310);
  EXPECT_NE(panel, kWorld);
  EXPECT_LT(Green(panel), Green(kWorld));  // darkened
  // The panel is 150 wide, so it covers x 245 to 394, and three rows of 24 make y 300 to 371. Each
  // edge is checked with the last pixel inside and the first one outside.
  EXPECT_EQ(image.PixelArgb(left - 1, 310), kWorld);
  EXPECT_EQ(image.PixelArgb(left, 310), panel);
  EXPECT_EQ(image.PixelArgb(left + 149, 310), panel);
  EXPECT_EQ(image.PixelArgb(left + 150, 310), kWorld);
  EXPECT_EQ(image.PixelArgb(probeX, 299), kWorld);
  EXPECT_EQ(image.PixelArgb(probeX, 300), panel);
  EXPECT_EQ(image.PixelArgb(probeX, 371), panel);
  EXPECT_EQ(image.PixelArgb(probeX, 372), kWorld);

  // Cell 1 covers y 324..347: tinted magenta there and nowhere else.
  const std::uint32_t hovered = image.PixelArgb(probeX, 335);
  EXPECT_GT(Red(hovered), Red(panel) + 40);
  EXPECT_EQ(image.PixelArgb(probeX, 323), panel);
  EXPECT_EQ(image.PixelArgb(probeX, 324), hovered);
  EXPECT_EQ(image.PixelArgb(probeX, 347), hovered);
  EXPECT_EQ(image.PixelArgb(probeX, 348), panel);
  EXPECT_EQ(image.PixelArgb(left, 335), hovered);
  EXPECT_EQ(image.PixelArgb(left - 1, 335), kWorld);

  // Each caption is drawn at its cell's corner.
  for (int row = 0; row < 3; ++row) EXPECT_GT(Ink(image, left, 300 + row * 24, left + 60, 324 + row * 24), 20) << row;
}

TEST_F(SelectRender, CountsAreRightAlignedInTwoCharactersAndZeroIsNotDrawn) {
  SelectInfo info;
  info.columns = 1;
  info.rows = 3;
  info.cellWidth = 250;
  info.countOffset = 200;
  info.centreHorizontally = info.centreVertically = false;
  info.x = 20;
  info.y = 40;
  CSelectMgr list;
  list.Setup(info);
  // Captions are left empty so that the ink found comes from the counts alone.
  list.Add("", 5);
  list.Add("", 12);
  list.Add("", 0);
  const Image image = Draw(list);
  // Counts start at x 20 + 200 = 220 and take two digit widths, so the tens and the units can be
  // probed separately.
  const int half = GetLargeFont().MeasureText("0");  // one digit's width
  ASSERT_GT(half, 0);
  // " 5": the first character is a space.
  EXPECT_EQ(Ink(image, 220, 40, 220 + half, 64), 0);
  EXPECT_GT(Ink(image, 220 + half, 40, 220 + 2 * half, 64), 5);
  EXPECT_GT(Ink(image, 220, 64, 220 + half, 88), 5);
  // Row 2 starts at y 40 + 2 * 24 = 88; with an empty caption and a count of 0 its full width
  // stays free of text.
  EXPECT_EQ(Ink(image, 20, 88, 270, 112), 0);
}

TEST_F(SelectRender, AListWithoutCellsDrawsNothing) {
  CSelectMgr list;
  // Covers a list that was never set up; below, one is set up and then cleared.
  const Image before = Draw(list);
  EXPECT_EQ(before.PixelArgb(kW / 2, kH / 2), kWorld);
  SelectInfo info;
  list.Setup(info);
  list.Clear();
  const Image image = Draw(list);
  // Samples every seventh pixel both ways, which is close enough to hit a panel or a cell without
  // reading the whole image.
  for (int y = 0; y < kH; y += 7) {
    for (int x = 0; x < kW; x += 7) ASSERT_EQ(image.PixelArgb(x, y), kWorld) << x << "," << y;
  }
}

}  // namespace
