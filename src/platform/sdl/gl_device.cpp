#include "platform/sdl/gl_device.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/sdl/gl_shaders.h"

namespace platform::sdl {
namespace {

GLenum GlCompare(std::uint32_t func) {
  switch (func) {
    case d3d::CmpNever: return GL_NEVER;
    case d3d::CmpLess: return GL_LESS;
    case d3d::CmpEqual: return GL_EQUAL;
    case d3d::CmpLessEqual: return GL_LEQUAL;
    case d3d::CmpGreater: return GL_GREATER;
    case d3d::CmpNotEqual: return GL_NOTEQUAL;
    case d3d::CmpGreaterEqual: return GL_GEQUAL;
    case d3d::CmpAlways: return GL_ALWAYS;
    default: return GL_LEQUAL;
  }
}

GLenum GlBlend(std::uint32_t blend, GLenum fallback) {
  switch (blend) {
    case d3d::BlendZero: return GL_ZERO;
    case d3d::BlendOne: return GL_ONE;
    case d3d::BlendSrcColor: return GL_SRC_COLOR;
    case d3d::BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case d3d::BlendSrcAlpha: return GL_SRC_ALPHA;
    case d3d::BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case d3d::BlendDestAlpha: return GL_DST_ALPHA;
    case d3d::BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case d3d::BlendDestColor: return GL_DST_COLOR;
    case d3d::BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;  // D3DBLEND_SRCALPHASAT
    default: return fallback;
  }
}

GLenum GlPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// Vertices that primitiveCount primitives take, as D3D counts them.
std::size_t VertexCount(PrimitiveType type, std::size_t primitives) {
  switch (type) {
    case PrimitiveType::PointList: return primitives;
    case PrimitiveType::LineList: return primitives * 2;
    case PrimitiveType::LineStrip: return primitives + 1;
    case PrimitiveType::TriangleList: return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitives + 2;
  }
  return 0;
}

std::size_t Stride(VertexFormat format) {
  switch (format) {
    case VertexFormat::PNT: return sizeof(VertexPNT);
    case VertexFormat::PC: return sizeof(VertexPC);
    case VertexFormat::PCT: return sizeof(VertexPCT);
  }
  return 0;
}

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// D3D's limit on one draw (MaxPrimitiveCount of common hardware); it also keeps the byte count
// of a wild count far from overflowing.
constexpr int kMaxPrimitives = 0xFFFFFF;

}  // namespace

std::unique_ptr<GlDevice> GlDevice::Create(SDL_Window* window, int width, int height, std::string& error) {
  if (window == nullptr) {
    error = "no window to draw on";
    return nullptr;
  }
  if (width <= 0 || height <= 0) {
    error = "back buffer size is not positive";
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlDevice> device(new GlDevice(window, context, width, height));
  if (!device->Init(error)) return nullptr;
  return device;
}

GlDevice::GlDevice(SDL_Window* window, SDL_GLContext context, int width, int height)
    : GraphicsDeviceState(width, height), window_(window), context_(context) {}

GlDevice::~GlDevice() {
  SDL_GL_MakeCurrent(window_, context_);
  for (Stream& stream : streams_) {
    if (stream.vbo != 0) glDeleteBuffers(1, &stream.vbo);
    if (stream.vao != 0) glDeleteVertexArrays(1, &stream.vao);
  }
  if (whiteTexture_ != 0) glDeleteTextures(1, &whiteTexture_);
  if (program_ != 0) glDeleteProgram(program_);
  SDL_GL_DeleteContext(context_);
}

bool GlDevice::Init(std::string& error) {
  if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    error = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
    return false;
  }
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available (the context is " + std::to_string(epoxy_gl_version()) + ")";
    return false;
  }
  // Vertical sync where the display has it; Xvfb refuses, which only means no wait.
  SDL_GL_SetSwapInterval(1);

  clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  program_ = BuildProgram(kBuiltinVertexShader, kBuiltinFragmentShader, error);
  if (program_ == 0) {
    error = "built-in shader: " + error;
    return false;
  }
  uWorldViewProj_ = glGetUniformLocation(program_, "uWorldViewProj");
  uPixelShift_ = glGetUniformLocation(program_, "uPixelShift");
  uRemapDepth_ = glGetUniformLocation(program_, "uRemapDepth");
  uTextured_ = glGetUniformLocation(program_, "uTextured");
  uTexture_ = glGetUniformLocation(program_, "uTexture");
  glUseProgram(program_);
  glUniform1i(uTexture_, kTextureUnit);
  glUniform1i(uRemapDepth_, clipControl_ ? 0 : 1);

  // Stands in for the bound texture until textures exist, so PCT modulates by white.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  for (std::size_t i = 0; i < streams_.size(); ++i) {
    const auto format = static_cast<VertexFormat>(i);
    const auto stride = static_cast<GLsizei>(Stride(format));
    Stream& stream = streams_[i];
    glGenVertexArrays(1, &stream.vao);
    glGenBuffers(1, &stream.vbo);
    glBindVertexArray(stream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
    switch (format) {
      case VertexFormat::PNT:
        glEnableVertexAttribArray(kAttribNormal);
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(VertexPNT, nx)));
        glEnableVertexAttribArray(kAttribTexCoord);
        glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(VertexPNT, u)));
        break;
      case VertexFormat::PC:
        // A little-endian ARGB word is the bytes B, G, R, A: GL_BGRA reads them as r, g, b, a.
        glEnableVertexAttribArray(kAttribColor);
        glVertexAttribPointer(kAttribColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              Offset(offsetof(VertexPC, color)));
        break;
      case VertexFormat::PCT:
        glEnableVertexAttribArray(kAttribColor);
        glVertexAttribPointer(kAttribColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              Offset(offsetof(VertexPCT, color)));
        glEnableVertexAttribArray(kAttribTexCoord);
        glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(VertexPCT, u)));
        break;
    }
  }
  glBindVertexArray(0);
  // A format without colours reads this constant instead (PNT draws white).
  glVertexAttrib4f(kAttribColor, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib2f(kAttribTexCoord, 0.0f, 0.0f);

  // D3D culls counter-clockwise triangles by default: its front faces are the clockwise ones.
  glFrontFace(GL_CW);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ApplyRenderStates();
  if (GLenum status = glGetError(); status != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(status) + " while preparing the device";
    return false;
  }
  return true;
}

void GlDevice::UseShaderDepthRemap() {
  if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  clipControl_ = false;
  glUseProgram(program_);
  glUniform1i(uRemapDepth_, 1);
}

void GlDevice::ApplyRenderStates() {
  // D3D's viewport origin is the top-left corner, GL's the bottom-left.
  glViewport(viewport_.x, height_ - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
  glDepthRange(viewport_.minZ, viewport_.maxZ);

  if (GetRenderState(RenderState::ZEnable) != 0) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GetRenderState(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);
  glDepthFunc(GlCompare(GetRenderState(RenderState::ZFunc)));

  switch (GetRenderState(RenderState::CullMode)) {
    case d3d::CullNone:
      glDisable(GL_CULL_FACE);
      break;
    case d3d::CullCW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    default:  // CullCCW
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
  }

  switch (GetRenderState(RenderState::FillMode)) {
    case d3d::FillPoint: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case d3d::FillWireframe: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }

  if (GetRenderState(RenderState::AlphaBlendEnable) != 0) {
    glEnable(GL_BLEND);
    glBlendFunc(GlBlend(GetRenderState(RenderState::SrcBlend), GL_ONE),
                GlBlend(GetRenderState(RenderState::DestBlend), GL_ZERO));
  } else {
    glDisable(GL_BLEND);
  }
}

void GlDevice::SetViewport(const Viewport& viewport) {
  GraphicsDeviceState::SetViewport(viewport);
  glViewport(viewport_.x, height_ - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
  glDepthRange(viewport_.minZ, viewport_.maxZ);
}

void GlDevice::Clear(std::uint32_t argb, float depth) {
  auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
  // The whole buffer, whatever the masks the last draw left.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(channel(16), channel(8), channel(0), channel(24));
  glClearDepth(depth < 0.0f ? 0.0 : depth > 1.0f ? 1.0 : static_cast<double>(depth));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

PresentResult GlDevice::Present() {
  SDL_GL_SwapWindow(window_);
  return PresentResult::Ok;
}

void GlDevice::DrawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, VertexFormat format) {
  if (vertices == nullptr || primitiveCount <= 0 || primitiveCount > kMaxPrimitives) return;
  const auto index = static_cast<std::size_t>(format);
  if (index >= streams_.size()) return;
  const std::size_t count = VertexCount(type, static_cast<std::size_t>(primitiveCount));

  ApplyRenderStates();
  glUseProgram(program_);
  const Matrix wvp = GetTransform(TransformType::World) * GetTransform(TransformType::View) *
                     GetTransform(TransformType::Projection);
  // Rows of the D3D matrix become the columns of the GLSL one, so M * v there is p * M here.
  glUniformMatrix4fv(uWorldViewProj_, 1, GL_FALSE, &wvp.m[0][0]);
  // Half a pixel right and down: D3D samples pixel centres at integer coordinates, GL at +0.5.
  const float shiftX = viewport_.width > 0 ? 1.0f / static_cast<float>(viewport_.width) : 0.0f;
  const float shiftY = viewport_.height > 0 ? -1.0f / static_cast<float>(viewport_.height) : 0.0f;
  glUniform2f(uPixelShift_, shiftX, shiftY);
  glUniform1i(uTextured_, format == VertexFormat::PC ? 0 : 1);
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);

  const Stream& stream = streams_[index];
  glBindVertexArray(stream.vao);
  glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
  // A fresh store per draw: the driver need not wait for the previous draw to finish reading.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * Stride(format)), vertices, GL_STREAM_DRAW);
  glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
  glBindVertexArray(0);
}

bool GlDevice::ReadBackBuffer(Image& out) {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
  // Only this read's errors count.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  if (glGetError() != GL_NO_ERROR) return false;
  out.width = width_;
  out.height = height_;
  out.rgba.resize(bottomUp.size());
  // GL's first row is the bottom one.
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&out.rgba[static_cast<std::size_t>(y) * rowBytes],
                &bottomUp[static_cast<std::size_t>(height_ - 1 - y) * rowBytes], rowBytes);
  }
  return true;
}

}  // namespace platform::sdl
