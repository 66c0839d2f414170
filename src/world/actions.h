#pragma once
// The per-frame actions of the characters: falling, the body collision against the world (which
// sets on-ground and releases touch waits), the round shadow's ground ray, the player's pointer
// interaction (search and click waits), and attacks with their damage. Each is made on the stack
// for one use and carried out by Execute.

#include "core/math.h"

class CShapeInfo;
class IObject;
class MotionObject;
class Player;

// One dynamics step, then the object moves by the velocity.
class CFreeFall {
 public:
  virtual ~CFreeFall() = default;
  virtual void Execute(MotionObject& object);
};

// The body sphere or capsule of the object's collision shape against every object that allows
// character collision: pushed out, velocity answered per contact normal, on ground from normals
// with y above 0.1; for the world's player, touch waits of the objects hit are released.
class CCollisionChara {
 public:
  virtual ~CCollisionChara() = default;
  virtual void Execute(MotionObject& object);
};

// The ray from just above the feet straight down: the round shadow's ground point, normal (of the
// face with the nearest cut) and distance; kept as it was when nothing is hit.
class CollisionForRoundShadow {
 public:
  virtual ~CollisionForRoundShadow() = default;
  virtual void Execute(MotionObject& object);
};

// The search cursor and the click waits: the object under the pointer, strictly within
// search_ray_length of the player, waiting for a click, shows the found cursor and is released
// by a fresh left click ("click UNIQUE_ID" in the log).
class GrabObject {
 public:
  virtual ~GrabObject() = default;
  virtual void Execute(Player& player);
};

// The attack sphere (position in the attacker's model space, radius) against the world; hits are
// damaged.
class CAttack {
 public:
  virtual ~CAttack() = default;
  virtual void Execute(MotionObject& attacker, const Vector3& position, float radius);
};

// Damage of the probe's hits from its source: attack minus defence (64-bit, at least 0) off the
// hit points, killed-by-player when the player brought them below 1, knock-back along the
// attacker's front and the damage motion, even at 0 damage ("damage ATTACKER TARGET AMOUNT HP").
class CDamage {
 public:
  virtual ~CDamage() = default;
  virtual void Execute(CShapeInfo& probe);
};
