#pragma once
// The main window over SDL: an OpenGL-capable window whose client area is the screen size.

#include <SDL.h>

#include <string>

#include "platform/services.h"

namespace platform::sdl {

// Turns one SDL event into the window event the game sees; false for events the game does not
// take as messages (pointer motion, button events, key releases: those are read as state).
bool TranslateEvent(const SDL_Event& in, WindowEvent& out);

class SdlWindow : public IWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() override;

  bool Create(int width, int height, const std::string& title, std::string& error) override;
  void SetTitle(const std::string& title) override;
  std::string GetTitle() const override { return title_; }
  void Centre() override;
  void Show() override;
  bool IsShown() const override;
  bool PollEvent(WindowEvent& event) override;
  void SetTextInput(bool on) override;

  // Null before Create succeeds.
  SDL_Window* Handle() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  std::string title_;
};

}  // namespace platform::sdl
