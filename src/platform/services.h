#pragma once
// The services of the platform layer (window and events, keyboard and mouse, the system
// cursor, the clock, message boxes, the backend) and platform::Get(), through which the game
// reaches the active implementations. The folder's contract is in platform/platform.h.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics_device.h"
#include "platform/image.h"
#include "core/keys.h"

namespace platform {

class IAudio;       // platform/audio.h
class IFontSystem;  // platform/glyph_source.h

struct Point {
  int x = 0;
  int y = 0;
};

struct WindowEvent {
  enum Type {
    Quit,         // the window was closed (or SIGTERM)
    KeyDown,      // vk holds the virtual-key code (WM_KEYDOWN)
    FocusLost,    // WM_ACTIVATE with WA_INACTIVE
    FocusGained,  // WM_ACTIVATE with WA_ACTIVE
    Minimized,
    Restored,
    Text,         // text typed into the window, UTF-8 in text
    ToggleFullscreen,  // F11: the window's own key, never the game's
    Screenshot,        // F12: the window's own key, never the game's
  };
  Type type = Quit;
  int vk = 0;
  std::string text;
};

class IWindow {
 public:
  virtual ~IWindow() = default;
  // Creates the hidden main window for a client area of width x height: at scale 1 (the default)
  // the window is exactly that size, at scale N N times as wide and high.
  // On failure returns false and leaves a reason in error.
  virtual bool Create(int width, int height, const std::string& title, std::string& error) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const = 0;
  // Centres the window on the work area of its display.
  virtual void Centre() = 0;
  virtual void Show() = 0;
  virtual bool IsShown() const = 0;
  // Takes the next pending event; false when none is waiting. The message loop drains them all.
  virtual bool PollEvent(WindowEvent& event) = 0;
  // Starts or stops delivery of Text events (the input method).
  virtual void SetTextInput(bool on) = 0;
  // Shows the client area scale times larger (1 or more). Before Create it sets the size
  // Create makes; afterwards it resizes the window (at once, or when it leaves fullscreen).
  virtual void SetScale(int scale) = 0;
  // The fullscreen view: the picture as large as the display takes it, with black bars. Before
  // Create it makes the window start fullscreen.
  virtual void SetFullscreen(bool on) = 0;
  virtual bool IsFullscreen() const = 0;
};

// F11 and F12 belong to the window (fullscreen, screenshot): they never reach the game's key
// table or its last key code, whatever the input (keyboard or input script).
inline bool IsWindowKey(int vk) { return vk == vk::F11 || vk == vk::F12; }

// Keyboard, mouse buttons and pointer as the game polls them.
class IInput {
 public:
  virtual ~IInput() = default;
  // GetAsyncKeyState(vk) & 0x8000: is the key or button down now.
  virtual bool IsKeyDown(int vk) = 0;
  // Pointer in client pixels (may lie outside the client area).
  virtual Point GetCursorPos() = 0;
  // Moves the pointer to a client pixel; the motion this causes is not new input.
  virtual void SetCursorPos(Point p) = 0;
  // Shows or hides the system cursor over the window.
  virtual void SetCursorVisible(bool visible) = 0;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start; wraps at 2^32 (timeGetTime).
  virtual std::uint32_t Ticks() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

enum class BoxStyle {
  Error,     // error icon, "OK"
  Info,      // "OK"
  Question,  // question icon, "はい" / "いいえ"
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Modal box; true for OK or "はい", false for "いいえ" and any other way of closing it.
  virtual bool Show(BoxStyle style, const std::string& text, const std::string& caption) = 0;
};

class IBackend {
 public:
  virtual ~IBackend() = default;
  virtual IWindow& Window() = 0;
  virtual IInput& Input() = 0;
  virtual IClock& Clock() = 0;
  virtual IMessageBox& MessageBox() = 0;
  // The device on the main window, sized to the back buffer; null (with a reason) on failure.
  virtual std::unique_ptr<IGraphicsDevice> CreateDevice(int width, int height, std::string& error) = 0;
  virtual bool SavePng(const std::string& path, const Image& image) = 0;
  // Decodes an image file (PNG, BMP, JPEG, TGA, GIF; the extension is the type hint) into RGBA.
  // A damaged or unsupported file (DDS, HDR, PFM) fails with a reason; it never crashes.
  virtual bool LoadImage(const std::string& hostPath, Image& out, std::string& error) = 0;
};

// ShowCursor's display counter: the cursor is visible while the count is 0 or more.
class CursorDisplay {
 public:
  // ShowCursor(TRUE/FALSE): returns the new count.
  int ShowCursor(bool show);
  // ShowCursor(TRUE) until the count is 0 or more / ShowCursor(FALSE) until it is below 0.
  void ShowUntilVisible() {
    while (ShowCursor(true) < 0) {
    }
  }
  void HideUntilHidden() {
    while (ShowCursor(false) >= 0) {
    }
  }
  int Count() const { return count_; }
  void Reset() { count_ = 0; }

 private:
  int count_ = 0;
};

// The implementations in force. The automation layer may put its own input and message box in
// front of the backend's (input scripts, --no-dialogs).
struct Services {
  IBackend* backend = nullptr;
  IWindow* window = nullptr;
  IInput* input = nullptr;
  IClock* clock = nullptr;
  IMessageBox* messageBox = nullptr;
  IGraphicsDevice* device = nullptr;
  IAudio* audio = nullptr;        // null: silent
  IFontSystem* fonts = nullptr;   // null: no glyphs
  CursorDisplay cursor;
};

// The services in force; the null backend until Install is called.
Services& Get();
// Makes a backend's implementations the ones in force (device excluded; it is created later).
void Install(IBackend& backend);
// Back to the null backend (tests call this between cases).
void InstallNull();

}  // namespace platform
