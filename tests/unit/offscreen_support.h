#pragma once
// The real SDL/OpenGL backend for in-process render tests: one backend with its window under
// SDL's offscreen driver per test suite, each test making a fresh device on it, drawing, reading
// the back buffer and probing its pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/math.h"
#include "core/process_state.h"
#include "data/file_system.h"
#include "game/game_context.h"
#include "platform/freetype/freetype_fonts.h"
#include "platform/null/null_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "render/shader.h"
#include "test_support.h"

namespace testing_support {

// The backend with a window of width x height (owned by the caller); null with the reason.
inline platform::IBackend* OpenOffscreenBackend(int width, int height, const char* title, std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<platform::IBackend> backend = platform::CreateSdlBackend(error);
  if (!backend || !backend->Window().Create(width, height, title, error)) return nullptr;
  return backend.release();
}

// Pixel coordinates of a width x height screen straight to clip space: x right, y down, z as
// given.
inline Matrix PixelsToClip(int width, int height) {
  Matrix screen;
  screen.m[0][0] = 2.0f / static_cast<float>(width);
  screen.m[1][1] = -2.0f / static_cast<float>(height);
  screen.m[3][0] = -1.0f;
  screen.m[3][1] = 1.0f;
  return screen;
}

inline int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// Inclusive pixel bounds; right < 0 while nothing is inside.
struct PixelBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// The bounds of the pixels of [x0, x1) x [y0, y1) for which take(argb) holds.
template <typename Predicate>
PixelBox BoundsOf(const Image& image, Predicate take, int x0, int y0, int x1, int y1) {
  PixelBox box{x1, y1, -1, -1};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!take(image.PixelArgb(x, y))) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// One offscreen backend with a W x H window for the suite; per test the process reset, then a
// fresh device of the window's size that the game context names as its device and screen, and
// the reset again at the end. What a test draws with (text, sprite, shader, services) its
// fixture sets up in SetUpScene through the helpers below.
template <int W, int H>
class OffscreenRenderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    backend_ = OpenOffscreenBackend(W, H, "render test", error);
    ASSERT_NE(backend_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    platform::InstallNull();  // no service may point into the backend once it is gone
    delete fonts_;
    fonts_ = nullptr;
    delete backend_;
    backend_ = nullptr;
  }

  // Final, so that a fixture's own set-up runs only once the device is there.
  void SetUp() final {
    ASSERT_NE(backend_, nullptr) << "no offscreen backend for the suite";
    ResetProcessState();
    if (OwnsDevice()) {
      std::string error;
      device_ = backend_->CreateDevice(W, H, error);
      ASSERT_NE(device_, nullptr) << error;
      GameContext& ctx = GetGameContext();
      ctx.device = device_.get();
      ctx.screenWidth = W;
      ctx.screenHeight = H;
    }
    SetUpScene();
  }
  void TearDown() override {
    ResetProcessState();
    device_.reset();
    if (workDir_) {
      std::filesystem::current_path(oldWorkDir_);
      workDir_.reset();
    }
  }

  // The fixture's own set-up, after the device is made.
  virtual void SetUpScene() {}
  // False for a fixture whose test makes the device the way the game does.
  virtual bool OwnsDevice() const { return true; }

  // The backend's services for the game, with a message box that never waits for a click.
  void InstallBackend() {
    platform::Install(*backend_);
    platform::Get().messageBox = &boxes_;
  }

  // Text drawn as the game draws it on the game context's device and screen: the text state, the
  // FreeType game fonts and the game's blending, which text relies on.
  void PrepareGameText() {
    const GameContext& ctx = GetGameContext();
    IGraphicsDevice* device = ctx.device;
    ASSERT_NE(device, nullptr);
    if (fonts_ == nullptr) {
      std::string error;
      fonts_ = platform::CreateFreeTypeFontSystem(error).release();
      ASSERT_NE(fonts_, nullptr) << error;
    }
    PrepareTextState(device, ctx.screenWidth, ctx.screenHeight);
    platform::Get().fonts = fonts_;
    ASSERT_TRUE(CreateGameFonts());
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
  }

  // The game's sprite on the device, and a data root in dir whose image table holds one plain white
  // 64 x 64 "back" image, so a panel drawn with it shows its tint alone.
  void PrepareSpriteWithWhiteBack(TempDir& dir) {
    ASSERT_TRUE(GetSprite().Create(device_.get()));
    Image white;
    white.width = white.height = 64;
    white.rgba.assign(64 * 64 * 4, 255);
    std::filesystem::create_directories(dir.path() / "image");
    ASSERT_TRUE(backend_->SavePng((dir.path() / "image" / "back.png").string(), white));
    dir.Write("basic_data/image_db.txt", "begin\nid=back\npath=image\\back.png\nend\n");
    SetDataRoot(dir.root());
    ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
  }

  // The demo's effect file compiled on the device. The test runs in a fresh working folder,
  // where a failing compile writes the log this reports.
  void InitDemoShader(const char* file) {
    if (!workDir_) oldWorkDir_ = std::filesystem::current_path();  // a second call keeps the first
    workDir_.emplace();
    std::filesystem::current_path(workDir_->path());
    SetDataRoot(MAHOROBA_SOURCE_DIR "/demo/");
    ASSERT_TRUE(InitShader(*device_, file)) << ReadFile(workDir_->path() / kShaderLogFile);
  }

  // The shader's material flat and untextured in colour, without emission or highlight, and its
  // lighting the ambient term of the given power alone.
  static void UseFlatMaterial(const Vector4& colour, float ambientPower) {
    ShaderMgr& shader = ShaderMgr::Get();
    CEffect& effect = *shader.Effect();
    effect.SetVector(shader.Handle(ShaderParam::DiffuseColor), colour);
    effect.SetVector(shader.Handle(ShaderParam::EmissionColor), {0, 0, 0, 0});
    effect.SetFloat(shader.Handle(ShaderParam::SpecularPower), 0.0f);
    effect.SetFloat(shader.Handle(ShaderParam::SpecularRange), 0.0f);
    effect.SetBool(shader.Handle(ShaderParam::Tex), false);
    SetAmbientLightPower(ambientPower);
    SetAmbientLightEnable(true);
    SetDiffusedLightEnable(false);
  }

  // The back buffer. A failed read is a failure and gives a black W x H image, so that the
  // probes that follow stay inside it.
  Image ReadBack() {
    Image image;
    if (device_->ReadBackBuffer(image) && image.width == W && image.height == H) return image;
    ADD_FAILURE() << "back buffer not read: " << image.width << " x " << image.height;
    image.width = W;
    image.height = H;
    image.rgba.assign(static_cast<std::size_t>(W) * H * 4, 0);
    return image;
  }

  static inline platform::IBackend* backend_ = nullptr;
  static inline platform::IFontSystem* fonts_ = nullptr;
  platform::NullMessageBox boxes_;
  std::unique_ptr<IGraphicsDevice> device_;

 private:
  std::optional<TempDir> workDir_;
  std::filesystem::path oldWorkDir_;
};

}  // namespace testing_support
