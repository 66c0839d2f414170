#pragma once
// Game: initialisation once after the window exists, then one update and one draw per frame,
// dispatched by the game mode.

#include <cstdint>
#include <functional>

class Game {
 public:
  // Creates the device and loads every table in order; false ends start-up (exit code -1).
  static bool Init();
  // Paces the frame, polls the keys and runs the mode's update; false ends the program.
  static bool Update();
  // Clears, draws the mode's screen and the every-mode overlays, presents; false ends the program.
  static bool Draw();
};

class CModelViewer;
// While set, every frame updates and draws the model viewer instead of the game modes.
void SetModelViewer(CModelViewer* viewer);

// The random generator's seed for Game::Init: the calendar time unless automation fixed it.
void SetRandomSeedOverride(bool fixed, std::uint32_t seed);

// Points where automation plugs into the frame (all optional).
struct FrameHooks {
  std::function<void(long long frame)> beforePoll;     // after pacing, before PollKeys
  std::function<void(long long frame)> beforePresent;  // the finished picture, before Present
  bool noPacing = false;                               // --fast: frames run back to back
};
FrameHooks& GetFrameHooks();

// Per-virtual-key hold counters from the input's current key state (once per frame).
void PollKeys();
