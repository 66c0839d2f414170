#pragma once
// The game modes: the table of their per-frame updates and draws, and the mode entry operations
// that every subsystem calls to switch. A mode change takes effect as follows: the update that
// changed it finishes its own step, and the draw of the same frame already uses the new mode.

#include <cstdint>

void EnterTitle();
// A new play-through ("始めから"): a fresh session and the new game built in its world; false
// when the build failed (it has reported why).
bool StartNewGame();
void ReturnToPlay();
void StartPlay();
void EnableControl();
void OpenMainMenu();
void OpenInputBox();

// ShowCursor(TRUE) until the display count is 0 or more / ShowCursor(FALSE) until it is below 0.
void ShowSystemCursor();
void HideSystemCursor();
// Moves the system cursor to the centre of the client area (integer halves).
void CentreSystemCursor();

// One row of the mode table. The update returns false to end the program.
struct ModeEntry {
  const char* name;
  bool (*update)();
  void (*draw)();
};
const ModeEntry& GetModeEntry(std::int32_t mode);

// The play field: effect, world objects, status overlays.
void DrawWorld();
// The update of play mode.
void UpdatePlay();
// The camera that cameraMode chooses (0 the player camera, 1 the orbit camera), on its target.
void UpdateCamera();
