#include "platform/sdl/sdl_window.h"

#include <cstdio>

#include "platform/sdl/vk_table.h"

namespace platform::sdl {

bool TranslateEvent(const SDL_Event& in, WindowEvent& out) {
  out = WindowEvent{};
  switch (in.type) {
    case SDL_QUIT:
      out.type = WindowEvent::Quit;
      return true;
    case SDL_KEYDOWN: {
      // Auto-repeats count: WM_KEYDOWN repeats while a key is held.
      int code = VkFromKeycode(in.key.keysym.sym);
      if (code == 0) return false;
      if (IsWindowKey(code)) {
        // A held F12 would fill the folder with pictures.
        if (in.key.repeat != 0) return false;
        out.type = code == vk::F11 ? WindowEvent::ToggleFullscreen : WindowEvent::Screenshot;
        return true;
      }
      out.type = WindowEvent::KeyDown;
      out.vk = code;
      return true;
    }
    case SDL_TEXTINPUT:
      out.type = WindowEvent::Text;
      out.text = in.text.text;
      return !out.text.empty();
    case SDL_WINDOWEVENT:
      switch (in.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = WindowEvent::FocusLost; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = WindowEvent::FocusGained; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out.type = WindowEvent::Minimized; return true;
        case SDL_WINDOWEVENT_RESTORED: out.type = WindowEvent::Restored; return true;
        default: return false;
      }
    default:
      return false;
  }
}

SdlWindow::~SdlWindow() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlWindow::Create(int width, int height, const std::string& title, std::string& error) {
  if (window_ != nullptr) {
    error = "the main window already exists";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "window size " + std::to_string(width) + "x" + std::to_string(height) + " is not positive";
    return false;
  }
  // The context attributes only take effect if they are set before the window exists.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // X11 and SDL take window sizes up to 32767; the scaled size must not overflow on the way.
  if (static_cast<long long>(width) * scale_ > 32767 || static_cast<long long>(height) * scale_ > 32767) {
    error = "window size " + std::to_string(width) + "x" + std::to_string(height) + " at scale " +
            std::to_string(scale_) + " is too large";
    return false;
  }
  // A window that starts fullscreen asks for it as it is made, so it never shows at its windowed
  // size first.
  const Uint32 fullscreen = startFullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  window_ = SDL_CreateWindow(title.c_str(), 0, 0, width * scale_, height * scale_,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | fullscreen);
  if (window_ == nullptr) {
    error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    return false;
  }
  clientWidth_ = width;
  clientHeight_ = height;
  title_ = title;
  // SDL starts with text input on; during play an input method would swallow the keys.
  SDL_StopTextInput();
  return true;
}

void SdlWindow::SetTitle(const std::string& title) {
  title_ = title;
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::Centre() {
  if (window_ == nullptr) return;
  int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect work{};
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &work) != 0) return;
  int clientW = 0, clientH = 0;
  SDL_GetWindowSize(window_, &clientW, &clientH);
  // The frame counts in the window size, as GetWindowRect measures it; SDL positions the client
  // area, so the frame's left and top are added back. No frame is known before a window
  // manager has decorated the window: then the client area is the window.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  int outerW = clientW + left + right;
  int outerH = clientH + top + bottom;
  int x = work.w / 2 - outerW / 2;
  int y = work.h / 2 - outerH / 2;
  SDL_SetWindowPosition(window_, x + left, y + top);
}

void SdlWindow::Show() {
  if (window_ != nullptr) SDL_ShowWindow(window_);
}

bool SdlWindow::IsShown() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

bool SdlWindow::PollEvent(WindowEvent& event) {
  SDL_Event in;
  while (SDL_PollEvent(&in) != 0) {
    if (TranslateEvent(in, event)) return true;
  }
  return false;
}

void SdlWindow::SetScale(int scale) {
  scale_ = scale < 1 ? 1 : scale;
  // Fullscreen keeps its size; SDL gives the window this one when it leaves fullscreen.
  if (window_ != nullptr) SDL_SetWindowSize(window_, clientWidth_ * scale_, clientHeight_ * scale_);
}

void SdlWindow::SetFullscreen(bool on) {
  if (window_ == nullptr) {
    startFullscreen_ = on;
    return;
  }
  if (on == IsFullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "window: no fullscreen view: %s\n", SDL_GetError());
    return;
  }
  // Back in a window, it is centred again as at the start.
  if (!on) Centre();
}

bool SdlWindow::IsFullscreen() const {
  if (window_ == nullptr) return startFullscreen_;
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

WindowView SdlWindow::View() const {
  int w = 0, h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  return WindowView(clientWidth_, clientHeight_, w, h);
}

void SdlWindow::SetTextInput(bool on) {
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

}  // namespace platform::sdl
