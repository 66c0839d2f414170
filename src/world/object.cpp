/*
 * Builds a scene object and ties its parts together: a shared model from the model table, a
 * posture, a collider and an optional script. SetModel refreshes what is derived from the model id
 * in one go. Timed actions are passed on to the action manager, which PostUpdate steps. Posture
 * and collider changes both end in BoundsChanged, which marks the object's entry in the world
 * index as stale.
 */
#include "world/object.h"

#include <cstdio>

#include "collision/collision_mesh.h"
#include "core/geometry.h"
#include "model/collada.h"
#include "model/model_db.h"
#include "platform/graphics_device.h"
#include "script/script_mgr.h"
#include "script/variable.h"
#include "world/action_mgr.h"
#include "world/object_init_info.h"
#include "world/world_list.h"
#include "world/world_shell.h"

IObject::IObject(CWorld& world, const ObjectInitInfo& info) : world_(world) {
  // Must come first: radius and length below are read from the record it finds.
  SetModel(info.modelId);
  alive_ = 1;
  enable_ = info.enable;
  display_ = info.display;
  radius_ = record_ != nullptr ? record_->radius : 1.0f;
  length_ = record_ != nullptr ? record_->length : 1.0f;
  scriptFileName_ = info.scriptFileName;
  posture_.Set(info.position, info.angle, info.scale);
  actionMgr_ = std::make_unique<ActionMgr>(this);
  if (!scriptFileName_.empty()) {
    // Held locally until it loads, so script_ is either null or a loaded script, which is what
    // HasScript reports.
    auto script = std::make_unique<ScriptMgr>(world.Shell().GetScriptHost());
    // A file that does not load has reported itself; the object goes on without a script.
    if (script->Load(scriptFileName_)) {
      script->SetOwner(this);
      script_ = std::move(script);
    }
  }
  variables_ = std::make_unique<CVariable>();
  uniqueId_ = info.uniqueId;
}

IObject::~IObject() {
  // However the object goes, its entry goes with it.
  if (indexSlot_ != kNoIndexSlot) world_.Index().Remove(*this);
}

void IObject::MarkIndexStale() { world_.Index().MarkStale(indexSlot_); }

void IObject::WriteText(std::FILE* file) const {
  if (file == nullptr) return;
  if (!modelId_.empty()) std::fprintf(file, "model_id=%s\n", modelId_.c_str());
  if (!scriptFileName_.empty()) std::fprintf(file, "script_file_name=%s\n", scriptFileName_.c_str());
  posture_.WriteText(file);
}

std::int32_t IObject::PostUpdate() {
  actionMgr_->Update();
  if (const IGraphicsDevice* device = world_.Shell().GetDevice()) {
    // Taken after the action step, so it includes that step's movement; without a device the last
    // depth stays.
    viewDepth_ = Vec3TransformCoord(GetPosition(), device->GetTransform(TransformType::View)).z;
  }
  return alive_;
}

void IObject::DrawCollider() { collider_->DrawShape(); }

// GetWorldMatrix is virtual, so a character's default model angle is part of this rotation.
Matrix IObject::GetRotationMatrix() const { return RemoveScale(GetWorldMatrix()); }

Matrix IObject::GetInverseWorldMatrix() const {
  Matrix inverse;
  MatrixInverse(GetWorldMatrix(), &inverse);
  return inverse;
}

Vector3 IObject::GetModelSize() const { return model_ != nullptr ? model_->GetSize() : Vector3{1, 1, 1}; }

Vector3 IObject::GetModelCenter() const { return model_ != nullptr ? model_->GetCenter() : Vector3{0, 0, 0}; }

void IObject::SetModel(const std::string& modelId) {
  modelId_ = modelId;
  const ModelDBCntr& table = ModelDBCntr::Get();
  record_ = table.Find(modelId);
  modelIndex_ = record_ != nullptr ? table.IndexOf(modelId) : -1;
  model_ = record_ != nullptr ? record_->model.get() : nullptr;
  collisionMesh_ = model_ != nullptr ? dynamic_cast<const CollisionMesh*>(model_->GetCollisionMesh()) : nullptr;
  // Without a model the old bounds stay; on a new object that is the box from -0.5 to 0.5.
  if (model_ != nullptr) {
    boundsMin_ = model_->GetMin();
    boundsMax_ = model_->GetMax();
  }
  // The old collider is freed before its successor is built, and this waits until the model fields
  // are set because the new collider is given this object as its owner.
  collider_.reset();
  collider_ = CreateCollider(this, record_ != nullptr ? record_->collisionShape : std::string(), CModelColliderRecords{});
  BoundsChanged();
}

void IObject::SetEmissionColor(const Vector4& colour, const std::string& materialName) {
  // The model is shared, so the colour is not confined to this object.
  if (model_ != nullptr) model_->SetEmissionColor(materialName, colour);
}

void IObject::NormalizeScale() {
  // A character returns to height / model height, such as 1.8 / 0.9 = 2; an object whose factor
  // was not set returns to 1.
  posture_.RemoveScale();
  SetScale(scaleFactor_);
}

void IObject::Wait(std::int32_t frames) { actionMgr_->Wait(frames); }

void IObject::WaitClick() { actionMgr_->WaitClick(); }

void IObject::WaitTouch() { actionMgr_->WaitTouch(); }

void IObject::StartRotate(float speed, float max, const std::string& axis) {
  actionMgr_->Setup(speed, max, axis);
  actionMgr_->StartRotate();
}

void IObject::StartMove(float speed, float max, const std::string& axis) {
  actionMgr_->Setup(speed, max, axis);
  actionMgr_->StartMove();
}

void IObject::FacePlayer() { actionMgr_->FacePlayer(); }

// ---- CObjectPosture ----

void CObjectPosture::Changed() { owner_.BoundsChanged(); }
