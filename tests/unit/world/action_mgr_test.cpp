// The action manager of an object: what Setup resets, the timed turns, moves and waits that end
// by themselves and the frame on which the script goes on after each, the waits for the player
// that do not end by themselves, the turn to face the player, and the actions that have nothing
// to do (no step, no direction to face) and end at once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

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

// A script whose steps are given by the test: each Update runs the next one and notes the frame.
class StepScript : public ScriptMgr {
 public:
  StepScript(const int& frame, std::vector<std::function<void()>> steps) : frame_(frame), steps_(std::move(steps)) {}
  void Update() override {
    ran.push_back(frame_);
    if (next_ < steps_.size()) steps_[next_++]();
  }
  std::vector<int> ran;

 private:
  const int& frame_;
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

// An object that carries such a script.
class Scripted : public NullObject {
 public:
  explicit Scripted(CWorld& world) : NullObject(world, Info("")) {}
  StepScript& Give(std::unique_ptr<StepScript> script) {
    StepScript& raw = *script;
    script_ = std::move(script);
    return raw;
  }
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

TEST_F(Actions, TheScriptGoesOnTheFrameAfterItsActionEnded) {
  world_test::ModelRecord hero{"hero", "hero.dae", world_test::TriangleModel(0), ""};
  LoadModels({hero});
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(IObject&)> start;  // run by the script's first step, in frame 1
    Vector3 player;
    int resumes;  // the frame of the script's second step
    Vector3 front, position;
  } cases[] = {
      // Wait(n) is busy for n + 1 updates.
      {"wait 0", [](IObject& o) { o.Wait(0); }, {0, 0, 10}, 3, {0, 0, 1}, {0, 0, 0}},
      {"wait 3", [](IObject& o) { o.Wait(3); }, {0, 0, 10}, 6, {0, 0, 1}, {0, 0, 0}},
      {"a turn of 90 by 3", [](IObject& o) { o.StartRotate(3, 90, "y"); }, {0, 0, 10}, 32, {-1, 0, 0}, {0, 0, 0}},
      {"a move of 2 by 0.5", [](IObject& o) { o.StartMove(0.5f, 2, "z"); }, {0, 0, 10}, 6, {0, 0, 1}, {0, 0, 2}},
      // The turn to the player is made before it is seen to be enough: one more 6 degrees.
      {"facing a player ahead", [](IObject& o) { o.FacePlayer(); }, {0, 0, 10}, 3, {-0.1045285f, 0, 0.9945219f},
       {0, 0, 0}},
      {"facing a player a quarter turn away", [](IObject& o) { o.FacePlayer(); }, {10, 0, 0}, 15,
       {0.9781476f, 0, 0.2079117f}, {0, 0, 0}},
      // Nothing to do: over in the first update, with no turn and no move.
      {"facing a player right overhead", [](IObject& o) { o.FacePlayer(); }, {0, 3, 0}, 3, {0, 0, 1}, {0, 0, 0}},
      {"a turn of step 0", [](IObject& o) { o.StartRotate(0, 90, "y"); }, {0, 0, 10}, 3, {0, 0, 1}, {0, 0, 0}},
      {"a turn of step NaN", [=](IObject& o) { o.StartRotate(kNaN, 90, "y"); }, {0, 0, 10}, 3, {0, 0, 1}, {0, 0, 0}},
      {"a move of step 0", [](IObject& o) { o.StartMove(0, 2, "z"); }, {0, 0, 10}, 3, {0, 0, 1}, {0, 0, 0}},
      {"a move of infinite step", [=](IObject& o) { o.StartMove(-kInf, 2, "x"); }, {0, 0, 10}, 3, {0, 0, 1},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.ClearObjects();
    int frame = 0;
    auto object = std::make_unique<Scripted>(world_);
    Scripted& scripted = *object;
    StepScript& script = scripted.Give(std::make_unique<StepScript>(
        frame, std::vector<std::function<void()>>{[&] { c.start(scripted); }, [] {}}));
    world_.AddObject(std::move(object));
    // The player falls with nothing below it, straight down: only its height changes.
    world_.SetPlayer(dynamic_cast<Player*>(Add("player", Info("hero", "hero", c.player))));
    for (frame = 1; frame <= 40; ++frame) {
      world_.UpdateObjects();
      if (script.ran.size() == 2) break;
    }
    if (script.ran.size() < 2) {
      ADD_FAILURE() << "the script never went on";
      continue;
    }
    EXPECT_EQ(script.ran[0], 1);
    EXPECT_EQ(script.ran[1], c.resumes);
    testing_support::ExpectVec(scripted.GetFront(), c.front, 1e-5f);
    testing_support::ExpectVec(scripted.GetPosition(), c.position, 1e-5f);
  }
}

TEST_F(Actions, AWaitForThePlayerResumesTheFrameAfterItsRelease) {
  for (bool click : {true, false}) {
    SCOPED_TRACE(click);
    world_.ClearObjects();
    int frame = 0;
    auto object = std::make_unique<Scripted>(world_);
    Scripted& scripted = *object;
    StepScript& script = scripted.Give(std::make_unique<StepScript>(
        frame, std::vector<std::function<void()>>{[&] { click ? scripted.WaitClick() : scripted.WaitTouch(); },
                                                  [] {}}));
    world_.AddObject(std::move(object));
    for (frame = 1; frame <= 10; ++frame) {
      world_.UpdateObjects();
      // The player's click or touch comes in the Update of frame 6, before any PostUpdate.
      if (frame == 5) scripted.GetActionMgr().SetNormal();
    }
    EXPECT_EQ(script.ran, (std::vector<int>{1, 6, 7, 8, 9, 10}));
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
