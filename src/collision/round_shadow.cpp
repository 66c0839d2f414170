/*
 * Turns a ground record into a world matrix and draws one shared square with it. ShadowMatrix
 * decides both whether there is a shadow and where it lies; Draw then sets the colour and hands
 * the matrix to the shape, which restores the colour after drawing. The vertices stay zero until
 * Create runs, so it must come before the first visible draw.
 */
#include "collision/round_shadow.h"

#include "render/image_table.h"
#include "render/shader.h"
#include "core/process_state.h"

void PlaneShape_Shader_PDT::Create() {
  vertices_[0] = {-0.5f, 0.0f, 0.5f, 0xFFFFFFFF, 0.0f, 0.0f};
  vertices_[1] = {0.5f, 0.0f, 0.5f, 0xFFFFFFFF, 1.0f, 0.0f};
  vertices_[2] = {-0.5f, 0.0f, -0.5f, 0xFFFFFFFF, 0.0f, 1.0f};
  vertices_[3] = {0.5f, 0.0f, -0.5f, 0xFFFFFFFF, 1.0f, 1.0f};
}

void PlaneShape_Shader_PDT::Draw(const Matrix& world, ITexture* texture) const {
  ShaderMgr& shader = ShaderMgr::Get();
  CEffect* effect = shader.Effect();
  IGraphicsDevice* device = shader.Device();
  if (effect == nullptr || device == nullptr) return;
  SetObjectMatrices(world);
  effect->SetBool(shader.Handle(ShaderParam::Tex), texture != nullptr);
  device->SetTexture(0, texture);
  device->SetSamplerState(0, SamplerState::MinFilter, d3d::FilterLinear);
  device->SetSamplerState(0, SamplerState::MagFilter, d3d::FilterLinear);
  device->SetSamplerState(0, SamplerState::MipFilter, d3d::FilterNone);
  device->SetSamplerState(0, SamplerState::AddressU, d3d::AddressClamp);
  device->SetSamplerState(0, SamplerState::AddressV, d3d::AddressClamp);
  if (effect->BeginPass(1)) {
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, vertices_, VertexFormat::PCT);
    effect->EndPass();
  }
  effect->SetBool(shader.Handle(ShaderParam::Tex), false);
  // CRoundShadow::Draw leaves half alpha in this parameter; without the reset, later draws that
  // set no colour would inherit it.
  effect->SetVector(shader.Handle(ShaderParam::DiffuseColor), {1, 1, 1, 1});
  device->SetTexture(0, nullptr);
}

bool CRoundShadow::Create(IGraphicsDevice*) {
  shape_.Create();
  return true;
}

bool CRoundShadow::ShadowMatrix(const CRoundShadowInfo& record, Matrix& world) {
  if (!(record.fadeHeight > 0.0f)) return false;
  // Fade height 5, distance 2 and radius 0.5 give a side of 3 / 5 * 0.5 * 2 = 0.6. The negated
  // comparisons also turn away NaN.
  const float size = (record.fadeHeight - record.distance) / record.fadeHeight * record.radius * 2.0f;
  if (!(size > 0.0f)) return false;
  const Vector3& n = record.groundNormal;
  Vector3 s = Vec3Cross(n, {1, 0, 0});
  // A normal along X makes the cross product vanish; (1, 0, 0) then gets (0, 0, -1) instead.
  if (Vec3Length(s) < 0.0001f) s = {n.z, 0.0f, -n.x};
  const Vector3 rows[3] = {Vec3Normalize(Vec3Cross(n, s)), Vec3Normalize(n), Vec3Normalize(s)};
  Matrix rotation;
  for (int i = 0; i < 3; ++i) {
    rotation.m[i][0] = rows[i].x;
    rotation.m[i][1] = rows[i].y;
    rotation.m[i][2] = rows[i].z;
    rotation.m[i][3] = 0.0f;
  }
  // Scaling comes first so that it acts along the square's own axes, before the tilt. Row 3 of
  // rotation is not set above, so the position must be written after the product.
  world = MatrixScaling(size, 1.0f, size) * rotation;
  world.m[3][0] = record.groundPosition.x;
  world.m[3][1] = record.groundPosition.y;
  world.m[3][2] = record.groundPosition.z;
  world.m[3][3] = 1.0f;
  return true;
}

void CRoundShadow::Draw(const CRoundShadowInfo& record) const {
  Matrix world;
  if (!ShadowMatrix(record, world)) return;
  ShaderMgr& shader = ShaderMgr::Get();
  CEffect* effect = shader.Effect();
  if (effect == nullptr) return;
  effect->SetVector(shader.Handle(ShaderParam::DiffuseColor), {1, 1, 1, 0.5f});
  shape_.Draw(world, GetTexture("round_shadow"));
}

CRoundShadow& GetRoundShadow() {
  static CRoundShadow shadow;
  return shadow;
}

namespace {
const ProcessStateReset kRoundShadowReset("round shadow", ResetStage::DeviceObjects, [] { GetRoundShadow() = CRoundShadow{}; });
}  // namespace
