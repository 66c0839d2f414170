// The player's control: W S D A move with the configured speeds and motions (the release frame
// too), V jumps from the ground and an early release cuts the rise, attack mode hides the cursor
// and attacks on a click, a right click opens the main menu with "cancel", Q and R toggle on the
// press, and the ends of the attack, damage and death motions, also with control off.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/keys.h"
#include "collision/collision_mesh.h"
#include "data/config.h"
#include "world/action_mgr.h"
#include "world/world_test_util.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;
using world_test::Info;
using world_test::WorldTest;

class PlayerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadCharacterModel();
    // Six different speeds, so that every case shows which one it took.
    CConfigDB& config = GetConfig();
    config.walkSpeed = 0.11f;
    config.backWalkSpeed = 0.12f;
    config.walkSidewaysSpeed = 0.13f;
    config.runSpeed = 0.21f;
    config.backRunSpeed = 0.22f;
    config.runSidewaysSpeed = 0.23f;
    config.jumpingPower = 0.3f;
    player_ = dynamic_cast<Player*>(Add("player", Info("c", "hero")));
    ASSERT_NE(player_, nullptr);
    world_.SetPlayer(player_);
  }

  void Hold(const std::vector<std::pair<int, int>>& holds) {
    shell_.keyHolds.fill(0);
    for (auto [key, count] : holds) shell_.keyHolds[static_cast<std::size_t>(key)] = count;
  }
  Vector3 Velocity() const { return player_->GetDynamics().GetVelocity(); }
  // Plays the motion and updates it until it has finished.
  void PlayToTheEnd(const std::string& motion) {
    player_->GetMotionController().ChangeMotion(motion);
    for (int i = 0; i < 2; ++i) player_->GetMotionController().Update();
    ASSERT_TRUE(player_->GetMotionController().IsEnd()) << motion;
  }

  Player* player_ = nullptr;
};

// At angle 0 the player's front is +z and its right +x.
TEST_F(PlayerTest, MovementKeysAddTheirSpeedsAndTheLaterMotionWins) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> holds;
    bool runMode;
    Vector3 velocity;
    const char* motion;
  };
  const Case cases[] = {
      {"W walks forward", {{'W', 1}}, false, {0, 0, 0.11f}, "walk"},
      {"S walks back", {{'S', 1}}, false, {0, 0, -0.12f}, "walk"},
      {"D steps right", {{'D', 1}}, false, {0.13f, 0, 0}, "walk_sideways"},
      {"A steps left", {{'A', 1}}, false, {-0.13f, 0, 0}, "walk_sideways"},
      {"a key held for frames still walks", {{'W', 30}}, false, {0, 0, 0.11f}, "walk"},
      {"the release frame still walks", {{'W', -1}}, false, {0, 0, 0.11f}, "walk"},
      {"W runs in run mode", {{'W', 1}}, true, {0, 0, 0.21f}, "run"},
      {"S runs back in run mode", {{'S', 1}}, true, {0, 0, -0.22f}, "run"},
      {"D runs sideways", {{'D', 1}}, true, {0.23f, 0, 0}, "walk_sideways"},
      {"A runs sideways", {{'A', 1}}, true, {-0.23f, 0, 0}, "walk_sideways"},
      {"W and D add up; D's motion is asked for last", {{'W', 1}, {'D', 3}}, false, {0.13f, 0, 0.11f}, "walk_sideways"},
      {"S and A add up", {{'S', 2}, {'A', 1}}, true, {-0.23f, 0, -0.22f}, "walk_sideways"},
      {"W and S with different speeds leave the difference", {{'W', 1}, {'S', 1}}, false, {0, 0, -0.01f}, "walk"},
      {"D and A cancel", {{'D', 1}, {'A', 1}}, false, {0, 0, 0}, "walk_sideways"},
      {"no key: idle", {}, false, {0, 0, 0}, "idle"},
      {"other keys do not move", {{'E', 1}, {vk::Up, 1}}, false, {0, 0, 0}, "idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_->GetDynamics().SetVelocity(0, 0, 0);
    player_->GetMotionController().ChangeMotion("walk");
    player_->runMode = c.runMode;
    Hold(c.holds);
    player_->Control();
    ExpectVec(Velocity(), c.velocity, 1e-6f);
    EXPECT_EQ(MotionOf(*player_), c.motion);
  }
}

TEST_F(PlayerTest, WAndSWithEqualSpeedsStandStillWithSMotion) {
  GetConfig().backRunSpeed = GetConfig().runSpeed;
  player_->runMode = true;
  player_->GetMotionController().ChangeMotion("walk");
  Hold({{'W', 4}, {'S', 1}});
  player_->Control();
  ExpectVec(Velocity(), Vector3{0, 0, 0}, 1e-7f);
  EXPECT_EQ(MotionOf(*player_), "run");
}

TEST_F(PlayerTest, MovementFollowsTheHeading) {
  world_.ClearObjects();
  ObjectInitInfo info = Info("c", "hero");
  info.angleY = 90;
  player_ = dynamic_cast<Player*>(Add("player", info));
  world_.SetPlayer(player_);
  const Vector3 front = player_->GetFront();
  const Vector3 right = player_->GetRight();
  ExpectVec(front, Vector3{-1, 0, 0}, 1e-6f);
  Hold({{'W', 1}, {'D', 1}});
  player_->Control();
  ExpectVec(Velocity(), front * 0.11f + right * 0.13f, 1e-6f);
}

TEST_F(PlayerTest, VJumpsFromTheGroundAndAnEarlyReleaseHalvesTheRise) {
  struct Case {
    const char* name;
    bool onGround;
    float vy;
    int v;
    float wantVy;
    bool wantOnGround;
  };
  const Case cases[] = {
      {"a press on the ground jumps", true, 0.0f, 1, 0.3f, false},
      {"the jump adds to the vertical speed", true, -0.05f, 1, 0.25f, false},
      {"a press in the air does nothing", false, 0.1f, 1, 0.1f, false},
      {"holding V on the ground does not jump again", true, 0.0f, 2, 0.0f, true},
      {"a release while rising halves the rise", false, 0.2f, -1, 0.1f, false},
      {"a release while falling changes nothing", false, -0.2f, -1, -0.2f, false},
      {"a release at the top changes nothing", false, 0.0f, -1, 0.0f, false},
      {"a release on the ground changes nothing", true, 0.2f, -1, 0.2f, true},
      {"holding V in the air changes nothing", false, 0.2f, 5, 0.2f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_->GetDynamics().SetVelocity(0, c.vy, 0);
    player_->SetOnGround(c.onGround);
    Hold({{'V', c.v}});
    player_->Control();
    EXPECT_FLOAT_EQ(Velocity().y, c.wantVy);
    EXPECT_EQ(player_->IsOnGround(), c.wantOnGround);
    EXPECT_EQ(MotionOf(*player_), "idle") << "a jump has no motion of its own";
  }
}

TEST_F(PlayerTest, AttackModeHidesTheCursorAndAFreshClickAttacks) {
  player_->attackMode = true;
  Hold({{vk::LButton, 2}});
  player_->Control();
  EXPECT_EQ(shell_.cursorKinds, std::vector<std::int32_t>{-1});
  EXPECT_EQ(MotionOf(*player_), "idle") << "a held button is no click";

  // The attack is asked for after the walk, so it is what plays.
  Hold({{vk::LButton, 1}, {'W', 1}});
  player_->Control();
  EXPECT_EQ(MotionOf(*player_), "attack");
  EXPECT_EQ(shell_.LastCursorKind(), -1);

  // While it plays the keys do nothing; when it has finished the player stands.
  player_->GetDynamics().SetVelocity(0, 0, 0);
  shell_.cursorKinds.clear();
  player_->GetMotionController().Update();
  Hold({{'W', 2}, {'Q', 1}});
  player_->Control();
  EXPECT_EQ(MotionOf(*player_), "attack");
  ExpectVec(Velocity(), Vector3{0, 0, 0}, 0.0f);
  EXPECT_TRUE(shell_.cursorKinds.empty());
  EXPECT_TRUE(player_->attackMode) << "Q is not read during the attack";
  player_->GetMotionController().Update();
  player_->Control();
  EXPECT_EQ(MotionOf(*player_), "idle");
  // The frame that ends the attack does not walk.
  ExpectVec(Velocity(), Vector3{0, 0, 0}, 0.0f);
}

TEST_F(PlayerTest, ARightClickOpensTheMainMenuAndPlaysCancel) {
  for (int count : {2, -1}) {
    Hold({{vk::RButton, count}});
    player_->Control();
  }
  EXPECT_EQ(shell_.mainMenus, 0);
  EXPECT_TRUE(shell_.sounds.empty());
  for (bool attackMode : {false, true}) {
    player_->attackMode = attackMode;
    Hold({{vk::RButton, 1}});
    player_->Control();
  }
  EXPECT_EQ(shell_.mainMenus, 2);
  EXPECT_EQ(shell_.sounds, (std::vector<std::string>{"cancel", "cancel"}));
}

TEST_F(PlayerTest, QAndRToggleOnThePressOnly) {
  struct Case {
    int key;
    bool Player::*flag;
  };
  for (const Case& c : {Case{'Q', &Player::attackMode}, Case{'R', &Player::runMode}}) {
    SCOPED_TRACE(static_cast<char>(c.key));
    const std::vector<std::pair<int, bool>> frames = {{1, true}, {2, true}, {30, true}, {-1, true}, {0, true},
                                                      {1, false}, {-1, false}, {1, true}};
    for (auto [count, want] : frames) {
      Hold({{c.key, count}});
      player_->Control();
      EXPECT_EQ(player_->*c.flag, want) << "count " << count;
    }
    player_->*c.flag = false;
  }
}

TEST_F(PlayerTest, WithControlOffNoKeyActsButMotionsStillEnd) {
  shell_.controlEnabled = false;
  player_->SetOnGround(true);
  player_->GetMotionController().ChangeMotion("walk");
  Hold({{'W', 1}, {'D', 1}, {'V', 1}, {'Q', 1}, {'R', 1}, {vk::LButton, 1}, {vk::RButton, 1}});
  player_->Control();
  ExpectVec(Velocity(), Vector3{0, 0, 0}, 0.0f);
  EXPECT_TRUE(player_->IsOnGround());
  EXPECT_EQ(MotionOf(*player_), "walk") << "not even idle";
  EXPECT_FALSE(player_->attackMode);
  EXPECT_FALSE(player_->runMode);
  EXPECT_EQ(shell_.mainMenus, 0);
  EXPECT_TRUE(shell_.cursorKinds.empty());

  PlayToTheEnd("attack");
  player_->Control();
  EXPECT_EQ(MotionOf(*player_), "idle");

  player_->GetStatus().hp = 3;
  PlayToTheEnd("damage");
  player_->Control();
  EXPECT_EQ(MotionOf(*player_), "idle");
}

TEST_F(PlayerTest, DamageEndsInDeathBelowOneHitPoint) {
  struct Case {
    std::int32_t hp;
    const char* motion;
  };
  for (const Case& c : {Case{1, "idle"}, Case{0, "dead"}, Case{-5, "dead"}}) {
    SCOPED_TRACE(c.hp);
    player_->GetStatus().hp = c.hp;
    player_->GetMotionController().ChangeMotion("damage");
    player_->GetMotionController().Update();
    player_->Control();
    EXPECT_EQ(MotionOf(*player_), "damage") << "not before the motion has finished";
    player_->GetMotionController().Update();
    player_->Control();
    EXPECT_EQ(MotionOf(*player_), c.motion);
  }
}

TEST_F(PlayerTest, TheFinishedDeathOpensGameOver) {
  for (bool control : {true, false}) {
    SCOPED_TRACE(control);
    shell_.controlEnabled = control;
    shell_.gameOvers = 0;
    player_->GetMotionController().ChangeMotion("dead");
    player_->GetMotionController().Rewind();
    Hold({{'W', 1}, {vk::RButton, 1}});
    player_->GetMotionController().Update();
    player_->Control();
    EXPECT_EQ(shell_.gameOvers, 0);
    player_->GetMotionController().Update();
    player_->Control();
    EXPECT_EQ(shell_.gameOvers, 1);
    EXPECT_EQ(MotionOf(*player_), "dead");
    ExpectVec(Velocity(), Vector3{0, 0, 0}, 0.0f);  // the dead do not walk
    EXPECT_EQ(shell_.mainMenus, 0);
  }
}

}  // namespace

// The player at the origin, a character 3 ahead on the z axis, and the eye at the bodies' height
// looking along +z, so that the pointer at the screen's centre is over the character.
class PlayerPointerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadCharacterModel("collision_shape=sphere\npos=0,0.35,0\nradius=0.35\nheight=1\n");
    shell_.device = &device_;
    shell_.pointer = {320, 240};
    device_.SetTransform(TransformType::View, MatrixLookAtLH({0, 0.35f, 0}, {0, 0.35f, 1}, {0, 1, 0}));
    device_.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.7853982f, 640.0f / 480.0f, 0.1f, 1000.0f));
    player_ = dynamic_cast<Player*>(Add("player", Info("c", "hero")));
    world_.SetPlayer(player_);
    villager_ = dynamic_cast<MotionObject*>(Add("npc", Info("c", "villager", {0, 0, 3})));
    villager_->WaitClick();
  }
  void Click(std::int32_t left, std::int32_t q = 0) {
    shell_.keyHolds.fill(0);
    shell_.keyHolds[vk::LButton] = left;
    shell_.keyHolds['Q'] = q;
    shell_.cursorKinds.clear();
    player_->Control();
  }

  Player* player_ = nullptr;
  MotionObject* villager_ = nullptr;
};

TEST_F(PlayerPointerTest, AttackModeClicksAttackAndReachNoOneUntilQLeavesIt) {
  Click(0);
  EXPECT_EQ(shell_.cursorKinds, (std::vector<std::int32_t>{0, 1})) << "outside attack mode the pointer searches";

  player_->attackMode = true;
  Click(1, 1);  // Q leaves attack mode only after this frame's click has been taken as an attack
  EXPECT_EQ(shell_.cursorKinds, std::vector<std::int32_t>{-1});
  EXPECT_EQ(MotionOf(*player_), "attack");
  EXPECT_TRUE(villager_->GetActionMgr().IsWaitingClick());
  EXPECT_FALSE(player_->attackMode);

  player_->GetMotionController().ChangeMotion("idle");
  Click(1);
  EXPECT_EQ(shell_.cursorKinds, (std::vector<std::int32_t>{0, 1}));
  EXPECT_FALSE(villager_->GetActionMgr().IsWaitingClick());
  EXPECT_EQ(MotionOf(*player_), "idle");
}

// A whole Player::Update on a floor with the demo's numbers: the key's speed is added, the
// dynamics damp it and the floor halves the tangential speed of every frame's landing, so a
// held key settles on a steady pace.
class PlayerFloorTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CConfigDB& config = GetConfig();
    config.walkSpeed = 0.1f;
    config.runSpeed = 0.2f;
    config.gravity = 0.02f;
    // One face at y = 0, facing up (the file swaps y and z and lists the corners the other way).
    model_test::Doc floor;
    floor.positions = "-100 -100 0 100 0 0 -100 100 0";
    floor.uvs = false;
    floor.blocks = {model_test::Block({"VERTEX", "NORMAL"}, "0 0 1 0 2 0")};
    LoadModels({CharacterModel("collision_shape=capsule\npos=0,0.4,0\npos2=0,1.3,0\nradius=0.35\nheight=1.7\n"),
                {"floor", "floor.dae", floor.Text(), "collision_shape=mesh\n"}},
               &meshes_);
    Add("static", Info("floor"));
    player_ = dynamic_cast<Player*>(Add("player", Info("c", "hero")));
    world_.SetPlayer(player_);
  }

  // Holds W for the frames, counting up as the key poll does; the distance of each frame.
  std::vector<float> Walk(int frames) {
    std::vector<float> steps;
    for (int i = 1; i <= frames; ++i) {
      shell_.keyHolds['W'] = i;
      const float z = player_->GetPosition().z;
      player_->Update();
      steps.push_back(player_->GetPosition().z - z);
    }
    return steps;
  }

  CCollisionMeshFactory meshes_;
  Player* player_ = nullptr;
};

// The pace is 0.7 / 0.65 of the key's speed (0.7 left by the damping, the floor halving the rest
// each frame), until the speed limit (the radius 0.35 - 0.001) caps the pushed velocity, its
// small vertical part included, and the damping leaves a little under 0.7 of 0.349.
TEST_F(PlayerFloorTest, AHeldKeySettlesOnASteadyPace) {
  struct Case {
    const char* name;
    bool runMode;
    float runSpeed;
    float pace;
    const char* motion;
  };
  const Case cases[] = {
      {"walking at 0.1", false, 0.2f, 0.1076923f, "walk"},
      {"running at 0.2", true, 0.2f, 0.2153846f, "run"},
      {"running at 0.4 meets the speed limit", true, 0.4f, 0.2442884f, "run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetConfig().runSpeed = c.runSpeed;
    player_->SetPosition(0, 0, 0);
    player_->GetDynamics().SetVelocity(0, 0, 0);
    player_->runMode = c.runMode;
    const std::vector<float> steps = Walk(70);
    for (std::size_t i = 60; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.pace, 2e-6f) << "frame " << i;
    // The capsule's lower sphere (centre 0.4, radius 0.35) rests on the floor.
    EXPECT_NEAR(player_->GetPosition().y, -0.05f, 1e-5f);
    EXPECT_NEAR(player_->GetPosition().x, 0.0f, 1e-6f);
    EXPECT_TRUE(player_->IsOnGround());
    EXPECT_EQ(MotionOf(*player_), c.motion);
  }
}
