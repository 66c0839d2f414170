#pragma once
// An effect: one technique of numbered passes compiled from an effect file, with the parameter
// semantics of a D3DX effect.
//
// Parameters belong to the effect, not to a pass: they are the uniforms the file declares in
// #common, and one exists as soon as it is declared, whether or not a pass reads it (the GLSL
// compiler drops unused uniforms, so existence is decided by the declarations). Values live in a
// table here and are uploaded to the program of whichever pass is begun, at BeginPass and at
// CommitChanges only; a value set while a pass is active reaches the draws after CommitChanges.
// Only values that were set are uploaded, so a GLSL initialiser stays in force until the game
// sets the parameter. An array set with fewer elements than it declares keeps the others.
// The render states a pass names are applied at BeginPass; the values they had at Begin are
// restored at End. EndPass returns the device to its built-in shaders.
//
// Owns: the pass programs and the value table. Calls: the graphics device and data/file_system.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics_device.h"
#include "render/effect_file.h"
#include "core/math.h"

// Names a parameter or a technique of one effect; false when the name was not found.
struct EffectHandle {
  enum class Kind : std::uint8_t { None, Parameter, Technique };
  Kind kind = Kind::None;
  int index = -1;
  explicit operator bool() const { return kind != Kind::None; }
};

class CEffect {
 public:
  // Compiles every pass of a parsed file on the device. Null on failure with the compiler's
  // messages in log, each program's prefixed with the file name and pass.
  static std::unique_ptr<CEffect> Create(IGraphicsDevice& device, const EffectSource& source,
                                         const std::string& fileName, std::string& log);
  // Reads, parses and compiles an effect file (a game path). Null on failure: log holds the
  // parse or compile messages, and stays empty when the file could not be read at all.
  static std::unique_ptr<CEffect> CreateFromFile(IGraphicsDevice& device, const std::string& gamePath,
                                                 std::string& log);

  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;
  virtual ~CEffect();

  EffectHandle GetTechniqueByName(const std::string& name) const;
  EffectHandle GetParameterByName(const std::string& name) const;
  bool SetTechnique(EffectHandle technique);
  EffectHandle GetCurrentTechnique() const;

  // Starts the current technique: remembers the render states its passes change. passCount,
  // when given, receives the number of passes. False when already begun.
  bool Begin(int* passCount = nullptr);
  // Applies the pass's states and program and uploads the values set since its last upload.
  // False outside Begin/End, while another pass is active, or for a pass that does not exist.
  bool BeginPass(int pass);
  // Uploads to the active pass what was set since BeginPass. False without an active pass.
  bool CommitChanges();
  bool EndPass();
  // Ends an active pass, then restores the render states remembered by Begin.
  bool End();

  // Each is false (and changes nothing) for a handle that is not a parameter of this effect or a
  // parameter of another kind. Scalars (float, int, bool) convert into one another as D3DX does;
  // a bool stores 1 for any true value. Samplers are not set: they read the texture stages.
  bool SetMatrix(EffectHandle parameter, const Matrix& m);
  bool SetVector(EffectHandle parameter, const Vector4& v);
  bool SetFloat(EffectHandle parameter, float value);
  bool SetBool(EffectHandle parameter, bool value);
  bool SetInt(EffectHandle parameter, int value);
  // The first count elements of a vec4 array (or a single vec4); elements past the declared size
  // are dropped.
  bool SetVectorArray(EffectHandle parameter, const Vector4* values, int count);
  // count floats into a float-based parameter, element after element (a float array, or the
  // components of vec4 and mat4 parameters); floats past its size are dropped.
  bool SetFloatArray(EffectHandle parameter, const float* values, int count);

  int PassCount() const { return static_cast<int>(passes_.size()); }
  const std::string& TechniqueName() const { return source_.technique; }
  // The declaration behind a parameter handle, or null.
  const EffectUniform* ParameterDesc(EffectHandle parameter) const;
  bool IsBegun() const { return begun_; }
  int ActivePass() const { return activePass_; }

 private:
  struct Value {
    std::vector<float> floats;  // float-based types
    std::vector<int> ints;      // int, bool
    int setElements = 0;        // elements set so far (the prefix that is uploaded)
    std::uint64_t generation = 0;  // 0: never set
  };
  struct Pass {
    std::unique_ptr<IShaderProgram> program;
    std::vector<int> locations;               // per parameter; -1 when the program dropped it
    std::vector<std::uint64_t> uploaded;      // generation last uploaded, per parameter
    std::vector<std::pair<RenderState, std::uint32_t>> states;
  };

  CEffect(IGraphicsDevice& device, EffectSource source);
  Value* Writable(EffectHandle parameter, bool (*accepts)(EffectParamType));
  void Touch(Value& value, int elements);
  void Upload(Pass& pass);

  IGraphicsDevice& device_;
  EffectSource source_;
  std::vector<Value> values_;
  std::vector<Pass> passes_;
  std::vector<std::pair<RenderState, std::uint32_t>> saved_;
  std::uint64_t nextGeneration_ = 1;
  bool begun_ = false;
  int activePass_ = -1;
};
