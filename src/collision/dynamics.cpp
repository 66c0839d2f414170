#include "collision/dynamics.h"

void CDynamics::Clamp() {
  // A limit of 0.001 or less (a model of no radius) allows no speed; scaling by a negative
  // length would reverse the velocity instead.
  const float limit = speedLimit_ - 0.001f;
  if (!(limit > 0.0f)) {
    velocity_ = {0, 0, 0};
    return;
  }
  if (Vec3Length(velocity_) > limit) velocity_ = Vec3Normalize(velocity_) * limit;
}

void CDynamics::Step() {
  velocity_.y -= gravity_;
  velocity_.x += -0.3f * velocity_.x;
  velocity_.z += -0.3f * velocity_.z;
  Clamp();
}

void CDynamics::SetVelocityY(float y) {
  velocity_.y = y;
  Clamp();
}

void CDynamics::AddVelocity(float x, float y, float z) {
  velocity_ = velocity_ + Vector3{x, y, z};
  Clamp();
}

void CDynamics::AddVelocityY(float dy) {
  velocity_.y += dy;
  Clamp();
}

void CDynamics::SetVelocity(float x, float y, float z) {
  velocity_ = {x, y, z};
  Clamp();
}

void CDynamics::RespondToContact(const Vector3& n) {
  const float d = Vec3Dot(n, velocity_);
  if (!(d < 0.0f)) return;
  const Vector3 tangential = velocity_ - n * d;
  const Vector3 v = tangential * 0.5f + n * (0.3f * -d);
  SetVelocity(v.x, v.y, v.z);
}
