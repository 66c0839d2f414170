/*
 * Makes the graphics device, publishes it as plain pointers and puts it into a known drawing
 * state. The storage here is the owner, while the game context, the platform services and the text
 * state hold borrowed pointers. Release therefore clears those pointers before the device is
 * destroyed. The default states find the device through the game context, so creation must fill
 * that pointer before setting them.
 */
#include "app/device.h"

#include "render/font.h"

#include <cmath>
#include <cstdio>

#include "game/game_context.h"
#include "data/config.h"
#include "app/debug_text.h"
#include "core/process_state.h"

std::unique_ptr<IGraphicsDevice>& DeviceStorage() {
  static std::unique_ptr<IGraphicsDevice> device;
  return device;
}

void ReleaseDevice() {
  GameContext& ctx = GetGameContext();
  ctx.device = nullptr;
  GetTextDrawState().device = nullptr;
  platform::Get().device = nullptr;
  DeviceStorage().reset();
}

bool CreateDevice(int width, int height) {
  platform::Services& services = platform::Get();
  std::string error;
  std::unique_ptr<IGraphicsDevice> device = services.backend->CreateDevice(width, height, error);
  if (!device) {
    // The backend's reason goes to stderr only when it gave one; the box is shown either way.
    if (!error.empty()) std::fprintf(stderr, "graphics device: %s\n", error.c_str());
    services.messageBox->Show(platform::BoxStyle::Error,
                              "デバイスの取得に失敗\nD3DDEVTYPE_REF\nD3DCREATE_SOFTWARE_VERTEXPROCESSING",
                              "ERROR");
    return false;
  }
  // This assignment destroys a device left from an earlier call, so the borrowed pointers must be
  // replaced right after it.
  DeviceStorage() = std::move(device);
  GetGameContext().device = DeviceStorage().get();
  services.device = DeviceStorage().get();
  SetDefaultStates(width, height);
  return true;
}

void SetDefaultStates(int width, int height) {
  IGraphicsDevice* device = GetGameContext().device;
  if (device == nullptr) return;
  device->SetRenderState(RenderState::Lighting, 1);
  device->SetRenderState(RenderState::ZEnable, 1);
  device->SetRenderState(RenderState::FillMode, d3d::FillSolid);
  device->SetRenderState(RenderState::DitherEnable, 1);
  device->SetRenderState(RenderState::Ambient, 0x00080808);
  device->SetRenderState(RenderState::SpecularEnable, 1);
  device->SetRenderState(RenderState::NormalizeNormals, 1);
  // The blend is source * alpha + target * (1 - alpha): alpha 0x80 mixes the two about equally,
  // 0xFF replaces the target.
  device->SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
  device->SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);

  Light light;
  light.type = Light::Directional;
  light.diffuse = light.specular = light.ambient = {1, 1, 1, 1};
  // Shines down, to the right and away from the default camera; once normalised, each component
  // has a size of about 0.577.
  light.direction = Vec3Normalize({1, -1, 1});
  device->SetLight(0, light);
  device->LightEnable(0, true);

  Material material;
  material.diffuse = {0.6f, 0.6f, 0.6f, 1};
  material.ambient = {0.3f, 0.3f, 0.3f, 1};
  material.specular = {0, 0, 0, 0};
  material.emissive = {1, 1, 1, 1};
  material.power = 0;
  device->SetMaterial(material);

  // The angle below is a quarter of pi, 45 degrees from top to bottom. The sizes become float
  // before they are divided, because 640 / 480 in integers would give 1 instead of 1.33; height
  // must not be 0.
  device->SetTransform(TransformType::View, MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0}));
  device->SetTransform(TransformType::Projection,
                       MatrixPerspectiveFovLH(0.7853982f, static_cast<float>(width) / static_cast<float>(height),
                                              0.1f, 1000.0f));
}

void DrawDebugOverlay() {
  GameContext& ctx = GetGameContext();
  IGraphicsDevice* device = ctx.device;
  if (device == nullptr) return;
  // Text drawing takes over the view and projection; the frame must end with the camera's.
  TextDrawState& text = GetTextDrawState();
  text.savedView = device->GetTransform(TransformType::View);
  text.savedProjection = device->GetTransform(TransformType::Projection);
  DrawDebugOverlayText();
  device->SetTransform(TransformType::View, text.savedView);
  device->SetTransform(TransformType::Projection, text.savedProjection);
}

namespace {
const ProcessStateReset kDeviceReset("device", ResetStage::Device, [] { ReleaseDevice(); });
}  // namespace
