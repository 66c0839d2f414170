#include "world/object_init_info.h"

// Field by field: assigning a fresh record would run this again through its constructor.
void ObjectInitInfo::Init() {
  entireScene = false;
  uniqueId.clear();
  modelId.clear();
  personalId.clear();
  scriptFileName.clear();
  aiType = "stopper";
  angle = Quaternion{0, 0, 0, 1};
  position = Vector3{0, 0, 0};
  scale = Vector3{1, 1, 1};
  angleY = 0;
  enable = true;
  display = true;
  lightColor = Vector4{1, 1, 1, 1};
  attnDist = 10.0f;
  lightPower = 1.0f;
  lightEnabled = true;
}
