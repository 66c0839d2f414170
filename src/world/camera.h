#pragma once
// The two cameras. The player camera sits behind and above its target (the player) at the third-
// or first-person distance (E switches on a fresh press); the pointer's offset from the window
// centre turns the target and tilts the eye, and the pointer goes back to the centre every
// update; a wall between the look-at point and the eye pulls the eye in. The orbit camera circles
// its target a degree per update (the game-over screen). Both set the device's view transform.

#include <cstdint>

#include "core/math.h"

class CWorld;
class IObject;

// r (cos phi cos theta, sin phi, cos phi sin theta), angles in degrees.
Vector3 SphericalOffset(float radius, float thetaDegrees, float phiDegrees);

class CPlayerCameraEx {
 public:
  virtual ~CPlayerCameraEx() = default;
  // Once per play frame while control is on; nothing without a target.
  virtual void Update(CWorld& world, IObject* target);

  bool firstPerson = false;
  float radius = 2.0f;
  float theta = 0.0f;
  float phi = 30.0f;
  Vector3 eye{0, 0, 0};
  Vector3 lookAt{0, 0, 0};
};

class CPolarCoordinatesCamera {
 public:
  virtual ~CPolarCoordinatesCamera() = default;
  // The game-over screen's start: radius 5, angle 0, phi 45.
  virtual void Start();
  virtual void Update(CWorld& world, IObject* target);

  float radius = 5.0f;
  std::int32_t angle = 0;
  std::int32_t phi = 45;
  Vector3 eye{0, 0, 0};
  Vector3 lookAt{0, 0, 0};
};
