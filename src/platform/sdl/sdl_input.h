#pragma once
// Keyboard, mouse buttons, pointer and cursor over SDL's state (read when asked, after the
// event pump), and the millisecond clock.

#include <SDL.h>

#include "platform/services.h"

namespace platform::sdl {

class SdlWindow;

class SdlInput : public IInput {
 public:
  explicit SdlInput(const SdlWindow& window) : window_(window) {}

  bool IsKeyDown(int vk) override;
  Point GetCursorPos() override;
  void SetCursorPos(Point p) override;
  void SetCursorVisible(bool visible) override;

 private:
  const SdlWindow& window_;
};

class SdlClock : public IClock {
 public:
  std::uint32_t Ticks() override { return SDL_GetTicks(); }
  void Sleep(std::uint32_t ms) override { SDL_Delay(ms); }
};

}  // namespace platform::sdl
