/*
 * Runs the load menu, the main menu's save window and the save point on top of the slot lists.
 * Opening a screen refills its list from the files; each update polls that list once and acts only
 * on a cancel or a decision. Both save screens share SaveFromList and stay open after saving, so
 * cancelling is the way out that their updates provide.
 */
#include "game/save_screens.h"

#include <string>

#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/save_load.h"
#include "game/screens.h"
#include "game/select.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "sound/music.h"

namespace {

// A decision with a file name saves into it, then the list shows the slots afresh.
void SaveFromList(SelectListId id) {
  CSelectMgr& list = GetSelectList(id);
  const std::string fileName = list.GetSelectedId();
  if (fileName.empty()) return;
  // The result is not needed: Save has already reported a failure, and the refill shows what the
  // files hold in either case.
  CSavePlayer().Save(fileName);
  FillSlotList(id);
}

void OpenSaveWindow() { FillSlotList(SelectListId::SaveListMenu); }

void UpdateSaveWindow() {
  const int result = GetSelectList(SelectListId::SaveListMenu).Poll();
  if (result == CSelectMgr::Cancelled) {
    SetMainMenuStep(MainMenuTop);
  } else if (result == CSelectMgr::Decided) {
    SaveFromList(SelectListId::SaveListMenu);
  }
}

}  // namespace

void OpenLoadMenu() {
  FillSlotList(SelectListId::LoadList);
  StartMusicById("load");
  GameContext& ctx = GetGameContext();
  ctx.mode = ModeLoadMenu;
  ctx.cursorKind = 2;
}

bool UpdateLoadMenu() {
  CSelectMgr& list = GetSelectList(SelectListId::LoadList);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) {
    EnterTitle();
  } else if (result == CSelectMgr::Decided) {
    // The list belongs to the session that a successful load replaces: nothing of it is read
    // after this point.
    const std::string fileName = list.GetSelectedId();
    // On false the old session is in force again, list included, so the player stays in the load
    // menu and can pick another slot.
    if (!fileName.empty()) LoadGame(fileName);
  }
  return true;
}

void DrawLoadMenu() {
  // The full background goes first, so that the list is drawn over it.
  GetSprite().Draw(GetTexture("load"), 0, 0, 0xFFFFFFFFu);
  GetSelectList(SelectListId::LoadList).Draw();
}

MainMenuWindow SaveMenuWindow() {
  MainMenuWindow window;
  window.open = OpenSaveWindow;
  window.update = UpdateSaveWindow;
  return window;
}

void RegisterSaveWindow() { SetMainMenuWindow(MainMenuSave, SaveMenuWindow()); }

void OpenSavePoint() {
  FillSlotList(SelectListId::SaveListPoint);
  GameContext& ctx = GetGameContext();
  ctx.mode = ModeSavePoint;
  ctx.cursorKind = 2;
}

bool UpdateSavePoint() {
  const int result = GetSelectList(SelectListId::SaveListPoint).Poll();
  if (result == CSelectMgr::Cancelled) {
    ReturnToPlay();
  } else if (result == CSelectMgr::Decided) {
    SaveFromList(SelectListId::SaveListPoint);
  }
  return true;
}

void DrawSavePointList() { GetSelectList(SelectListId::SaveListPoint).Draw(); }
