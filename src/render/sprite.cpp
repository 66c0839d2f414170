/*
 * Draws textured rectangles by turning pixel positions and texel pieces into one four-vertex
 * strip. The three public draws differ only in the source piece and the world matrix they pass to
 * DrawQuad, which does the device work. DrawQuad saves the device state, sets its own, draws, and
 * lets the saver's destructor put the old state back. Create must have stored a device first;
 * without one, or without a texture, the draws return and change nothing.
 */
#include "render/sprite.h"

#include <array>
#include <numbers>

#include "data/report.h"
#include "data/sjis.h"
#include "core/process_state.h"

namespace {

// These lists drive both saving and restoring. A state that DrawQuad newly sets must be added here
// as well, or its value would leak into whatever is drawn next.
constexpr std::array<RenderState, 8> kSavedStates = {
    RenderState::Lighting,  RenderState::ZEnable,          RenderState::ZWriteEnable, RenderState::CullMode,
    RenderState::FillMode,  RenderState::AlphaBlendEnable, RenderState::SrcBlend,     RenderState::DestBlend,
};
constexpr std::array<SamplerState, 5> kSavedSamplers = {SamplerState::MinFilter, SamplerState::MagFilter,
                                                        SamplerState::MipFilter, SamplerState::AddressU,
                                                        SamplerState::AddressV};
constexpr std::array<TransformType, 3> kSavedTransforms = {TransformType::World, TransformType::View,
                                                           TransformType::Projection};

// What a sprite draw changes, taken before it and put back after it (D3DX's saved state block).
class SavedSpriteState {
 public:
  explicit SavedSpriteState(IGraphicsDevice& device) : device_(device) {
    for (std::size_t i = 0; i < kSavedStates.size(); ++i) states_[i] = device.GetRenderState(kSavedStates[i]);
    for (std::size_t i = 0; i < kSavedSamplers.size(); ++i) samplers_[i] = device.GetSamplerState(0, kSavedSamplers[i]);
    for (std::size_t i = 0; i < kSavedTransforms.size(); ++i) transforms_[i] = device.GetTransform(kSavedTransforms[i]);
    texture_ = device.GetTexture(0);
    program_ = device.GetProgram();
  }
  // Runs when the saver goes out of scope, after the draw call. The texture and program are plain
  // pointers that the saver does not own, so both must outlive it.
  ~SavedSpriteState() {
    for (std::size_t i = 0; i < kSavedStates.size(); ++i) device_.SetRenderState(kSavedStates[i], states_[i]);
    for (std::size_t i = 0; i < kSavedSamplers.size(); ++i) device_.SetSamplerState(0, kSavedSamplers[i], samplers_[i]);
    for (std::size_t i = 0; i < kSavedTransforms.size(); ++i) device_.SetTransform(kSavedTransforms[i], transforms_[i]);
    device_.SetTexture(0, texture_);
    device_.SetProgram(program_);
  }
  SavedSpriteState(const SavedSpriteState&) = delete;
  SavedSpriteState& operator=(const SavedSpriteState&) = delete;

 private:
  IGraphicsDevice& device_;
  std::array<std::uint32_t, kSavedStates.size()> states_{};
  std::array<std::uint32_t, kSavedSamplers.size()> samplers_{};
  std::array<Matrix, kSavedTransforms.size()> transforms_{};
  ITexture* texture_ = nullptr;
  IShaderProgram* program_ = nullptr;
};

// Client pixels of the viewport to clip space, shifted half a pixel up and left: the device puts
// pixel centres on integer coordinates, so a quad from x - 0.5 to x + w - 0.5 covers exactly the
// pixels x .. x + w - 1 and each of them samples the centre of its own texel.
Matrix PixelProjection(const Viewport& viewport, int fallbackWidth, int fallbackHeight) {
  // A viewport without a positive size falls back to the size passed in, which also keeps a zero
  // viewport from being divided by below.
  const float w = static_cast<float>(viewport.width > 0 ? viewport.width : fallbackWidth);
  const float h = static_cast<float>(viewport.height > 0 ? viewport.height : fallbackHeight);
  Matrix m;
  m.m[0][0] = 2.0f / w;
  m.m[1][1] = -2.0f / h;
  m.m[2][2] = 1.0f;
  // One pixel is 2 / w wide in clip space, so 1 / w is the half-pixel shift. For w = 800, x = 0
  // lands on -1.00125 and x = 800 on 0.99875. The negative y scale above makes y grow downwards.
  m.m[3][0] = -1.0f - 1.0f / w;
  m.m[3][1] = 1.0f + 1.0f / h;
  m.m[3][3] = 1.0f;
  return m;
}

}  // namespace

CSprite::~CSprite() = default;

bool CSprite::Create(IGraphicsDevice* device) {
  // Stored before the check, so a call with null also forgets an earlier device, and later draws
  // do nothing.
  device_ = device;
  if (device_ == nullptr) {
    ShowInfo(Utf8ToSjis("スプライトの作成に失敗しました"), "");
    return false;
  }
  return true;
}

void CSprite::Draw(ITexture* texture, int x, int y, std::uint32_t color) {
  if (device_ == nullptr || texture == nullptr) return;
  DrawQuad(texture, 0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()),
           MatrixTranslation(static_cast<float>(x), static_cast<float>(y), 0), color);
}

// The piece is not clipped to the texture. Taking 32 texels from x = 48 of a 64-wide texture gives
// u = 80 / 64 = 1.25 at the right edge, and the clamped addressing repeats the last column there.
void CSprite::DrawPart(ITexture* texture, int x, int y, int w, int h, int sx, int sy, std::uint32_t color) {
  if (device_ == nullptr || texture == nullptr) return;
  DrawQuad(texture, static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(w), static_cast<float>(h),
           MatrixTranslation(static_cast<float>(x), static_cast<float>(y), 0), color);
}

void CSprite::DrawTransformed(ITexture* texture, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              float angleDegrees, std::uint32_t color) {
  if (device_ == nullptr || texture == nullptr) return;
  // An empty source piece has nothing to stretch (and would divide by zero).
  if (sw == 0 || sh == 0) return;
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float radians = angleDegrees * std::numbers::pi_v<float> / 180.0f;
  // The order matters: stretch the piece to w x h, move the box's centre to the origin, turn, move
  // back, then place at (x, y). With w = 64, h = 48 and 90 degrees, the top-left corner goes to
  // (-32, -24), turns to (24, -32) and returns to (56, -8), the top-right of the turned box.
  // Turning before the centring would swing the picture about its corner.
  const Matrix transform = MatrixScaling(fw / static_cast<float>(sw), fh / static_cast<float>(sh), 1) *
                           MatrixTranslation(-fw / 2, -fh / 2, 0) * MatrixRotationZ(radians) *
                           MatrixTranslation(fw / 2, fh / 2, 0) *
                           MatrixTranslation(static_cast<float>(x), static_cast<float>(y), 0);
  DrawQuad(texture, static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sw), static_cast<float>(sh),
           transform, color);
}

void CSprite::DrawQuad(ITexture* texture, float sx, float sy, float sw, float sh, const Matrix& transform,
                       std::uint32_t color) {
  const float tw = static_cast<float>(texture->Width());
  const float th = static_cast<float>(texture->Height());
  // The texture coordinates below divide by these sizes.
  if (tw <= 0 || th <= 0) return;
  IGraphicsDevice& device = *device_;
  // Has to be constructed before the first state change, since it records what the device holds at
  // this moment, and has to stay a named local so that it restores only when the function ends.
  SavedSpriteState saved(device);

  device.SetRenderState(RenderState::Lighting, 0);
  device.SetRenderState(RenderState::ZEnable, 0);
  device.SetRenderState(RenderState::ZWriteEnable, 0);
  // A negative w or h in DrawTransformed mirrors the quad and reverses its winding, so with
  // culling on it could vanish.
  device.SetRenderState(RenderState::CullMode, d3d::CullNone);
  device.SetRenderState(RenderState::FillMode, d3d::FillSolid);
  device.SetRenderState(RenderState::AlphaBlendEnable, 1);
  device.SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
  device.SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
  device.SetSamplerState(0, SamplerState::MinFilter, d3d::FilterPoint);
  device.SetSamplerState(0, SamplerState::MagFilter, d3d::FilterPoint);
  device.SetSamplerState(0, SamplerState::MipFilter, d3d::FilterNone);
  device.SetSamplerState(0, SamplerState::AddressU, d3d::AddressClamp);
  device.SetSamplerState(0, SamplerState::AddressV, d3d::AddressClamp);
  // The quad's corners run from (0, 0) to (sw, sh), so position, stretch and turn come from this
  // matrix alone.
  device.SetTransform(TransformType::World, transform);
  device.SetTransform(TransformType::View, MatrixIdentity());
  // Built anew for each draw, so a changed viewport takes effect with the next sprite.
  device.SetTransform(TransformType::Projection, PixelProjection(device.GetViewport(), device.Width(), device.Height()));
  device.SetTexture(0, texture);
  device.SetProgram(nullptr);

  // Texels to 0..1 coordinates: a 32 x 32 piece at (64, 32) of a 256 x 128 texture gives u from
  // 0.25 to 0.375 and v from 0.25 to 0.5.
  const float u0 = sx / tw;
  const float v0 = sy / th;
  const float u1 = (sx + sw) / tw;
  const float v1 = (sy + sh) / th;
  // Clockwise on screen: top-left, top-right, bottom-left, bottom-right.
  const VertexPCT quad[4] = {
      {0, 0, 0, color, u0, v0}, {sw, 0, 0, color, u1, v0}, {0, sh, 0, color, u0, v1}, {sw, sh, 0, color, u1, v1}};
  // The two triangles share the edge from top-right to bottom-left, which is why the corners go in
  // a Z order and not around the outline.
  device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, VertexFormat::PCT);
}

CSprite& GetSprite() {
  static CSprite* sprite = new CSprite();  // lives until the process ends
  return *sprite;
}

namespace {
// The sprite object itself survives the reset and only loses its device, so it draws nothing until
// Create is called again.
const ProcessStateReset kSpriteReset("sprite", ResetStage::DeviceObjects, [] { GetSprite().Release(); });
}  // namespace
