#include "app/game_mode.h"

#include "app/game_context.h"
#include "game/title_screen.h"

void ShowSystemCursor() {
  platform::CursorDisplay& cursor = platform::Get().cursor;
  while (cursor.ShowCursor(true) < 0) {
  }
}

void HideSystemCursor() {
  platform::CursorDisplay& cursor = platform::Get().cursor;
  while (cursor.ShowCursor(false) >= 0) {
  }
}

void CentreSystemCursor() {
  GameContext& ctx = GetGameContext();
  platform::Get().input->SetCursorPos({ctx.screenWidth / 2, ctx.screenHeight / 2});
}

void EnterTitle() {
  GameContext& ctx = GetGameContext();
  ctx.controlEnabled = false;
  ctx.mode = ModeTitle;
  SetUpTitle();
  ctx.cursorKind = 2;
  ctx.cameraMode = 0;
}

void ReturnToPlay() {
  HideSystemCursor();
  GetGameContext().mode = ModePlay;
}

void StartPlay() {
  ReturnToPlay();
  // The current scene's music starts here once scenes and music exist.
  EnableControl();
}

void EnableControl() {
  CentreSystemCursor();
  GetGameContext().controlEnabled = true;
}

void OpenMainMenu() {
  GameContext& ctx = GetGameContext();
  ctx.controlEnabled = false;
  ctx.cursorKind = 2;
  // The main menu's list and its step are prepared here once the menu exists.
  ctx.mode = ModeMainMenu;
}

void OpenInputBox() {
  ShowSystemCursor();
  // The input box is centred, focused and shown here once it exists.
  GetGameContext().mode = ModeInputBox;
}
