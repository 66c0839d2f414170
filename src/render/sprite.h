#pragma once
// The 2-D sprite: images drawn in client pixels over whatever is on screen.
//
// Each draw is a whole sprite batch of its own: it sets alpha blending (source alpha, inverse
// source alpha), no depth test, no culling, solid fill, the built-in shader, nearest filtering
// clamped to the edge and a pixel projection of the viewport, and puts back every state it
// changed (render states, transforms, stage-0 texture and samplers, program) before it returns.
// The colour (ARGB) multiplies the texels. Texel (i, j) of an unscaled draw at (x, y) lands on
// pixel (x + i, y + j).

#include <cstdint>

#include "platform/graphics_device.h"

class CSprite {
 public:
  CSprite() = default;
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;
  virtual ~CSprite();

  // Remembers the device. On failure shows "スプライトの作成に失敗しました" with an empty
  // caption and returns false.
  virtual bool Create(IGraphicsDevice* device);
  // The whole texture at (x, y). Nothing when the sprite was not created or texture is null.
  virtual void Draw(ITexture* texture, int x, int y, std::uint32_t color);
  // The w x h piece whose top-left texel is (sx, sy), unscaled at (x, y).
  virtual void DrawPart(ITexture* texture, int x, int y, int w, int h, int sx, int sy, std::uint32_t color);
  // The sw x sh piece at (sx, sy), stretched to w x h, turned by angleDegrees about the centre of
  // that w x h box (clockwise on screen for a positive angle), its box's corner at (x, y).
  virtual void DrawTransformed(ITexture* texture, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                               float angleDegrees, std::uint32_t color);

  IGraphicsDevice* device() const { return device_; }
  bool IsCreated() const { return device_ != nullptr; }
  // Forgets the device (the device is going away, or a test starts afresh).
  void Release() { device_ = nullptr; }

 private:
  void DrawQuad(ITexture* texture, float sx, float sy, float sw, float sh, const Matrix& transform,
                std::uint32_t color);

  IGraphicsDevice* device_ = nullptr;
};

// The game's one sprite (the context's `sprite`); Game::Init creates it on the device.
CSprite& GetSprite();
