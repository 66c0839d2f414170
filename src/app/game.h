#pragma once
// Game: initialisation once after the window exists, then one update and one draw per frame,
// dispatched by the game mode.

#include <cstdint>

// What the program around the frame loop sees of every frame (automation: replayed or recorded
// input, screenshots).
class IFrameObserver {
 public:
  virtual ~IFrameObserver() = default;
  // After pacing, before PollKeys.
  virtual void BeforePoll(long long frame) = 0;
  // The finished picture, before Present.
  virtual void BeforePresent(long long frame) = 0;
};

class Game {
 public:
  // Creates the device and loads every table in order; false ends start-up (exit code -1).
  static bool Init();
  // Paces the frame (paced false: frames run back to back, --fast), polls the keys and runs the
  // mode's update; false ends the program. The observer may be null.
  static bool Update(IFrameObserver* observer = nullptr, bool paced = true);
  // Clears, draws the mode's screen and the every-mode overlays, presents; false ends the program.
  static bool Draw(IFrameObserver* observer = nullptr);
};

class CModelViewer;
// While set, every frame updates and draws the model viewer instead of the game modes.
void SetModelViewer(CModelViewer* viewer);

// The random generator's seed for Game::Init: the calendar time unless automation fixed it.
void SetRandomSeedOverride(bool fixed, std::uint32_t seed);

// Per-virtual-key hold counters from the input's current key state (once per frame).
void PollKeys();
