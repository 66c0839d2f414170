#include "platform/sdl/sdl_input.h"

#include <cstring>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/vk_table.h"

namespace platform::sdl {
namespace {

// Drivers whose global pointer position is the desktop's. Elsewhere (offscreen, Wayland)
// SDL_GetGlobalMouseState is missing or already window-relative.
bool HasGlobalPointer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

bool SdlInput::IsKeyDown(int vk) {
  int numKeys = 0;
  const Uint8* keys = SDL_GetKeyboardState(&numKeys);
  std::uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  return IsVkDown(vk, keys, numKeys, buttons);
}

Point SdlInput::GetCursorPos() {
  Point p;
  SDL_Window* window = window_.Handle();
  if (window != nullptr && HasGlobalPointer()) {
    // The desktop position keeps moving past the window's edge, so a fast flick turns the
    // camera by all of its distance.
    int wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&p.x, &p.y);
    SDL_GetWindowPosition(window, &wx, &wy);
    p.x -= wx;
    p.y -= wy;
  } else {
    SDL_GetMouseState(&p.x, &p.y);
  }
  return p;
}

void SdlInput::SetCursorPos(Point p) {
  // Motion events are never taken as input (the pointer is read as state), so the one this
  // warp causes changes nothing but the position.
  if (window_.Handle() != nullptr) SDL_WarpMouseInWindow(window_.Handle(), p.x, p.y);
}

void SdlInput::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace platform::sdl
