#pragma once
// Character AI: each NPC's MyAI keeps running its current behaviour of the AI table or, when its
// time is up, picks a new one among those whose distance and viewing-angle conditions hold, by
// weighted chance on the game's random generator. Characters without AI ids stand or wander.
// The NPC's character record and its AI records are looked up once, never per frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/math.h"
#include "data/ai_table.h"

class NPC;
class Player;

// One candidate of a weighted choice.
class CProbability {
 public:
  std::string id;
  std::int32_t weight = 0;
};

// A weighted choice among ids, drawn with the game's Rand.
class CProbabilityMgr {
 public:
  virtual ~CProbabilityMgr() = default;
  virtual void Clear() { candidates_.clear(); }
  virtual void Add(const std::string& id, std::int32_t weight) { candidates_.push_back({id, weight}); }
  // "" without candidates or when the weights sum (in 64 bits) to 0 or less, without a draw.
  // Otherwise r := Rand() % sum, and the first candidate whose running sum exceeds r.
  virtual std::string Pick() const;

  const std::vector<CProbability>& Candidates() const { return candidates_; }

 private:
  std::vector<CProbability> candidates_;
};

// Wandering for characters without behaviours: a random choice of standing, turning or walking
// for 30 to 60 frames at a time.
class RandomMove {
 public:
  enum State : std::int32_t { Choose = 0, Stand = 1, Turn = 2, Walk = 3 };

  explicit RandomMove(NPC& owner) : owner_(owner) {}
  virtual ~RandomMove() = default;
  RandomMove(const RandomMove&) = delete;
  RandomMove& operator=(const RandomMove&) = delete;

  // Choose: k := Rand() % 5 picks walk (0, speed 0.03), turn (1, +3 degrees when a further Rand
  // is odd, else -3) or stand, and frames left := 30 + Rand() % 31; nothing else that frame.
  // The other states act (stand: "idle"; turn: Yaw, "idle"; walk: velocity along the front,
  // "walk"), then count down, back to choose once frames left drops below 0.
  virtual void Update();

  std::int32_t GetState() const { return state_; }
  std::int32_t FramesLeft() const { return framesLeft_; }
  std::int32_t TurnStep() const { return turnStep_; }
  float WalkSpeed() const { return walkSpeed_; }

 private:
  NPC& owner_;
  std::int32_t state_ = Choose;
  std::int32_t framesLeft_ = 0;
  std::int32_t turnStep_ = 3;
  float walkSpeed_ = 0.0f;
};

class MyAI {
 public:
  explicit MyAI(NPC& owner);
  virtual ~MyAI();
  MyAI(const MyAI&) = delete;
  MyAI& operator=(const MyAI&) = delete;

  // One step, while control is on (the NPC's Behave calls it). The first step only takes the
  // world's player as the target and looks up the NPC's records. Then, with AI ids: frames left
  // counts down, Decide once it is below 1, else Act. Without AI ids: RandomMove when the
  // character wanders, else "idle".
  virtual void Update();
  // Evaluate every AI id in order, Pick, and Start the pick; with no pick the character wanders
  // or stands and frames left stays below 1, so that it chooses again next frame.
  virtual void Decide();
  // Adds id with its probability to list when its record applies to the target's distance and
  // the whole degrees between the character's front and the target.
  virtual void Evaluate(const std::string& id, CProbabilityMgr& list);
  // The record's motion, its duration as frames left, id as the current behaviour; false (and no
  // change) when no record has that id.
  virtual bool Start(const std::string& id);
  // One frame of the current behaviour: turn towards the target's direction plus the player-to
  // angle, move along the own heading plus the move angle. False without a current record.
  virtual bool Act();
  // Yaw by speed towards wanted (normalised here) by the sign of the cross product's y, with a
  // dead zone of 0.1 so that the turning stops near the heading.
  virtual void TurnToward(float speed, const Vector3& front, const Vector3& wanted);

  // The behaviour running ("" before the first) and the frames it has left, for the state dump.
  const std::string& CurrentId() const { return currentId_; }
  std::int32_t FramesLeft() const { return framesLeft_; }
  const Player* Target() const { return target_; }
  const RandomMove& GetRandomMove() const { return randomMove_; }

 protected:
  // The NPC's behaviours as read at the first update. Copies, so that a reload of a table while
  // the NPC lives leaves nothing dangling.
  struct Behaviour {
    std::string id;
    std::optional<CAIDB> record;  // none: an id the AI table lacks, never applicable
  };

  void LookUpRecords();
  const CAIDB* FindRecord(const std::string& id) const;
  // RandomMove when the character wanders, else "idle".
  void StandOrWander();

  NPC& owner_;
  Player* target_ = nullptr;
  RandomMove randomMove_;
  std::string currentId_;
  std::int32_t framesLeft_ = 0;

  bool lookedUp_ = false;
  std::vector<Behaviour> behaviours_;
  bool wanders_ = false;
  std::optional<CAIDB> current_;
};
