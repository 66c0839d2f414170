#pragma once
// What the world needs of the game shell around it: the device it draws with, the key hold
// counters and the pointer, the screen size, whether control is on, the cursor image to show, the
// motion context its characters' motions use, the money rewards pay into, the event board, the
// two screens a character can open (the main menu, game over) and the sound effects it plays.
// game/ implements it over the game context; tests give a small fake. The world never reaches the
// shell any other way.

#include <cstdint>

#include "platform/services.h"

#include <string>

class CMoney;
class IScriptHost;
class IGraphicsDevice;
class IMotionContext;

class IWorldShell {
 public:
  virtual ~IWorldShell() = default;
  // Null while there is no device (objects then draw nothing and their view depth stays 0).
  virtual IGraphicsDevice* GetDevice() const = 0;
  // The hold counter of a virtual key: frames held (1 = pressed this frame), -1 released this
  // frame, 0 up.
  virtual std::int32_t KeyHold(int key) const = 0;
  virtual std::int32_t ScreenWidth() const = 0;
  virtual std::int32_t ScreenHeight() const = 0;
  // The pointer in client pixels, and moving it there (the camera's re-centring).
  virtual platform::Point GetPointer() const = 0;
  virtual void SetPointer(platform::Point p) = 0;
  virtual bool IsControlEnabled() const = 0;
  // 0 search, 1 found, 2 select, -1 none.
  virtual void SetCursorKind(std::int32_t kind) = 0;
  virtual IMotionContext& GetMotionContext() = 0;
  // The player's right click: control off, the select cursor, the main menu.
  virtual void OpenMainMenu() = 0;
  // The player's death motion has finished: control off, the select cursor, the game-over screen.
  virtual void StartGameOver() = 0;
  // The play-through's money, which rewards pay into.
  virtual CMoney& GetMoney() = 0;
  // A notice for the scripts on the event board ("if_dead_npc" and the unique id of a defeated
  // character); an empty parameter posts nothing.
  virtual void PostEvent(const std::string& kind, const std::string& param) = 0;
  // What the world's scripts act through; null where nothing plays (scripts then load but do
  // not run).
  virtual IScriptHost* GetScriptHost() { return nullptr; }
  // A sound effect of the sound table (the player's "cancel" as the main menu opens).
  virtual void PlaySound(const std::string& soundId) = 0;
};

// A shell for worlds that nothing plays: loading and checking scenes, fuzzing, benchmarks. No
// keys are down, the pointer stays at the centre, control is off, motions have no weapons and
// play no sounds; the device is whatever is set (none by default).
class CHeadlessShell : public IWorldShell {
 public:
  IGraphicsDevice* GetDevice() const override { return device; }
  std::int32_t KeyHold(int) const override { return 0; }
  std::int32_t ScreenWidth() const override { return 640; }
  std::int32_t ScreenHeight() const override { return 480; }
  platform::Point GetPointer() const override { return {320, 240}; }
  void SetPointer(platform::Point) override {}
  bool IsControlEnabled() const override { return false; }
  void SetCursorKind(std::int32_t) override {}
  IMotionContext& GetMotionContext() override;
  void OpenMainMenu() override {}
  void StartGameOver() override {}
  CMoney& GetMoney() override;
  void PostEvent(const std::string&, const std::string&) override {}
  void PlaySound(const std::string&) override {}

  IGraphicsDevice* device = nullptr;
};
