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

class ModelViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo");
    ASSERT_TRUE(ModelDBCntr::Get().Load(&device_));
    ASSERT_TRUE(ShaderMgr::Get().Init(device_, "Lambert.fx"));
  }
  void TearDown() override { ResetProcessState(); }
  platform::NullGraphicsDevice device_{640, 480};
};

}  // namespace

TEST_F(ModelViewer, HoldsAPoseAndDrawsEveryMaterial) {
  CModelViewer viewer;
  std::string error;
  ASSERT_TRUE(viewer.Setup("hero", "", true, 30.0f, error));
  viewer.Update(1);
  viewer.Draw(device_);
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
  EXPECT_EQ(std::memcmp(first.skinned.data(), second.skinned.data(), first.skinned.size() * sizeof(Vector3)), 0);

  EXPECT_FALSE(viewer.Setup("nothing", "", false, 0, error));
}

TEST_F(ModelViewer, PlaysTheMotionAskedFor) {
  CModelViewer viewer;
  std::string error;
  ASSERT_TRUE(viewer.Setup("goblin", "run", false, 0, error));
  EXPECT_EQ(viewer.Report().motion, "run");
  const float start = viewer.Report().frame;
  viewer.Update(1);
  EXPECT_GT(viewer.Report().frame, start);
}

TEST_F(ModelViewer, DrawUsesTheMaterialValuesAndTheEmissionOverride) {
  Collada* lamp = ModelDBCntr::Get().GetModel("lamp");
  CRenderInfo info;
  info.emissionOverride = true;
  info.emissionMaterialName = "Light";
  info.emissionColor = {0.1f, 0.2f, 0.3f, 1.0f};
  BeginWorldPass();
  lamp->Draw(info);
  EndShaderPass();
  ASSERT_EQ(device_.draws.size(), 2u);
  auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.draws[1].program);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->Values("g_emissionColor"), (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_EQ(program->Values("g_DiffuseColor"), (std::vector<float>{1.0f, 0.9f, 0.6f, 1.0f}));
  EXPECT_EQ(device_.draws[1].primitiveCount, 12);
  EXPECT_EQ(device_.GetSamplerState(0, SamplerState::MipFilter), static_cast<std::uint32_t>(d3d::FilterLinear));
}
