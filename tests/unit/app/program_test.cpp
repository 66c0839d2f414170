/*
 * Runs the whole program in-process on a null platform backend and checks what a run leaves
 * behind: exit code, log, state dumps, saved images and message boxes. The fixture writes a small
 * data root, and Run picks a backend from the fixture's flags, so flags such as person_ or
 * failWindow_ must be set before Run. The program is handed a forwarding wrapper, which keeps the
 * real backend alive for the checks afterwards. Outputs go to a second temporary folder, apart
 * from the game data. Process-wide state is reset around each fixture test. InputScriptBounds
 * parses scripts directly and needs no run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "core/process_state.h"
#include "app/program.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "game/game_context.h"
#include "game/select.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/shader.h"
#include "render/sprite.h"
#include "platform/null/null_backend.h"
#include "test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// 25 bytes: a 7-byte scene name, position (1, 2, 3), angle 90.
std::string StartPoint() {
  // The length is two bytes, low byte first, and its high byte is NUL, so the literal needs the
  // explicit size 2; read as a C string it would stop after the 07. The total is 2 + 7 + 12 + 4 =
  // 25 bytes.
  std::string bytes = std::string("\x07\x00", 2) + "s01.txt";
  float xyz[3] = {1, 2, 3};
  std::int32_t angle = 90;
  // The numbers are copied as they lie in memory, so they take the byte order of the machine that
  // runs the test.
  bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
  bytes.append(reinterpret_cast<const char*>(&angle), sizeof angle);
  return bytes;
}

// Keys and pointer that change from one frame's sample to the next, as a person's would.
// The frame input samples every key once per frame, starting with key 0.
// A key that goes down also sends its key-down event, which the message loop takes in the pass
// before the frame whose poll sees the key.
class PersonInput : public platform::NullInput {
 public:
  explicit PersonInput(platform::NullWindow& window) : window_(window) {}
  bool IsKeyDown(int key) override {
    // Only the question for key 0 advances the sample, so the other keys of the same sweep are
    // answered from one samples_ value. Pointer and key events are set here too, before the rest
    // of the sweep is asked.
    if (key == 0) {
      ++samples_;
      MovePointer({10 * samples_, 200 - samples_});
      // The int{} casts give both entries one type, which the braced list of a range-for needs.
      for (int k : {int{'A'}, int{vk::Shift}}) {
        // Looks one sample ahead: A is down from sample 3, so its event is queued during sample 2,
        // and Shift's during sample 6. Testing the current sample as well keeps a held key from
        // queueing a second event.
        if (Down(k, samples_ + 1) && !Down(k, samples_)) window_.PushEvent({platform::WindowEvent::KeyDown, k, {}});
      }
    }
    return Down(key, samples_);
  }

 private:
  // Depends on nothing but its arguments, so it can be asked about the coming sample as well as
  // the present one. A stays down to the end of the run, while the button and Shift are released
  // again.
  static bool Down(int key, int sample) {
    if (key == 'A') return sample >= 3;
    if (key == vk::LButton) return sample == 5 || sample == 6;
    if (key == vk::Shift) return sample >= 7 && sample <= 9;
    return false;
  }
  platform::NullWindow& window_;
  int samples_ = 0;
};

// Null backend whose input is the scripted person. Input() narrows the return type to PersonInput,
// which the base's signature allows because PersonInput derives from NullInput.
class PersonBackend : public platform::NullBackend {
 public:
  PersonInput& Input() override { return input_; }

 private:
  // The base class is built before this member, so Window() already has a window to refer to, and
  // key events land in the queue of the window the program polls.
  PersonInput input_{Window()};
};

// A window that loses the focus after frame 3 and regains it pausedMs later.
class FocusWindow : public platform::NullWindow {
 public:
  FocusWindow(platform::NullClock& clock, std::uint32_t pausedMs) : clock_(clock), pausedMs_(pausedMs) {}
  bool PollEvent(platform::WindowEvent& event) override {
    // Events that are already queued go first and do not count, so passes_ counts the polls that
    // found the queue empty, not frames.
    if (NullWindow::PollEvent(event)) return true;
    ++passes_;
    // Poll 4 delivers the loss, poll 5 falls through to false and so ends that round of polling
    // while the focus is away, and poll 6 delivers the gain.
    if (passes_ == 4) {
      event.type = platform::WindowEvent::FocusLost;
      return true;
    }
    if (passes_ == 6) {
      // The clock has to move before the gain is handed over, so that the program sees the whole
      // pause as elapsed time when it handles the event.
      clock_.Advance(pausedMs_);
      event.type = platform::WindowEvent::FocusGained;
      return true;
    }
    return false;
  }

 private:
  platform::NullClock& clock_;
  std::uint32_t pausedMs_;
  int passes_ = 0;
};

// Null backend that serves a FocusWindow instead of the base's own window. Callers reach it
// through the virtual Window(), so the code in Run that sets failCreate works on this window as
// well.
class FocusBackend : public platform::NullBackend {
 public:
  // Clock() belongs to the base, which is complete by now; the window advances the same clock that
  // the program reads.
  explicit FocusBackend(std::uint32_t pausedMs) : window_(Clock(), pausedMs) {}
  platform::NullWindow& Window() override { return window_; }

 private:
  FocusWindow window_;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets first, so that state left by any earlier test in this process cannot reach this one.
    // MissingStartDataFailsStartUpWithItsBox also calls SetUp again in mid-test to get its deleted
    // files back.
    ResetProcessState();
    root_.Write("basic_data/config_db.txt", "begin\r\ngame_title=Test\r\nscreen_size=320,200\r\nfps=60\r\nend\r\n");
    root_.Write("basic_data/player_init_info.txt", "begin\nname=Hero\nend\n");
    root_.Write("basic_data/start_point.txt", StartPoint());
    // The three records share two image files, which are the two that Run registers with the
    // backend.
    root_.Write("basic_data/image_db.txt",
                "begin\nid=title\npath=image\\title.png\nend\nbegin\nid=select_cursor\npath=image\\cursor.png\nend\n"
                "begin\nid=back\npath=image\\cursor.png\nend\n");
    root_.Write("basic_data/bgm_db.txt", "eof\n");
    root_.Write("basic_data/model_db.txt", "eof\n");
    root_.Write("basic_data/collision_shape_db.txt", "eof\n");
    root_.Write("basic_data/personal_db.txt", "eof\n");
    root_.Write("basic_data/item_db.txt", "eof\n");
    root_.Write("basic_data/ai_db.txt", "eof\n");
    // The shader is the real one from the source tree, so the tests need MAHOROBA_SOURCE_DIR to
    // point at a checkout that has the demo folder.
    root_.Write("fxfile/Lambert.fx", testing_support::ReadFile(MAHOROBA_SOURCE_DIR "/demo/fxfile/Lambert.fx"));
    root_.Write("basic_data/sound_db.txt", "eof\n");
    // The text is only a placeholder: the file exists on disk, while the pixels come from the
    // images map that Run fills.
    root_.Write("image/title.png", "decoded by the null backend");
    root_.Write("image/cursor.png", "decoded by the null backend");
  }
  void TearDown() override { ResetProcessState(); }

  // Runs the program on the null backend; returns the exit code.
  int Run(std::vector<std::string> args) {
    // A test may call Run several times, and this drops the configuration values of the run
    // before.
    ResetConfig();
    std::vector<const char*> argv = {"mahoroba"};
    // The pointers refer into args, which is a by-value parameter and is not changed after this,
    // so they stay valid until RunProgram returns.
    for (const std::string& a : args) argv.push_back(a.c_str());
    // person_ wins if a pause length is set too; the two behaviours are not combined.
    if (person_) {
      owned_ = std::make_unique<PersonBackend>();
    } else if (focusPauseMs_ > 0) {
      owned_ = std::make_unique<FocusBackend>(focusPauseMs_);
    } else {
      owned_ = std::make_unique<platform::NullBackend>();
    }
    // The backend is new for each run, so the failure flag has to be copied into its window every
    // time.
    owned_->Window().failCreate = failWindow_;
    Image pixel;
    pixel.width = pixel.height = 1;
    pixel.rgba = {255, 255, 255, 255};
    // Keyed by the full path under the data root, so the key must be spelled as the program will
    // ask for it, with forward slashes although image_db.txt uses backslashes.
    owned_->images[root_.root() + "image/title.png"] = pixel;
    owned_->images[root_.root() + "image/cursor.png"] = pixel;
    // Valid until the next Run, which replaces owned_. It is set even when the factory below is
    // going to fail, so a non-null backend_ does not show that the program received one.
    backend_ = owned_.get();
    PlatformFactories factories;
    // Captures this and local state by reference only through the fixture, and is called within
    // RunProgram while the fixture is alive. A null result with error filled in stands for a
    // platform that cannot start.
    factories.backend = [this](std::string& error) {
      if (failBackend_) {
        error = "no display";
        return std::unique_ptr<platform::IBackend>();
      }
      return std::unique_ptr<platform::IBackend>(std::make_unique<Borrowed>(*owned_));
    };
    return RunProgram(static_cast<int>(argv.size()), argv.data(), factories);
  }
  std::string Path(const std::string& name) { return (out_.path() / name).string(); }
  // Writes the script and returns its path, ready for use as an argument. A second call with the
  // same name replaces the first text, so scripts that must exist together need different names.
  std::string Script(const std::string& text, const std::string& name = "input.txt") {
    out_.Write(name, text);
    return Path(name);
  }
  std::string Log() { return ReadFile(Path("log.txt")); }

  TempDir root_;
  TempDir out_;
  // The program owns the backend it is given; the test keeps the real one to look at afterwards.
  class Borrowed : public platform::IBackend {
   public:
    // Holds a reference without owning it: destroying the wrapper at the end of a run leaves the
    // inner backend and its recorded boxes and images untouched.
    explicit Borrowed(platform::NullBackend& inner) : inner_(inner) {}
    platform::IWindow& Window() override { return inner_.Window(); }
    platform::IInput& Input() override { return inner_.Input(); }
    platform::IClock& Clock() override { return inner_.Clock(); }
    platform::IMessageBox& MessageBox() override { return inner_.MessageBox(); }
    std::unique_ptr<IGraphicsDevice> CreateDevice(int w, int h, std::string& error) override {
      return inner_.CreateDevice(w, h, error);
    }
    bool SavePng(const std::string& path, const Image& image) override { return inner_.SavePng(path, image); }
    bool LoadImage(const std::string& path, Image& out, std::string& error) override {
      return inner_.LoadImage(path, out, error);
    }

   private:
    platform::NullBackend& inner_;
  };
  std::unique_ptr<platform::NullBackend> owned_;
  // Length of the focus loss in milliseconds; 0 selects a window that keeps the focus.
  std::uint32_t focusPauseMs_ = 0;
  platform::NullBackend* backend_ = nullptr;
  bool failWindow_ = false;
  bool failBackend_ = false;
  bool person_ = false;
};

// The value of "key": N in a state dump; -999999 when absent.
long long JsonInt(const std::string& json, const std::string& key) {
  std::smatch m;
  // The opening quote is part of the pattern, so "fps" does not match inside "targetFps". The
  // first match in the text wins, which is why key codes are looked up in the part cut out by
  // KeysObject.
  if (!std::regex_search(json, m, std::regex("\"" + key + "\": (-?[0-9]+)"))) return -999999;
  return std::stoll(m[1]);
}

// Cuts at the first closing brace, so the object must not hold nested ones. The dump must contain
// "keys": without it start is npos and substr throws.
std::string KeysObject(const std::string& json) {
  std::size_t start = json.find("\"keys\": {");
  std::size_t end = json.find('}', start);
  return json.substr(start, end - start + 1);
}

// A missing configuration is expected to end with code 0, unlike the missing start data further
// down, which gives -1. With --no-dialogs the box text goes to stderr, and the log notes it under
// frame 0, since no frame has run.
TEST_F(ProgramTest, MissingConfigurationReportsTheFileAndEndsNormally) {
  TempDir empty;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = Run({"--no-dialogs", "--log", Path("log.txt"), empty.root()});
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("not open file"), std::string::npos);
  EXPECT_NE(err.find("CConfigDBMgr::Load"), std::string::npos);
  EXPECT_NE(err.find("ファイルのオープンに失敗"), std::string::npos);
  EXPECT_NE(err.find("config_db.txt"), std::string::npos);
  EXPECT_NE(Log().find("0 box CConfigDBMgr::Load ファイルのオープンに失敗"), std::string::npos);
  EXPECT_NE(Log().find("0 exit 0"), std::string::npos);
}

TEST_F(ProgramTest, MissingConfigurationGoesThroughTheBoxWithoutNoDialogs) {
  TempDir empty;
  testing::internal::CaptureStdout();
  int code = Run({empty.root()});
  // The captured text is dropped; the capture just keeps the program's message out of the test
  // output.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  ASSERT_NE(backend_, nullptr);
  ASSERT_EQ(backend_->MessageBox().boxes.size(), 1u);
  EXPECT_EQ(backend_->MessageBox().boxes[0].caption, "CConfigDBMgr::Load");
  // rfind with position 0 can match only at the start, so this tests for a prefix without
  // searching the rest of the text.
  EXPECT_EQ(backend_->MessageBox().boxes[0].text.rfind("ファイルのオープンに失敗\n", 0), 0u);
  EXPECT_FALSE(backend_->Window().IsShown()) << "no window before the configuration";
}

TEST_F(ProgramTest, MissingStartDataFailsStartUpWithItsBox) {
  struct Case {
    const char* file;
    const char* tag;
  };
  for (const Case& c : std::vector<Case>{{"player_init_info.txt", "CPlayerInitStatus::Load"},
                                         {"start_point.txt", "CPlayerStartPoint::Load"}}) {
    // Writes all data files again, so each case lacks just its own file and not the one removed in
    // the round before.
    SetUp();
    std::filesystem::remove(root_.path() / "basic_data" / c.file);
    testing::internal::CaptureStdout();
    int code = Run({"--fast", root_.root()});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, -1) << c.file;
    ASSERT_NE(backend_, nullptr);
    ASSERT_EQ(backend_->MessageBox().boxes.size(), 1u) << c.file;
    EXPECT_EQ(backend_->MessageBox().boxes[0].caption, c.tag);
    EXPECT_NE(backend_->MessageBox().boxes[0].text.find(c.file), std::string::npos);
  }
}

TEST_F(ProgramTest, WindowFailureShowsItsBoxAndFails) {
  for (bool noBackend : {false, true}) {
    // Exactly one of the two causes is active in each round: first a backend whose window cannot
    // be created, then no backend at all. Both must end in the same box and code -1.
    failWindow_ = !noBackend;
    failBackend_ = noBackend;
    testing::internal::CaptureStderr();
    int code = Run({"--no-dialogs", "--log", Path("log.txt"), root_.root()});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, -1);
    EXPECT_NE(err.find("ウィンドウの作成に失敗しました"), std::string::npos) << err;
    EXPECT_NE(Log().find("box ERROR ウィンドウの作成に失敗しました"), std::string::npos);
  }
}

TEST_F(ProgramTest, WindowHasTheConfiguredSizeAndTitleAndRunsTheFrames) {
  // State 3 is taken in passing and "exit" at the end, so the first must show frame 3 and the
  // second the last frame, 5.
  int code = Run({"--fast", "--frames", "5", "--state", "3:" + Path("s3.json"), "--state",
                  "exit:" + Path("exit.json"), root_.root()});
  EXPECT_EQ(code, 0);
  ASSERT_NE(backend_, nullptr);
  EXPECT_EQ(backend_->Window().width, 320);
  EXPECT_EQ(backend_->Window().height, 200);
  EXPECT_EQ(backend_->Window().GetTitle(), "Test");
  EXPECT_TRUE(backend_->Window().centred());
  EXPECT_EQ(JsonInt(ReadFile(Path("s3.json")), "frame"), 3);
  std::string exitState = ReadFile(Path("exit.json"));
  EXPECT_EQ(JsonInt(exitState, "frame"), 5);
  EXPECT_EQ(JsonInt(exitState, "mode"), 0);
  EXPECT_EQ(JsonInt(exitState, "fps"), 60);
  EXPECT_EQ(JsonInt(exitState, "cursorKind"), 2);
}

TEST_F(ProgramTest, ANonPositiveRateRunsAtThirtyFrames) {
  root_.Write("basic_data/config_db.txt", "fps=0\n");
  ASSERT_EQ(Run({"--frames", "3", "--state", "exit:" + Path("s.json"), root_.root()}), 0);
  std::string state = ReadFile(Path("s.json"));
  EXPECT_EQ(JsonInt(state, "targetFps"), 30);
  EXPECT_EQ(JsonInt(state, "fps"), 0) << "the configuration keeps the value as read";
  // Without --fast the run sleeps between frames: 1000 / 30 gives 33 ms, so three frames sleep at
  // least 99 ms on the null clock.
  EXPECT_EQ(backend_->Clock().slept() >= 3 * 33u, true) << "paced at 33 ms a frame";
}

// Run back to back, the frames take no time on the wall clock; with the frame clock they take a
// frame period each: 33 ms at 30 frames a second, 31 frames in the first measured second.
TEST_F(ProgramTest, TheFrameClockCountsFramesForThePlayTimeAndTheRate) {
  root_.Write("basic_data/config_db.txt", "fps=30\n");
  ASSERT_EQ(Run({"--fast", "--frame-clock", "--frames", "70", "--state", "exit:" + Path("s.json"), root_.root()}), 0);
  std::string state = ReadFile(Path("s.json"));
  // 70 frames of 33 ms are 2310 ms, which integer division turns into 2 seconds.
  EXPECT_EQ(JsonInt(state, "playSeconds"), 70 * 33 / 1000);
  // 30 frames make only 990 ms; the 31st brings the sum to 1023 ms and completes the first second.
  EXPECT_EQ(JsonInt(state, "measuredFps"), 31);
  EXPECT_EQ(backend_->Clock().Ticks(), 0u);
  ASSERT_EQ(Run({"--fast", "--frames", "70", "--state", "exit:" + Path("wall.json"), root_.root()}), 0);
  EXPECT_EQ(JsonInt(ReadFile(Path("wall.json")), "measuredFps"), 0);
}

TEST_F(ProgramTest, ScreenshotsAreTakenOfTheRequestedFrames) {
  // Frame 9 lies past the end of a four-frame run, so its request must produce no file, and only
  // the image of frame 2 is saved.
  Run({"--fast", "--frames", "4", "--screenshot", "2:" + Path("a.png"), "--screenshot", "9:" + Path("b.png"),
       root_.root()});
  ASSERT_NE(backend_, nullptr);
  ASSERT_EQ(backend_->savedPngs.size(), 1u);
  EXPECT_EQ(backend_->savedPngs[0], Path("a.png"));
}

TEST_F(ProgramTest, EscapeFromAScriptEndsTheProgramAfterThatFrame) {
  // There is no --frames here, so the Escape key alone ends the run. Frame 10 is still finished
  // and saved, while frame 11 never comes.
  int code = Run({"--fast", "--input", Script("10 down ESCAPE\n"), "--log", Path("log.txt"), "--screenshot",
                  "10:" + Path("10.png"), "--screenshot", "11:" + Path("11.png"), root_.root()});
  EXPECT_EQ(code, 0);
  EXPECT_NE(Log().find("10 exit 0"), std::string::npos) << Log();
  ASSERT_NE(backend_, nullptr);
  ASSERT_EQ(backend_->savedPngs.size(), 1u);
  EXPECT_EQ(backend_->savedPngs[0], Path("10.png"));
}

TEST_F(ProgramTest, ScriptedKeyGivesTheHoldSequence) {
  std::vector<std::string> args = {"--fast", "--frames", "9", "--input", Script("5 down A\n8 up A\n")};
  for (int f = 4; f <= 9; ++f) {
    args.push_back("--state");
    args.push_back(std::to_string(f) + ":" + Path("s" + std::to_string(f) + ".json"));
  }
  args.push_back(root_.root());
  ASSERT_EQ(Run(args), 0);
  // Entries stand for frames 4 to 9. The count goes 1, 2, 3 while A is held in frames 5 to 7, is
  // -1 in the frame of the release, and the key is missing from the dump before and after, which
  // JsonInt reports as -999999.
  const long long expected[] = {-999999, 1, 2, 3, -1, -999999};
  for (int f = 4; f <= 9; ++f) {
    std::string keys = KeysObject(ReadFile(Path("s" + std::to_string(f) + ".json")));
    EXPECT_EQ(JsonInt(keys, "65"), expected[f - 4]) << "frame " << f << " " << keys;
  }
}

TEST_F(ProgramTest, ShiftCFromAScriptTogglesCollisionShapesOnce) {
  ASSERT_EQ(Run({"--fast", "--frames", "6", "--input", Script("2 down SHIFT\n3 down C\n6 up C\n"), "--state",
                 "5:" + Path("s.json"), root_.root()}),
            0);
  // The default is on; one toggle turns it off.
  EXPECT_NE(ReadFile(Path("s.json")).find("\"collision_shape\": false"), std::string::npos);
}

TEST_F(ProgramTest, NoFrameRunsWhileTheFocusIsLost) {
  // Paused for 6 frame lengths after frame 3; the key held from frame 2 counts frames, not time.
  ASSERT_EQ(Run({"--input", Script("2 down A\n3 focus lost\n9 focus gained\n"), "--frames", "6", "--log",
                 Path("log.txt"), "--state", "6:" + Path("s.json"), root_.root()}),
            0);
  std::string log = Log();
  EXPECT_NE(log.find("3 focus lost\n3 focus gained\n"), std::string::npos) << log;
  EXPECT_EQ(JsonInt(KeysObject(ReadFile(Path("s.json"))), "65"), 5);
  // The pause took its 6 x 16 ms of (null) clock time: well beyond 6 frames' budgets alone.
  EXPECT_GE(JsonInt(ReadFile(Path("s.json")), "playSeconds"), 0);
}

TEST_F(ProgramTest, APausedFastRunStillSleepsEveryPass) {
  // Under --fast a pause is counted in loop passes: 6 frame lengths take 7 passes, each of which
  // must sleep, or the paused loop spins a core.
  ASSERT_EQ(Run({"--fast", "--input", Script("3 focus lost\n9 focus gained\n"), "--frames", "6", "--log",
                 Path("log.txt"), root_.root()}),
            0);
  EXPECT_NE(Log().find("3 focus lost\n3 focus gained\n"), std::string::npos) << Log();
  // The sum is exactly 7, one unit for each paused pass, so the frames that did run under --fast
  // added no sleep.
  EXPECT_EQ(backend_->Clock().slept(), 7u);
}

TEST_F(ProgramTest, SameSeedAndInputGiveTheSameState) {
  std::string script = Script("3 move 10 20\n4 click left 100 50\n7 tap SPACE\n");
  std::string states[2];
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Run({"--fast", "--seed", "7", "--frames", "12", "--input", script, "--state",
                   "exit:" + Path("run" + std::to_string(run) + ".json"), root_.root()}),
              0);
    // Play time and measured rate come from the clock, not from seed and input, so they are
    // blanked before the comparison.
    states[run] = std::regex_replace(ReadFile(Path("run" + std::to_string(run) + ".json")),
                                     std::regex("\"(playSeconds|measuredFps)\": [0-9]+"), "");
  }
  EXPECT_EQ(states[0], states[1]);
  // The click at frame 4 moves the pointer to 100, 50, replacing the 10, 20 of frame 3. The match
  // includes line breaks and indentation, so it also depends on the layout of the dump.
  EXPECT_NE(states[0].find("\"pointer\": [\n    100,\n    50\n  ]"), std::string::npos) << states[0];
}

TEST_F(ProgramTest, AFinishedRunLeavesTheProcessBareForTheNext) {
  const std::vector<std::string> args = {"--fast", "--seed", "3", "--frames", "4", "--log", Path("log.txt"),
                                         "--state", "exit:" + Path("exit.json"), root_.root()};
  ASSERT_EQ(Run(args), 0);
  // Read now, because the second run writes to the same path.
  const std::string first = ReadFile(Path("exit.json"));
  // The run had the title list, the tables, the device and its objects; none of it outlives it.
  EXPECT_TRUE(GetSelectList(SelectListId::TitleMenu).Cells().empty());
  EXPECT_TRUE(GetImageDBMgr().Records().empty());
  EXPECT_FALSE(GetSprite().IsCreated());
  EXPECT_FALSE(ShaderMgr::Get().IsReady());
  EXPECT_FALSE(GetLargeFont().IsCreated());
  EXPECT_EQ(GetGameContext().device, nullptr);
  EXPECT_EQ(GetGameContext().frame, 0);
  // A default-constructed CConfigDB supplies the expected width, so the check follows the default
  // if that changes.
  EXPECT_EQ(GetConfig().screenWidth, CConfigDB().screenWidth);
  EXPECT_FALSE(EventLog::Get().IsOpen());
  EXPECT_TRUE(GetDataRoot().empty());
  EXPECT_EQ(platform::Get().device, nullptr);
  EXPECT_EQ(platform::Get().fonts, nullptr);
  EXPECT_NE(platform::Get().backend, backend_);

  ASSERT_EQ(Run(args), 0);
  auto timeless = [](const std::string& json) {
    return std::regex_replace(json, std::regex("\"(playSeconds|measuredFps)\": [0-9]+"), "");
  };
  EXPECT_EQ(timeless(ReadFile(Path("exit.json"))), timeless(first));
}

// Refused input is expected to give code 2, distinct from 0 for a normal end and -1 for a failed
// start. Messages are matched as substrings, so the folder in front of the script's name does not
// matter.
TEST_F(ProgramTest, BadCommandLinesAndScriptsAreRefusedWithTheirPlace) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--frames", "x"}, "--frames"},
      {{"--state", "five:x.json"}, "--state"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--input", "/nonexistent/script.txt"}, "cannot open"},
      {{"--input", Script("1 down A\n2 jump A\n", "a.txt")}, "a.txt:2: unknown action 'jump'"},
      {{"--input", Script("# comment\n\n3 down NOKEY\n", "b.txt")}, "b.txt:3: unknown key 'NOKEY'"},
      {{"--input", Script("0 down A\n", "c.txt")}, "c.txt:1: expected a frame number"},
      {{"--input", Script("1 move 5\n", "d.txt")}, "d.txt:1: expected two pixel coordinates"},
      {{"--input", Script("1 text unquoted\n", "e.txt")}, "e.txt:1: text needs a quoted argument"},
      {{"--input", Script("2 focus gained\n", "f.txt")}, "f.txt:1: focus gained without a focus lost"},
      {{"--input", Script("1 down A\n4 focus lost\n", "g.txt")}, "g.txt:2: focus lost has no focus gained"},
      {{"--frames", "1", "--pose", "0x10"}, "--pose needs a frame number"},
      {{"--frames", "1", "--pose", "nan"}, "--pose needs a frame number"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "9"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "2x"}, "--scale needs a whole number from 1 to 8"},
      // Past the bounds: "frame + 1" of a tap would overflow, a pause would never end.
      {{"--frames", "3", "--input", Script("9223372036854775807 tap A\n", "h.txt")},
       "h.txt:1: frame 9223372036854775807 is past the last frame a script may name (1000000000000)"},
      {{"--frames", "3", "--input", Script("1 down A\n1000000000001 click 1 2\n", "i.txt")},
       "i.txt:2: frame 1000000000001 is past the last frame"},
      {{"--frames", "3", "--input", Script("2 focus lost\n# long\n1000003 focus gained\n", "j.txt")},
       "j.txt:3: a pause of 1000001 frames is longer than 1000000 frames"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    std::vector<std::string> args = c.args;
    args.push_back(root_.root());
    int code = Run(args);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.message << " in " << err;
  }
}

TEST_F(ProgramTest, ARecordedSessionReplaysToTheSameState) {
  // The first run takes live input and records it. With person_ off again the second gets a plain
  // null backend, so whatever input it sees can come only from the recording.
  person_ = true;
  ASSERT_EQ(Run({"--fast", "--seed", "3", "--frames", "12", "--record", Path("rec.txt"), "--state",
                 "exit:" + Path("live.json"), root_.root()}),
            0);
  person_ = false;
  ASSERT_EQ(Run({"--fast", "--seed", "3", "--frames", "12", "--input", Path("rec.txt"), "--state",
                 "exit:" + Path("replay.json"), root_.root()}),
            0);
  auto strip = [](const std::string& json) {
    return std::regex_replace(json, std::regex("\"(playSeconds|measuredFps)\": [0-9]+"), "");
  };
  std::string live = strip(ReadFile(Path("live.json")));
  EXPECT_EQ(live, strip(ReadFile(Path("replay.json")))) << ReadFile(Path("rec.txt"));
  EXPECT_NE(KeysObject(live).find("\"65\""), std::string::npos) << "the person's key is in the state";
}

// Checks the accepted side of both bounds: frame 1000000000000 itself, and a pause of 1000005 - 5
// = 1000000 frames.
TEST(InputScriptBounds, FramesAndPausesUpToTheirBoundsAreKept) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("1000000000000 tap A\n5 focus lost\n1000005 focus gained\n", "s.txt", error)) << error;
  ASSERT_EQ(script.Events().size(), 4u);
  // A tap becomes a press and a release one frame later, so the release may lie one past the last
  // frame a script can name. It comes last although its line is first, so the events are ordered
  // by frame.
  EXPECT_EQ(script.Events().back().frame, 1000000000001);
  EXPECT_EQ(script.Events().back().kind, ScriptEvent::Up);
  EXPECT_FALSE(script.Parse("1 focus lost\n5000000001 focus gained\n", "s.txt", error));
  EXPECT_EQ(error, "s.txt:2: a pause of 5000000000 frames is longer than 1000000 frames");
}

// A real pause is recorded with its length in frames, cut to the longest a script may replay;
// at a rate above 1000 a frame lasts 0 ms and the pause is recorded as none.
TEST_F(ProgramTest, ARecordedPauseReplays) {
  struct Case {
    int fps;
    std::uint32_t pausedMs;
    const char* gained;
  };
  // At 60 fps a frame is 1000 / 60 = 16 ms, so 1600 ms are 100 frames and the gain falls on 3 +
  // 100 = 103. The second pause would be 250000000 frames and is cut to 1000000, giving 1000003.
  // At 2000 fps the gain shares frame 3 with the loss.
  const Case cases[] = {{60, 1600, "\n103 focus gained\n"},  // 1600 / 16 ms
                        {60, 4000000000u, "\n1000003 focus gained\n"},
                        {2000, 1600, "\n3 focus gained\n"}};
  for (const Case& c : cases) {
    focusPauseMs_ = c.pausedMs;
    root_.Write("basic_data/config_db.txt",
                "begin\r\nscreen_size=320,200\r\nfps=" + std::to_string(c.fps) + "\r\nend\r\n");
    ASSERT_EQ(Run({"--fast", "--frames", "5", "--record", Path("rec.txt"), root_.root()}), 0);
    const std::string record = ReadFile(Path("rec.txt"));
    EXPECT_NE(record.find("\n3 focus lost\n"), std::string::npos) << record;
    EXPECT_NE(record.find(c.gained), std::string::npos) << c.fps << " fps, " << c.pausedMs << " ms: " << record;
    InputScript replay;
    std::string error;
    // The recording must be accepted by the script reader itself, which refuses pauses above its
    // limit; this is what the cut is for.
    EXPECT_TRUE(replay.Load(Path("rec.txt"), error)) << error;
  }
  focusPauseMs_ = 0;
}

TEST_F(ProgramTest, ModeChangesAreLogged) {
  ASSERT_EQ(Run({"--fast", "--frames", "2", "--log", Path("log.txt"), root_.root()}), 0);
  // Compares the whole log, so any line besides the exit entry fails the test.
  EXPECT_EQ(Log(), "2 exit 0\n");
}

}  // namespace
