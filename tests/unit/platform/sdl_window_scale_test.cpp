// The scaled window over the real SDL backend: its size, the device's picture shown N times
// larger with crisp pixels, the pointer read and warped in client pixels, and F11/F12 kept from
// the game.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "offscreen_support.h"
#include "sdl_events.h"
#include "platform/sdl/gl_device.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_window.h"

namespace {

using testing_support::KeyEvent;

std::unique_ptr<platform::IBackend> Backend(const char* driver) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old != nullptr ? old : "";
  setenv("SDL_VIDEODRIVER", driver, 1);
  std::string error;
  auto backend = platform::CreateSdlBackend(error);
  if (old != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  return backend;
}

platform::sdl::SdlWindow& WindowOf(platform::IBackend& backend) {
  return dynamic_cast<platform::sdl::SdlWindow&>(backend.Window());
}

TEST(SdlScaledWindow, IsScaleTimesTheClientAndShowsEachPixelAsABlock) {
  auto backend = Backend("offscreen");
  ASSERT_NE(backend, nullptr);
  platform::IWindow& window = backend->Window();
  window.SetScale(2);
  std::string error;
  ASSERT_TRUE(window.Create(32, 24, "scaled", error)) << error;
  int w = 0, h = 0;
  SDL_GetWindowSize(WindowOf(*backend).Handle(), &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);

  auto device = backend->CreateDevice(32, 24, error);
  ASSERT_NE(device, nullptr) << error;
  device->SetTransform(TransformType::Projection, testing_support::PixelsToClip(32, 24));
  device->SetRenderState(RenderState::ZEnable, 0);
  device->Clear(0xFFFF0000, 1.0f);
  // Green over the left half: columns 0..15.
  const VertexPC quad[4] = {{0, 0, 0.5f, 0xFF00FF00}, {16, 0, 0.5f, 0xFF00FF00}, {0, 24, 0.5f, 0xFF00FF00},
                            {16, 24, 0.5f, 0xFF00FF00}};
  device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, VertexFormat::PC);

  // Pictures are the client size whatever the window's.
  Image picture;
  ASSERT_TRUE(device->ReadBackBuffer(picture));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 24);
  EXPECT_EQ(picture.PixelArgb(15, 5), 0xFF00FF00u);
  EXPECT_EQ(picture.PixelArgb(16, 5), 0xFFFF0000u);

  auto& gl = dynamic_cast<platform::sdl::GlDevice&>(*device);
  gl.ShowPicture();
  std::vector<std::uint8_t> shown(64 * 48 * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Each window pixel is its client pixel's colour: nothing blends where green meets red.
  int mismatches = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* p = &shown[(static_cast<std::size_t>(47 - y) * 64 + x) * 4];  // GL rows run bottom-up
      const std::uint32_t argb = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
      if (argb != picture.PixelArgb(x / 2, y / 2) && ++mismatches <= 5) {
        ADD_FAILURE() << "window pixel " << x << "," << y << " is " << std::hex << argb;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  device.reset();
}

TEST(SdlScaledWindow, ASizeThatWouldOverflowAtItsScaleIsRefused) {
  auto backend = Backend("offscreen");
  ASSERT_NE(backend, nullptr);
  backend->Window().SetScale(8);
  std::string error;
  EXPECT_FALSE(backend->Window().Create(1 << 28, 480, "huge", error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_EQ(WindowOf(*backend).Handle(), nullptr);
}

TEST(SdlScaledWindow, F11AndF12AreTheWindowsOnceAPressAndNeverKeys) {
  using T = platform::WindowEvent;
  struct Case {
    SDL_Event in;
    bool taken;
    T::Type type;
  };
  const Case cases[] = {{KeyEvent(SDLK_F11, false), true, T::ToggleFullscreen},
                        {KeyEvent(SDLK_F12, false), true, T::Screenshot},
                        {KeyEvent(SDLK_F12, true), false, T::Quit},  // a held F12 takes one picture
                        {KeyEvent(SDLK_F11, true), false, T::Quit},
                        {KeyEvent(SDLK_F10, false), true, T::KeyDown}};
  for (const Case& c : cases) {
    platform::WindowEvent out;
    EXPECT_EQ(platform::sdl::TranslateEvent(c.in, out), c.taken) << c.in.key.keysym.sym;
    if (c.taken) {
      EXPECT_EQ(out.type, c.type) << c.in.key.keysym.sym;
    }
  }
  auto backend = Backend("offscreen");
  ASSERT_NE(backend, nullptr);
  std::string error;
  ASSERT_TRUE(backend->Window().Create(32, 24, "keys", error)) << error;
  // The key state of the window's keys always reads up.
  EXPECT_FALSE(backend->Input().IsKeyDown(vk::F11));
  EXPECT_FALSE(backend->Input().IsKeyDown(vk::F12));
}

// Xvfb's pointer really moves: at scale 2 a warp to a client pixel lands on the window pixel
// that shows it, and reads back as that client pixel.
TEST(SdlScaledWindow, X11PointerWarpsAndReadsInClientPixels) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  auto backend = Backend("x11");
  ASSERT_NE(backend, nullptr);
  platform::IWindow& window = backend->Window();
  window.SetScale(2);
  std::string error;
  ASSERT_TRUE(window.Create(200, 150, "pointer", error)) << error;
  window.Show();
  backend->Input().SetCursorVisible(false);
  SDL_Window* handle = WindowOf(*backend).Handle();
  for (platform::Point p : {platform::Point{100, 75}, platform::Point{3, 140}, platform::Point{199, 0}}) {
    backend->Input().SetCursorPos(p);
    SDL_PumpEvents();
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(handle, &wx, &wy);
    EXPECT_EQ(gx - wx, 2 * p.x + 1);
    EXPECT_EQ(gy - wy, 2 * p.y + 1);
    const platform::Point read = backend->Input().GetCursorPos();
    EXPECT_EQ(read.x, p.x);
    EXPECT_EQ(read.y, p.y);
  }
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

}  // namespace
