// The hit normal of a segment query belongs to the face that made the nearest cut: a deck above a
// slope gives the deck's normal whatever the face order, a ramp that meets the deck exactly where
// the ray lands does not take it over, and a ray that cuts nothing leaves the normal alone. Run
// through both the plain scan and the indexed search.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/collision_mesh.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;

class SegmentNormal : public testing::TestWithParam<CollisionSearch> {
 protected:
  static CShapeInfo Ray(const Vector3& start, const Vector3& vector) {
    CShapeInfo probe;
    probe.position = start;
    probe.axis = vector;
    return probe;
  }
};

// A flat deck at y = 2 over -2..2 (two faces, facing up) and a slope below it rising along x
// (normal (-1, 2, 0) / sqrt 5).
void AddDeck(CollisionMesh& mesh) {
  mesh.AddFace({-2, 2, -2}, {-2, 2, 2}, {2, 2, 2});
  mesh.AddFace({2, 2, 2}, {2, 2, -2}, {-2, 2, -2});
}
void AddSlope(CollisionMesh& mesh) {
  mesh.AddFace({-4, -2, -4}, {-4, -2, 4}, {4, 2, 4});
  mesh.AddFace({4, 2, 4}, {4, 2, -4}, {-4, -2, -4});
}

TEST_P(SegmentNormal, ADeckAboveASlopeGivesTheDecksNormalInEitherOrder) {
  const Vector3 slopeNormal = Vec3Normalize({-1, 2, 0});
  for (bool deckFirst : {true, false}) {
    CollisionMesh mesh(GetParam());
    if (deckFirst) AddDeck(mesh);
    AddSlope(mesh);
    if (!deckFirst) AddDeck(mesh);
    CShapeInfo probe = Ray({0.5f, 5, 0.25f}, {0, -10, 0});
    ASSERT_TRUE(mesh.SegmentQuery(probe)) << deckFirst;
    ExpectVec(probe.axis, {0, -3, 0}, 1e-5f);
    ExpectVec(probe.hitNormal, {0, 1, 0}, 1e-6f);

    // Beside the deck the ray reaches the slope and takes its normal.
    CShapeInfo beside = Ray({3, 5, 0}, {0, -10, 0});
    ASSERT_TRUE(mesh.SegmentQuery(beside)) << deckFirst;
    ExpectVec(beside.axis, {0, -3.5f, 0}, 1e-5f);
    ExpectVec(beside.hitNormal, slopeNormal, 1e-6f);
  }
}

TEST_P(SegmentNormal, AFaceCrossedAtTheCutPointButNoNearerDoesNotTakeTheNormal) {
  // A floor and a ramp that runs through the very point where the ray meets the floor. In float
  // the ramp's plane passes a hair below that point, so the shortened ray still crosses the ramp
  // there, at a cut no shorter than the floor's: the floor made the cut and keeps the normal.
  const float sx = 0x1.05d69p+0f, sz = 0x1.3dec4p+1f, h = -0x1.30d8f4p-3f;
  CollisionMesh mesh(GetParam());
  mesh.AddFace({sx - 5, h, sz - 5}, {sx - 5, h, sz + 5}, {sx + 5, h, sz});
  CShapeInfo floorOnly = Ray({sx, 5, sz}, {0, -10, 0});
  ASSERT_TRUE(mesh.SegmentQuery(floorOnly));
  mesh.AddFace({-0x1.f452ep-1f, 0x1.757186p-2f, 0x1.ef62p-2f}, {-0x1.f452ep-1f, 0x1.757186p-2f, 0x1.5ef62p+2f},
               {0x1.0175a4p+2f, -0x1.d69cbcp-1f, 0x1.3899bap+1f});
  ASSERT_GT(mesh.Faces()[1].n.x, 0.2f) << "the ramp is tilted";

  CShapeInfo probe = Ray({sx, 5, sz}, {0, -10, 0});
  ASSERT_TRUE(mesh.SegmentQuery(probe));
  EXPECT_EQ(probe.axis.y, floorOnly.axis.y) << "the ramp cut no nearer";
  ExpectVec(probe.hitNormal, {0, 1, 0}, 1e-6f);
}

TEST_P(SegmentNormal, ARayThatCutsNothingLeavesTheNormalAsItWas) {
  CollisionMesh mesh(GetParam());
  AddDeck(mesh);
  // A previous collider's cut ended the ray above the deck.
  CShapeInfo probe = Ray({0, 5, 0}, {0, -2.5f, 0});
  probe.hitNormal = {0.6f, 0.8f, 0};
  EXPECT_FALSE(mesh.SegmentQuery(probe));
  ExpectVec(probe.axis, {0, -2.5f, 0}, 0);
  ExpectVec(probe.hitNormal, {0.6f, 0.8f, 0}, 0);
}

INSTANTIATE_TEST_SUITE_P(Search, SegmentNormal, testing::Values(CollisionSearch::Linear, CollisionSearch::Indexed));

}  // namespace
