#include "world/action_mgr.h"

#include <cmath>
#include <limits>

#include "script/script_mgr.h"
#include "world/motion_object.h"
#include "world/world_list.h"

namespace {

constexpr float kFaceTurnDegrees = 6.0f;
constexpr float kFacedCosine = 0.95f;

}  // namespace

void ActionMgr::Reset() {
  state = Normal;
  accumulated = 0.0f;
  waitCounter = 30;
  axis = 1;
  limit = 90.0f;
  step = 3.0f;
}

void ActionMgr::Setup(float stepValue, float limitValue, const std::string& axisName) {
  Reset();
  step = stepValue;
  limit = limitValue;
  axis = axisName == "x" ? 0 : axisName == "y" ? 1 : 2;
}

bool ActionMgr::HasNoStep() const {
  // A step of 0 would never reach the limit and a NaN or infinite one would break the posture:
  // such an action is over before it starts, and the script goes on.
  return step == 0.0f || !std::isfinite(step);
}

void ActionMgr::Update() {
  IObject& owner = *owner_;
  switch (state) {
    case Normal:
      if (owner.HasScript()) owner.GetScriptMgr()->Update();
      owner.Behave();
      break;
    case WaitingClick:
    case WaitingTouch:
      owner.Behave();
      break;
    case Rotating:
      if (HasNoStep()) {
        SetNormal();
        break;
      }
      if (axis == 0) {
        owner.Pitch(step);
      } else if (axis == 1) {
        owner.Yaw(step);
      } else {
        owner.Roll(step);
      }
      accumulated += std::fabs(step);
      if (accumulated >= limit) SetNormal();
      break;
    case Moving:
      if (HasNoStep()) {
        SetNormal();
        break;
      }
      if (axis == 0) {
        owner.MoveRight(step);
      } else if (axis == 1) {
        owner.MoveUp(step);
      } else {
        owner.MoveForward(step);
      }
      accumulated += std::fabs(step);
      if (accumulated >= limit) SetNormal();
      break;
    case WaitingFrames:
      // Saturating: a wait of the lowest count ends as every negative one does, instead of
      // wrapping to a wait of 2^31 frames.
      if (waitCounter > std::numeric_limits<std::int32_t>::min()) --waitCounter;
      if (waitCounter < 0) SetNormal();
      break;
    case FacingPlayer: {
      const Vector3 target = owner.GetWorld().RequirePlayer().GetPosition();
      const Vector3 p = owner.GetPosition();
      const Vector3 toTarget{target.x - p.x, 0.0f, target.z - p.z};
      // Standing on the player's spot (an object faces itself when it is the player) there is no
      // direction to face, and no turn would ever reach one.
      if (Vec3Length(toTarget) == 0.0f) {
        SetNormal();
        break;
      }
      const Vector3 d = Vec3Normalize(toTarget);
      const Vector3 f = owner.GetFront();
      owner.Yaw(f.z * d.x - d.z * f.x > 0.0f ? -kFaceTurnDegrees : kFaceTurnDegrees);
      if (Vec3Dot(f, d) > kFacedCosine) SetNormal();
      break;
    }
    default:
      break;
  }
}
