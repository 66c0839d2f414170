/*
 * Runs a parsed effect on a graphics device: it compiles one program per pass, keeps copies of the
 * uniform values and sends them when a pass needs them. Setters change only the copies and stamp
 * them with a new generation; BeginPass and CommitChanges upload the values whose stamp differs
 * from the one the pass last sent. Drawing goes Begin, BeginPass, EndPass, End, with the render
 * states saved at Begin and restored at End. The uniforms, their values, and each pass's locations
 * and upload stamps share one index, which is also the index in a parameter handle.
 */
#include "render/effect.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "data/file_system.h"

namespace {

// An effect file is a few kilobytes of text; anything near this is not one.
constexpr std::size_t kMaxEffectFileBytes = 16u << 20;

bool IsScalar(EffectParamType type) {
  return type == EffectParamType::Float || type == EffectParamType::Int || type == EffectParamType::Bool;
}
bool IsVec4(EffectParamType type) { return type == EffectParamType::Vec4; }
bool IsMat4(EffectParamType type) { return type == EffectParamType::Mat4; }

}  // namespace

CEffect::CEffect(IGraphicsDevice& device, EffectSource source) : device_(device), source_(std::move(source)) {
  values_.resize(source_.uniforms.size());
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const EffectUniform& u = source_.uniforms[i];
    // Storage covers the whole array, flattened: a Vec4 uniform of 3 elements takes 12 floats. The
    // setters stay within this size and never grow it.
    const std::size_t size = static_cast<std::size_t>(u.Elements() * EffectParamComponents(u.type));
    if (EffectParamIsFloat(u.type)) {
      values_[i].floats.assign(size, 0.0f);
    } else {
      values_[i].ints.assign(size, 0);
    }
  }
}

// The device may be gone when the process-wide effect goes at exit: nothing is restored here.
CEffect::~CEffect() = default;

std::unique_ptr<CEffect> CEffect::Create(IGraphicsDevice& device, const EffectSource& source,
                                         const std::string& fileName, std::string& log) {
  log.clear();
  std::unique_ptr<CEffect> effect(new CEffect(device, source));
  bool ok = true;
  for (const EffectPass& sourcePass : effect->source_.passes) {
    std::string programLog;
    Pass pass;
    pass.program = device.CreateProgram(effect->source_.VertexSource(sourcePass),
                                        effect->source_.FragmentSource(sourcePass), programLog);
    if (pass.program == nullptr) {
      // Every pass is compiled, so that one log names every fault of the file.
      if (!log.empty() && log.back() != '\n') log += '\n';
      log += fileName + ": pass " + std::to_string(sourcePass.number) + ": " +
             (programLog.empty() ? std::string("the program did not compile") : programLog);
      ok = false;
      continue;
    }
    // Locations belong to a program, so each pass looks up every uniform for itself, in the order
    // of source_.uniforms.
    for (const EffectUniform& u : effect->source_.uniforms) pass.locations.push_back(pass.program->UniformLocation(u.name));
    // Stamp 0 means nothing has been sent yet, so the pass's first upload includes every value set
    // by then.
    pass.uploaded.assign(effect->values_.size(), 0);
    pass.states = sourcePass.states;
    effect->passes_.push_back(std::move(pass));
  }
  if (!ok) return nullptr;
  return effect;
}

std::unique_ptr<CEffect> CEffect::CreateFromFile(IGraphicsDevice& device, const std::string& gamePath,
                                                 std::string& log) {
  log.clear();
  std::FILE* file = OpenDataFile(gamePath, "rb");
  // A file that cannot be opened or read returns null with an empty log; one that is too large
  // leaves a message.
  if (file == nullptr) return nullptr;
  std::string text;
  char buffer[8192];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    // Stops reading at the first block past the limit, so a huge file costs at most one extra
    // buffer of memory. The size is tested again below, once the name for the message is ready.
    if (text.size() > kMaxEffectFileBytes) break;
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) return nullptr;

  // Messages name the file as the game does, below the data root.
  std::string fileName = gamePath;
  const std::string& root = GetDataRoot();
  if (!root.empty() && fileName.compare(0, root.size(), root) == 0) fileName.erase(0, root.size());
  if (text.size() > kMaxEffectFileBytes) {
    log = fileName + ": the file is larger than an effect file can be";
    return nullptr;
  }
  EffectSource source;
  if (!ParseEffectFile(text, fileName, source, log)) return nullptr;
  return Create(device, source, fileName, log);
}

EffectHandle CEffect::GetTechniqueByName(const std::string& name) const {
  if (name != source_.technique) return {};
  return {EffectHandle::Kind::Technique, 0};
}

EffectHandle CEffect::GetParameterByName(const std::string& name) const {
  for (std::size_t i = 0; i < source_.uniforms.size(); ++i) {
    if (source_.uniforms[i].name == name) return {EffectHandle::Kind::Parameter, static_cast<int>(i)};
  }
  return {};
}

// The effect has a single technique, so there is nothing to switch: this only checks that the
// handle is the one GetTechniqueByName gives.
bool CEffect::SetTechnique(EffectHandle technique) {
  return technique.kind == EffectHandle::Kind::Technique && technique.index == 0;
}

EffectHandle CEffect::GetCurrentTechnique() const { return {EffectHandle::Kind::Technique, 0}; }

// Null for a handle of another kind or an index out of range. The setters depend on this check,
// through Writable, before they index values_.
const EffectUniform* CEffect::ParameterDesc(EffectHandle parameter) const {
  if (parameter.kind != EffectHandle::Kind::Parameter || parameter.index < 0 ||
      parameter.index >= static_cast<int>(source_.uniforms.size())) {
    return nullptr;
  }
  return &source_.uniforms[static_cast<std::size_t>(parameter.index)];
}

bool CEffect::Begin(int* passCount) {
  // A second Begin would record the states a pass has already changed as the ones to restore, so
  // it is refused until End.
  if (begun_) return false;
  saved_.clear();
  for (const Pass& pass : passes_) {
    for (const auto& [state, value] : pass.states) {
      (void)value;
      // Several passes may set the same state; it is saved once, with the value the device holds
      // now.
      const bool known = std::any_of(saved_.begin(), saved_.end(), [s = state](const auto& p) { return p.first == s; });
      if (!known) saved_.emplace_back(state, device_.GetRenderState(state));
    }
  }
  begun_ = true;
  if (passCount != nullptr) *passCount = PassCount();
  return true;
}

// Refused outside Begin and End, or while another pass is still open.
bool CEffect::BeginPass(int pass) {
  if (!begun_ || activePass_ >= 0 || pass < 0 || pass >= PassCount()) return false;
  Pass& p = passes_[static_cast<std::size_t>(pass)];
  for (const auto& [state, value] : p.states) device_.SetRenderState(state, value);
  device_.SetProgram(p.program.get());
  activePass_ = pass;
  Upload(p);
  return true;
}

// Needed after a setter is called between BeginPass and EndPass: without it the new value stays in
// the copy and the next draw uses the old one.
bool CEffect::CommitChanges() {
  if (activePass_ < 0) return false;
  Upload(passes_[static_cast<std::size_t>(activePass_)]);
  return true;
}

// Unbinds the program but leaves the pass's render states in force until End, so the next pass
// inherits any state it does not set itself.
bool CEffect::EndPass() {
  if (activePass_ < 0) return false;
  device_.SetProgram(nullptr);
  activePass_ = -1;
  return true;
}

bool CEffect::End() {
  if (!begun_) return false;
  if (activePass_ >= 0) EndPass();
  for (const auto& [state, value] : saved_) device_.SetRenderState(state, value);
  saved_.clear();
  begun_ = false;
  return true;
}

// Gives the stored value behind a handle, or null if the handle is invalid or the parameter's type
// is not one the setter accepts.
CEffect::Value* CEffect::Writable(EffectHandle parameter, bool (*accepts)(EffectParamType)) {
  const EffectUniform* desc = ParameterDesc(parameter);
  if (desc == nullptr || !accepts(desc->type)) return nullptr;
  return &values_[static_cast<std::size_t>(parameter.index)];
}

void CEffect::Touch(Value& value, int elements) {
  // The element count never shrinks: after setting 3 elements and then 1, all 3 are still
  // uploaded, the last two with their earlier values.
  value.setElements = std::max(value.setElements, elements);
  value.generation = nextGeneration_++;
}

bool CEffect::SetMatrix(EffectHandle parameter, const Matrix& m) {
  Value* value = Writable(parameter, IsMat4);
  if (value == nullptr) return false;
  // The 16 floats are copied in storage order, without transposing, into the first element; later
  // elements of a matrix array are not touched.
  std::copy(&m.m[0][0], &m.m[0][0] + 16, value->floats.begin());
  Touch(*value, 1);
  return true;
}

bool CEffect::SetVector(EffectHandle parameter, const Vector4& v) {
  return SetVectorArray(parameter, &v, 1);
}

bool CEffect::SetFloat(EffectHandle parameter, float x) {
  Value* value = Writable(parameter, IsScalar);
  if (value == nullptr) return false;
  const EffectParamType type = ParameterDesc(parameter)->type;
  if (type == EffectParamType::Float) {
    value->floats[0] = x;
  } else if (type == EffectParamType::Bool) {
    value->ints[0] = x != 0.0f ? 1 : 0;
  } else {
    // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
    value->ints[0] = static_cast<int>(x);
  }
  Touch(*value, 1);
  return true;
}

bool CEffect::SetInt(EffectHandle parameter, int n) {
  Value* value = Writable(parameter, IsScalar);
  if (value == nullptr) return false;
  const EffectParamType type = ParameterDesc(parameter)->type;
  if (type == EffectParamType::Float) {
    value->floats[0] = static_cast<float>(n);
  } else {
    value->ints[0] = type == EffectParamType::Bool ? (n != 0 ? 1 : 0) : n;
  }
  Touch(*value, 1);
  return true;
}

bool CEffect::SetBool(EffectHandle parameter, bool b) {
  if (!Writable(parameter, IsScalar)) return false;
  return SetInt(parameter, b ? 1 : 0);
}

bool CEffect::SetVectorArray(EffectHandle parameter, const Vector4* values, int count) {
  Value* value = Writable(parameter, IsVec4);
  if (value == nullptr || count < 0 || (count > 0 && values == nullptr)) return false;
  // An empty array succeeds without a new stamp, so it causes no upload.
  if (count == 0) return true;
  // Extra vectors are dropped without an error: 10 given to an 8-element uniform store 8 and still
  // return true.
  const int n = std::min(count, ParameterDesc(parameter)->Elements());
  for (int i = 0; i < n; ++i) {
    float* out = &value->floats[static_cast<std::size_t>(i) * 4];
    out[0] = values[i].x;
    out[1] = values[i].y;
    out[2] = values[i].z;
    out[3] = values[i].w;
  }
  Touch(*value, n);
  return true;
}

bool CEffect::SetFloatArray(EffectHandle parameter, const float* values, int count) {
  Value* value = Writable(parameter, EffectParamIsFloat);
  if (value == nullptr || count < 0 || (count > 0 && values == nullptr)) return false;
  if (count == 0) return true;
  const int total = static_cast<int>(value->floats.size());
  const int n = std::min(count, total);
  std::copy(values, values + n, value->floats.begin());
  const int components = EffectParamComponents(ParameterDesc(parameter)->type);
  // The count is in floats but uploads go by element, so a partial element is rounded up: 6 floats
  // into a Vec4 array make (6 + 3) / 4 = 2 elements, and the last two floats of the second keep
  // their earlier values.
  Touch(*value, (n + components - 1) / components);
  return true;
}

void CEffect::Upload(Pass& pass) {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const Value& value = values_[i];
    // Stamps are compared per pass because each has its own program: one set value must reach
    // every program, but each only once.
    if (value.generation == 0 || value.generation == pass.uploaded[i]) continue;
    // Recorded before the location test, so a uniform this program does not have is passed over at
    // the stamp check until it is set again.
    pass.uploaded[i] = value.generation;
    const int location = pass.locations[i];
    if (location < 0) continue;
    switch (source_.uniforms[i].type) {
      case EffectParamType::Float:
        pass.program->SetFloats(location, value.floats.data(), value.setElements);
        break;
      case EffectParamType::Vec4:
        pass.program->SetVec4s(location, value.floats.data(), value.setElements);
        break;
      case EffectParamType::Mat4:
        pass.program->SetMatrices(location, value.floats.data(), value.setElements);
        break;
      case EffectParamType::Int:
      case EffectParamType::Bool:
        pass.program->SetInts(location, value.ints.data(), value.setElements);
        break;
      case EffectParamType::Sampler2D:  // never set: the device gives samplers their stages
        break;
    }
  }
}
