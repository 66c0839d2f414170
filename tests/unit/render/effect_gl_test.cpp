// The demo's Lambert.fx drawn for real (SDL offscreen driver, Mesa): a quad lit by the ambient
// term, then by one point light, compared pixel by pixel with the documented formula.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/process_state.h"
#include "data/file_system.h"
#include "platform/sdl/sdl_backend.h"
#include "render/shader.h"
#include "test_support.h"
#include "offscreen_support.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
// The orthographic view: x -2..2, y -1.5..1.5; the quad lies in the plane z = 1, facing the eye.
constexpr float kViewW = 4.0f;
constexpr float kViewH = 3.0f;
constexpr float kQuadZ = 1.0f;

class LambertGl : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    backend_ = testing_support::OpenOffscreenBackend(kW, kH, "lambert", error);
    ASSERT_NE(backend_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    ResetProcessState();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.path());  // a failing compile writes its log here
    std::string error;
    device_ = backend_->CreateDevice(kW, kH, error);
    ASSERT_NE(device_, nullptr) << error;
    SetDataRoot(MAHOROBA_SOURCE_DIR "/demo/");
    ASSERT_TRUE(InitShader(*device_, "Lambert.fx"))
        << testing_support::ReadFile(cwd_.path() / kShaderLogFile);
    device_->SetTransform(TransformType::View, Matrix{});
    device_->SetTransform(TransformType::Projection, MatrixOrthoLH(kViewW, kViewH, 0.0f, 10.0f));
    device_->Clear(0xFF000000, 1.0f);

    ShaderMgr& shader = ShaderMgr::Get();
    CEffect& effect = *shader.Effect();
    effect.SetVector(shader.Handle(ShaderParam::DiffuseColor), {kBase[0], kBase[1], kBase[2], 1.0f});
    effect.SetVector(shader.Handle(ShaderParam::EmissionColor), {0, 0, 0, 0});
    effect.SetFloat(shader.Handle(ShaderParam::SpecularPower), 0.0f);
    effect.SetFloat(shader.Handle(ShaderParam::SpecularRange), 0.0f);
    effect.SetBool(shader.Handle(ShaderParam::Tex), false);
    SetAmbientLightPower(0.3f);
    SetAmbientLightEnable(true);
    SetDiffusedLightEnable(false);
    shader.SetEyePosition({0, 0, -5});
  }
  void TearDown() override {
    ResetProcessState();
    device_.reset();
    std::filesystem::current_path(oldCwd_);
  }

  Image DrawQuad() {
    SetObjectMatrices(Matrix{});
    // Beyond the view on every side, so no probe sits on an edge; clockwise on screen, normal
    // towards the eye.
    const float x = kViewW;
    const float y = kViewH;
    const VertexPNT quad[4] = {{-x, y, kQuadZ, 0, 0, -1, 0, 0},
                               {x, y, kQuadZ, 0, 0, -1, 1, 0},
                               {-x, -y, kQuadZ, 0, 0, -1, 0, 1},
                               {x, -y, kQuadZ, 0, 0, -1, 1, 1}};
    BeginWorldPass();
    EXPECT_TRUE(ShaderMgr::Get().Effect()->BeginPass(0));
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, VertexFormat::PNT);
    ShaderMgr::Get().Effect()->EndPass();
    EndShaderPass();
    Image image;
    EXPECT_TRUE(device_->ReadBackBuffer(image));
    return image;
  }

  // The world position of a pixel centre on the quad (centres on whole coordinates, as in D3D).
  static Vector3 PixelOnQuad(int px, int py) {
    return {-kViewW / 2 + static_cast<float>(px) * kViewW / kW, kViewH / 2 - static_cast<float>(py) * kViewH / kH,
            kQuadZ};
  }

  static void ExpectPixel(const Image& image, int px, int py, const float expected[3]) {
    const std::uint32_t argb = image.PixelArgb(px, py);
    const int got[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                        static_cast<int>(argb & 0xFF)};
    for (int c = 0; c < 3; ++c) {
      const float want = std::clamp(expected[c], 0.0f, 1.0f) * 255.0f;
      EXPECT_NEAR(static_cast<float>(got[c]), want, 2.0f) << "pixel " << px << "," << py << " channel " << c;
    }
  }

  static constexpr float kBase[3] = {0.8f, 0.4f, 0.2f};
  static platform::IBackend* backend_;
  testing_support::TempDir cwd_;
  std::filesystem::path oldCwd_;
  std::unique_ptr<IGraphicsDevice> device_;
};

platform::IBackend* LambertGl::backend_ = nullptr;

const int kProbes[][2] = {{0, 0}, {kW / 2, kH / 2}, {10, 30}, {kW - 1, kH - 1}, {50, 5}};

TEST_F(LambertGl, TheAmbientTermAloneScalesTheDiffuseColour) {
  CShaderRelay().Apply();  // no lights: count 0
  const Image image = DrawQuad();
  const float expected[3] = {kBase[0] * 0.3f, kBase[1] * 0.3f, kBase[2] * 0.3f};
  for (const auto& p : kProbes) ExpectPixel(image, p[0], p[1], expected);
}

struct PointLight : ILightSource {
  Vector3 GetLightPosition() const override { return {0, 0, 0}; }
  Vector4 GetLightColor() const override { return {1.0f, 0.5f, 1.0f, 1.0f}; }
  float GetAttnDist() const override { return 3.0f; }
  float GetLightPower() const override { return 0.8f; }
  bool IsLightEnabled() const override { return true; }
};

TEST_F(LambertGl, APointLightAddsLambertTimesItsSquaredDistanceFalloff) {
  const PointLight light;
  CShaderRelay relay;
  relay.AddLight(&light);
  relay.Apply();
  const Image image = DrawQuad();
  const Vector4 color = light.GetLightColor();
  const float channel[3] = {color.x, color.y, color.z};
  for (const auto& p : kProbes) {
    const Vector3 toLight = light.GetLightPosition() - PixelOnQuad(p[0], p[1]);
    const float d2 = Vec3LengthSq(toLight);
    const float attenuation = std::clamp(1.0f - d2 / (light.GetAttnDist() * light.GetAttnDist()), 0.0f, 1.0f);
    const float lambert = std::max(Vec3Dot(Vector3{0, 0, -1}, Vec3Normalize(toLight)), 0.0f);
    float expected[3];
    for (int c = 0; c < 3; ++c) {
      expected[c] = kBase[c] * (0.3f + lambert * channel[c] * light.GetLightPower() * attenuation);
    }
    ExpectPixel(image, p[0], p[1], expected);
  }
}

}  // namespace

namespace {

TEST_F(LambertGl, CompilerMessagesNameTheLinesOfTheEffectFile) {
  SetDataRoot(MAHOROBA_FIXTURES "/effects/");
  std::string log;
  EXPECT_EQ(CEffect::CreateFromFile(*device_, GetDataRoot() + "broken.fx", log), nullptr);
  EXPECT_EQ(log.rfind("broken.fx: pass 1: ", 0), 0u) << log;
  EXPECT_NE(log.find(":17("), std::string::npos) << log;
  EXPECT_NE(log.find("undeclaredColour"), std::string::npos) << log;
}

}  // namespace
