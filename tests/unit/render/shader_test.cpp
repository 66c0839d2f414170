// The shader state on the null device: loading Lambert.fx with its nineteen parameters, the
// compile log, the object matrices, the world pass and the light relay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/process_state.h"
#include "data/file_system.h"
#include "platform/null/null_backend.h"
#include "render/shader.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The order has to follow ShaderParam, because the index of a skipped declaration is also used as
// the parameter that a failure message names. Two entries, the direction and the colour of the
// diffused light, carry defaults of their own.
const char* const kDeclarations[kShaderParamCount] = {
    "uniform mat4 g_matWorld;",        "uniform mat4 g_matWVP;",         "uniform mat4 g_matWVPT;",
    "uniform vec4 g_EyePos;",          "uniform vec4 g_DiffuseColor;",   "uniform vec4 g_emissionColor;",
    "uniform float g_fSpecularPower;", "uniform float g_fSpecularRange;", "uniform bool g_bTex;",
    "uniform float g_fAmbientLightPower;", "uniform bool g_bAmbientLightEnable;",
    "uniform vec4 g_DiffusedLightDir = vec4(0.0, -1.0, 0.0, 0.0);",
    "uniform vec4 g_DiffusedLightColor = vec4(1.0);", "uniform bool g_bDiffusedLightEnable;",
    "uniform vec4 g_LightPos[4];",     "uniform vec4 g_lightColor[4];",  "uniform float g_attnDist[4];",
    "uniform float g_lightPower[4];",  "uniform int g_lightCount;"};

// An effect with the given technique and every declaration but the one skipped (-1: none).
std::string EffectText(const std::string& technique, int skipped) {
  // Declarations go into the common section, and the three passes have empty shaders. That is
  // enough for the null device, so a test can vary the technique name or one parameter and nothing
  // else.
  std::string text = "#technique " + technique + "\n#common\n";
  for (int i = 0; i < kShaderParamCount; ++i) {
    if (i != skipped) text += std::string(kDeclarations[i]) + "\n";
  }
  for (int pass = 0; pass < 3; ++pass) {
    text += "#pass " + std::to_string(pass) + "\n#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n";
  }
  return text;
}

// A data root holding fxfile/, and a current directory of its own for shader_log.txt.
class ShaderTest : public testing::Test {
 protected:
  // The data root and the current directory are two separate temporary directories, so a test can
  // tell in which of them the log was written.
  void SetUp() override {
    ResetProcessState();
    oldCwd_ = fs::current_path();
    fs::current_path(cwd_.path());
    SetDataRoot(root_.root());
  }
  // The state is reset while device_ still exists. The old directory is restored before cwd_ is
  // destroyed, or the process would be left in a directory that is gone.
  void TearDown() override {
    ResetProcessState();
    fs::current_path(oldCwd_);
  }

  void WriteEffect(const std::string& text) { root_.Write("fxfile/Lambert.fx", text); }
  // Takes the demo's effect from the source tree, so these tests also fail when that file and the
  // parameter list drift apart.
  void UseDemoEffect() {
    WriteEffect(testing_support::ReadFile(fs::path(MAHOROBA_SOURCE_DIR) / "demo" / "fxfile" / "Lambert.fx"));
  }
  bool HasLog() const { return fs::exists(cwd_.path() / kShaderLogFile); }
  std::string Log() const { return testing_support::ReadFile(cwd_.path() / kShaderLogFile); }

  // The values a pass program holds after BeginPass (the effect is begun and ended around it).
  std::vector<float> PassValues(ShaderParam parameter, int pass = 0) {
    // An effect must be loaded, since the pointer is used without a check. The pass is left open
    // on purpose, as EndShaderPass closes it.
    CEffect* effect = ShaderMgr::Get().Effect();
    BeginWorldPass();
    EXPECT_TRUE(effect->BeginPass(pass));
    auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.GetProgram());
    // The values are copied out before EndShaderPass takes the program off the device. The list is
    // empty when there is no program or when nothing was uploaded for the parameter.
    std::vector<float> values = program != nullptr ? program->Values(ShaderParamName(parameter)) : std::vector<float>{};
    EndShaderPass();
    return values;
  }

  testing_support::TempDir root_;
  testing_support::TempDir cwd_;
  fs::path oldCwd_;
  platform::NullGraphicsDevice device_{64, 48};
};

TEST_F(ShaderTest, TheDemoEffectLoadsWithEveryParameterAndThreePasses) {
  UseDemoEffect();
  ASSERT_TRUE(InitShader(device_, "Lambert.fx"));
  ShaderMgr& shader = ShaderMgr::Get();
  EXPECT_EQ(shader.Effect()->PassCount(), 3);
  // One program for each pass.
  EXPECT_EQ(device_.programsCreated, 3);
  for (int i = 0; i < kShaderParamCount; ++i) {
    // The failure message names the parameter whose handle was not found.
    EXPECT_TRUE(shader.Handle(static_cast<ShaderParam>(i))) << ShaderParamName(static_cast<ShaderParam>(i));
  }
  const EffectUniform* lights = shader.Effect()->ParameterDesc(shader.Handle(ShaderParam::LightPos));
  ASSERT_NE(lights, nullptr);
  // The array in the effect and the limit in the code have to agree, otherwise the relay would
  // upload more or fewer lights than the shader can hold.
  EXPECT_EQ(lights->arraySize, kMaxShaderLights);
  EXPECT_FALSE(HasLog());
}

TEST_F(ShaderTest, AMissingTechniqueParameterOrFileFailsWithoutALog) {
  // Each round leaves out one declaration, so every parameter is shown to be required, including
  // the two with defaults.
  for (int skipped = 0; skipped < kShaderParamCount; ++skipped) {
    WriteEffect(EffectText(kShaderTechnique, skipped));
    EXPECT_FALSE(InitShader(device_, "Lambert.fx")) << ShaderParamName(static_cast<ShaderParam>(skipped));
    EXPECT_FALSE(ShaderMgr::Get().IsReady());
  }
  // All declarations are present here and only the technique's name differs.
  WriteEffect(EffectText("LambertShading", -1));
  EXPECT_FALSE(InitShader(device_, "Lambert.fx"));
  EXPECT_FALSE(InitShader(device_, "Other.fx"));
  EXPECT_FALSE(HasLog());

  // The counterpart: the same generated text with nothing left out loads, so the failures above
  // came from the one thing that was changed each time.
  WriteEffect(EffectText(kShaderTechnique, -1));
  EXPECT_TRUE(InitShader(device_, "Lambert.fx"));
  EXPECT_FALSE(HasLog());
}

TEST_F(ShaderTest, CompileAndParseFailuresWriteShaderLogInTheCurrentDirectory) {
  UseDemoEffect();
  // The null device now refuses to create programs and reports this text as the compiler's log.
  device_.failProgramLog = "0:58(12): error: `nrm' undeclared";
  EXPECT_FALSE(InitShader(device_, "Lambert.fx"));
  EXPECT_FALSE(ShaderMgr::Get().IsReady());
  // Only pass 0 appears, so loading stops at the first program that fails. The line is made of the
  // effect's path, the pass and the compiler's text.
  EXPECT_EQ(Log(), "fxfile\\Lambert.fx: pass 0: 0:58(12): error: `nrm' undeclared\n");
  EXPECT_FALSE(fs::exists(root_.path() / kShaderLogFile));

  // The bad state is on the second line of this text, which is the (2) in the message.
  WriteEffect("#technique LambertShadingTec\n#pass 0 wireframe=on\n");
  EXPECT_FALSE(InitShader(device_, "Lambert.fx"));
  // The log holds this message alone: a new failure replaces the earlier log and does not add to
  // it. The parser also stops before any program is created, as failProgramLog is still set but
  // does not show.
  EXPECT_EQ(Log(), "fxfile\\Lambert.fx(2): unknown pass state 'wireframe=on' (known: blend, ztest, zwrite, cull)\n");
}

TEST_F(ShaderTest, ObjectMatricesAreWorldViewProjectionAndTheTextureBias) {
  UseDemoEffect();
  ASSERT_TRUE(InitShader(device_, "Lambert.fx"));
  const Matrix world = MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  const Matrix projection = MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 0.1f, 100.0f);
  // SetObjectMatrices is given only the world matrix, so view and projection have to come from the
  // device.
  device_.SetTransform(TransformType::View, view);
  device_.SetTransform(TransformType::Projection, projection);
  SetObjectMatrices(world);

  // The sixteen floats in memory order, row by row. Comparing them directly shows that the
  // matrices are uploaded without being transposed.
  auto flat = [](const Matrix& m) { return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16); };
  const Matrix wvp = world * view * projection;
  EXPECT_EQ(PassValues(ShaderParam::MatWorld), flat(world));
  EXPECT_EQ(PassValues(ShaderParam::MatWVP), flat(wvp));
  // Clip (x, y, z, w) becomes texture (0.5 x + 0.5 w, -0.5 y + 0.5 w, z, w).
  const std::vector<float> wvpt = PassValues(ShaderParam::MatWVPT);
  // Checked with ASSERT because the loop below indexes up to element 15.
  ASSERT_EQ(wvpt.size(), 16u);
  for (int r = 0; r < 4; ++r) {
    // Points are row vectors, so each result column is a mix of the columns of wvp, and row[3] is
    // the part that feeds w. The clip corner (1, 1, z, 1) becomes (1, 0, z, 1), the top right of a
    // texture whose v runs downwards.
    const float* row = wvp.m[r];
    EXPECT_FLOAT_EQ(wvpt[r * 4 + 0], 0.5f * row[0] + 0.5f * row[3]) << r;
    EXPECT_FLOAT_EQ(wvpt[r * 4 + 1], -0.5f * row[1] + 0.5f * row[3]) << r;
    EXPECT_FLOAT_EQ(wvpt[r * 4 + 2], row[2]) << r;
    EXPECT_FLOAT_EQ(wvpt[r * 4 + 3], row[3]) << r;
  }
}

TEST_F(ShaderTest, TheWorldPassEndsWithoutProgramOrTexturesAndWithTheEarlierStates) {
  UseDemoEffect();
  ASSERT_TRUE(InitShader(device_, "Lambert.fx"));
  SetAmbientLightPower(0.3f);
  SetAmbientLightEnable(false);
  SetDiffusedLightEnable(true);
  EXPECT_EQ(PassValues(ShaderParam::AmbientLightPower), std::vector<float>{0.3f});
  // Booleans reach the program as a float, 0 or 1.
  EXPECT_EQ(PassValues(ShaderParam::AmbientLightEnable), std::vector<float>{0});
  EXPECT_EQ(PassValues(ShaderParam::DiffusedLightEnable), std::vector<float>{1});
  // Never set: the effect's own default stays in force.
  EXPECT_TRUE(PassValues(ShaderParam::DiffusedLightDir).empty());

  platform::NullTexture texture(Image{}, false);
  // Depth writing is switched on beforehand, so that pass 1 turning it off and the end turning it
  // on again can both be seen.
  device_.SetRenderState(RenderState::ZWriteEnable, 1);
  BeginWorldPass();
  CEffect* effect = ShaderMgr::Get().Effect();
  ASSERT_TRUE(effect->BeginPass(1));
  device_.SetTexture(0, &texture);
  device_.SetTexture(1, &texture);
  EXPECT_EQ(device_.GetRenderState(RenderState::ZWriteEnable), 0u);
  // Pass 1 is still open at this point. This one call ends the pass and the effect, clears the
  // program and both texture stages, and puts the render states back.
  EndShaderPass();
  EXPECT_FALSE(effect->IsBegun());
  EXPECT_EQ(device_.GetProgram(), nullptr);
  EXPECT_EQ(device_.GetTexture(0), nullptr);
  EXPECT_EQ(device_.GetTexture(1), nullptr);
  EXPECT_EQ(device_.GetRenderState(RenderState::ZWriteEnable), 1u);
}

// No InitShader here, so there is no effect. Callers may run the whole sequence without checking
// for one first.
TEST_F(ShaderTest, WithoutAnEffectTheOperationsDoNothing) {
  SetObjectMatrices(Matrix{});
  BeginWorldPass();
  EndShaderPass();
  CShaderRelay().Apply();
  EXPECT_EQ(device_.GetProgram(), nullptr);
}

// Colour and power are derived from the x position, so each uploaded array shows which light is in
// which slot. A light at x = 3 has red 0.3 and power 3.5.
struct FakeLight : ILightSource {
  FakeLight(float x, float attn = 10.0f, bool on = true) : position{x, 1, 2}, attnDist(attn), enabled(on) {}
  Vector3 GetLightPosition() const override { return position; }
  Vector4 GetLightColor() const override { return {position.x / 10, 0.5f, 0.25f, 1}; }
  float GetAttnDist() const override { return attnDist; }
  float GetLightPower() const override { return position.x + 0.5f; }
  bool IsLightEnabled() const override { return enabled; }
  Vector3 position;
  float attnDist;
  bool enabled;
};

class ShaderRelayTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    UseDemoEffect();
    ASSERT_TRUE(InitShader(device_, "Lambert.fx"));
  }
  // A new relay for each frame, so whatever lasts from one frame to the next is held by the shader
  // state and not by the relay.
  void Frame(const std::vector<const ILightSource*>& objects) { CShaderRelay().Collect(objects); }
  // Light positions x of the uploaded array.
  std::vector<float> PositionsX() {
    // The array is flat with four floats per light, so the x values are at 0, 4, 8 and 12.
    std::vector<float> x;
    const std::vector<float> values = PassValues(ShaderParam::LightPos);
    for (std::size_t i = 0; i < values.size(); i += 4) x.push_back(values[i]);
    return x;
  }
};

TEST_F(ShaderRelayTest, TheFirstFourEnabledLightsInListOrderAreUploaded) {
  std::vector<FakeLight> lights;
  // x runs from 1 to 6 and the attenuation distance from 10 to 15. The light with x = 2 is then
  // disabled, so the uploaded squares are those of 10, 12, 13 and 14.
  for (int i = 0; i < 6; ++i) lights.emplace_back(static_cast<float>(i + 1), 10.0f + static_cast<float>(i));
  lights[1].enabled = false;
  std::vector<const ILightSource*> objects;
  // The list holds pointers into lights, which must not grow from here on, as that could move its
  // elements. The loop takes references for the same reason: a copy would leave pointers to a dead
  // object.
  for (const FakeLight& light : lights) {
    objects.push_back(nullptr);  // a world object that is no light
    objects.push_back(&light);
  }
  Frame(objects);
  // Five lights are enabled but there is room for four, so the one with x = 6 is dropped. Disabled
  // and null entries do not use up a slot.
  EXPECT_EQ(PassValues(ShaderParam::LightCount), std::vector<float>{4});
  EXPECT_EQ(PositionsX(), (std::vector<float>{1, 3, 4, 5}));
  // Positions are uploaded as four floats each with w = 0.
  EXPECT_EQ(PassValues(ShaderParam::LightPos), (std::vector<float>{1, 1, 2, 0, 3, 1, 2, 0, 4, 1, 2, 0, 5, 1, 2, 0}));
  EXPECT_EQ(PassValues(ShaderParam::LightColor),
            (std::vector<float>{0.1f, 0.5f, 0.25f, 1, 0.3f, 0.5f, 0.25f, 1, 0.4f, 0.5f, 0.25f, 1, 0.5f, 0.5f, 0.25f, 1}));
  // Squared attenuation distances.
  EXPECT_EQ(PassValues(ShaderParam::AttnDist), (std::vector<float>{100, 144, 169, 196}));
  EXPECT_EQ(PassValues(ShaderParam::LightPower), (std::vector<float>{1.5f, 3.5f, 4.5f, 5.5f}));
}

TEST_F(ShaderRelayTest, FewerLightsLeaveTheRestOfTheArraysAndNoLightLeavesThemAll) {
  FakeLight a(1), b(2), c(3);
  Frame({&a, &b, &c});
  // Three lights upload three elements, not a full array of four.
  EXPECT_EQ(PositionsX(), (std::vector<float>{1, 2, 3}));
  // Disabling a light takes it out of the next frame's upload.
  b.enabled = false;
  Frame({&a, &b, &c});
  EXPECT_EQ(PassValues(ShaderParam::LightCount), std::vector<float>{2});
  // Two lights overwrite slots 0 and 1 with x = 1 and x = 3. Slot 2 still holds c from the frame
  // before, so the count of 2 is what marks the valid part.
  EXPECT_EQ(PositionsX(), (std::vector<float>{1, 3, 3}));
  Frame({});
  EXPECT_EQ(PassValues(ShaderParam::LightCount), std::vector<float>{0});
  // With no lights only the count changes to 0; the arrays keep what the last upload left.
  EXPECT_EQ(PositionsX(), (std::vector<float>{1, 3, 3}));
  EXPECT_EQ(PassValues(ShaderParam::AttnDist), (std::vector<float>{100, 100, 100}));
}

TEST_F(ShaderRelayTest, TheEyePositionGoesUpWithEveryApply) {
  ShaderMgr::Get().SetEyePosition({4, 5, -6});
  // An empty list still uploads the eye position, which therefore does not depend on there being a
  // light.
  Frame({});
  EXPECT_EQ(PassValues(ShaderParam::EyePos), (std::vector<float>{4, 5, -6, 0}));
  // Every pass has a program of its own, so the value has to arrive in pass 2 as well as in pass
  // 0. The three coordinates are filled up with w = 0.
  EXPECT_EQ(PassValues(ShaderParam::EyePos, 2), (std::vector<float>{4, 5, -6, 0}));
}

}  // namespace
