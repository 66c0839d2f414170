/*
 * Holds the GLSL of the built-in program and turns a pair of sources into a linked GL program.
 * BuildProgram compiles both stages, fixes the attribute locations, links, and drops the shader
 * objects whatever the outcome. A failure gives 0 with the reason in error; on success error is
 * left untouched. A GL context must be current throughout.
 */
#include "platform/sdl/gl_shaders.h"

#include <vector>

namespace platform::sdl {

// With uRemapDepth and w = 2, depths 0, 1 and 2 become -2, 0 and 2. The remap uses w before the
// divide, so it holds for perspective too.
const char* const kBuiltinVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexCoord;
uniform mat4 uWorldViewProj;
uniform vec2 uPixelShift;
uniform bool uRemapDepth;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
  vec4 p = uWorldViewProj * vec4(aPosition, 1.0);
  p.xy += uPixelShift * p.w;
  if (uRemapDepth) p.z = 2.0 * p.z - p.w;
  gl_Position = p;
  vColor = aColor;
  vTexCoord = aTexCoord;
}
)";

const char* const kBuiltinFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform bool uTextured;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uTextured) c *= texture(uTexture, vTexCoord);
  fragColor = c;
}
)";

namespace {

// Empty when the driver has nothing to say. The spare zero byte keeps the buffer terminated when
// it is read as a C string.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log.data();
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  return log.data();
}

// Returns a shader the caller must delete, or 0 with the stage's name put before the log.
GLuint Compile(GLenum stage, const char* source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  // Both stages are compiled even when the first fails, so that one log names every fault.
  std::string vertexLog;
  std::string fragmentLog;
  GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, vertexLog);
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentLog);
  if (vertex == 0 || fragment == 0) {
    error = vertexLog;
    // Keeps the second stage's log from running on from the last line of the first.
    if (!error.empty() && !fragmentLog.empty() && error.back() != '\n') error += '\n';
    error += fragmentLog;
    // One stage may have compiled although the other failed, and its shader would otherwise leak.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Sources that declare no locations still get the fixed ones.
  glBindAttribLocation(program, kAttribPosition, "aPosition");
  glBindAttribLocation(program, kAttribNormal, "aNormal");
  glBindAttribLocation(program, kAttribColor, "aColor");
  glBindAttribLocation(program, kAttribTexCoord, "aTexCoord");
  // Attribute bindings take effect only at linking, so they have to be made before this call.
  // Binding a name the source does not use is harmless.
  glLinkProgram(program);
  // A linked program keeps its own code. An attached shader is only marked for deletion, so
  // detaching first lets the deletes free it at once.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log belongs to the program object and must be read before that is deleted.
    error = "link: " + ProgramLog(program);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace platform::sdl
