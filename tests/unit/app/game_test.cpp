/*
 * Drives the game's per-frame functions on null platform services, so that key samples, clock
 * readings, device calls and message boxes can be set and read back from the test. Most tests go
 * through the fixture's RunFrame, which runs Game::Update and then Game::Draw; the state they
 * check lives in the process-wide game context, configuration and platform services. Because that
 * state is shared, it is reset around each test, and the table-driven tests call SetUp again for
 * each case. The remaining tests call single operations directly: key polling, mode entry, the
 * debug overlay and device creation. The last one passes an observer to both frame functions to
 * pin down when its two callbacks run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/process_state.h"
#include "render/font.h"
#include "app/device.h"
#include "app/game.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "data/config.h"
#include "data/file_system.h"
#include "platform/null/null_backend.h"
#include "render/image_table.h"
#include "sound/sound_table.h"
#include "test_support.h"

namespace {

// Owns the device that the process-wide context and services merely point to, and the temporary
// data root that the image and sound tables are loaded from.
class GameFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before device_ is replaced, because a repeated SetUp still has objects made
    // on the old device, and they have to go while that device exists.
    ResetProcessState();
    device_ = std::make_unique<platform::NullGraphicsDevice>(640, 480);
    GetGameContext().device = device_.get();
    platform::Get().device = device_.get();
    LoadImages();
  }
  // Runs before the members are destroyed, so what was made on device_ is released while the
  // device is still alive.
  void TearDown() override { ResetProcessState(); }

  // The screens draw their images every frame: the title and the cursors.
  void LoadImages() {
    // Builds one table record and one placeholder file for each id. The file's content is not a
    // picture: the null backend hands out the 1x1 image stored in its map under the same full
    // path, so the key must match data root plus file name exactly.
    std::string table;
    Image pixel;
    pixel.width = pixel.height = 1;
    pixel.rgba = {255, 255, 255, 255};
    for (const char* id : {"title", "select_cursor", "search_cursor", "found_cursor", "transition", "back", "ending"}) {
      table += std::string("begin\nid=") + id + "\npath=" + id + ".png\nend\n";
      root_.Write(std::string(id) + ".png", "-");
      Null().images[root_.root() + id + ".png"] = pixel;
    }
    root_.Write("basic_data/image_db.txt", table);
    root_.Write("basic_data/sound_db.txt", "begin\nid=next_message\npath=next.wav\nend\n");
    root_.Write("sound/next.wav", "played by the null audio");
    SetDataRoot(root_.root());
    // A failed ASSERT returns only from this helper. When the framework itself calls SetUp, such a
    // fatal failure also keeps the test body from running.
    ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
    ASSERT_TRUE(GetSoundDBMgr().Load());
  }

  // The downcast is unchecked, so it relies on a NullBackend being installed. The backend is
  // looked up at each call rather than kept, since a reset can install another one.
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
  void SetKey(int key, bool down) { Null().Input().SetKeyDown(key, down); }
  // One whole frame without an observer. Draw runs even when Update reports the end, and Update's
  // answer is what comes back.
  bool RunFrame() {
    bool ok = Game::Update(nullptr, paced_);
    Game::Draw();
    return ok;
  }
  GameContext& ctx() { return GetGameContext(); }

  // Passed to Game::Update: true lets a frame sleep out its budget on the null clock, false leaves
  // the clock to the test alone.
  bool paced_ = true;

  std::unique_ptr<platform::NullGraphicsDevice> device_;
  testing_support::TempDir root_;
};

// The counter rises by one per polled frame while the key is down, is -1 on the first frame after
// a release and 0 after that. A press right after the -1 goes to 0 first and reaches 1 one frame
// later, as steps 7 to 9 show: -1, 0, 1.
TEST_F(GameFrameTest, HoldCountersFollowThePressAndReleaseSequence) {
  struct Step {
    bool down;
    int expected;
  };
  // Held three frames, released, up, then pressed again on the frame after a release.
  const std::vector<Step> steps = {{true, 1},  {true, 2},   {true, 3},  {false, -1}, {false, 0},
                                   {true, 1},  {false, -1}, {true, 0},  {true, 1},   {false, -1}};
  int frame = 0;
  for (const Step& step : steps) {
    ++frame;
    SetKey('A', step.down);
    PollKeys();
    EXPECT_EQ(ctx().keyHold[vk::KeyA], step.expected) << "frame " << frame;
  }
}

// Buttons share the key array with the keyboard; checking the left one as well shows that the
// neighbouring entry is not touched.
TEST_F(GameFrameTest, MouseButtonsAreVirtualKeysOneAndTwo) {
  SetKey(vk::RButton, true);
  PollKeys();
  EXPECT_EQ(ctx().keyHold[vk::RButton], 1);
  EXPECT_EQ(ctx().keyHold[vk::LButton], 0);
}

// Starts from false so that each toggle is visible: the first press gives true, holding keeps it,
// the second press gives false, and C without Shift leaves it false.
TEST_F(GameFrameTest, ShiftAndFreshCTogglesCollisionShapesOnce) {
  GetConfig().collisionShape = false;
  SetKey(vk::Shift, true);
  SetKey('C', true);
  RunFrame();
  EXPECT_TRUE(GetConfig().collisionShape);
  RunFrame();  // C held: no second toggle
  RunFrame();
  EXPECT_TRUE(GetConfig().collisionShape);
  SetKey('C', false);
  // Two released frames take the counter from -1 to 0. After only one, the next press would read 0
  // instead of 1 on its first frame, and the check after a single frame would come too early.
  RunFrame();
  RunFrame();
  SetKey('C', true);
  RunFrame();
  EXPECT_FALSE(GetConfig().collisionShape);
  // C alone does nothing.
  SetKey(vk::Shift, false);
  SetKey('C', false);
  RunFrame();
  RunFrame();
  SetKey('C', true);
  RunFrame();
  EXPECT_FALSE(GetConfig().collisionShape);
}

struct FadeCase {
  const char* name;
  std::int32_t mode;
  std::int32_t startAlpha;
  std::vector<std::int32_t> alphas;  // after each frame; the last one returns to play
};

// The alpha moves by 20 a frame and is clamped at the ends: 240 + 20 gives 255, and 15 - 20 gives
// 0. Starting at the end value still takes one frame, which is the frame that returns to play.
TEST_F(GameFrameTest, TransitionModesStepTheAlphaAndReturnToPlay) {
  const std::vector<FadeCase> cases = {
      {"in from 0", ModeTransitionIn, 0, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255}},
      {"out from 255", ModeTransitionOut, 255, {235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 35, 15, 0}},
      {"out when already 0", ModeTransitionOut, 0, {0}},
      {"in when already 255", ModeTransitionIn, 255, {255}},
  };
  for (const FadeCase& c : cases) {
    SetUp();
    ctx().mode = c.mode;
    ctx().transitionAlpha = c.startAlpha;
    for (std::size_t i = 0; i < c.alphas.size(); ++i) {
      // Checked before each frame, so a return to play earlier than the last listed alpha fails
      // here.
      EXPECT_EQ(ctx().mode, c.mode) << c.name << " frame " << i + 1;
      RunFrame();
      EXPECT_EQ(ctx().transitionAlpha, c.alphas[i]) << c.name << " frame " << i + 1;
    }
    EXPECT_EQ(ctx().mode, ModePlay) << c.name;
  }
}

// A count of 4 lasts four frames, while 1, 0 and -3 each end on the first one, so zero and
// negative counts cannot leave the game waiting.
TEST_F(GameFrameTest, WaitFramesCountsDownAndAnyCountEndsOnTheNextFrame) {
  struct Case {
    std::int32_t wait;
    int frames;
  };
  for (const Case& c : std::vector<Case>{{1, 1}, {0, 1}, {-3, 1}, {4, 4}}) {
    SetUp();
    ctx().mode = ModeWaitFrames;
    ctx().waitFrames = c.wait;
    for (int i = 1; i < c.frames; ++i) {
      RunFrame();
      EXPECT_EQ(ctx().mode, ModeWaitFrames) << "wait " << c.wait << " frame " << i;
    }
    RunFrame();
    EXPECT_EQ(ctx().mode, ModePlay) << "wait " << c.wait;
  }
}

TEST_F(GameFrameTest, EndingGameOverAndMessageWaitNeedAFreshLeftClick) {
  struct Case {
    std::int32_t mode;
    std::int32_t after;
  };
  for (const Case& c : std::vector<Case>{{ModeEnding, ModeTitle}, {ModeGameOver, ModeTitle},
                                         {ModeMessageWait, ModePlay}}) {
    SetUp();
    // A click that began before the mode was entered does not count.
    SetKey(vk::LButton, true);
    // This poll uses up the count of 1, so the two frames in the new mode read 2 and 3 for the
    // button, which is no longer a fresh press.
    PollKeys();
    ctx().mode = c.mode;
    // Set to true so that the later check proves that the way to the title cleared it.
    ctx().controlEnabled = true;
    RunFrame();
    RunFrame();
    EXPECT_EQ(ctx().mode, c.mode);
    SetKey(vk::LButton, false);
    RunFrame();
    // This frame also serves as the second one with the left button up, which brings its counter
    // to 0 and lets the next press read 1 at once.
    SetKey(vk::RButton, true);  // the right button does not count either
    RunFrame();
    EXPECT_EQ(ctx().mode, c.mode);
    SetKey(vk::LButton, true);
    RunFrame();
    EXPECT_EQ(ctx().mode, c.after);
    if (c.after == ModeTitle) {
      EXPECT_FALSE(ctx().controlEnabled);
      EXPECT_EQ(ctx().cursorKind, 2);
      EXPECT_EQ(ctx().cameraMode, 0);
    }
  }
}

// The budget is 1000 / 30 = 33 ms in whole milliseconds. After 10 ms of work 23 ms are slept,
// after 100 ms none, and the frame after the overrun sleeps the full 33 rather than a shortened
// time.
TEST_F(GameFrameTest, PacingSleepsTheRestOfTheBudgetAndNeverMakesUpAnOverrun) {
  platform::NullClock& clock = Null().Clock();
  clock.Set(1000);
  ctx().targetFps = 30;  // 33 ms
  RunFrame();
  EXPECT_EQ(clock.slept(), 33u);  // the first frame waits a whole budget from its own start
  // Advance moves the clock without adding to slept(), so work and sleep can be told apart.
  clock.Advance(10);              // 10 ms of work
  RunFrame();
  EXPECT_EQ(clock.slept(), 33u + 23u);
  clock.Advance(100);  // a frame that overran its budget
  std::uint64_t before = clock.slept();
  RunFrame();
  EXPECT_EQ(clock.slept(), before) << "an overrun frame must not sleep";
  RunFrame();
  EXPECT_EQ(clock.slept(), before + 33u) << "the next frame gets its own full budget";
}

// The clock starts 16 ms short of the 32-bit wrap, and 33 - 20 = 13 ms must still be slept. An
// unsigned difference of two readings gives this; comparing the readings directly fails once the
// later one is the smaller number.
TEST_F(GameFrameTest, PacingIsRightAcrossTheWrapOfTheTickCounter) {
  platform::NullClock& clock = Null().Clock();
  clock.Set(0xFFFFFFF0u);
  ctx().targetFps = 30;
  RunFrame();
  clock.Advance(20);  // crosses the wrap
  std::uint64_t before = clock.slept();
  RunFrame();
  EXPECT_EQ(clock.slept(), before + 13u);
}

// A rate of zero cannot be divided into a second, so the budget becomes that of 30 frames, 1000 /
// 30 = 33 ms.
TEST_F(GameFrameTest, NonPositiveRateFallsBackToThirtyFrames) {
  ctx().targetFps = 0;
  RunFrame();
  EXPECT_EQ(Null().Clock().slept(), 33u);
}

TEST_F(GameFrameTest, MeasuredRateIsZeroInTheFirstSecondThenCountsTheWindow) {
  platform::NullClock& clock = Null().Clock();
  // Without pacing the 100 ms steps are the only time that passes, so ten frames start at 0 to 900
  // ms and the eleventh at exactly 1000 ms. That frame closes the window and counts as the first
  // of the next one.
  paced_ = false;
  ctx().targetFps = 30;
  for (int i = 0; i < 10; ++i) {
    RunFrame();
    clock.Advance(100);
    if (i < 9) {
      EXPECT_EQ(ctx().measuredFps, 0) << i;
    }
  }
  RunFrame();  // at 1000 ms the window closes with the 10 frames before
  EXPECT_EQ(ctx().measuredFps, 10);
  EXPECT_EQ(ctx().framesThisSecond, 1);
}

TEST_F(GameFrameTest, DrawClearsToOpaqueBlackAndPresentsOncePerFrame) {
  RunFrame();
  RunFrame();
  EXPECT_EQ(device_->clears, 2);
  EXPECT_EQ(device_->presents, 2);
  EXPECT_EQ(device_->clearColor, 0xFF000000u);
}

TEST_F(GameFrameTest, OverlayRestoresTheTransformsInForceEvenWithBothLinesOff) {
  GetConfig().fpsDisplay = false;
  GetConfig().inputKeyCodeDisplay = false;
  // Both matrices differ from the identity and from each other, so restoring a default or swapping
  // the two would be noticed.
  Matrix view = MatrixTranslation(1, 2, 3);
  Matrix projection = MatrixScaling(2, 2, 2);
  device_->SetTransform(TransformType::View, view);
  device_->SetTransform(TransformType::Projection, projection);
  DrawDebugOverlay();
  EXPECT_TRUE(device_->GetTransform(TransformType::View) == view);
  EXPECT_TRUE(device_->GetTransform(TransformType::Projection) == projection);
  // The saved view equals the one in force, which shows that the save step ran although neither
  // line was to be drawn.
  EXPECT_TRUE(GetTextDrawState().savedView == view);
}

// The calls form one sequence in which each operation starts from what the one before it left, so
// moving one changes what the later checks prove.
TEST_F(GameFrameTest, ModeEntryOperationsSetTheirFields) {
  ctx().mode = ModePlay;
  ctx().controlEnabled = true;
  EnterTitle();
  EXPECT_EQ(ctx().mode, ModeTitle);
  EXPECT_FALSE(ctx().controlEnabled);
  EXPECT_EQ(ctx().cursorKind, 2);

  // The cursor is shown first so that the negative count afterwards is the work of StartPlay.
  ShowSystemCursor();
  StartPlay();
  EXPECT_EQ(ctx().mode, ModePlay);
  EXPECT_TRUE(ctx().controlEnabled);
  EXPECT_LT(platform::Get().cursor.Count(), 0) << "play hides the cursor";
  // The pointer is put at the centre of the 640x480 screen.
  EXPECT_EQ(Null().Input().GetCursorPos().x, 320);
  EXPECT_EQ(Null().Input().GetCursorPos().y, 240);

  OpenMainMenu();
  EXPECT_EQ(ctx().mode, ModeMainMenu);
  EXPECT_FALSE(ctx().controlEnabled);
  OpenInputBox();
  EXPECT_EQ(ctx().mode, ModeInputBox);
  EXPECT_GE(platform::Get().cursor.Count(), 0) << "the input box shows the cursor";
}

TEST_F(GameFrameTest, DefaultDeviceStatesAreSetOnCreation) {
  ASSERT_TRUE(CreateDevice(800, 600));
  IGraphicsDevice* device = GetGameContext().device;
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device->GetRenderState(RenderState::SrcBlend), static_cast<std::uint32_t>(d3d::BlendSrcAlpha));
  EXPECT_EQ(device->GetRenderState(RenderState::DestBlend), static_cast<std::uint32_t>(d3d::BlendInvSrcAlpha));
  EXPECT_EQ(device->GetRenderState(RenderState::Ambient), 0x00080808u);
  // The default camera: eye (0, 3, -8) looking at the origin; the origin lands 8.54 ahead.
  Vector3 origin = Vec3TransformCoord({0, 0, 0}, device->GetTransform(TransformType::View));
  EXPECT_NEAR(origin.z, 8.5440037f, 1e-4f);
  // 2.4142136 is 1 / tan(22.5 degrees), a vertical field of view of 45 degrees. The horizontal
  // scale is that value times height / width, here 0.75, or about 1.8107.
  EXPECT_NEAR(device->GetTransform(TransformType::Projection).m[1][1], 2.4142136f, 1e-5f);
  EXPECT_NEAR(device->GetTransform(TransformType::Projection).m[0][0], 2.4142136f * 600.0f / 800.0f, 1e-5f);
  ReleaseDevice();
}

// The null message box records the box instead of waiting for a user, so caption and text can be
// compared in full.
TEST_F(GameFrameTest, FailedDeviceShowsTheBoxAndFailsInit) {
  Null().failDevice = true;
  EXPECT_FALSE(CreateDevice(640, 480));
  ASSERT_EQ(Null().MessageBox().boxes.size(), 1u);
  EXPECT_EQ(Null().MessageBox().boxes[0].caption, "ERROR");
  EXPECT_EQ(Null().MessageBox().boxes[0].text,
            "デバイスの取得に失敗\nD3DDEVTYPE_REF\nD3DCREATE_SOFTWARE_VERTEXPROCESSING");
}

}  // namespace

// Input scripts press keys in BeforePoll, so the frame's own key state must already see them;
// screenshots are taken in BeforePresent, so the picture must not be presented yet.
TEST_F(GameFrameTest, TheObserverSeesEachFrameBeforeItsKeysAndBeforeItsPresent) {
  class Observer : public IFrameObserver {
   public:
    // Z is down for frame 2 only. With the callback ahead of the poll, the counters over three
    // frames read 0, 1, -1; a callback after it would shift them by one frame.
    void BeforePoll(long long frame) override {
      polls.push_back(frame);
      static_cast<platform::NullBackend&>(*platform::Get().backend).Input().SetKeyDown('Z', frame == 2);
    }
    // Stores how many presents came before this one: frame n must see n - 1, giving the pairs 1/0,
    // 2/1 and 3/2.
    void BeforePresent(long long frame) override {
      presents.push_back({frame, static_cast<platform::NullGraphicsDevice*>(GetGameContext().device)->presents});
    }
    std::vector<long long> polls;
    std::vector<std::pair<long long, int>> presents;
  } observer;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Game::Update(&observer, false));
    EXPECT_EQ(ctx().keyHold[vk::KeyA + ('Z' - 'A')], ctx().frame == 2 ? 1 : (ctx().frame == 3 ? -1 : 0)) << ctx().frame;
    ASSERT_TRUE(Game::Draw(&observer));
  }
  EXPECT_EQ(observer.polls, (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(observer.presents, (std::vector<std::pair<long long, int>>{{1, 0}, {2, 1}, {3, 2}}));
}
