// The action manager of an object: what Setup resets, the timed turns, moves and waits that end
// by themselves, the waits for the player that do not, and the turn to face the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "world/action_mgr.h"
#include "world/world_test_util.h"
#include "vector_support.h"

namespace {

using world_test::Info;
using world_test::WorldTest;

// Counts its Behave calls.
class Behaving : public NullObject {
 public:
  explicit Behaving(CWorld& world) : NullObject(world, Info("")) {}
  void Behave() override { ++behaved; }
  int behaved = 0;
};

class Actions : public WorldTest {
 protected:
  Behaving& Make() {
    auto object = std::make_unique<Behaving>(world_);
    Behaving& raw = *object;
    world_.AddObject(std::move(object));
    return raw;
  }
  // Updates until the manager is back to normal; the number of updates it took.
  static int UpdatesUntilNormal(ActionMgr& actions, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      actions.Update();
      if (actions.state == ActionMgr::Normal) return n;
    }
    return -1;
  }
};

TEST_F(Actions, SetupResetsThenTakesStepLimitAndAxis) {
  Behaving& object = Make();
  ActionMgr& actions = object.GetActionMgr();
  struct Case {
    const char* axis;
    std::int32_t expected;
  } cases[] = {{"x", 0}, {"y", 1}, {"z", 2}, {"X", 2}, {"", 2}};
  for (const Case& c : cases) {
    actions.Wait(7);
    actions.accumulated = 5;
    actions.Setup(2.5f, 45.0f, c.axis);
    EXPECT_EQ(actions.axis, c.expected) << c.axis;
    EXPECT_EQ(actions.state, ActionMgr::Normal);
    EXPECT_EQ(actions.waitCounter, 30);
    EXPECT_EQ(actions.accumulated, 0.0f);
    EXPECT_EQ(actions.step, 2.5f);
    EXPECT_EQ(actions.limit, 45.0f);
  }
}

TEST_F(Actions, TimedActionsEndByThemselves) {
  struct Case {
    const char* name;
    float step, limit;
    const char* axis;
    bool rotate;
    int updates;
    Vector3 front, position;
  } cases[] = {
      {"the reset turn: 90 degrees in 30 frames", 3, 90, "y", true, 30, {-1, 0, 0}, {0, 0, 0}},
      {"a negative step counts by its size", -3, 90, "y", true, 30, {1, 0, 0}, {0, 0, 0}},
      {"a move forward", 0.5f, 2, "z", false, 4, {0, 0, 1}, {0, 0, 2}},
      {"a move up", 1, 3, "y", false, 3, {0, 0, 1}, {0, 3, 0}},
      {"a move right", 1, 1, "x", false, 1, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    Behaving& object = Make();
    if (c.rotate) {
      object.StartRotate(c.step, c.limit, c.axis);
    } else {
      object.StartMove(c.step, c.limit, c.axis);
    }
    EXPECT_EQ(UpdatesUntilNormal(object.GetActionMgr()), c.updates) << c.name;
    SCOPED_TRACE(c.name);
    testing_support::ExpectVec(object.GetFront(), c.front, 1e-4f);
    testing_support::ExpectVec(object.GetPosition(), c.position, 1e-4f);
    EXPECT_EQ(object.behaved, 0) << "no behaviour while busy";
  }
}

TEST_F(Actions, WaitingNFramesTakesNPlusOneUpdates) {
  Behaving& object = Make();
  for (int frames : {0, 1, 5}) {
    object.Wait(frames);
    EXPECT_EQ(UpdatesUntilNormal(object.GetActionMgr()), frames + 1) << frames;
  }
}

TEST_F(Actions, WaitsForThePlayerBehaveButEndOnlyWhenTold) {
  Behaving& object = Make();
  object.WaitClick();
  EXPECT_TRUE(object.GetActionMgr().IsWaitingClick());
  for (int i = 0; i < 50; ++i) object.GetActionMgr().Update();
  EXPECT_TRUE(object.GetActionMgr().IsWaitingClick());
  object.WaitTouch();
  object.GetActionMgr().Update();
  EXPECT_TRUE(object.GetActionMgr().IsWaitingTouch());
  EXPECT_EQ(object.behaved, 51);
  object.GetActionMgr().SetNormal();
  object.GetActionMgr().Update();
  EXPECT_EQ(object.behaved, 52) << "normal: the script step, then the behaviour";
}

TEST_F(Actions, FacingThePlayerTurnsSixDegreesAFrameUntilAlmostFacing) {
  world_test::ModelRecord hero{"hero", "hero.dae", world_test::TriangleModel(0), ""};
  LoadModels({hero});
  struct Case {
    Vector3 player;
    int updates;
  } cases[] = {
      {{0, 0, 10}, 1},    // already facing (front +z): one update sees it
      // A quarter turn, 6 degrees a frame: the 13th update sees 18 degrees left (cos 0.951) before
      // its turn and ends.
      {{10, 0, 0}, 13},
      {{-10, 5, 0}, 13},  // to the left; the height does not count
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    Behaving& object = Make();
    world_.SetPlayer(dynamic_cast<Player*>(Add("player", Info("hero", "hero", c.player))));
    object.FacePlayer();
    EXPECT_EQ(UpdatesUntilNormal(object.GetActionMgr()), c.updates) << c.player.x;
    const Vector3 d = Vec3Normalize({c.player.x, 0, c.player.z});
    EXPECT_GT(Vec3Dot(object.GetFront(), d), 0.97f) << c.player.x;
  }
}

TEST_F(Actions, FacingWithoutAPlayerEndsTheProcess) {
  EXPECT_EXIT(
      {
        Behaving& object = Make();
        object.FacePlayer();
        object.GetActionMgr().Update();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
