/*
 * Keeps the device state in plain arrays indexed by enum value or stage number, so a Get is a
 * lookup of what the matching Set stored. The constructor seeds render states, samplers and the
 * viewport before a caller can read them. Nothing here draws: a derived device reads this state
 * when it handles a draw call. Indexes passed as int are range-checked, while the enums for
 * transforms and render states are used as they come and must stay below Count.
 */
#include "platform/graphics_device.h"

GraphicsDeviceState::GraphicsDeviceState(int width, int height) : width_(width), height_(height) {
  // D3D9's documented initial values for the states the game reads back.
  auto set = [this](RenderState s, std::uint32_t v) { states_[static_cast<std::size_t>(s)] = v; };
  set(RenderState::Lighting, 1);
  set(RenderState::ZEnable, 1);
  set(RenderState::ZWriteEnable, 1);
  set(RenderState::ZFunc, d3d::CmpLessEqual);
  set(RenderState::FillMode, d3d::FillSolid);
  set(RenderState::CullMode, d3d::CullCCW);
  set(RenderState::DitherEnable, 0);
  set(RenderState::Ambient, 0);
  set(RenderState::SpecularEnable, 0);
  set(RenderState::NormalizeNormals, 0);
  set(RenderState::AlphaBlendEnable, 0);
  set(RenderState::SrcBlend, d3d::BlendOne);
  set(RenderState::DestBlend, d3d::BlendZero);
  set(RenderState::AlphaTestEnable, 0);
  // The sampler array starts zeroed, and 0 would mean FilterNone for the min and mag filters and
  // match no address mode, since those begin at 1. Both stages therefore get explicit values.
  for (auto& sampler : samplers_) {
    sampler[static_cast<std::size_t>(SamplerState::MinFilter)] = d3d::FilterPoint;
    sampler[static_cast<std::size_t>(SamplerState::MagFilter)] = d3d::FilterPoint;
    sampler[static_cast<std::size_t>(SamplerState::MipFilter)] = d3d::FilterNone;
    sampler[static_cast<std::size_t>(SamplerState::AddressU)] = d3d::AddressWrap;
    sampler[static_cast<std::size_t>(SamplerState::AddressV)] = d3d::AddressWrap;
  }
  viewport_.width = width;
  viewport_.height = height;
}

void GraphicsDeviceState::SetTransform(TransformType type, const Matrix& m) {
  transforms_[static_cast<std::size_t>(type)] = m;
}

// The reference points into the live array, so a later SetTransform of the same type changes what
// the holder sees. Copy the matrix to keep it.
const Matrix& GraphicsDeviceState::GetTransform(TransformType type) const {
  return transforms_[static_cast<std::size_t>(type)];
}

void GraphicsDeviceState::SetRenderState(RenderState state, std::uint32_t value) {
  states_[static_cast<std::size_t>(state)] = value;
}

std::uint32_t GraphicsDeviceState::GetRenderState(RenderState state) const {
  return states_[static_cast<std::size_t>(state)];
}

void GraphicsDeviceState::SetViewport(const Viewport& viewport) { viewport_ = viewport; }

// An index outside 0..7 is dropped silently here, whereas GetLight uses at() and throws for it.
void GraphicsDeviceState::SetLight(int index, const Light& light) {
  if (index >= 0 && index < kMaxLights) lights_[static_cast<std::size_t>(index)] = light;
}

void GraphicsDeviceState::LightEnable(int index, bool enable) {
  if (index >= 0 && index < kMaxLights) lightEnabled_[static_cast<std::size_t>(index)] = enable;
}

// Only the pointer is kept, so a texture has to be unbound before its owner destroys it.
void GraphicsDeviceState::SetTexture(int stage, ITexture* texture) {
  if (stage >= 0 && stage < kTextureStages) textures_[static_cast<std::size_t>(stage)] = texture;
}

ITexture* GraphicsDeviceState::GetTexture(int stage) const {
  if (stage < 0 || stage >= kTextureStages) return nullptr;
  return textures_[static_cast<std::size_t>(stage)];
}

void GraphicsDeviceState::SetSamplerState(int stage, SamplerState state, std::uint32_t value) {
  if (stage < 0 || stage >= kTextureStages || state >= SamplerState::Count) return;
  samplers_[static_cast<std::size_t>(stage)][static_cast<std::size_t>(state)] = value;
}

// A bad stage or state gives 0, which is also FilterNone and so looks the same as the initial
// MipFilter.
std::uint32_t GraphicsDeviceState::GetSamplerState(int stage, SamplerState state) const {
  if (stage < 0 || stage >= kTextureStages || state >= SamplerState::Count) return 0;
  return samplers_[static_cast<std::size_t>(stage)][static_cast<std::size_t>(state)];
}
