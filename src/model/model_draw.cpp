/*
 * Creates the device textures of a model's materials and draws the materials one by one through
 * the shared effect. Textures and materials are linked by index alone: slot i belongs to material
 * i, so DrawModel must get the textures uploaded from that same model. Upload comes before
 * drawing, but a model without uploaded textures still draws untextured.
 */
#include "model/model_draw.h"

#include "core/path.h"
#include "data/report.h"
#include "model/collada.h"
#include "render/shader.h"
#include "render/texture.h"

namespace {

void DrawMaterial(IGraphicsDevice& device, const CMaterial& material, ITexture* texture, const CRenderInfo& info) {
  ShaderMgr& shader = ShaderMgr::Get();
  CEffect* effect = shader.Effect();
  if (effect == nullptr) return;
  // The override needs both the flag and an exact name match, and it applies to every material of
  // that name.
  const bool overridden = info.emissionOverride && info.emissionMaterialName == material.Name();
  effect->SetVector(shader.Handle(ShaderParam::DiffuseColor), material.Diffuse());
  effect->SetFloat(shader.Handle(ShaderParam::SpecularPower), material.Shininess());
  // Only the red part of the specular colour is used, as a single number.
  effect->SetFloat(shader.Handle(ShaderParam::SpecularRange), material.Specular().x);
  effect->SetVector(shader.Handle(ShaderParam::EmissionColor), overridden ? info.emissionColor : material.Emission());
  // The flag tells the shader whether there is a texture. A null one is bound too, so the previous
  // material's texture does not stay on the stage.
  effect->SetBool(shader.Handle(ShaderParam::Tex), texture != nullptr);
  device.SetTexture(0, texture);
  device.SetSamplerState(0, SamplerState::MinFilter, d3d::FilterLinear);
  device.SetSamplerState(0, SamplerState::MagFilter, d3d::FilterLinear);
  device.SetSamplerState(0, SamplerState::MipFilter, d3d::FilterLinear);
  device.SetSamplerState(0, SamplerState::AddressU, d3d::AddressWrap);
  device.SetSamplerState(0, SamplerState::AddressV, d3d::AddressWrap);
  if (!effect->BeginPass(info.pass)) return;
  // An empty material skips the draw but still reaches EndPass, which must close the pass begun
  // above.
  if (material.PrimitiveCount() > 0) {
    device.DrawPrimitiveUP(PrimitiveType::TriangleList, static_cast<int>(material.PrimitiveCount()),
                           material.Vertices().data(), VertexFormat::PNT);
  }
  effect->EndPass();
}

}  // namespace

std::unique_ptr<ITexture> CDeviceTextureLoader::LoadModelTexture(const std::string& fullPath, std::string& error) {
  Image image;
  if (!DecodeTextureFile(fullPath, 0, image, error)) return nullptr;
  return device_.CreateTexture(image, true, error);
}

void CModelTextures::Upload(const Collada& model, const std::string& modelPath, IModelTextureLoader& loader) {
  // Resizing alone would keep old textures in the surviving slots; clearing first makes each slot
  // start null.
  textures_.clear();
  textures_.resize(model.Materials().size());
  for (std::size_t i = 0; i < textures_.size(); ++i) {
    const std::string& name = model.Materials()[i]->TextureFile();
    if (name.empty()) continue;
    const std::string file = DirectoryOf(modelPath) + name;
    std::string error;
    textures_[i] = loader.LoadModelTexture(file, error);
    // The slot stays null and the loop goes on, so one bad file does not cost the other materials
    // their textures.
    if (textures_[i] == nullptr) ReportFileOpenError(GamePathForReport(file), "CMaterial::LoadTexture");
  }
}

ITexture* CModelTextures::Get(std::size_t material) const {
  // Before any upload there are no slots, so every index gives null.
  return material < textures_.size() ? textures_[material].get() : nullptr;
}

void DrawModel(IGraphicsDevice& device, const Collada& model, const CModelTextures* textures, const CRenderInfo& info) {
  // Set once, because all materials of the model share the world matrix.
  SetObjectMatrices(info.world);
  const auto& materials = model.Materials();
  for (std::size_t i = 0; i < materials.size(); ++i) {
    DrawMaterial(device, *materials[i], textures != nullptr ? textures->Get(i) : nullptr, info);
  }
  // Unbinds the last material's texture so that it does not carry over into whatever is drawn
  // next.
  device.SetTexture(0, nullptr);
}
