/*
 * Switches between the game's modes and supplies the update and draw of each. The mode number in
 * the shared game context selects a table row; the entry operations prepare screen, cursor or
 * control and store the number, and the waiting and transition modes hand back to play through
 * ReturnToPlay. Play's own update runs the common script, the world's objects, the camera and,
 * last, a requested scene change. Many draws lay the mode's window over the world.
 */
#include "game/game_mode.h"

#include <limits>

#include "core/keys.h"
#include "game/game_context.h"
#include "game/input_box.h"
#include "game/message_window.h"
#include "render/shader.h"
#include "sound/sound_table.h"
#include "data/process_exit.h"
#include "game/game_session.h"
#include "game/scene_builder.h"
#include "script/script_mgr.h"
#include "sound/music.h"
#include "world/change_scene.h"
#include "world/scene.h"
#include "world/world_list.h"
#include "game/save_screens.h"
#include "game/screens.h"
#include "game/title_screen.h"
#include "game/item_windows.h"
#include "game/shop.h"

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

bool StartNewGame() {
  // The session is replaced before the build; the other way round, the new game would be built in
  // a world that is then destroyed.
  StartNewSession();
  return CSceneBuilder().BuildNewGame();
}

// Leaves controlEnabled as it was. OpenMainMenu clears it, so getting control back after that menu
// takes EnableControl as well.
void ReturnToPlay() {
  HideSystemCursor();
  GetGameContext().mode = ModePlay;
}

void StartPlay() {
  ReturnToPlay();
  StartMusicById(GetSceneSettings().bgmId);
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
  InstallItemWindows();
  SetUpMainMenu();
  RegisterSaveWindow();
  ctx.mode = ModeMainMenu;
}

void OpenInputBox() {
  ShowSystemCursor();
  ShowInputBox();
  GetGameContext().mode = ModeInputBox;
}

namespace {

// Tests for exactly 1, so a button whose hold count has gone past that is not taken as another
// click.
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

// Clamping to 255 makes the equality test below reachable for steps that do not divide evenly.
// From 0 with step 20, the 13th update computes 260, stores 255 and returns to play at once.
bool UpdateTransitionIn() {
  GameContext& ctx = GetGameContext();
  ctx.transitionAlpha += ctx.transitionStep;
  if (ctx.transitionAlpha >= 256) ctx.transitionAlpha = 255;
  if (ctx.transitionAlpha == 255) ReturnToPlay();
  return true;
}

// The same walk downwards: from 255 with step 20, the 13th update computes -5, stores 0 and
// returns to play.
bool UpdateTransitionOut() {
  GameContext& ctx = GetGameContext();
  ctx.transitionAlpha -= ctx.transitionStep;
  if (ctx.transitionAlpha < 0) ctx.transitionAlpha = 0;
  if (ctx.transitionAlpha == 0) ReturnToPlay();
  return true;
}

// Counts down before testing: 3 ends on the third update, while 1, 0 and negative counts end on
// the first.
bool UpdateWaitFrames() {
  GameContext& ctx = GetGameContext();
  // Saturating, as the action manager's wait: the lowest count ends on the next frame.
  if (ctx.waitFrames > std::numeric_limits<std::int32_t>::min()) ctx.waitFrames -= 1;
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
void DrawWorldThenSavePoint() {
  DrawWorld();
  DrawSavePointList();
}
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
void DrawWorldThenShop() {
  DrawWorld();
  DrawShop();
}

// Indexed by GameMode, so the rows must stand in the enum's order. A row left out at the end would
// compile and leave null function pointers.
const ModeEntry kModes[ModeCount] = {
    {"title", UpdateTitle, DrawTitleScreen},
    {"ending", UpdateEnding, DrawEndingScreen},
    {"game_over", UpdateGameOver, DrawGameOverScreen},
    {"load_menu", UpdateLoadMenu, DrawLoadMenu},
    {"save_point", UpdateSavePoint, DrawWorldThenSavePoint},
    {"play", UpdatePlayMode, DrawWorld},
    {"main_menu", UpdateMainMenu, DrawWorldThenMainMenu},
    {"choice", UpdateChoice, DrawWorldThenChoice},
    {"message_wait", UpdateMessageWait, DrawWorld},
    {"shop", UpdateShopMode, DrawWorldThenShop},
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
  CWorld& world = *GetGameSession().world;
  BeginWorldPass();
  world.DrawObjects();
  // The status overlays come after the shader pass has ended, so they lie over the objects.
  EndShaderPass();
  world.DrawStatus();
}

void UpdateCamera() {
  CWorld& world = *GetGameSession().world;
  // Only 1 selects the orbit camera; every other value gives the player camera.
  if (GetGameContext().cameraMode == 1) {
    world.GetOrbitCamera().Update(world, world.GetCameraTarget());
  } else {
    world.GetPlayerCamera().Update(world, world.GetCameraTarget());
  }
}

void UpdatePlay() {
  const GameContext& ctx = GetGameContext();
  CWorld& world = *GetGameSession().world;
  if (ctx.sceneScriptsActive && world.GetCommonScript() != nullptr) world.GetCommonScript()->Update();
  world.UpdateObjects();
  // Without control the camera stands still while scripts and objects go on updating.
  if (ctx.controlEnabled) UpdateCamera();
  ChangeScene& request = GetChangeScene();
  if (request.requested) {
    // The last request of the frame is the one carried out; a scene that cannot be loaded has
    // reported itself and ends the game.
    if (!ChangeSceneTo(request)) ExitProcess(1);
    // Cleared once carried out; left set, it would change the scene again on the next play update.
    request.requested = false;
  }
}

