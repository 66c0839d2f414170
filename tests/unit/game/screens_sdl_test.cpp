// The screens through the game's own frame (Game::Update with the mode table and the mode entry
// operations) on the real SDL backend under the offscreen driver: the main menu's question and
// an ESC pressed while it was up, the input box fed by SDL text and key events, and the ending
// and game-over screens' click. Window events are routed as the program's message loop does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/device.h"
#include "app/game.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "data/config.h"
#include "data/file_system.h"
#include "game/screens.h"
#include "game/select.h"
#include "render/font.h"
#include "render/image_table.h"
#include "game/input_box.h"
#include "render/sprite.h"
#include "sound/sound_table.h"
#include "offscreen_support.h"

namespace {

// Keys and buttons as the test holds them; the pointer warps the real one too.
class HeldInput : public platform::IInput {
 public:
  explicit HeldInput(platform::IInput& real) : real_(real) {}
  bool IsKeyDown(int vk) override { return vk >= 0 && vk < vk::Count && down[vk]; }
  platform::Point GetCursorPos() override { return pointer; }
  void SetCursorPos(platform::Point p) override {
    pointer = p;
    real_.SetCursorPos(p);
  }
  void SetCursorVisible(bool visible) override { real_.SetCursorVisible(visible); }

  bool down[vk::Count] = {};
  platform::Point pointer;

 private:
  platform::IInput& real_;
};

// The player presses ESC while the question is up, then answers. The real box runs (without a
// display it answers at once) and must leave no key behind for the game.
class EscapeDuringBox : public platform::IMessageBox {
 public:
  explicit EscapeDuringBox(platform::IMessageBox& real) : real_(real) {}
  bool Show(platform::BoxStyle style, const std::string& text, const std::string& caption) override {
    PushEscape();
    real_.Show(style, text, caption);
    ++shown;
    lastText = text;
    return answer;
  }
  static void PushEscape() {
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    esc.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&esc), 1) << SDL_GetError();
  }

  bool answer = false;
  int shown = 0;
  std::string lastText;

 private:
  platform::IMessageBox& real_;
};

class ScreensSdl : public testing_support::OffscreenRenderTest<640, 480> {
 protected:
  void SetUpScene() override {
    // A box must never wait for a person, whatever display the tests run under.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr) savedDisplay_ = display;
    setenv("DISPLAY", ":mahoroba-no-display", 1);

    platform::Install(*backend_);
    input_.emplace(backend_->Input());
    box_.emplace(backend_->MessageBox());
    platform::Services& services = platform::Get();
    services.input = &*input_;
    services.messageBox = &*box_;
    SetDataRoot(MAHOROBA_SOURCE_DIR "/demo/");
    ASSERT_TRUE(CConfigDBMgr::Load());
    GameContext& ctx = GetGameContext();
    ctx.screenWidth = GetConfig().screenWidth;
    ctx.screenHeight = GetConfig().screenHeight;
    ASSERT_TRUE(CreateDevice(ctx.screenWidth, ctx.screenHeight));
    ASSERT_TRUE(GetSprite().Create(ctx.device));
    ASSERT_NO_FATAL_FAILURE(PrepareGameText());
    ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
    ASSERT_TRUE(GetSoundDBMgr().Load());
    ASSERT_TRUE(CreateInputBox());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EnterTitle();
  }
  void TearDown() override {
    OffscreenRenderTest::TearDown();
    input_.reset();
    box_.reset();
    if (savedDisplay_.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", savedDisplay_.c_str(), 1);
    }
  }
  // The game makes its device itself (CreateDevice), on the configured screen.
  bool OwnsDevice() const override { return false; }

  // One pass of the message loop: the pending window events routed as the program routes them,
  // then one frame's update. False when an ESC reached the game (it would have closed).
  bool Pass() {
    bool escapeReachedGame = false;
    platform::WindowEvent event;
    while (backend_->Window().PollEvent(event)) {
      if (event.type == platform::WindowEvent::Text) InputBoxText(event.text);
      if (event.type == platform::WindowEvent::KeyDown && !InputBoxKeyDown(event.vk) &&
          (event.vk & 0xFF) == vk::Escape) {
        escapeReachedGame = true;
      }
    }
    EXPECT_TRUE(Game::Update(nullptr, false));
    return !escapeReachedGame;
  }
  void PointAt(const CSelectMgr& list, int index) {
    const CSelect& cell = list.Cells().at(static_cast<std::size_t>(index));
    input_->pointer = {cell.x + cell.width / 2, cell.y + cell.height / 2};
  }
  void PointAt(const CControl& button) {
    const CInputBox& box = GetInputBox();
    input_->pointer = {box.ClientX() + button.x + 3, box.ClientY() + button.y + 3};
  }
  void Left(bool down) { input_->down[vk::LButton] = down; }
  // Frames with every button up until the hold counters are back to 0, so that the next press
  // reads as fresh (a press in the very frame after a release counts up from -1).
  void Idle() {
    input_->down[vk::LButton] = input_->down[vk::RButton] = false;
    EXPECT_TRUE(Pass());
    EXPECT_TRUE(Pass());
  }

  std::optional<HeldInput> input_;
  std::optional<EscapeDuringBox> box_;
  std::string savedDisplay_;
};

TEST_F(ScreensSdl, ReturnToTitleQuestionAndAnEscapePressedAtIt) {
  // Control: an ESC outside any box reaches the game.
  EscapeDuringBox::PushEscape();
  EXPECT_FALSE(Pass());

  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    OpenMainMenu();
    ASSERT_EQ(GetGameContext().mode, ModeMainMenu);
    ASSERT_EQ(GetMainMenuStep(), MainMenuTop);
    const CSelectMgr& menu = GetSelectList(SelectListId::MainMenu);
    ASSERT_EQ(menu.Cells().size(), 5u);
    box_->answer = yes;
    box_->shown = 0;
    Idle();
    PointAt(menu, 4);  // タイトルに戻る
    Left(true);
    EXPECT_TRUE(Pass());
    Left(false);
    EXPECT_TRUE(Pass());  // the ESC pressed at the box never arrives
    EXPECT_EQ(box_->shown, 1);
    EXPECT_EQ(box_->lastText, "本当にタイトルに戻っても良いですか？");
    if (yes) {
      EXPECT_EQ(GetGameContext().mode, ModeTitle);
      EXPECT_EQ(GetSelectList(SelectListId::TitleMenu).Cells().size(), 3u);
    } else {
      EXPECT_EQ(GetGameContext().mode, ModeMainMenu);
      EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
    }
  }
}

TEST_F(ScreensSdl, TopMenuRightClickReturnsToPlay) {
  OpenMainMenu();
  input_->down[vk::RButton] = true;
  EXPECT_TRUE(Pass());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_TRUE(GetGameContext().controlEnabled);
}

TEST_F(ScreensSdl, InputBoxTypedConfirmedAndCancelledThroughTheFrame) {
  GetGameContext().mode = ModePlay;
  SetInputValue("");
  OpenInputBox();
  ASSERT_EQ(GetGameContext().mode, ModeInputBox);
  ASSERT_TRUE(IsInputBoxShown());
  EXPECT_GE(platform::Get().cursor.Count(), 0);  // the system cursor is shown for the box
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "勇者");
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  EXPECT_TRUE(Pass());
  EXPECT_EQ(GetInputBox().edit.GetText(), "\x97\x45\x8E\xD2");
  PointAt(GetInputBox().ok);
  Left(true);
  EXPECT_TRUE(Pass());
  Left(false);
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_EQ(GetInputText(), "\x97\x45\x8E\xD2");
  EXPECT_FALSE(IsInputCancelled());
  EXPECT_LT(platform::Get().cursor.Count(), 0);

  // Escape cancels, is the box's alone and does not close the game.
  OpenInputBox();
  SetInputValue("x");
  EscapeDuringBox::PushEscape();
  EXPECT_TRUE(Pass());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_TRUE(IsInputCancelled());
  EXPECT_EQ(GetInputText(), "\x97\x45\x8E\xD2");
}

TEST_F(ScreensSdl, EndingAndGameOverNeedAFreshLeftClick) {
  for (int mode : {static_cast<int>(ModeEnding), static_cast<int>(ModeGameOver)}) {
    SCOPED_TRACE(mode);
    GetGameContext().mode = ModePlay;
    Idle();
    Left(true);  // the click begins before the screen opens
    EXPECT_TRUE(Pass());
    GetGameContext().mode = mode;
    if (mode == ModeEnding) {
      SetUpEnding();
    } else {
      SetUpGameOver();
    }
    EXPECT_TRUE(Pass());
    EXPECT_EQ(GetGameContext().mode, mode);
    Left(false);
    input_->down[vk::RButton] = true;
    EXPECT_TRUE(Pass());
    EXPECT_EQ(GetGameContext().mode, mode);
    Idle();
    EXPECT_EQ(GetGameContext().mode, mode);
    Left(true);
    EXPECT_TRUE(Pass());
    Left(false);
    EXPECT_EQ(GetGameContext().mode, ModeTitle);
    EXPECT_EQ(GetGameContext().cameraMode, 0);
  }
}

}  // namespace
