#pragma once
// The three slot screens: the load screen that "続きから" opens from the title (mode 3), the save
// window of the main menu (its sub-state 6) and the save point that a script's save_point opens
// (mode 4). Each shows the eight slots (FillSlotList, game/save_load.h); a decision on a slot
// loads it or saves into it (over the old save, without asking), and a save fills the list again
// so that the slot shows its new summary while the window stays open.

struct MainMenuWindow;

// --- load screen (mode 3) ---

// The load list filled, the music "load", mode 3 and the select cursor.
void OpenLoadMenu();
// Polls the load list: a cancel returns to the title, a decision loads that slot's game (a slot
// that cannot be loaded leaves the screen as it is).
bool UpdateLoadMenu();
// The whole "load" picture untinted at (0, 0), then the load list.
void DrawLoadMenu();

// --- the main menu's save window (sub-state 6) ---

// Open: the save list filled. Update: a cancel goes back to the top menu, a decision saves.
// Draw: the save list (the menu's own).
MainMenuWindow SaveMenuWindow();
// Registers it with the main menu.
void RegisterSaveWindow();

// --- save point (mode 4) ---

// The save-point list filled, mode 4 and the select cursor.
void OpenSavePoint();
// Polls the save-point list: a cancel returns to play, a decision saves.
bool UpdateSavePoint();
// The save-point list (over the world).
void DrawSavePointList();
