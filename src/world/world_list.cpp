/*
 * Owns the objects of a scene, steps and draws them, and offers probes to them in list order.
 * AddObject enters each object in the list and the index together, so that both searches in Offer
 * visit objects in the same order. Removal goes through Destroy, which first makes the other
 * objects' scripts, the common script, the player and the camera target let go of the object. The
 * picking and collision calls each hand Offer a filter and a question, and the probe itself
 * carries changes from one object to the next.
 */
#include "world/world_list.h"

#include <algorithm>
#include <cmath>

#include "data/config.h"
#include "data/event_log.h"
#include "data/process_exit.h"
#include "data/sjis.h"
#include "model/model_db.h"
#include "platform/graphics_device.h"
#include "render/device_geometry.h"
#include "render/shader.h"
#include "script/script_mgr.h"
#include "world/motion_object.h"
#include "world/world_shell.h"

namespace {

constexpr float kPickRayLength = 9999.0f;

void LogObject(const char* kind, const IObject& object) {
  EventLog& log = EventLog::Get();
  if (!log.IsOpen()) return;
  log.Write(kind, SjisToUtf8(object.GetUniqueId()) + " " + SjisToUtf8(object.GetModelId()));
}

bool IsTransparent(const IObject& object) {
  const ModelDB* record = object.GetModelRecord();
  return record != nullptr && record->transparent;
}

// Farthest first as a strict weak order for every float: NaN depths count as farther than any
// number (and equal to each other), so that sorting never meets an inconsistent comparison.
bool DrawsBefore(const IObject* a, const IObject* b) {
  const float da = a->GetViewDepth();
  const float db = b->GetViewDepth();
  const bool nanA = std::isnan(da);
  const bool nanB = std::isnan(db);
  if (nanA || nanB) return nanA && !nanB;
  return da > db;
}

bool AllowsCharaCollision(const IObject& object) {
  const ModelDB* record = object.GetModelRecord();
  return record == nullptr || record->charaCollision;
}

bool AllowsCameraCollision(const IObject& object) {
  const ModelDB* record = object.GetModelRecord();
  return record == nullptr || record->cameraCollision;
}

}  // namespace

CWorld::CWorld(IWorldShell& shell) : shell_(shell) {}

// The objects go first, while the common script is still there to be told to forget each of them.
CWorld::~CWorld() {
  ClearObjects();
  commonScript_.reset();
}

void CWorld::AddObject(std::unique_ptr<IObject> object) {
  if (object == nullptr) return;
  index_.Insert(*object);
  objects_.push_back(std::move(object));
}

template <class Accepts, class Ask>
void CWorld::Offer(ProbeKind kind, CShapeInfo& probe, Accepts accepts, Ask ask) {
  if (search_ == WorldSearch::Indexed) {
    index_.Walk(kind, probe, accepts, ask);
    return;
  }
  for (const std::unique_ptr<IObject>& object : objects_) {
    if (accepts(*object)) ask(*object);
  }
}

// Runs while the object is still alive. Null slots are skipped because the clearing loops leave
// them behind as they go.
void CWorld::AnnounceDestruction(const IObject& object) {
  for (const std::unique_ptr<IObject>& other : objects_) {
    if (other == nullptr || other.get() == &object) continue;
    if (ScriptMgr* script = other->GetScriptMgr()) script->ForgetObject(&object);
  }
  if (commonScript_ != nullptr) commonScript_->ForgetObject(&object);
  if (cameraTarget_ == &object) cameraTarget_ = nullptr;
  if (player_ == &object) player_ = nullptr;
}

// Leaves a null in the slot; the caller must take it out of the list before other code walks it.
void CWorld::Destroy(std::unique_ptr<IObject>& slot) {
  AnnounceDestruction(*slot);
  slot.reset();
}

void CWorld::ClearObjects() {
  for (std::unique_ptr<IObject>& slot : objects_) Destroy(slot);
  objects_.clear();
  player_ = nullptr;
  cameraTarget_ = nullptr;
}

void CWorld::ClearObjectsExceptPlayer() {
  for (std::unique_ptr<IObject>& slot : objects_) {
    if (slot.get() != player_) Destroy(slot);
  }
  std::erase(objects_, nullptr);
}

void CWorld::UpdateObjects() {
  // Indices, not iterators: an object's update may add objects to the list.
  for (std::size_t i = 0; i < objects_.size();) {
    // The reference survives growth of the list during Update, since the list holds pointers and
    // the object itself does not move.
    IObject& object = *objects_[i];
    if (object.Update() != 0) {
      ++i;
      continue;
    }
    if (&object == player_) {
      // Many parts hold the player; it leaves only with the whole world.
      object.Revive();
      LogObject("kill-refused", object);
      ++i;
      continue;
    }
    LogObject("kill", object);
    Destroy(objects_[i]);
    // The next object slides into place i, so i is not advanced.
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Objects that scripts add during this walk get their first step next frame.
  const std::size_t count = objects_.size();
  for (std::size_t i = 0; i < count && i < objects_.size(); ++i) objects_[i]->PostUpdate();
  UpdateLights();
}

void CWorld::UpdateLights() {
  CShaderRelay relay;
  for (const std::unique_ptr<IObject>& object : objects_) relay.AddLight(object->AsLightSource());
  relay.Apply();
}

void CWorld::DrawObjects() {
  IGraphicsDevice* device = shell_.GetDevice();
  if (device == nullptr) return;
  opaque_.clear();
  transparent_.clear();
  for (const std::unique_ptr<IObject>& object : objects_) {
    (IsTransparent(*object) ? transparent_ : opaque_).push_back(object.get());
  }
  // Stable, so objects of equal depth keep their list order and do not swap from frame to frame.
  std::stable_sort(transparent_.begin(), transparent_.end(), DrawsBefore);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::ZEnable, 1);
  // Opaque objects come first, so that blended ones mix with what is already drawn behind them.
  for (const std::vector<IObject*>* group : {&opaque_, &transparent_}) {
    for (IObject* object : *group) {
      if (!object->IsEnabled() || !object->IsDisplayed()) continue;
      CRenderInfo info;
      object->Draw(info);
    }
  }
  for (const std::unique_ptr<IObject>& object : objects_) object->DrawShadow();
  if (GetConfig().collisionShape) {
    for (const std::unique_ptr<IObject>& object : objects_) object->DrawCollider();
  }
  // Emptied so that no pointer here outlives its object between frames; the vectors keep their
  // storage.
  opaque_.clear();
  transparent_.clear();
}

void CWorld::DrawStatus() {
  for (const std::unique_ptr<IObject>& object : objects_) object->DrawStatus();
}

// Uniqueness is not checked: of two equal ids the one earlier in the list is found.
IObject* CWorld::FindObjectByUniqueId(const std::string& uniqueId) const {
  for (const std::unique_ptr<IObject>& object : objects_) {
    if (object->GetUniqueId() == uniqueId) return object.get();
  }
  return nullptr;
}

IObject* CWorld::PickObject(std::int32_t x, std::int32_t y, Vector3* hitPosition) {
  const IGraphicsDevice* device = shell_.GetDevice();
  if (device == nullptr) return nullptr;
  // Depth 0 is the near plane and 1 the far plane; only the direction between the two points is
  // used, at a fixed length.
  const Vector3 nearPoint = ScreenToWorld(*device, {static_cast<float>(x), static_cast<float>(y), 0.0f});
  const Vector3 farPoint = ScreenToWorld(*device, {static_cast<float>(x), static_cast<float>(y), 1.0f});
  CShapeInfo probe;
  probe.position = nearPoint;
  probe.axis = Vec3Normalize(farPoint - nearPoint) * kPickRayLength;
  IObject* hit = nullptr;
  // Each hit shortens the probe, so a later object wins only when strictly nearer.
  Offer(
      ProbeKind::Segment, probe, [](const IObject& object) { return !object.IsPlayer(); },
      [&](IObject& object) {
        if (object.SegmentProbe(probe)) hit = &object;
      });
  // A hit has shortened the axis, so its end is the point struck. With no hit this is the far end
  // of the ray, and with no device nothing is written.
  if (hitPosition != nullptr) *hitPosition = probe.position + probe.axis;
  return hit;
}

// Appends to hitObjects without clearing it. A collider may push the sphere out, and the next
// object then meets it at its new place.
void CWorld::CollectSphereHits(CShapeInfo& probe) {
  Offer(ProbeKind::Sphere, probe, AllowsCharaCollision, [&](IObject& object) {
    if (object.SphereProbe(probe)) probe.hitObjects.push_back(&object);
  });
}

void CWorld::CollectCapsuleHits(CShapeInfo& probe) {
  Offer(ProbeKind::Capsule, probe, AllowsCharaCollision, [&](IObject& object) {
    if (object.CapsuleProbe(probe)) probe.hitObjects.push_back(&object);
  });
}

// Goes on after the first hit, because each hit cuts the probe and the caller is left with one
// that ends at the nearest.
bool CWorld::AnySegmentHit(CShapeInfo& probe) {
  bool any = false;
  Offer(
      ProbeKind::Segment, probe, [](const IObject&) { return true; },
      [&](IObject& object) {
        if (object.SegmentProbe(probe)) any = true;
      });
  return any;
}

bool CWorld::AnyCameraHit(CShapeInfo& probe) {
  bool any = false;
  Offer(ProbeKind::Segment, probe, AllowsCameraCollision, [&](IObject& object) {
    if (object.SegmentProbe(probe)) any = true;
  });
  return any;
}

// Callers get a reference and need not test it: with no player the process ends with code 1.
Player& CWorld::RequirePlayer() const {
  if (player_ == nullptr) ExitProcess(1);
  return *player_;
}

void CWorld::SetCommonScript(std::unique_ptr<ScriptMgr> script) { commonScript_ = std::move(script); }
