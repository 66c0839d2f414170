#pragma once
// The real SDL/OpenGL backend for in-process render tests: one backend with its window under
// SDL's offscreen driver per test suite, each test making a fresh device on it.

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/sdl_backend.h"

namespace testing_support {

// The backend with a window of width x height (owned by the caller); null with the reason.
inline platform::IBackend* OpenOffscreenBackend(int width, int height, const char* title, std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<platform::IBackend> backend = platform::CreateSdlBackend(error);
  if (!backend || !backend->Window().Create(width, height, title, error)) return nullptr;
  return backend.release();
}

}  // namespace testing_support
