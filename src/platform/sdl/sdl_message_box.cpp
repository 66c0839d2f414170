#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl/sdl_window.h"

namespace platform::sdl {
namespace {

constexpr int kYes = 1;  // also OK
constexpr int kNo = 0;

}  // namespace

bool SdlMessageBox::Show(BoxStyle style, const std::string& text, const std::string& caption) {
  const bool question = style == BoxStyle::Question;
  const SDL_MessageBoxButtonData okButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kYes, "OK"},
  };
  // Return answers はい; Escape (and closing the box) answers いいえ.
  const SDL_MessageBoxButtonData yesNoButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "はい"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "いいえ"},
  };
  SDL_MessageBoxData data{};
  // SDL has no question icon; a question is information, not a warning.
  data.flags = style == BoxStyle::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  data.window = window_.Handle();
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = question ? 2 : 1;
  data.buttons = question ? yesNoButtons : okButtons;

  int pressed = -1;
  bool answer = false;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    answer = !question;
  } else {
    answer = pressed == kYes;
  }
  // A key pressed to close the box (ESC above all) must not reach the game as well.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  return answer;
}

}  // namespace platform::sdl
