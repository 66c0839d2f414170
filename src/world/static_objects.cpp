/*
 * Draws the objects that stand still. Each Draw sets its own fields in the caller's render info,
 * then calls one shared helper that adds the world matrix and draws, or does nothing when the
 * device, model or table record is missing. The info is the caller's, so what is written stays in
 * it afterwards.
 */
#include "world/static_objects.h"

#include "model/collada.h"
#include "model/model_db.h"
#include "world/object_init_info.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// The model at the object's world matrix with what the caller put into the render info.
void DrawWithModel(const IObject& object, CRenderInfo& info) {
  IGraphicsDevice* device = object.GetWorld().Shell().GetDevice();
  const ModelDB* record = object.GetModelRecord();
  if (device == nullptr || object.GetModel() == nullptr || record == nullptr) return;
  info.world = object.GetWorldMatrix();
  DrawModel(*device, *object.GetModel(), &record->textures, info);
}

}  // namespace

void NullObject::Draw(CRenderInfo& info) {
  info.pass = 0;
  DrawWithModel(*this, info);
}

void StaticObject::Draw(CRenderInfo& info) {
  if (record_ != nullptr) info.pass = record_->shadingPass;
  DrawWithModel(*this, info);
}

LightObject::LightObject(CWorld& world, const ObjectInitInfo& info)
    : IObject(world, info),
      attnDist_(info.attnDist),
      lightPower_(info.lightPower),
      lightColor_(info.lightColor),
      lightEnabled_(info.lightEnabled) {}

std::int32_t LightObject::Update() {
  collider_->Update();
  return alive_;
}

void LightObject::Draw(CRenderInfo& info) {
  if (record_ == nullptr) return;
  info.emissionMaterialName = record_->emissionMaterialName;
  info.emissionOverride = lightEnabled_;
  // Power scales all four components, unclamped: (1, 0.8, 0.6, 1) at 0.5 gives (0.5, 0.4, 0.3,
  // 0.5).
  info.emissionColor = {lightColor_.x * lightPower_, lightColor_.y * lightPower_, lightColor_.z * lightPower_,
                        lightColor_.w * lightPower_};
  info.pass = record_->shadingPass;
  DrawWithModel(*this, info);
}

Vector3 LightObject::GetLightPosition() const {
  // The point is in model space, so the light follows the object's scale and rotation too. Without
  // a record it falls on the object's position.
  const Vector3 source = record_ != nullptr ? record_->lightSource : Vector3{};
  return Vec3TransformCoord(source, GetWorldMatrix());
}
