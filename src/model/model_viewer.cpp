/*
 * Shows one model of the model table, posed at a timeline frame and turning about its own centre
 * line, and reports what is on show. Until Setup succeeds, Update and Draw return at once and
 * Report gives an empty record. The table keeps ownership of the model and its textures, which are
 * only pointed to here. Each frame, Update picks the timeline frame and skins the model to it, and
 * Draw then renders that pose.
 */
#include "model/model_viewer.h"

#include <algorithm>
#include <cmath>

#include "model/collada.h"
#include "model/frame.h"
#include "model/model_db.h"
#include "model/model_draw.h"
#include "render/shader.h"

bool CModelViewer::Setup(const std::string& modelId, const std::string& motion, bool hasPose, float poseFrame,
                         std::string& error) {
  const ModelDB* record = ModelDBCntr::Get().Find(modelId);
  if (record == nullptr || record->model == nullptr) {
    error = "no model " + modelId + " in the model table";
    return false;
  }
  // No member is assigned before this point, so a failed lookup leaves the viewer with the model
  // it had.
  modelId_ = modelId;
  model_ = record->model.get();
  textures_ = &record->textures;
  pass_ = record->shadingPass;
  owner_.id = modelId;
  hasPose_ = hasPose;
  poseFrame_ = poseFrame;
  controller_.reset();
  // A held pose needs no controller. The count is checked because MotionController falls back to
  // record 0 and ends the process when it gets no record.
  if (record->frameMgr != nullptr && record->frameMgr->Count() > 0 && !hasPose) {
    controller_ = std::make_unique<MotionController>(&owner_, record->frameMgr.get(), motionContext_);
    if (!motion.empty()) controller_->ChangeMotion(motion);
  }
  // Skinning here gives Draw and Report a posed model even before the first Update.
  shownFrame_ = hasPose ? poseFrame : (controller_ != nullptr ? controller_->GetFrame() : 0.0f);
  model_->UpdateSkin(shownFrame_);
  return true;
}

void CModelViewer::Update(long long frameNumber) {
  if (model_ == nullptr) return;
  frameNumber_ = frameNumber;
  if (controller_ != nullptr) {
    controller_->Update();
    shownFrame_ = controller_->GetFrame();
  } else {
    shownFrame_ = hasPose_ ? poseFrame_ : 0.0f;
  }
  model_->UpdateSkin(shownFrame_);
}

void CModelViewer::Draw(IGraphicsDevice& device) {
  if (model_ == nullptr) return;
  const Vector3 centre = model_->GetCenter();
  const Vector3 size = model_->GetSize();
  // The floor keeps the eye away from the centre for a model of no size, which would leave the
  // view without a direction. A size of (3, 4, 0) gives radius 2.5 and a distance of about 7.5.
  const float radius = std::max(0.01f, 0.5f * Vec3Length(size));
  // The default projection's vertical field of view is 45 degrees: this distance fits the
  // bounding sphere with a margin.
  const float distance = radius / std::sin(0.3927f) * 1.15f;
  const Vector3 eye{centre.x, centre.y + radius * 0.35f, centre.z - distance};
  device.SetTransform(TransformType::View, MatrixLookAtLH(eye, centre, {0, 1, 0}));
  ShaderMgr::Get().SetEyePosition(eye);

  SetAmbientLightEnable(true);
  SetDiffusedLightEnable(true);
  CShaderRelay().Apply();

  CRenderInfo info;
  // 180 frames of 2 degrees make one full turn, so the remainder keeps the float small without a
  // jump: frames 45 and 225 both give 90 degrees.
  const float angle = static_cast<float>(frameNumber_ % 180) * kTurnDegrees * 3.14159265f / 180.0f;
  // Turn about the box's vertical centre line, so the model stays in view.
  info.world = MatrixTranslation(-centre.x, 0, -centre.z) * MatrixRotationY(angle) * MatrixTranslation(centre.x, 0, centre.z);
  info.pass = pass_;
  BeginWorldPass();
  DrawModel(device, *model_, textures_, info);
  EndShaderPass();
}

ModelViewReport CModelViewer::Report() const {
  ModelViewReport r;
  if (model_ == nullptr) return r;
  r.modelId = modelId_;
  for (const auto& m : model_->Materials()) {
    r.materials.push_back({m->Name(), m->Id(), m->TextureFile(), m->Diffuse(), m->GetIndexCount()});
  }
  r.positions = model_->Vertices().size();
  r.normals = model_->Normals().size();
  r.uvs = model_->UVs().size();
  r.min = model_->GetMin();
  r.max = model_->GetMax();
  if (const CBoneMgr* s = model_->GetBoneMgr()) {
    for (std::size_t i = 0; i < s->GetBoneCount(); ++i) {
      const CBone* b = s->GetBone(i);
      const Matrix& world = b->GetWorldMatrix();
      r.bones.push_back({b->GetName(), b->GetParent() != nullptr ? b->GetParent()->GetName() : std::string(),
                         b->GetPoseMgr().KeyCount(), Vector3{world.m[3][0], world.m[3][1], world.m[3][2]}});
    }
  }
  if (controller_ != nullptr && controller_->GetCurrentMotion() != nullptr) r.motion = controller_->GetCurrentMotion()->motionId;
  r.frame = shownFrame_;
  // These positions come from the last UpdateSkin, which was given the frame reported above.
  r.skinned.reserve(model_->Vertices().size());
  for (const CVertex& v : model_->Vertices()) r.skinned.push_back(v.GetPosition());
  return r;
}
