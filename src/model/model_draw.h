#pragma once
// The device side of a model: the textures of its materials and its drawing through the shader's
// effect. Loading (model/collada.h) needs no device; the model table uploads a model's textures
// here once it has one, and whoever draws a model hands its textures and the device to DrawModel.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "platform/graphics_device.h"

class CMaterial;
class Collada;

// The per-draw record a caller hands to DrawModel.
class CRenderInfo {
 public:
  virtual ~CRenderInfo() = default;
  Matrix world;
  std::int32_t pass = 0;
  std::string emissionMaterialName;
  bool emissionOverride = false;
  Vector4 emissionColor;
};

// How a model's texture files become device textures; given to the model table's load.
class IModelTextureLoader {
 public:
  virtual ~IModelTextureLoader() = default;
  // The texture of the file at the full game path; null (with a reason) when it cannot be read
  // or made.
  virtual std::unique_ptr<ITexture> LoadModelTexture(const std::string& fullPath, std::string& error) = 0;
};

// Decodes through the backend with no colour key (model textures have none)
// and uploads with mipmaps.
class CDeviceTextureLoader : public IModelTextureLoader {
 public:
  explicit CDeviceTextureLoader(IGraphicsDevice& device) : device_(device) {}
  std::unique_ptr<ITexture> LoadModelTexture(const std::string& fullPath, std::string& error) override;

 private:
  IGraphicsDevice& device_;
};

// The device textures of one model, one slot per material (null: untextured).
class CModelTextures {
 public:
  // Loads the texture beside the model file of every material that names one. One that cannot
  // be loaded shows the file-open box (captioned "CMaterial::LoadTexture") and leaves its
  // material untextured.
  void Upload(const Collada& model, const std::string& modelPath, IModelTextureLoader& loader);
  // Null for a material without a texture (or past the materials).
  ITexture* Get(std::size_t material) const;

 private:
  std::vector<std::unique_ptr<ITexture>> textures_;
};

// Draws every material through the shader's effect; the caller has begun the technique. The
// textures may be null (everything untextured).
void DrawModel(IGraphicsDevice& device, const Collada& model, const CModelTextures* textures, const CRenderInfo& info);
