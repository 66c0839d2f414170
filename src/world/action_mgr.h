#pragma once
// The action manager of one world object: a small state machine through which scripts turn,
// move, pause or turn an object to the player, and wait for the player to click or touch it.
// While it is idle (state 0) it runs the owner's script each frame, then the owner's Behave;
// while it waits for the player (states 3 and 4) only Behave. Turns, moves, waits and the turn to
// the player (states 1, 2, 5 and 6) end by themselves; a turn or move without a usable step, and
// a turn to a player standing on the owner's spot, end at once. The waits for the player end
// only through the player's click or touch (world/actions.h) or SetNormal.

#include <cstdint>
#include <string>

class IObject;

class ActionMgr {
 public:
  enum State : std::int32_t {
    Normal = 0,
    Rotating = 1,
    Moving = 2,
    WaitingClick = 3,
    WaitingTouch = 4,
    WaitingFrames = 5,
    FacingPlayer = 6,
  };

  explicit ActionMgr(IObject* owner) : owner_(owner) { Reset(); }
  virtual ~ActionMgr() = default;

  // Once per frame from the owner's PostUpdate.
  virtual void Update();
  // State 0, accumulated 0, wait counter 30, axis 1, limit 90, step 3.
  virtual void Reset();
  // Reset, then step and limit; axis 0 for "x", 1 for "y", 2 for anything else.
  virtual void Setup(float step, float limit, const std::string& axis);
  virtual void SetNormal() { state = Normal; }
  virtual void StartRotate() { state = Rotating; }
  virtual void StartMove() { state = Moving; }
  virtual void WaitClick() { state = WaitingClick; }
  virtual void WaitTouch() { state = WaitingTouch; }
  virtual void Wait(std::int32_t frames) {
    waitCounter = frames;
    state = WaitingFrames;
  }
  virtual void FacePlayer() { state = FacingPlayer; }
  virtual bool IsWaitingClick() const { return state == WaitingClick; }
  virtual bool IsWaitingTouch() const { return state == WaitingTouch; }

  IObject* GetOwner() const { return owner_; }

  std::int32_t state = Normal;
  std::int32_t waitCounter = 30;
  float step = 3.0f;
  float accumulated = 0.0f;
  float limit = 90.0f;
  std::int32_t axis = 1;

 private:
  bool HasNoStep() const;

  IObject* owner_;
};
