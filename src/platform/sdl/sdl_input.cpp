#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/vk_table.h"

namespace platform::sdl {
namespace {

bool DriverIs(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

// Drivers whose global pointer position is the desktop's. Elsewhere (offscreen, Wayland)
// SDL_GetGlobalMouseState is missing or already window-relative.
bool HasGlobalPointer() { return DriverIs("x11"); }

}  // namespace

void RelativePointer::Move(int dx, int dy, int width, int height) {
  position_.x = std::clamp(position_.x + dx, 0, std::max(width - 1, 0));
  position_.y = std::clamp(position_.y + dy, 0, std::max(height - 1, 0));
}

bool SdlInput::IsKeyDown(int vk) {
  if (IsWindowKey(vk)) return false;
  int numKeys = 0;
  const Uint8* keys = SDL_GetKeyboardState(&numKeys);
  std::uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  return IsVkDown(vk, keys, numKeys, buttons);
}

Point SdlInput::ReadAbsolute() const {
  Point p;
  SDL_Window* window = window_.Handle();
  if (window != nullptr && HasGlobalPointer()) {
    // The desktop position keeps moving past the window's edge, so a fast flick turns the
    // camera by all of its distance.
    int wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&p.x, &p.y);
    SDL_Rect display{};
    if (window_.IsFullscreen() && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) == 0) {
      // A fullscreen window covers its display; the position SDL last heard of may be the one the
      // window manager gave the window before.
      wx = display.x;
      wy = display.y;
    } else {
      SDL_GetWindowPosition(window, &wx, &wy);
    }
    p.x -= wx;
    p.y -= wy;
  } else {
    SDL_GetMouseState(&p.x, &p.y);
  }
  return p;
}

void SdlInput::TakeRelativeMotion() {
  int dx = 0, dy = 0;
  SDL_GetRelativeMouseState(&dx, &dy);
  int width = 0, height = 0;
  if (window_.Handle() != nullptr) SDL_GetWindowSize(window_.Handle(), &width, &height);
  relative_.Move(dx, dy, width, height);
}

Point SdlInput::GetCursorPos() {
  if (relativeActive_) TakeRelativeMotion();
  return window_.View().WindowToClient(relativeActive_ ? relative_.Position() : ReadAbsolute());
}

void SdlInput::SetCursorPos(Point client) {
  SDL_Window* window = window_.Handle();
  if (window == nullptr) return;
  const Point p = window_.View().ClientToWindow(client);
  // Wayland lets no client move the pointer; SDL's own emulation of it only moves the position
  // once the next motion arrives, so a re-centred camera would keep turning.
  if (!warpsFail_ && DriverIs("wayland")) UseRelativeMotion();
  if (relativeActive_) {
    TakeRelativeMotion();  // the motion before the warp is spent
    relative_.Warp(p);
    return;
  }
  // Motion events are never taken as input (the pointer is read as state), so the one this
  // warp causes changes nothing but the position.
  SDL_WarpMouseInWindow(window, p.x, p.y);
  if (warpsFail_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  const Point read = ReadAbsolute();
  if (read.x != p.x || read.y != p.y) {
    // An X server that ignores warps (Xwayland without a pointer lock, say).
    if (UseRelativeMotion()) relative_.Warp(p);
  }
}

bool SdlInput::UseRelativeMotion() {
  warpsFail_ = true;
  UpdateRelativeMode();
  return relativeActive_;
}

void SdlInput::UpdateRelativeMode() {
  const bool wanted = warpsFail_ && !cursorVisible_;
  if (wanted == relativeActive_) return;
  if (!wanted) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    relativeActive_ = false;
    return;
  }
  if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
    static bool reported = false;
    if (!reported) std::fprintf(stderr, "pointer: no relative mouse mode: %s\n", SDL_GetError());
    reported = true;
    return;
  }
  relativeActive_ = true;
  int dx = 0, dy = 0;
  SDL_GetRelativeMouseState(&dx, &dy);  // motion from before relative mode is not new input
  relative_.Warp(ReadAbsolute());
}

void SdlInput::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  UpdateRelativeMode();
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform::sdl
