/*
 * Picks the SDL window backend and audio and the FreeType fonts, then hands control to RunProgram
 * for the exit code.
 */
#include "app/program.h"
#include "platform/freetype/freetype_fonts.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  PlatformFactories factories;
  factories.backend = platform::CreateSdlBackend;
  factories.fonts = platform::CreateFreeTypeFontSystem;
  factories.audio = platform::CreateSdlAudio;
  return RunProgram(argc, argv, factories);
}
