#pragma once
// The audio of the SDL backend: SDL2_mixer, one chunk and one channel per sound effect, SDL2_mixer
// music for the track (MIDI through FluidSynth with the General MIDI soundfont of the Debian
// package timgm6mb-soundfont). The device opens at the first Open, not at creation. Destroy it
// before the SDL backend: the backend's SDL_Quit ends every SDL subsystem.

#include <memory>

#include "platform/audio.h"

namespace platform {

std::unique_ptr<IAudio> CreateSdlAudio();

}  // namespace platform
