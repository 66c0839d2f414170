#include "game/game_mode.h"

#include "game/game_context.h"
#include "game/game_session.h"
#include "game/screens.h"
#include "game/title_screen.h"
#include "game/input_box.h"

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
  SetUpTitleMenu();
  ctx.cursorKind = 2;
  ctx.cameraMode = 0;
}

void StartNewGame() {
  StartNewSession();
  // The new game's player, world and first scene are built here, then StartPlay, as they arrive.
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
  SetUpMainMenu();
  ctx.mode = ModeMainMenu;
}

void OpenInputBox() {
  ShowSystemCursor();
  ShowInputBox();
  GetGameContext().mode = ModeInputBox;
}
