/*
 * Opens the shared playback device on first need and turns game paths into host paths of regular
 * files.
 */
#include "sound/audio_device.h"

#include <cstdio>
#include <filesystem>

#include "data/convert.h"
#include "data/file_system.h"
#include "platform/services.h"

platform::IAudio* OpenAudioDevice() {
  platform::IAudio* audio = platform::Get().audio;
  if (audio == nullptr) return nullptr;
  // Once an open was attempted, later calls only report its outcome, so neither the attempt nor
  // the notice repeats.
  if (audio->OpenAttempted()) return audio->IsOpen() ? audio : nullptr;
  std::string error;
  if (audio->Open(error)) return audio;
  std::printf("no audio device (%s): the game runs without sound\n", error.c_str());
  std::fflush(stdout);
  return nullptr;
}

std::string ResolveDataFile(const std::string& gamePath) {
  std::string host = ResolveDataPath(gamePath);
  if (host.empty()) return host;
  std::error_code ec;
  // The error_code overload returns false on a failed query instead of throwing.
  if (!std::filesystem::is_regular_file(host, ec)) return std::string();
  return host;
}

