// The characters' actions on a small world of mesh floors, walls, slopes and sphere-collided
// characters: the body collision's push-out, velocity answer and ground flag, the touch waits
// that only the world's player releases, the click waits of the pointer interaction, attacks
// with their damage and knock-back, and the round shadow's ground ray.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "collision/collision_mesh.h"
#include "collision/collision_shape_table.h"
#include "core/keys.h"
#include "data/config.h"
#include "data/event_log.h"
#include "world/action_mgr.h"
#include "world/actions.h"
#include "world/world_test_util.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;
using world_test::Info;

struct Triangle {
  Vector3 a, b, c;  // game axes; the face normal is unit((b - a) x (c - b))
};

// A model document of these triangles in the exporter's layout: Y and Z swapped and every
// triangle's second and third corners exchanged, which the loader undoes, so that the model's
// collision faces are exactly the triangles given.
std::string MeshDocument(const std::vector<Triangle>& triangles) {
  std::string positions;
  std::string indices;
  auto add = [&](const Vector3& v) {
    char b[96];
    std::snprintf(b, sizeof b, "%.9g %.9g %.9g ", static_cast<double>(v.x), static_cast<double>(v.z),
                  static_cast<double>(v.y));
    positions += b;
  };
  int corner = 0;
  for (const Triangle& t : triangles) {
    add(t.a);
    add(t.c);
    add(t.b);
    for (int k = 0; k < 3; ++k) indices += std::to_string(corner++) + " 0 ";
  }
  model_test::Doc doc;
  doc.positions = positions;
  doc.uvs = false;
  doc.blocks = {"        <triangles material=\"A\" count=\"" + std::to_string(triangles.size()) +
                "\">\n"
                "          <input semantic=\"VERTEX\" source=\"#G-vertices\" offset=\"0\"/>\n"
                "          <input semantic=\"NORMAL\" source=\"#G-normals\" offset=\"1\"/>\n"
                "          <p>" + indices + "</p>\n        </triangles>\n"};
  return doc.Text();
}

// A skinned character model with the motions the actions ask for.
std::string CharacterDocument() {
  model_test::Doc doc;
  const std::string still = model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0);
  doc.tail = model_test::SkeletonTail(still, still);
  return doc.Text();
}

const Vector3 kSlopeNormal = Vec3Normalize({-1, 2, 0});

// A steep face through the z axis facing -x, leaning back so that its normal's y is ny.
std::string SteepDocument(float ny) {
  const float t = ny / std::sqrt(1.0f - ny * ny);
  return MeshDocument({{{-50 * t, -50, -100}, {-50 * t, -50, 100}, {100 * t, 100, 0}}});
}

class ActionsTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    std::string frames;
    int start = 1;
    for (const char* motion : {"idle", "walk", "damage", "dead"}) {
      frames += "begin\nmotion_id=" + std::string(motion) + "\nrange=" + std::to_string(start) + "," +
                std::to_string(start + 9) + "\nend\n";
      start += 10;
    }
    Write("model/c/frame_info.txt", frames);
    Write("model/c/c.dae", CharacterDocument());
    // One big floor face at y = 0; walls facing -x and +x in the plane x = 0; a slope y = x / 2;
    // a 4 x 4 deck of two faces at y = 0.
    Write("model/floor.dae", MeshDocument({{{-100, 0, -100}, {-100, 0, 100}, {100, 0, 0}}}));
    Write("model/wall_west.dae", MeshDocument({{{0, -50, -100}, {0, -50, 100}, {0, 100, 0}}}));
    Write("model/wall_east.dae", MeshDocument({{{0, -50, -100}, {0, 100, 0}, {0, -50, 100}}}));
    Write("model/slope.dae", MeshDocument({{{-100, -50, -100}, {-100, -50, 100}, {100, 50, 0}}}));
    Write("model/steep_09.dae", SteepDocument(0.09f));
    Write("model/steep_12.dae", SteepDocument(0.12f));
    Write("model/deck.dae", MeshDocument({{{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}}, {{2, 0, 2}, {2, 0, -2}, {-2, 0, -2}}}));
    const std::string body = "collision_shape=sphere\npos=0,0.35,0\nradius=0.35\nheight=1\n";
    std::string table;
    auto record = [&](const std::string& id, const std::string& path, const std::string& keys) {
      table += "begin\nid=" + id + "\npath=" + path + "\n" + keys + "end\n";
    };
    record("hero", "c\\c.dae", "regist_class_id=player\n" + body);
    record("goblin", "c\\c.dae", "regist_class_id=npc\n" + body);
    record("tall", "c\\c.dae", "regist_class_id=npc\ncollision_shape=capsule\npos=0,0.35,0\npos2=0,1.2,0\nradius=0.35\n");
    record("shade", "c\\c.dae", "regist_class_id=npc\ncollision_shape=sphere\npos=0,0.5,0\nradius=0.5\n");
    record("floor", "floor.dae", "collision_shape=mesh\n");
    record("wall_west", "wall_west.dae", "collision_shape=mesh\n");
    record("wall_east", "wall_east.dae", "collision_shape=mesh\n");
    record("slope", "slope.dae", "collision_shape=mesh\n");
    record("deck", "deck.dae", "collision_shape=mesh\n");
    record("steep_09", "steep_09.dae", "collision_shape=mesh\n");
    record("steep_12", "steep_12.dae", "collision_shape=mesh\n");
    record("ball", "c\\c.dae", "collision_shape=sphere\nradius=1\n");
    Write("basic_data/model_db.txt", table);
    ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr, &meshes_));
  }
  void TearDown() override {
    EventLog::Get().Close();
    WorldTest::TearDown();
  }

  MotionObject& Character(const std::string& modelId, const std::string& uniqueId, const Vector3& at) {
    const std::string kind = modelId == "hero" ? "player" : "npc";
    return dynamic_cast<MotionObject&>(*Add(kind, Info(modelId, uniqueId, at)));
  }
  Player& WorldPlayer(const Vector3& at = {0, 0, 0}) {
    auto& player = dynamic_cast<Player&>(Character("hero", "hero", at));
    world_.SetPlayer(&player);
    return player;
  }
  IObject& Scenery(const std::string& modelId, const Vector3& at = {0, 0, 0}) {
    return *Add("static", Info(modelId, "", at));
  }


  CCollisionMeshFactory meshes_;
};

// ---- the body collision ----

TEST_F(ActionsTest, ABodyAnswersItsContactsAndStandsOnlyOnGround) {
  struct Case {
    const char* name;
    const char* scenery;
    Vector3 at, velocity;
    Vector3 position, expected;  // after the collision
    bool ground;
  } cases[] = {
      {"falling onto a floor: 30 % bounces back", "floor", {0, -0.1f, 0}, {0, -0.2f, 0}, {0, 0, 0}, {0, 0.06f, 0}, true},
      {"into a wall: the tangent is halved, no ground", "wall_east", {0.2f, 0, 0}, {-0.2f, 0, 0.2f}, {0.35f, 0, 0},
       {0.06f, 0, 0.1f}, false},
      {"rising through a floor: kept, yet on ground", "floor", {0, -0.1f, 0}, {0.1f, 0.2f, 0}, {0, 0, 0},
       {0.1f, 0.2f, 0}, true},
      {"a floor walked on: the horizontal speed is halved", "floor", {0, -0.1f, 0}, {0.2f, -0.02f, 0}, {0, 0, 0},
       {0.1f, 0.006f, 0}, true},
      {"a steep face whose normal's y is 0.09 is a wall", "steep_09", {-0.2f, 0, 0}, {0.2f, 0, 0},
       {-0.3188275f, 0.0107380f, 0}, {-0.0587040f, 0.0143416f, 0}, false},
      {"one whose normal's y is 0.12 is ground", "steep_12", {-0.2f, 0, 0}, {0.2f, 0, 0},
       {-0.3086544f, 0.0131334f, 0}, {-0.0576960f, 0.0190613f, 0}, true},
      {"nothing touched: velocity kept, not on ground", "floor", {0, 1, 0}, {0.1f, -0.2f, 0}, {0, 1, 0},
       {0.1f, -0.2f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.ClearObjects();
    Scenery(c.scenery);
    MotionObject& body = Character("goblin", "g", c.at);
    body.SetOnGround(!c.ground);
    body.GetDynamics().SetVelocity(c.velocity.x, c.velocity.y, c.velocity.z);
    CCollisionChara().Execute(body);
    ExpectVec(body.GetPosition(), c.position, 1e-5f);
    ExpectVec(body.GetDynamics().GetVelocity(), c.expected, 1e-6f);
    EXPECT_EQ(body.IsOnGround(), c.ground);
  }
}

TEST_F(ActionsTest, ACapsuleBodyIsPushedOutAtItsEnds) {
  Scenery("floor");
  MotionObject& body = Character("tall", "t", {0, -0.2f, 0});
  body.GetDynamics().SetVelocity(0, -0.1f, 0);
  CCollisionChara().Execute(body);
  ExpectVec(body.GetPosition(), {0, 0, 0}, 1e-5f);
  ExpectVec(body.GetDynamics().GetVelocity(), {0, 0.03f, 0}, 1e-6f);
  EXPECT_TRUE(body.IsOnGround());
}

TEST_F(ActionsTest, HiddenSceneryStillCollides) {
  IObject& floor = Scenery("floor");
  floor.SetDisplay(false);
  floor.SetEnable(false);
  MotionObject& body = Character("goblin", "g", {0, -0.1f, 0});
  CCollisionChara().Execute(body);
  EXPECT_TRUE(body.IsOnGround());
  EXPECT_NEAR(body.GetPosition().y, 0.0f, 1e-5f);
}

TEST_F(ActionsTest, OnlyTheWorldsPlayerReleasesTouchWaitsEvenWithControlOff) {
  shell_.controlEnabled = false;
  struct Case {
    const char* name;
    const char* bumper;  // "player", "npc" or "stray" (a Player that is not the world's)
    bool released;
  } cases[] = {{"the world's player", "player", true},
               {"another character", "npc", false},
               {"a Player-class object that is not the world's player", "stray", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.ClearObjects();
    OpenLog();
    Player& player = WorldPlayer({0, 0, -20});
    MotionObject& waiting = Character("goblin", "villager", {0, 0, 0});
    waiting.WaitTouch();
    MotionObject* bumper = &player;
    if (std::string(c.bumper) == "npc") bumper = &Character("goblin", "other", {0, 0, 0.5f});
    if (std::string(c.bumper) == "stray") bumper = &Character("hero", "stray", {0, 0, 0.5f});
    if (bumper == &player) player.SetPosition(0, 0, 0.5f);
    CCollisionChara().Execute(*bumper);
    EXPECT_NEAR(bumper->GetPosition().z, 0.7f, 1e-5f) << "pushed out of the waiting body";
    EXPECT_EQ(waiting.GetActionMgr().IsWaitingTouch(), !c.released);
    EXPECT_EQ(LogLines(), c.released ? std::vector<std::string>{"touch villager"} : std::vector<std::string>{});
  }
}

// ---- the movement of a frame ----

TEST_F(ActionsTest, AFrameFallsThenCollidesThenCastsTheShadowThenStepsTheMotion) {
  Scenery("floor");
  MotionObject& body = Character("goblin", "g", {0, -0.1f, 0});
  const float frame = body.GetMotionController().GetFrame();
  body.StepCharacter();
  // Gravity first (0.02 down), then the floor's answer (30 % of it back up) and the push-out;
  // the ray then starts above the floor it would have started below.
  ExpectVec(body.GetDynamics().GetVelocity(), {0, 0.006f, 0}, 1e-6f);
  ExpectVec(body.GetPosition(), {0, 0, 0}, 1e-5f);
  EXPECT_TRUE(body.IsOnGround());
  EXPECT_NEAR(body.GetRoundShadowInfo().distance, 0.001f, 1e-5f);
  EXPECT_NEAR(body.GetRoundShadowInfo().groundPosition.y, 0.001f, 1e-5f);
  EXPECT_GT(body.GetMotionController().GetFrame(), frame);
}

TEST_F(ActionsTest, AFallingCharacterLandsOnTheFloorAndStaysThere) {
  Scenery("floor");
  MotionObject& body = Character("goblin", "g", {1, 2, 1});
  int frames = 0;
  while (!body.IsOnGround() && frames < 100) {
    body.StepCharacter();
    ++frames;
  }
  ASSERT_TRUE(body.IsOnGround());
  // 2 units of falling at 0.02 more each frame.
  EXPECT_EQ(frames, 14);
  // 30 % of the landing speed (0.28) bounces back: a hop of 7 frames, one of a frame, then it
  // rests, touching the floor every frame as gravity pulls it in.
  std::string grounded;
  for (int i = 0; i < 40; ++i) {
    body.StepCharacter();
    grounded += body.IsOnGround() ? 'g' : '.';
  }
  EXPECT_EQ(grounded, ".......g.ggggggggggggggggggggggggggggggg");
  ExpectVec(body.GetPosition(), {1, 0, 1}, 1e-4f);
  EXPECT_LT(Vec3Length(body.GetDynamics().GetVelocity()), 0.01f);
  EXPECT_NEAR(body.GetRoundShadowInfo().distance, 0.001f, 1e-4f);
}

TEST_F(ActionsTest, AConstantPushGivesASteadyWalkingSpeedAndAWallStopsIt) {
  // Each frame the push is damped by 30 % and the floor halves what is left, so the character
  // covers 0.7 / 0.65 of the push per frame, until the speed limit (radius 0.35 - 0.001) caps
  // the pushed velocity at 0.349 and the damping leaves 0.7 of that.
  struct Case {
    float push;
    float perFrame;
  } cases[] = {{0.1f, 0.107692f}, {GetConfig().walkSpeed, 0.215385f}, {GetConfig().runSpeed, 0.244289f}};
  ASSERT_EQ(GetConfig().gravity, 0.02f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.push);
    world_.ClearObjects();
    Scenery("floor");
    MotionObject& body = Character("goblin", "g", {-50, 0, 0});
    auto frame = [&] {
      body.GetDynamics().AddVelocity(c.push, 0, 0);
      body.StepCharacter();
    };
    for (int i = 0; i < 60; ++i) frame();
    const float x = body.GetPosition().x;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NEAR((body.GetPosition().x - x) / 10, c.perFrame, 1e-5f);
    EXPECT_TRUE(body.IsOnGround());
    EXPECT_NEAR(body.GetPosition().y, 0.0f, 1e-4f);
  }

  world_.ClearObjects();
  Scenery("floor");
  Scenery("wall_west", {3, 0, 0});
  MotionObject& body = Character("goblin", "g", {0, 0, 0});
  for (int i = 0; i < 100; ++i) {
    body.GetDynamics().AddVelocity(GetConfig().runSpeed, 0, 0);
    body.StepCharacter();
    ASSERT_LT(body.GetPosition().x, 2.65f + 1e-4f) << i;
  }
  EXPECT_NEAR(body.GetPosition().x, 2.65f, 1e-4f) << "resting against the wall";
  EXPECT_TRUE(body.IsOnGround());
}

TEST_F(ActionsTest, AnAttackFrameUsesItsCollisionShapeRecord) {
  Write("basic_data/collision_shape_db.txt",
        "begin\nid=punch\npos=0,0.35,0.5\nradius=0.3\nend\nbegin\nid=far\npos=0,0.35,5\nradius=0.3\nend\n");
  ASSERT_TRUE(CollisionShapeDBMgr::Get().Load());
  struct Case {
    const char* shape;
    bool hit;
  } cases[] = {{"punch", true},
               {"far", false},
               // Not in the table: the neutral sphere at the attacker's origin, radius 1.
               {"missing", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    world_.ClearObjects();
    Player& player = WorldPlayer();
    player.GetStatus().attack = 3;
    MotionObject& target = Character("goblin", "victim", {0, 0, 0.6f});
    target.GetStatus().maxHp = target.GetStatus().hp = 10;
    player.Attack(c.shape);
    EXPECT_EQ(target.GetStatus().hp, c.hit ? 7 : 10);
    EXPECT_EQ(target.GetMotionController().IsDamage(), c.hit);
  }
}

// ---- the pointer interaction ----

// The eye at the body centres' height looks along +z, so the pointer at the screen's centre runs
// through the characters' spheres on the z axis.
class GrabTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    shell_.device = &device_;
    shell_.pointer = {320, 240};
    device_.SetTransform(TransformType::View, MatrixLookAtLH({0, 0.35f, 0}, {0, 0.35f, 1}, {0, 1, 0}));
    device_.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.7853982f, 640.0f / 480.0f, 0.1f, 1000.0f));
  }
};

TEST_F(GrabTest, AClickWaitIsReleasedByAFreshClickWithinTheSearchRange) {
  ASSERT_EQ(GetConfig().searchRayLength, 4.0f);
  struct Case {
    const char* name;
    float distance;
    bool waiting;
    std::int32_t button;
    std::vector<std::int32_t> cursors;
    bool released;
  } cases[] = {
      {"a fresh click in range", 3, true, 1, {0, 1}, true},
      {"a held button", 3, true, 2, {0, 1}, false},
      {"a released button", 3, true, -1, {0, 1}, false},
      {"no click: the found cursor only", 3, true, 0, {0, 1}, false},
      {"exactly at the search range", 4, true, 1, {0}, false},
      {"beyond the search range", 6, true, 1, {0}, false},
      {"not waiting for a click", 3, false, 1, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.ClearObjects();
    OpenLog();
    shell_.cursorKinds.clear();
    shell_.keyHolds[vk::LButton] = c.button;
    Player& player = WorldPlayer({0, 0, 0});
    MotionObject& target = Character("goblin", "villager", {0, 0, c.distance});
    if (c.waiting) target.WaitClick();
    GrabObject().Execute(player);
    EXPECT_EQ(shell_.cursorKinds, c.cursors);
    EXPECT_EQ(target.GetActionMgr().IsWaitingClick(), c.waiting && !c.released);
    EXPECT_EQ(LogLines(), c.released ? std::vector<std::string>{"click villager"} : std::vector<std::string>{});
  }
}

TEST_F(GrabTest, ThePointerOverNothingShowsTheSearchCursor) {
  Player& player = WorldPlayer();
  shell_.keyHolds[vk::LButton] = 1;
  GrabObject().Execute(player);
  EXPECT_EQ(shell_.cursorKinds, std::vector<std::int32_t>{0});
}

// ---- attacks and damage ----

class DamageTest : public ActionsTest {
 protected:
  // The attacker at the origin facing +z, the target 0.6 in front of it.
  void Make(bool attackerIsPlayer) {
    attacker_ = attackerIsPlayer ? static_cast<MotionObject*>(&WorldPlayer())
                                 : &Character("goblin", "raider", {0, 0, 0});
    if (!attackerIsPlayer) WorldPlayer({50, 0, 50});
    target_ = &Character("goblin", "victim", {0, 0, 0.6f});
  }
  // The attack sphere 0.5 in front of the attacker at its body's height.
  void Strike() { CAttack().Execute(*attacker_, {0, 0.35f, 0.5f}, 0.3f); }

  MotionObject* attacker_ = nullptr;
  MotionObject* target_ = nullptr;
};

TEST_F(DamageTest, AttackMinusDefenceIsTakenWithKnockBackAndTheDamageMotion) {
  struct Case {
    const char* name;
    bool byPlayer;
    std::int32_t attack, defence, hp;
    std::int32_t damage, hpAfter;
    bool killedByPlayer;
  } cases[] = {
      {"a plain hit", true, 10, 4, 30, 6, 24, false},
      {"defence above attack: no damage, still knocked back", true, 10, 12, 30, 0, 30, false},
      {"the player's killing blow", true, 50, 0, 30, 50, 0, true},
      {"a killing blow by another character", false, 50, 0, 30, 50, 0, false},
      {"the difference passes int32: clamped, not wrapped", true, INT32_MAX, INT32_MIN, 30, INT32_MAX, 0, true},
      {"the difference below int32: no damage", true, INT32_MIN, INT32_MAX, 30, 0, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.ClearObjects();
    OpenLog();
    Make(c.byPlayer);
    attacker_->GetStatus().attack = c.attack;
    CStatusMgr& status = target_->GetStatus();
    status.defence = c.defence;
    status.maxHp = status.hp = c.hp;
    Strike();
    EXPECT_EQ(status.hp, c.hpAfter);
    EXPECT_EQ(target_->IsKilledByPlayer(), c.killedByPlayer);
    ExpectVec(target_->GetDynamics().GetVelocity(), {0, 0.1f, 0.3f}, 1e-6f);
    EXPECT_TRUE(target_->GetMotionController().IsDamage());
    EXPECT_FALSE(attacker_->GetMotionController().IsDamage()) << "the attacker's own body is not hit";
    const std::string by = c.byPlayer ? "hero" : "raider";
    EXPECT_EQ(LogLines(), std::vector<std::string>{"damage " + by + " victim " + std::to_string(c.damage) + " " +
                                                   std::to_string(c.hpAfter)});
  }
}

TEST_F(DamageTest, ATargetAlreadyAtZeroHitPointsIsNotHitAgain) {
  OpenLog();
  Make(true);
  attacker_->GetStatus().attack = 10;
  target_->GetStatus().maxHp = 30;
  target_->GetStatus().hp = 0;
  Strike();
  ExpectVec(target_->GetDynamics().GetVelocity(), {0, 0, 0}, 0);
  EXPECT_FALSE(target_->GetMotionController().IsDamage());
  EXPECT_FALSE(target_->IsKilledByPlayer());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(DamageTest, TheKnockBackFollowsTheAttackersFrontAndTheSpeedLimit) {
  Make(true);
  attacker_->SetAngleY(-90);
  target_->SetPosition(0.6f, 0, 0);
  target_->GetStatus().maxHp = target_->GetStatus().hp = 5;
  const Vector3 f = attacker_->GetFront();
  ASSERT_NEAR(f.x, 1.0f, 1e-5f);
  // The attack point turns with the attacker.
  Strike();
  ExpectVec(target_->GetDynamics().GetVelocity(), {0.3f, 0.1f, 0}, 1e-5f);
  // Two more hits in one frame: the knock-backs add up to the limit, radius - 0.001.
  Strike();
  Strike();
  EXPECT_NEAR(Vec3Length(target_->GetDynamics().GetVelocity()), 0.349f, 1e-5f);
}

TEST_F(DamageTest, AnUnnamedCharacterIsLoggedByItsModelId) {
  OpenLog();
  Make(true);
  target_->SetPosition(0, 0, 30);
  attacker_->GetStatus().attack = 2;
  auto& unnamed = dynamic_cast<MotionObject&>(*Add("npc", Info("goblin", "", {0, 0, 0.6f})));
  unnamed.GetStatus().maxHp = unnamed.GetStatus().hp = 5;
  Strike();
  EXPECT_EQ(unnamed.GetStatus().hp, 3);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"damage hero goblin 2 3"});
}

TEST_F(DamageTest, OnlyAnAnimatedAttackerDealsDamage) {
  Make(true);
  target_->GetStatus().maxHp = target_->GetStatus().hp = 5;
  IObject& rock = Scenery("ball", {0, 0, 0});
  CShapeInfo probe;
  probe.source = &rock;
  probe.hit = true;
  probe.hitObjects = {target_, &rock};
  CDamage().Execute(probe);
  EXPECT_EQ(target_->GetStatus().hp, 5);
  EXPECT_FALSE(target_->GetMotionController().IsDamage());
}

// ---- the round shadow's ground ray ----

// The ground ray of a character of radius 0.5 at a point, and the side of the square it gives.
class ShadowTest : public ActionsTest {
 protected:
  CRoundShadowInfo& Cast(const Vector3& at) {
    shade_ = &Character("shade", "shade", at);
    CollisionForRoundShadow().Execute(*shade_);
    return shade_->GetRoundShadowInfo();
  }
  static float Side(const CRoundShadowInfo& shadow) {
    Matrix world;
    if (!CRoundShadow::ShadowMatrix(shadow, world)) return 0.0f;
    return Vec3Length({world.m[0][0], world.m[0][1], world.m[0][2]});
  }

  MotionObject* shade_ = nullptr;
};

TEST_F(ShadowTest, OnFlatGroundTheShadowShrinksWithHeightAndIsGoneAtTheFadeHeight) {
  struct Case {
    float height;
    float distance;
    float side;  // 0: nothing drawn
  } cases[] = {{0, 0.001f, 0.99967f}, {1.5f, 1.501f, 0.49967f}, {2.999f, 3.0f, 0}, {3, 3.001f, 0}, {10, 10.001f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    world_.ClearObjects();
    Scenery("floor");
    const CRoundShadowInfo& shadow = Cast({2, c.height, -1});
    ExpectVec(shadow.groundPosition, {2, 0.001f, -1}, 1e-5f);
    ExpectVec(shadow.groundNormal, {0, 1, 0}, 1e-6f);
    EXPECT_NEAR(shadow.distance, c.distance, 1e-5f);
    EXPECT_NEAR(Side(shadow), c.side, 1e-4f);
  }
}

TEST_F(ShadowTest, OnASlopeTheShadowTiltsAndOnASphereItStaysLevel) {
  Scenery("slope");
  const CRoundShadowInfo& onSlope = Cast({2, 1.5f, 0});
  ExpectVec(onSlope.groundNormal, kSlopeNormal, 1e-6f);
  ExpectVec(onSlope.groundPosition, {2, 1.001f, 0}, 1e-5f);
  EXPECT_NEAR(onSlope.distance, 0.501f, 1e-5f);

  world_.ClearObjects();
  Scenery("ball", {0, 0, 0});
  const CRoundShadowInfo& onBall = Cast({0, 3, 0});
  // A sphere collider cuts the ray at the foot of its centre and reports no normal.
  ExpectVec(onBall.groundNormal, {0, 1, 0}, 0);
  ExpectVec(onBall.groundPosition, {0, 0.001f, 0}, 1e-5f);
}

TEST_F(ShadowTest, OnABridgeTheShadowTakesTheDecksNormalNotTheSlopesBelow) {
  for (bool bridgeFirst : {true, false}) {
    SCOPED_TRACE(bridgeFirst);
    world_.ClearObjects();
    if (bridgeFirst) Scenery("deck", {0, 2, 0});
    Scenery("slope");
    if (!bridgeFirst) Scenery("deck", {0, 2, 0});
    const CRoundShadowInfo& onDeck = Cast({0.5f, 2.2f, 0.25f});
    ExpectVec(onDeck.groundNormal, {0, 1, 0}, 1e-6f);
    ExpectVec(onDeck.groundPosition, {0.5f, 2.001f, 0.25f}, 1e-5f);
    EXPECT_NEAR(onDeck.distance, 0.201f, 1e-5f);

    // Under the deck the ray starts below it and finds the slope.
    shade_->SetPosition(0.5f, 0.25f, 0.25f);
    CollisionForRoundShadow().Execute(*shade_);
    ExpectVec(onDeck.groundNormal, kSlopeNormal, 1e-6f);
    EXPECT_NEAR(onDeck.distance, 0.001f, 1e-5f);
  }
}

TEST_F(ShadowTest, ASphereCuttingNearerThanAnEarlierMeshLeavesTheShadowLevel) {
  // The slope comes first in the list and cuts at y = 1; the ball after it cuts nearer.
  Scenery("slope");
  Scenery("ball", {2, 1.2f, 0});
  const CRoundShadowInfo& shadow = Cast({2, 3, 0});
  ExpectVec(shadow.groundPosition, {2, 1.201f, 0}, 1e-5f);
  ExpectVec(shadow.groundNormal, {0, 1, 0}, 0);
}

TEST_F(ShadowTest, OffAllGeometryTheShadowKeepsItsLastGround) {
  Scenery("deck");
  CRoundShadowInfo& shadow = Cast({1, 1, 1});
  ASSERT_NEAR(shadow.distance, 1.001f, 1e-5f);
  shade_->SetPosition(10, 1, 10);
  CollisionForRoundShadow().Execute(*shade_);
  ExpectVec(shadow.groundPosition, {1, 0.001f, 1}, 1e-5f);
  EXPECT_NEAR(shadow.distance, 1.001f, 1e-5f);
  // A character's own collider does not cut its ray, and hidden scenery does.
  world_.ClearObjects();
  IObject& floor = Scenery("floor");
  floor.SetDisplay(false);
  EXPECT_NEAR(Cast({0, 2, 0}).distance, 2.001f, 1e-5f);
}

}  // namespace
