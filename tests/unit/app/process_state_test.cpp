// The process reset: every registered subsystem goes back to its state at process start, in an
// order that releases what was made on a device before the device and the backend last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/device.h"
#include "app/game.h"
#include "app/state_dump.h"
#include "collision/collision_shape_table.h"
#include "collision/round_shadow.h"
#include "core/process_state.h"
#include "data/ai_table.h"
#include "data/atomic_write.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/process_exit.h"
#include "data/rand.h"
#include "data/script_line.h"
#include "data/start_data.h"
#include "game/game_context.h"
#include "game/game_session.h"
#include "game/save_folder.h"
#include "model/model_db.h"
#include "game/motion_context.h"
#include "model/model_draw.h"
#include "model/model_viewer.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/shader.h"
#include "render/sprite.h"
#include "script/script_mgr.h"
#include "script/variable.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "test_support.h"
#include "world/change_scene.h"
#include "world/posture.h"
#include "world/scene.h"

namespace {

// A device whose end the test can see.
class WatchedDevice : public platform::NullGraphicsDevice {
 public:
  // The flag belongs to the caller and is held by reference, so it must outlive the device.
  // Construction clears it and destruction sets it, which makes it true exactly while no watched
  // device is alive, given one device at a time.
  WatchedDevice(bool& gone) : NullGraphicsDevice(64, 64), gone_(gone) { gone_ = false; }
  ~WatchedDevice() override { gone_ = true; }

 private:
  bool& gone_;
};

class WatchingBackend : public platform::NullBackend {
 public:
  // The requested size is ignored: a watched device is 64 by 64 whatever is asked.
  std::unique_ptr<IGraphicsDevice> CreateDevice(int, int, std::string&) override {
    return std::make_unique<WatchedDevice>(deviceGone);
  }
  // True before any device is made, so a true value alone does not prove a destruction. The device
  // case therefore asserts that it is false after CreateDevice.
  bool deviceGone = true;
};

// At namespace scope so that the window's update and the check, both lambdas without captures, can
// reach the same counter.
int g_mainMenuWindowUpdates = 0;

// Compares the 16 elements exactly, without a tolerance, with a default-made matrix, so it relies
// on that being the identity.
bool Identity(const Matrix& m) {
  const Matrix identity;
  return std::equal(&m.m[0][0], &m.m[0][0] + 16, &identity.m[0][0]);
}

// The members are what the cases hand to process-wide state by pointer or reference, such as the
// device, the glyphs and the viewer. TearDown runs before the members are destroyed, so the reset
// lets go of them while they still exist.
class ProcessStateTest : public testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }

  // One subsystem's check: set moves it away from its start state, and bare tells, after a reset,
  // whether it is back. Where the state cannot be read directly, bare tries its effect, and may
  // then change other state, which it puts back.
  struct Case {
    const char* name;  // as registered
    std::function<void()> set;
    std::function<bool()> bare;
  };

  // The order of the cases counts, because all the set functions run one after the other and a
  // later one can use what an earlier one loaded.
  std::vector<Case> Cases() {
    const std::string demo = MAHOROBA_SOURCE_DIR "/demo/";
    return {
        {"game session",
         [] {
           GetMessageWindow().AddLine("line");
           SetMainMenuStep(MainMenuSave);
           GetGameSession().money.SetMax(50);
           GetGameSession().items.AddItem("potion", 2);
         },
         [] {
           // The amounts compared here are those of a fresh session. Since set lowers the maximum
           // to 50, finding 9999 again shows that the money was reset too.
           const GameSession& s = GetGameSession();
           return GetMessageWindow().IsEmpty() && GetMainMenuStep() == MainMenuTop && s.money.GetMax() == 9999 &&
                  s.money.GetAmount() == 999 && s.items.Size() == 0 && s.world->GetPlayer() == nullptr &&
                  s.world->Objects().empty();
         }},
        {"main menu windows",
         [] { SetMainMenuWindow(MainMenuStatus, {nullptr, [] { ++g_mainMenuWindowUpdates; }, nullptr}); },
         [] {
           // An unregistered sub-state falls back to the top menu instead of running a window.
           g_mainMenuWindowUpdates = 0;
           SetMainMenuStep(MainMenuStatus);
           UpdateMainMenu();
           const bool bare = g_mainMenuWindowUpdates == 0 && GetMainMenuStep() == MainMenuTop;
           // Puts the step back even when the check has failed, so that the cases after this one
           // do not find the menu in a sub-state.
           SetMainMenuStep(MainMenuTop);
           return bare;
         }},
        {"game context", [] { GetGameContext().mode = ModePlay; GetGameContext().frame = 9; },
         [] { return GetGameContext().mode == ModeTitle && GetGameContext().frame == 0; }},
        {"game shell",
         [this] {
           SetModelViewer(&viewer_);
           SetRandomSeedOverride(true, 5);
         },
         [] {
           // The mode's update runs again (the viewer's would not), and start-up seeds from the
           // clock again: a device failure ends Game::Init right after the seeding.
           GetGameContext().mode = ModeWaitFrames;
           // With one frame left to wait, a single Update has to end the wait and switch to
           // ModePlay, which shows that the mode's own update ran.
           GetGameContext().waitFrames = 1;
           Game::Update();
           const bool modeRan = GetGameContext().mode == ModePlay;
           platform::NullBackend failing;
           failing.failDevice = true;
           platform::Install(failing);
           SeedRand(5);
           // The values in braces are evaluated from left to right, so these are the first and
           // second draws after seed 5, in that order.
           const int fixed[2] = {Rand(), Rand()};
           Game::Init();
           const int drawn[2] = {Rand(), Rand()};
           // The failing backend is a local object, so the null services must be installed again
           // before it goes out of scope.
           platform::InstallNull();
           // If the override with seed 5 were still in force, Init would seed with 5 again and
           // both draws would repeat. One differing draw is enough to show that it did not.
           return modeRan && (drawn[0] != fixed[0] || drawn[1] != fixed[1]);
         }},
        {"state dump viewer", [this] { SetStateModelViewer(&viewer_); },
         [] { return BuildStateJson().find("\"skinned\"") == std::string::npos; }},
        {"posture last turn", [] { CPosture p; p.Yaw(30.0f); }, [] { return Identity(CPosture::LastTurn()); }},
        {"scene settings",
         [] {
           GetSceneSettings().bgmId = "field";
           GetSceneSettings().diffusedLightEnabled = false;
         },
         [] { return GetSceneSettings().bgmId.empty() && GetSceneSettings().diffusedLightEnabled; }},
        {"current scene path", [] { SetCurrentScenePath("/data/scene\\field.txt"); },
         [] { return GetCurrentScenePath().empty(); }},
        {"temporary variables", [] { GetTemporaryVariables().Set("tmp.x", 1); },
         [] { return GetTemporaryVariables().Empty(); }},
        {"script trace", [] { SetScriptTrace(true); }, [] { return !IsScriptTraceOn(); }},
        {"scene change request", [] { GetChangeScene().Request("field.txt", {1, 2, 3}, 90); },
         [] { return !GetChangeScene().requested && GetChangeScene().sceneName.empty(); }},
        {"game fonts", [this] {
           platform::Get().fonts = &glyphs_;
           PrepareTextState(&device_, 640, 480);
           ASSERT_TRUE(GetLargeFont().Create(24, 500, "face"));
         },
         [] { return !GetLargeFont().IsCreated(); }},
        {"text state", [this] { PrepareTextState(&device_, 10, 20); },
         [] { return GetTextDrawState().device == nullptr && GetTextDrawState().screenHeight == 0; }},
        {"image table",
         [this] {
           temp_.Write("basic_data/image_db.txt", "begin\nid=back\npath=image\\back.png\nend\n");
           temp_.Write("image/back.png", "decoded by the null backend");
           Image pixel;
           pixel.width = pixel.height = 1;
           pixel.rgba = {1, 2, 3, 4};
           // The table writes the path with a backslash, but the picture is registered with the
           // null backend under the path with forward slashes. The text written to back.png is no
           // real image.
           Null().images[temp_.root() + "image/back.png"] = pixel;
           SetDataRoot(temp_.root());
           ASSERT_TRUE(GetImageDBMgr().Load(&device_));
           ASSERT_FALSE(GetImageDBMgr().Records().empty());
         },
         [] { return GetImageDBMgr().Records().empty(); }},
        {"sprite", [this] { ASSERT_TRUE(GetSprite().Create(&device_)); }, [] { return !GetSprite().IsCreated(); }},
        {"shader", [this, demo] { SetDataRoot(demo); ASSERT_TRUE(InitShader(device_, "Lambert.fx")); },
         [] { return !ShaderMgr::Get().IsReady(); }},
        {"round shadow", [this] { ASSERT_TRUE(GetRoundShadow().Create(&device_)); },
         [] { return GetRoundShadow().Shape().Vertices()[3].x == 0.0f; }},
        {"model table", [this, demo] { SetDataRoot(demo); ASSERT_TRUE(ModelDBCntr::Get().Load(&textures_));
           ASSERT_NE(ModelDBCntr::Get().Find("hero"), nullptr); },
         [] { return ModelDBCntr::Get().Find("hero") == nullptr; }},
        {"device",
         [this] {
           // The device has to come from the watching backend, since only its devices report their
           // end through deviceGone.
           platform::Install(watching_);
           ASSERT_TRUE(CreateDevice(64, 64));
           ASSERT_FALSE(watching_.deviceGone);
         },
         [this] { return watching_.deviceGone; }},
        {"sound table", [demo] { SetDataRoot(demo); ASSERT_TRUE(GetSoundDBMgr().Load()); },
         [] { return GetSoundDBMgr().Records().empty(); }},
        {"music table", [demo] { SetDataRoot(demo); ASSERT_TRUE(GetBGMDBMgr().Load()); },
         [] { return GetBGMDBMgr().Records().empty(); }},
        {"music player",
         [demo] {
           SetDataRoot(demo);
           // The track comes from the music table, which the case before this one has loaded; this
           // case does not load it itself.
           ASSERT_TRUE(GetMusicPlayer().SetTrack(GetBGMDBMgr().Track("title")));
           GetMusicPlayer().Play();
           // Storing the track after starting it moves the current track, the stored track and the
           // playing state away from their start, so that the check covers each of them.
           GetMusicPlayer().StoreTrack();
         },
         [] {
           const CDirectShow& player = GetMusicPlayer();
           return player.CurrentTrack().empty() && player.StoredTrack().empty() && !player.IsPlaying() &&
                  !player.IsLooping();
         }},
        {"configuration", [] { GetConfig().fps = 99; }, [] { return GetConfig().fps == CConfigDB().fps; }},
        {"start data", [] { GetPlayerInitItem().entries.push_back({"potion", 2}); },
         [] { return GetPlayerInitItem().entries.empty(); }},
        {"collision shapes", [demo] { SetDataRoot(demo); ASSERT_TRUE(CollisionShapeDBMgr::Get().Load()); },
         [] { return CollisionShapeDBMgr::Get().Records().empty(); }},
        {"item table", [demo] { SetDataRoot(demo); ASSERT_TRUE(GetItemDBMgr().Load()); },
         [] { return GetItemDBMgr().Records().empty(); }},
        {"character table", [demo] { SetDataRoot(demo); ASSERT_TRUE(GetPersonalDBMgr().Load()); },
         [] { return GetPersonalDBMgr().Records().empty(); }},
        {"AI table", [demo] { SetDataRoot(demo); ASSERT_TRUE(GetAIDBMgr().Load()); ASSERT_FALSE(GetAIDBMgr().Records().empty()); },
         [] { return GetAIDBMgr().Records().empty() && GetAIDBMgr().FindAI("goblin_chase") == nullptr; }},
        {"random generator", [] { SeedRand(77); },
         [] {
           // Shows that a reset leaves the generator as seed 1 does. It needs a reset of its own,
           // because checks before this one have already drawn numbers, as the game shell's does.
           SeedRand(1);
           const int first = Rand();
           ResetProcessState();
           return Rand() == first;
         }},
        {"event log",
         [this] {
           ASSERT_TRUE(EventLog::Get().Open((temp_.path() / "events.log").string()));
           EventLog::Get().SetFrame(12);
         },
         [] { return !EventLog::Get().IsOpen() && EventLog::Get().Frame() == 0; }},
        {"current script line",
         [] {
           // Static because the script line keeps a pointer to the name, which has to stay valid
           // after this function returns.
           static const std::string file = "village.txt";
           SetCurrentScriptLine({&file, 12});
         },
         [] { return GetCurrentScriptLine().file == nullptr && CurrentScriptLineSuffix().empty(); }},
        {"data root", [] { SetDataRoot("/somewhere/else"); }, [] { return GetDataRoot().empty(); }},
        {"atomic write faults",
         [] {
           // Static because its address stays registered after this function returns, until the
           // reset takes it out.
           static AtomicWriteFaults faults;
           faults.failRename = true;
           SetAtomicWriteFaults(&faults);
         },
         [this] { return WriteFileAtomically(temp_.root(), "written", "x") == WriteResult::Ok; }},
        {"save folder",
         [demo] {
           SetDataRoot(demo);
           // Called for its side effect: the folder is decided now, for the demo root, so that a
           // decision surviving the reset would differ from the one expected below.
           GetSaveFolder();
         },
         [this] {
           // Decided afresh, for the data root in force then.
           SetDataRoot(temp_.root());
           const bool bare = GetSaveFolder() == temp_.root() + "save/";
           // Leaves the data root empty again, as the reset had left it, for the cases that
           // follow.
           SetDataRoot("");
           return bare;
         }},
        // AResetExitHookNoLongerRuns checks it in a child process: the hook would end this one.
        {"exit hook", [] {}, [] { return true; }},
        {"platform services",
         [this] {
           platform::Install(watching_);
           platform::Get().fonts = &glyphs_;
           // Hiding the cursor moves its count away from 0, which the check expects to find again
           // after the reset.
           platform::Get().cursor.ShowCursor(false);
         },
         [this] {
           const platform::Services& services = platform::Get();
           return services.backend != &watching_ && services.fonts == nullptr && services.cursor.Count() == 0;
         }},
    };
  }

  // The cast is unchecked and holds only while the installed backend is a NullBackend or derived
  // from it, as the watching backend is.
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }

  // The order of these members matters: the viewer is built on motions_ and the texture loader on
  // device_, so both must be declared before their users. Destruction then runs the other way
  // round.
  platform::NullGraphicsDevice device_{640, 480};
  platform::NullFontSystem glyphs_;
  WatchingBackend watching_;
  CGameMotionContext motions_;
  CModelViewer viewer_{motions_};
  CDeviceTextureLoader textures_{device_};
  testing_support::TempDir temp_;
};

// Every set function runs before one common reset, and every check runs after it, so a reset that
// disturbs a subsystem already reset can show up as well.
TEST_F(ProcessStateTest, EveryRegisteredSubsystemIsBackToItsStart) {
  const std::vector<Case> cases = Cases();
  std::vector<std::string> covered;
  for (const Case& c : cases) covered.emplace_back(c.name);
  std::vector<std::string> registered = ProcessStateResetNames();
  std::sort(covered.begin(), covered.end());
  std::sort(registered.begin(), registered.end());
  // Both lists are sorted, so only the names count and not their order. Adding a reset to the
  // program without adding a case here makes this fail.
  EXPECT_EQ(covered, registered) << "a registered reset without its case here, or a case without its reset";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed assertion inside a set function leaves only that function; the loop goes on, and
    // the trace names the case it belongs to.
    c.set();
  }
  ResetProcessState();
  for (const Case& c : cases) EXPECT_TRUE(c.bare()) << c.name;
}

TEST_F(ProcessStateTest, WhatWasMadeOnTheDeviceGoesFirstAndTheBackendLast) {
  const std::vector<std::string> names = ProcessStateResetNames();
  // Gives the position of a name in the reset order. A name that is not registered gets the size
  // of the list, which is past every real position.
  auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  // An entry here that is no longer registered fails too: its position is the list's size, which
  // is not below that of the device.
  for (const char* made : {"game fonts", "text state", "image table", "sprite", "shader", "round shadow", "model table"}) {
    EXPECT_LT(at(made), at("device")) << made;
  }
  for (const char* sound : {"sound table", "music player"}) EXPECT_LT(at(sound), at("platform services")) << sound;
  EXPECT_EQ(names.back(), "platform services");
}

// The statement runs in a child process, so neither the hook nor the exit touches this one. The
// hook would end the child with code 9; code 3 shows that the reset removed it and that
// ExitProcess ended the child with its own code.
TEST_F(ProcessStateTest, AResetExitHookNoLongerRuns) {
  EXPECT_EXIT(
      {
        SetExitHook([](int) { std::_Exit(9); });
        ResetProcessState();
        ExitProcess(3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
