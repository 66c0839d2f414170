/*
 * Holds one loaded effect in a shared ShaderMgr and feeds it matrices, lighting switches and point
 * lights through handles looked up by name. Init has to succeed first, since the free functions
 * test IsReady and otherwise return without touching the device. In a frame, BeginWorldPass
 * selects the technique, object matrices are set for the draws, and EndShaderPass hands the device
 * back. CShaderRelay gathers light records and sends them together with the eye position that
 * ShaderMgr keeps.
 */
#include "render/shader.h"

#include <algorithm>

#include "data/file_system.h"
#include "data/log.h"
#include "core/process_state.h"

namespace {

// Indexed by ShaderParam, so the order here must match the enum: entry 3 is g_EyePos, as
// ShaderParam::EyePos is 3. Swapping two names would still load but send values to the wrong
// parameter.
constexpr const char* kShaderParamNames[kShaderParamCount] = {
    "g_matWorld",         "g_matWVP",           "g_matWVPT",           "g_EyePos",
    "g_DiffuseColor",     "g_emissionColor",    "g_fSpecularPower",    "g_fSpecularRange",
    "g_bTex",             "g_fAmbientLightPower", "g_bAmbientLightEnable", "g_DiffusedLightDir",
    "g_DiffusedLightColor", "g_bDiffusedLightEnable", "g_LightPos",     "g_lightColor",
    "g_attnDist",         "g_lightPower",       "g_lightCount"};

}  // namespace

// Count itself and values outside the enum give an empty string, never null.
const char* ShaderParamName(ShaderParam parameter) {
  const int i = static_cast<int>(parameter);
  return i >= 0 && i < kShaderParamCount ? kShaderParamNames[i] : "";
}

ShaderMgr& ShaderMgr::Get() {
  static ShaderMgr instance;
  return instance;
}

bool ShaderMgr::Init(IGraphicsDevice& device, const std::string& fileName) {
  // Dropping the old effect first means that a failed Init leaves the manager not ready rather
  // than still using the previous effect. It also resets the eye position.
  Release();
  const std::string path = GetDataRoot() + "fxfile\\" + fileName;
  std::string log;
  std::unique_ptr<CEffect> effect = CEffect::CreateFromFile(device, path, log);
  if (effect == nullptr) {
    if (!log.empty()) {
      CLog file;
      file.Open(kShaderLogFile);
      file.WriteLine(log);
    }
    return false;
  }
  const EffectHandle technique = effect->GetTechniqueByName(kShaderTechnique);
  if (!technique) return false;
  std::array<EffectHandle, kShaderParamCount> handles{};
  for (int i = 0; i < kShaderParamCount; ++i) {
    handles[static_cast<std::size_t>(i)] = effect->GetParameterByName(kShaderParamNames[i]);
    if (!handles[static_cast<std::size_t>(i)]) return false;
  }
  // The members are filled only after the technique and all handles were found, so IsReady is
  // never true with an unresolved parameter.
  effect_ = std::move(effect);
  device_ = &device;
  technique_ = technique;
  handles_ = handles;
  return true;
}

void ShaderMgr::Release() {
  effect_.reset();
  device_ = nullptr;
  technique_ = {};
  handles_ = {};
  eye_ = {};
}

bool InitShader(IGraphicsDevice& device, const std::string& fileName) {
  return ShaderMgr::Get().Init(device, fileName);
}

void BeginWorldPass() {
  ShaderMgr& shader = ShaderMgr::Get();
  if (!shader.IsReady()) return;
  shader.Effect()->SetTechnique(shader.Technique());
  shader.Effect()->Begin();
}

void EndShaderPass() {
  ShaderMgr& shader = ShaderMgr::Get();
  if (!shader.IsReady()) return;
  shader.Effect()->End();
  IGraphicsDevice* device = shader.Device();
  device->SetProgram(nullptr);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
}

void SetObjectMatrices(const Matrix& world) {
  ShaderMgr& shader = ShaderMgr::Get();
  if (!shader.IsReady()) return;
  const IGraphicsDevice& device = *shader.Device();
  // Row-vector order: world applies first, projection last. View and projection are read from the
  // device now, so the camera must be set before this call, and a later camera change needs
  // another call.
  const Matrix wvp =
      world * device.GetTransform(TransformType::View) * device.GetTransform(TransformType::Projection);
  // Maps clip space to texture space after the divide by w: x from -1..1 to 0..1, and y from 1..-1
  // to 0..1. The top edge, y = 1, gives -0.5 + 0.5 = 0.
  const Matrix bias = MatrixScaling(0.5f, -0.5f, 1.0f) * MatrixTranslation(0.5f, 0.5f, 0.0f);
  CEffect& effect = *shader.Effect();
  effect.SetMatrix(shader.Handle(ShaderParam::MatWVP), wvp);
  effect.SetMatrix(shader.Handle(ShaderParam::MatWorld), world);
  effect.SetMatrix(shader.Handle(ShaderParam::MatWVPT), wvp * bias);
}

void SetAmbientLightPower(float power) {
  ShaderMgr& shader = ShaderMgr::Get();
  if (shader.IsReady()) shader.Effect()->SetFloat(shader.Handle(ShaderParam::AmbientLightPower), power);
}

void SetAmbientLightEnable(bool enable) {
  ShaderMgr& shader = ShaderMgr::Get();
  if (shader.IsReady()) shader.Effect()->SetBool(shader.Handle(ShaderParam::AmbientLightEnable), enable);
}

void SetDiffusedLightEnable(bool enable) {
  ShaderMgr& shader = ShaderMgr::Get();
  if (shader.IsReady()) shader.Effect()->SetBool(shader.Handle(ShaderParam::DiffusedLightEnable), enable);
}

// Lights are added to those already held and nothing empties the list, so a second call on the
// same relay would keep the first call's lights ahead of the new ones.
void CShaderRelay::Collect(std::span<const ILightSource* const> objects) {
  for (const ILightSource* object : objects) AddLight(object);
  Apply();
}

void CShaderRelay::AddLight(const ILightSource* object) {
  if (object == nullptr || !object->IsLightEnabled()) return;
  const Vector3 p = object->GetLightPosition();
  const Vector4 c = object->GetLightColor();
  // Apply reads these values back by index, so the order must stay in step with it: 0-3 position,
  // 4-7 colour, 8 attenuation distance, 9 power.
  lights_.push_back({p.x, p.y, p.z, 0.0f, c.x, c.y, c.z, c.w, object->GetAttnDist(), object->GetLightPower()});
}

void CShaderRelay::Apply() {
  ShaderMgr& shader = ShaderMgr::Get();
  if (!shader.IsReady()) return;
  CEffect& effect = *shader.Effect();
  // Lights beyond the limit are dropped by order of arrival, not by distance or power: with six
  // records, the last two are not sent.
  const int n = std::min(static_cast<int>(lights_.size()), kMaxShaderLights);
  if (n > 0) {
    Vector4 positions[kMaxShaderLights];
    Vector4 colors[kMaxShaderLights];
    float attenuation[kMaxShaderLights];
    float power[kMaxShaderLights];
    for (int i = 0; i < n; ++i) {
      const Record& r = lights_[static_cast<std::size_t>(i)];
      positions[i] = {r[0], r[1], r[2], r[3]};
      colors[i] = {r[4], r[5], r[6], r[7]};
      // Squared only on upload, while the record keeps the plain distance: 20 is sent as 400.
      attenuation[i] = r[8] * r[8];
      power[i] = r[9];
    }
    effect.SetVectorArray(shader.Handle(ShaderParam::LightPos), positions, n);
    effect.SetVectorArray(shader.Handle(ShaderParam::LightColor), colors, n);
    effect.SetFloatArray(shader.Handle(ShaderParam::AttnDist), attenuation, n);
    effect.SetFloatArray(shader.Handle(ShaderParam::LightPower), power, n);
  }
  // Sent for zero lights as well, because the arrays then still hold the values of an earlier
  // upload.
  effect.SetInt(shader.Handle(ShaderParam::LightCount), n);
  const Vector3& eye = shader.EyePosition();
  effect.SetVector(shader.Handle(ShaderParam::EyePos), {eye.x, eye.y, eye.z, 0.0f});
}

namespace {
const ProcessStateReset kShaderReset("shader", ResetStage::DeviceObjects, [] { ShaderMgr::Get().Release(); });
}  // namespace
