#pragma once
// SDL events made by hand for the tests of the SDL backend.

#include <SDL.h>

namespace testing_support {

// A key press as SDL delivers it, with its scancode; repeat marks an auto-repeat.
inline SDL_Event KeyEvent(SDL_Keycode key, bool repeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return e;
}

}  // namespace testing_support
