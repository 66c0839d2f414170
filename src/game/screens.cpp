#include "game/screens.h"

#include <string>

#include "game/game_context.h"
#include "game/game_mode.h"
#include "core/json_writer.h"
#include "data/report.h"
#include "data/sjis.h"
#include "game/game_session.h"
#include "game/select.h"
#include "render/font.h"
#include "render/image_table.h"
#include "game/input_box.h"
#include "game/item_windows.h"
#include "game/shop.h"
#include "game/save_screens.h"
#include "render/sprite.h"
#include "sound/music.h"
#include "core/process_state.h"
#include "data/process_exit.h"
#include "world/world_list.h"

namespace {

bool FreshLeftClick() { return GetGameContext().keyHold[vk::LButton] == 1; }

// Captions are written in UTF-8 here and joined to the game's Shift-JIS text once.
struct Texts {
  std::string start = Utf8ToSjis("始めから");
  std::string resume = Utf8ToSjis("続きから");
  std::string end = Utf8ToSjis("終了");
  std::string item = Utf8ToSjis("アイテム");
  std::string equip = Utf8ToSjis("装備");
  std::string status = Utf8ToSjis("ステータス");
  std::string save = Utf8ToSjis("セーブ");
  std::string title = Utf8ToSjis("タイトルに戻る");
  std::string backToTitle = Utf8ToSjis("本当にタイトルに戻っても良いですか？");
};

const Texts& T() {
  static const Texts texts;
  return texts;
}

// The windows registered with the main menu: wiring of the process, not of a play-through (the
// menu's step is the session's).
struct MainMenuWindows {
  MainMenuWindow windows[MainMenuSave + 1];
};

MainMenuWindows& Menu() {
  static MainMenuWindows state;
  return state;
}

int& Step() { return GetGameSession().mainMenuStep; }

bool IsWindowStep(int step) { return step > MainMenuTop && step <= MainMenuSave; }

// Opens a registered window of the top menu; an unregistered one leaves the menu as it is.
void OpenWindow(int step) {
  const MainMenuWindow& window = Menu().windows[step];
  if (window.update == nullptr) return;
  if (window.open != nullptr) window.open();
  Step() = step;
}

// The list a sub-state draws when its window brings no draw of its own.
CSelectMgr* StepList(int step) {
  switch (step) {
    case MainMenuTop: return &GetSelectList(SelectListId::MainMenu);
    case MainMenuItems: return &GetSelectList(SelectListId::ItemList);
    case MainMenuItemAction: return &GetSelectList(SelectListId::ItemAction);
    case MainMenuEquipChoice: return &GetSelectList(SelectListId::EquipChoice);
    case MainMenuEquipSlots: return &GetSelectList(SelectListId::EquipSlots);
    case MainMenuSave: return &GetSelectList(SelectListId::SaveListMenu);
    default: return nullptr;
  }
}

// The list that the current mode polls, for the state dump; null when none does.
CSelectMgr* ActiveList() {
  switch (GetGameContext().mode) {
    case ModeTitle: return &GetSelectList(SelectListId::TitleMenu);
    case ModeLoadMenu: return &GetSelectList(SelectListId::LoadList);
    case ModeSavePoint: return &GetSelectList(SelectListId::SaveListPoint);
    case ModeMainMenu: return StepList(Step());
    case ModeChoice: return &GetSelectList(SelectListId::ScriptChoice);
    case ModeShop: return &GetShopList();
    default: return nullptr;
  }
}

}  // namespace

// --- title menu ---

void SetUpTitleMenu() {
  CSelectMgr& list = SetUpSelectList(SelectListId::TitleMenu);
  list.Add(T().start, "ID_Start");
  list.Add(T().resume, "ID_Continue");
  list.Add(T().end, "ID_End");
}

bool UpdateTitleMenu() {
  CSelectMgr& list = GetSelectList(SelectListId::TitleMenu);
  // A cancel only plays "cancel", which the list does itself.
  if (list.Poll() != CSelectMgr::Decided) return true;
  const std::string id = list.GetSelectedId();
  if (id == "ID_End") return false;
  if (id == "ID_Start") {
    // The title list belongs to the session that StartNewGame replaces: nothing of it is read
    // after this point.
    if (!StartNewGame()) ExitProcess(1);
    StartPlay();
    return true;
  }
  if (id == "ID_Continue") OpenLoadMenu();
  return true;
}

void DrawTitleMenu() { GetSelectList(SelectListId::TitleMenu).Draw(); }

// --- ending ---

void SetUpEnding() { StartMusicById("ending"); }

bool UpdateEndingScreen() {
  if (FreshLeftClick()) EnterTitle();
  return true;
}

void DrawEnding() { GetSprite().Draw(GetTexture("ending"), 0, 0, 0xFFFFFFFFu); }

// --- game over ---

void SetUpGameOver() {
  StartMusicById("game_over");
  GetGameSession().world->GetOrbitCamera().Start();
  GetGameContext().cameraMode = 1;
}

bool UpdateGameOverScreen() {
  if (FreshLeftClick()) EnterTitle();
  // The orbit camera keeps circling until the click.
  UpdateCamera();
  return true;
}

void DrawGameOverText() {
  const GameContext& ctx = GetGameContext();
  CFontMgr& font = GetLargeFont();
  // The text's width is estimated as nine half-width characters of the font's size.
  const int s = font.GetHeight();
  const int x = ctx.screenWidth / 2 - (9 * s / 2) / 2;
  const int y = ctx.screenHeight / 2 - s / 2;
  CTextDrawScope scope;
  font.SetColor(0xFFFF0000u);
  font.DrawText("Game Over", x, y);
  font.SetColor(0xFFFFFFFFu);
}

// --- main menu ---

void SetMainMenuWindow(int step, const MainMenuWindow& window) {
  if (IsWindowStep(step)) Menu().windows[step] = window;
}

void SetUpMainMenu() {
  CSelectMgr& list = SetUpSelectList(SelectListId::MainMenu);
  list.Add(T().item, "ID_Item");
  list.Add(T().equip, "ID_Equip");
  list.Add(T().status, "ID_Status");
  list.Add(T().save, "ID_Save");
  list.Add(T().title, "ID_Title");
  SetUpItemAction();
  SetUpItemList();
  Step() = MainMenuTop;
}

bool UpdateTopMenu() {
  CSelectMgr& list = GetSelectList(SelectListId::MainMenu);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) return true;
  if (result != CSelectMgr::Decided) return false;
  const std::string id = list.GetSelectedId();
  if (id == "ID_Item") {
    OpenWindow(MainMenuItems);
  } else if (id == "ID_Status") {
    OpenWindow(MainMenuStatus);
  } else if (id == "ID_Equip") {
    OpenWindow(MainMenuEquipSlots);
  } else if (id == "ID_Save") {
    OpenWindow(MainMenuSave);
  } else if (id == "ID_Title") {
    if (AskYesNo(T().backToTitle, "")) EnterTitle();
  }
  return false;
}

bool UpdateMainMenu() {
  const int step = Step();
  if (step == MainMenuTop) {
    if (UpdateTopMenu()) {
      EnableControl();
      ReturnToPlay();
    }
    return true;
  }
  if (IsWindowStep(step) && Menu().windows[step].update != nullptr) {
    Menu().windows[step].update();
  } else {
    Step() = MainMenuTop;  // a sub-state nobody drives would lock the menu
  }
  return true;
}

void DrawMainMenu() {
  const int step = Step();
  if (IsWindowStep(step) && Menu().windows[step].draw != nullptr) {
    Menu().windows[step].draw();
    return;
  }
  if (CSelectMgr* list = StepList(step)) list->Draw();
}

int GetMainMenuStep() { return Step(); }
void SetMainMenuStep(int step) { Step() = step; }

// --- script choice ---

bool UpdateChoice() {
  CSelectMgr& list = GetSelectList(SelectListId::ScriptChoice);
  if (list.Poll() != CSelectMgr::None) {
    list.Clear();
    ReturnToPlay();
  }
  return true;
}

void DrawChoice() { GetSelectList(SelectListId::ScriptChoice).Draw(); }

// --- automation ---

void WriteScreensState(JsonWriter& json) {
  if (const CSelectMgr* list = ActiveList()) {
    json.BeginObject("selectList");
    json.String("name", list->LogName());
    json.Int("cells", static_cast<long long>(list->Cells().size()));
    json.Int("hovered", list->HoveredIndex());
    json.BeginArray("captions");
    for (const CSelect& cell : list->Cells()) json.String({}, SjisToUtf8(cell.caption));
    json.EndArray();
    json.BeginObject("selected");
    json.Int("number", list->GetSelectedNumber());
    json.String("id", SjisToUtf8(list->GetSelectedId()));
    json.String("caption", SjisToUtf8(list->GetSelectedCaption()));
    json.EndObject();
    json.EndObject();
  } else {
    json.Null("selectList");
  }
  json.Int("mainMenuStep", Step());
  const CInputBox& box = GetInputBox();
  json.BeginObject("inputBox");
  json.Bool("shown", box.window.IsVisible());
  json.String("caption", SjisToUtf8(box.window.GetText()));
  json.String("value", SjisToUtf8(box.edit.GetText()));
  json.String("text", SjisToUtf8(box.inputText));
  json.Bool("cancelled", box.inputCancelled);
  json.BeginArray("rect").Int({}, box.window.x).Int({}, box.window.y).Int({}, box.window.width).Int({}, box.window.height).EndArray();
  json.EndObject();
}

namespace {
const ProcessStateReset kMainMenuWindowsReset("main menu windows", ResetStage::Game, [] { Menu() = MainMenuWindows{}; });
}  // namespace
