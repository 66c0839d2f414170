// Geometry: the angle's clamp, the basis fallback, ray and line tests with their strict limits,
// screen <-> world through a viewport that does not start at the origin, and the path helpers
// over Shift-JIS names.
#include <gtest/gtest.h>

#include <cmath>

#include "data/sjis.h"
#include "platform/null/null_backend.h"
#include "core/geometry.h"
#include "core/path.h"
#include "render/device_geometry.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;

TEST(Geometry, AngleBetweenStaysJustInsideTheEnds) {
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {2, 0, 0}), 0.081f, 0.001f);
  EXPECT_GT(AngleBetween({1, 0, 0}, {2, 0, 0}), 0.0f);
  EXPECT_NEAR(AngleBetween({0, 0, 3}, {0, 0, -1}), 179.919f, 0.001f);
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, 5, 0}), 90.0f, 1e-4f);
  // A direction of no length reads as no angle, not as NaN.
  EXPECT_NEAR(AngleBetween({0, 0, 0}, {1, 0, 0}), 0.081f, 0.001f);
}

TEST(Geometry, BasisFromDirectionTakesTheFallbackAxisAlongX) {
  for (const Vector3& d : {Vector3{1, 0, 0}, Vector3{-2, 0, 0}, Vector3{0, 0, 1}, Vector3{0.3f, 0.4f, 0.5f}}) {
    const Basis b = BasisFromDirection(d);
    EXPECT_NEAR(Vec3Length(b.u), 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3Length(b.d), 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3Length(b.w), 1.0f, 1e-6f);
    EXPECT_NEAR(Vec3Dot(b.u, b.d), 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3Dot(b.u, b.w), 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3Dot(b.d, b.w), 0.0f, 1e-6f);
  }
  // d = (1, 0, 0): w = d x (0, -1, 0) = (0, 0, -1), u = d x w = (0, 1, 0).
  const Basis b = BasisFromDirection({1, 0, 0});
  ExpectVec(b.w, {0, 0, -1}, 0);
  ExpectVec(b.u, {0, 1, 0}, 0);
}

TEST(Geometry, RayHitsBoxThroughTheBoxMatrix) {
  const Vector3 lo{-1, -1, -1}, hi{1, 1, 1};
  float t = 0;
  Vector3 point;
  // Parallel to the y faces and outside their slab: a miss.
  EXPECT_FALSE(RayHitsBox({-5, 2, 0}, {10, 0, 0}, lo, hi, Matrix{}, &t, &point));
  // Parallel and inside the slab (the boundary counts): a hit at the x face.
  ASSERT_TRUE(RayHitsBox({-5, 1, 0}, {10, 0, 0}, lo, hi, Matrix{}, &t, &point));
  EXPECT_FLOAT_EQ(t, 0.4f);
  ExpectVec(point, {-1, 1, 0});
  // The box moved to x = 10 and scaled 2: entry at x = 8.
  ASSERT_TRUE(RayHitsBox({0, 0, 0}, {20, 0, 0}, lo, hi, MatrixScaling(2, 2, 2) * MatrixTranslation(10, 0, 0), &t, &point));
  EXPECT_FLOAT_EQ(t, 0.4f);
  ExpectVec(point, {8, 0, 0});
  // From inside, the entry lies behind the start.
  ASSERT_TRUE(RayHitsBox({0, 0, 0}, {2, 0, 0}, lo, hi, Matrix{}, &t));
  EXPECT_LT(t, 0.0f);
  // Through the corner (1, 1) alone: exit equals entry, a miss.
  EXPECT_FALSE(RayHitsBox({-3, 5, 0}, {8, -8, 0}, lo, hi, Matrix{}));
  EXPECT_FALSE(RayHitsBox({0, 0, 0}, {1, 0, 0}, lo, hi, MatrixScaling(0, 1, 1)));
}

TEST(Geometry, ClosestPointsAndRayNearAxis) {
  float distance = 0;
  Vector3 q1, q2;
  ASSERT_TRUE(ClosestPointsOfLines({0, 0, 0}, {1, 0, 0}, {3, 2, -4}, {0, 0, 5}, &distance, &q1, &q2));
  EXPECT_NEAR(distance, 2.0f, 1e-6f);
  ExpectVec(q1, {3, 0, 0});
  ExpectVec(q2, {3, 2, 0});
  EXPECT_FALSE(ClosestPointsOfLines({0, 0, 0}, {1, 0, 0}, {0, 3, 4}, {-2, 0, 0}, &distance));
  EXPECT_NEAR(distance, 5.0f, 1e-6f);

  Vector3 p;
  // A ray along x passing 0.5 from the axis (3, 0.5, -1)..(3, 0.5, 1).
  EXPECT_TRUE(RayNearAxis({0, 0, 0}, {10, 0, 0}, {3, 0.5f, -1}, {3, 0.5f, 1}, 0.6f, &p));
  ExpectVec(p, {3, 0, 0});
  EXPECT_FALSE(RayNearAxis({0, 0, 0}, {10, 0, 0}, {3, 0.5f, -1}, {3, 0.5f, 1}, 0.5f));   // not below r
  EXPECT_FALSE(RayNearAxis({0, 0, 0}, {2, 0, 0}, {3, 0.5f, -1}, {3, 0.5f, 1}, 0.6f));    // past the ray's end
  EXPECT_FALSE(RayNearAxis({0, 0, 0}, {10, 0, 0}, {3, 0.5f, 0}, {3, 0.5f, 1}, 0.6f));    // at the axis's end
  EXPECT_FALSE(RayNearAxis({0, 0, 0}, {10, 0, 0}, {0, 0.1f, 0}, {5, 0.1f, 0}, 0.6f));    // parallel
}

TEST(Geometry, RemoveScaleScaleOfAndRemoveRotation) {
  const Matrix m = MatrixScaling(2, 3, 4) * MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
  Vector3 scale;
  const Matrix r = RemoveScale(m, &scale);
  ExpectVec(scale, {2, 3, 4});
  const Matrix expected = MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.m[i][j], expected.m[i][j], 1e-6f) << i << j;
  const Matrix s = ScaleOf(m);
  EXPECT_NEAR(s.m[0][0], 2, 1e-6f);
  EXPECT_NEAR(s.m[1][1], 3, 1e-6f);
  EXPECT_NEAR(s.m[2][2], 4, 1e-6f);
  const Matrix k = RemoveRotation(m);
  EXPECT_NEAR(k.m[0][0], 2, 1e-6f);
  EXPECT_NEAR(k.m[0][2], 0, 0);
  EXPECT_EQ(k.m[3][0], 1.0f);
  EXPECT_EQ(k.m[3][2], 3.0f);
}

TEST(Geometry, ConvertColladaMatrixTransposesAndSwapsYAndZ) {
  // A translation (1, 2, 3) in a column-vector Z-up file becomes row 3 = (1, 3, 2).
  const float file[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
  const Matrix m = ConvertColladaMatrix(file);
  EXPECT_EQ(m.m[3][0], 1.0f);
  EXPECT_EQ(m.m[3][1], 3.0f);
  EXPECT_EQ(m.m[3][2], 2.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
  // A Z-up turn about z becomes a turn about y (the swap mirrors its sense).
  const float rz[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const Matrix r = ConvertColladaMatrix(rz);
  EXPECT_EQ(r.m[1][1], 1.0f);
  EXPECT_EQ(r.m[0][2], 1.0f);
  EXPECT_EQ(r.m[2][0], -1.0f);
}

TEST(Geometry, ScreenAndWorldThroughAnOffsetViewport) {
  platform::NullGraphicsDevice device(640, 480);
  Viewport viewport;
  viewport.x = 10;
  viewport.y = 20;
  viewport.width = 100;
  viewport.height = 50;
  device.SetViewport(viewport);
  // fov 90 degrees, aspect 2, near 1, far 11: x scale 0.5, y scale 1, z 1.1 z - 1.1, w = z.
  device.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(1.5707964f, 2.0f, 1.0f, 11.0f));
  device.SetTransform(TransformType::View, Matrix{});
  // (1, 1, 2): clip (0.5, 1, 1.1, 2) -> ndc (0.25, 0.5, 0.55)
  // -> x = 10 + 1.25 * 50 = 72.5, y = 20 + 0.5 * 25 = 32.5.
  const Vector3 screen = WorldToScreen(device, {1, 1, 2});
  ExpectVec(screen, {72.5f, 32.5f, 0.55f});
  ExpectVec(ScreenToWorld(device, {72.5f, 32.5f, 0.55f}), {1, 1, 2}, 1e-4f);
  // The near plane below the viewport's centre: (60, 45) is ndc (0, 0) at depth 0 -> (0, 0, 1).
  ExpectVec(ScreenToWorld(device, {60, 45, 0}), {0, 0, 1});
  // Behind the eye: view-space z < 0.
  EXPECT_EQ(WorldToScreen(device, {1, 1, -2}).x, kBehindCamera);
  device.SetTransform(TransformType::View, MatrixTranslation(0, 0, 5));
  EXPECT_NE(WorldToScreen(device, {1, 1, -2}).x, kBehindCamera);
}

TEST(Geometry, PathHelpersNeverSplitADoubleByteCharacter) {
  const std::string so = Utf8ToSjis("ソ");  // 83 5C: its trail byte is '\'
  ASSERT_EQ(so.size(), 2u);
  struct Case {
    std::string path, file, directory, stem;
  };
  const Case cases[] = {
      {"image\\title.png", "title.png", "image\\", "image\\title"},
      {"title", "title", "", ""},
      {"a/b\\c.d.x", "c.d.x", "a/b\\", "a/b\\c.d"},
      {"model\\" + so + ".dae", so + ".dae", "model\\", "model\\" + so},
      {so + "\\" + so, so, so + "\\", ""},
      {"dir" + so, "dir" + so, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(WithoutExtension(c.path), c.stem) << c.path;
  }
  EXPECT_EQ(RemoveSamplerSuffix("body_png-sampler"), "body_png");
  EXPECT_EQ(RemoveSamplerSuffix("a-sampler-b-sampler"), "a-b");
  EXPECT_EQ(RemoveSamplerSuffix(so + "-sampler"), so);
}

}  // namespace
