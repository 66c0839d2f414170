// Building the play-through's world on the demo game: a new game from the start data, the common
// script, and a scene change that keeps the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
#include "game/scene_builder.h"
#include "model/model_db.h"
#include "platform/null/null_backend.h"
#include "script/script_mgr.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "demo_game_support.h"
#include "test_support.h"
#include "world/motion_object.h"
#include "world/change_scene.h"
#include "world/scene.h"
#include "world/world_list.h"

namespace {

// Each test starts a new session over its own copy of the demo data, so it can delete files or
// hurt the player without affecting another test. BuildNewGame fills the session's world, and the
// checks compare that world, the session and the game context with the player start tables. Scene
// changes take two routes: ChangeSceneTo is called directly with a local request, while UpdatePlay
// picks up the request held by GetChangeScene. A failed build returns false and leaves a recorded
// message box, but a failed change inside UpdatePlay ends the process.
class SceneBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    demo_game::CopyDemoRoot(root_.path());
    demo_game::LoadNewGameTables();
    GetGameSession().money.SetMax(99999);
    StartNewSession();
  }
  void TearDown() override { ResetProcessState(); }

  // Looks the world up on each call, so after another StartNewSession it gives the current
  // session's world. A reference kept from before that call should not be used again.
  CWorld& World() { return *GetGameSession().world; }
  std::filesystem::path Demo() const { return root_.path() / "demo"; }
  // The cast is unchecked and holds only while the null backend is the one installed.
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }

  testing_support::TempDir root_;
};

TEST_F(SceneBuilderTest, ANewGameStandsThePlayerAtTheStartPointOfTheFirstScene) {
  ASSERT_TRUE(CSceneBuilder().BuildNewGame());
  CWorld& world = World();
  Player* player = world.GetPlayer();
  ASSERT_NE(player, nullptr);
  // The scene's objects in file order, then the player.
  ASSERT_GE(world.Objects().size(), 2u);
  EXPECT_EQ(world.Objects().back().get(), player);
  EXPECT_EQ(world.Objects().front()->GetModelId(), "sky");
  EXPECT_EQ(FileNameOf(GetCurrentScenePath()), "village.txt");
  EXPECT_EQ(GetSceneSettings().bgmId, "village");

  const CPlayerStartPoint& start = GetPlayerStartPoint();
  EXPECT_FLOAT_EQ(player->GetPosition().x, start.GetPosition().x);
  EXPECT_FLOAT_EQ(player->GetPosition().z, start.GetPosition().z);
  EXPECT_EQ(player->GetModelId(), GetPlayerInitStatus().GetModelId());
  EXPECT_EQ(player->GetStatus().name, GetPlayerInitStatus().name);
  EXPECT_EQ(player->GetStatus().hp, GetPlayerInitStatus().hp);
  EXPECT_EQ(GetGameSession().money.GetAmount(), GetPlayerInitStatus().gold);
  EXPECT_EQ(GetGameSession().items.Size(), static_cast<std::int32_t>(GetPlayerInitItem().entries.size()));
  EXPECT_EQ(player->GetEquip()->GetItemName(SlotRightHand), GetPlayerInitEquip().GetItemId(SlotRightHand));

  ASSERT_NE(world.GetCommonScript(), nullptr);
  EXPECT_EQ(world.GetCommonScript()->GetOwner(), player);
  EXPECT_TRUE(GetGameContext().sceneScriptsActive);
  EXPECT_EQ(world.GetCameraTarget(), player);
}

TEST_F(SceneBuilderTest, ASceneChangeReplacesEverythingButThePlayerAndKeepsItsState) {
  ASSERT_TRUE(CSceneBuilder().BuildNewGame());
  CWorld& world = World();
  Player* player = world.GetPlayer();
  // The loss of 7 marks this player: if the change rebuilt it from the start data, its HP would be
  // back at the starting value and the check below would fail.
  player->GetStatus().AddHp(-7);
  // One is taken off for the player. The same scene file is loaded again, so its object count must
  // come out equal; objects left over from the old scene would make the list longer.
  const std::size_t sceneObjects = world.Objects().size() - 1;

  ChangeScene request;
  request.Request("village.txt", {3.0f, 0.5f, -2.0f}, 90);
  ASSERT_TRUE(ChangeSceneTo(request));
  EXPECT_EQ(world.GetPlayer(), player);
  ASSERT_EQ(world.Objects().size(), sceneObjects + 1);
  // The player stays where it was in the list (now first), the new scene's objects follow.
  EXPECT_EQ(world.Objects().front().get(), player);
  EXPECT_EQ(world.Objects()[1]->GetModelId(), "sky");
  EXPECT_FLOAT_EQ(player->GetPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(player->GetPosition().z, -2.0f);
  // The shadow holds a ground position of its own, so moving the player has to update it as well.
  EXPECT_FLOAT_EQ(player->GetRoundShadowInfo().groundPosition.x, 3.0f);
  EXPECT_EQ(player->GetStatus().hp, GetPlayerInitStatus().hp - 7);
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_TRUE(GetGameContext().controlEnabled);
  // The scene names its music by the id "village"; the player reports the file behind it.
  EXPECT_EQ(GetMusicPlayer().CurrentTrack(), "village.mid");
}

TEST_F(SceneBuilderTest, ThePlayUpdateCarriesOutTheLastRequestOfItsFrame) {
  ASSERT_TRUE(CSceneBuilder().BuildNewGame());
  Player* player = World().GetPlayer();
  GetGameContext().mode = ModePlay;
  UpdatePlay();  // no request: nothing moves
  EXPECT_FLOAT_EQ(player->GetPosition().x, GetPlayerStartPoint().GetPosition().x);

  // No such scene exists, so carrying out this request would end the process, as the last step of
  // this test shows. Reaching x = 4 therefore proves it was dropped.
  GetChangeScene().Request("nowhere.txt", {9, 0, 9}, 0);
  GetChangeScene().Request("village.txt", {4, 0, 1}, 0);  // replaces the first
  UpdatePlay();
  EXPECT_FALSE(GetChangeScene().requested);
  EXPECT_FLOAT_EQ(player->GetPosition().x, 4.0f);
  EXPECT_EQ(World().Objects().front().get(), player);

  // The threadsafe style starts the test program again and repeats this test up to the exit
  // statement in the child, so the steps above run there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GetChangeScene().Request("nowhere.txt", {}, 0);
  EXPECT_EXIT(UpdatePlay(), testing::ExitedWithCode(1), "");
}

TEST_F(SceneBuilderTest, AMissingSceneOrCommonScriptFailsTheBuild) {
  std::filesystem::remove(Demo() / "script" / "common_script.txt");
  EXPECT_FALSE(CSceneBuilder().BuildNewGame());
  ASSERT_FALSE(Null().MessageBox().boxes.empty());
  EXPECT_EQ(Null().MessageBox().boxes.back().caption, "ScriptMgr::Load");

  // The common script is still gone here, so both files are now absent. The last box must come
  // from the scene loader, which means a build that stopped at the script first would fail this
  // check.
  StartNewSession();
  std::filesystem::remove(Demo() / "scene" / "village.txt");
  EXPECT_FALSE(CSceneBuilder().BuildNewGame());
  EXPECT_EQ(Null().MessageBox().boxes.back().caption, "CSceneLoader::Load");
  EXPECT_EQ(World().GetPlayer(), nullptr);
}

}  // namespace
