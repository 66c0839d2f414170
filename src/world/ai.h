#pragma once
// Character AI: each NPC's MyAI keeps running its current behaviour of the AI table or, when its
// time is up, picks a new one among those whose distance and viewing-angle conditions hold, by
// weighted chance on the game's random generator. Characters without AI ids stand or wander.
// The NPC's character record and its AI records are looked up once, never per frame.

#include <cstdint>
#include <memory>
#include <string>

class NPC;

class MyAI {
 public:
  explicit MyAI(NPC& owner);
  virtual ~MyAI();
  MyAI(const MyAI&) = delete;
  MyAI& operator=(const MyAI&) = delete;

  // One step, while control is on (the NPC's Behave calls it).
  virtual void Update();

  // The behaviour running ("" before the first) and the frames it has left, for the state dump.
  const std::string& CurrentId() const { return currentId_; }
  std::int32_t FramesLeft() const { return framesLeft_; }

 protected:
  NPC& owner_;
  std::string currentId_;
  std::int32_t framesLeft_ = 0;
};
