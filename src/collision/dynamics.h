#pragma once
// The velocity of an animated object: gravity each frame, horizontal damping, and a speed limit
// that every change of the velocity ends with (no velocity is ever longer than limit - 0.001).

#include "core/math.h"

class CDynamics {
 public:
  // gravity is subtracted from the vertical velocity every Step; speedLimit is the object's
  // radius from its model record.
  CDynamics(float gravity, float speedLimit) : gravity_(gravity), speedLimit_(speedLimit) {}
  virtual ~CDynamics() = default;

  // y -= gravity; x and z lose 30 %; the speed clamp.
  virtual void Step();
  virtual Vector3 GetVelocity() const { return velocity_; }
  virtual float GetVelocityY() const { return velocity_.y; }
  virtual void SetVelocityY(float y);
  virtual void AddVelocity(float x, float y, float z);
  virtual void AddVelocityY(float dy);
  virtual void SetVelocity(float x, float y, float z);

  // Moving into a surface of normal n (n . velocity < 0): the tangential part is halved and
  // 30 % of the incoming normal speed bounces back. Nothing when moving away or along it.
  void RespondToContact(const Vector3& n);

  float Gravity() const { return gravity_; }
  float SpeedLimit() const { return speedLimit_; }

 private:
  void Clamp();

  Vector3 velocity_;
  float gravity_;
  float speedLimit_;
};
