#pragma once
// The shader state: the one effect every 3-D draw goes through ("fxfile\Lambert.fx" under the
// data root, technique "LambertShadingTec"), its nineteen parameter handles resolved once by
// name, and the scene lights fed to it each play frame.
//
// Drawers set their object matrices with SetObjectMatrices, their material values through
// ShaderMgr::Get().Effect() and Handle(), and call BeginPass (0 lit models, 1 round-shadow plane,
// 2 collider outlines), CommitChanges and EndPass on the effect themselves, between
// BeginWorldPass and EndShaderPass. Every operation here does nothing while no effect is loaded.
//
// Owns: the effect. Calls: render/effect, data/log, data/file_system, the graphics device.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics_device.h"
#include "render/effect.h"
#include "core/math.h"

// The parameters the program sets, in the order they are resolved.
enum class ShaderParam {
  MatWorld,
  MatWVP,
  MatWVPT,
  EyePos,
  DiffuseColor,
  EmissionColor,
  SpecularPower,
  SpecularRange,
  Tex,
  AmbientLightPower,
  AmbientLightEnable,
  DiffusedLightDir,
  DiffusedLightColor,
  DiffusedLightEnable,
  LightPos,
  LightColor,
  AttnDist,
  LightPower,
  LightCount,
  Count
};
constexpr int kShaderParamCount = static_cast<int>(ShaderParam::Count);
const char* ShaderParamName(ShaderParam parameter);

constexpr const char* kShaderTechnique = "LambertShadingTec";
constexpr const char* kShaderLogFile = "shader_log.txt";
// Point lights the effect evaluates.
constexpr int kMaxShaderLights = 4;

class ShaderMgr {
 public:
  static ShaderMgr& Get();

  // Loads dataRoot + "fxfile\" + fileName. On a parse, compile or link failure writes the
  // messages to shader_log.txt in the current directory and returns false; a missing file, or a
  // technique or parameter the effect lacks, returns false without a log. The caller reports.
  bool Init(IGraphicsDevice& device, const std::string& fileName);
  // Drops the effect (tests; the game keeps it for the whole run).
  void Release();

  bool IsReady() const { return effect_ != nullptr; }
  CEffect* Effect() const { return effect_.get(); }
  IGraphicsDevice* Device() const { return device_; }
  EffectHandle Handle(ShaderParam parameter) const {
    return handles_[static_cast<std::size_t>(parameter)];
  }
  EffectHandle Technique() const { return technique_; }

  // The camera's last eye position, uploaded as g_EyePos by the light relay.
  void SetEyePosition(const Vector3& eye) { eye_ = eye; }
  const Vector3& EyePosition() const { return eye_; }

 private:
  std::unique_ptr<CEffect> effect_;
  IGraphicsDevice* device_ = nullptr;
  EffectHandle technique_;
  std::array<EffectHandle, kShaderParamCount> handles_{};
  Vector3 eye_;
};

// Game::Init step 5: ShaderMgr::Get().Init.
bool InitShader(IGraphicsDevice& device, const std::string& fileName);
// Selects the technique and begins the effect, around the world draw.
void BeginWorldPass();
// Ends the effect, then leaves no program and no texture on stages 0 and 1, so that the
// built-in drawing (sprites, text) works afterwards.
void EndShaderPass();
// Uploads g_matWorld, g_matWVP = world x view x projection (the device's current transforms) and
// g_matWVPT = WVP x texture bias (scale (0.5, -0.5, 1), then translate (0.5, 0.5, 0)).
void SetObjectMatrices(const Matrix& world);
// The scene's lighting switches and the ambient power (Game::Init sets 0.3).
void SetAmbientLightPower(float power);
void SetAmbientLightEnable(bool enable);
void SetDiffusedLightEnable(bool enable);

// The operations of a point light as the relay reads them; the light objects of the world
// implement it.
class ILightSource {
 public:
  virtual ~ILightSource() = default;
  virtual Vector3 GetLightPosition() const = 0;
  virtual Vector4 GetLightColor() const = 0;  // r, g, b, a
  virtual float GetAttnDist() const = 0;
  virtual float GetLightPower() const = 0;
  virtual bool IsLightEnabled() const = 0;
};

// Collects the enabled lights of one frame and uploads the first four (in the order offered),
// then the eye position. Made fresh every play frame and thrown away.
class CShaderRelay {
 public:
  CShaderRelay() = default;
  virtual ~CShaderRelay() = default;

  // AddLight for each object (null entries stand for objects that are no light), then Apply.
  virtual void Collect(std::span<const ILightSource* const> objects);
  // Keeps the light when it is enabled; a null object is ignored.
  virtual void AddLight(const ILightSource* object);
  // Uploads positions, colours, squared attenuation distances and powers of up to four lights
  // (the arrays are left as they were when there is none), the light count always, and the eye.
  virtual void Apply();

  // Values per light: position x, y, z, 0; colour r, g, b, a; attenuation distance; power.
  using Record = std::array<float, 10>;
  const std::vector<Record>& Records() const { return lights_; }

 private:
  std::vector<Record> lights_;
};

// The lighting model of the effect file; it has no state of its own.
class Lambert {
 public:
  virtual ~Lambert() = default;
};
