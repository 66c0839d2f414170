// The frame of play mode as the scripts live in it, on a new game of the demo: the common script's
// turn first (only while the scene scripts are on), then the objects' updates, then each object's
// step with its script's turn, then the scene request; the last mode switch of a frame is the one
// in force, and no script runs in any other mode. Also the timed waits at their lowest count.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "collision/collision_shape_table.h"
#include "core/path.h"
#include "core/process_state.h"
#include "data/file_system.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/start_data.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/script_host.h"
#include "model/model_db.h"
#include "script/script_mgr.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "demo_game_support.h"
#include "test_support.h"
#include "world/action_mgr.h"
#include "world/change_scene.h"
#include "world/object_init_info.h"
#include "world/scene.h"
#include "world/static_objects.h"
#include "world/world_list.h"

namespace {

using Journal = std::vector<std::string>;

// A script whose turn writes its name into the journal and then does what the test gives it.
class JournalScript : public ScriptMgr {
 public:
  JournalScript(std::string name, Journal& journal, std::function<void()> turn = {})
      : ScriptMgr(&GetGameScriptHost()), name_(std::move(name)), journal_(journal), turn_(std::move(turn)) {}
  void Update() override {
    journal_.push_back(name_);
    if (turn_) turn_();
  }

 private:
  std::string name_;
  Journal& journal_;
  std::function<void()> turn_;
};

// A world object that notes its update and carries a journal script.
class JournalObject : public NullObject {
 public:
  JournalObject(CWorld& world, std::string name, Journal& journal, std::function<void()> turn = {})
      : NullObject(world, ObjectInitInfo{}), name_(std::move(name)), journal_(journal) {
    script_ = std::make_unique<JournalScript>(name_ + " script", journal, std::move(turn));
  }
  std::int32_t Update() override {
    journal_.push_back(name_ + " update");
    return NullObject::Update();
  }

 private:
  std::string name_;
  Journal& journal_;
};

class PlayFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    demo_game::CopyDemoRoot(root_.path());
    demo_game::LoadNewGameTables();
    ASSERT_TRUE(StartNewGame());
    StartPlay();
    // Only the test's scripts and objects: the demo's own would talk of their own accord.
    CWorld& world = World();
    world.ClearObjectsExceptPlayer();
  }
  void TearDown() override { ResetProcessState(); }

  CWorld& World() { return *GetGameSession().world; }
  void SetCommon(std::function<void()> turn = {}) {
    World().SetCommonScript(std::make_unique<JournalScript>("common", journal_, std::move(turn)));
  }
  JournalObject& Add(const std::string& name, std::function<void()> turn = {}) {
    auto object = std::make_unique<JournalObject>(World(), name, journal_, std::move(turn));
    JournalObject& raw = *object;
    World().AddObject(std::move(object));
    return raw;
  }

  Journal journal_;
  IScriptHost& host_ = GetGameScriptHost();
  testing_support::TempDir root_;
};

TEST_F(PlayFrameTest, TheCommonScriptThenUpdatesThenEachObjectsTurnThenTheSceneRequest) {
  std::string sceneSeen;
  SetCommon([&] { host_.RequestSceneChange("field.txt", {0, 0, 0}, 0); });
  Add("a", [&] { sceneSeen = FileNameOf(GetCurrentScenePath()); });
  Add("b");
  UpdatePlay();
  EXPECT_EQ(journal_, (Journal{"common", "a update", "b update", "a script", "b script"}));
  // The request of the common script waited until every object had had its turn.
  EXPECT_EQ(sceneSeen, "village.txt");
  EXPECT_EQ(FileNameOf(GetCurrentScenePath()), "field.txt");
  EXPECT_FALSE(GetChangeScene().requested);

  // Without the scene scripts the common script has no turn; the objects still have theirs.
  journal_.clear();
  World().ClearObjectsExceptPlayer();
  Add("c");
  GetGameContext().sceneScriptsActive = false;
  UpdatePlay();
  EXPECT_EQ(journal_, (Journal{"c update", "c script"}));
}

TEST_F(PlayFrameTest, ModeSwitchesDoNotCutTheFrameShortAndTheLastOneWins) {
  // The common script waits for a click on its message, an object's script then opens a choice.
  SetCommon([&] { host_.MessageWait(); });
  Add("chooser", [&] {
    host_.InitSelect(1);
    host_.AddSelect("a", "a");
    host_.DoSelect();
  });
  Add("after");
  UpdatePlay();
  EXPECT_EQ(journal_, (Journal{"common", "chooser update", "after update", "chooser script", "after script"}));
  const GameContext& ctx = GetGameContext();
  EXPECT_EQ(ctx.mode, ModeChoice);
  EXPECT_EQ(ctx.cursorKind, 2);
}

TEST_F(PlayFrameTest, NoScriptRunsInAnyOtherMode) {
  SetCommon();
  Add("object");
  GameContext& ctx = GetGameContext();
  for (std::int32_t mode = 0; mode < ModeCount; ++mode) {
    if (mode == ModePlay) continue;
    journal_.clear();
    ctx.mode = mode;
    ctx.waitFrames = 100;
    ctx.transitionAlpha = 100;
    GetModeEntry(mode).update();
    EXPECT_TRUE(journal_.empty()) << GetModeEntry(mode).name;
  }
}

TEST_F(PlayFrameTest, TheLowestWaitCountsEndAsAnyOtherNegativeOne) {
  ActionMgr& actions = Add("waiting").GetActionMgr();
  for (std::int32_t frames : {-1, std::numeric_limits<std::int32_t>::min()}) {
    actions.Wait(frames);
    actions.Update();
    EXPECT_EQ(actions.state, ActionMgr::Normal) << frames;
    EXPECT_LT(actions.waitCounter, 0) << "no wrap round to the highest count";
  }
}

}  // namespace
