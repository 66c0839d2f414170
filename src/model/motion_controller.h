#pragma once
// The motion controller of an animated object: a fractional frame counter on the model's
// timeline, the current record of the model's frame table, and the last attack and sound frames
// fired. Asked for a motion by name, it picks the record for the motion and the weapon types the
// owner holds (falling back to bare hands, then to the table's first record), advances once per
// game frame by speed x the configuration's motion speed coefficient, fires the motion's frames,
// and loops or holds at the end. A change of motion jumps to the new range's start.

#include <cstdint>
#include <string>

#include "core/math.h"

class CFrame;
class CFrameMgr;

// What the controller needs of the object that owns it (the world objects implement it).
class IMotionOwner {
 public:
  virtual ~IMotionOwner() = default;
  virtual const std::string& GetModelId() const = 0;
  // The item names in the equipment's right and left hand ("" or "nothing" for an empty hand).
  virtual std::string GetRightHandName() const = 0;
  virtual std::string GetLeftHandName() const = 0;
  // An attack frame was reached: an attack check with the sphere of the collision-shape record
  // shapeId (the owner resolves it, so that motions need nothing of collision).
  virtual void Attack(const std::string& shapeId) = 0;
};

// What motions need of the game around them, shared by every controller: the program's wiring
// gives one to each controller it makes (game/motion_context.h), tests give fakes.
class IMotionContext {
 public:
  virtual ~IMotionContext() = default;
  // The weapon type of an item name ("" when it is no item or has none).
  virtual std::string WeaponTypeOf(const std::string& itemName) const = 0;
  // A sound frame was reached: the sound of the sound table with that id.
  virtual void PlaySound(const std::string& soundId) = 0;
};

class MotionController {
 public:
  // The owner's model's frame table from the model table. Without an owner, or when the model
  // has no frame table, the process ends (the latter after its box).
  MotionController(IMotionOwner* owner, IMotionContext& context);
  // With a frame table given directly (the model viewer, tests).
  MotionController(IMotionOwner* owner, const CFrameMgr* frames, IMotionContext& context);
  virtual ~MotionController() = default;

  virtual bool Update();
  virtual bool IsEnd() const;
  bool IsAttack() const { return IsMotion("attack"); }
  bool IsDamage() const { return IsMotion("damage"); }
  bool IsDead() const { return IsMotion("dead"); }
  float GetFrame() const { return frame_; }
  void Idle() { ChangeMotion("idle"); }
  void Walk() { ChangeMotion("walk"); }
  void WalkSideways() { ChangeMotion("walk_sideways"); }
  void Run() { ChangeMotion("run"); }
  void Attack() { ChangeMotion("attack"); }
  void Jump() { ChangeMotion("jump"); }
  void FreeFall() { ChangeMotion("freefall"); }
  void Damage() { ChangeMotion("damage"); }
  void Dead() { ChangeMotion("dead"); }
  // Plays record index; the running record keeps playing. An empty table ends the process.
  virtual void SetMotion(std::int32_t index);
  virtual void ChangeMotion(const std::string& motionId);
  virtual void Rewind();
  virtual void HoldAtEnd();
  virtual void Advance();
  bool IsMotion(const std::string& motionId) const;
  bool IsBeforeStart() const;
  bool IsLoop() const;

  const CFrame* GetCurrentMotion() const { return motion_; }
  IMotionOwner* GetOwner() const { return owner_; }
  IMotionContext& GetContext() const { return context_; }
  const CFrameMgr* GetFrameMgr() const { return frames_; }

  std::int32_t lastAttackFrame = 0;
  std::int32_t lastSoundFrame = 0;

 private:
  void Start();

  float frame_ = 0.0f;
  IMotionOwner* owner_;
  IMotionContext& context_;
  const CFrame* motion_ = nullptr;
  const CFrameMgr* frames_ = nullptr;
};
