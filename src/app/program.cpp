#include "app/program.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "app/check/check.h"
#include "app/device.h"
#include "app/game.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "app/input_script.h"
#include "app/message_boxes.h"
#include "app/options.h"
#include "app/user_settings.h"
#include "script/script_mgr.h"
#include "app/state_dump.h"
#include "core/process_state.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/process_exit.h"
#include "data/sjis.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "game/input_box.h"
#include "game/motion_context.h"
#include "game/save_folder.h"
#include "model/model_viewer.h"

namespace {

// The data root of this run: the argument, data/ here, or the demo game, whose installed copy
// beside the program comes before the source tree's.
std::string ChooseProgramDataRoot(const std::string& argument) {
  return ChooseDataRoot(argument, ChooseDemoRoot(ProgramFolder(), MAHOROBA_INSTALLED_DEMO, MAHOROBA_DEMO_DIR));
}

class Program : public IFrameObserver {
 public:
  Program(const Options& options) : options_(options), viewer_(motionContext_) {}
  int Run(const PlatformFactories& factories);
  void Finish(int code);
  void ReleaseAudio() {
    if (audio_) {
      platform::InstallNull();
      audio_.reset();
    }
  }

 private:
  bool SetUpInput();
  void HandleWindowEvent(const platform::WindowEvent& event);
  // WM_KEYDOWN: the last key code, and ESC closes the game at once, in every mode.
  void HandleKeyDown(int key);
  // F11 and F12, from the keyboard or an input script: the window's, never the game's.
  void HandleWindowKey(int key);
  // The window's scale: the command line's, else the user settings' (warnings on stderr), else 1.
  int WindowScale() const;
  // F12: the picture of this frame into the pictures folder under a new name.
  void WriteUserScreenshot();
  void BeforePoll(long long frame) override;
  void BeforePresent(long long frame) override;
  void AfterFrame(long long frame);
  std::uint32_t FrameMs() const {
    int fps = GetGameContext().targetFps;
    return static_cast<std::uint32_t>(1000 / (fps > 0 ? fps : 30));
  }

  const Options& options_;
  std::unique_ptr<platform::IBackend> backend_;
  std::unique_ptr<platform::IFontSystem> fonts_;
  std::unique_ptr<platform::IAudio> audio_;
  CGameMotionContext motionContext_;
  CModelViewer viewer_;
  std::optional<ConsoleMessageBox> console_;
  std::optional<LoggingMessageBox> logging_;
  InputScript script_;
  std::optional<ScriptedInput> scripted_;
  std::optional<FrameInput> frameInput_;
  InputRecorder recorder_;
  ScriptSink sink_;
  std::uint32_t pauseStart_ = 0;
  bool screenshotAsked_ = false;
  bool finished_ = false;
};

Program* g_program = nullptr;

void OnProcessExit(int code) {
  if (g_program != nullptr) g_program->Finish(code);
}

int Program::Run(const PlatformFactories& factories) {
  GameContext& ctx = GetGameContext();
  EventLog& log = EventLog::Get();
  if (!options_.log.empty() && !log.Open(options_.log)) {
    std::fprintf(stderr, "cannot write the event log %s\n", options_.log.c_str());
    return 2;
  }
  if (!options_.record.empty() && !recorder_.Open(options_.record)) {
    std::fprintf(stderr, "cannot write the input record %s\n", options_.record.c_str());
    return 2;
  }
  if (!options_.input.empty()) {
    std::string error;
    if (!script_.Load(options_.input, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }

  std::string backendError;
  backend_ = factories.backend(backendError);
  if (backend_) {
    platform::Install(*backend_);
  } else {
    // No display: the configuration is still read (its absence ends the program normally), and
    // the window's failure is reported where a window would have been made.
    platform::InstallNull();
  }
  platform::Services& services = platform::Get();
  if (options_.noDialogs || !backend_) {
    console_.emplace();
    services.messageBox = &*console_;
  }
  logging_.emplace(*services.messageBox);
  services.messageBox = &*logging_;
  if (!SetUpInput()) return 2;
  g_program = this;
  SetExitHook(OnProcessExit);

  SetDataRoot(ChooseProgramDataRoot(options_.dataRoot));
  ctx.dataRoot = GetDataRoot();
  ctx.frameClock = options_.frameClock;

  if (!CConfigDBMgr::Load()) {
    Finish(0);
    return 0;
  }
  ChooseSaveFolder();
  const CConfigDB& config = GetConfig();
  ctx.screenWidth = config.screenWidth;
  ctx.screenHeight = config.screenHeight;
  // The frame budget divides by the rate: a rate of 0 or less would divide by zero or pace
  // backwards, so it runs at the default rate instead.
  ctx.targetFps = config.fps > 0 ? config.fps : 30;

  std::string windowError;
  if (backend_) {
    services.window->SetScale(WindowScale());
    if (options_.fullscreen) services.window->SetFullscreen(true);
  }
  if (!backend_ || ctx.screenWidth <= 0 || ctx.screenHeight <= 0 ||
      !services.window->Create(ctx.screenWidth, ctx.screenHeight, "テストプレイ", windowError)) {
    std::string reason = !backend_ ? backendError : windowError;
    if (ctx.screenWidth <= 0 || ctx.screenHeight <= 0) reason = "screen_size must be positive";
    if (!reason.empty()) std::fprintf(stderr, "window: %s\n", reason.c_str());
    services.messageBox->Show(platform::BoxStyle::Error, "ウィンドウの作成に失敗しました", "ERROR");
    Finish(-1);
    return -1;
  }
  services.window->SetTitle(SjisToUtf8(config.gameTitle));
  services.window->Centre();
  services.window->Show();
  // Xvfb and the offscreen driver never send a focus event: a shown window counts as active.
  ctx.active = 1;

  std::string fontError;
  fonts_ = factories.fonts ? factories.fonts(fontError) : std::make_unique<platform::NullFontSystem>();
  if (!fonts_) {
    // Without any font there is no text at all: the game cannot be played.
    std::fprintf(stderr, "fonts: %s\n", fontError.c_str());
    Finish(-1);
    return -1;
  }
  services.fonts = fonts_.get();
  if (factories.audio) {
    audio_ = factories.audio();
    if (audio_) services.audio = audio_.get();
  }

  SetRandomSeedOverride(options_.seedSet, options_.seed);
  if (!Game::Init()) {
    Finish(-1);
    return -1;
  }
  HideSystemCursor();
  if (options_.showMoney) ctx.moneyVisible = true;
  SetScriptTrace(options_.traceScripts);
  if (!options_.viewModel.empty()) {
    std::string viewError;
    if (!viewer_.Setup(Utf8ToSjis(options_.viewModel), Utf8ToSjis(options_.viewMotion), options_.hasPose,
                       options_.pose, viewError)) {
      std::fprintf(stderr, "--view: %s\n", viewError.c_str());
      Finish(-1);
      return -1;
    }
    SetModelViewer(&viewer_);
    SetStateModelViewer(&viewer_);
  }

  int code = 0;
  platform::IClock& clock = *services.clock;
  while (true) {
    platform::WindowEvent event;
    while (services.window->PollEvent(event)) HandleWindowEvent(event);
    if (ctx.quitRequested) break;
    bool ranFrame = false;
    if (ctx.active != 0) {
      if (!Game::Update(this, !options_.fast)) break;
      if (!Game::Draw(this)) break;
      AfterFrame(ctx.frame);
      if (options_.frames > 0 && ctx.frame >= options_.frames) break;
      ranFrame = true;
    } else if (scripted_ && scripted_->Paused()) {
      scripted_->PausedPass(clock.Ticks() - pauseStart_, FrameMs(), options_.fast, sink_);
    }
    // --fast drops the sleep only after a frame: a pass without one (the focus lost) would spin.
    if (!options_.fast || !ranFrame) clock.Sleep(1);
  }
  Finish(code);
  return code;
}

bool Program::SetUpInput() {
  platform::Services& services = platform::Get();
  GameContext& ctx = GetGameContext();
  if (options_.input.empty()) {
    frameInput_.emplace(*services.input);
    services.input = &*frameInput_;
    return true;
  }
  scripted_.emplace(script_);
  services.input = &*scripted_;
  sink_.keyDown = [this](int key) {
    if (platform::IsWindowKey(key)) {
      HandleWindowKey(key);
    } else {
      HandleKeyDown(key);
    }
  };
  sink_.text = [](const std::string& text) { InputBoxText(text); };
  sink_.answer = [this](bool yes) {
    if (console_) console_->QueueAnswer(yes);
  };
  sink_.focusLost = [this, &ctx]() {
    ctx.active = 0;
    pauseStart_ = platform::Get().clock->Ticks();
    EventLog::Get().Write("focus", "lost");
  };
  sink_.focusGained = [&ctx]() {
    ctx.active = 1;
    EventLog::Get().Write("focus", "gained");
  };
  return true;
}

void Program::HandleWindowEvent(const platform::WindowEvent& event) {
  GameContext& ctx = GetGameContext();
  bool fromScript = scripted_.has_value();
  switch (event.type) {
    case platform::WindowEvent::Quit:
      ctx.quitRequested = true;
      break;
    case platform::WindowEvent::KeyDown:
      // While a script is replayed it owns the keyboard; a real ESC still closes the window.
      if (fromScript && (event.vk & 0xFF) != vk::Escape) break;
      HandleKeyDown(event.vk);
      break;
    case platform::WindowEvent::FocusLost:
    case platform::WindowEvent::Minimized:
      if (fromScript) break;
      if (ctx.active != 0) {
        recorder_.FocusLost(ctx.frame);
        pauseStart_ = platform::Get().clock->Ticks();
        EventLog::Get().Write("focus", "lost");
      }
      ctx.active = 0;
      break;
    case platform::WindowEvent::FocusGained:
    case platform::WindowEvent::Restored:
      if (fromScript) break;
      if (ctx.active == 0) {
        std::uint32_t paused = platform::Get().clock->Ticks() - pauseStart_;
        // A rate above 1000 gives frames of 0 ms, which a pause of any length replays in no
        // time; a pause past the longest a script may hold is replayed as that longest one.
        const std::uint32_t frameMs = FrameMs();
        const long long frames = frameMs > 0 ? static_cast<long long>(paused / frameMs) : 0;
        recorder_.FocusGained(ctx.frame + std::min(frames, kMaxPauseFrames));
        EventLog::Get().Write("focus", "gained");
      }
      ctx.active = 1;
      break;
    case platform::WindowEvent::Text:
      if (!fromScript) InputBoxText(event.text);
      break;
    case platform::WindowEvent::ToggleFullscreen:
      HandleWindowKey(vk::F11);
      break;
    case platform::WindowEvent::Screenshot:
      HandleWindowKey(vk::F12);
      break;
  }
}

void Program::HandleWindowKey(int key) {
  if (key == vk::F11) {
    platform::IWindow& window = *platform::Get().window;
    window.SetFullscreen(!window.IsFullscreen());
  } else if (key == vk::F12) {
    // Taken when the frame's picture is complete, as --screenshot takes it.
    screenshotAsked_ = true;
  }
}

int Program::WindowScale() const {
  if (options_.scale > 0) return options_.scale;
  UserSettings settings;
  std::vector<std::string> warnings;
  ReadUserSettings(UserSettingsPath(), settings, warnings);
  for (const std::string& warning : warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  return settings.scale > 0 ? settings.scale : 1;
}

void Program::WriteUserScreenshot() {
  screenshotAsked_ = false;
  Image image;
  IGraphicsDevice* device = GetGameContext().device;
  if (device == nullptr || !device->ReadBackBuffer(image)) {
    std::fprintf(stderr, "screenshot: the picture cannot be read\n");
    return;
  }
  std::string error;
  const std::string path = CreateScreenshotFile(PicturesFolder(), std::time(nullptr), error);
  if (path.empty()) {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    return;
  }
  if (!platform::Get().backend->SavePng(path, image)) {
    std::remove(path.c_str());
    std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
    return;
  }
  std::printf("screenshot: %s\n", path.c_str());
  std::fflush(stdout);
  EventLog::Get().Write("screenshot", path);
}

void Program::HandleKeyDown(int key) {
  GameContext& ctx = GetGameContext();
  // Keys typed into the input box (ESC included) are the box's alone.
  if (InputBoxKeyDown(key)) return;
  ctx.lastKeyDown = key & 0xFFFF;
  if ((key & 0xFF) == vk::Escape) {
    ctx.quitRequested = true;
    if (!scripted_) recorder_.Escape(ctx.frame);
  }
}

void Program::BeforePoll(long long frame) {
  if (scripted_) {
    scripted_->ApplyFrame(frame, sink_);
  } else {
    frameInput_->Sample();
    recorder_.Sample(frame, *frameInput_);
  }
}

void Program::BeforePresent(long long frame) {
  if (screenshotAsked_) WriteUserScreenshot();
  for (const FrameFile& shot : options_.screenshots) {
    if (shot.frame != frame) continue;
    Image image;
    IGraphicsDevice* device = GetGameContext().device;
    if (device == nullptr || !device->ReadBackBuffer(image) || !platform::Get().backend->SavePng(shot.path, image)) {
      std::fprintf(stderr, "cannot write the screenshot %s\n", shot.path.c_str());
    }
  }
}

void Program::AfterFrame(long long frame) {
  for (const FrameFile& state : options_.states) {
    if (state.frame == frame && !WriteStateFile(state.path)) {
      std::fprintf(stderr, "cannot write the state %s\n", state.path.c_str());
    }
  }
}

void Program::Finish(int code) {
  if (finished_) return;
  finished_ = true;
  for (const std::string& path : options_.exitStates) {
    if (!WriteStateFile(path)) std::fprintf(stderr, "cannot write the state %s\n", path.c_str());
  }
  EventLog::Get().Write("exit", std::to_string(code));
  EventLog::Get().Close();
  std::fflush(stdout);
}

}  // namespace

int RunProgram(int argc, const char* const* argv, const PlatformFactories& factories) {
  // Numbers are read and printed in the "C" locale; the character type follows the environment
  // so that the input method can deliver text.
  std::setlocale(LC_CTYPE, "");
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "mahoroba: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("mahoroba %s\n", MAHOROBA_VERSION);
    return 0;
  }
  // The data checker opens no window: it runs before anything of SDL.
  if (options.check) return RunDataCheck(ChooseProgramDataRoot(options.dataRoot), stdout);
  ResetGameContext();
  EventLog::Get().SetFrame(0);
  Program program(options);
  int code = program.Run(factories);
  // The audio goes before the backend, whose shutdown ends every SDL subsystem.
  program.ReleaseAudio();
  g_program = nullptr;
  // The tables, what was made on the device, the device, the session and the context, the
  // backend last. The backend object itself goes with the program.
  ResetProcessState();
  return code;
}
