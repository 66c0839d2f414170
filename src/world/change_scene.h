#pragma once
// The scene-change request: a script posts it, the play mode carries it out after the world
// update and the camera of the same frame (the last request of a frame wins). Process-wide.

#include <cstdint>
#include <string>

#include "core/math.h"

class ChangeScene {
 public:
  virtual ~ChangeScene() = default;
  void Reset();
  void Request(const std::string& sceneName, const Vector3& position, std::int32_t angle);

  bool requested = false;
  std::string sceneName;
  Vector3 position{0, 0, 0};
  std::int32_t angle = 0;
};

ChangeScene& GetChangeScene();
