/*
 * Stands in for a sound card by logging requests. Open has to succeed before a sound or track will
 * load. A sound's handle is its position in the sounds list, and the path of the single music
 * track doubles as the flag that one is loaded.
 */
#include "platform/null/null_audio.h"

#include <filesystem>

namespace platform {
namespace {

bool Loadable(const std::set<std::string>& refused, const std::string& hostPath, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(hostPath, ec)) {
    error = "no such file";
    return false;
  }
  if (refused.count(hostPath) != 0) {
    error = "refused";
    return false;
  }
  return true;
}

}  // namespace

// The first call decides the result for good: changing failOpen afterwards has no effect until
// Reset.
bool NullAudio::Open(std::string& error) {
  if (!openAttempted_) {
    openAttempted_ = true;
    open_ = !failOpen;
  }
  if (!open_) error = "no audio device";
  return open_;
}

int NullAudio::LoadSound(const std::string& hostPath, std::string& error) {
  if (!open_) {
    error = "no audio device";
    return -1;
  }
  if (!Loadable(refused, hostPath, error)) return -1;
  sounds.push_back(hostPath);
  return static_cast<int>(sounds.size()) - 1;
}

void NullAudio::PlaySound(int sound) {
  if (sound >= 0 && static_cast<std::size_t>(sound) < sounds.size()) plays.push_back(sound);
}

// Handles start again from 0 after this, while plays keeps the old numbers.
void NullAudio::FreeSounds() { sounds.clear(); }

bool NullAudio::LoadMusic(const std::string& hostPath, std::string& error) {
  // The previous track goes first, so a failed load leaves no music at all.
  FreeMusic();
  if (!open_) {
    error = "no audio device";
    return false;
  }
  if (!Loadable(refused, hostPath, error)) return false;
  musicLoads.push_back(hostPath);
  music = hostPath;
  return true;
}

void NullAudio::FreeMusic() {
  StopMusic();
  music.clear();
}

void NullAudio::PlayMusic() {
  if (music.empty()) return;
  ++musicStarts;
  musicPlaying_ = true;
}

void NullAudio::StopMusic() {
  // Only a playing track counts as stopped; one finished by EndMusic adds nothing.
  if (musicPlaying_) ++musicStops;
  musicPlaying_ = false;
}

void NullAudio::Reset() { *this = NullAudio(); }

}  // namespace platform
