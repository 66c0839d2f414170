#pragma once
// The message window: the one window at the bottom of the screen through which event scripts
// talk to the player. Scripts add lines, wait for a click and clear it; the window shows the
// whole text at once (no typing effect, paging or wrapping; text longer than the panel runs
// past its edges) with a blinking wait marker while any text is present. It is drawn every
// frame in every mode, after the mode's own drawing. It draws through the sprite and the large
// font only.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics_device.h"

class CFontMgr;
class CSprite;

class CMessageWindow {
 public:
  using TextureLookup = ITexture* (*)(const std::string& id);

  CMessageWindow() = default;
  virtual ~CMessageWindow() = default;

  // Appends a Shift-JIS line and its "\n" (script command msg, and a script line that is not a
  // command). A script that appends every frame without clearing would grow the text without
  // end: past kMaxTextBytes whole lines go from the front (a single line longer than that keeps
  // its last kMaxTextBytes bytes, from a character boundary on).
  void AddLine(std::string_view line);
  static constexpr std::size_t kMaxTextBytes = 64 * 1024;
  // Empties the text (msg_clear).
  void Clear() { text_.clear(); }
  const std::string& Text() const { return text_; }
  bool IsEmpty() const { return text_.empty(); }

  // The panel "back" (600 x 120, black at half alpha) centred at the bottom, the text in the
  // large font 12 pixels inside it, and the "message_wait_cursor" marker at (x + 300, y + 108)
  // while it is visible. Nothing, and no blinking, while the text is empty.
  void Draw();
  // Draw with a given sprite, font and image lookup (tests).
  void Draw(CSprite& sprite, CFontMgr& font, TextureLookup lookup);

  // One frame of blinking: the countdown drops by 1; at 0 or below it restarts at
  // message_cursor_speed and the marker toggles (every frame for a speed of 0 or less).
  void StepBlink();
  bool MarkerVisible() const { return markerVisible_; }
  std::int32_t BlinkCountdown() const { return blinkCountdown_; }

  // The panel's top-left corner for a screen size.
  static std::int32_t PanelX(std::int32_t screenWidth) { return screenWidth / 2 - 300; }
  static std::int32_t PanelY(std::int32_t screenHeight) { return screenHeight - 140; }

  // Back to the state of process start: no text, countdown 0, marker visible.
  void Reset();

 private:
  std::string text_;
  std::int32_t blinkCountdown_ = 0;
  bool markerVisible_ = true;
};

// The message window of the session in force (game_session.h).
CMessageWindow& GetMessageWindow();

// msg_wait: no cursor image, and the game waits in ModeMessageWait for a left click. The text
// stays.
void BeginMessageWait();
