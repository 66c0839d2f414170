#include "world/motion_object.h"

#include "collision/collision_shape_table.h"
#include "data/config.h"
#include "model/collada.h"
#include "model/frame.h"
#include "model/model_db.h"
#include "model/skeleton.h"
#include "world/actions.h"
#include "world/object_init_info.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kShadowFadeHeight = 3.0f;

// The motion table of a character whose model has none (a model without a skeleton) or an empty
// one: a single idle record, so that the controller has a motion to stand in instead of ending
// the process; such a model has no bones to pose, so the frame it counts changes nothing.
const CFrameMgr& StandStillFrames() {
  static const CFrameMgr frames = [] {
    CFrameMgr table;
    table.AddFrame(CFrame{});
    return table;
  }();
  return frames;
}

}  // namespace

MotionObject::MotionObject(CWorld& world, const ObjectInitInfo& info) : IObject(world, info) {
  personalId_ = info.personalId;
  radius_ = 1.0f;
  height_ = 1.0f;
  if (model_ != nullptr && record_ != nullptr) {
    radius_ = record_->radius;
    height_ = record_->height;
    const float modelHeight = model_->GetSize().y;
    // A model without vertices (or with a flat or broken box) cannot be measured: it keeps its size.
    scaleFactor_ = modelHeight > 0.0f ? height_ / modelHeight : 1.0f;
    posture_.SetScale(scaleFactor_);
  }
  status_ = CStatusMgr(this, personalId_);
  equip_ = std::make_unique<CEquipMgr>();
  const CFrameMgr* frames = record_ != nullptr ? record_->frameMgr.get() : nullptr;
  if (frames == nullptr || frames->Count() == 0) frames = &StandStillFrames();
  motion_ = std::make_unique<MotionController>(this, frames, world.Shell().GetMotionContext());
  dynamics_ = std::make_unique<CDynamics>(GetConfig().gravity, radius_);
  shadow_ = CRoundShadowInfo(GetPosition());
  shadow_.groundNormal = {0, 1, 0};
  shadow_.distance = 0.0f;
  shadow_.radius = radius_;
  shadow_.fadeHeight = kShadowFadeHeight;
}

MotionObject::~MotionObject() = default;

void MotionObject::Draw(CRenderInfo& info) {
  IGraphicsDevice* device = world_.Shell().GetDevice();
  if (model_ == nullptr || record_ == nullptr || device == nullptr) return;
  model_->UpdateSkin(motion_->GetFrame());
  info.world = GetWorldMatrix();
  DrawModel(*device, *model_, &record_->textures, info);
  equip_->DrawWeapons(*device, *this);
}

void MotionObject::DrawShadow() { GetRoundShadow().Draw(shadow_); }

void MotionObject::DrawStatus() {
  IGraphicsDevice* device = world_.Shell().GetDevice();
  if (device != nullptr && GetConfig().simplicityStatus) status_.DrawLabel(*device);
}

Matrix MotionObject::GetWorldMatrix() const {
  const float degrees = record_ != nullptr ? static_cast<float>(record_->defaultAngleY) : 0.0f;
  return MatrixRotationY(-degrees * kDegreesToRadians) * posture_.GetWorldMatrix();
}

void MotionObject::SetEquip(std::unique_ptr<CEquipMgr> equip) {
  equip_ = equip != nullptr ? std::move(equip) : std::make_unique<CEquipMgr>();
  equip_->SetLogged(logsEquipment_);
}

bool MotionObject::FindBoneMatrix(const std::string& boneName, Matrix& out) const {
  if (model_ == nullptr || model_->GetBoneMgr() == nullptr) return false;
  const CBone* bone = model_->GetBoneMgr()->FindBone(boneName);
  if (bone == nullptr) return false;
  out = bone->GetWorldMatrix();
  return true;
}

std::string MotionObject::GetRightHandName() const { return equip_->GetRightHandName(); }

std::string MotionObject::GetLeftHandName() const { return equip_->GetLeftHandName(); }

void MotionObject::Attack(const std::string& shapeId) {
  // An id the table lacks gives its neutral sphere: the attacker's origin, radius 1.
  const CollisionShapeDBMgr& shapes = CollisionShapeDBMgr::Get();
  CAttack().Execute(*this, shapes.GetPos(shapeId), shapes.GetRadius(shapeId));
}

void MotionObject::StepCharacter() {
  CFreeFall().Execute(*this);
  CCollisionChara().Execute(*this);
  CollisionForRoundShadow().Execute(*this);
  collider_->Update();
  motion_->Update();
}
