#include "world/actions.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "collision/probe.h"
#include "core/keys.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/sjis.h"
#include "model/model_db.h"
#include "world/action_mgr.h"
#include "world/motion_object.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// A contact normal steeper than this (its y above it) is ground to stand on; below it a wall.
constexpr float kGroundNormalY = 0.1f;
// The ground ray starts just above the feet, so that a character standing exactly on a floor
// still finds it, and runs far enough down to find any ground.
constexpr float kShadowRayLift = 0.001f;
constexpr float kShadowRayLength = 9999.0f;
// Knock-back along the attacker's front, with a little lift.
constexpr float kKnockBack = 0.3f;
constexpr float kKnockBackLift = 0.1f;

// The name an object goes by in the log: its unique id, or its model id when it has none (many
// characters of a scene are never named, and an empty field would shift the line's columns).
std::string LogName(const IObject& object) {
  const std::string& name = object.GetUniqueId().empty() ? object.GetModelId() : object.GetUniqueId();
  return SjisToUtf8(name);
}

void Log(const char* kind, const std::string& details) {
  EventLog& log = EventLog::Get();
  if (log.IsOpen()) log.Write(kind, details);
}

IObject* AsObject(IColliderOwner* owner) { return dynamic_cast<IObject*>(owner); }

MotionObject* AsCharacter(IColliderOwner* owner) {
  IObject* object = AsObject(owner);
  return object != nullptr && object->IsMotionObject() ? static_cast<MotionObject*>(object) : nullptr;
}

// The body result: the body centre goes where the colliders pushed the probe, the velocity
// answers each contact, and the player releases the touch waits of what it ran into.
void ApplyBody(MotionObject& object, CShapeInfo& probe, const Vector3& offset) {
  object.SetOnGround(false);
  if (!probe.hit) return;
  const Vector3 centre = probe.position - offset;
  object.SetPosition(centre.x, centre.y, centre.z);
  for (const Vector3& n : probe.contactNormals) {
    object.GetDynamics().RespondToContact(n);
    if (n.y > kGroundNormalY) object.SetOnGround(true);
  }
  if (&object != object.GetWorld().GetPlayer()) return;
  for (IColliderOwner* owner : probe.hitObjects) {
    IObject* touched = AsObject(owner);
    if (touched == nullptr || !touched->GetActionMgr().IsWaitingTouch()) continue;
    touched->GetActionMgr().SetNormal();
    Log("touch", LogName(*touched));
  }
}

}  // namespace

void CFreeFall::Execute(MotionObject& object) {
  CDynamics& dynamics = object.GetDynamics();
  dynamics.Step();
  const Vector3 v = dynamics.GetVelocity();
  object.Move(v.x, v.y, v.z);
}

void CCollisionChara::Execute(MotionObject& object) {
  const ModelDB* record = object.GetModelRecord();
  if (record == nullptr) return;
  const bool sphere = record->collisionShape == "sphere";
  if (!sphere && record->collisionShape != "capsule") return;
  const Matrix rotation = object.GetRotationMatrix();
  const Vector3 offset = Vec3TransformNormal(record->pos, rotation);
  CShapeInfo probe;
  probe.position = Vec3TransformCoord(record->pos, rotation);
  probe.radius = object.GetRadius();
  probe.source = &object;
  if (sphere) {
    object.GetWorld().CollectSphereHits(probe);
  } else {
    probe.axis = Vec3TransformCoord(record->pos2, rotation) - probe.position;
    object.GetWorld().CollectCapsuleHits(probe);
  }
  ApplyBody(object, probe, offset);
}

void CollisionForRoundShadow::Execute(MotionObject& object) {
  const Vector3 p = object.GetPosition();
  CShapeInfo probe;
  probe.position = {p.x, p.y + kShadowRayLift, p.z};
  probe.axis = {0.0f, -kShadowRayLength, 0.0f};
  probe.source = &object;
  if (!object.GetWorld().AnySegmentHit(probe)) return;
  CRoundShadowInfo& shadow = object.GetRoundShadowInfo();
  const Vector3 ground = probe.position + probe.axis;
  shadow.groundPosition = {ground.x, ground.y + kShadowRayLift, ground.z};
  shadow.groundNormal = probe.hitNormal;
  shadow.distance = Vec3Length(probe.axis);
}

void GrabObject::Execute(Player& player) {
  CWorld& world = player.GetWorld();
  IWorldShell& shell = world.Shell();
  shell.SetCursorKind(0);
  const platform::Point pointer = shell.GetPointer();
  IObject* object = world.PickObject(pointer.x, pointer.y);
  if (object == nullptr) return;
  if (!(Vec3Length(object->GetPosition() - player.GetPosition()) < GetConfig().searchRayLength)) return;
  ActionMgr& actions = object->GetActionMgr();
  if (!actions.IsWaitingClick()) return;
  shell.SetCursorKind(1);
  if (shell.KeyHold(vk::LButton) != 1) return;
  actions.SetNormal();
  Log("click", LogName(*object));
}

void CAttack::Execute(MotionObject& attacker, const Vector3& position, float radius) {
  CShapeInfo probe;
  probe.position = Vec3TransformCoord(position, attacker.GetRotationMatrix());
  probe.radius = radius;
  probe.source = &attacker;
  attacker.GetWorld().CollectSphereHits(probe);
  if (probe.hit) CDamage().Execute(probe);
}

void CDamage::Execute(CShapeInfo& probe) {
  MotionObject* attacker = AsCharacter(probe.source);
  if (attacker == nullptr) return;
  const Vector3 f = attacker->GetFront();
  const bool byPlayer = attacker == attacker->GetWorld().GetPlayer();
  for (IColliderOwner* owner : probe.hitObjects) {
    MotionObject* target = AsCharacter(owner);
    if (target == nullptr) continue;
    CStatusMgr& status = target->GetStatus();
    if (status.GetHp() <= 0) continue;
    // Equipment bonuses can put either value near the int32 limits.
    const std::int32_t damage = std::max<std::int32_t>(
        0, ClampToInt32(std::int64_t{attacker->GetStatus().GetAttack()} - std::int64_t{status.GetDefence()}));
    status.AddHp(-std::int64_t{damage});
    if (status.GetHp() < 1 && byPlayer) target->SetKilledByPlayer(true);
    target->GetDynamics().AddVelocity(kKnockBack * f.x, kKnockBack * f.y + kKnockBackLift, kKnockBack * f.z);
    target->GetMotionController().Damage();
    Log("damage", LogName(*attacker) + " " + LogName(*target) + " " + std::to_string(damage) + " " +
                      std::to_string(status.GetHp()));
  }
}
