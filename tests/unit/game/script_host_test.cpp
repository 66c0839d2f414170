// The game's script host on a new game of the demo, against the real game context and session:
// the modes each command hands the frame to and what it sets on the way, the script choice list,
// messages, money, items and the shop, the input box and the player's name, music and sounds
// with their fatal cases, the scene-change request with names that try to leave their folder,
// the event board and the global variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "collision/collision_shape_table.h"
#include "core/keys.h"
#include "core/path.h"
#include "core/process_state.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/process_exit.h"
#include "data/sjis.h"
#include "data/start_data.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/game_shell.h"
#include "game/input_box.h"
#include "game/message_window.h"
#include "game/scene_builder.h"
#include "game/screens.h"
#include "game/script_host.h"
#include "game/select.h"
#include "model/model_db.h"
#include "platform/null/null_backend.h"
#include "script/script_mgr.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "demo_game_support.h"
#include "test_support.h"
#include "world/change_scene.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "world/world_list.h"

namespace {

// Fixture that starts each test from a new game of the demo in play mode on a 640 by 480 screen.
// The demo data is copied to a temporary folder, so a test may write logs and put extra files next
// to it.
class ScriptHostTest : public testing::Test {
 protected:
  void SetUp() override {
    // The context, session and player objects are reached through global getters, so state left by
    // another test has to go before the tables are loaded. TearDown resets once more for whatever
    // test comes next.
    ResetProcessState();
    demo_game::CopyDemoRoot(root_.path());
    demo_game::LoadNewGameTables();
    // This limit is what MoneyHitPointsItemsAndTheShopsGoods expects a huge payment to stop at.
    GetGameSession().money.SetMax(5000);
    ASSERT_TRUE(StartNewGame());
    StartPlay();
    GameContext& ctx = GetGameContext();
    ctx.screenWidth = 640;
    ctx.screenHeight = 480;
    ctx.cursorKind = 0;
    // In this style the child of a death test runs the binary again and repeats the test from
    // SetUp on, so whatever stands before EXPECT_EXIT happens in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  void TearDown() override { ResetProcessState(); }

  static platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
  // The pointer leads into the backend's own list of boxes, so use it before the list is cleared
  // or another box is shown. It is null when no box has been shown.
  static const platform::NullMessageBox::Box* LastBox() {
    const auto& boxes = Null().MessageBox().boxes;
    return boxes.empty() ? nullptr : &boxes.back();
  }
  // One frame of the current mode's update after the key poll, with the left button pressed in it
  // when click is set.
  static void Frame(bool click = false) {
    // A hold count of 1 is a press that began in this frame, and higher counts mean the button was
    // already down. The mode is looked up before the update runs, because the update itself may
    // switch to another mode.
    GameContext& ctx = GetGameContext();
    ctx.keyHold[vk::LButton] = click ? 1 : 0;
    GetModeEntry(ctx.mode).update();
  }

  IScriptHost& host_ = GetGameScriptHost();
  testing_support::TempDir root_;
};

// Prints the last box where the death test can read it, then lets the process end.
void PrintLastBox(int code) {
  const auto& boxes = static_cast<platform::NullBackend&>(*platform::Get().backend).MessageBox().boxes;
  std::fprintf(stderr, "exit %d", code);
  if (!boxes.empty()) {
    // Works on a copy and turns line breaks into spaces, so the caption and the text stay on one
    // line that a single death-test pattern can match. The byte 0x0A is never part of a longer
    // UTF-8 character, so replacing byte by byte breaks none.
    std::string text = boxes.back().text;
    for (char& c : text) c = c == '\n' ? ' ' : c;
    std::fprintf(stderr, " [%s] [%s]", boxes.back().caption.c_str(), text.c_str());
  }
  std::fprintf(stderr, "\n");
}

// Checks that the shell, the common script and an object's own script all hold the same host, then
// looks objects up through it. The lookup is case-sensitive and gives null for an unknown id.
TEST_F(ScriptHostTest, TheWorldsScriptsActThroughTheGamesHost) {
  EXPECT_EQ(GetGameShell().GetScriptHost(), &GetGameScriptHost());
  CWorld& world = *GetGameSession().world;
  ASSERT_NE(world.GetCommonScript(), nullptr);
  EXPECT_EQ(world.GetCommonScript()->GetHost(), &GetGameScriptHost());
  IObject* villager = world.FindObjectByUniqueId("villager1");
  ASSERT_NE(villager, nullptr);
  ASSERT_NE(villager->GetScriptMgr(), nullptr);
  EXPECT_EQ(villager->GetScriptMgr()->GetHost(), &GetGameScriptHost());

  EXPECT_EQ(host_.FindObjectByUniqueId("villager1"), static_cast<IScriptObject*>(villager));
  EXPECT_EQ(host_.FindObjectByUniqueId("Villager1"), nullptr);
  EXPECT_EQ(host_.FindObjectByUniqueId("nobody"), nullptr);
  // A light object's switch is the script's too.
  IScriptObject* lamp = host_.FindObjectByUniqueId("lamp_path");
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(lamp->IsLightObject());
  lamp->SetLightOn(false);
  EXPECT_FALSE(lamp->IsLightOn());
  EXPECT_FALSE(villager->IsLightObject());
}

TEST_F(ScriptHostTest, EachModeCommandHandsTheFrameToItsMode) {
  // One row per command, called through a member pointer, with the state expected right after the
  // call and before any update has run.
  struct Case {
    const char* name;
    void (IScriptHost::*command)();
    std::int32_t mode;
    std::int32_t cursorKind;  // 0: left as it was
    bool controlAfter;
  } cases[] = {
      {"msg_wait", &IScriptHost::MessageWait, ModeMessageWait, -1, true},
      {"do_select", &IScriptHost::DoSelect, ModeChoice, 2, true},
      {"do_shop", &IScriptHost::DoShop, ModeShop, 2, true},
      {"go_menu", &IScriptHost::GoMenu, ModeMainMenu, 2, false},
      {"save_point", &IScriptHost::SavePoint, ModeSavePoint, 2, true},
      {"title", &IScriptHost::Title, ModeTitle, 2, false},
      {"ending", &IScriptHost::Ending, ModeEnding, 2, false},
      {"transition_in", &IScriptHost::TransitionIn, ModeTransitionIn, 0, true},
      {"transition_out", &IScriptHost::TransitionOut, ModeTransitionOut, 0, true},
      {"input_box_do", &IScriptHost::OpenInputBox, ModeInputBox, 0, true},
  };
  // Each row begins from the same mode, cursor and control values, so a result left by the
  // previous command cannot pass for this one's. The input box row has to stay last, because the
  // checks after the loop look at the box it opened.
  for (const Case& c : cases) {
    GameContext& ctx = GetGameContext();
    ctx.mode = ModePlay;
    ctx.cursorKind = 0;
    ctx.controlEnabled = true;
    // Starts at 1 so that the 0 checked after Title has to be set by a command.
    ctx.cameraMode = 1;
    (host_.*c.command)();
    EXPECT_EQ(ctx.mode, c.mode) << c.name;
    EXPECT_EQ(ctx.cursorKind, c.cursorKind) << c.name;
    EXPECT_EQ(ctx.controlEnabled, c.controlAfter) << c.name;
  }
  const GameContext& ctx = GetGameContext();
  // The last case opened the input box, with the system cursor shown for it.
  EXPECT_TRUE(IsInputBoxShown());
  // The count follows the rule of ShowCursor in Win32: the cursor is visible while it is zero or
  // above.
  EXPECT_GE(platform::Get().cursor.Count(), 0);

  host_.Title();
  EXPECT_EQ(ctx.cameraMode, 0);
  EXPECT_EQ(GetSelectList(SelectListId::TitleMenu).Cells().size(), 3u);
  host_.GoMenu();
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  EXPECT_EQ(GetSelectList(SelectListId::MainMenu).Cells().size(), 5u);
  host_.Ending();
  EXPECT_EQ(GetMusicPlayer().CurrentTrack(), "ending.mid");
}

TEST_F(ScriptHostTest, ControlGoesOnWithThePointerAtTheCentreAndOff) {
  GameContext& ctx = GetGameContext();
  ctx.controlEnabled = false;
  // Moves the pointer off the centre first, so that the 320, 240 found afterwards (half of 640 by
  // 480) must come from EnableControl.
  Null().Input().MovePointer({10, 20});
  host_.EnableControl();
  EXPECT_TRUE(ctx.controlEnabled);
  EXPECT_EQ(Null().Input().GetCursorPos().x, 320);
  EXPECT_EQ(Null().Input().GetCursorPos().y, 240);
  host_.DisableControl();
  EXPECT_FALSE(ctx.controlEnabled);
  EXPECT_EQ(ctx.mode, ModePlay);
}

TEST_F(ScriptHostTest, TheFadesAndTheTimedWaitReturnToPlay) {
  GameContext& ctx = GetGameContext();
  // Each fade is run by the update of its own mode, which hands back to play once the alpha
  // reaches its end: 255 for the way in, 0 for the way out. The limit of 100 frames makes a fade
  // that never ends fail the count instead of hanging the test.
  host_.TransitionIn();
  int frames = 0;
  while (ctx.mode == ModeTransitionIn && frames < 100) Frame(), ++frames;
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(ctx.transitionAlpha, 255);
  EXPECT_EQ(ctx.mode, ModePlay);
  host_.TransitionOut();
  frames = 0;
  while (ctx.mode == ModeTransitionOut && frames < 100) Frame(), ++frames;
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(ctx.transitionAlpha, 0);

  // The wait's update runs once before it can end the mode, so a count of 5 takes 5 frames, while
  // 1, 0 and negative counts all take a single frame.
  struct Case {
    std::int32_t count;
    int frames;
  } cases[] = {{5, 5}, {1, 1}, {0, 1}, {-7, 1}, {std::numeric_limits<std::int32_t>::min(), 1}};
  for (const Case& c : cases) {
    host_.WaitAll(c.count);
    EXPECT_EQ(ctx.mode, ModeWaitFrames) << c.count;
    // WaitAll stores the count as given, even a negative one; the update has to cope with it.
    EXPECT_EQ(ctx.waitFrames, c.count);
    frames = 0;
    while (ctx.mode == ModeWaitFrames && frames < 100) Frame(), ++frames;
    EXPECT_EQ(frames, c.frames) << c.count;
    // The lowest count stays where it is instead of wrapping round to the highest.
    EXPECT_LE(ctx.waitFrames, 0) << c.count;
  }
}

TEST_F(ScriptHostTest, TheScriptChoiceIsOneColumnThatOnlyAClickEnds) {
  GameContext& ctx = GetGameContext();
  host_.InitSelect(3);
  const CSelectMgr& list = GetSelectList(SelectListId::ScriptChoice);
  // The count is the number of rows asked for, not of rows filled: it is 3 before the first
  // AddSelect. FillPosition tells how many have been filled.
  EXPECT_EQ(host_.GetSelectCount(), 3);
  const SelectInfo& info = list.Info();
  EXPECT_EQ(info.columns, 1);
  EXPECT_EQ(info.rows, 3);
  EXPECT_EQ(info.cellWidth, 250);
  EXPECT_EQ(info.cellHeight, 24);
  EXPECT_EQ(info.countOffset, 200);
  EXPECT_FALSE(info.cancelable);
  // Centred on the screen whatever the corner it was given.
  EXPECT_EQ(info.x, 320 - 125);
  // Three rows of 24 make a height of 72, so the top is 240 - 36 = 204. The width of 250 gives a
  // left edge of 320 - 125 = 195.
  EXPECT_EQ(info.y, 240 - 36);
  host_.AddSelect(Utf8ToSjis("はい"), "yes");
  host_.AddSelect(Utf8ToSjis("いいえ"), "no");
  host_.AddSelectWithCount("three", "third", 7);
  host_.AddSelect("past the end", "ignored");
  // The fourth add found no free row and was dropped: the third row still has its count of 7 and
  // the fill position stays at 3.
  EXPECT_EQ(list.Cells()[2].count, 7);
  EXPECT_EQ(list.FillPosition(), 3);

  host_.DoSelect();
  // The list's top is 204, so this is y 233, inside the second row (228 to 251), whose id is "no".
  Null().Input().MovePointer({info.x + 10, info.y + 24 + 5});
  ctx.keyHold[vk::RButton] = 1;
  Frame();
  ctx.keyHold[vk::RButton] = 0;
  EXPECT_EQ(ctx.mode, ModeChoice) << "a right click does not cancel a script's choice";
  Frame(true);
  EXPECT_EQ(ctx.mode, ModePlay);
  // The decided id outlives the list, which is already cleared here, so a script can still ask for
  // it after the choice.
  EXPECT_EQ(host_.GetDecidedSelectId(), "no");
  // Decided and cleared: nothing more to choose from until the next init_select.
  EXPECT_EQ(host_.GetSelectCount(), 0);

  // Zero or negative row counts are raised to one row.
  for (std::int32_t rows : {0, -4}) {
    host_.InitSelect(rows);
    EXPECT_EQ(host_.GetSelectCount(), 1) << rows;
  }
}

TEST_F(ScriptHostTest, AMessageWaitEndsOnAFreshClickWithTheNextMessageSound) {
  // The log is opened before the click so that the sound is recorded, and closed before the file
  // is read back.
  ASSERT_TRUE(EventLog::Get().Open((root_.path() / "events.log").string()));
  host_.AppendMessage("first");
  host_.AppendMessage(Utf8ToSjis("二行目"));
  // Each append ends its text with a line break, so two calls give two lines.
  EXPECT_EQ(GetMessageWindow().Text(), "first\n" + Utf8ToSjis("二行目") + "\n");
  host_.MessageWait();
  GameContext& ctx = GetGameContext();
  ctx.keyHold[vk::LButton] = 5;  // held since before the wait
  // Calls the update directly because Frame would overwrite the hold count of 5 with 0 or 1, and
  // the button would no longer look held.
  GetModeEntry(ctx.mode).update();
  EXPECT_EQ(ctx.mode, ModeMessageWait);
  Frame(true);
  EXPECT_EQ(ctx.mode, ModePlay);
  EventLog::Get().Close();
  EXPECT_NE(testing_support::ReadFile(root_.path() / "events.log").find("sound next_message"), std::string::npos);
  EXPECT_FALSE(GetMessageWindow().IsEmpty()) << "the text stays until msg_clear";
  host_.ClearMessage();
  EXPECT_TRUE(GetMessageWindow().IsEmpty());
}

TEST_F(ScriptHostTest, MessageTextKeepsItsNewestWholeLinesWithinItsLimit) {
  constexpr std::size_t kLimit = CMessageWindow::kMaxTextBytes;
  // A script that talks every frame without msg_clear.
  for (int frame = 0; frame < 2000; ++frame) host_.AppendMessage("line " + std::to_string(frame) + std::string(90, '.'));
  const std::string& text = GetMessageWindow().Text();
  EXPECT_LE(text.size(), kLimit);
  EXPECT_GT(text.size(), kLimit - 100) << "no more dropped than needed";
  EXPECT_EQ(text.substr(0, 5), "line ") << "starts with a whole line";
  EXPECT_NE(text.find("line 1999" + std::string(90, '.') + "\n"), std::string::npos);

  // One line longer than the limit keeps its end, from a character boundary on.
  host_.ClearMessage();
  std::string wide;
  while (wide.size() < kLimit + 11) wide += Utf8ToSjis("表");  // 0x95 0x5C: a trail byte like '\'
  // The single byte in front moves each two-byte character to an odd offset. With an even limit
  // the text and its line break are 14 bytes too long, and a plain cut at byte 14 would land on a
  // trail byte, so the cut must move on to byte 15.
  wide = "x" + wide;
  host_.AppendMessage(wide);
  const std::string& kept = GetMessageWindow().Text();
  EXPECT_LE(kept.size(), kLimit);
  EXPECT_EQ(kept.back(), '\n');
  EXPECT_EQ(kept.substr(0, 2), Utf8ToSjis("表"));
}

TEST_F(ScriptHostTest, MoneyHitPointsItemsAndTheShopsGoods) {
  GameSession& session = GetGameSession();
  // The sum is held between 0 and the limit: 100 + 50 gives 150, taking 1000 away stops at 0, and
  // the largest integer stops at 5000.
  session.money.SetAmount(100);
  host_.AddMoney(50);
  EXPECT_EQ(host_.GetMoney(), 150);
  host_.AddMoney(-1000);
  EXPECT_EQ(host_.GetMoney(), 0);
  host_.AddMoney(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(host_.GetMoney(), 5000);
  host_.SetMoneyVisible(true);
  EXPECT_TRUE(GetGameContext().moneyVisible);
  host_.SetMoneyVisible(false);
  EXPECT_FALSE(GetGameContext().moneyVisible);

  CStatusMgr& status = session.world->GetPlayer()->GetStatus();
  // Hit points are bounded the same way: 10 - 4 gives 6, a loss of 100 stops at 0, and the largest
  // gain stops at maxHp.
  status.hp = 10;
  host_.AddPlayerHp(-4);
  EXPECT_EQ(status.hp, 6);
  host_.AddPlayerHp(-100);
  EXPECT_EQ(status.hp, 0);
  host_.AddPlayerHp(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(status.hp, status.maxHp);

  const std::string herb = Utf8ToSjis("やくそう");
  // Measured against the count at the start, so the test holds whatever number of this item a new
  // game gives. Adding a negative number takes items away.
  const std::int32_t before = host_.GetItemCount(herb);
  host_.AddItem(herb, 2);
  EXPECT_EQ(host_.GetItemCount(herb), before + 2);
  host_.AddItem(herb, -(before + 2));
  EXPECT_EQ(host_.GetItemCount(herb), 0);
  EXPECT_EQ(host_.GetItemCount("nothing"), 0);

  // Offered before InitShop to show that opening a new list of goods drops the old ones.
  host_.AddShopItem("a");
  host_.InitShop();
  EXPECT_EQ(session.shopGoods.Size(), 0);
  host_.AddShopItem("b");
  host_.AddShopItem("c");
  host_.AddShopItem("b");
  // Size counts different goods while CountOf counts how often one was offered: b, c, b makes two
  // entries, with b at 2.
  ASSERT_EQ(session.shopGoods.Size(), 2);
  EXPECT_EQ(session.shopGoods.CountOf("b"), 2);
}

TEST_F(ScriptHostTest, TheInputBoxAnswerAndThePlayersName) {
  host_.SetInputBoxCaption(Utf8ToSjis("名前は?"));
  host_.SetInputBoxValue("42");
  EXPECT_EQ(GetInputBox().window.GetText(), Utf8ToSjis("名前は?"));
  EXPECT_EQ(GetInputBox().edit.GetText(), "42");
  host_.OpenInputBox();
  // Pressing OK takes the text of the edit field over as the answer, and the player's name is then
  // set from that answer.
  GetInputBox().PressOk();
  EXPECT_EQ(host_.GetInputBoxText(), "42");
  EXPECT_FALSE(host_.IsInputBoxCancelled());
  host_.SetPlayerNameFromInputBox();
  EXPECT_EQ(GetGameSession().world->GetPlayer()->GetStatus().name, "42");

  // Changes the edit field but not the stored answer, so the 42 read after the cancel shows that
  // the field was not taken over.
  host_.SetInputBoxValue("other");
  GetInputBox().PressCancel();
  EXPECT_TRUE(host_.IsInputBoxCancelled());
  EXPECT_EQ(host_.GetInputBoxText(), "42") << "a cancel keeps the last answer";
}

TEST_F(ScriptHostTest, MusicLoadsByFileOrIdAndIsStoredAndBroughtBack) {
  CDirectShow& music = GetMusicPlayer();
  ASSERT_TRUE(host_.LoadBgm("field.mid"));
  EXPECT_EQ(music.CurrentTrack(), "field.mid");
  EXPECT_FALSE(music.IsPlaying()) << "loading does not start it";
  host_.PlayBgm();
  EXPECT_TRUE(music.IsPlaying());
  // Stores the track that is playing now. PullOutBgm later loads it again but does not start it,
  // so a script has to call PlayBgm itself.
  host_.StoreBgm();
  ASSERT_TRUE(host_.LoadBgmId("title"));
  EXPECT_EQ(music.CurrentTrack(), "title.mid");
  host_.StopBgm();
  EXPECT_FALSE(music.IsPlaying());
  host_.PullOutBgm();
  EXPECT_EQ(music.CurrentTrack(), "field.mid");
  EXPECT_FALSE(music.IsPlaying());
}

TEST_F(ScriptHostTest, MusicThatCannotBeLoadedIsReportedBeforeItsFalse) {
  // Outside the data root, next to it, a file of that name exists.
  std::filesystem::copy_file(root_.path() / "demo" / "bgm" / "field.mid", root_.path() / "escape.mid");

  // byId chooses between LoadBgmId, which looks the name up in the music table, and LoadBgm, which
  // takes a file name. Two steps up from demo/bgm lead to the folder where the copy really exists,
  // so those rows fail because of the path and not for want of a file.
  struct Case {
    const char* name;
    bool byId;
    bool loads;
    const char* caption;
    const char* text;  // part of the box's text (UTF-8)
  } cases[] = {
      {"nowhere", true, false, "CBGMDBMgr::Track", "IDが存在しません:nowhere"},
      {"", true, false, "CBGMDBMgr::Track", "IDが存在しません:"},
      {"Title", true, false, "CBGMDBMgr::Track", "IDが存在しません:Title"},
      {"missing.mid", false, false, "CDirectShow::LoadFile", "missing.mid"},
      {"", false, false, "CDirectShow::LoadFile", "bgm\\"},
      // A ".." that climbs out of the data root is refused like a missing file.
      {"..\\..\\escape.mid", false, false, "CDirectShow::LoadFile", "escape.mid"},
      {"../../escape.mid", false, false, "CDirectShow::LoadFile", "escape.mid"},
      // A leading separator stays inside the folder, and a ".." inside the root is the game's own.
      {"\\field.mid", false, true, nullptr, nullptr},
      {"/village.mid", false, true, nullptr, nullptr},
      {"..\\bgm\\title.mid", false, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Empties the list so that a box found below belongs to this row, and so that a successful
    // load can be seen to show none.
    Null().MessageBox().boxes.clear();
    const bool loaded = c.byId ? host_.LoadBgmId(c.name) : host_.LoadBgm(c.name);
    EXPECT_EQ(loaded, c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ(LastBox(), nullptr) << c.name;
      continue;
    }
    ASSERT_NE(LastBox(), nullptr) << c.name;
    EXPECT_EQ(LastBox()->caption, c.caption) << c.name;
    EXPECT_NE(LastBox()->text.find(c.text), std::string::npos) << c.name << ": " << LastBox()->text;
  }
}

TEST_F(ScriptHostTest, ASoundTheTableLacksEndsTheProcessAfterItsBox) {
  ASSERT_TRUE(EventLog::Get().Open((root_.path() / "events.log").string()));
  host_.PlaySound("coin");
  EventLog::Get().Close();
  EXPECT_NE(testing_support::ReadFile(root_.path() / "events.log").find("sound coin"), std::string::npos);
  // The hook is set inside the statement, which runs in the child process, so the parent's exit
  // hook stays as it was.
  EXPECT_EXIT(
      {
        SetExitHook(PrintLastBox);
        host_.PlaySound("nothing");
      },
      testing::ExitedWithCode(1), "exit 1 \\[CSoundDBMgr::Play\\] \\[IDが存在しません:nothing\\]");
}

TEST_F(ScriptHostTest, ASceneRequestIsCarriedOutAtTheEndOfThePlayUpdate) {
  Player* player = GetGameSession().world->GetPlayer();
  host_.RequestSceneChange("field.txt", {1.0f, 0.0f, 2.0f}, 90);
  // A reference to the live request, not a copy, so the same variable shows the flag set here and
  // cleared after UpdatePlay.
  const ChangeScene& request = GetChangeScene();
  EXPECT_TRUE(request.requested);
  EXPECT_EQ(request.sceneName, "field.txt");
  EXPECT_EQ(request.angle, 90);
  UpdatePlay();
  EXPECT_FALSE(request.requested);
  EXPECT_EQ(FileNameOf(GetCurrentScenePath()), "field.txt");
  // The world and its player live on through the change of scene: the same object is moved to the
  // requested position.
  EXPECT_EQ(GetGameSession().world->GetPlayer(), player);
  EXPECT_FLOAT_EQ(player->GetPosition().x, 1.0f);

  // A leading separator stays in the scene folder.
  host_.RequestSceneChange("\\village.txt", {}, 0);
  UpdatePlay();
  EXPECT_EQ(FileNameOf(GetCurrentScenePath()), "village.txt");
  EXPECT_EQ(GetMusicPlayer().CurrentTrack(), "village.mid");

  // Out of the data root: refused like a missing scene, which ends the game.
  std::filesystem::copy_file(root_.path() / "demo" / "scene" / "field.txt", root_.path() / "outside.txt");
  host_.RequestSceneChange("..\\..\\outside.txt", {}, 0);
  // The load that ends the process happens in the child. In the parent the request stays pending
  // until TearDown resets the state.
  EXPECT_EXIT(
      {
        SetExitHook(PrintLastBox);
        UpdatePlay();
      },
      testing::ExitedWithCode(1), "exit 1 \\[CSceneLoader::Load\\] \\[ファイルのオープンに失敗.*outside.txt\\]");
}

TEST_F(ScriptHostTest, TheEventBoardAndTheGlobalsAreThePlayThroughs) {
  GameSession& session = GetGameSession();
  // Events are counted, not merged: two posts of the same pair can be taken twice, and the third
  // take fails. Both the kind and the name have to match, so asking for another kind uses nothing
  // up.
  session.eventBoard.PostEvent("if_dead_npc", "goblin1");
  session.eventBoard.PostEvent("if_dead_npc", "goblin1");
  EXPECT_FALSE(host_.TakeEvent("if_use_item", "goblin1"));
  EXPECT_TRUE(host_.TakeEvent("if_dead_npc", "goblin1"));
  EXPECT_TRUE(host_.TakeEvent("if_dead_npc", "goblin1"));
  EXPECT_FALSE(host_.TakeEvent("if_dead_npc", "goblin1"));

  host_.GetGlobalVariables().Set("g.flag", 3);
  EXPECT_EQ(session.globals.Get("g.flag"), 3);
  // A new game starts with none, and the host follows the new session.
  ASSERT_TRUE(StartNewGame());
  EXPECT_TRUE(host_.GetGlobalVariables().Empty());
  // Compares addresses, because equal contents would not show that the host reads the variables of
  // the current session rather than a set of its own.
  EXPECT_EQ(&host_.GetGlobalVariables(), &GetGameSession().globals);
  EXPECT_NE(host_.FindObjectByUniqueId("villager1"), nullptr);
}

}  // namespace
