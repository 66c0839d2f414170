#pragma once
// The device's built-in GLSL programs and the helpers that build programs.

#include <epoxy/gl.h>

#include <string>

namespace platform::sdl {

// Fixed vertex attribute locations of every program the device draws with.
enum AttribLocation : GLuint {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribColor = 2,  // ARGB bytes read as BGRA, normalised; white where a format has none
  kAttribTexCoord = 3,
};
// The texture unit of the stage-0 texture (stage N is unit N).
constexpr GLint kTextureUnit = 0;

// The built-in program: position through uWorldViewProj, vertex colour, optionally modulated
// by the texture at kTextureUnit (uTextured). uPixelShift moves every vertex by that much of
// clip space per unit of w (the D3D pixel-centre correction); uRemapDepth turns clip depth
// 0..w into GL's -w..w where the context cannot be told to use 0..1 itself.
extern const char* const kBuiltinVertexShader;
extern const char* const kBuiltinFragmentShader;

// Compiles and links a program with the fixed attribute locations bound to the names aPosition,
// aNormal, aColor and aTexCoord (layout qualifiers in the source take precedence); 0 on failure
// with the logs of both stages, or the link log, in error.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace platform::sdl
