#include "platform/sdl/gl_device.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/sdl/gl_shaders.h"
#include "platform/window_view.h"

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

// D3D's filters per stage as GL's. Anisotropic and the other higher filters draw linear; a
// texture without mipmaps never gets a mipmapped filter (GL would sample it as black).
GLint GlMinFilter(std::uint32_t minFilter, std::uint32_t mipFilter, bool hasMipmaps) {
  const bool linear = minFilter >= d3d::FilterLinear;
  if (!hasMipmaps || mipFilter == d3d::FilterNone) return linear ? GL_LINEAR : GL_NEAREST;
  if (mipFilter == d3d::FilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLint GlMagFilter(std::uint32_t magFilter) { return magFilter >= d3d::FilterLinear ? GL_LINEAR : GL_NEAREST; }

GLint GlAddress(std::uint32_t address) {
  switch (address) {
    case d3d::AddressMirror: return GL_MIRRORED_REPEAT;
    case d3d::AddressClamp: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;  // D3DTADDRESS_BORDER, with D3D's default border colour 0
    case 5: return GL_CLAMP_TO_EDGE;    // D3DTADDRESS_MIRRORONCE has no GL 3.3 equivalent
    default: return GL_REPEAT;
  }
}

void ClearGlErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// D3D's limit on one draw (MaxPrimitiveCount of common hardware); it also keeps the byte count
// of a wild count far from overflowing.
constexpr int kMaxPrimitives = 0xFFFFFF;

// A frame's vertex buffer starts at this size and doubles when a frame needs more, up to the cap;
// past the cap a full buffer is replaced at the same size (a frame that is never presented, as
// in tests that only read back, must not grow it without end).
constexpr std::size_t kInitialStreamBytes = std::size_t{1} << 18;
constexpr std::size_t kMaxKeptStreamBytes = std::size_t{1} << 26;

// How long Present waits for a frame before giving up on it, in steps of kWaitStepNs.
constexpr GLuint64 kWaitStepNs = 100'000'000;
constexpr int kMaxWaitSteps = 50;

// False when the fence did not signal in time or the wait failed.
bool WaitForFence(GLsync fence) {
  // The first step flushes, so that a fence still in the client's queue can signal at all.
  GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
  for (int step = 0; step < kMaxWaitSteps; ++step) {
    const GLenum result = glClientWaitSync(fence, flags, kWaitStepNs);
    if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED) return true;
    if (result == GL_WAIT_FAILED) return false;
    flags = 0;
  }
  return false;
}

void SetAttributes(VertexFormat format) {
  const auto stride = static_cast<GLsizei>(Stride(format));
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
    : GraphicsDeviceState(width, height),
      window_(window),
      context_(context),
      link_(std::make_shared<GlDeviceLink>(GlDeviceLink{this})) {}

GlDevice::~GlDevice() {
  // Textures and programs still alive stop touching GL: the context takes their names with it.
  link_->device = nullptr;
  SDL_GL_MakeCurrent(window_, context_);
  for (GLuint& sampler : samplerObjects_) {
    if (sampler != 0) glDeleteSamplers(1, &sampler);
  }
  for (FrameBuffer& frame : frames_) {
    if (frame.fence != nullptr) glDeleteSync(frame.fence);
    for (GLuint& vao : frame.vaos) {
      if (vao != 0) glDeleteVertexArrays(1, &vao);
    }
    if (frame.vbo != 0) glDeleteBuffers(1, &frame.vbo);
  }
  if (pictureFbo_ != 0) glDeleteFramebuffers(1, &pictureFbo_);
  if (pictureColor_ != 0) glDeleteRenderbuffers(1, &pictureColor_);
  if (pictureDepth_ != 0) glDeleteRenderbuffers(1, &pictureDepth_);
  if (whiteTexture_ != 0) glDeleteTextures(1, &whiteTexture_);
  if (builtinProgram_ != 0) glDeleteProgram(builtinProgram_);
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
  if (!CreatePicture(error)) return false;
  ChooseTarget();

  clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  builtinProgram_ = BuildProgram(kBuiltinVertexShader, kBuiltinFragmentShader, error);
  if (builtinProgram_ == 0) {
    error = "built-in shader: " + error;
    return false;
  }
  uWorldViewProj_ = glGetUniformLocation(builtinProgram_, "uWorldViewProj");
  uPixelShift_ = glGetUniformLocation(builtinProgram_, "uPixelShift");
  uRemapDepth_ = glGetUniformLocation(builtinProgram_, "uRemapDepth");
  uTextured_ = glGetUniformLocation(builtinProgram_, "uTextured");
  uTexture_ = glGetUniformLocation(builtinProgram_, "uTexture");
  glUseProgram(builtinProgram_);
  glUniform1i(uTexture_, kTextureUnit);
  glUniform1i(uRemapDepth_, clipControl_ ? 0 : 1);

  // Stands in for a stage without a texture, so PCT modulates by white.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glGenSamplers(static_cast<GLsizei>(samplerObjects_.size()), samplerObjects_.data());

  for (FrameBuffer& frame : frames_) {
    glGenBuffers(1, &frame.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, frame.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kInitialStreamBytes), nullptr, GL_STREAM_DRAW);
    frame.capacity = kInitialStreamBytes;
    for (std::size_t i = 0; i < frame.vaos.size(); ++i) {
      glGenVertexArrays(1, &frame.vaos[i]);
      glBindVertexArray(frame.vaos[i]);
      SetAttributes(static_cast<VertexFormat>(i));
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

bool GlDevice::CreatePicture(std::string& error) {
  ClearGlErrors();
  glGenRenderbuffers(1, &pictureColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, pictureColor_);
  // No alpha, as D3D's display format X8R8G8B8: pictures read back opaque and a blend that
  // reads the destination's alpha reads 1.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width_, height_);
  glGenRenderbuffers(1, &pictureDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, pictureDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &pictureFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pictureColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pictureDepth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
    error = "the " + std::to_string(width_) + " x " + std::to_string(height_) +
            " picture framebuffer cannot be made (status " + std::to_string(status) + ")";
    return false;
  }
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return true;
}

void GlDevice::ChooseTarget() {
  int windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
  // A window of exactly the client size shows the frame as it is drawn: the copy through the
  // picture framebuffer would only cost time (about twice the frame on a software renderer).
  drawDirect_ = windowWidth == width_ && windowHeight == height_;
  glBindFramebuffer(GL_FRAMEBUFFER, drawDirect_ ? 0 : pictureFbo_);
}

void GlDevice::ShowPicture() {
  if (drawDirect_) return;
  int windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
  const WindowView view(width_, height_, windowWidth, windowHeight);
  const Rect picture = view.Picture();
  if (windowWidth <= 0 || windowHeight <= 0) return;  // minimised: nothing to show
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureFbo_);
  // Both framebuffers count rows from the bottom; the picture's rectangle counts from the top.
  const int bottom = windowHeight - picture.y - picture.height;
  glBlitFramebuffer(0, 0, width_, height_, picture.x, bottom, picture.x + picture.width, bottom + picture.height,
                    GL_COLOR_BUFFER_BIT, view.IsWholeScale() ? GL_NEAREST : GL_LINEAR);
}

void GlDevice::UseShaderDepthRemap() {
  if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  clipControl_ = false;
  glUseProgram(builtinProgram_);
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
  // A frame starts with its clear; the window may have changed size since the last one.
  ChooseTarget();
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
  FrameBuffer& drawn = frames_[frame_];
  if (drawn.fence != nullptr) glDeleteSync(drawn.fence);
  ShowPicture();
  drawn.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Sent now, the frame renders while the next one is built.
  glFlush();
  SDL_GL_SwapWindow(window_);
  ChooseTarget();
  BeginFrameBuffer((frame_ + 1) % kFramesInFlight);
  return PresentResult::Ok;
}

void GlDevice::BeginFrameBuffer(std::size_t slot) {
  FrameBuffer& frame = frames_[slot];
  if (frame.fence != nullptr) {
    const bool done = WaitForFence(frame.fence);
    glDeleteSync(frame.fence);
    frame.fence = nullptr;
    if (!done && frame.capacity > 0) {
      // The driver may still read the old store: writing a fresh one is safe either way.
      glBindBuffer(GL_ARRAY_BUFFER, frame.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.capacity), nullptr, GL_STREAM_DRAW);
    }
  }
  frame_ = slot;
  streamEnd_ = 0;
}

GLint GlDevice::StreamVertices(const void* vertices, std::size_t bytes, std::size_t stride) {
  FrameBuffer& frame = frames_[frame_];
  glBindBuffer(GL_ARRAY_BUFFER, frame.vbo);
  // Aligned to the stride, the draw can name its first vertex instead of moving its attributes.
  std::size_t start = (streamEnd_ + stride - 1) / stride * stride;
  if (start > frame.capacity || bytes > frame.capacity - start) {
    // Draws already made keep the old store until the driver is done with it.
    const std::size_t doubled = std::max(frame.capacity * 2, kInitialStreamBytes);
    const std::size_t capacity = std::max(bytes, std::min(doubled, kMaxKeptStreamBytes));
    ClearGlErrors();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (glGetError() != GL_NO_ERROR) {
      frame.capacity = 0;
      streamEnd_ = 0;
      return -1;
    }
    frame.capacity = capacity;
    start = 0;
  }
  // Unsynchronised: no draw still pending reads this range (earlier draws of the frame lie
  // before it, and the frame that used the buffer last has finished, see Present).
  void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes),
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  bool written = false;
  if (target != nullptr) {
    std::memcpy(target, vertices, bytes);
    written = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
  }
  if (!written) {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(bytes), vertices);
  }
  streamEnd_ = start + bytes;
  return static_cast<GLint>(start / stride);
}

void GlDevice::DrawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, VertexFormat format) {
  if (vertices == nullptr || primitiveCount <= 0 || primitiveCount > kMaxPrimitives) return;
  const auto index = static_cast<std::size_t>(format);
  if (index >= frames_[0].vaos.size()) return;
  const std::size_t count = VertexCount(type, static_cast<std::size_t>(primitiveCount));

  ApplyRenderStates();
  ApplyTextures();
  // Half a pixel right and down: D3D samples pixel centres at integer coordinates, GL at +0.5.
  const float shiftX = viewport_.width > 0 ? 1.0f / static_cast<float>(viewport_.width) : 0.0f;
  const float shiftY = viewport_.height > 0 ? -1.0f / static_cast<float>(viewport_.height) : 0.0f;
  if (GlProgram* program = OwnProgram(GetProgram()); program != nullptr) {
    glUseProgram(program->Name());
    glUniform2f(program->PixelShiftLocation(), shiftX, shiftY);
    glUniform1i(program->RemapDepthLocation(), clipControl_ ? 0 : 1);
  } else {
    glUseProgram(builtinProgram_);
    const Matrix wvp = GetTransform(TransformType::World) * GetTransform(TransformType::View) *
                       GetTransform(TransformType::Projection);
    // Rows of the D3D matrix become the columns of the GLSL one, so M * v there is p * M here.
    glUniformMatrix4fv(uWorldViewProj_, 1, GL_FALSE, &wvp.m[0][0]);
    glUniform2f(uPixelShift_, shiftX, shiftY);
    glUniform1i(uTextured_, format == VertexFormat::PC ? 0 : 1);
  }

  const GLint first = StreamVertices(vertices, count * Stride(format), Stride(format));
  if (first < 0) return;
  glBindVertexArray(frames_[frame_].vaos[index]);
  glDrawArrays(GlPrimitive(type), first, static_cast<GLsizei>(count));
  glBindVertexArray(0);
}

bool GlDevice::ReadBackBuffer(Image& out) {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
  // Only this read's errors count.
  ClearGlErrors();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawDirect_ ? 0 : pictureFbo_);
  if (drawDirect_) glReadBuffer(GL_BACK);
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

bool GlDevice::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

const GlTexture* GlDevice::OwnTexture(const ITexture* texture) const {
  const auto* gl = dynamic_cast<const GlTexture*>(texture);
  return gl != nullptr && gl->Device() == this ? gl : nullptr;
}

GlProgram* GlDevice::OwnProgram(IShaderProgram* program) const {
  auto* gl = dynamic_cast<GlProgram*>(program);
  return gl != nullptr && gl->Device() == this ? gl : nullptr;
}

void GlDevice::ApplyTextures() {
  for (int stage = 0; stage < kTextureStages; ++stage) {
    const auto s = static_cast<std::size_t>(stage);
    const GlTexture* texture = OwnTexture(textures_[s]);
    const GLuint sampler = samplerObjects_[s];
    const auto& state = samplers_[s];
    const bool mipmaps = texture != nullptr && texture->HasMipmaps();
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        GlMinFilter(state[static_cast<std::size_t>(SamplerState::MinFilter)],
                                    state[static_cast<std::size_t>(SamplerState::MipFilter)], mipmaps));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        GlMagFilter(state[static_cast<std::size_t>(SamplerState::MagFilter)]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GlAddress(state[static_cast<std::size_t>(SamplerState::AddressU)]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GlAddress(state[static_cast<std::size_t>(SamplerState::AddressV)]));
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->Name() : whiteTexture_);
    glBindSampler(static_cast<GLuint>(stage), sampler);
  }
  glActiveTexture(GL_TEXTURE0);
}

std::unique_ptr<ITexture> GlDevice::CreateTexture(const Image& image, bool mipmaps, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "the image is empty";
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.rgba.size() < bytes) {
    error = "the image holds fewer pixels than its size";
    return nullptr;
  }
  if (!MakeCurrent()) {
    error = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
    return nullptr;
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (image.width > maxSize || image.height > maxSize) {
    error = "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " pixels; this display takes textures up to " + std::to_string(maxSize);
    return nullptr;
  }
  ClearGlErrors();
  GLuint name = 0;
  glGenTextures(1, &name);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  // The top row goes first, so texture coordinate v = 0 is the image's top as in D3D.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  // Complete with level 0 alone when there are no mipmaps, whatever filter samples it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps ? 1000 : 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (GLenum status = glGetError(); status != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    ClearGlErrors();
    error = "OpenGL error " + std::to_string(status) + " while uploading a " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + " texture";
    return nullptr;
  }
  return std::make_unique<GlTexture>(link_, name, image.width, image.height, mipmaps);
}

std::unique_ptr<IShaderProgram> GlDevice::CreateProgram(const std::string& vertexSource,
                                                        const std::string& fragmentSource, std::string& log) {
  if (!MakeCurrent()) {
    log = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
    return nullptr;
  }
  return GlProgram::Build(link_, vertexSource, fragmentSource, log);
}

void GlDevice::ReleaseTexture(const ITexture* texture, GLuint name) {
  for (ITexture*& bound : textures_) {
    if (bound == texture) bound = nullptr;
  }
  if (MakeCurrent()) glDeleteTextures(1, &name);
}

void GlDevice::ReleaseProgram(const IShaderProgram* program, GLuint name) {
  if (GetProgram() == program) SetProgram(nullptr);
  if (MakeCurrent()) glDeleteProgram(name);
}

}  // namespace platform::sdl
