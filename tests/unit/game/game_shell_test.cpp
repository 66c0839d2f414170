// The game's side of the world shell: the two screens a character opens (game over after the
// player's death, the main menu on its right click), sounds through the sound table, notices on
// the session's event board and rewards into the session's money.
#include <gtest/gtest.h>

#include <string>

#include "core/process_state.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/game_shell.h"
#include "game/screens.h"
#include "sound/sound_table.h"
#include "test_support.h"

namespace {

// The shell, the session, the context and the sound table are shared by the whole process, so each
// test resets them before and after.
class GameShellTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    root_.Write("basic_data/sound_db.txt", "begin\nid=cancel\npath=cancel.wav\nend\n");
    root_.Write("sound/cancel.wav", "-");
    // The root has to be set before the table loads, as the table is read from it.
    SetDataRoot(root_.root());
    ASSERT_TRUE(GetSoundDBMgr().Load());
    ASSERT_TRUE(EventLog::Get().Open(LogPath()));
    // Start values that differ from what the screens set, so that each expectation shows a real
    // change.
    GameContext& ctx = GetGameContext();
    ctx.mode = ModePlay;
    ctx.controlEnabled = true;
    ctx.cursorKind = 0;
    ctx.cameraMode = 0;
  }
  void TearDown() override { ResetProcessState(); }

  std::string LogPath() const { return (root_.path() / "events.log").string(); }
  // Closes the log before reading it, so call it once everything to be checked has been written.
  std::string Log() {
    EventLog::Get().Close();
    return testing_support::ReadFile(LogPath());
  }

  testing_support::TempDir root_;
};

TEST_F(GameShellTest, GameOverTurnsControlOffAndStartsTheOrbitCamera) {
  // Radius, angle and phi all start away from the expected 5, 0 and 45. The reference stays good
  // because the camera is changed in place.
  CPolarCoordinatesCamera& orbit = GetGameSession().world->GetOrbitCamera();
  orbit.radius = 9.0f;
  orbit.angle = 200;
  orbit.phi = 10;
  GetGameShell().StartGameOver();
  const GameContext& ctx = GetGameContext();
  EXPECT_FALSE(ctx.controlEnabled);
  EXPECT_EQ(ctx.cursorKind, 2);
  EXPECT_EQ(ctx.mode, ModeGameOver);
  EXPECT_EQ(ctx.cameraMode, 1);
  EXPECT_EQ(orbit.radius, 5.0f);
  EXPECT_EQ(orbit.angle, 0);
  EXPECT_EQ(orbit.phi, 45);
}

TEST_F(GameShellTest, TheMainMenuOpensOnItsTopMenu) {
  // Starts from another step, so that reaching the top menu is the work of opening it.
  GetGameSession().mainMenuStep = MainMenuSave;
  GetGameShell().OpenMainMenu();
  const GameContext& ctx = GetGameContext();
  EXPECT_FALSE(ctx.controlEnabled);
  EXPECT_EQ(ctx.cursorKind, 2);
  EXPECT_EQ(ctx.mode, ModeMainMenu);
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
}

TEST_F(GameShellTest, SoundsNoticesAndMoneyReachTheSession) {
  GetGameShell().PlaySound("cancel");
  GetGameShell().PostEvent("if_dead_npc", "g1");
  GetGameShell().PostEvent("if_dead_npc", "");
  // A new session holds 999, so 5 more make 1004. The notice with an empty param posts nothing,
  // which leaves one.
  GetGameShell().GetMoney().Add(5);
  const auto& notices = GetGameSession().eventBoard.Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].param, "g1");
  EXPECT_EQ(GetGameSession().money.GetAmount(), 1004);
  const std::string log = Log();
  EXPECT_NE(log.find("sound cancel"), std::string::npos) << log;
}

}  // namespace
