#pragma once
// The graphics device over an OpenGL 3.3 core context on the main window.
//
// Keeps the D3D state values in GraphicsDeviceState and puts them into GL before every draw,
// hiding what differs between the two: clip depth 0..1, clockwise front faces, D3D's pixel
// centres on integer coordinates, ARGB vertex colours, a top-left viewport origin. The device
// owns its GL context: destroy it before the window and before the backend quits SDL.
// Textures and programs it creates may outlive it (see gl_resources.h).
//
// Textures and sampler states are put into GL at draw time: stage N is texture unit N, with a
// sampler object per stage carrying the stage's D3D filters and addressing. A stage without a
// texture samples a white texel, so the built-in shaders draw the plain vertex colour there.
// An effect program gets the same clip-space mapping as the built-in shaders: the device wraps
// the author's vertex main() in its own (gl_resources.cpp).
//
// The device draws into a framebuffer of its own at the back buffer's size (the game's client
// size), never into the window: Present scales that picture into the window where the window's
// view puts it (platform/window_view.h; nearest pixels at whole scales), the rest black, then
// swaps. ReadBackBuffer reads the device's framebuffer, so pictures are the client size at any
// window size.
//
// Draws stream their vertices into one buffer per frame, each draw appending after the last, and
// two such buffers alternate. Present fences the frame it ends and waits for the frame before it,
// so the driver never holds more than two frames of work: without the wait a software renderer
// that never blocks on a swap (the offscreen driver) falls ever further behind and its queued
// frames take memory without bound.

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>

#include "platform/graphics_device.h"
#include "platform/sdl/gl_resources.h"

namespace platform::sdl {

class GlDevice : public GraphicsDeviceState {
 public:
  // A context on window with a back buffer of width x height; null with a reason on failure.
  static std::unique_ptr<GlDevice> Create(SDL_Window* window, int width, int height, std::string& error);

  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;
  ~GlDevice() override;

  void Clear(std::uint32_t argb, float depth) override;
  void BeginScene() override {}
  void EndScene() override {}
  // Swaps; a GL context is never lost, so this never reports DeviceLost.
  PresentResult Present() override;
  void SetViewport(const Viewport& viewport) override;
  void DrawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices,
                       VertexFormat format) override;
  bool ReadBackBuffer(Image& out) override;

  std::unique_ptr<ITexture> CreateTexture(const Image& image, bool mipmaps, std::string& error) override;
  std::unique_ptr<IShaderProgram> CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                                std::string& log) override;

  // Makes the device's context current (resources call this before touching GL).
  bool MakeCurrent();
  // A texture or program of this device is going: unbind it everywhere, then delete its name.
  void ReleaseTexture(const ITexture* texture, GLuint name);
  void ReleaseProgram(const IShaderProgram* program, GLuint name);

  // Puts the render states and the viewport into GL (every draw does this first).
  void ApplyRenderStates();
  // True when the context takes 0..1 clip depth itself; otherwise the shaders remap it.
  bool HasClipControl() const { return clipControl_; }
  // Takes the path of a context without clip control even where it has one, so that the
  // shader remap can be checked on any machine.
  void UseShaderDepthRemap();
  // Scales the picture into the window's own framebuffer, bars black (Present's first step;
  // public so that the window's pixels can be read before a swap).
  void ShowPicture();

 private:
  GlDevice(SDL_Window* window, SDL_GLContext context, int width, int height);
  bool Init(std::string& error);
  // The device's own texture or program behind an interface pointer; null for anything else.
  const GlTexture* OwnTexture(const ITexture* texture) const;
  GlProgram* OwnProgram(IShaderProgram* program) const;
  void ApplyTextures();
  // Copies bytes of vertices of stride bytes into the frame's buffer; the vertex index the draw
  // starts at, or -1 when GL refused the store.
  GLint StreamVertices(const void* vertices, std::size_t bytes, std::size_t stride);
  // The frame's buffer: waits for the last frame that drew from it and starts it empty.
  void BeginFrameBuffer(std::size_t slot);

  // Frames whose vertices may be in the driver's hands at once: the one being drawn and the one
  // before it.
  static constexpr std::size_t kFramesInFlight = 2;
  struct FrameBuffer {
    GLuint vbo = 0;
    std::size_t capacity = 0;
    GLsync fence = nullptr;  // set when its frame is presented
    std::array<GLuint, 3> vaos{};  // indexed by VertexFormat, reading vbo
  };

  // The device's framebuffer (colour and depth at the back buffer's size), bound for every draw.
  bool CreatePicture(std::string& error);
  // Binds the window's own framebuffer when it has the client size, else the picture's.
  void ChooseTarget();

  SDL_Window* window_;
  SDL_GLContext context_;
  bool clipControl_ = false;
  GLuint pictureFbo_ = 0;
  bool drawDirect_ = false;  // drawing into the window's framebuffer, which has the client size
  GLuint pictureColor_ = 0;
  GLuint pictureDepth_ = 0;
  std::shared_ptr<GlDeviceLink> link_;
  GLuint builtinProgram_ = 0;
  GLint uWorldViewProj_ = -1;
  GLint uPixelShift_ = -1;
  GLint uRemapDepth_ = -1;
  GLint uTextured_ = -1;
  GLint uTexture_ = -1;
  GLuint whiteTexture_ = 0;
  std::array<GLuint, kTextureStages> samplerObjects_{};
  std::array<FrameBuffer, kFramesInFlight> frames_{};
  std::size_t frame_ = 0;       // the slot in frames_ being drawn
  std::size_t streamEnd_ = 0;   // bytes of it used so far this frame
};

}  // namespace platform::sdl
