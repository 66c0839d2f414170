// Round shadows: size from the fade height and distance, the tilt to the ground normal with its
// fallback axis, and the square drawn in pass 1 with the parameters restored afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/round_shadow.h"
#include "data/data_test_util.h"
#include "render/shader.h"
#include "test_support.h"

namespace {

// Length of row 0, the image of the square's local x axis, so a square of side 1 is drawn with
// this side. The translation in row 3 plays no part.
float Side(const Matrix& m) { return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]); }

TEST(RoundShadow, ShrinksWithHeightAndVanishesAtTheFadeHeight) {
  struct Case {
    float distance, fade, side;  // side 0: nothing drawn
  };
  // The sides fit 2 * radius * (1 - distance / fade): with radius 0.5, distance 1.5 of 3 gives 1 *
  // 0.5 = 0.5. At 3 of 3 nothing is left, and a fade height of 0 or below must give no shadow even
  // at distance 0, where the quotient would be 0 / 0.
  for (const Case& c : {Case{0, 3, 1.0f}, Case{1.5f, 3, 0.5f}, Case{3, 3, 0}, Case{4, 3, 0}, Case{0, 0, 0},
                        Case{0, -1, 0}}) {
    CRoundShadowInfo record({1, 2, 3});
    record.distance = c.distance;
    record.fadeHeight = c.fade;
    record.radius = 0.5f;
    Matrix world;
    EXPECT_EQ(CRoundShadow::ShadowMatrix(record, world), c.side > 0) << c.distance << " " << c.fade;
    if (c.side > 0) {
      EXPECT_NEAR(Side(world), c.side, 1e-6f);
      EXPECT_EQ(world.m[3][0], 1.0f);
      EXPECT_EQ(world.m[3][1], 2.0f);
      EXPECT_EQ(world.m[3][2], 3.0f);
    }
  }
}

TEST(RoundShadow, LiesInThePlaneOfTheGroundNormal) {
  CRoundShadowInfo record;
  record.fadeHeight = 3;
  record.radius = 0.5f;
  // The normals have unit length, so row 1 can be compared with them directly. The distance keeps
  // its default, which must not shrink the square: the sides below are expected at the full 2 *
  // 0.5 = 1.
  for (const Vector3& n : {Vector3{0, 1, 0}, Vector3{0.6f, 0.8f, 0}, Vector3{1, 0, 0}, Vector3{0, 0.8f, -0.6f}}) {
    record.groundNormal = n;
    Matrix world;
    ASSERT_TRUE(CRoundShadow::ShadowMatrix(record, world));
    // The square's own up axis (row 1) is the normal; its sides (rows 0 and 2) lie in the plane.
    EXPECT_NEAR(world.m[1][0], n.x, 1e-6f);
    EXPECT_NEAR(world.m[1][1], n.y, 1e-6f);
    EXPECT_NEAR(world.m[1][2], n.z, 1e-6f);
    for (int row : {0, 2}) {
      const Vector3 side{world.m[row][0], world.m[row][1], world.m[row][2]};
      EXPECT_NEAR(Vec3Dot(side, n), 0.0f, 1e-6f);
      EXPECT_NEAR(Vec3Length(side), 1.0f, 1e-6f);
    }
  }
}

class RoundShadowDrawing : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // The shader source has to be in the data root before Init asks for it by its bare name.
    Write("fxfile/Lambert.fx",
          testing_support::ReadFile(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" / "fxfile" / "Lambert.fx"));
    ASSERT_TRUE(ShaderMgr::Get().Init(device_, "Lambert.fx"));
  }

  platform::NullGraphicsDevice device_{320, 240};
};

TEST_F(RoundShadowDrawing, TheSquareIsAStripInPassOneAndTheParametersAreRestored) {
  PlaneShape_Shader_PDT plane;
  plane.Create();
  EXPECT_EQ(plane.Vertices()[3].u, 1.0f);
  EXPECT_EQ(plane.Vertices()[3].z, -0.5f);
  ShaderMgr& shader = ShaderMgr::Get();
  BeginWorldPass();
  // Set before Draw, which puts the colour back to white; the alpha of 0.5 tells the drawn value
  // from the restored one.
  shader.Effect()->SetVector(shader.Handle(ShaderParam::DiffuseColor), {1, 1, 1, 0.5f});
  plane.Draw(MatrixTranslation(0, 1, 0), nullptr);
  ASSERT_EQ(device_.draws.size(), 1u);
  EXPECT_EQ(device_.draws[0].type, PrimitiveType::TriangleStrip);
  EXPECT_EQ(device_.draws[0].primitiveCount, 2);
  EXPECT_EQ(device_.draws[0].format, VertexFormat::PCT);
  EXPECT_EQ(device_.draws[0].vertices.size(), 4 * sizeof(VertexPCT));
  auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.draws[0].program);
  ASSERT_NE(program, nullptr);
  // Read before the next BeginPass, which hands the restored colour to this same program.
  EXPECT_EQ(program->Values("g_DiffuseColor"), (std::vector<float>{1, 1, 1, 0.5f}));
  // Afterwards the next pass sees the restored values and no texture.
  ASSERT_TRUE(shader.Effect()->BeginPass(1));
  EXPECT_EQ(program->Values("g_DiffuseColor"), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(program->Values("g_bTex"), (std::vector<float>{0}));
  shader.Effect()->EndPass();
  EndShaderPass();
  EXPECT_EQ(device_.GetTexture(0), nullptr);
}

}  // namespace
