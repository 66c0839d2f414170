#pragma once
// The screens that frame play: the title menu (its list; the picture and music are the title
// screen's), the ending, the game over, the main menu with its sub-states, and the script
// choice. Each is a set-up called once when it opens and an update and a draw that the mode
// dispatcher calls once per frame. Every choice goes through the selection lists (select.h);
// every decision is made with the mouse.
//
// Updates return false only where the program must end ("終了" on the title). Draws draw only
// their own part: where a mode shows the world behind a screen, the dispatcher draws the world
// first.

class JsonWriter;

// --- title menu (mode 0) ---

// The title list: 1 x 3 cells of 150 x 24, centred horizontally, at the configuration's
// title_menu_back_y: "始めから" ID_Start, "続きから" ID_Continue, "終了" ID_End.
void SetUpTitleMenu();
// Polls the title list. False when "終了" was decided: the program ends after this update.
bool UpdateTitleMenu();
void DrawTitleMenu();

// --- ending (mode 1) ---

// The music "ending".
void SetUpEnding();
// A fresh left click returns to the title.
bool UpdateEndingScreen();
// The "ending" picture, whole and untinted at (0, 0).
void DrawEnding();

// --- game over (mode 2) ---


// The music "game_over"; the orbit camera to its start; cameraMode 1.
void SetUpGameOver();
// A fresh left click returns to the title.
bool UpdateGameOverScreen();
// "Game Over" in the large font, opaque red, centred by the font size estimate (over the world).
void DrawGameOverText();

// --- main menu (mode 6) ---

enum MainMenuStep {
  MainMenuTop = 0,
  MainMenuItems = 1,
  MainMenuItemAction = 2,
  MainMenuStatus = 3,
  MainMenuEquipChoice = 4,
  MainMenuEquipSlots = 5,
  MainMenuSave = 6,
};

// A window of the main menu other than the top menu. The top menu opens it (open, then its
// sub-state) only once it is registered; until then choosing it only plays the list's sound.
// Its update returns to the top menu itself (SetMainMenuStep(MainMenuTop)).
struct MainMenuWindow {
  void (*open)() = nullptr;
  void (*update)() = nullptr;
  void (*draw)() = nullptr;  // null: its list (item list, item action, equipment choice, save list)
};
void SetMainMenuWindow(int step, const MainMenuWindow& window);

// OpenMainMenu's part: the main-menu list (1 x 5, 250 x 24, centred: アイテム, 装備, ステータス,
// セーブ, タイトルに戻る), the item-action list and the item list; sub-state 0.
void SetUpMainMenu();
// By sub-state. When the top menu reports the end: EnableControl, then ReturnToPlay.
bool UpdateMainMenu();
// The top menu: true when it reports the end of the menu (a right click).
bool UpdateTopMenu();
// By sub-state (over the world).
void DrawMainMenu();
int GetMainMenuStep();
void SetMainMenuStep(int step);

// --- script choice (mode 7) ---

// Polls the script choice list; on a result clears it and returns to play.
bool UpdateChoice();
void DrawChoice();

// --- automation ---

// "selectList" (the active list: its name, hovered cell, selected cell), "mainMenuStep" and
// "inputBox" (shown, caption, value, text, cancelled, rectangle), into an open JSON object.
void WriteScreensState(JsonWriter& json);
