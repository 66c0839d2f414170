#pragma once
// Factory of the SDL2 + OpenGL 3.3 backend. This header names no SDL type, so the program's
// entry can choose the backend without including SDL.
//
// The backend owns SDL for the process: one at a time, and its destruction quits SDL, so a
// device it created (which owns the GL context on its window) must be destroyed first.

#include <memory>
#include <string>

#include "platform/services.h"

namespace platform {

// Initialises SDL's video and timer subsystems. Refuses SDL's silent fallback to the offscreen
// video driver unless SDL_VIDEODRIVER asks for it. Null (with a reason) on failure.
std::unique_ptr<IBackend> CreateSdlBackend(std::string& error);

}  // namespace platform
