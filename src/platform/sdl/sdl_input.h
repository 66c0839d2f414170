#pragma once
// Keyboard, mouse buttons, pointer and cursor over SDL's state (read when asked, after the
// event pump), and the millisecond clock.
//
// The camera re-centres the pointer every frame. Where a warp cannot take effect (a Wayland
// session, or an X server that ignores it) the pointer becomes SDL's relative motion summed onto
// the last warped point, so the re-centring still works; the window is never grabbed for it.
//
// The game reads and warps in client pixels; the pointer lives in window pixels, and the
// window's view (a scaled window, the fullscreen view with its bars) maps between the two. The
// window's own keys (F11, F12) always read as up.

#include <SDL.h>

#include "platform/services.h"

namespace platform::sdl {

class SdlWindow;

// The pointer of relative mode, in window pixels: the point of the last warp plus the motion
// since, kept inside the window as a desktop pointer would be kept on its screen.
class RelativePointer {
 public:
  void Warp(Point p) { position_ = p; }
  void Move(int dx, int dy, int width, int height);
  Point Position() const { return position_; }

 private:
  Point position_;
};

class SdlInput : public IInput {
 public:
  explicit SdlInput(const SdlWindow& window) : window_(window) {}

  bool IsKeyDown(int vk) override;
  Point GetCursorPos() override;
  void SetCursorPos(Point p) override;
  void SetCursorVisible(bool visible) override;

  // From now on the pointer is relative motion (what a failed warp switches to); false when SDL
  // has no relative mode here. Public so the path can be run where warps do work.
  bool UseRelativeMotion();
  bool IsRelative() const { return relativeActive_; }

 private:
  Point ReadAbsolute() const;
  // Relative mode follows the cursor's visibility: a shown cursor (the input box, a message
  // box) must be free to leave the window.
  void UpdateRelativeMode();
  void TakeRelativeMotion();

  const SdlWindow& window_;
  bool warpsFail_ = false;
  bool cursorVisible_ = true;
  bool relativeActive_ = false;
  RelativePointer relative_;
};

class SdlClock : public IClock {
 public:
  std::uint32_t Ticks() override { return SDL_GetTicks(); }
  void Sleep(std::uint32_t ms) override { SDL_Delay(ms); }
};

}  // namespace platform::sdl
