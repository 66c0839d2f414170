#pragma once
// The graphics device: what the game asks of Direct3D 9, over OpenGL 3.3 in the SDL backend and
// recorded in the null backend. Matrices are row-vector D3D matrices, uploaded as they are;
// clip depth is 0..1; front faces are the ones that appear clockwise on screen; 2-D drawing in
// client pixels lands unscaled texels on exactly one pixel (the device cancels D3D's half pixel).
// The device keeps the D3D state values itself, so every state reads back what was set.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/image.h"
#include "core/math.h"

enum class TransformType { World = 0, View = 1, Projection = 2, Count = 3 };

// Render states the game sets; values follow D3D's numbering where D3D has one.
enum class RenderState {
  Lighting,          // bool
  ZEnable,           // bool
  ZWriteEnable,      // bool
  ZFunc,             // CompareFunc
  FillMode,          // FillMode
  CullMode,          // CullMode
  DitherEnable,      // bool
  Ambient,           // ARGB
  SpecularEnable,    // bool
  NormalizeNormals,  // bool
  AlphaBlendEnable,  // bool
  SrcBlend,          // Blend
  DestBlend,         // Blend
  AlphaTestEnable,   // bool
  Count
};

namespace d3d {
enum FillMode : std::uint32_t { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };
enum CullMode : std::uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };
enum CompareFunc : std::uint32_t {
  CmpNever = 1, CmpLess = 2, CmpEqual = 3, CmpLessEqual = 4,
  CmpGreater = 5, CmpNotEqual = 6, CmpGreaterEqual = 7, CmpAlways = 8
};
enum Blend : std::uint32_t {
  BlendZero = 1, BlendOne = 2, BlendSrcColor = 3, BlendInvSrcColor = 4,
  BlendSrcAlpha = 5, BlendInvSrcAlpha = 6, BlendDestAlpha = 7, BlendInvDestAlpha = 8,
  BlendDestColor = 9, BlendInvDestColor = 10
};
}  // namespace d3d

enum class PrimitiveType { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

// The vertex layouts the game draws from memory (D3D FVF order of the members).
enum class VertexFormat { PNT, PC, PCT };

struct VertexPNT {  // position, normal, texture coordinate: 32 bytes
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
struct VertexPC {  // position, ARGB colour
  float x, y, z;
  std::uint32_t color;
};
struct VertexPCT {  // position, ARGB colour, texture coordinate
  float x, y, z;
  std::uint32_t color;
  float u, v;
};

struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

// Fixed-function light and material, kept as state (the effect file does the lighting).
struct Light {
  enum Type { Point = 1, Spot = 2, Directional = 3 } type = Directional;
  ColorValue diffuse, specular, ambient;
  Vector3 position, direction;
  float range = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
};
struct Material {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
};

enum class PresentResult { Ok, DeviceLost, Failed };

// Sampler states per texture stage, with D3D's values.
enum class SamplerState { MinFilter, MagFilter, MipFilter, AddressU, AddressV, Count };
namespace d3d {
enum TextureFilter : std::uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };
enum TextureAddress : std::uint32_t { AddressWrap = 1, AddressMirror = 2, AddressClamp = 3 };
}  // namespace d3d

// A texture on the device. Its size is the image's (no power-of-two rounding).
class ITexture {
 public:
  virtual ~ITexture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

// A linked vertex + fragment program (an effect pass). Uniform values are set by location and
// apply to this program; a location of -1 (a uniform the program does not use) is ignored.
// Matrices are D3D row-vector matrices, 16 floats each, given as they are.
class IShaderProgram {
 public:
  virtual ~IShaderProgram() = default;
  virtual int UniformLocation(const std::string& name) = 0;
  virtual void SetFloats(int location, const float* values, int count) = 0;
  virtual void SetVec4s(int location, const float* values, int count) = 0;
  virtual void SetMatrices(int location, const float* values, int count) = 0;
  virtual void SetInts(int location, const int* values, int count) = 0;
};

// Fixed vertex attribute locations of every program: position 0, normal 1, colour 2 (ARGB
// read as a normalised vec4 r, g, b, a), texture coordinate 3; the texture of stage 0 is unit 0.
namespace attribute {
constexpr int Position = 0;
constexpr int Normal = 1;
constexpr int Color = 2;
constexpr int TexCoord = 3;
}  // namespace attribute

class IGraphicsDevice {
 public:
  virtual ~IGraphicsDevice() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Clears colour (ARGB) and depth of the whole back buffer.
  virtual void Clear(std::uint32_t argb, float depth) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual PresentResult Present() = 0;

  virtual void SetTransform(TransformType type, const Matrix& m) = 0;
  virtual const Matrix& GetTransform(TransformType type) const = 0;
  virtual void SetRenderState(RenderState state, std::uint32_t value) = 0;
  virtual std::uint32_t GetRenderState(RenderState state) const = 0;
  virtual void SetViewport(const Viewport& viewport) = 0;
  virtual const Viewport& GetViewport() const = 0;
  virtual void SetLight(int index, const Light& light) = 0;
  virtual void LightEnable(int index, bool enable) = 0;
  virtual void SetMaterial(const Material& material) = 0;

  // An RGBA image as a texture (mipmaps made when asked). Null with a reason on failure.
  virtual std::unique_ptr<ITexture> CreateTexture(const Image& image, bool mipmaps, std::string& error) = 0;
  // The texture of a stage (0 or 1); null unbinds. The device does not own it.
  virtual void SetTexture(int stage, ITexture* texture) = 0;
  virtual ITexture* GetTexture(int stage) const = 0;
  virtual void SetSamplerState(int stage, SamplerState state, std::uint32_t value) = 0;
  virtual std::uint32_t GetSamplerState(int stage, SamplerState state) const = 0;

  // Compiles and links a program from GLSL 330 sources without their #version line. The vertex
  // source's main() writes gl_Position in D3D clip space (depth 0..1); the device adds what maps
  // it onto its own. On failure returns null and the compiler's messages in log.
  virtual std::unique_ptr<IShaderProgram> CreateProgram(const std::string& vertexSource,
                                                        const std::string& fragmentSource, std::string& log) = 0;
  // The program later draws use; null returns to the built-in shaders. Not owned.
  virtual void SetProgram(IShaderProgram* program) = 0;
  virtual IShaderProgram* GetProgram() const = 0;

  // Draws primitiveCount primitives from vertices in memory with the current program, or with
  // the built-in shaders (vertex colour, modulated by the stage-0 texture when the format has
  // coordinates; PNT draws white modulated by the texture).
  virtual void DrawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices,
                               VertexFormat format) = 0;

  // The picture drawn so far (before Present), top row first.
  virtual bool ReadBackBuffer(Image& out) = 0;
};

// State storage shared by the backends, so that every Get returns what Set stored.
class GraphicsDeviceState : public IGraphicsDevice {
 public:
  GraphicsDeviceState(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetTransform(TransformType type, const Matrix& m) override;
  const Matrix& GetTransform(TransformType type) const override;
  void SetRenderState(RenderState state, std::uint32_t value) override;
  std::uint32_t GetRenderState(RenderState state) const override;
  void SetViewport(const Viewport& viewport) override;
  const Viewport& GetViewport() const override { return viewport_; }
  void SetLight(int index, const Light& light) override;
  void LightEnable(int index, bool enable) override;
  void SetMaterial(const Material& material) override { material_ = material; }

  void SetTexture(int stage, ITexture* texture) override;
  ITexture* GetTexture(int stage) const override;
  void SetSamplerState(int stage, SamplerState state, std::uint32_t value) override;
  std::uint32_t GetSamplerState(int stage, SamplerState state) const override;
  void SetProgram(IShaderProgram* program) override { program_ = program; }
  IShaderProgram* GetProgram() const override { return program_; }

  const Light& GetLight(int index) const { return lights_.at(static_cast<std::size_t>(index)); }
  bool IsLightEnabled(int index) const { return lightEnabled_.at(static_cast<std::size_t>(index)); }
  const Material& GetMaterial() const { return material_; }

  static constexpr int kMaxLights = 8;
  static constexpr int kTextureStages = 2;

 protected:
  int width_;
  int height_;
  std::array<Matrix, static_cast<std::size_t>(TransformType::Count)> transforms_{};
  std::array<std::uint32_t, static_cast<std::size_t>(RenderState::Count)> states_{};
  Viewport viewport_;
  std::array<Light, kMaxLights> lights_{};
  std::array<bool, kMaxLights> lightEnabled_{};
  Material material_;
  std::array<ITexture*, kTextureStages> textures_{};
  std::array<std::array<std::uint32_t, static_cast<std::size_t>(SamplerState::Count)>, kTextureStages> samplers_{};
  IShaderProgram* program_ = nullptr;
};
