// The title menu, ending, game-over, main-menu and choice screens on the null backend, driven
// through their updates with the mouse as PollKeys leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/process_state.h"
#include "game/game_context.h"
#include "core/json_writer.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/sjis.h"
#include "game/game_session.h"
#include "game/screens.h"
#include "game/select.h"
#include "platform/null/null_backend.h"
#include "game/input_box.h"
#include "sound/sound_table.h"
#include "test_support.h"

namespace {

// Each test clears the process state and points the game at a temporary data root that holds two
// sounds and no scene. It then sets the pointer and the button hold counts by hand and calls one
// screen's update, with no frame loop or key polling in between. The outcome is read from the
// context's mode, the select lists, the null backend's message boxes and the event log, where
// played sounds appear by id. A list has to be set up before it is clicked, because the click
// position is worked out from its cells.
class ScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    root_.Write("basic_data/sound_db.txt",
                "begin\nid=decision\npath=decision.wav\nend\nbegin\nid=cancel\npath=cancel.wav\nend\n");
    // The content is not audio; the tests look only for the sound ids in the log.
    root_.Write("sound/decision.wav", "-");
    root_.Write("sound/cancel.wav", "-");
    SetDataRoot(root_.root());
    ASSERT_TRUE(GetSoundDBMgr().Load());
    ASSERT_TRUE(EventLog::Get().Open(LogPath()));
  }
  void TearDown() override { ResetProcessState(); }

  std::string LogPath() const { return (root_.path() / "events.log").string(); }
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
  GameContext& ctx() { return GetGameContext(); }
  // Stands in for key polling by writing the hold counts directly: 1 is a fresh press, 2 a button
  // still held, -1 a release and 0 a button at rest. The values stay until the next call, so a
  // second update sees the same press again.
  void Buttons(int left, int right) {
    ctx().keyHold[vk::LButton] = left;
    ctx().keyHold[vk::RButton] = right;
  }
  // Points at the middle of a list's cell and clicks it (left, fresh).
  void ClickCell(const CSelectMgr& list, int index) {
    // at() throws on an index outside the list, so a menu that lost an entry fails the test
    // instead of reading past its cells.
    const CSelect& cell = list.Cells().at(static_cast<std::size_t>(index));
    Null().Input().MovePointer({cell.x + cell.width / 2, cell.y + cell.height / 2});
    Buttons(1, 0);
  }
  std::string Log() {
    // Closing first puts the written lines into the file before it is read; opening it again lets
    // logging go on afterwards.
    EventLog::Get().Close();
    std::string text = testing_support::ReadFile(LogPath());
    EventLog::Get().Open(LogPath());
    return text;
  }

  testing_support::TempDir root_;
};

TEST_F(ScreensTest, TitleMenuHasItsThreeEntriesAtTheConfiguredHeight) {
  // The odd width pins the integer division: 640 and 641 both halve to 320, so x is 320 - 75 = 245
  // either way.
  for (int width : {640, 641}) {
    SCOPED_TRACE(width);
    ctx().screenWidth = width;
    GetConfig().titleMenuBackY = 300;
    SetUpTitleMenu();
    const CSelectMgr& list = GetSelectList(SelectListId::TitleMenu);
    ASSERT_EQ(list.Cells().size(), 3u);
    const std::vector<std::pair<const char*, const char*>> want = {
        {"始めから", "ID_Start"}, {"続きから", "ID_Continue"}, {"終了", "ID_End"}};
    for (std::size_t i = 0; i < want.size(); ++i) {
      // The source text is UTF-8 while the lists hold Shift-JIS, so the expected caption is
      // converted before comparing.
      EXPECT_EQ(list.Cells()[i].caption, Utf8ToSjis(want[i].first));
      EXPECT_EQ(list.Cells()[i].id, want[i].second);
    }
    EXPECT_EQ(list.Cells()[0].x, width / 2 - 75);
    EXPECT_EQ(list.Cells()[0].y, 300);
    // Entries are 24 pixels apart: 300 + 2 * 24 = 348.
    EXPECT_EQ(list.Cells()[2].y, 348);
  }
}

TEST_F(ScreensTest, TitleMenuEndsTheProgramOnlyForEnd) {
  SetUpTitleMenu();
  const CSelectMgr& list = GetSelectList(SelectListId::TitleMenu);
  ClickCell(list, 1);
  EXPECT_TRUE(UpdateTitleMenu());  // continue: the load screen
  EXPECT_EQ(ctx().mode, ModeLoadMenu);
  // The click above moved to the load screen, so the mode is put back before checking that cancel
  // leaves it alone.
  ctx().mode = ModeTitle;
  Buttons(0, 1);
  EXPECT_TRUE(UpdateTitleMenu());  // cancel: a sound and nothing else
  EXPECT_EQ(ctx().mode, ModeTitle);
  const std::string log = Log();
  EXPECT_NE(log.find("sound decision"), std::string::npos);
  EXPECT_NE(log.find("sound cancel"), std::string::npos);

  ClickCell(list, 2);
  // A false result is the request to end the program; the other two updates returned true.
  EXPECT_FALSE(UpdateTitleMenu());
}

TEST_F(ScreensTest, TitleMenuStartEndsTheGameWhenTheNewGameCannotBeBuilt) {
  // The fixture's data root has no scene: the new game fails after the scene loader's box.
  SetUpTitleMenu();
  ClickCell(GetSelectList(SelectListId::TitleMenu), 0);
  // The child process repeats the test from its start, so the fixture and the click above are set
  // up there as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(UpdateTitleMenu(), testing::ExitedWithCode(1), "");
}

TEST_F(ScreensTest, EndingAndGameOverReturnToTheTitleOnAFreshLeftClickOnly) {
  struct Screen {
    const char* name;
    int mode;
    void (*setUp)();
    bool (*update)();
  };
  const std::vector<Screen> screens = {{"ending", ModeEnding, SetUpEnding, UpdateEndingScreen},
                                       {"game over", ModeGameOver, SetUpGameOver, UpdateGameOverScreen}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    ctx().mode = s.mode;
    s.setUp();
    if (s.mode == ModeGameOver) {
      EXPECT_EQ(ctx().cameraMode, 1);
    }
    // In order: left still held from earlier, a fresh right press, the left release, and nothing
    // pressed. Only a left count of exactly 1 may leave the screen.
    for (auto [left, right] : {std::pair{2, 0}, {0, 1}, {-1, 0}, {0, 0}}) {
      Buttons(left, right);
      EXPECT_TRUE(s.update());
      EXPECT_EQ(ctx().mode, s.mode) << left << " " << right;
    }
    Null().Input().MovePointer({639, 479});  // anywhere
    Buttons(1, 0);
    EXPECT_TRUE(s.update());
    EXPECT_EQ(ctx().mode, ModeTitle);
    // The game-over set-up turned this to 1, so the way back to the title has to undo it.
    EXPECT_EQ(ctx().cameraMode, 0);
    EXPECT_EQ(ctx().cursorKind, 2);
  }
}

TEST_F(ScreensTest, MainMenuSetsUpItsListsAndStartsOnTheTopMenu) {
  // Starts from another step, so a set-up that left the step untouched would be noticed.
  SetMainMenuStep(MainMenuSave);
  SetUpMainMenu();
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  const CSelectMgr& list = GetSelectList(SelectListId::MainMenu);
  const std::vector<std::pair<const char*, const char*>> want = {{"アイテム", "ID_Item"},
                                                                 {"装備", "ID_Equip"},
                                                                 {"ステータス", "ID_Status"},
                                                                 {"セーブ", "ID_Save"},
                                                                 {"タイトルに戻る", "ID_Title"}};
  ASSERT_EQ(list.Cells().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(list.Cells()[i].caption, Utf8ToSjis(want[i].first));
    EXPECT_EQ(list.Cells()[i].id, want[i].second);
  }
  // The test sets no screen size, so the expected corner rests on 640 by 480 after the reset: 195
  // across and 180 down.
  EXPECT_EQ(list.Cells()[0].x, 320 - 125);
  EXPECT_EQ(list.Cells()[0].y, 240 - 60);
  const CSelectMgr& action = GetSelectList(SelectListId::ItemAction);
  ASSERT_EQ(action.Cells().size(), 2u);
  EXPECT_EQ(action.Cells()[0].caption, Utf8ToSjis("使う"));
  EXPECT_EQ(action.Cells()[1].caption, Utf8ToSjis("捨てる"));
  // The test gives the player no items, so these cells are not one per item held.
  EXPECT_EQ(GetSelectList(SelectListId::ItemList).Cells().size(), 16u);
}

TEST_F(ScreensTest, TopMenuRightClickReturnsToPlayWithControl) {
  ctx().mode = ModeMainMenu;
  SetUpMainMenu();
  // The corner lies outside the list, which starts at (195, 180), so the cancel does not depend on
  // a cell. It also makes the later jump of the pointer to x = 320 visible.
  Null().Input().MovePointer({5, 5});
  Buttons(0, 1);
  EXPECT_TRUE(UpdateMainMenu());
  EXPECT_EQ(ctx().mode, ModePlay);
  EXPECT_TRUE(ctx().controlEnabled);
  EXPECT_EQ(Null().Input().GetCursorPos().x, 320);  // centred by EnableControl
  EXPECT_NE(Log().find("sound cancel"), std::string::npos);
}

TEST_F(ScreensTest, ReturnToTitleAsksAndFollowsTheAnswer) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    ctx().mode = ModeMainMenu;
    SetUpMainMenu();
    // Boxes add up across the rounds; without this the second round would count two.
    Null().MessageBox().boxes.clear();
    // The answer has to be in place before the update, because the question is asked and answered
    // within that one call.
    Null().MessageBox().answerYes = yes;
    ClickCell(GetSelectList(SelectListId::MainMenu), 4);
    EXPECT_TRUE(UpdateMainMenu());
    ASSERT_EQ(Null().MessageBox().boxes.size(), 1u);
    EXPECT_EQ(Null().MessageBox().boxes[0].style, platform::BoxStyle::Question);
    EXPECT_EQ(Null().MessageBox().boxes[0].text, "本当にタイトルに戻っても良いですか？");
    EXPECT_EQ(Null().MessageBox().boxes[0].caption, "");
    EXPECT_EQ(ctx().mode, yes ? ModeTitle : ModeMainMenu);
    EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  }
}

TEST_F(ScreensTest, SubWindowsOpenOnlyOnceRegistered) {
  ctx().mode = ModeMainMenu;
  SetUpMainMenu();
  // No window is registered yet, so the click must not enter a step that has nothing to update it.
  // This part has to stay ahead of the registration below.
  ClickCell(GetSelectList(SelectListId::MainMenu), 0);  // アイテム
  UpdateMainMenu();
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  EXPECT_EQ(ctx().mode, ModeMainMenu);

  static int opened = 0;
  static int updates = 0;
  // The counters are static so that the lambdas can use them without a capture. They keep their
  // values if the test is repeated in one process, hence the reset here.
  opened = updates = 0;
  MainMenuWindow items;
  items.open = [] { ++opened; };
  items.update = [] {
    // The window ends its own turn by setting the step back to the top menu, here on its second
    // update.
    if (++updates == 2) SetMainMenuStep(MainMenuTop);
  };
  SetMainMenuWindow(MainMenuItems, items);
  ClickCell(GetSelectList(SelectListId::MainMenu), 0);
  UpdateMainMenu();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(GetMainMenuStep(), MainMenuItems);
  // On the top menu a fresh right click would switch to play, so an unchanged mode shows that the
  // click went to the window.
  Buttons(0, 1);  // the window's turn: the top menu does not see this click
  UpdateMainMenu();
  EXPECT_EQ(ctx().mode, ModeMainMenu);
  UpdateMainMenu();
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
}

TEST_F(ScreensTest, ChoiceClearsTheListAndReturnsToPlayOnADecision) {
  ctx().mode = ModeChoice;
  CSelectMgr& list = SetUpSelectList(SelectListId::ScriptChoice, 2);
  list.Add("yes", "L_YES");
  list.Add("no", "L_NO");
  Null().Input().MovePointer({0, 0});
  Buttons(0, 1);  // the script choice cannot be cancelled
  EXPECT_TRUE(UpdateChoice());
  EXPECT_EQ(ctx().mode, ModeChoice);
  // The refused cancel must be silent too, unlike the title menu's, which plays its sound.
  EXPECT_EQ(Log().find("sound"), std::string::npos);

  ClickCell(list, 1);
  EXPECT_TRUE(UpdateChoice());
  EXPECT_EQ(ctx().mode, ModePlay);
  EXPECT_TRUE(list.Cells().empty());
  EXPECT_EQ(list.GetSelectedId(), "L_NO");  // read by jump_select after the clear
}

TEST_F(ScreensTest, StateShowsTheActiveListMenuStepAndInputBox) {
  SetUpTitleMenu();
  ClickCell(GetSelectList(SelectListId::TitleMenu), 1);
  // Polls the list alone, so the hover and the selected id are recorded without the title update
  // acting on the click and moving to the load screen.
  GetSelectList(SelectListId::TitleMenu).Poll();
  CreateInputBox();
  SetInputValue(Utf8ToSjis("勇者"));
  JsonWriter json;
  // WriteScreensState adds members to an object that is already open, so the caller has to begin
  // and end it.
  json.BeginObject();
  WriteScreensState(json);
  json.EndObject();
  const std::string& text = json.Text();
  EXPECT_NE(text.find("\"name\": \"title\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"hovered\": 1"), std::string::npos) << text;
  EXPECT_NE(text.find("\"id\": \"ID_Continue\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"caption\": \"続きから\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"mainMenuStep\": 0"), std::string::npos) << text;
  EXPECT_NE(text.find("\"shown\": false"), std::string::npos) << text;
  // The value was stored as Shift-JIS and has to come out of the JSON as UTF-8.
  EXPECT_NE(text.find("\"value\": \"勇者\""), std::string::npos) << text;

  ctx().mode = ModePlay;
  JsonWriter play;
  play.BeginObject();
  WriteScreensState(play);
  play.EndObject();
  // The title list still has its cells, but no list belongs to play mode, so the state gives null.
  EXPECT_NE(play.Text().find("\"selectList\": null"), std::string::npos) << play.Text();
}

}  // namespace
