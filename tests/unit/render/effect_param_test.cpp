// The effect on the null device: parameters of the effect, uploads at BeginPass and
// CommitChanges only, pass states applied and restored.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/file_system.h"
#include "platform/null/null_backend.h"
#include "render/effect.h"

namespace {

// Like GL, reports -1 for a uniform that the stage text (after the common section) never names.
class DroppingProgram : public platform::NullShaderProgram {
 public:
  using NullShaderProgram::NullShaderProgram;
  // Looks for the name in the text of both stages and gives up only when neither has it. Searching
  // the whole source would not do, because the common section declares the parameters and is part
  // of both stages.
  int UniformLocation(const std::string& name) override {
    // The last #line directive marks where the stage's own text begins, after the one for the
    // common section. The source must contain a directive: without one rfind returns npos and
    // substr throws.
    auto own = [](const std::string& source) { return source.substr(source.rfind("#line")); };
    if (own(vertexSource).find(name) == std::string::npos && own(fragmentSource).find(name) == std::string::npos) {
      return -1;
    }
    return NullShaderProgram::UniformLocation(name);
  }
};

// A null device whose programs drop unread uniforms, so the tests can tell a parameter of the
// effect from a uniform of one program.
class DroppingDevice : public platform::NullGraphicsDevice {
 public:
  DroppingDevice() : NullGraphicsDevice(64, 48) {}
  std::unique_ptr<IShaderProgram> CreateProgram(const std::string& vertex, const std::string& fragment,
                                                std::string& log) override {
    // The base device handles the simulated compile failure, so it reports the log as it does
    // elsewhere.
    if (!failProgramLog.empty()) return NullGraphicsDevice::CreateProgram(vertex, fragment, log);
    // This path bypasses the base version, so the count of created programs has to be raised here.
    ++programsCreated;
    return std::make_unique<DroppingProgram>(vertex, fragment);
  }
};

class EffectTest : public testing::Test {
 protected:
  // Loads the effect afresh for each test. The fatal assertion keeps the test body from running
  // with a null effect_.
  void SetUp() override {
    SetDataRoot(MAHOROBA_FIXTURES "/effects/");
    std::string log;
    effect_ = CEffect::CreateFromFile(device_, GetDataRoot() + "params.fx", log);
    ASSERT_NE(effect_, nullptr) << log;
  }

  // Looks the name up on each call. An unknown name gives a handle that tests false, which the
  // setters refuse.
  EffectHandle P(const char* name) const { return effect_->GetParameterByName(name); }
  // The program of the active pass.
  platform::NullShaderProgram& Program() {
    // With no active pass the device has no program; the cast then gives null and the expectation
    // below records a failure.
    auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.GetProgram());
    EXPECT_NE(program, nullptr);
    // Gives the function something to refer to after such a failure, so the test reports it and
    // goes on instead of dereferencing null.
    static platform::NullShaderProgram none("", "");
    return program != nullptr ? *program : none;
  }

  // Declared before effect_ because members are destroyed in reverse order: the effect, which
  // works on this device, must go first.
  DroppingDevice device_;
  std::unique_ptr<CEffect> effect_;
};

TEST_F(EffectTest, AParameterNoPassReadsExistsAndIsSettable) {
  ASSERT_TRUE(P("g_unused"));
  // The setter succeeds because the value is kept by the effect, whether or not a program has a
  // use for it.
  EXPECT_TRUE(effect_->SetFloat(P("g_unused"), 2.0f));
  EXPECT_FALSE(P("g_missing"));
  EXPECT_FALSE(effect_->SetFloat(P("g_missing"), 2.0f));
  // The same names as the declarations, whatever each pass reads.
  ASSERT_TRUE(effect_->Begin());
  ASSERT_TRUE(effect_->BeginPass(1));
  // The value 2.0 was set before the pass began, yet pass 1 does not name g_unused, so its
  // location is -1 and nothing is uploaded.
  EXPECT_TRUE(Program().Values("g_unused").empty());
  EXPECT_TRUE(effect_->SetVectorArray(P("g_v"), std::vector<Vector4>(3).data(), 3));
  // A changed parameter that the active program lacks is skipped and does not make the commit
  // fail.
  EXPECT_TRUE(effect_->CommitChanges());
  EXPECT_TRUE(Program().Values("g_v").empty());
  EXPECT_TRUE(effect_->End());
}

TEST_F(EffectTest, ValuesReachAProgramAtBeginPassAndCommitChangesOnly) {
  const Vector4 first{0.1f, 0.2f, 0.3f, 0.4f};
  const Vector4 second{0.5f, 0.6f, 0.7f, 0.8f};
  const Vector4 third{1, 0, 0, 1};
  const std::vector<float> firstValues{0.1f, 0.2f, 0.3f, 0.4f};
  const std::vector<float> secondValues{0.5f, 0.6f, 0.7f, 0.8f};
  const std::vector<float> thirdValues{1, 0, 0, 1};

  ASSERT_TRUE(effect_->SetVector(P("g_color"), first));
  ASSERT_TRUE(effect_->Begin());
  ASSERT_TRUE(effect_->BeginPass(0));
  // The reference is used again after the pass ends and in the next Begin, which works because the
  // effect keeps one program per pass and EndPass merely unbinds it.
  auto& pass0 = Program();
  EXPECT_EQ(pass0.Values("g_color"), firstValues);
  // Never set: not uploaded, so the GLSL initialisers stay in force.
  EXPECT_TRUE(pass0.Values("g_m").empty());
  EXPECT_TRUE(pass0.Values("g_on").empty());

  ASSERT_TRUE(effect_->SetVector(P("g_color"), second));
  // The setter changed the value held by the effect; the program still has the old one until
  // CommitChanges.
  EXPECT_EQ(pass0.Values("g_color"), firstValues);
  ASSERT_TRUE(effect_->CommitChanges());
  EXPECT_EQ(pass0.Values("g_color"), secondValues);
  ASSERT_TRUE(effect_->EndPass());

  ASSERT_TRUE(effect_->SetVector(P("g_color"), third));
  // Between passes no program is active, so pass 0 keeps the second colour while the effect
  // already holds the third.
  EXPECT_EQ(pass0.Values("g_color"), secondValues);
  ASSERT_TRUE(effect_->BeginPass(1));
  auto& pass1 = Program();
  // Uniform values belong to a program, so each pass needs its own upload of the same parameter.
  EXPECT_NE(&pass1, &pass0);
  EXPECT_EQ(pass1.Values("g_color"), thirdValues);
  ASSERT_TRUE(effect_->EndPass());
  // A pass that was not active when a value changed gets it when it begins again.
  ASSERT_TRUE(effect_->BeginPass(0));
  EXPECT_EQ(pass0.Values("g_color"), thirdValues);
  EXPECT_TRUE(effect_->End());

  // Values outlive Begin and End: the next frame's passes get what was set before.
  ASSERT_TRUE(effect_->SetInt(P("g_n"), 7));
  ASSERT_TRUE(effect_->Begin());
  ASSERT_TRUE(effect_->BeginPass(0));
  // The null program records uploads as floats, whatever the type of the parameter, hence a float
  // 7 for an integer.
  EXPECT_EQ(pass0.Values("g_n"), std::vector<float>{7});
  EXPECT_EQ(pass0.Values("g_color"), thirdValues);
  EXPECT_TRUE(effect_->End());
}

TEST_F(EffectTest, AnArraySetWithFewerElementsKeepsTheOthers) {
  const float four[4] = {1, 2, 3, 4};
  const float two[2] = {9, 8};
  ASSERT_TRUE(effect_->SetFloatArray(P("g_f"), four, 4));
  // Overwrites elements 0 and 1 only: 1, 2, 3, 4 becomes 9, 8, 3, 4.
  ASSERT_TRUE(effect_->SetFloatArray(P("g_f"), two, 2));
  // Only the elements ever set are uploaded: the rest keep the program's own values.
  const Vector4 one[1] = {{1, 2, 3, 4}};
  // One vector of the three declared, so the upload below holds 4 floats, not 12.
  ASSERT_TRUE(effect_->SetVectorArray(P("g_v"), one, 1));
  ASSERT_TRUE(effect_->Begin());
  ASSERT_TRUE(effect_->BeginPass(0));
  EXPECT_EQ(Program().Values("g_f"), (std::vector<float>{9, 8, 3, 4}));
  EXPECT_EQ(Program().Values("g_v"), (std::vector<float>{1, 2, 3, 4}));
  // More elements than declared: the extra ones are dropped.
  const std::vector<Vector4> five(5, Vector4{5, 5, 5, 5});
  ASSERT_TRUE(effect_->SetVectorArray(P("g_v"), five.data(), 5));
  ASSERT_TRUE(effect_->CommitChanges());
  // Five vectors were passed, but g_v has three elements of four components, which leaves 12
  // floats.
  EXPECT_EQ(Program().Values("g_v"), std::vector<float>(12, 5.0f));
  EXPECT_TRUE(effect_->End());
}

TEST_F(EffectTest, SettersCheckTheKindOfParameterAndConvertScalars) {
  const Matrix m;
  const Vector4 v{1, 2, 3, 4};
  const float f[2] = {1, 2};
  // Each refused call has the wrong kind of target: a matrix for a vector, a scalar for a vector,
  // an array for a single integer, a null data pointer, a technique handle where a parameter is
  // needed and the reverse, or an empty handle.
  EXPECT_FALSE(effect_->SetMatrix(P("g_color"), m));
  EXPECT_FALSE(effect_->SetVector(P("g_m"), v));
  EXPECT_FALSE(effect_->SetFloat(P("g_color"), 1.0f));
  EXPECT_FALSE(effect_->SetFloatArray(P("g_n"), f, 2));
  EXPECT_FALSE(effect_->SetVectorArray(P("g_f"), &v, 1));
  EXPECT_FALSE(effect_->SetFloatArray(P("g_f"), nullptr, 2));
  EXPECT_FALSE(effect_->SetMatrix(effect_->GetTechniqueByName("Tec"), m));
  EXPECT_FALSE(effect_->SetMatrix(EffectHandle{}, m));
  EXPECT_FALSE(effect_->SetTechnique(P("g_m")));
  EXPECT_TRUE(effect_->SetTechnique(effect_->GetTechniqueByName("Tec")));
  // Technique names are matched with case, unlike the pass states in the file.
  EXPECT_FALSE(effect_->GetTechniqueByName("tec"));

  // Scalars convert to the declared type: any nonzero integer becomes 1 for a bool, 2.7 is cut to
  // 2 for an integer, and true becomes 1.0 in the first element of the float array. That array
  // then uploads one element, the only one set.
  ASSERT_TRUE(effect_->SetInt(P("g_on"), 5));
  ASSERT_TRUE(effect_->SetFloat(P("g_n"), 2.7f));
  ASSERT_TRUE(effect_->SetBool(P("g_f"), true));
  ASSERT_TRUE(effect_->SetMatrix(P("g_m"), MatrixTranslation(1, 2, 3)));
  ASSERT_TRUE(effect_->Begin());
  ASSERT_TRUE(effect_->BeginPass(0));
  EXPECT_EQ(Program().Values("g_on"), std::vector<float>{1});
  EXPECT_EQ(Program().Values("g_n"), std::vector<float>{2});
  EXPECT_EQ(Program().Values("g_f"), std::vector<float>{1});
  const std::vector<float> matrix = Program().Values("g_m");
  // Fatal, because the checks below read elements 12 and 14. These lie in the fourth row, where
  // the translation 1, 2, 3 occupies elements 12 to 14.
  ASSERT_EQ(matrix.size(), 16u);
  EXPECT_EQ(matrix[12], 1.0f);  // row-vector translation, uploaded as it is
  EXPECT_EQ(matrix[14], 3.0f);
  EXPECT_TRUE(effect_->End());
}

TEST_F(EffectTest, PassStatesApplyAtBeginPassAndTheEarlierStatesReturnAtEnd) {
  // The starting values differ from what pass 1 sets for blending and depth writes, so both
  // applying and restoring are visible.
  device_.SetRenderState(RenderState::CullMode, d3d::CullNone);
  device_.SetRenderState(RenderState::AlphaBlendEnable, 0);
  device_.SetRenderState(RenderState::ZWriteEnable, 1);
  int passes = 0;
  // Begin also reports the number of passes through the optional pointer; valid pass indexes here
  // are 0 and 1.
  ASSERT_TRUE(effect_->Begin(&passes));
  EXPECT_EQ(passes, 2);
  ASSERT_TRUE(effect_->BeginPass(0));
  // Pass 0 names no state: the device keeps what it has.
  EXPECT_EQ(device_.GetRenderState(RenderState::CullMode), d3d::CullNone);
  EXPECT_EQ(device_.GetRenderState(RenderState::AlphaBlendEnable), 0u);
  ASSERT_TRUE(effect_->EndPass());
  EXPECT_EQ(device_.GetProgram(), nullptr);
  ASSERT_TRUE(effect_->BeginPass(1));
  EXPECT_EQ(device_.GetRenderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device_.GetRenderState(RenderState::SrcBlend), d3d::BlendSrcAlpha);
  EXPECT_EQ(device_.GetRenderState(RenderState::DestBlend), d3d::BlendInvSrcAlpha);
  EXPECT_EQ(device_.GetRenderState(RenderState::ZWriteEnable), 0u);
  // A state the drawer changes that no pass names is the drawer's business.
  device_.SetRenderState(RenderState::ZEnable, 0);
  ASSERT_TRUE(effect_->End());  // ends the active pass too
  EXPECT_EQ(device_.GetProgram(), nullptr);
  EXPECT_EQ(device_.GetRenderState(RenderState::AlphaBlendEnable), 0u);
  // The test did not set the blend factors itself, so One and Zero are what the device held before
  // Begin.
  EXPECT_EQ(device_.GetRenderState(RenderState::SrcBlend), d3d::BlendOne);
  EXPECT_EQ(device_.GetRenderState(RenderState::DestBlend), d3d::BlendZero);
  EXPECT_EQ(device_.GetRenderState(RenderState::ZWriteEnable), 1u);
  EXPECT_EQ(device_.GetRenderState(RenderState::CullMode), d3d::CullNone);
  // Stays 0 as set during the pass: End puts back the states named by passes, not a snapshot of
  // the whole device.
  EXPECT_EQ(device_.GetRenderState(RenderState::ZEnable), 0u);
}

TEST_F(EffectTest, PassCallsOutOfOrderFailAndChangeNothing) {
  // Nothing has begun yet, so each of the four calls must be refused. Begin has to come first,
  // then BeginPass, and CommitChanges or EndPass need an active pass.
  EXPECT_FALSE(effect_->BeginPass(0));
  EXPECT_FALSE(effect_->CommitChanges());
  EXPECT_FALSE(effect_->EndPass());
  EXPECT_FALSE(effect_->End());
  ASSERT_TRUE(effect_->Begin());
  EXPECT_FALSE(effect_->Begin());
  // One past the last pass, since the effect has passes 0 and 1. After this refusal and the one
  // for -1, a valid BeginPass still works.
  EXPECT_FALSE(effect_->BeginPass(2));
  EXPECT_FALSE(effect_->BeginPass(-1));
  ASSERT_TRUE(effect_->BeginPass(1));
  IShaderProgram* program = device_.GetProgram();
  // A pass must be ended before another begins. The refused call leaves pass 1 active and its
  // program bound, as the next two checks show.
  EXPECT_FALSE(effect_->BeginPass(0));
  EXPECT_EQ(device_.GetProgram(), program);
  EXPECT_EQ(effect_->ActivePass(), 1);
  EXPECT_TRUE(effect_->End());
}

// Uses no fixture, because EffectTest requires the effect to load and here creation has to fail.
TEST(EffectCreate, CompilerMessagesNameTheFileAndPassAndAMissingFileGivesNoLog) {
  SetDataRoot(MAHOROBA_FIXTURES "/effects/");
  platform::NullGraphicsDevice device(64, 48);
  device.failProgramLog = "0:15(3): error: syntax error";
  std::string log;
  EXPECT_EQ(CEffect::CreateFromFile(device, GetDataRoot() + "params.fx", log), nullptr);
  // The message starts with the file name without its directory, then the pass, then the
  // compiler's log unchanged. Pass 0 is named because the first program already fails.
  EXPECT_EQ(log, "params.fx: pass 0: 0:15(3): error: syntax error");

  // Filled beforehand to prove that a missing file clears the log. An empty log with a null result
  // lets the caller tell a missing file from a compile error.
  log = "stale";
  EXPECT_EQ(CEffect::CreateFromFile(device, GetDataRoot() + "missing.fx", log), nullptr);
  EXPECT_EQ(log, "");
}

}  // namespace
