#pragma once
// What the world needs of the game shell around it: the device it draws with, the key hold
// counters and the pointer, the screen size, whether control is on, the cursor image to show, and
// the motion context its characters' motions use. game/ implements it over the game context;
// tests give a small fake. The world never reaches the shell any other way.

#include <cstdint>

#include "platform/services.h"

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

  IGraphicsDevice* device = nullptr;
};
