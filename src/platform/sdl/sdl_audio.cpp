#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;  // about 23 ms of latency
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The header of an ASF container (WMA): no decoder here plays it.
constexpr unsigned char kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

bool ReadWholeFile(const std::string& path, std::vector<Uint8>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  Uint8 buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

class SdlAudio : public IAudio {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() override { Close(); }

  bool Open(std::string& error) override {
    if (!attempted_) {
      attempted_ = true;
      open_ = OpenDevice(openError_);
    }
    if (!open_) error = openError_;
    return open_;
  }
  bool OpenAttempted() const override { return attempted_; }
  bool IsOpen() const override { return open_; }

  int LoadSound(const std::string& hostPath, std::string& error) override {
    if (!open_) {
      error = "no audio device";
      return -1;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(hostPath.c_str());
    if (chunk == nullptr) {
      error = Mix_GetError();
      return -1;
    }
    chunks_.push_back(chunk);
    const int count = static_cast<int>(chunks_.size());
    // One channel per sound: a replay restarts its own voice and never steals another's.
    if (Mix_AllocateChannels(-1) < count) Mix_AllocateChannels(count);
    return count - 1;
  }

  void PlaySound(int sound) override {
    if (!open_ || sound < 0 || static_cast<std::size_t>(sound) >= chunks_.size()) return;
    Mix_PlayChannel(sound, chunks_[static_cast<std::size_t>(sound)], 0);
  }

  void FreeSounds() override {
    if (open_) Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
  }

  bool LoadMusic(const std::string& hostPath, std::string& error) override {
    FreeMusic();
    if (!open_) {
      error = "no audio device";
      return false;
    }
    std::vector<Uint8> bytes;
    if (!ReadWholeFile(hostPath, bytes) || bytes.empty()) {
      error = "empty or unreadable file";
      return false;
    }
    if (bytes.size() >= sizeof kAsfHeader && std::memcmp(bytes.data(), kAsfHeader, sizeof kAsfHeader) == 0) {
      error = "WMA is not supported";
      return false;
    }
    Mix_Music* music = Mix_LoadMUS(hostPath.c_str());
    if (music == nullptr) {
      error = Mix_GetError();
      return false;
    }
    if (Mix_GetMusicType(music) == MUS_MID) {
      // FluidSynth takes any bytes and then plays nothing; only a standard MIDI file counts.
      if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) {
        Mix_FreeMusic(music);
        error = "not a standard MIDI file";
        return false;
      }
      midiBytes_ = std::move(bytes);
    }
    music_ = music;
    return true;
  }

  void FreeMusic() override {
    StopMusic();
    if (music_ != nullptr) Mix_FreeMusic(music_);
    music_ = nullptr;
    midiBytes_.clear();
    midiStale_ = false;
  }

  void PlayMusic() override {
    if (!open_ || music_ == nullptr) return;
    if (midiStale_) Refresh();
    if (Mix_PlayMusic(music_, 0) != 0) return;
    started_ = true;
    midiStale_ = !midiBytes_.empty();
  }

  void StopMusic() override {
    if (!started_) return;
    if (!Mix_PlayingMusic()) midiStale_ = false;
    Mix_HaltMusic();
    started_ = false;
  }

  bool MusicPlaying() override {
    if (started_ && !Mix_PlayingMusic()) {
      started_ = false;
      midiStale_ = false;  // a MIDI track that ran to its end replays from its start
    }
    return started_;
  }

 private:
  bool OpenDevice(std::string& error) {
    // An ADPCM file keeps the length its fact chunk gives; a data chunk shorter than it says is
    // a damaged file, not a shorter sound.
    SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames) != 0) {
      error = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_SetSoundFonts(kSoundFont);
    // Loads the MIDI synthesiser now rather than at the first track.
    Mix_Init(MIX_INIT_MID);
    return true;
  }

  // FluidSynth cannot restart a track stopped before its end (it resumes at a wrong time), so
  // such a track is played from a fresh copy made from the bytes in memory.
  void Refresh() {
    SDL_RWops* source = SDL_RWFromConstMem(midiBytes_.data(), static_cast<int>(midiBytes_.size()));
    Mix_Music* fresh = source != nullptr ? Mix_LoadMUSType_RW(source, MUS_MID, 1) : nullptr;
    if (fresh == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = fresh;
    midiStale_ = false;
  }

  void Close() {
    if (!open_) return;
    FreeMusic();
    FreeSounds();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }

  bool attempted_ = false;
  bool open_ = false;
  std::string openError_;
  std::vector<Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
  std::vector<Uint8> midiBytes_;
  bool started_ = false;
  bool midiStale_ = false;  // a MIDI track was started and has not reached its end since
};

}  // namespace

std::unique_ptr<IAudio> CreateSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
