// The demo's Lambert.fx drawn for real (SDL offscreen driver, Mesa): a quad lit by the ambient
// term, then by one point light, compared pixel by pixel with the documented formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/file_system.h"
#include "render/shader.h"
#include "offscreen_support.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
// The orthographic view: x -2..2, y -1.5..1.5; the quad lies in the plane z = 1, facing the eye.
constexpr float kViewW = 4.0f;
constexpr float kViewH = 3.0f;
constexpr float kQuadZ = 1.0f;

class LambertGl : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    ASSERT_NO_FATAL_FAILURE(InitDemoShader("Lambert.fx"));
    device_->SetTransform(TransformType::View, Matrix{});
    device_->SetTransform(TransformType::Projection, MatrixOrthoLH(kViewW, kViewH, 0.0f, 10.0f));
    device_->Clear(0xFF000000, 1.0f);
    UseFlatMaterial({kBase[0], kBase[1], kBase[2], 1.0f}, 0.3f);
    ShaderMgr::Get().SetEyePosition({0, 0, -5});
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
    return ReadBack();
  }

  // The world position of a pixel centre on the quad (centres on whole coordinates, as in D3D).
  static Vector3 PixelOnQuad(int px, int py) {
    return {-kViewW / 2 + static_cast<float>(px) * kViewW / kW, kViewH / 2 - static_cast<float>(py) * kViewH / kH,
            kQuadZ};
  }

  static void ExpectPixel(const Image& image, int px, int py, const float expected[3]) {
    const std::uint32_t argb = image.PixelArgb(px, py);
    const int got[3] = {testing_support::Red(argb), testing_support::Green(argb), testing_support::Blue(argb)};
    for (int c = 0; c < 3; ++c) {
      const float want = std::clamp(expected[c], 0.0f, 1.0f) * 255.0f;
      EXPECT_NEAR(static_cast<float>(got[c]), want, 2.0f) << "pixel " << px << "," << py << " channel " << c;
    }
  }

  static constexpr float kBase[3] = {0.8f, 0.4f, 0.2f};
};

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
