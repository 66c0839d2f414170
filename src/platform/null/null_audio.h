#pragma once
// The null audio: no sound card. It decodes nothing; it accepts any regular file that a test has
// not marked as refused, and records what was loaded and played so tests can see it.

#include <set>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

class NullAudio : public IAudio {
 public:
  bool Open(std::string& error) override;
  bool OpenAttempted() const override { return openAttempted_; }
  bool IsOpen() const override { return open_; }

  int LoadSound(const std::string& hostPath, std::string& error) override;
  void PlaySound(int sound) override;
  void FreeSounds() override;

  bool LoadMusic(const std::string& hostPath, std::string& error) override;
  void FreeMusic() override;
  void PlayMusic() override;
  void StopMusic() override;
  bool MusicPlaying() override { return musicPlaying_; }

  // Test controls.
  bool failOpen = false;                // Open fails as without a sound card
  std::set<std::string> refused;        // host paths that fail to load as sound or music
  void EndMusic() { musicPlaying_ = false; }  // the track reaches its end
  void Reset();

  // What was asked.
  std::vector<std::string> sounds;      // host path by handle
  std::vector<int> plays;               // handles, in the order played
  std::vector<std::string> musicLoads;  // host paths, in the order loaded
  std::string music;                    // the loaded track, empty when none
  int musicStarts = 0;
  int musicStops = 0;

 private:
  bool openAttempted_ = false;
  bool open_ = false;
  bool musicPlaying_ = false;
};

}  // namespace platform
