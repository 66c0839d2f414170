// The model viewer on the demo game's models, through the demo effect on the null device.

#include <gtest/gtest.h>

#include <cstring>

#include "core/process_state.h"
#include "data/file_system.h"
#include "model/model_db.h"
#include "model/model_viewer.h"
#include "platform/null/null_backend.h"
#include "render/shader.h"

namespace {

// Records the sounds, with the frame at which each one played.
class Sounds : public IMotionContext {
 public:
  std::string WeaponTypeOf(const std::string&) const override { return {}; }
  // The frame is the one the test has set before its call to Update; nothing here advances it.
  void PlaySound(const std::string& id) override { played.push_back({frame, id}); }
  long long frame = 0;
  std::vector<std::pair<long long, std::string>> played;
};

// Loads the demo's model table and effect on a null device that records its draws. The table and
// the shader manager are shared by the whole process, so the state is reset before and after each
// test.
class ModelViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo");
    CDeviceTextureLoader textures(device_);
    ASSERT_TRUE(ModelDBCntr::Get().Load(&textures));
    ASSERT_TRUE(ShaderMgr::Get().Init(device_, "Lambert.fx"));
  }
  void TearDown() override { ResetProcessState(); }
  platform::NullGraphicsDevice device_{640, 480};
  Sounds sounds_;
};

}  // namespace

TEST_F(ModelViewer, HoldsAPoseAndDrawsEveryMaterial) {
  CModelViewer viewer(sounds_);
  std::string error;
  // Asks for the pose at frame 30 to be held instead of a motion being played; the checks below
  // rely on updates leaving it there.
  ASSERT_TRUE(viewer.Setup("hero", "", true, 30.0f, error));
  viewer.Update(1);
  viewer.Draw(device_);
  // An assert, since the draws are indexed right below.
  ASSERT_EQ(device_.draws.size(), 2u);  // Skin and Cloth
  EXPECT_EQ(device_.draws[0].format, VertexFormat::PNT);
  EXPECT_EQ(device_.GetTexture(0), nullptr);

  const ModelViewReport first = viewer.Report();
  EXPECT_EQ(first.frame, 30.0f);
  EXPECT_EQ(first.skinned.size(), first.positions);
  EXPECT_EQ(first.bones.size(), 13u);
  EXPECT_EQ(first.bones[0].parent, "RootBone");
  viewer.Update(2);
  const ModelViewReport second = viewer.Report();
  // Compares bytes, not nearly equal values: a held pose must come out of a second update exactly
  // the same.
  EXPECT_EQ(std::memcmp(first.skinned.data(), second.skinned.data(), first.skinned.size() * sizeof(Vector3)), 0);

  // An id that is not in the table makes Setup fail.
  EXPECT_FALSE(viewer.Setup("nothing", "", false, 0, error));
}

TEST_F(ModelViewer, PlaysTheMotionAskedFor) {
  CModelViewer viewer(sounds_);
  std::string error;
  ASSERT_TRUE(viewer.Setup("goblin", "run", false, 0, error));
  EXPECT_EQ(viewer.Report().motion, "run");
  const float start = viewer.Report().frame;
  viewer.Update(1);
  EXPECT_GT(viewer.Report().frame, start);
}

TEST_F(ModelViewer, PlaysTheSoundFramesOfTheMotionThroughItsContext) {
  // The hero's walk runs 21..40 at 0.5 frames per update with footsteps at 26 and 36: they fire
  // at 26.5 and 36.5 (updates 11 and 31), and the loop rewinds at update 38.
  CModelViewer viewer(sounds_);
  std::string error;
  ASSERT_TRUE(viewer.Setup("hero", "walk", false, 0, error));
  // Update n stands at 21 + 0.5n, so update 38 would reach 40 and goes back to 21. The second
  // round fires at 38 + 11 = 49 and 38 + 31 = 69; a third would begin at 87, past the 80 updates
  // run here.
  for (sounds_.frame = 1; sounds_.frame <= 80; ++sounds_.frame) viewer.Update(sounds_.frame);
  const std::vector<std::pair<long long, std::string>> want = {
      {11, "footstep"}, {31, "footstep"}, {49, "footstep"}, {69, "footstep"}};
  EXPECT_EQ(sounds_.played, want);
}

TEST_F(ModelViewer, DrawUsesTheMaterialValuesAndTheEmissionOverride) {
  Collada* lamp = ModelDBCntr::Get().GetModel("lamp");
  CRenderInfo info;
  info.emissionOverride = true;
  // The override goes by material name, so it applies to Light, the lamp's second draw.
  info.emissionMaterialName = "Light";
  info.emissionColor = {0.1f, 0.2f, 0.3f, 1.0f};
  BeginWorldPass();
  DrawModel(device_, *lamp, &ModelDBCntr::Get().Find("lamp")->textures, info);
  EndShaderPass();
  ASSERT_EQ(device_.draws.size(), 2u);
  auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.draws[1].program);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->Values("g_emissionColor"), (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f}));
  // The override replaces the emission alone; the diffuse colour is still the material's own.
  EXPECT_EQ(program->Values("g_DiffuseColor"), (std::vector<float>{1.0f, 0.9f, 0.6f, 1.0f}));
  EXPECT_EQ(device_.draws[1].primitiveCount, 12);
  EXPECT_EQ(device_.GetSamplerState(0, SamplerState::MipFilter), static_cast<std::uint32_t>(d3d::FilterLinear));
}
