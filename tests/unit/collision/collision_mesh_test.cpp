// Collision meshes: the floor, edge, ray, one-sidedness and duplicate cases with their exact
// numbers, run through both the plain scans and the indexed search.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/collision_mesh.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;

class Mesh : public testing::TestWithParam<CollisionSearch> {
 protected:
  // Two triangles making the square -1..1 in the plane y = 0, facing up, sharing the edge
  // from (1, 0, 1) to (-1, 0, -1).
  void AddFloor(CollisionMesh& mesh) {
    mesh.AddFace({-1, 0, -1}, {-1, 0, 1}, {1, 0, 1});
    mesh.AddFace({1, 0, 1}, {1, 0, -1}, {-1, 0, -1});
  }
  CShapeInfo Sphere(const Vector3& at, float radius) {
    CShapeInfo probe;
    probe.position = at;
    probe.radius = radius;
    return probe;
  }
  CShapeInfo Ray(const Vector3& start, const Vector3& vector) {
    CShapeInfo probe;
    probe.position = start;
    probe.axis = vector;
    return probe;
  }
};

TEST_P(Mesh, FacesKeepTheirCornersAndAUnitNormal) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  ASSERT_EQ(mesh.Faces().size(), 2u);
  ExpectVec(mesh.Faces()[0].n, {0, 1, 0}, 1e-6f);
  ExpectVec(mesh.Faces()[1].n, {0, 1, 0}, 1e-6f);
}

TEST_P(Mesh, ASphereSunkIntoTheFloorRestsOnItWithOneContactNormal) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  CShapeInfo probe = Sphere({0.3f, 0.3f, -0.5f}, 0.5f);
  ASSERT_TRUE(mesh.SphereQuery(probe));
  EXPECT_TRUE(probe.hit);
  ExpectVec(probe.position, {0.3f, 0.5f, -0.5f}, 1e-6f);
  ASSERT_EQ(probe.contactNormals.size(), 1u);
  ExpectVec(probe.contactNormals[0], {0, 1, 0}, 1e-6f);
  ASSERT_EQ(probe.contactPoints.size(), 1u);
  ExpectVec(probe.contactPoints[0], {0.3f, 0.5f, -0.5f}, 1e-6f);
}

TEST_P(Mesh, FacesAreOneSidedAndAnExactTouchIsNoHit) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  for (const Vector3& at : {Vector3{0.3f, -0.3f, -0.5f}, Vector3{0.3f, 0.5f, -0.5f}, Vector3{0.3f, 2.0f, -0.5f}}) {
    CShapeInfo probe = Sphere(at, 0.5f);
    EXPECT_FALSE(mesh.SphereQuery(probe)) << at.y;
    EXPECT_FALSE(probe.hit);
    EXPECT_TRUE(probe.contactNormals.empty());
    ExpectVec(probe.position, at, 0);
  }
}

TEST_P(Mesh, ASphereOverTheSharedEdgeOnlyIsPushedByTheEdgeWithoutANormal) {
  // Two faces meeting at a ridge along z = 0 (roof-like), the sphere above the ridge line but
  // behind both face planes' interiors... simplest: a sphere beside the outer edge of the floor.
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  // Centre 0.3 beyond the edge x = 1 and 0.2 below the plane: no face interior under it, the
  // edge from (1, 0, 1) to (1, 0, -1) is 0.36 away.
  CShapeInfo probe = Sphere({1.3f, -0.2f, 0.0f}, 0.5f);
  ASSERT_TRUE(mesh.SphereQuery(probe));
  EXPECT_TRUE(probe.hit);
  EXPECT_TRUE(probe.contactNormals.empty());
  const float length = std::sqrt(0.3f * 0.3f + 0.2f * 0.2f);
  ExpectVec(probe.position, {1.0f + 0.3f / length * 0.5f, -0.2f / length * 0.5f, 0.0f}, 1e-5f);
}

TEST_P(Mesh, ARayIsCutAtTheFloorWithItsNormal) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  CShapeInfo probe = Ray({0, 5, 0}, {0, -10, 0});
  probe.hitNormal = {7, 7, 7};
  ASSERT_TRUE(mesh.SegmentQuery(probe));
  ExpectVec(probe.axis, {0, -5, 0}, 1e-6f);
  ExpectVec(probe.hitNormal, {0, 1, 0}, 1e-6f);
  ExpectVec(probe.position, {0, 5, 0}, 0);
}

TEST_P(Mesh, RaysAlongTheNormalOrShortOfTheFloorMiss) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  struct Case {
    Vector3 start, vector;
  };
  for (const Case& c : {Case{{0.2f, -5, 0.1f}, {0, 10, 0}}, Case{{0.2f, 5, 0.1f}, {0, -4, 0}},
                        Case{{3, 5, 0}, {0, -10, 0}}}) {
    CShapeInfo probe = Ray(c.start, c.vector);
    EXPECT_FALSE(mesh.SegmentQuery(probe));
    ExpectVec(probe.axis, c.vector, 0);
  }
}

TEST_P(Mesh, TheSameFaceTwiceIsIgnoredAndASharedEdgeIsStoredOnce) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  mesh.AddFace({-1, 0, -1}, {-1, 0, 1}, {1, 0, 1});
  EXPECT_EQ(mesh.Faces().size(), 2u);
  EXPECT_EQ(mesh.Line().Segments().size(), 5u);
  // The same corners in another order are another face; -0 equals +0.
  mesh.AddFace({-1, 0, 1}, {1, 0, 1}, {-1, 0, -1});
  mesh.AddFace({-1, -0.0f, -1}, {-1, 0, 1}, {1, 0, 1});
  EXPECT_EQ(mesh.Faces().size(), 3u);
}

TEST_P(Mesh, ASegmentSeenBackwardsMatchesOnlyWhenItsStartPlusVectorIsTheStoredStart) {
  CollisionLine line(GetParam());
  line.AddSegment({1, 0, 0}, {2, 0, 0});
  line.AddSegment({3, 0, 0}, {-2, 0, 0});
  line.AddSegment({1, 0, 0}, {2, -0.0f, 0});
  EXPECT_EQ(line.Segments().size(), 1u);
  // 0.3f + -0.2f is 0.100000009f, not 0.1f: the plain comparison keeps both.
  line.AddSegment({0.1f, 0, 0}, {0.2f, 0, 0});
  line.AddSegment({0.3f, 0, 0}, {-0.2f, 0, 0});
  EXPECT_EQ(line.Segments().size(), 3u);
  // A NaN equals nothing, not even itself.
  const float nan = std::nanf("");
  line.AddSegment({nan, 0, 0}, {1, 0, 0});
  line.AddSegment({nan, 0, 0}, {1, 0, 0});
  EXPECT_EQ(line.Segments().size(), 5u);
}

TEST_P(Mesh, QueriesRunInModelSpaceThroughTheProbeMatrix) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  // The floor turned into a wall facing +x at x = 10, scaled 2.
  const Matrix world = MatrixScaling(2, 2, 2) * MatrixRotationZ(-1.5707964f) * MatrixTranslation(10, 0, 0);
  CShapeInfo sphere = Sphere({10.5f, 0.4f, 0.2f}, 0.5f);
  sphere.matrix = world;
  ASSERT_TRUE(mesh.SphereQuery(sphere));
  // In model space the sphere (radius 0.5) rests 0.5 above the floor: 1.0 in world units.
  ExpectVec(sphere.position, {11.0f, 0.4f, 0.2f}, 1e-5f);
  ASSERT_EQ(sphere.contactNormals.size(), 1u);
  // The contact normal is the world direction at unit length.
  ExpectVec(sphere.contactNormals[0], {1, 0, 0}, 1e-6f);

  CShapeInfo ray = Ray({15, 1, 1}, {-10, 0, 0});
  ray.matrix = world;
  ASSERT_TRUE(mesh.SegmentQuery(ray));
  ExpectVec(ray.axis, {-5, 0, 0}, 1e-5f);
  ExpectVec(ray.hitNormal, {1, 0, 0}, 1e-6f);
}

TEST_P(Mesh, ASingularProbeMatrixAsksNothing) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  CShapeInfo probe = Sphere({0, 0.3f, 0}, 0.5f);
  probe.matrix = MatrixScaling(0, 1, 1);
  EXPECT_FALSE(mesh.SphereQuery(probe));
  CShapeInfo ray = Ray({0, 5, 0}, {0, -10, 0});
  ray.matrix = probe.matrix;
  EXPECT_FALSE(mesh.SegmentQuery(ray));
}

TEST_P(Mesh, ADegenerateFaceHasNoSurface) {
  CollisionMesh mesh(GetParam());
  mesh.AddFace({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  mesh.AddFace({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  ASSERT_EQ(mesh.Faces().size(), 2u);
  CShapeInfo probe = Sphere({40, 30, 20}, 0.5f);
  EXPECT_FALSE(mesh.SphereQuery(probe));
  EXPECT_TRUE(probe.contactNormals.empty());
  CShapeInfo ray = Ray({1, 1, 0}, {0, -2, 0});
  EXPECT_FALSE(mesh.SegmentQuery(ray));
}

TEST_P(Mesh, LaterFacesSeeTheMovedCentre) {
  CollisionMesh mesh(GetParam());
  // A floor, then a wall facing +x at x = 0 that the sphere only reaches after the floor has
  // lifted it (the wall spans y 0.4..2).
  mesh.AddFace({-1, 0, -1}, {-1, 0, 1}, {3, 0, 1});
  mesh.AddFace({0, 0.4f, -1}, {0, 2, -1}, {0, 2, 1});
  mesh.AddFace({0, 0.4f, -1}, {0, 2, 1}, {0, 0.4f, 1});
  ASSERT_EQ(mesh.Faces()[1].n.x, 1.0f);
  CShapeInfo probe = Sphere({0.3f, 0.2f, 0}, 0.5f);
  ASSERT_TRUE(mesh.SphereQuery(probe));
  ExpectVec(probe.position, {0.5f, 0.5f, 0}, 1e-6f);
  EXPECT_EQ(probe.contactNormals.size(), 2u);
}

TEST_P(Mesh, ACapsuleTestsItsTwoEndSpheres) {
  CollisionMesh mesh(GetParam());
  AddFloor(mesh);
  CShapeInfo probe;
  probe.position = {0, 0.2f, 0.5f};
  probe.axis = {0, 1, 0};
  probe.radius = 0.5f;
  ASSERT_TRUE(mesh.CapsuleQuery(probe));
  ExpectVec(probe.position, {0, 0.5f, 0.5f}, 1e-6f);
  EXPECT_EQ(probe.contactNormals.size(), 1u);
  EXPECT_TRUE(probe.contactPoints.empty());

  // The upper end alone sunk into a ceiling (the floor turned over, at y = 2).
  CollisionMesh ceiling(GetParam());
  ceiling.AddFace({-1, 2, -1}, {1, 2, 1}, {-1, 2, 1});
  CShapeInfo up;
  up.position = {-0.5f, 0.0f, 0.5f};
  up.axis = {0, 1.8f, 0};
  up.radius = 0.5f;
  ASSERT_TRUE(ceiling.CapsuleQuery(up));
  ExpectVec(up.position, {-0.5f, -0.3f, 0.5f}, 1e-6f);
  ASSERT_EQ(up.contactNormals.size(), 1u);
  ExpectVec(up.contactNormals[0], {0, -1, 0}, 1e-6f);

  Vector3 at{0.2f, 0.1f, 0.2f};
  CShapeInfo alone;
  alone.radius = 0.5f;
  ASSERT_TRUE(mesh.SphereQueryAt(alone, at));
  ExpectVec(at, {0.2f, 0.5f, 0.2f}, 1e-6f);
  ExpectVec(alone.position, {0, 0, 0}, 0);
}

INSTANTIATE_TEST_SUITE_P(Search, Mesh, testing::Values(CollisionSearch::Linear, CollisionSearch::Indexed),
                         [](const testing::TestParamInfo<CollisionSearch>& param) {
                           return param.param == CollisionSearch::Linear ? "Linear" : "Indexed";
                         });

}  // namespace
