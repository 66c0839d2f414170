// Saving and loading on a copy of the demo game: a play-through saved and loaded back, a save
// that fails at every step, a load that fails, the slot lists and the three slot screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/path.h"
#include "core/process_state.h"
#include "data/atomic_write.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/sjis.h"
#include "game/demo_game_support.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/play_timer.h"
#include "game/save_folder.h"
#include "game/save_load.h"
#include "game/save_screens.h"
#include "game/scene_builder.h"
#include "game/screens.h"
#include "game/script_host.h"
#include "game/select.h"
#include "platform/null/null_backend.h"
#include "script/script_mgr.h"
#include "sound/music.h"
#include "test_support.h"
#include "world/change_scene.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "world/world_list.h"

namespace {

namespace fs = std::filesystem;

// Runs saving and loading end to end on a temporary copy of the demo game, with the null backend
// standing in for clock, input and message boxes. The fixture starts a new game; Play then changes
// what a save keeps, and PlayState snapshots taken before and after a save, load or failure are
// compared. The screen tests place the pointer and mouse buttons by hand and then run one update
// of the mode under test. Session, context, log and data root are shared by the process, so each
// test begins and ends with a reset. Game texts are Shift-JIS, while the literals here are UTF-8
// and are converted before use.
std::string S(const char* utf8) { return Utf8ToSjis(utf8); }

// What a save keeps of a play-through, as the game shows it.
struct PlayState {
  std::string scene;
  Vector3 position;
  std::int32_t heading = 0;
  std::string name;
  std::int32_t maxHp = 0, hp = 0, attack = 0, defence = 0, level = 0, expToNext = 0, money = 0;
  std::vector<std::pair<std::string, std::int32_t>> items;
  std::vector<std::string> equipment;
  std::map<std::string, std::int32_t> globals;
  std::int32_t playSeconds = 0;

  // Reads the live session, so a world with a player must exist. Scene and heading go through
  // SavedSceneName and SavedHeading, which puts them in the form a save stores: a raw float
  // heading could differ by noise after a load, the rounded one does not.
  static PlayState Take() {
    const GameSession& session = GetGameSession();
    const Player& player = *session.world->GetPlayer();
    PlayState s;
    s.scene = SavedSceneName(GetCurrentScenePath(), GetDataRoot());
    s.position = player.GetPosition();
    s.heading = SavedHeading(player.GetAngleY());
    const CStatusMgr& status = player.GetStatus();
    s.name = status.name;
    s.maxHp = status.maxHp;
    s.hp = status.hp;
    s.attack = status.attack;
    s.defence = status.defence;
    s.level = status.level;
    s.expToNext = status.expToNext;
    s.money = session.money.GetAmount();
    for (const CItem& item : session.items.Items()) s.items.emplace_back(item.name, item.count);
    // An empty slot is "" or "----"; it comes back from a save as "----".
    for (int slot = 0; slot < player.GetEquip()->Count(); ++slot) {
      const std::string item = player.GetEquip()->GetItemName(slot);
      s.equipment.push_back(item.empty() ? "----" : item);
    }
    s.globals = session.globals.Values();
    s.playSeconds = GetPlaySeconds();
    return s;
  }
  // Floats are compared exactly, since the save stores their four bytes unchanged. A field added
  // to PlayState must be added here too, or a difference in it goes unnoticed. The != that
  // ASSERT_NE needs is derived by the compiler from this operator.
  bool operator==(const PlayState& o) const {
    return scene == o.scene && position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
           heading == o.heading && name == o.name && maxHp == o.maxHp && hp == o.hp && attack == o.attack &&
           defence == o.defence && level == o.level && expToNext == o.expToNext && money == o.money &&
           items == o.items && equipment == o.equipment && globals == o.globals && playSeconds == o.playSeconds;
  }
};

// GoogleTest finds this by argument-dependent lookup and prints it when a comparison fails. Items
// and globals appear as counts and the equipment not at all, so two states that print alike can
// still differ.
void PrintTo(const PlayState& s, std::ostream* os) {
  *os << "{" << SjisToUtf8(s.scene) << " (" << s.position.x << "," << s.position.y << "," << s.position.z << ") "
      << s.heading << " " << SjisToUtf8(s.name) << " hp " << s.hp << "/" << s.maxHp << " ap " << s.attack << " dp "
      << s.defence << " lv " << s.level << " exp " << s.expToNext << " money " << s.money << " items "
      << s.items.size() << " globals " << s.globals.size() << " time " << s.playSeconds << "}";
}

class SaveLoadTest : public testing::Test {
 protected:
  // The order matters: the tables are read from the copied root, the log is open before the new
  // game starts, and StartPlay follows a game that was built.
  void SetUp() override {
    ResetProcessState();
    ASSERT_EQ(demo_game::CopyDemoRoot(root_.path()), Demo());
    // Tests count the files in this folder and expect "no data" for unused slots, so it must not
    // bring saves along.
    fs::remove_all(Demo() / "save");
    GetGameContext().dataRoot = GetDataRoot();
    demo_game::LoadNewGameTables();
    // A fatal assertion inside the helper returns from the helper alone, so the failure has to be
    // checked here to stop the set-up.
    if (HasFatalFailure()) return;
    // Far above the 321 and 5 that the tests set, so the maximum does not alter them.
    GetGameSession().money.SetMax(99999);
    ASSERT_TRUE(EventLog::Get().Open(LogPath()));
    ASSERT_TRUE(StartNewGame());
    StartPlay();
  }
  // Runs before root_ is destroyed, so the state is reset while the temporary folder still exists.
  void TearDown() override { ResetProcessState(); }

  fs::path Demo() const { return root_.path() / "demo"; }
  fs::path SaveFile(const std::string& name) const { return Demo() / "save" / name; }
  std::string LogPath() const { return (root_.path() / "events.log").string(); }
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
  Player& ThePlayer() { return *GetGameSession().world->GetPlayer(); }
  std::string Log() {
    // Closed first so that the written lines are in the file when it is read, then opened again so
    // that later events are still logged.
    EventLog::Get().Close();
    std::string text = testing_support::ReadFile(LogPath());
    EventLog::Get().Open(LogPath());
    return text;
  }
  // The added newlines make this match whole lines, the first one included: "10 save save1.txt ok"
  // does not pass for "0 save save1.txt ok".
  bool Logged(const std::string& line) { return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos; }

  // A play-through that differs from the new game in everything a save keeps.
  void Play() {
    GameSession& session = GetGameSession();
    Player& player = ThePlayer();
    // All three values are exact in binary.
    player.SetPosition(2.5f, 0.75f, -4.25f);
    player.SetAngleY(-30);
    CStatusMgr& status = player.GetStatus();
    status.name = S("勇者");
    status.maxHp = 48;
    status.hp = 41;
    status.attack = 9;
    status.defence = 6;
    status.level = 4;
    status.expToNext = 77;
    session.money.SetAmount(321);
    session.items.AddItem(S("やくそう"), 2);
    session.items.AddItem(S("鉄の剣"), 1);
    // Slots 0 and 4 are filled and the others left as they were, so a save carries both named and
    // empty slots.
    player.GetEquip()->SetItem(0, S("鉄の剣"));
    player.GetEquip()->SetItem(4, S("やくそう"));
    session.globals.Set("g.door", 1);
    session.globals.Set("g.talked", -7);
    // 3723 seconds is 01:02:03. The extra 999 ms must be truncated; rounding would give 3724.
    Null().Clock().Advance(3723 * 1000 + 999);
  }

  // Points at the middle of the cell and holds the left button. Nothing reacts until the caller
  // runs the screen's update. The list must already be filled, as at() throws for an index it does
  // not have.
  void ClickCell(SelectListId id, int index) {
    const CSelect& cell = GetSelectList(id).Cells().at(static_cast<std::size_t>(index));
    Null().Input().MovePointer({cell.x + cell.width / 2, cell.y + cell.height / 2});
    GetGameContext().keyHold[vk::LButton] = 1;
    GetGameContext().keyHold[vk::RButton] = 0;
  }
  // The left button is released because an earlier ClickCell leaves it held, and the update would
  // then see both. The pointer stays over the last cell.
  void RightClick() {
    GetGameContext().keyHold[vk::LButton] = 0;
    GetGameContext().keyHold[vk::RButton] = 1;
  }
  std::vector<std::string> Captions(SelectListId id) {
    std::vector<std::string> captions;
    for (const CSelect& cell : GetSelectList(id).Cells()) captions.push_back(SjisToUtf8(cell.caption));
    return captions;
  }

  testing_support::TempDir root_;
};

TEST_F(SaveLoadTest, ASavedPlayThroughLoadsBackAsItWasSaved) {
  Play();
  const PlayState saved = PlayState::Take();
  ASSERT_EQ(saved.playSeconds, 3723);
  ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
  EXPECT_TRUE(Logged("0 save save1.txt ok"));
  EXPECT_TRUE(fs::is_regular_file(SaveFile("save1.txt")));
  EXPECT_FALSE(fs::exists(SaveFile(TemporaryNameFor("save1.txt"))));
  EXPECT_EQ(GetSaveFolder(), Demo().string() + "/save/");

  // Another play-through, then the saved one again.
  ASSERT_TRUE(StartNewGame());
  StartPlay();
  const GameSession* before = &GetGameSession();
  // Without this the later equality could hold even if the load did nothing.
  ASSERT_NE(PlayState::Take(), saved);
  ASSERT_TRUE(LoadGame("save1.txt"));
  EXPECT_TRUE(Logged("0 load save1.txt ok"));
  EXPECT_NE(&GetGameSession(), before);  // a fresh session
  // The play time is part of this: the timer must go on from 3723 and not from zero.
  EXPECT_EQ(PlayState::Take(), saved);

  CWorld& world = *GetGameSession().world;
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_TRUE(GetGameContext().controlEnabled);
  EXPECT_TRUE(GetGameContext().sceneScriptsActive);
  ASSERT_NE(world.GetCommonScript(), nullptr);
  // The common script and the camera hold the player by pointer, so both must point to the player
  // of the new world.
  EXPECT_EQ(world.GetCommonScript()->GetOwner(), world.GetPlayer());
  EXPECT_EQ(world.GetCameraTarget(), world.GetPlayer());
  EXPECT_EQ(GetMusicPlayer().CurrentTrack(), "village.mid");
  // The equipment's bonuses count again: 鉄の剣 adds 8 to the base.
  EXPECT_EQ(ThePlayer().GetStatus().GetAttack(), 9 + 8);

  // Saved again as loaded, the file is the same to the byte.
  ASSERT_TRUE(CSavePlayer().Save("save2.txt"));
  // A second pass through the format loses nothing, not even a detail that PlayState leaves out.
  EXPECT_EQ(testing_support::ReadFile(SaveFile("save2.txt")), testing_support::ReadFile(SaveFile("save1.txt")));
}

TEST_F(SaveLoadTest, WholeDegreeHeadingsAndScenesInSubFoldersSurviveSaveAndLoad) {
  // A scene in a sub-folder whose name has ソ, whose second byte is a backslash.
  fs::create_directories(Demo() / "scene" / "inn");
  // The copy has the contents of village.txt, so the two scenes differ in their path alone.
  fs::copy_file(Demo() / "scene" / "village.txt", Demo() / "scene" / "inn" / "ソ.txt");
  const std::string scene = "inn\\" + S("ソ.txt");
  for (int degrees : {-360, -271, -181, -91, -45, -1, 0, 1, 44, 89, 90, 91, 179, 180, 269, 359, 360}) {
    SCOPED_TRACE(degrees);
    ChangeScene request;
    // Even degrees go to the sub-folder scene and odd ones to the top-level one, so both kinds of
    // path meet negative and positive headings.
    request.Request(degrees % 2 == 0 ? scene : std::string("village.txt"), {1.0f, 0.0f, 2.0f}, degrees);
    ASSERT_TRUE(ChangeSceneTo(request));
    const PlayState saved = PlayState::Take();
    // The heading may come back as another number for the same turn: -271 is saved as 89, and 89 +
    // 271 is 360. The second remainder keeps the result from being negative.
    ASSERT_EQ(((saved.heading - degrees) % 360 + 360) % 360, 0);
    ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
    ASSERT_TRUE(LoadGame("save1.txt"));
    EXPECT_EQ(PlayState::Take(), saved);
    // The save holds the name below the scene folder, and loading has to put the root and "scene\"
    // back in front.
    EXPECT_EQ(GetCurrentScenePath(), GetDataRoot() + "scene\\" + saved.scene);
    ASSERT_TRUE(CSavePlayer().Save("save2.txt"));
    EXPECT_EQ(testing_support::ReadFile(SaveFile("save2.txt")), testing_support::ReadFile(SaveFile("save1.txt")));
  }
}

// A save that fails after any number of bytes, at the sync, the close or the rename: the old
// file is left byte for byte, no temporary file stays, the box appears and the save says false.
TEST_F(SaveLoadTest, ASaveThatFailsAtAnyStepLeavesTheOldFileAsItWas) {
  // The old file is the untouched new game; Play comes afterwards, so old and new contents differ
  // and a partial overwrite would show.
  ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
  const std::string old = testing_support::ReadFile(SaveFile("save1.txt"));
  Play();
  ASSERT_TRUE(CSavePlayer().Save("save2.txt"));
  const std::string fresh = testing_support::ReadFile(SaveFile("save2.txt"));
  ASSERT_NE(fresh, old);

  std::vector<AtomicWriteFaults> faults;
  // Stops below fresh.size(), as a limit equal to the size would let the whole content through.
  for (std::size_t n = 0; n < fresh.size(); ++n) {
    AtomicWriteFaults f;
    f.failAfterBytes = n;
    faults.push_back(f);
  }
  // emplace_back returns the new element, so each of these three entries sets a single fault on
  // top of the defaults.
  faults.emplace_back().failSync = true;
  faults.emplace_back().failClose = true;
  faults.emplace_back().failRename = true;
  for (const AtomicWriteFaults& f : faults) {
    SCOPED_TRACE("bytes " + std::to_string(f.failAfterBytes) + (f.failSync ? " sync" : "") +
                 (f.failClose ? " close" : "") + (f.failRename ? " rename" : ""));
    // Cleared each round so that the count below is of this save's boxes alone.
    Null().MessageBox().boxes.clear();
    // Hands over a pointer into the vector, which is complete by now, so the element stays in
    // place until the pointer is withdrawn.
    SetAtomicWriteFaults(&f);
    EXPECT_FALSE(CSavePlayer().Save("save1.txt"));
    // Withdrawn at once, so that no later write fails by it.
    SetAtomicWriteFaults(nullptr);
    EXPECT_EQ(testing_support::ReadFile(SaveFile("save1.txt")), old);
    // The two are save1.txt and save2.txt; a temporary file left behind would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(Demo() / "save"), fs::directory_iterator()), 2);
    ASSERT_EQ(Null().MessageBox().boxes.size(), 1u);
    EXPECT_EQ(Null().MessageBox().boxes[0].caption, "CSavePlayer::Save");
    EXPECT_EQ(Null().MessageBox().boxes[0].style, platform::BoxStyle::Error);
  }
  EXPECT_TRUE(Logged("0 save save1.txt failed"));
  // Nothing is left over to spoil the next save.
  ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
  // The game has not changed since save2.txt was written, so the same bytes are due.
  EXPECT_EQ(testing_support::ReadFile(SaveFile("save1.txt")), fresh);
}

TEST_F(SaveLoadTest, ASaveWhoseFileCannotBeMadeShowsTheOpenErrorBox) {
  testing_support::TempDir other;
  // A plain file already has the folder's name, so the folder cannot be made, even when the test
  // runs as root.
  other.Write("save", "a file where the folder should be");
  SetDataRoot(other.root());
  ChooseSaveFolder();
  EXPECT_FALSE(CSavePlayer().Save("save1.txt"));
  ASSERT_EQ(Null().MessageBox().boxes.size(), 1u);
  EXPECT_EQ(Null().MessageBox().boxes[0].caption, "CSavePlayer::Save");
  // Only the start of the text is compared.
  EXPECT_EQ(Null().MessageBox().boxes[0].text.rfind("ファイルのオープンに失敗", 0), 0u);
  EXPECT_EQ(testing_support::ReadFile(other.path() / "save"), "a file where the folder should be");
  EXPECT_TRUE(Logged("0 save save1.txt failed"));

  // Without a player there is nothing to save.
  SetDataRoot(Demo().string() + "/");
  ChooseSaveFolder();
  // Takes the player out of the world while the session and its world stay.
  GetGameSession().world->ClearObjects();
  EXPECT_FALSE(CSavePlayer().Save("save1.txt"));
  // The boxes were not cleared, so two means that this save showed one more.
  EXPECT_EQ(Null().MessageBox().boxes.size(), 2u);
  EXPECT_FALSE(fs::exists(SaveFile("save1.txt")));
}

TEST_F(SaveLoadTest, AnOccupiedNameThatDiffersInCaseIsTheFileReplaced) {
  fs::create_directories(Demo() / "save");
  { std::ofstream(SaveFile("SAVE5.TXT"), std::ios::binary) << "old"; }
  ASSERT_TRUE(CSavePlayer().Save("save5.txt"));
  // The save wrote through the existing SAVE5.TXT; a second file would leave two candidates for
  // one slot on a case-sensitive file system.
  EXPECT_FALSE(fs::exists(SaveFile("save5.txt")));
  EXPECT_NE(testing_support::ReadFile(SaveFile("SAVE5.TXT")), "old");
  const PlayState saved = PlayState::Take();
  ASSERT_TRUE(LoadGame("save5.txt"));
  EXPECT_EQ(PlayState::Take(), saved);
}

// A load whose world cannot be built (its scene or the common script is missing) shows the
// builder's box and leaves the game it was started from exactly as it was; a slot without a file
// does nothing at all.
TEST_F(SaveLoadTest, ALoadThatFailsChangesNothing) {
  Play();
  ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
  // The same save, in a scene that does not exist.
  {
    CSavedGame save;
    // Goes through the format's own reader and writer with just the scene name changed, so the
    // file reads well and the load fails at the scene.
    ReadSave(testing_support::ReadFile(SaveFile("save1.txt")), save.record);
    save.record.sceneFileName = "nowhere.txt";
    std::ofstream(SaveFile("save2.txt"), std::ios::binary)
        << WriteSave(save.record, save.items, save.equip.get(), save.globals);
  }
  // The variable and the rope are not in either save, so a load that replaced even part of the
  // session would lose them.
  GetGameSession().globals.Set("g.after", 3);
  GetGameSession().items.AddItem("rope", 1);
  const PlayState before = PlayState::Take();
  // The address is kept as well as the values: a session rebuilt with equal contents would still
  // count as a change.
  const GameSession* session = &GetGameSession();
  const std::size_t objects = session->world->Objects().size();
  const std::string scenePath = GetCurrentScenePath();
  const std::string bgm = GetSceneSettings().bgmId;

  struct Case {
    const char* slot;
    const char* result;
    bool box;
  };
  // The order matters. save2.txt runs while the common script exists, so it fails by its scene;
  // save1.txt has a good scene and fails by the script, which is removed in its round. save7.txt
  // has no file, so it is reported as missing and shows no box.
  for (const Case& c : {Case{"save2.txt", "failed", true}, Case{"save1.txt", "failed", true},
                        Case{"save7.txt", "missing", false}}) {
    SCOPED_TRACE(c.slot);
    if (std::string(c.slot) == "save1.txt") fs::remove(Demo() / "script" / "common_script.txt");
    Null().MessageBox().boxes.clear();
    // A successful load ends in ModePlay, so staying in the load menu shows that the mode was left
    // alone.
    GetGameContext().mode = ModeLoadMenu;
    EXPECT_FALSE(LoadGame(c.slot));
    EXPECT_TRUE(Logged(std::string("0 load ") + c.slot + " " + c.result));
    EXPECT_EQ(Null().MessageBox().boxes.empty(), !c.box);
    EXPECT_EQ(&GetGameSession(), session);
    EXPECT_EQ(PlayState::Take(), before);
    EXPECT_EQ(GetGameSession().world->Objects().size(), objects);
    EXPECT_EQ(GetCurrentScenePath(), scenePath);
    EXPECT_EQ(GetSceneSettings().bgmId, bgm);
    EXPECT_EQ(GetGameContext().mode, ModeLoadMenu);
  }
}

TEST_F(SaveLoadTest, TheSlotListShowsEverySlotThatOpensAndNoDataForTheRest) {
  Play();
  ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
  { std::ofstream(SaveFile("save2.txt"), std::ios::binary); }           // empty: zeros
  { std::ofstream(SaveFile("SAVE4.TXT"), std::ios::binary) << "\x03"; }  // any bytes at all
  fs::create_directories(SaveFile("save3.txt"));                          // a folder opens no file
  CSelectMgr& list = FillSlotList(SelectListId::LoadList);
  EXPECT_EQ(Captions(SelectListId::LoadList),
            (std::vector<std::string>{"1:勇者 Lv4\n 01:02:03", "2: Lv0\n 00:00:00", "3:no data", "4: Lv0\n 00:00:00",
                                      "5:no data", "6:no data", "7:no data", "8:no data"}));
  // Empty slots carry their file name too, and slot 4 has the plain name although its file is
  // SAVE4.TXT.
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(list.Cells()[static_cast<std::size_t>(slot)].id, SaveFileName(slot + 1));
  const GameContext& ctx = GetGameContext();
  EXPECT_EQ(list.Cells()[0].width, 180);
  EXPECT_EQ(list.Cells()[0].height, 32);
  // Centred on the screen: 90 is half the width of 180, and 128 is half the height of eight cells
  // of 32.
  EXPECT_EQ(list.Cells()[0].x, ctx.screenWidth / 2 - 90);
  EXPECT_EQ(list.Cells()[0].y, ctx.screenHeight / 2 - 128);
}

TEST_F(SaveLoadTest, TheLoadScreenFromTheTitleLoadsTheChosenSlot) {
  Play();
  const PlayState saved = PlayState::Take();
  ASSERT_TRUE(CSavePlayer().Save("save1.txt"));
  EnterTitle();
  // The cells must exist before ClickCell can look up their position.
  SetUpTitleMenu();
  ClickCell(SelectListId::TitleMenu, 1);  // 続きから
  EXPECT_TRUE(UpdateTitleMenu());
  EXPECT_EQ(GetGameContext().mode, ModeLoadMenu);
  EXPECT_EQ(GetGameContext().cursorKind, 2);
  EXPECT_EQ(GetMusicPlayer().CurrentTrack(), "load.mid");
  EXPECT_EQ(Captions(SelectListId::LoadList)[0], "1:勇者 Lv4\n 01:02:03");
  EXPECT_EQ(std::string(GetModeEntry(ModeLoadMenu).name), "load_menu");

  // A slot without a save: nothing happens.
  ClickCell(SelectListId::LoadList, 1);
  EXPECT_TRUE(GetModeEntry(ModeLoadMenu).update());
  EXPECT_EQ(GetGameContext().mode, ModeLoadMenu);
  EXPECT_TRUE(Logged("0 load save2.txt missing"));
  // A cancel goes back to the title.
  RightClick();
  EXPECT_TRUE(GetModeEntry(ModeLoadMenu).update());
  EXPECT_EQ(GetGameContext().mode, ModeTitle);

  // The cancel left the load screen, so it is opened again, this time for the slot that has a
  // save.
  OpenLoadMenu();
  ClickCell(SelectListId::LoadList, 0);
  EXPECT_TRUE(GetModeEntry(ModeLoadMenu).update());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_EQ(PlayState::Take(), saved);
}

TEST_F(SaveLoadTest, TheMainMenusSaveWindowSavesAndShowsTheNewSummary) {
  Play();
  OpenMainMenu();
  ClickCell(SelectListId::MainMenu, 3);  // セーブ
  UpdateMainMenu();
  EXPECT_EQ(GetMainMenuStep(), MainMenuSave);
  EXPECT_EQ(Captions(SelectListId::SaveListMenu)[1], "2:no data");
  ClickCell(SelectListId::SaveListMenu, 1);
  UpdateMainMenu();
  EXPECT_TRUE(fs::is_regular_file(SaveFile("save2.txt")));
  // The save refreshes the caption in the open window, without the menu being opened again.
  EXPECT_EQ(Captions(SelectListId::SaveListMenu)[1], "2:勇者 Lv4\n 01:02:03");
  EXPECT_EQ(GetMainMenuStep(), MainMenuSave);  // the window stays
  // Saving over it again asks nothing and replaces it.
  GetGameSession().money.SetAmount(5);
  ClickCell(SelectListId::SaveListMenu, 1);
  UpdateMainMenu();
  CLoadPlayerInfo record;
  // The record has no inventory, equipment or variables attached, so just the header is read, and
  // the money is in it.
  ASSERT_TRUE(CLoadPlayer().Load("save2.txt", record));
  EXPECT_EQ(record.money, 5);
  RightClick();
  UpdateMainMenu();
  // The cancel closes the save window alone; the main menu itself stays open.
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  EXPECT_EQ(GetGameContext().mode, ModeMainMenu);
}

TEST_F(SaveLoadTest, TheSavePointOfAScriptSavesUntilItIsCancelled) {
  Play();
  CGameScriptHost host;
  host.SavePoint();
  // The script call switches the mode and fills the list, and the saving itself happens in that
  // mode's update.
  EXPECT_EQ(GetGameContext().mode, ModeSavePoint);
  EXPECT_EQ(GetGameContext().cursorKind, 2);
  EXPECT_EQ(Captions(SelectListId::SaveListPoint)[7], "8:no data");
  ClickCell(SelectListId::SaveListPoint, 7);
  EXPECT_TRUE(GetModeEntry(ModeSavePoint).update());
  EXPECT_TRUE(fs::is_regular_file(SaveFile("save8.txt")));
  EXPECT_EQ(Captions(SelectListId::SaveListPoint)[7], "8:勇者 Lv4\n 01:02:03");
  // Saving does not end the save point; the cancel below does, and it returns to play.
  EXPECT_EQ(GetGameContext().mode, ModeSavePoint);
  RightClick();
  EXPECT_TRUE(GetModeEntry(ModeSavePoint).update());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
}

}  // namespace
