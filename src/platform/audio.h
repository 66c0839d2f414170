#pragma once
// The sound card, as the sound subsystem uses it.
//
// Owns: one playback device, the decoded sound effects and at most one music track. Sound
// effects are decoded completely when they are loaded and are addressed by the handle LoadSound
// returns; each has exactly one voice, so playing a sound that plays restarts it from its start
// and never mixes a second instance. Music is one track at a time, played once through; the
// caller loops it by asking MusicPlaying once per frame and starting it again.
//
// Every operation is harmless without a device (it does nothing) and with any handle (an unknown
// one is ignored). Paths are host paths (UTF-8) that the caller has already resolved. Main thread
// only; the device mixes on its own thread.

#include <string>

namespace platform {

class IAudio {
 public:
  virtual ~IAudio() = default;

  // Opens the playback device on the first call; later calls return the first call's result.
  // On failure error says why.
  virtual bool Open(std::string& error) = 0;
  // Whether Open has been called, whatever its result.
  virtual bool OpenAttempted() const = 0;
  virtual bool IsOpen() const = 0;

  // Decodes a sound file (WAV: chunks found by search, PCM and ADPCM); its handle (0 or more), or
  // -1 with a reason for a missing, empty, truncated or undecodable file.
  virtual int LoadSound(const std::string& hostPath, std::string& error) = 0;
  // Plays the sound once from its start; a sound that is playing restarts.
  virtual void PlaySound(int sound) = 0;
  // Stops and frees every sound; the handles given before become invalid.
  virtual void FreeSounds() = 0;

  // Loads a music track, replacing (and stopping) the current one. False with a reason for a file
  // that cannot be played (WMA included); no track is loaded then.
  virtual bool LoadMusic(const std::string& hostPath, std::string& error) = 0;
  virtual void FreeMusic() = 0;
  // Starts the loaded track from its beginning, once through; a track that plays restarts.
  virtual void PlayMusic() = 0;
  virtual void StopMusic() = 0;
  // True from PlayMusic until the track reaches its end or is stopped.
  virtual bool MusicPlaying() = 0;
};

}  // namespace platform
