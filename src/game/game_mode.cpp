#include "game/game_mode.h"

#include "core/keys.h"
#include "game/game_context.h"
#include "game/input_box.h"
#include "game/message_window.h"
#include "render/shader.h"
#include "sound/sound_table.h"
#include "data/start_data.h"
#include "game/game_session.h"
#include "game/new_game.h"
#include "game/play_timer.h"
#include "game/screens.h"
#include "game/title_screen.h"

void ShowSystemCursor() { platform::Get().cursor.ShowUntilVisible(); }

void HideSystemCursor() { platform::Get().cursor.HideUntilHidden(); }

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
  GameSession& session = GetGameSession();
  session.player = std::make_unique<CSessionPlayer>();
  ApplyTo(GetPlayerInitStatus(), session.player->GetStatus(), session.money);
  ApplyTo(GetPlayerInitItem(), session.items);
  ApplyTo(GetPlayerInitEquip(), *session.player->GetEquip());
  StartPlayTimer(0);
  // The world and the first scene are built here once they exist.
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

namespace {

bool FreshLeftClick() { return GetGameContext().keyHold[vk::LButton] == 1; }


bool UpdateTitle() { return UpdateTitleMenu(); }

bool UpdateEnding() { return UpdateEndingScreen(); }

bool UpdateGameOver() { return UpdateGameOverScreen(); }

bool UpdateInputBoxMode() {
  if (UpdateInputBox() != InputBoxResult::None) ReturnToPlay();
  return true;
}

bool UpdateNothing() { return true; }

bool UpdatePlayMode() {
  UpdatePlay();
  return true;
}

bool UpdateMessageWait() {
  if (FreshLeftClick()) {
    GetSoundDBMgr().PlayNextMessage();
    ReturnToPlay();
  }
  return true;
}

bool UpdateTransitionIn() {
  GameContext& ctx = GetGameContext();
  ctx.transitionAlpha += ctx.transitionStep;
  if (ctx.transitionAlpha >= 256) ctx.transitionAlpha = 255;
  if (ctx.transitionAlpha == 255) ReturnToPlay();
  return true;
}

bool UpdateTransitionOut() {
  GameContext& ctx = GetGameContext();
  ctx.transitionAlpha -= ctx.transitionStep;
  if (ctx.transitionAlpha < 0) ctx.transitionAlpha = 0;
  if (ctx.transitionAlpha == 0) ReturnToPlay();
  return true;
}

bool UpdateWaitFrames() {
  GameContext& ctx = GetGameContext();
  ctx.waitFrames -= 1;
  if (ctx.waitFrames <= 0) ReturnToPlay();
  return true;
}

void DrawTitleScreen() {
  DrawTitle();
  DrawTitleMenu();
}
void DrawEndingScreen() { DrawEnding(); }
void DrawGameOverScreen() {
  DrawWorld();
  DrawGameOverText();
}
void DrawLoadMenu() {}         // the save slots
void DrawWorldThenSavePoint() { DrawWorld(); }
void DrawWorldThenMainMenu() {
  DrawWorld();
  DrawMainMenu();
}
void DrawWorldThenChoice() {
  DrawWorld();
  DrawChoice();
}
void DrawWorldThenInputBox() {
  DrawWorld();
  DrawInputBox();
}
void DrawWorldThenShop() { DrawWorld(); }

const ModeEntry kModes[ModeCount] = {
    {"title", UpdateTitle, DrawTitleScreen},
    {"ending", UpdateEnding, DrawEndingScreen},
    {"game_over", UpdateGameOver, DrawGameOverScreen},
    {"load_menu", UpdateNothing, DrawLoadMenu},
    {"save_point", UpdateNothing, DrawWorldThenSavePoint},
    {"play", UpdatePlayMode, DrawWorld},
    {"main_menu", UpdateMainMenu, DrawWorldThenMainMenu},
    {"choice", UpdateChoice, DrawWorldThenChoice},
    {"message_wait", UpdateMessageWait, DrawWorld},
    {"shop", UpdateNothing, DrawWorldThenShop},
    {"input_box", UpdateInputBoxMode, DrawWorldThenInputBox},
    {"transition_in", UpdateTransitionIn, DrawWorld},
    {"transition_out", UpdateTransitionOut, DrawWorld},
    {"wait_frames", UpdateWaitFrames, DrawWorld},
};

// Values outside the table update nothing and draw the world.
const ModeEntry kUnknownMode = {"unknown", UpdateNothing, DrawWorld};

}  // namespace

const ModeEntry& GetModeEntry(std::int32_t mode) {
  if (mode < 0 || mode >= ModeCount) return kUnknownMode;
  return kModes[mode];
}

void DrawWorld() {
  BeginWorldPass();
  // The world objects draw here, then each one's status overlay, once the world exists.
  EndShaderPass();
}

void UpdatePlay() {
  // The common script, the world objects, the camera and a pending scene change run here, in
  // that order, as those subsystems arrive.
}

