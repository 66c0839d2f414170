#pragma once
// The process entry: choose the data root, load the configuration, create and centre the window,
// initialise the game, then run the message loop until the game ends. Returns the exit code:
// 0 on a normal end and when the configuration cannot be opened, -1 when the window or the game
// fails to initialise, 2 for a bad command line.

#include <functional>
#include <memory>
#include <string>

#include "platform/services.h"

#include "platform/audio.h"
#include "platform/glyph_source.h"

using BackendFactory = std::function<std::unique_ptr<platform::IBackend>(std::string& error)>;
using FontSystemFactory = std::function<std::unique_ptr<platform::IFontSystem>(std::string& error)>;
using AudioFactory = std::function<std::unique_ptr<platform::IAudio>()>;

// The implementations the program runs on; a missing font or audio factory means the null one.
struct PlatformFactories {
  BackendFactory backend;
  FontSystemFactory fonts;
  AudioFactory audio;
};

int RunProgram(int argc, const char* const* argv, const PlatformFactories& factories);
