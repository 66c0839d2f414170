#pragma once
// game: the RPG rules, the screens and the state of one play-through.
//
// Owns: the game modes, their table of updates and draws and the mode entry operations
// (game/game_mode.h), the game context (game/game_context.h), the screens that frame play
// (title, ending, game over, main menu: game/title_screen.h, game/screens.h), the selection lists
// (game/select.h), the message window (game/message_window.h), the input box
// (game/input_box.h), the main menu's item, status and equipment windows (game/item_windows.h),
// the shop (game/shop.h), saving and loading with the slot screens and the save folder
// (game/save_format.h, game/save_load.h, game/save_screens.h, game/save_folder.h); the item and
// character tables, money, status, inventory, equipment, and the session state of one
// play-through, which a new game and a loaded game start afresh.
// May call: every folder below it (core, platform, data, render, sound, model, collision, script,
// world). It draws only through render and never includes SDL or OpenGL.
// Called by: app only.
// Implements the script host (script/script_host.h, game/script_host.h) that the world's scripts
// act through: messages, choices, money and items, the shop's goods, mode changes, the input box,
// music and sounds, the global variables and the event board.
