#pragma once
// Keyboard, mouse buttons, pointer and cursor over SDL's state (read when asked, after the
// event pump), and the millisecond clock.
//
// The camera re-centres the pointer every frame. Where a warp cannot take effect (a Wayland
// session, or an X server that ignores it) the pointer becomes SDL's relative motion summed onto
// the last warped point, so the re-centring still works; the window is never grabbed for it.

#include <SDL.h>

#include "platform/services.h"

namespace platform::sdl {

class SdlWindow;

// The pointer of relative mode: the point of the last warp plus the motion since, kept inside
// the client area as a desktop pointer would be kept on its screen.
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
