/*
 * Turns the shader sources of an effect pass into a linked GL program and keeps what is needed to
 * set its uniforms by location. Build wraps the sources, links them, then has ReadUniforms fill a
 * sorted slot table and give each listed sampler its texture unit. The setters look a location up
 * in that table, convert the caller's values to the uniform's type and clamp the count to the
 * elements left. Setters and destructors go through the shared device link first, so they do
 * nothing once the device is gone.
 */
#include "platform/sdl/gl_resources.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/sdl/gl_device.h"
#include "platform/sdl/gl_shaders.h"

namespace platform::sdl {
namespace {

// The author's main() is renamed and called from ours, which then moves gl_Position from D3D's
// clip space onto GL's exactly as the built-in shaders do. #line keeps the author's line numbers.
constexpr std::string_view kVertexPrologue =
    "#version 330 core\n"
    "uniform vec2 mahoroba_PixelShift;\n"
    "uniform bool mahoroba_RemapDepth;\n"
    "#define main mahoroba_EffectMain\n"
    "#line 1\n";
// The #undef has to come before the real main(), or that one would be renamed too. The shift is
// multiplied by w so that the later divide by w leaves it the same size at every depth.
constexpr std::string_view kVertexEpilogue =
    "#undef main\n"
    "void main() {\n"
    "  mahoroba_EffectMain();\n"
    "  gl_Position.xy += mahoroba_PixelShift * gl_Position.w;\n"
    "  if (mahoroba_RemapDepth) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";
// The prologue supplies #version, which GLSL wants ahead of everything else, so an author's source
// must not bring its own. The fragment stage needs no wrapper, as the position is settled in the
// vertex stage.
constexpr std::string_view kFragmentPrologue =
    "#version 330 core\n"
    "#line 1\n";

// A sampler type outside this list is given no unit by ReadUniforms, and the setters skip it
// because both component counts come out 0.
bool IsSampler(GLenum type) {
  switch (type) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_ARRAY:
    case GL_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_2D:
      return true;
    default:
      return false;
  }
}

// Floats per element of a float-settable uniform type (bools take floats too); 0 for others.
int FloatComponents(GLenum type) {
  switch (type) {
    case GL_FLOAT: case GL_BOOL: return 1;
    case GL_FLOAT_VEC2: case GL_BOOL_VEC2: return 2;
    case GL_FLOAT_VEC3: case GL_BOOL_VEC3: return 3;
    case GL_FLOAT_VEC4: case GL_BOOL_VEC4: return 4;
    case GL_FLOAT_MAT2: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 0;
  }
}

// Ints per element of an int-settable uniform type (ints, bools, samplers); 0 for others.
int IntComponents(GLenum type) {
  switch (type) {
    case GL_INT: case GL_BOOL: return 1;
    case GL_INT_VEC2: case GL_BOOL_VEC2: return 2;
    case GL_INT_VEC3: case GL_BOOL_VEC3: return 3;
    case GL_INT_VEC4: case GL_BOOL_VEC4: return 4;
    default: return IsSampler(type) ? 1 : 0;
  }
}

// The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte in a source
// can be.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Where a name first stands as a whole word in source; npos when nowhere.
std::size_t FirstWord(const std::string& source, const std::string& name) {
  for (std::size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
    const bool startOk = at == 0 || !IsWordChar(source[at - 1]);
    const std::size_t end = at + name.size();
    if (startOk && (end >= source.size() || !IsWordChar(source[end]))) return at;
  }
  return std::string::npos;
}

// The epilogue opens with a preprocessor directive, which must start its own line. Without the
// newline, a source ending in a // comment would swallow it.
std::string WithNewline(const std::string& source) {
  return source.empty() || source.back() == '\n' ? source : source + '\n';
}

}  // namespace

GlTexture::~GlTexture() {
  if (link_->device != nullptr) link_->device->ReleaseTexture(this, name_);
}

GlProgram::GlProgram(std::shared_ptr<GlDeviceLink> link, GLuint name) : link_(std::move(link)), name_(name) {}

GlProgram::~GlProgram() {
  if (link_->device != nullptr) link_->device->ReleaseProgram(this, name_);
}

// Calls GL without making the context current, so the caller must have done that. The link is
// moved only after the program has linked; on failure nothing is left to release.
std::unique_ptr<GlProgram> GlProgram::Build(std::shared_ptr<GlDeviceLink> link, const std::string& vertexSource,
                                            const std::string& fragmentSource, std::string& log) {
  std::string vertex(kVertexPrologue);
  vertex += WithNewline(vertexSource);
  vertex += kVertexEpilogue;
  std::string fragment(kFragmentPrologue);
  fragment += fragmentSource;
  const GLuint name = BuildProgram(vertex.c_str(), fragment.c_str(), log);
  if (name == 0) return nullptr;
  std::unique_ptr<GlProgram> program(new GlProgram(std::move(link), name));
  // Gets the sources as the author wrote them, so the order of samplers is judged without the
  // wrapper's text.
  program->ReadUniforms(vertexSource, fragmentSource);
  return program;
}

void GlProgram::ReadUniforms(const std::string& vertexSource, const std::string& fragmentSource) {
  pixelShift_ = glGetUniformLocation(name_, "mahoroba_PixelShift");
  remapDepth_ = glGetUniformLocation(name_, "mahoroba_RemapDepth");
  GLint count = 0;
  glGetProgramiv(name_, GL_ACTIVE_UNIFORMS, &count);
  GLint maxLength = 0;
  glGetProgramiv(name_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  // Sized for the longest name GL reports, and never empty even when the program has no active
  // uniforms.
  std::vector<char> buffer(static_cast<std::size_t>(std::max(maxLength, 1)) + 1, '\0');

  struct Sampler {
    std::size_t order;
    GLint location;
    GLint size;
  };
  std::vector<Sampler> samplers;
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(name_, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                       buffer.data());
    std::string uniform(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
    std::string base = uniform;
    // GL reports an array under the name of its first element, "name[0]". The bare name is needed
    // to build the other element names and to find the word in the sources.
    if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
    // Every element of an array has its own location; a set at one fills the elements after it.
    const GLint elements = std::clamp(size, 1, 4096);
    for (GLint e = 0; e < elements; ++e) {
      const std::string element = elements > 1 ? base + "[" + std::to_string(e) + "]" : uniform;
      const GLint location = glGetUniformLocation(name_, element.c_str());
      // The slot stores how many elements remain from here on: an array of 4 gives 4, 3, 2, 1. A
      // uniform without a location, such as a member of a uniform block, gets no slot.
      if (location >= 0) slots_.push_back({location, type, elements - e});
    }
    if (IsSampler(type)) {
      const GLint location = glGetUniformLocation(name_, uniform.c_str());
      const std::size_t inVertex = FirstWord(vertexSource, base);
      const std::size_t inFragment = FirstWord(fragmentSource, base);
      // npos is the largest size_t, so min picks the offset from the stage that names the sampler;
      // if both do, the smaller offset counts.
      if (location >= 0) samplers.push_back({std::min(inVertex, inFragment), location, elements});
    }
  }
  // Find does a binary search and relies on this order. The table does not change afterwards, so
  // the pointers Find returns stay valid as long as the program.
  std::sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) { return a.location < b.location; });

  // Samplers take the texture units in the order the sources declare them: the first stage 0,
  // the second stage 1; any further ones share unit 0.
  std::stable_sort(samplers.begin(), samplers.end(),
                   [](const Sampler& a, const Sampler& b) { return a.order < b.order; });
  // glUniform calls act on the program in use, so this one must be selected before its samplers
  // are set.
  glUseProgram(name_);
  for (std::size_t i = 0; i < samplers.size(); ++i) {
    const int unit = i < static_cast<std::size_t>(GraphicsDeviceState::kTextureStages) ? static_cast<int>(i) : 0;
    // A sampler array takes one place in the order, and all its elements read from the same unit.
    const std::vector<GLint> units(static_cast<std::size_t>(samplers[i].size), unit);
    glUniform1iv(samplers[i].location, samplers[i].size, units.data());
  }
}

// Tries the name as given, then its other array spelling. A name that ends in another index, such
// as "a[2]", gets no second try. Returns -1 for an unknown name or when the context cannot be made
// current.
int GlProgram::UniformLocation(const std::string& name) {
  if (name.empty() || !MakeCurrent()) return -1;
  GLint location = glGetUniformLocation(name_, name.c_str());
  if (location >= 0) return location;
  // Arrays answer to both "name" and "name[0]".
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) {
    location = glGetUniformLocation(name_, name.substr(0, name.size() - 3).c_str());
  } else if (name.back() != ']') {
    location = glGetUniformLocation(name_, (name + "[0]").c_str());
  }
  return location;
}

// Null when no active uniform has this location, which makes the setters ignore stale or made-up
// locations.
const GlProgram::Slot* GlProgram::Find(int location) const {
  auto it = std::lower_bound(slots_.begin(), slots_.end(), location,
                             [](const Slot& slot, int value) { return slot.location < value; });
  return it != slots_.end() && it->location == location ? &*it : nullptr;
}

bool GlProgram::MakeCurrent() { return link_->device != nullptr && link_->device->MakeCurrent(); }

void GlProgram::UploadFloats(int location, const float* values, int floatCount) {
  if (location < 0 || values == nullptr || floatCount <= 0) return;
  const Slot* slot = Find(location);
  if (slot == nullptr || !MakeCurrent()) return;
  // The draw picks its program itself, so leaving this one current changes no later draw.
  glUseProgram(name_);
  // Bools are in both component tables and are taken here, so the int branch below sees only ints
  // and samplers.
  if (const int per = FloatComponents(slot->type); per > 0) {
    // Only whole elements are sent: 7 floats for a vec2 array make 3, and the last float is
    // dropped. The clamp also matters for a plain uniform, where GL rejects a count above 1.
    const GLsizei n = std::min(floatCount / per, slot->remaining);
    if (n <= 0) return;
    switch (slot->type) {
      case GL_FLOAT: case GL_BOOL: glUniform1fv(location, n, values); break;
      case GL_FLOAT_VEC2: case GL_BOOL_VEC2: glUniform2fv(location, n, values); break;
      case GL_FLOAT_VEC3: case GL_BOOL_VEC3: glUniform3fv(location, n, values); break;
      case GL_FLOAT_VEC4: case GL_BOOL_VEC4: glUniform4fv(location, n, values); break;
      case GL_FLOAT_MAT2: glUniformMatrix2fv(location, n, GL_FALSE, values); break;
      case GL_FLOAT_MAT3: glUniformMatrix3fv(location, n, GL_FALSE, values); break;
      default: glUniformMatrix4fv(location, n, GL_FALSE, values); break;
    }
    return;
  }
  // Floats given to an int uniform are truncated, as D3DX converts them.
  if (const int per = IntComponents(slot->type); per > 0) {
    const GLsizei n = std::min(floatCount / per, slot->remaining);
    if (n <= 0) return;
    // Building the ints from a float range converts each value toward zero: 2.9 becomes 2 and -2.9
    // becomes -2.
    std::vector<GLint> ints(values, values + static_cast<std::size_t>(n) * static_cast<std::size_t>(per));
    switch (per) {
      case 1: glUniform1iv(location, n, ints.data()); break;
      case 2: glUniform2iv(location, n, ints.data()); break;
      case 3: glUniform3iv(location, n, ints.data()); break;
      default: glUniform4iv(location, n, ints.data()); break;
    }
  }
}

void GlProgram::SetFloats(int location, const float* values, int count) { UploadFloats(location, values, count); }

void GlProgram::SetVec4s(int location, const float* values, int count) {
  // The limit keeps the product within an int: 2^24 times 4 is 2^26, and the 16 floats of a matrix
  // in SetMatrices make 2^28.
  if (count > 0 && count <= (1 << 24)) UploadFloats(location, values, count * 4);
}

void GlProgram::SetMatrices(int location, const float* values, int count) {
  if (count > 0 && count <= (1 << 24)) UploadFloats(location, values, count * 16);
}

// Ints, bools and samplers take the values directly. A float uniform gets a converted copy through
// UploadFloats, which selects the context and program itself.
void GlProgram::SetInts(int location, const int* values, int count) {
  if (location < 0 || values == nullptr || count <= 0) return;
  const Slot* slot = Find(location);
  if (slot == nullptr) return;
  if (const int per = IntComponents(slot->type); per > 0) {
    const GLsizei n = std::min(count / per, slot->remaining);
    if (n <= 0 || !MakeCurrent()) return;
    glUseProgram(name_);
    switch (per) {
      case 1: glUniform1iv(location, n, values); break;
      case 2: glUniform2iv(location, n, values); break;
      case 3: glUniform3iv(location, n, values); break;
      default: glUniform4iv(location, n, values); break;
    }
    return;
  }
  if (const int per = FloatComponents(slot->type); per > 0) {
    // Converts no more than the uniform can hold: with 10 ints for a vec3 that has 2 elements
    // left, 6 are used.
    const int used = std::min(count, per * slot->remaining);
    const std::vector<float> floats(values, values + used);
    UploadFloats(location, floats.data(), used);
  }
}

}  // namespace platform::sdl
