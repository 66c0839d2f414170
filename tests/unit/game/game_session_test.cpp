// The session: one play-through's state in one object, replaced whole when a new game starts.
#include <gtest/gtest.h>

#include "core/process_state.h"
#include "data/sjis.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "platform/null/null_backend.h"

namespace {

class GameSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process state is reset before the session is created, so that nothing from an earlier
    // test in the same process reaches it.
    ResetProcessState();
    StartNewSession();
  }
  void TearDown() override { ResetProcessState(); }
  // The cast holds only while the installed backend is the null one, which these tests rely on
  // after the reset.
  platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
};

TEST_F(GameSessionTest, TheScreensWorkOnTheSessionInForce) {
  GameSession& session = GetGameSession();
  // Addresses are compared, not contents: with a copy, whatever a screen writes would not reach
  // the session.
  EXPECT_EQ(&GetMessageWindow(), &session.messageWindow);
  EXPECT_EQ(&GetSelectLists(), &session.selectLists);
  EXPECT_EQ(&GetSelectList(SelectListId::ShopBuy), &session.selectLists[SelectListId::ShopBuy]);
  EXPECT_EQ(&GetInputBox(), &session.inputBox);
  SetMainMenuStep(MainMenuEquipSlots);
  EXPECT_EQ(session.mainMenuStep, MainMenuEquipSlots);
}

TEST_F(GameSessionTest, ANewGameStartsFromAFreshSession) {
  // The parts are first moved off their starting values, as the checks after StartNewGame would
  // otherwise pass without any reset.
  GetMessageWindow().AddLine("hello");
  GetMessageWindow().StepBlink();
  CSelectMgr& choice = SetUpSelectList(SelectListId::ScriptChoice, 2);
  choice.Add("yes", "ID_Yes");
  SetMainMenuStep(MainMenuSave);
  SetInputCaption("caption");
  SetInputValue("typed");
  ShowInputBox();
  GetGameContext().mode = ModeInputBox;
  // Enter closes the box; its repeats are the box's while the key stays down.
  Null().Input().SetKeyDown(vk::Return, true);
  ASSERT_TRUE(InputBoxKeyDown(vk::Return));
  UpdateInputBox();
  // This check and the next show that the old session holds a typed text and still claims the key.
  // Without that, the last checks of the test would prove nothing.
  ASSERT_EQ(GetInputText(), "typed");
  ASSERT_TRUE(InputBoxKeyDown(vk::Return));

  StartNewGame();

  // Fetched only after StartNewGame, since a reference from before could point into the replaced
  // session.
  const CMessageWindow& window = GetMessageWindow();
  EXPECT_TRUE(window.IsEmpty());
  EXPECT_EQ(window.BlinkCountdown(), 0);
  EXPECT_TRUE(window.MarkerVisible());
  // Running up to Count covers a list added to the enum later as well.
  for (int i = 0; i < static_cast<int>(SelectListId::Count); ++i) {
    const auto id = static_cast<SelectListId>(i);
    EXPECT_TRUE(GetSelectList(id).Cells().empty()) << SelectListName(id);
    // A fresh list is empty but must already carry its own log name.
    EXPECT_EQ(GetSelectList(id).LogName(), SelectListName(id));
    EXPECT_EQ(GetSelectList(id).GetSelectedId(), "");
  }
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  const CInputBox& box = GetInputBox();
  // The new box is already created but hidden, with its default prompt in place of "caption".
  EXPECT_TRUE(box.created);
  EXPECT_FALSE(IsInputBoxShown());
  EXPECT_EQ(box.window.GetText(), Utf8ToSjis("文字を入力してください"));
  EXPECT_EQ(box.window.width, 200);
  EXPECT_EQ(box.edit.GetText(), "");
  EXPECT_EQ(GetInputText(), "");
  EXPECT_FALSE(IsInputCancelled());
  // No key release was sent, so Return is still down in the null input, yet the new session does
  // not claim it.
  EXPECT_FALSE(InputBoxKeyDown(vk::Return));  // the closing key is the old session's
}

}  // namespace
