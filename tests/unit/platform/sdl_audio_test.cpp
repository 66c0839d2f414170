// The SDL2_mixer audio under SDL's disk driver: what the game plays is read back from the raw
// output file (signed 16-bit stereo at 44100 Hz).
//
// Each test sound encodes its own frame index in every frame (left = 1 + i % 30000, right =
// tag * 1000 + 1 + i / 30000), so the output shows where a sound started, whether it restarted and
// whether two voices ever summed. Waits are counted in mixed frames, not wall-clock time, and the
// windows are wide, so a loaded machine only makes the tests slower.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/sjis.h"
#include "data/data_test_util.h"
#include "platform/sdl/sdl_audio.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "test_support.h"

namespace {

constexpr int kRate = 44100;

std::atomic<long> g_mixedFrames{0};
// Where the music last started and ended, in mixed frames, seen from the mixer's own thread.
std::atomic<long> g_musicStart{-1};
std::atomic<long> g_musicEnd{-1};
bool g_musicOn = false;  // mixer thread only
void CountMixed(void*, Uint8*, int bytes) {
  const long frames = g_mixedFrames += bytes / 4;
  const bool on = Mix_PlayingMusic() != 0;
  if (on && !g_musicOn) g_musicStart = frames;
  if (!on && g_musicOn) g_musicEnd = frames;
  g_musicOn = on;
}

std::string Le16(int v) {
  const auto u = static_cast<std::uint16_t>(v);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}
std::string Le32(std::uint32_t v) { return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16)); }
std::string Chunk(const std::string& tag, const std::string& body) {
  return tag + Le32(static_cast<std::uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// Frames 0..frames-1 of the sound with this tag, as PCM bytes.
std::string Encoded(int tag, int frames) {
  std::string pcm;
  pcm.reserve(static_cast<std::size_t>(frames) * 4);
  for (int i = 0; i < frames; ++i) pcm += Le16(1 + i % 30000) + Le16(tag * 1000 + 1 + i / 30000);
  return pcm;
}

std::string Fmt() {
  return Chunk("fmt ", Le16(1) + Le16(2) + Le32(kRate) + Le32(kRate * 4) + Le16(4) + Le16(16));
}

// A WAV whose "fmt " chunk comes after another chunk and whose "data" chunk is not next to it.
std::string Wav(int tag, int frames) {
  const std::string body = "WAVE" + Chunk("LIST", "INFOjunk") + Fmt() + Chunk("fact", Le32(frames)) +
                           Chunk("data", Encoded(tag, frames));
  return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

struct Run {
  int tag;
  long start;   // output frame where it began
  long length;  // frames of consecutive indexes from 0
};

struct Output {
  long leadingSilence = 0;
  long garbled = 0;  // non-silent frames that continue no run: two voices summed, or noise
  std::vector<Run> runs;
};

Output Analyse(const std::string& raw) {
  Output out;
  const long frames = static_cast<long>(raw.size() / 4);
  bool seenSound = false;
  long expected = -1;  // next index of the open run
  for (long f = 0; f < frames; ++f) {
    std::int16_t l = 0;
    std::int16_t r = 0;
    std::memcpy(&l, raw.data() + f * 4, 2);
    std::memcpy(&r, raw.data() + f * 4 + 2, 2);
    if (l == 0 && r == 0) {
      if (!seenSound) ++out.leadingSilence;
      expected = -1;
      continue;
    }
    seenSound = true;
    const int tag = (r - 1) / 1000;
    const long index = static_cast<long>((r - 1) % 1000) * 30000 + (l - 1);
    if (l < 1 || r < 1 || l > 30000) {
      ++out.garbled;
      expected = -1;
    } else if (index == 0) {
      out.runs.push_back({tag, f, 1});
      expected = 1;
    } else if (index == expected && !out.runs.empty() && out.runs.back().tag == tag) {
      ++out.runs.back().length;
      ++expected;
    } else {
      ++out.garbled;
      expected = -1;
    }
  }
  return out;
}

// A tiny MIDI track: four half-second notes.
std::string Midi() {
  std::string track = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);  // 120 bpm
  for (int n = 0; n < 4; ++n) {
    track += std::string("\x00\x90", 2) + static_cast<char>(60 + n) + static_cast<char>(100);
    track += std::string("\x83\x60\x80", 3) + static_cast<char>(60 + n) + std::string(1, '\0');  // 480 ticks
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 10) + "MTrk" +
         std::string{0, 0, 0, static_cast<char>(track.size())} + track;
}

class SdlAudioDisk : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    Remember("SDL_AUDIODRIVER");
    Remember("SDL_DISKAUDIODELAY");
    Remember("SDL_DISKAUDIOFILE");
    output_ = (root_ / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // About real time (a 1024-frame buffer lasts 23 ms), so the frame counts of the waits below
    // are reached after the game-side calls they follow.
    setenv("SDL_DISKAUDIODELAY", "20", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }
  void TearDown() override {
    Close();
    for (const auto& [name, value] : saved_) {
      if (value.has_value) {
        setenv(name.c_str(), value.text.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    DataRootTest::TearDown();
  }

  void OpenAudio() {
    audio_ = platform::CreateSdlAudio();
    platform::Get().audio = audio_.get();
    std::string error;
    ASSERT_TRUE(audio_->Open(error)) << error;
    g_mixedFrames = 0;
    g_musicOn = false;
    Mix_SetPostMix(CountMixed, nullptr);
  }
  // Closes the device, which completes the output file.
  void Close() {
    if (!audio_) return;
    Mix_SetPostMix(nullptr, nullptr);
    platform::Get().audio = nullptr;
    audio_.reset();
  }
  Output Heard() {
    Close();
    return Analyse(testing_support::ReadFile(output_));
  }
  // Waits until `frames` more frames have been mixed (30 s at most).
  static void WaitFrames(long frames) {
    const long target = g_mixedFrames + frames;
    for (int i = 0; i < 15000 && g_mixedFrames < target; ++i) SDL_Delay(2);
  }
  static void WaitMs(int ms) { WaitFrames(static_cast<long>(kRate) * ms / 1000); }

  void WriteSoundTable(const std::string& body) { Write("basic_data/sound_db.txt", body + "eof\r\n"); }
  static std::string Record(const std::string& id, const std::string& path) {
    return "begin\r\nid=" + id + "\r\npath=" + path + "\r\nend\r\n";
  }

  std::unique_ptr<platform::IAudio> audio_;
  std::string output_;

 private:
  struct Saved {
    bool has_value = false;
    std::string text;
  };
  void Remember(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    saved_.push_back({name, {v != nullptr, v != nullptr ? v : ""}});
  }
  std::vector<std::pair<std::string, Saved>> saved_;
};

TEST_F(SdlAudioDisk, ASoundIsSilentBeforePlayAndRestartsWithOneVoiceWhenReplayed) {
  const int length = 2 * kRate;
  Write("sound/ramp.wav", Wav(1, length));
  WriteSoundTable(Record("ramp", "ramp.wav"));
  OpenAudio();
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  ASSERT_TRUE(Boxes().boxes.empty());
  WaitFrames(4096);
  table.Play("ramp");
  WaitMs(100);
  table.Play("ramp");
  WaitFrames(length + 8192);
  const Output out = Heard();
  EXPECT_GE(out.leadingSilence, 2048);
  EXPECT_EQ(out.garbled, 0);
  ASSERT_EQ(out.runs.size(), 2u);
  // The second play cut the first short about 100 ms in (one buffer of slack, a second at most).
  EXPECT_GE(out.runs[0].length, kRate / 10 - 2048);
  EXPECT_LE(out.runs[0].length, kRate);
  EXPECT_EQ(out.runs[1].start, out.runs[0].start + out.runs[0].length);
  EXPECT_EQ(out.runs[1].length, length);
}

TEST_F(SdlAudioDisk, DamagedSoundFilesLeaveTheirRecordsSilentAfterABox) {
  std::string truncated = Wav(2, 4000);
  truncated.resize(truncated.size() - 1000);
  Write("sound/truncated.wav", truncated);
  Write("sound/empty.wav", "");
  Write("sound/text.wav", "this is not a sound\r\n");
  Write("sound/header.wav", "RIFF\x10\x00\x00\x00WAVEfmt ");
  Write("sound/good.wav", Wav(3, 4000));
  WriteSoundTable(Record("missing", "missing.wav") + Record("empty", "empty.wav") + Record("text", "text.wav") +
                  Record("header", "header.wav") + Record("truncated", "truncated.wav") +
                  Record("good", "good.wav"));
  OpenAudio();
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  ASSERT_EQ(Boxes().boxes.size(), 5u);
  for (const auto& box : Boxes().boxes) EXPECT_EQ(box.caption, "CSoundDBMgr::Load");
  for (const char* id : {"missing", "empty", "text", "header", "truncated"}) table.Play(id);
  table.Play("good");
  WaitFrames(4000 + 8192);
  const Output out = Heard();
  EXPECT_EQ(out.garbled, 0);
  ASSERT_EQ(out.runs.size(), 1u);
  EXPECT_EQ(out.runs[0].tag, 3);
  EXPECT_EQ(out.runs[0].length, 4000);
}

TEST_F(SdlAudioDisk, WithoutASoundDeviceThereIsOneNoticeAndNoBox) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Write("sound/a.wav", Wav(1, 100));
  WriteSoundTable(Record("a", "a.wav") + Record("b", "missing.wav"));
  Write("bgm/a.wav", Wav(1, 100));
  audio_ = platform::CreateSdlAudio();
  platform::Get().audio = audio_.get();
  CSoundDBMgr table;
  CDirectShow player;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(table.Load());
  table.Play("a");
  EXPECT_TRUE(player.SetTrack("a.wav"));
  player.Play();
  player.CheckLoop();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("no audio device"), std::string::npos) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  EXPECT_TRUE(Boxes().boxes.empty());
  EXPECT_FALSE(audio_->IsOpen());
}

class SdlMusicDisk : public SdlAudioDisk {
 protected:
  void SetUp() override {
    SdlAudioDisk::SetUp();
    Write("bgm/short.wav", Wav(2, kRate * 3 / 10));
    Write("bgm/a.wav", Wav(4, 2 * kRate));
    Write("bgm/b.wav", Wav(5, 2 * kRate));
    Write("basic_data/bgm_db.txt",
          "begin\r\nid=short\r\npath=short.wav\r\nend\r\nbegin\r\nid=a\r\npath=a.wav\r\nend\r\n"
          "begin\r\nid=b\r\npath=b.wav\r\nend\r\neof\r\n");
    ASSERT_TRUE(music.Load());
    OpenAudio();
  }
  // Frames of the game: the loop check once per 5 ms until `ms` of audio have been mixed.
  void RunFrames(CDirectShow& player, int ms) {
    const long target = g_mixedFrames + static_cast<long>(kRate) * ms / 1000;
    for (int i = 0; i < 6000 && g_mixedFrames < target; ++i) {
      player.CheckLoop();
      SDL_Delay(5);
    }
  }
  CBGMDBMgr music;
};

TEST_F(SdlMusicDisk, AShortTrackRestartsAfterItsEnd) {
  CDirectShow player;
  player.StartById(music, "short");
  RunFrames(player, 1500);
  player.Stop();
  const Output out = Heard();
  EXPECT_EQ(out.garbled, 0);
  ASSERT_GE(out.runs.size(), 3u);
  for (std::size_t i = 0; i + 1 < out.runs.size(); ++i) {
    EXPECT_EQ(out.runs[i].tag, 2);
    EXPECT_EQ(out.runs[i].length, kRate * 3 / 10) << i;  // every loop plays the whole track
  }
}

TEST_F(SdlMusicDisk, PlayOnAPlayingTrackAndAskingForItAgainDoNotRestartIt) {
  CDirectShow player;
  player.StartById(music, "a");
  RunFrames(player, 300);
  player.Play();
  player.StartById(music, "a");
  EXPECT_TRUE(player.SetTrack("a.wav"));
  RunFrames(player, 300);
  const Output out = Heard();
  EXPECT_EQ(out.garbled, 0);
  ASSERT_EQ(out.runs.size(), 1u);
  EXPECT_GE(out.runs[0].length, kRate / 2);
}

TEST_F(SdlMusicDisk, StopThenPlayStartsFromTheBeginning) {
  CDirectShow player;
  player.StartById(music, "a");
  RunFrames(player, 300);
  player.Stop();
  RunFrames(player, 100);
  player.Play();
  RunFrames(player, 300);
  const Output out = Heard();
  EXPECT_EQ(out.garbled, 0);
  ASSERT_EQ(out.runs.size(), 2u);
  EXPECT_LT(out.runs[0].length, 2 * kRate);
  EXPECT_GT(out.runs[1].start, out.runs[0].start + out.runs[0].length);  // silence while stopped
  EXPECT_EQ(out.runs[1].tag, 4);
}

TEST_F(SdlMusicDisk, PullOutReloadsTheStoredTrackFromItsStart) {
  CDirectShow player;
  player.StartById(music, "a");
  RunFrames(player, 200);
  player.StoreTrack();
  ASSERT_TRUE(player.SetTrack("b.wav"));
  player.Play();
  RunFrames(player, 200);
  player.PullOutTrack();
  player.Play();
  RunFrames(player, 300);
  const Output out = Heard();
  EXPECT_EQ(out.garbled, 0);
  ASSERT_EQ(out.runs.size(), 3u);
  EXPECT_EQ(out.runs[0].tag, 4);
  EXPECT_EQ(out.runs[1].tag, 5);
  EXPECT_EQ(out.runs[2].tag, 4);
  EXPECT_GE(out.runs[2].length, kRate / 5);
}

TEST_F(SdlMusicDisk, AnAbsentIdStopsTheMusicWithoutABox) {
  CDirectShow player;
  player.StartById(music, "a");
  RunFrames(player, 200);
  player.StartById(music, "nothing");
  RunFrames(player, 300);
  const Output out = Heard();
  ASSERT_EQ(out.runs.size(), 1u);
  EXPECT_LT(out.runs[0].length, kRate);
  EXPECT_TRUE(Boxes().boxes.empty());
  EXPECT_EQ(player.CurrentTrack(), "");
}

TEST_F(SdlMusicDisk, AnUnplayableFileGivesItsBoxKeepsItsNameAndNothingIsHeard) {
  Write("bgm/empty.ogg", "");
  Write("bgm/text.mid", "not a midi file");
  Write("bgm/noise.ogg", std::string(5000, '\x55'));
  Write("bgm/asf.mp3", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16) +
                           std::string(2000, '\0'));
  CDirectShow player;
  player.StartById(music, "a");
  RunFrames(player, 100);
  const char* files[] = {"missing.ogg", "empty.ogg", "text.mid", "noise.ogg", "asf.mp3"};
  for (const char* file : files) {
    EXPECT_FALSE(player.SetTrack(file)) << file;
    EXPECT_EQ(player.CurrentTrack(), file);
    EXPECT_TRUE(player.SetTrack(file)) << file;
    player.Play();
    RunFrames(player, 50);
  }
  ASSERT_EQ(Boxes().boxes.size(), 5u);
  EXPECT_EQ(Boxes().boxes[2].caption, "CDirectShow::LoadFile");
  EXPECT_EQ(Boxes().boxes[2].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "bgm\\text.mid");
  const Output out = Heard();
  EXPECT_EQ(out.garbled, 0);
  ASSERT_EQ(out.runs.size(), 1u);  // only the track before, cut short by the first failed load
  EXPECT_LT(out.runs[0].length, kRate);
}

// FluidSynth resumes a MIDI track stopped midway at a wrong time; the player must start it from
// its beginning. Runs the device as fast as it goes: only track lengths are measured.
TEST_F(SdlMusicDisk, AMidiTrackPlaysThroughTheSoundfontAndRestartsWholeAfterStop) {
  Close();
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  Write("bgm/tune.mid", Midi());
  OpenAudio();
  CDirectShow player;
  // Frames from the start of the track to its end, measured on the mixer's thread.
  auto playToEnd = [&] {
    g_musicStart = -1;
    g_musicEnd = -1;
    player.Play();
    for (int i = 0; i < 30000 && (g_musicStart < 0 || g_musicEnd < g_musicStart); ++i) SDL_Delay(1);
    return g_musicEnd - g_musicStart;
  };
  ASSERT_TRUE(player.SetTrack("tune.mid"));
  ASSERT_TRUE(Boxes().boxes.empty());
  const long whole = playToEnd();
  EXPECT_GE(whole, 2 * kRate - kRate / 4);  // four half-second notes
  player.Stop();
  player.Play();
  WaitFrames(kRate);
  player.Stop();
  WaitFrames(4096);
  const long afterStop = playToEnd();
  EXPECT_NEAR(afterStop, whole, kRate / 4);
  const Output out = Heard();
  EXPECT_GT(out.garbled, 0);  // the synthesiser was heard (its samples carry no index)
}

}  // namespace

namespace {

TEST_F(SdlAudioDisk, TheDemoGamesSoundsAndMusicAllLoad) {
  SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo/");
  OpenAudio();
  CSoundDBMgr sounds;
  ASSERT_TRUE(sounds.Load());
  for (const char* id : {"decision", "cancel", "next_message", "warning", "level_up"}) {
    ASSERT_NE(sounds.Find(id), nullptr) << id;
    EXPECT_GE(sounds.Find(id)->sound, 0) << id;
  }
  CBGMDBMgr music;
  ASSERT_TRUE(music.Load());
  CDirectShow player;
  for (const char* id : {"title", "load", "ending", "game_over"}) {
    EXPECT_TRUE(player.SetTrack(music.Track(id))) << id;
  }
  EXPECT_TRUE(Boxes().boxes.empty());
}

}  // namespace
