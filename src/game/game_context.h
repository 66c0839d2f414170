#pragma once
// The game context: the game modes' numbers and the one record that the modes, the screens and
// the game loop share (mode, key hold counters, device and screen size, frame-rate and
// transition fields, control and cursor state, the play-timer fields, the frame count).

#include <cstdint>
#include <string>

#include "platform/services.h"
#include "core/math.h"

enum GameMode : std::int32_t {
  ModeTitle = 0,
  ModeEnding = 1,
  ModeGameOver = 2,
  ModeLoadMenu = 3,
  ModeSavePoint = 4,
  ModePlay = 5,
  ModeMainMenu = 6,
  ModeChoice = 7,
  ModeMessageWait = 8,
  ModeShop = 9,
  ModeInputBox = 10,
  ModeTransitionIn = 11,
  ModeTransitionOut = 12,
  ModeWaitFrames = 13,
  ModeCount = 14,
};

// The one process-wide record of the shell; every subsystem reads and writes its fields directly.
struct GameContext {
  std::int32_t mode = ModeTitle;
  std::int32_t keyHold[vk::Count] = {};
  std::int32_t active = 0;
  std::int32_t lastKeyDown = 0;

  IGraphicsDevice* device = nullptr;

  std::int32_t screenWidth = 640;
  std::int32_t screenHeight = 480;
  std::int32_t targetFps = 30;

  std::int32_t framesThisSecond = 0;
  std::int32_t measuredFps = 0;
  std::uint32_t lastFrameTime = 0;
  std::uint32_t secondStart = 0;
  bool pacingStarted = false;
  bool measuringStarted = false;

  std::int32_t transitionAlpha = 0;
  std::int32_t transitionStep = 20;
  std::int32_t waitFrames = 0;
  bool controlEnabled = false;
  bool sceneScriptsActive = false;
  std::int32_t cursorKind = -1;
  std::int32_t cameraMode = 0;
  bool moneyVisible = false;
  std::string dataRoot;

  std::uint32_t playTimerStart = 0;
  std::int32_t playTimeBase = 0;
  // --frame-clock: the play timer and the frame-rate measurement read a clock that advances one
  // frame period (1000 / targetFps ms) per frame instead of the wall clock.
  bool frameClock = false;

  // Frames run so far (the first Game::Update is frame 1). Automation numbers everything by it.
  long long frame = 0;
  // Set when the program must end after the current pass (window closed, ESC).
  bool quitRequested = false;
};

GameContext& GetGameContext();
// Back to the zero state of process start (tests).
void ResetGameContext();
