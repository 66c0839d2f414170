#pragma once
// Where the game's picture lies in its window, and the pointer's way between the two.
//
// The game draws at its configured client size; the window shows that picture scaled to the
// largest rectangle of the same aspect that fits it, centred, with black bars beside or above and
// below it. A window of exactly N times the client size holds the picture at scale N with no bars.
// Pointer positions are taken at the centre of the window pixel, so window (2x + 1, 2y + 1) and
// (2x, 2y) both read client (x, y) at scale 2; a client point goes to the window pixel that holds
// the centre of the client pixel, so a warp reads back as the point it was asked for.
//
// Device-free arithmetic: the backend measures the window, this class only maps.

#include "platform/services.h"

namespace platform {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class WindowView {
 public:
  // A window of no area (not made yet, minimised) or an empty client shows the client as it is.
  WindowView(int clientWidth, int clientHeight, int windowWidth, int windowHeight);

  // The picture's rectangle in window pixels, origin top-left.
  Rect Picture() const { return picture_; }
  // The picture is a whole multiple of the client size: each client pixel is an N x N block, so
  // the scaling samples the nearest pixel and stays crisp.
  bool IsWholeScale() const;

  // A window position in client pixels. Inside the window a point on a bar clamps to the
  // picture's edge; beyond the window's edge the mapping goes on, so a pointer flicked past it
  // still reads as far as it went.
  Point WindowToClient(Point window) const;
  // A client pixel's position in the window (the warp to the centre of the camera).
  Point ClientToWindow(Point client) const;

 private:
  int clientWidth_;
  int clientHeight_;
  int windowWidth_;
  int windowHeight_;
  Rect picture_;
};

}  // namespace platform
