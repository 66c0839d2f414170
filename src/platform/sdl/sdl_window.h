#pragma once
// The main window over SDL: an OpenGL-capable window that shows the game's client area at a
// whole scale (1 by default: the window is the screen size), or fullscreen on the desktop's
// resolution with black bars. The game always draws and reads at the client size; View() says
// where that picture lies in the window (platform/window_view.h).

#include <SDL.h>

#include <string>

#include "platform/services.h"
#include "platform/window_view.h"

namespace platform::sdl {

// Turns one SDL event into the window event the game sees; false for events the game does not
// take as messages (pointer motion, button events, key releases: those are read as state).
// F11 and F12 become the window's ToggleFullscreen and Screenshot, once per press (their
// auto-repeats are dropped), never a KeyDown.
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
  void SetScale(int scale) override;
  void SetFullscreen(bool on) override;
  bool IsFullscreen() const override;

  // Null before Create succeeds.
  SDL_Window* Handle() const { return window_; }
  // The picture's place in the window as it is now, in the window's pointer coordinates.
  WindowView View() const;

 private:
  SDL_Window* window_ = nullptr;
  std::string title_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int scale_ = 1;
  bool startFullscreen_ = false;  // asked for before the window exists
};

}  // namespace platform::sdl
