// Colliders: the factory words, the source-object rule and its box and mesh exceptions, the
// primitive tests with their strict comparisons, the fatal missing model record, the outlines
// and their drawing in pass 2 on the null device (the box in wireframe, solid again after).
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "collision/collider.h"
#include "collision/collision_mesh.h"
#include "collision/round_shadow.h"
#include "data/data_test_util.h"
#include "data/file_system.h"
#include "model/model_db.h"
#include "core/geometry.h"
#include "render/shader.h"
#include "test_support.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;

class FakeOwner : public IColliderOwner {
 public:
  // The translation sits in the fourth row of the matrix, so the position is derived from world
  // and can't disagree with it.
  Vector3 GetPosition() const override { return {world.m[3][0], world.m[3][1], world.m[3][2]}; }
  Matrix GetWorldMatrix() const override { return world; }
  // Only the scale is taken out; the translation stays, which the capsule test relies on when it
  // expects its points to move with the owner.
  Matrix GetRotationMatrix() const override { return RemoveScale(world); }
  Vector3 GetBoundsMin() const override { return boundsMin; }
  Vector3 GetBoundsMax() const override { return boundsMax; }
  const std::string& GetModelId() const override { return modelId; }
  const CollisionMesh* GetCollisionMesh() const override { return mesh; }

  Matrix world;
  Vector3 boundsMin{-1, -1, -1}, boundsMax{1, 1, 1};
  std::string modelId = "m";
  // Not owned: a test that sets it must keep the mesh alive while colliders use it. Left null, the
  // box collider's sphere probe reports a miss.
  const CollisionMesh* mesh = nullptr;
};

// One map for the whole test process, so entries outlive a test. Each fixture's SetUp has to put
// "m" back, because a test may have replaced it.
std::map<std::string, ColliderRecord>& Records() {
  static std::map<std::string, ColliderRecord> records;
  return records;
}

// The colliders' model records: Records() by id.
class MapRecords : public IColliderRecords {
 public:
  // The id must match exactly, and a miss leaves out untouched.
  bool Find(const std::string& id, ColliderRecord& out) const override {
    auto it = Records().find(id);
    if (it == Records().end()) return false;
    out = it->second;
    return true;
  }
};

class Colliders : public testing::Test {
 protected:
  void SetUp() override {
    Records().clear();
    // Default shape: first point at the origin, second 2 above it, radius 0.5. Most expected
    // numbers below follow from this record and the owner's matrix.
    Records()["m"] = {{0, 0, 0}, {0, 2, 0}, 0.5f};
  }
  MapRecords records_;

  // The axis keeps its default (0,1,0), which is also what a capsule probe built with this helper
  // uses. A null source means the probe belongs to no owner.
  static CShapeInfo Sphere(const Vector3& at, float radius, IColliderOwner* source = nullptr) {
    CShapeInfo p;
    p.position = at;
    p.radius = radius;
    p.source = source;
    return p;
  }
  // The vector is the whole segment and not a direction: its length sets how far the ray reaches,
  // and a hit shortens it.
  static CShapeInfo Ray(const Vector3& start, const Vector3& vector, IColliderOwner* source = nullptr) {
    CShapeInfo p;
    p.position = start;
    p.axis = vector;
    p.source = source;
    return p;
  }
};

TEST_F(Colliders, TheProbeResetsToItsDefaults) {
  CShapeInfo p;
  p.position = {1, 2, 3};
  p.contactNormals.push_back({});
  p.hit = true;
  p.radius = 7;
  p.Reset();
  // A tolerance of 0 asks for the exact default values, not merely close ones.
  ExpectVec(p.position, {0, 0, 0}, 0);
  ExpectVec(p.axis, {0, 1, 0}, 0);
  ExpectVec(p.hitNormal, {0, 1, 0}, 0);
  EXPECT_EQ(p.radius, 1.0f);
  EXPECT_FALSE(p.hit);
  EXPECT_TRUE(p.contactNormals.empty());
  EXPECT_EQ(p.source, nullptr);
  EXPECT_TRUE(p.matrix == Matrix{});
}

TEST_F(Colliders, TheFactoryPicksTheClassByTheExactWord) {
  FakeOwner owner;
  EXPECT_NE(dynamic_cast<SphereCollider*>(CreateCollider(&owner, "sphere", records_).get()), nullptr);
  EXPECT_NE(dynamic_cast<CBoxCollider*>(CreateCollider(&owner, "box", records_).get()), nullptr);
  EXPECT_NE(dynamic_cast<CylinderCollider*>(CreateCollider(&owner, "cylinder", records_).get()), nullptr);
  EXPECT_NE(dynamic_cast<CapsuleCollider*>(CreateCollider(&owner, "capsule", records_).get()), nullptr);
  EXPECT_NE(dynamic_cast<CMeshCollider*>(CreateCollider(&owner, "mesh", records_).get()), nullptr);
  // Another letter case or a trailing space is enough to miss a word. The result is then an empty
  // collider and not a null pointer, so callers can use it without a check.
  for (const char* word : {"empty", "Sphere", "", "mesh "}) {
    EXPECT_NE(dynamic_cast<CEmptyCollider*>(CreateCollider(&owner, word, records_).get()), nullptr) << word;
  }
}

TEST_F(Colliders, PrimitiveTestsAreStrict) {
  // The centres are 1.5 apart and the radii add up to 2, so b is moved along the line of centres
  // to x = 2.
  Vector3 b{1.5f, 0, 0};
  ASSERT_TRUE(SpherePushOut({0, 0, 0}, 1, b, 1));
  ExpectVec(b, {2, 0, 0});
  // The distance equals the sum of the radii, and an exact touch is not a hit.
  Vector3 touching{2, 0, 0};
  EXPECT_FALSE(SpherePushOut({0, 0, 0}, 1, touching, 1));

  // The cylinder's axis from (0,0,0) to (0,2,0): pushed sideways, nothing past the ends.
  Vector3 c{0.8f, 1, 0};
  ASSERT_TRUE(SpherePushFromAxis({0, 0, 0}, {0, 2, 0}, 0.5f, c, 0.5f));
  ExpectVec(c, {1.0f, 1, 0});
  // All three lie within the radii sideways, so only the height rules them out. The second sits
  // level with the end at y = 2 and already counts as outside.
  for (Vector3 beyond : {Vector3{0, 2.3f, 0}, Vector3{0.2f, 2.0f, 0}, Vector3{0.2f, -0.1f, 0}}) {
    EXPECT_FALSE(SpherePushFromAxis({0, 0, 0}, {0, 2, 0}, 0.5f, beyond, 0.5f)) << beyond.y;
  }

  Vector3 q;
  // The foot of the point on the ray is (0,0.5,0), 0.5 away and inside the radius of 1. At y = 1
  // the distance equals the radius and fails; with a vector of length 4 the ray stops at x = -1,
  // before the foot.
  ASSERT_TRUE(PointNearRay({-5, 0.5f, 0}, {10, 0, 0}, {0, 0, 0}, 1, &q));
  ExpectVec(q, {0, 0.5f, 0});
  EXPECT_FALSE(PointNearRay({-5, 1, 0}, {10, 0, 0}, {0, 0, 0}, 1, &q));
  EXPECT_FALSE(PointNearRay({-5, 0.5f, 0}, {4, 0, 0}, {0, 0, 0}, 1, &q));

  CShapeInfo probe = Ray({0, 0, 0}, {10, 0, 0});
  EXPECT_TRUE(Shorten(probe, {4, 0, 0}));
  // A point behind the start is refused, and the axis keeps the length from the earlier cut.
  EXPECT_FALSE(Shorten(probe, {-4, 0, 0}));
  ExpectVec(probe.axis, {4, 0, 0}, 0);
}

TEST_F(Colliders, SphereColliderPushesSpheresAndShortensRaysAtTheFootPoint) {
  FakeOwner owner;
  owner.world = MatrixRotationY(1.0f) * MatrixTranslation(10, 0, 0);
  Records()["m"] = {{0, 1, 0}, {}, 1.0f};  // the offset is not rotated
  SphereCollider collider(&owner, records_);
  // The collider's centre is (10,1,0), the owner's position plus the offset. The probe is 0.5 away
  // where the radii need 2, so it goes to x = 12.
  CShapeInfo sphere = Sphere({10.5f, 1, 0}, 1);
  ASSERT_TRUE(collider.SphereProbe(sphere));
  EXPECT_TRUE(sphere.hit);
  ExpectVec(sphere.position, {12, 1, 0});

  CShapeInfo ray = Ray({5, 1.5f, 0}, {10, 0, 0});
  ASSERT_TRUE(collider.SegmentProbe(ray));
  // The cut is at the point of the ray nearest the centre, x = 10, not where the ray enters the
  // sphere at about x = 9.13.
  ExpectVec(ray.axis, {5, 0, 0});
  CShapeInfo capsule = Sphere({10, 1, 0.5f}, 0.5f);
  EXPECT_TRUE(collider.CapsuleProbe(capsule));
}

TEST_F(Colliders, OnlyBoxAndMeshCollidersAnswerTheirOwnObjectsProbes) {
  FakeOwner owner;
  CollisionMesh mesh;
  // An upward-facing triangle in the plane y = 0. The probe below is 0.2 above its interior, and
  // also overlaps the sphere, cylinder and capsule made from "m", so the source alone decides the
  // answer.
  mesh.AddFace({-1, 0, -1}, {-1, 0, 1}, {1, 0, 1});
  owner.mesh = &mesh;
  struct Case {
    const char* word;
    bool answersOwn;
  };
  for (const Case& c : {Case{"sphere", false}, Case{"cylinder", false}, Case{"capsule", false}, Case{"box", true},
                        Case{"mesh", true}}) {
    auto collider = CreateCollider(&owner, c.word, records_);
    CShapeInfo own = Sphere({-0.3f, 0.2f, 0.3f}, 0.5f, &owner);
    EXPECT_EQ(collider->SphereProbe(own), c.answersOwn) << c.word;
    // A fresh probe is needed because a hit moves the position of the first one.
    CShapeInfo other = Sphere({-0.3f, 0.2f, 0.3f}, 0.5f, nullptr);
    EXPECT_TRUE(collider->SphereProbe(other)) << c.word;
  }
}

TEST_F(Colliders, CylinderHasNoEndCapsAndCapsuleRaysFallBackToTheEndSpheres) {
  FakeOwner owner;
  owner.world = MatrixTranslation(0, 1, 0);
  CylinderCollider cylinder(&owner, records_);  // axis (0,1,0)..(0,3,0), radius 0.5
  CShapeInfo side = Sphere({0.7f, 2, 0}, 0.5f);
  ASSERT_TRUE(cylinder.SphereProbe(side));
  ExpectVec(side.position, {1.0f, 2, 0});
  // Only 0.2 above the axis's upper end at y = 3, so a rounded or capped end would have hit it.
  CShapeInfo above = Sphere({0, 3.2f, 0}, 0.5f);
  EXPECT_FALSE(cylinder.SphereProbe(above));
  CShapeInfo through = Ray({-5, 2, 0.2f}, {10, 0, 0});
  ASSERT_TRUE(cylinder.SegmentProbe(through));
  // The ray is cut at x = 0, where it passes closest to the axis, and not at the cylinder's
  // surface.
  ExpectVec(through.axis, {5, 0, 0});

  CapsuleCollider capsule(&owner, records_);  // the same points through the rotation matrix
  // Past the axis's upper end but within the end sphere: the point-near-ray fallback.
  CShapeInfo overEnd = Ray({-5, 3.2f, 0}, {10, 0, 0});
  ASSERT_TRUE(capsule.SegmentProbe(overEnd));
  ExpectVec(overEnd.axis, {5, 0, 0});
  // At y = 3.6 the ray is 0.6 from the end point (0,3,0), more than the radius of 0.5.
  CShapeInfo missing = Ray({-5, 3.6f, 0}, {10, 0, 0});
  EXPECT_FALSE(capsule.SegmentProbe(missing));
  // Spheres meet only the sphere at point 1 (the owner's position plus pos).
  CShapeInfo atTop = Sphere({0, 3.0f, 0.3f}, 0.5f);
  EXPECT_FALSE(capsule.SphereProbe(atTop));
  // It is 0.3 above point 1 at (0,1,0), so it is pushed straight up until the distance is 1, to y
  // = 2.
  CShapeInfo atBottom = Sphere({0, 1.3f, 0}, 0.5f);
  ASSERT_TRUE(capsule.SphereProbe(atBottom));
  ExpectVec(atBottom.position, {0, 2.0f, 0});
}

TEST_F(Colliders, BoxRaysCountOnlyInFrontAndSpheresGoToTheMesh) {
  FakeOwner owner;
  owner.world = MatrixTranslation(5, 0, 0);
  CBoxCollider box(&owner);
  // The box spans x from 4 to 6, and the ray is cut at the near face, unlike the sphere and
  // cylinder, which cut at the nearest point.
  CShapeInfo ray = Ray({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(box.SegmentProbe(ray));
  ExpectVec(ray.axis, {4, 0, 0});
  // Starting at the centre, the ray would leave through x = 6, but that exit is not reported as a
  // hit.
  CShapeInfo inside = Ray({5, 0, 0}, {10, 0, 0});
  EXPECT_FALSE(box.SegmentProbe(inside));
  CShapeInfo sphere = Sphere({5, 0.9f, 0}, 0.5f);
  EXPECT_FALSE(box.SphereProbe(sphere));  // no collision mesh
  // The box writes the owner's world matrix into the probe even when the answer is a miss, so a
  // reused probe carries it onward.
  EXPECT_TRUE(sphere.matrix == owner.world);
}

TEST_F(Colliders, AMissingModelRecordEndsTheProcess) {
  FakeOwner owner;
  owner.modelId = "absent";
  // EXPECT_EXIT runs the constructor in a child process, so the exit with code 1 doesn't end the
  // test run.
  EXPECT_EXIT(SphereCollider collider(&owner, records_), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(CylinderCollider collider(&owner, records_), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(CapsuleCollider collider(&owner, records_), testing::ExitedWithCode(1), "");
}

TEST_F(Colliders, TheModelTableRecordsGiveTheModelsPositionsAndRadius) {
  // The data root has to be set before the load, which finds the model table beneath it.
  SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo/");
  ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr));
  // This lookup reads the loaded model table and not the Records() map used by the other tests.
  const CModelColliderRecords records;
  ColliderRecord hero;
  ASSERT_TRUE(records.Find("hero", hero));
  ExpectVec(hero.pos, {0, 0.35f, 0}, 0);
  ExpectVec(hero.pos2, {0, 1.3f, 0}, 0);
  EXPECT_EQ(hero.radius, 0.35f);
  EXPECT_FALSE(records.Find("Hero", hero));
  // The table is shared by the whole process, so it is emptied for the tests that follow.
  ModelDBCntr::Get().Clear();
}

TEST_F(Colliders, OutlinesHaveTheirVertexAndLineCounts) {
  const SphereShape sphere({1, 2, 3}, 2);
  EXPECT_EQ(sphere.Vertices().size(), 20u);
  EXPECT_EQ(sphere.LineCount(), 42);
  EXPECT_EQ(sphere.Vertices()[0].color, kOutlineColor);
  // Vertex 18 is the top, centre plus radius along y, and vertex 6 lies at centre plus radius
  // along x. These checks pin the vertex order as well as the shape.
  ExpectVec({sphere.Vertices()[18].x, sphere.Vertices()[18].y, sphere.Vertices()[18].z}, {1, 4, 3});
  ExpectVec({sphere.Vertices()[6].x, sphere.Vertices()[6].y, sphere.Vertices()[6].z}, {3, 2, 3});
  const CylinderShape cylinder({0, 0, 0}, {0, 2, 0}, 0.5f);
  EXPECT_EQ(cylinder.Vertices().size(), 18u);
  EXPECT_EQ(cylinder.LineCount(), 24);
  // Every vertex is on the surface, 0.5 from the axis; there is no vertex at the centre of an end.
  for (const VertexPC& v : cylinder.Vertices()) EXPECT_NEAR(std::hypot(v.x, v.z), 0.5f, 1e-6f);
  const BoxShape_PD box({-1, -2, -3}, {1, 2, 3});
  EXPECT_EQ(box.Vertices().size(), 8u);
  EXPECT_EQ(box.LineCount(), 12);
  // The four top corners come first and the four bottom ones after them.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(box.Vertices()[static_cast<std::size_t>(k)].y, 2.0f);
    EXPECT_EQ(box.Vertices()[static_cast<std::size_t>(k) + 4].y, -2.0f);
  }
  const CapsuleShape capsule({0, 0, 0}, {0, 1, 0}, 0.3f);
  // Two end spheres of 42 lines each and a body of 24 make 108.
  EXPECT_EQ(capsule.EndA().LineCount() + capsule.EndB().LineCount() + capsule.Body().LineCount(), 108);
}

// The null device, also noting the fill mode of every draw.
class FillRecordingDevice : public platform::NullGraphicsDevice {
 public:
  FillRecordingDevice() : NullGraphicsDevice(320, 240) {}
  void DrawPrimitiveUP(PrimitiveType type, int count, const void* vertices, VertexFormat format) override {
    // The fill mode is read at the moment of the draw, because the box sets it back afterwards and
    // a later look would find it solid.
    fills.push_back(GetRenderState(RenderState::FillMode));
    NullGraphicsDevice::DrawPrimitiveUP(type, count, vertices, format);
  }
  std::vector<std::uint32_t> fills;
};

class ColliderDrawing : public DataRootTest {
 protected:
  // The order matters: the base class prepares the data root, the real shader file is copied into
  // it, and only then can the shader manager load it by name.
  void SetUp() override {
    DataRootTest::SetUp();
    Write("fxfile/Lambert.fx",
          testing_support::ReadFile(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" / "fxfile" / "Lambert.fx"));
    ASSERT_TRUE(ShaderMgr::Get().Init(device_, "Lambert.fx"));
    // A known starting mode gives the check after each drawing something definite to compare with.
    device_.SetRenderState(RenderState::FillMode, d3d::FillSolid);
    Records()["m"] = {{0, 0, 0}, {0, 2, 0}, 0.5f};
  }
  void TearDown() override {
    DataRootTest::TearDown();
  }
  FillRecordingDevice device_;
  MapRecords records_;
};

TEST_F(ColliderDrawing, OutlinesDrawLinesInPassTwoAndTheBoxInWireframe) {
  FakeOwner owner;
  owner.world = MatrixScaling(2, 2, 2) * MatrixTranslation(1, 0, 0);
  struct Case {
    const char* word;
    // Expected line count of each draw call, in order: the capsule draws its two end spheres and
    // then its body, while mesh and empty draw nothing.
    std::vector<int> lines;
    bool wireframe;
  };
  for (const Case& c : {Case{"sphere", {42}, false}, Case{"cylinder", {24}, false}, Case{"capsule", {42, 42, 24}, false},
                        Case{"box", {12}, true}, Case{"mesh", {}, false}, Case{"empty", {}, false}}) {
    device_.draws.clear();
    device_.fills.clear();
    auto collider = CreateCollider(&owner, c.word, records_);
    BeginWorldPass();
    collider->DrawShape();
    EndShaderPass();
    // This must stop the test on a mismatch, as the loop below indexes draws and fills by the
    // expected count.
    ASSERT_EQ(device_.draws.size(), c.lines.size()) << c.word;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(device_.draws[i].type, PrimitiveType::LineList);
      EXPECT_EQ(device_.draws[i].primitiveCount, c.lines[i]);
      EXPECT_EQ(device_.draws[i].format, VertexFormat::PC);
      EXPECT_EQ(device_.fills[i], c.wireframe ? d3d::FillWireframe : d3d::FillSolid) << c.word;
      auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.draws[i].program);
      ASSERT_NE(program, nullptr);
      const std::vector<float> world = program->Values("g_matWorld");
      ASSERT_EQ(world.size(), 16u);
      // Sphere and capsule outlines use the rotation matrix (no scale), the others the world matrix.
      const bool rotationOnly = std::string(c.word) == "sphere" || std::string(c.word) == "capsule";
      // The owner is scaled by 2 without rotation, so the first matrix element is 2 when the scale
      // is kept and 1 when it has been removed.
      EXPECT_EQ(world[0], rotationOnly ? 1.0f : 2.0f) << c.word;
    }
    EXPECT_EQ(device_.GetRenderState(RenderState::FillMode), d3d::FillSolid) << c.word;
  }
}

}  // namespace
