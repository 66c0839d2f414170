// The picture's place in a scaled or fullscreen window and the pointer's mapping both ways.
#include <gtest/gtest.h>

#include "platform/window_view.h"

namespace {

using platform::Point;
using platform::WindowView;

// Checks how a client picture is fitted into a window and how points convert between the two. The
// table rows build a WindowView from a client size and a window size and compare its answers with
// worked-out values. Both point mappings rest on the fitted picture: its corner is the offset to
// add or remove, and its scale multiplies or divides the rest. The last test feeds
// ClientToWindow's answer to WindowToClient, so the rounding of the two must cancel out.
struct ViewCase {
  const char* name;
  int clientW, clientH, windowW, windowH;
  platform::Rect picture;
  bool whole;
};

// The smaller of the two side ratios sets the scale. For 640 x 480 in 1920 x 1080 that is 1080 /
// 480 = 2.25, so the picture is 1440 wide and (1920 - 1440) / 2 = 240 remains on each side. A
// window of size 0 gives the client size at scale 1.
TEST(WindowView, PictureIsTheLargestCentredFit) {
  const ViewCase cases[] = {
      {"scale 1", 640, 480, 640, 480, {0, 0, 640, 480}, true},
      {"scale 2", 640, 480, 1280, 960, {0, 0, 1280, 960}, true},
      {"scale 3", 320, 240, 960, 720, {0, 0, 960, 720}, true},
      {"bars above and below", 640, 480, 1280, 1024, {0, 32, 1280, 960}, true},
      {"bars left and right", 640, 480, 1920, 1080, {240, 0, 1440, 1080}, false},
      {"odd bar width splits low", 640, 480, 1281, 960, {0, 0, 1280, 960}, true},
      {"smaller than the client", 640, 480, 320, 320, {0, 40, 320, 240}, false},
      {"no window yet", 640, 480, 0, 0, {0, 0, 640, 480}, true},
  };
  for (const ViewCase& c : cases) {
    WindowView view(c.clientW, c.clientH, c.windowW, c.windowH);
    const platform::Rect r = view.Picture();
    EXPECT_EQ(r.x, c.picture.x) << c.name;
    EXPECT_EQ(r.y, c.picture.y) << c.name;
    EXPECT_EQ(r.width, c.picture.width) << c.name;
    EXPECT_EQ(r.height, c.picture.height) << c.name;
    EXPECT_EQ(view.IsWholeScale(), c.whole) << c.name;
  }
}

struct PointCase {
  const char* name;
  int windowW, windowH;  // client 640 x 480
  Point window;
  Point client;
};

TEST(WindowView, WindowPointsReadAsClientPixels) {
  // The left bar row fixes the rounding: 9 * 50 / 4 is 112 in integers, and 112 / 2.25 is 49.8,
  // yet column 50 is expected, which the pixel's centre gives (112.5 / 2.25 = 50). Left of the
  // window the result rounds down, not towards zero: -21 at scale 2 reads as -11.
  const PointCase cases[] = {
      {"scale 1 is the identity", 640, 480, {123, 45}, {123, 45}},
      {"scale 2 odd pixel", 1280, 960, {2 * 100 + 1, 2 * 70 + 1}, {100, 70}},
      {"scale 2 even pixel", 1280, 960, {200, 140}, {100, 70}},
      {"scale 3 last of the block", 1920, 1440, {3 * 10 + 2, 3 * 20 + 2}, {10, 20}},
      {"top bar offset removed", 1280, 1024, {2 * 100 + 1, 32 + 2 * 70 + 1}, {100, 70}},
      {"left bar offset removed", 1920, 1080, {240 + 9 * 50 / 4, 9 * 40 / 4}, {50, 40}},
      {"in the top bar clamps to row 0", 1280, 1024, {641, 5}, {320, 0}},
      {"in the bottom bar clamps to the last row", 1280, 1024, {641, 1020}, {320, 479}},
      {"in the left bar clamps to column 0", 1920, 1080, {10, 540}, {0, 240}},
      {"in the right bar clamps to the last column", 1920, 1080, {1919, 540}, {639, 240}},
      {"past the window's left edge goes on", 1280, 960, {-21, 10}, {-11, 5}},
      {"past the window's right edge goes on", 1280, 960, {1280 + 41, 10}, {660, 5}},
  };
  for (const PointCase& c : cases) {
    WindowView view(640, 480, c.windowW, c.windowH);
    const Point read = view.WindowToClient(c.window);
    EXPECT_EQ(read.x, c.client.x) << c.name;
    EXPECT_EQ(read.y, c.client.y) << c.name;
  }
}

TEST(WindowView, ClientPointsWarpToTheWindowAndReadBack) {
  struct Case {
    const char* name;
    int windowW, windowH;
    Point client;
    Point window;
  };
  // A warp lands in the middle of the block a client pixel covers: at 2.25, (320 + 0.5) * 2.25 =
  // 721.1, so 721 plus the bar of 240.
  const Case cases[] = {
      {"scale 1 centre", 640, 480, {320, 240}, {320, 240}},
      {"scale 2 centre", 1280, 960, {320, 240}, {641, 481}},
      {"scale 3 centre", 1920, 1440, {320, 240}, {961, 721}},
      {"top and bottom bars centre", 1280, 1024, {320, 240}, {641, 32 + 481}},
      {"left and right bars centre", 1920, 1080, {320, 240}, {240 + 721, 541}},
      {"left and right bars corner", 1920, 1080, {0, 0}, {241, 1}},
  };
  for (const Case& c : cases) {
    WindowView view(640, 480, c.windowW, c.windowH);
    const Point window = view.ClientToWindow(c.client);
    EXPECT_EQ(window.x, c.window.x) << c.name;
    EXPECT_EQ(window.y, c.window.y) << c.name;
    const Point back = view.WindowToClient(window);
    EXPECT_EQ(back.x, c.client.x) << c.name;
    EXPECT_EQ(back.y, c.client.y) << c.name;
  }
  // Every client pixel comes back from its warp, at scales whole and not.
  for (const Point size : {Point{640, 480}, Point{1280, 960}, Point{1280, 1024}, Point{1920, 1080}, Point{1366, 768}}) {
    WindowView view(640, 480, size.x, size.y);
    // Walking the diagonal covers all 640 columns and, since y grows by at most one per step, all
    // 480 rows.
    for (int x = 0; x < 640; ++x) {
      const Point back = view.WindowToClient(view.ClientToWindow({x, x * 480 / 640}));
      ASSERT_EQ(back.x, x) << size.x << "x" << size.y;
      ASSERT_EQ(back.y, x * 480 / 640) << size.x << "x" << size.y;
    }
  }
}

}  // namespace
