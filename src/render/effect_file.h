#pragma once
// The effect file format: GLSL 330 split into sections by marker lines.
//
//   #technique NAME                  one per file, before everything else
//   #common                          optional, once, before the first pass: parameter
//                                    (uniform) declarations and functions shared by every stage
//   #pass N [state=value ...]        passes numbered 0, 1, 2, ... in order
//   #vertex                          inside a pass: the vertex stage
//   #fragment                        inside a pass: the fragment stage
//
// A marker is a line whose first non-blank text is one of these words; every other line
// (including GLSL's own #define, #if, ...) belongs to the section above it. Outside sections only
// comments and blank lines may stand. The parameters of the effect are exactly the uniforms
// declared in #common; a stage may not declare uniforms of its own.
//
// Pure text processing: no device, no files. The effect (render/effect.h) compiles the result.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics_device.h"

enum class EffectParamType { Float, Vec4, Mat4, Int, Bool, Sampler2D };

// Floats per element for float-based types, 1 for the integer-based ones.
int EffectParamComponents(EffectParamType type);
bool EffectParamIsFloat(EffectParamType type);
const char* EffectParamTypeName(EffectParamType type);

struct EffectUniform {
  std::string name;
  EffectParamType type = EffectParamType::Float;
  int arraySize = 0;  // 0: not an array
  int line = 0;       // line of the declaration in the file
  int Elements() const { return arraySize > 0 ? arraySize : 1; }
};

struct EffectPass {
  int number = 0;
  int line = 0;
  // The render states the marker line names, in the order named; states not named stay as the
  // device has them.
  std::vector<std::pair<RenderState, std::uint32_t>> states;
  std::string vertex;
  std::string fragment;
  int vertexLine = 0;  // line of the first text line of the section
  int fragmentLine = 0;
};

struct EffectSource {
  std::string technique;
  std::string common;
  int commonLine = 0;  // 0 when the file has no #common section
  std::vector<EffectUniform> uniforms;
  std::vector<EffectPass> passes;

  // The GLSL of one stage of a pass (without #version): the common section, then the stage, each
  // behind a #line directive so that compiler messages name the lines of the file.
  std::string VertexSource(const EffectPass& pass) const;
  std::string FragmentSource(const EffectPass& pass) const;
};

// Parses a whole file. On failure returns false and one message "FILE(LINE): text" in error.
bool ParseEffectFile(std::string_view text, const std::string& fileName, EffectSource& out, std::string& error);

// The limits of one declaration; larger arrays are refused as data errors.
constexpr int kMaxEffectArraySize = 1024;
constexpr int kMaxEffectPasses = 64;
