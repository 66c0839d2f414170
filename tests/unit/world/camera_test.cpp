// The cameras over a small world on the null device: the pointer's offset turns the player and
// tilts the eye and goes back to the centre, E switches the distance once per press, the eye sits
// opposite the player's heading, walls pull it in (the player's own capsule and models without
// camera collision do not), an eye on the look-at point keeps the last view, and the orbit steps
// a degree per update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/collision_mesh.h"
#include "data/config.h"
#include "world/camera.h"
#include "world/world_test_util.h"

namespace {

// A cube from -1 to 1 on every axis, twelve triangles facing out once the loader has swapped Y
// and Z (the mesh collider's walls).
std::string CubeDocument() {
  const char* positions = "-1 -1 -1 1 -1 -1 -1 1 -1 1 1 -1 -1 -1 1 1 -1 1 -1 1 1 1 1 1";
  const char* faces[] = {"0 2 1", "1 2 3", "4 5 6", "5 7 6", "0 1 4", "1 5 4",
                         "2 6 3", "3 6 7", "0 4 2", "2 4 6", "1 3 5", "3 7 5"};
  std::string p;
  // One normal for every corner: only the geometry matters here.
  for (const char* face : faces) {
    for (const char* c = face; *c != '\0'; ++c) p += *c == ' ' ? std::string(" 0 ") : std::string(1, *c);
    p += " 0 ";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA>\n") +
         "  <library_effects>\n    <effect id=\"A-effect\">\n      <profile_COMMON>\n"
         "        <technique sid=\"common\">\n"
         "          <lambert>\n            <diffuse>\n              <color sid=\"diffuse\">1 1 1 1</color>\n"
         "            </diffuse>\n          </lambert>\n        </technique>\n      </profile_COMMON>\n    </effect>\n"
         "  </library_effects>\n  <library_materials>\n    <material id=\"A-material\" name=\"A\">\n"
         "      <instance_effect url=\"#A-effect\"/>\n    </material>\n  </library_materials>\n"
         "  <library_geometries>\n    <geometry id=\"G\" name=\"G\">\n      <mesh>\n"
         "        <source id=\"G-positions\">\n          <float_array id=\"G-positions-array\">" + positions +
         "</float_array>\n        </source>\n"
         "        <source id=\"G-normals\">\n          <float_array id=\"G-normals-array\">0 0 1</float_array>\n"
         "        </source>\n"
         "        <vertices id=\"G-vertices\">\n          <input semantic=\"POSITION\" source=\"#G-positions\"/>\n"
         "        </vertices>\n"
         "        <triangles material=\"A\" count=\"12\">\n"
         "          <input semantic=\"VERTEX\" source=\"#G-vertices\" offset=\"0\"/>\n"
         "          <input semantic=\"NORMAL\" source=\"#G-normals\" offset=\"1\"/>\n"
         "          <p>" + p + "</p>\n        </triangles>\n"
         "      </mesh>\n    </geometry>\n  </library_geometries>\n</COLLADA>\n";
}

constexpr platform::Point kCentre{320, 240};

class CameraTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ResetConfig();
    Write("model/cube.dae", CubeDocument());
    // The hero's capsule holds the look-at point (0, 2, 0) of the third-person camera, as a head
    // holds the eyes.
    Write("basic_data/model_db.txt",
          "begin\nid=hero\npath=cube.dae\nregist_class_id=player\ncollision_shape=capsule\n"
          "pos=0,0.5,0\npos2=0,2.3,0\nradius=0.5\nheight=2\nend\n"
          "begin\nid=wall_box\npath=cube.dae\ncollision_shape=box\nend\n"
          "begin\nid=wall_mesh\npath=cube.dae\ncollision_shape=mesh\nend\n"
          "begin\nid=glass\npath=cube.dae\ncollision_shape=box\ncamera_collision=false\nend\n");
    ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr, &meshes_));
    shell_.device = &device_;
    shell_.pointer = kCentre;
  }
  void TearDown() override {
    WorldTest::TearDown();
    ModelDBCntr::Get().Clear();
    ResetConfig();
  }

  Player& AddPlayer(int angleY = 0) {
    ObjectInitInfo info = world_test::Info("hero");
    info.angleY = angleY;
    auto* player = dynamic_cast<Player*>(Add("player", info));
    world_.SetPlayer(player);
    return *player;
  }
  IObject& AddStatic(const std::string& modelId, const Vector3& position) {
    return *Add("static", world_test::Info(modelId, "", position));
  }
  CPlayerCameraEx& Camera() { return world_.GetPlayerCamera(); }
  void Update(IObject& target) { Camera().Update(world_, &target); }
  void PressE(std::int32_t hold) { shell_.keyHolds['E'] = hold; }

  CCollisionMeshFactory meshes_;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(SphericalOffset, MeasuresThetaFromXTowardsZAndPhiUpwards) {
  struct Case {
    float radius, theta, phi;
    Vector3 expected;
  };
  const Case cases[] = {
      {2, 0, 0, {2, 0, 0}},
      {2, 90, 0, {0, 0, 2}},
      {2, -90, 0, {0, 0, -2}},
      {2, 0, 90, {0, 2, 0}},
      {1, 180, 60, {-0.5f, 0.8660254f, 0}},
      {3, 45, -30, {1.8371173f, -1.5f, 1.8371173f}},
      {0, 123, 45, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectNear(SphericalOffset(c.radius, c.theta, c.phi), c.expected,
               std::to_string(c.radius) + " " + std::to_string(c.theta) + " " + std::to_string(c.phi));
  }
}

TEST_F(CameraTest, ThePointersOffsetTurnsThePlayerAndTheEyeFollowsItsBack) {
  struct Case {
    const char* name;
    platform::Point pointer;
    float thetaCoefficient;
    float expectedYaw;  // degrees handed to the player's turn
  };
  const Case cases[] = {
      {"still", kCentre, 1.0f, 0.0f},
      {"right of centre turns by minus the offset", {330, 240}, 1.0f, -10.0f},
      {"left of centre, scaled by the coefficient", {300, 240}, 0.5f, 10.0f},
      {"vertical motion does not turn", {320, 200}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    Player& player = AddPlayer();
    GetConfig().cameraThetaRotationSpeedCoefficient = c.thetaCoefficient;
    CPosture expected;
    expected.SetWorldMatrix(player.GetWorldMatrix());
    expected.Yaw(c.expectedYaw);
    shell_.pointer = c.pointer;
    Update(player);

    ExpectNear(player.GetFront(), expected.GetFront(), c.name);
    EXPECT_EQ(shell_.pointer.x, kCentre.x) << c.name;
    EXPECT_EQ(shell_.pointer.y, kCentre.y) << c.name;
    // The eye stays behind the turned player, level with its back.
    const Vector3 front = player.GetFront();
    const Vector3 back = Camera().eye - Camera().lookAt;
    EXPECT_NEAR(std::atan2(back.z, back.x), std::atan2(-front.z, -front.x), 1e-4f) << c.name;
  }
}

TEST_F(CameraTest, APlayerFacingPlusZPutsTheEyeOnTheMinusZSide) {
  Player& player = AddPlayer();
  ExpectNear(player.GetFront(), {0, 0, 1}, "front");
  Update(player);
  EXPECT_NEAR(Camera().theta, -90.0f, 1e-4f);
  ExpectNear(Camera().lookAt, GetConfig().tpsCameraAtPos, "look-at");
  const float r = GetConfig().tpsCameraRadius;
  ExpectNear(Camera().eye, Camera().lookAt + Vector3{0, r * 0.5f, -r * 0.8660254f}, "eye at phi 30");
  // The view handed to the device and the eye handed to the effect are those of this update.
  EXPECT_EQ(device_.GetTransform(TransformType::View), MatrixLookAtLH(Camera().eye, Camera().lookAt, {0, 1, 0}));
  ExpectNear(ShaderMgr::Get().EyePosition(), Camera().eye, "effect eye");
}

TEST_F(CameraTest, VerticalMotionTiltsTheEyeWithinThePhiRange) {
  struct Case {
    const char* name;
    std::vector<int> dys;  // pointer below the centre, one per update
    float coefficient;
    float expectedPhi;
  };
  const Case cases[] = {
      {"down raises the eye", {5}, 0.5f, 32.5f},
      {"up lowers it", {-20}, 1.0f, 10.0f},
      {"a long downward move stops at the maximum", {100, 100, 100}, 1.0f, 45.0f},
      {"a long upward move stops at the minimum", {-500}, 1.0f, -45.0f},
      {"back from the maximum at once", {200, -10}, 1.0f, 35.0f},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    Player& player = AddPlayer();
    Camera().phi = 30.0f;
    GetConfig().cameraPhiRotationSpeedCoefficient = c.coefficient;
    for (int dy : c.dys) {
      shell_.pointer = {kCentre.x, kCentre.y + dy};
      Update(player);
      EXPECT_EQ(shell_.pointer.y, kCentre.y) << c.name;
    }
    EXPECT_FLOAT_EQ(Camera().phi, c.expectedPhi) << c.name;
  }
}

TEST_F(CameraTest, EachPressOfESwitchesTheDistanceOnce) {
  Player& player = AddPlayer();
  GetConfig().fpsCameraRadius = 0.25f;
  GetConfig().fpsCameraAtPos = {0, 1.5f, 0.3f};
  struct Step {
    std::int32_t hold;
    bool firstPerson;
  };
  // 1 is the frame of the press; a held key counts up, a release reads -1 then 0.
  const Step steps[] = {{0, false}, {1, true}, {2, true}, {30, true}, {-1, true},
                        {0, true},  {1, false}, {-1, false}, {1, true}};
  int frame = 0;
  for (const Step& s : steps) {
    PressE(s.hold);
    Update(player);
    const std::string what = "frame " + std::to_string(frame++);
    EXPECT_EQ(Camera().firstPerson, s.firstPerson) << what;
    const CConfigDB& config = GetConfig();
    EXPECT_FLOAT_EQ(Camera().radius, s.firstPerson ? config.fpsCameraRadius : config.tpsCameraRadius) << what;
    ExpectNear(Camera().lookAt, s.firstPerson ? config.fpsCameraAtPos : config.tpsCameraAtPos, what);
  }
}

TEST_F(CameraTest, TheLookAtOffsetIsInThePlayersOwnFrame) {
  Player& player = AddPlayer(90);
  player.SetPosition(4, 0, -2);
  GetConfig().tpsCameraAtPos = {0, 2, 1};
  Update(player);
  // One unit in front of the player, wherever it faces.
  ExpectNear(Camera().lookAt, player.GetPosition() + Vector3{0, 2, 0} + player.GetFront(), "look-at");
}

TEST_F(CameraTest, WallsBetweenTheLookAtPointAndTheEyePullTheEyeIn) {
  // Look-at (0, 2, 0), eye (0, 3, -1.7320508) at radius 2 and phi 30. A cube centred at
  // (0, 2.5, -1.5) has its near face at z = -0.5, which the segment crosses at t = 0.5 / 1.732.
  const Vector3 fullEye{0, 3, -1.7320508f};
  const Vector3 shortenedEye{0, 2.0f + 0.5f / 1.7320508f, -0.5f};
  struct Case {
    const char* name;
    const char* modelId;  // nullptr: nothing but the player
    Vector3 expectedEye;
  };
  const Case cases[] = {
      {"open space", nullptr, fullEye},
      {"a box wall", "wall_box", shortenedEye},
      {"a mesh wall", "wall_mesh", shortenedEye},
      {"a model without camera collision", "glass", fullEye},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    Player& player = AddPlayer();
    if (c.modelId != nullptr) AddStatic(c.modelId, {0, 2.5f, -1.5f});
    Update(player);
    ExpectNear(Camera().eye, c.expectedEye, c.name);
    EXPECT_EQ(device_.GetTransform(TransformType::View), MatrixLookAtLH(Camera().eye, Camera().lookAt, {0, 1, 0}))
        << c.name;
  }
}

TEST_F(CameraTest, ThePlayersOwnCapsuleDoesNotPullTheEyeIn) {
  Player& player = AddPlayer();
  // The look-at point lies inside the player's capsule: only the probe's source keeps it out.
  CShapeInfo probe;
  probe.position = GetConfig().tpsCameraAtPos;
  probe.axis = {0, 1, -1.7320508f};
  ASSERT_TRUE(player.SegmentProbe(probe)) << "the capsule would stop a segment from the look-at point";
  Update(player);
  EXPECT_NEAR(Vec3Length(Camera().eye - Camera().lookAt), GetConfig().tpsCameraRadius, 1e-4f);
  // Another character's capsule in the way still does.
  ObjectInitInfo info;
  info.modelId = "hero";
  info.position = {0, 0, -1.2f};
  Add("npc", info);
  Update(player);
  EXPECT_LT(Vec3Length(Camera().eye - Camera().lookAt), GetConfig().tpsCameraRadius - 0.1f);
}

TEST_F(CameraTest, AnEyeOnTheLookAtPointKeepsTheLastView) {
  Player& player = AddPlayer();
  Update(player);
  const Vector3 eye = Camera().eye;
  const Vector3 lookAt = Camera().lookAt;
  const Matrix view = device_.GetTransform(TransformType::View);
  GetConfig().tpsCameraRadius = 0.0f;
  shell_.pointer = {kCentre.x - 10, kCentre.y};
  Update(player);
  ExpectNear(Camera().eye, eye, "eye");
  ExpectNear(Camera().lookAt, lookAt, "look-at");
  EXPECT_EQ(device_.GetTransform(TransformType::View), view);
  ExpectNear(ShaderMgr::Get().EyePosition(), eye, "effect eye");
  // The frame's input is still taken: the player turned and the pointer is back.
  EXPECT_EQ(shell_.pointer.x, kCentre.x);
  EXPECT_GT(std::fabs(player.GetFront().x), 0.1f);
}

TEST_F(CameraTest, NoTargetNoUpdateAndNoDeviceNoView) {
  Player& player = AddPlayer();
  shell_.pointer = {10, 10};
  Camera().Update(world_, nullptr);
  EXPECT_TRUE(shell_.pointerMoves.empty());
  EXPECT_EQ(device_.GetTransform(TransformType::View), Matrix{});
  shell_.device = nullptr;
  Update(player);
  EXPECT_EQ(shell_.pointer.x, kCentre.x);
  EXPECT_GT(Vec3Length(Camera().eye - Camera().lookAt), 1.0f);
}

TEST_F(CameraTest, SetCameraTargetStartsBehindThePlayerWithAValidView) {
  Player& player = AddPlayer();
  Camera().radius = 7.0f;
  Camera().phi = -40.0f;
  GetConfig().tpsCameraRadius = 3.0f;
  shell_.pointer = {0, 0};  // far from the centre: it must not turn the player
  world_.SetCameraTarget(&player);
  EXPECT_EQ(world_.GetCameraTarget(), &player);
  EXPECT_FLOAT_EQ(Camera().radius, 3.0f);
  EXPECT_FLOAT_EQ(Camera().phi, 30.0f);
  EXPECT_EQ(shell_.pointer.x, kCentre.x);
  EXPECT_EQ(shell_.pointer.y, kCentre.y);
  ExpectNear(player.GetFront(), {0, 0, 1}, "front");
  ExpectNear(Camera().eye, Camera().lookAt + SphericalOffset(3.0f, -90.0f, 30.0f), "eye");
  EXPECT_EQ(device_.GetTransform(TransformType::View), MatrixLookAtLH(Camera().eye, Camera().lookAt, {0, 1, 0}));
}

TEST_F(CameraTest, AWorldWithoutPlayerEndsTheProcess) {
  IObject& box = AddStatic("wall_box", {0, 0, 0});
  EXPECT_EXIT(Update(box), testing::ExitedWithCode(1), "");
}

TEST_F(CameraTest, TheOrbitCameraStepsADegreePerUpdateAroundItsTarget) {
  Player& player = AddPlayer();
  player.SetPosition(3, 0, 4);
  CPolarCoordinatesCamera& orbit = world_.GetOrbitCamera();
  orbit.radius = 1.0f;
  orbit.angle = 200;
  orbit.phi = 0;
  orbit.Start();
  EXPECT_FLOAT_EQ(orbit.radius, 5.0f);
  EXPECT_EQ(orbit.angle, 0);
  EXPECT_EQ(orbit.phi, 45);
  const Vector3 playerEye = Camera().eye;
  for (int step = 1; step <= 3; ++step) {
    orbit.Update(world_, &player);
    EXPECT_EQ(orbit.angle, step);
    ExpectNear(orbit.lookAt, {3, 1, 4}, "look-at");
    ExpectNear(orbit.eye, Vector3{3, 1, 4} + SphericalOffset(5.0f, static_cast<float>(step), 45.0f), "eye");
    EXPECT_EQ(device_.GetTransform(TransformType::View), MatrixLookAtLH(orbit.eye, orbit.lookAt, {0, 1, 0}));
  }
  ExpectNear(Camera().eye, playerEye, "the player camera's eye is left alone");
  orbit.Update(world_, nullptr);
  EXPECT_EQ(orbit.angle, 3);
}

}  // namespace
