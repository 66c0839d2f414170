#pragma once
// The construction record of a world object: what the scene loader and the game start fill
// before they call the object factory. Init sets the defaults, which are also what a scene record
// starts from after its "begin".

#include <cstdint>
#include <string>

#include "core/math.h"

class ObjectInitInfo {
 public:
  ObjectInitInfo() { Init(); }
  virtual ~ObjectInitInfo() = default;
  ObjectInitInfo(const ObjectInitInfo&) = default;
  ObjectInitInfo& operator=(const ObjectInitInfo&) = default;

  virtual void Init();

  bool entireScene = false;
  std::string uniqueId;
  std::string modelId;
  std::string personalId;
  std::string scriptFileName;
  std::string aiType = "stopper";  // stored; no object reads it
  Quaternion angle{0, 0, 0, 1};
  Vector3 position{0, 0, 0};
  Vector3 scale{1, 1, 1};
  std::int32_t angleY = 0;  // whole degrees; only the player's constructor uses it
  bool enable = true;
  bool display = true;
  Vector4 lightColor{1, 1, 1, 1};
  float attnDist = 10.0f;
  float lightPower = 1.0f;
  bool lightEnabled = true;
};
