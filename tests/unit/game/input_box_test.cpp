// The input box: its controls and flag rules on the null backend, and the box drawn and typed
// into for real under SDL's offscreen driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "game/game_context.h"
#include "data/config.h"
#include "data/sjis.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"
#include "game/game_mode.h"
#include "game/input_box.h"
#include "render/sprite.h"
#include "offscreen_support.h"

namespace {

// One update of the input-box mode as the mode table runs it: the box, then the switch to play.
void UpdateInputBoxMode() { EXPECT_TRUE(GetModeEntry(ModeInputBox).update()); }

// Runs on the null backend, so the tests place the pointer and set the hold counters by hand and
// call the update themselves; nothing happens between two lines of a test.
class InputBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    // The box, the game context and the platform services are process-wide, so the reset must come
    // before the box is created, and TearDown repeats it for the next test.
    ResetProcessState();
    ASSERT_TRUE(CreateInputBox());
    GetGameContext().mode = ModeInputBox;
  }
  void TearDown() override { ResetProcessState(); }

  // The static_cast is unchecked: it holds only while the installed backend is the null one.
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
  // A fresh left click at a point of a button, in game-window pixels.
  void Click(const CControl& button) {
    const CInputBox& box = GetInputBox();
    // Control positions are relative to the box's client area. Two pixels in from the top-left
    // corner is inside the button. Showing the box moves it, so call this after Open.
    Null().Input().MovePointer({box.ClientX() + button.x + 2, box.ClientY() + button.y + 2});
    GetGameContext().keyHold[vk::LButton] = 1;
  }
  // Sets the mode again because a closing UpdateInputBoxMode has switched it to play, and several
  // tests open the box more than once.
  void Open() {
    GetGameContext().mode = ModeInputBox;
    ShowInputBox();
  }
};

TEST_F(InputBoxTest, StartsHiddenWithTheNativeLayout) {
  const CInputBox& box = GetInputBox();
  EXPECT_FALSE(IsInputBoxShown());
  EXPECT_EQ(box.window.GetText(), Utf8ToSjis("文字を入力してください"));
  EXPECT_EQ(box.window.width, 200);
  EXPECT_EQ(box.window.height, 100);
  EXPECT_EQ(box.edit.GetText(), "");
  struct Want {
    const CControl* control;
    int id, x, y, w, h;
  };
  // Each row is id, x, y, width, height. OK covers x 10 to 49 and Cancel starts at 60, which
  // leaves the gap that a later test clicks in.
  for (const Want& c : std::vector<Want>{{&box.edit, 100, 10, 10, 180, 22},
                                         {&box.ok, 101, 10, 40, 40, 19},
                                         {&box.cancel, 102, 60, 40, 88, 19}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.control->GetId(), c.id);
    EXPECT_EQ(c.control->x, c.x);
    EXPECT_EQ(c.control->y, c.y);
    EXPECT_EQ(c.control->width, c.w);
    EXPECT_EQ(c.control->height, c.h);
  }
  EXPECT_EQ(box.ok.GetText(), Utf8ToSjis("決定"));
  EXPECT_EQ(box.cancel.GetText(), Utf8ToSjis("キャンセル"));
}

TEST_F(InputBoxTest, ABoxNeverShownTakesNoKey) {
  // Undoes the creation done in SetUp; the calls below must cope with a box that has no window
  // yet.
  ResetInputBox();  // not even created
  EXPECT_FALSE(IsInputBoxShown());
  EXPECT_FALSE(InputBoxKeyDown(vk::Escape));
  InputBoxText("abc");
  EXPECT_EQ(GetInputBox().edit.GetText(), "");
}

TEST_F(InputBoxTest, LongCaptionsWidenTheBox) {
  // The expected widths fit 8 pixels a byte less 24, with a floor of 200: 28 bytes give 224 - 24 =
  // 200, 29 give 208 and 40 give 296.
  for (auto [bytes, width] : std::vector<std::pair<int, int>>{{0, 200}, {28, 200}, {29, 208}, {40, 296}}) {
    SCOPED_TRACE(bytes);
    SetInputCaption(std::string(static_cast<std::size_t>(bytes), 'a'));
    EXPECT_EQ(GetInputBox().window.width, width);
    EXPECT_EQ(GetInputBox().window.height, 100);
  }
}

TEST_F(InputBoxTest, ShowingCentresTheBoxInTheGameWindow) {
  // An odd width checks the rounding: 641 / 2 is 320, and half of the 296-pixel box is 148, so x
  // is 172. Vertically, 240 - 50 gives 190.
  GetGameContext().screenWidth = 641;
  GetGameContext().screenHeight = 480;
  SetInputCaption(std::string(40, 'a'));
  ShowInputBox();
  EXPECT_TRUE(IsInputBoxShown());
  EXPECT_EQ(GetInputBox().window.x, 320 - 148);
  EXPECT_EQ(GetInputBox().window.y, 240 - 50);
  EXPECT_TRUE(Null().Window().textInput());
}

TEST_F(InputBoxTest, NumbersInTheField) {
  CEditBox& edit = GetInputBox().edit;
  edit.SetInt(42);
  EXPECT_EQ(edit.GetText(), "42");
  edit.SetFloat(1.5f);
  EXPECT_EQ(edit.GetText(), "1.500000");
  EXPECT_FLOAT_EQ(edit.GetFloat(), 1.5f);
  // Reading takes the leading number after any spaces and ignores the rest. Text without a number
  // reads as 0, and a value too large for an int stops at the largest int.
  for (auto [text, value] : std::vector<std::pair<const char*, int>>{
           {"12abc", 12}, {"abc", 0}, {"  -7", -7}, {"", 0}, {"99999999999", 2147483647}}) {
    SCOPED_TRACE(text);
    edit.SetText(text);
    EXPECT_EQ(edit.GetInt(), value);
  }
}

TEST_F(InputBoxTest, AnUpdateSaysHowTheBoxClosed) {
  EXPECT_EQ(UpdateInputBox(), InputBoxResult::None);  // hidden
  Open();
  EXPECT_EQ(UpdateInputBox(), InputBoxResult::None);  // no click yet
  Click(GetInputBox().ok);
  EXPECT_EQ(UpdateInputBox(), InputBoxResult::Ok);
  EXPECT_FALSE(IsInputBoxShown());
  // The OK click left the hold counter at 1. No update runs before the next Click moves the
  // pointer to Cancel, so the old position is not acted on.
  Open();
  Click(GetInputBox().cancel);
  EXPECT_EQ(UpdateInputBox(), InputBoxResult::Cancel);
  // Closing is the box's own business; switching back to play is the mode's.
  EXPECT_NE(GetGameContext().mode, ModePlay);
}

TEST_F(InputBoxTest, OkAndCancelFollowTheFlagRules) {
  Open();
  // OK with an empty field stores the empty text.
  GetInputBox().inputText = "old";
  // The text and the flag both start out wrong, so the checks show that OK overwrites the one and
  // clears the other even when the field is empty.
  GetInputBox().inputCancelled = true;
  Click(GetInputBox().ok);
  UpdateInputBoxMode();
  EXPECT_EQ(GetInputText(), "");
  EXPECT_FALSE(IsInputCancelled());
  EXPECT_FALSE(IsInputBoxShown());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
  EXPECT_LT(platform::Get().cursor.Count(), 0);  // the system cursor hidden again
  EXPECT_FALSE(Null().Window().textInput());

  Open();
  SetInputValue("Taro");
  Click(GetInputBox().ok);
  UpdateInputBoxMode();
  EXPECT_EQ(GetInputText(), "Taro");

  // Cancel after an OK keeps the OK's text.
  Open();
  // The new value reaches the field alone. GetInputText reads the stored result, which Cancel
  // leaves at "Taro" while it sets the cancelled flag.
  SetInputValue("Jiro");
  Click(GetInputBox().cancel);
  UpdateInputBoxMode();
  EXPECT_EQ(GetInputText(), "Taro");
  EXPECT_TRUE(IsInputCancelled());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
}

TEST_F(InputBoxTest, OnlyAFreshClickOnAButtonCloses) {
  Open();
  const CInputBox& box = GetInputBox();
  struct Case {
    const char* name;
    int x, y, hold;
  };
  // Hit areas exclude their right edge: OK starts at 10 and is 40 wide, so client x 50 is already
  // outside. The first row is on OK, but a hold of 2 means the press began in an earlier frame.
  const std::vector<Case> cases = {
      {"held button", box.ClientX() + box.ok.x + 2, box.ClientY() + box.ok.y + 2, 2},
      {"between the buttons", box.ClientX() + 55, box.ClientY() + 45, 1},
      {"on the field", box.ClientX() + 20, box.ClientY() + 15, 1},
      {"right edge of OK is outside", box.ClientX() + box.ok.x + box.ok.width, box.ClientY() + 45, 1},
      {"outside the box", 0, 0, 1},
  };
  // The box is opened once for all rows, as none of them may close it; after one wrong close the
  // later rows would fail too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Null().Input().MovePointer({c.x, c.y});
    GetGameContext().keyHold[vk::LButton] = c.hold;
    UpdateInputBoxMode();
    EXPECT_TRUE(IsInputBoxShown());
    EXPECT_EQ(GetGameContext().mode, ModeInputBox);
  }
}

TEST_F(InputBoxTest, TypedTextIsConvertedCharacterByCharacter) {
  Open();
  struct Case {
    const char* name;
    std::string utf8;
    std::string want;  // Shift-JIS
  };
  // The literals are split before B and C because a hex escape swallows every hex digit that
  // follows. Characters that cannot be converted vanish without a substitute, and their neighbours
  // survive: the y after the cut-off sequence E3 81 is kept.
  const std::vector<Case> cases = {
      {"kanji", "勇者", "\x97\x45\x8E\xD2"},
      {"ASCII and a question mark", "a?b", "a?b"},
      {"a character code page 932 lacks", "A\xF0\x9F\x98\x80" "B\xED\x95\x9C" "C", "ABC"},
      {"bytes that are not UTF-8", "\xFF" "x\xE3\x81" "y", "xy"},
      {"control characters", "a\tb\nc\x7F", "abc"},
      {"half-width kana", "ｱ", "\xB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Input is added to what the field holds, so each row has to start from an empty field.
    SetInputValue("");
    InputBoxText(c.utf8);
    EXPECT_EQ(GetInputBox().edit.GetText(), c.want);
  }
  // Hidden, the box takes nothing.
  GetInputBox().PressCancel();
  // Removes the last row's text, so that an empty field afterwards proves the input was refused.
  SetInputValue("");
  InputBoxText("abc");
  EXPECT_EQ(GetInputBox().edit.GetText(), "");
}

TEST_F(InputBoxTest, EditingStepsOverDoubleByteCharacters) {
  Open();
  CEditBox& edit = GetInputBox().edit;
  SetInputValue(Utf8ToSjis("aソb"));  // ソ is 83 5C: its second byte is a backslash
  // The value is the bytes 61 83 5C 62 with the caret at the end. Left steps over b, then Back
  // must take 83 and 5C together; removing one byte would leave half a character.
  EXPECT_TRUE(InputBoxKeyDown(vk::Left));
  EXPECT_TRUE(InputBoxKeyDown(vk::Back));
  EXPECT_EQ(edit.GetText(), "ab");
  EXPECT_EQ(edit.Caret(), 1u);
  // 表 is 95 5C, again with a backslash as second byte. It goes in at the caret between a and b,
  // and the caret moves behind it.
  InputBoxText("表");
  EXPECT_EQ(edit.GetText(), Utf8ToSjis("a表b"));
  // Home and Right put the caret after a, so Delete has to remove both bytes of 表 ahead of it.
  InputBoxKeyDown(vk::Home);
  InputBoxKeyDown(vk::Right);
  InputBoxKeyDown(vk::Delete);
  EXPECT_EQ(edit.GetText(), "ab");
  InputBoxKeyDown(vk::End);
  InputBoxKeyDown(vk::Back);
  InputBoxKeyDown(vk::Back);
  InputBoxKeyDown(vk::Back);  // on an empty field: nothing
  EXPECT_EQ(edit.GetText(), "");
}

TEST_F(InputBoxTest, EnterAndEscapeActAtTheNextUpdateAndNoKeyEscapes) {
  Open();
  SetInputValue("Hanako");
  // A shown box claims every key, including those it has no use for, so that none reaches the
  // game. Escape is merely noted here and acted on by the update below.
  for (int key : {vk::KeyA, vk::Space, vk::F1, vk::Escape}) EXPECT_TRUE(InputBoxKeyDown(key)) << key;
  EXPECT_TRUE(IsInputBoxShown());  // nothing closes between frames
  UpdateInputBoxMode();
  EXPECT_FALSE(IsInputBoxShown());
  EXPECT_TRUE(IsInputCancelled());
  EXPECT_EQ(GetInputText(), "");

  // Escape held down past the close: its repeats stay the box's until it is released.
  Null().Input().SetKeyDown(vk::Escape, true);
  // The box is already hidden, but the key that closed it is still down. Passing the repeat on
  // would let the game see an Escape meant for the box.
  EXPECT_TRUE(InputBoxKeyDown(vk::Escape));
  Null().Input().SetKeyDown(vk::Escape, false);
  // After the release the same key code is no longer claimed, so a new Escape belongs to the game.
  EXPECT_FALSE(InputBoxKeyDown(vk::Escape));
  EXPECT_FALSE(InputBoxKeyDown(vk::KeyA));

  Open();
  // Cancelling did not empty the field and reopening does not either, so Return stores the
  // "Hanako" set at the start.
  EXPECT_TRUE(InputBoxKeyDown(vk::Return));
  UpdateInputBoxMode();
  EXPECT_EQ(GetInputText(), "Hanako");
  EXPECT_FALSE(IsInputCancelled());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
}

TEST_F(InputBoxTest, LongTextScrollsToKeepTheCaretInTheField) {
  platform::NullFontSystem fonts;
  // The service holds a plain pointer to a local object, so it has to be cleared again before the
  // test body ends; TearDown runs after the locals are gone.
  platform::Get().fonts = &fonts;
  platform::NullGraphicsDevice device(640, 480);
  GameContext& ctx = GetGameContext();
  ctx.device = &device;
  PrepareTextState(&device, 640, 480);
  ASSERT_TRUE(CreateGameFonts());
  ASSERT_TRUE(GetSprite().Create(&device));
  Open();
  // The small font's half-width characters are 8 pixels: the 173-pixel field shows 21 of them.
  SetInputValue(std::string(30, 'x'));
  DrawInputBox();
  CEditBox& edit = GetInputBox().edit;
  // The caret stands after the 30th character and 173 / 8 gives 21 whole cells, so the first 30 -
  // 21 = 9 characters are scrolled out.
  EXPECT_EQ(edit.Scroll(), 9u);
  InputBoxKeyDown(vk::Home);
  DrawInputBox();
  EXPECT_EQ(edit.Scroll(), 0u);
  SetInputValue("short");
  DrawInputBox();
  EXPECT_EQ(edit.Scroll(), 0u);
  // Fonts and sprite are released while the local device and font system they were created with
  // still exist.
  ReleaseGameFonts();
  GetSprite().Release();
  platform::Get().fonts = nullptr;
}

// --- drawn for real ---

constexpr int kW = 640;
constexpr int kH = 480;
// Opaque and unlike the box's own colours, so an exact comparison tells an untouched pixel from a
// drawn one.
constexpr std::uint32_t kWorld = 0xFF306090u;  // what the world left on screen

// Uses a real device and the real SDL event queue, but sets the mouse hold counter by hand, since
// no frame loop polls the buttons.
class InputBoxRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    InstallBackend();
    // An ASSERT inside a helper returns from that helper alone; this wrapper stops the setup as
    // well.
    ASSERT_NO_FATAL_FAILURE(PrepareGameText());
    ASSERT_TRUE(GetSprite().Create(device_.get()));
    ASSERT_TRUE(CreateInputBox());
    GetGameContext().mode = ModeInputBox;
    // Drops events queued while the window was made, so DeliverEvents sees just those a test
    // pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  Image DrawFrame() {
    // Clearing first keeps anything from an earlier frame out of the image.
    device_->Clear(kWorld, 1.0f);
    DrawInputBox();
    return ReadBack();
  }
  // Every pending window event, as the program routes it to the box.
  void DeliverEvents() {
    platform::WindowEvent event;
    while (backend_->Window().PollEvent(event)) {
      if (event.type == platform::WindowEvent::Text) InputBoxText(event.text);
      if (event.type == platform::WindowEvent::KeyDown) {
        // Expects the box to claim the key, so deliver key events only while it is shown.
        EXPECT_TRUE(InputBoxKeyDown(event.vk));
      }
    }
  }

};

TEST_F(InputBoxRender, DrawnCentredOverTheWorldAndWidenedForACaption) {
  SetInputCaption(std::string(40, 'A'));
  ShowInputBox();
  const Image image = DrawFrame();
  // Forty characters widen the box to 296, so it covers x 172 to 467 and y 190 to 289. The checks
  // below take the first pixel inside and the first outside on all four sides.
  const int left = kW / 2 - 148;
  const int top = kH / 2 - 50;
  const int midY = top + 60;
  EXPECT_EQ(image.PixelArgb(left - 1, midY), kWorld);
  EXPECT_NE(image.PixelArgb(left, midY), kWorld);
  EXPECT_NE(image.PixelArgb(left + 295, midY), kWorld);
  EXPECT_EQ(image.PixelArgb(left + 296, midY), kWorld);
  EXPECT_EQ(image.PixelArgb(kW / 2, top - 1), kWorld);
  EXPECT_NE(image.PixelArgb(kW / 2, top), kWorld);
  EXPECT_NE(image.PixelArgb(kW / 2, top + 99), kWorld);
  EXPECT_EQ(image.PixelArgb(kW / 2, top + 100), kWorld);
  // The field is white inside, and an empty field shows no text.
  const CInputBox& box = GetInputBox();
  EXPECT_EQ(image.PixelArgb(box.ClientX() + 100, box.ClientY() + 20), 0xFFFFFFFFu);

  // Hidden again, nothing is drawn.
  GetInputBox().PressCancel();
  const Image after = DrawFrame();
  EXPECT_EQ(after.PixelArgb(kW / 2, kH / 2), kWorld);
}

TEST_F(InputBoxRender, TypedWithTextEventsAndConfirmedWithTheMouse) {
  SetInputValue("");
  ShowInputBox();
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL carries the typed text as UTF-8 in a fixed array; snprintf keeps it within the array and
  // terminated.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "勇者");
  ASSERT_EQ(SDL_PushEvent(&text), 1) << SDL_GetError();
  DeliverEvents();
  EXPECT_EQ(GetInputBox().edit.GetText(), "\x97\x45\x8E\xD2");

  // The typed text is drawn in black inside the field.
  const Image image = DrawFrame();
  const CInputBox& box = GetInputBox();
  int ink = 0;
  // Scans 32 by 18 pixels at the start of the text, inset from the field's edges so that its
  // border is not counted as ink.
  for (int y = box.ClientY() + box.edit.y + 2; y < box.ClientY() + box.edit.y + 20; ++y) {
    for (int x = box.ClientX() + box.edit.x + 4; x < box.ClientX() + box.edit.x + 36; ++x) {
      // Comparing the packed colour as one number works because the text is black on white: a grey
      // passes when its level is below 0x40, which leaves out pale edge pixels.
      if ((image.PixelArgb(x, y) & 0xFFFFFF) < 0x404040) ++ink;
    }
  }
  EXPECT_GT(ink, 20);

  backend_->Input().SetCursorPos({box.ClientX() + box.ok.x + 5, box.ClientY() + box.ok.y + 5});
  // SDL refreshes its mouse state when events are pumped; without this the update could read the
  // old position.
  SDL_PumpEvents();
  GetGameContext().keyHold[vk::LButton] = 1;
  UpdateInputBoxMode();
  EXPECT_EQ(GetInputText(), "\x97\x45\x8E\xD2");
  EXPECT_FALSE(IsInputCancelled());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
}

TEST_F(InputBoxRender, EscapeCancelsTheBoxAndIsTakenByIt) {
  SetInputValue("abc");
  ShowInputBox();
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.keysym.sym = SDLK_ESCAPE;
  esc.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&esc), 1);
  // The check that the Escape was claimed is inside DeliverEvents; closing waits for the update
  // that follows.
  DeliverEvents();  // every key event is the box's
  UpdateInputBoxMode();
  EXPECT_TRUE(IsInputCancelled());
  EXPECT_EQ(GetGameContext().mode, ModePlay);
}

}  // namespace
