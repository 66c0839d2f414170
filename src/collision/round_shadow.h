#pragma once
// Round shadows: a textured square laid on the ground below an animated object, tilted to the
// ground's normal, shrinking as the object rises and gone at the fade height. Each character's
// ground ray fills its CRoundShadowInfo every frame; one shared CRoundShadow draws it (effect
// pass 1, image "round_shadow").

#include <memory>

#include "platform/graphics_device.h"
#include "core/math.h"

class CRoundShadowInfo {
 public:
  CRoundShadowInfo() = default;
  explicit CRoundShadowInfo(const Vector3& position) : groundPosition(position) {}
  virtual ~CRoundShadowInfo() = default;

  Vector3 groundPosition;
  Vector3 groundNormal{0, 1, 0};
  float distance = 0.0f;     // from the object down to the ground
  float fadeHeight = 5.0f;   // the height at which the shadow has shrunk to nothing
  float radius = 0.5f;
};

// A unit square in the XZ plane centred on the origin: four 24-byte vertices (position, ARGB
// white, u v) drawn as a two-triangle strip.
class PlaneShape_Shader_PDT {
 public:
  virtual ~PlaneShape_Shader_PDT() = default;
  virtual void Create();
  // Object matrices to world, g_bTex to whether there is a texture, the texture on stage 0, then
  // the strip in effect pass 1; afterwards g_bTex false, g_DiffuseColor (1, 1, 1, 1) and stage 0
  // cleared again. Nothing while no effect is loaded.
  virtual void Draw(const Matrix& world, ITexture* texture) const;

  const VertexPCT* Vertices() const { return vertices_; }

 private:
  VertexPCT vertices_[4] = {};
};

class CRoundShadow {
 public:
  virtual ~CRoundShadow() = default;
  virtual bool Create(IGraphicsDevice* device);
  // Nothing for a fade height of 0 or less or when the object is at or above it; otherwise a
  // square of side (fade - distance) / fade x radius x 2 at the ground point, half transparent.
  virtual void Draw(const CRoundShadowInfo& record) const;

  // The world matrix Draw uses for a record; false when nothing is drawn.
  static bool ShadowMatrix(const CRoundShadowInfo& record, Matrix& world);

  const PlaneShape_Shader_PDT& Shape() const { return shape_; }

 private:
  PlaneShape_Shader_PDT shape_;
};

// The process-wide instance (Game::Init creates its square once the device exists).
CRoundShadow& GetRoundShadow();
