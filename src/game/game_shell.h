#pragma once
// The world's view of the game shell (world/world_shell.h) over the game context: the device,
// the key hold counters, the screen size, the pointer through the platform's input, the control
// switch and the cursor image, the session's money and event board, the main menu and game over,
// the sound table, and the game's script host (game/script_host.h) for the world's scripts.
// One process-wide instance; the session's world is made with it.

#include "game/motion_context.h"
#include "world/world_shell.h"

class CGameShell : public IWorldShell {
 public:
  IGraphicsDevice* GetDevice() const override;
  std::int32_t KeyHold(int key) const override;
  std::int32_t ScreenWidth() const override;
  std::int32_t ScreenHeight() const override;
  platform::Point GetPointer() const override;
  void SetPointer(platform::Point p) override;
  bool IsControlEnabled() const override;
  void SetCursorKind(std::int32_t kind) override;
  IMotionContext& GetMotionContext() override { return motions_; }
  void OpenMainMenu() override;
  void StartGameOver() override;
  CMoney& GetMoney() override;
  void PostEvent(const std::string& kind, const std::string& param) override;
  void PlaySound(const std::string& soundId) override;
  IScriptHost* GetScriptHost() override;

 private:
  CGameMotionContext motions_;
};

CGameShell& GetGameShell();
