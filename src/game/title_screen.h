#pragma once
// The game rules and screens.
//
// Owns the RPG side of the game: the screens that frame play (title, ending, game over, main
// menu), and as they arrive the item and character tables, money, status, inventory, equipment,
// save and load, selection lists, the message window, item windows and the shop. Each screen is
// a set-up called when it opens and an update and a draw that the mode dispatcher calls once per
// frame. It may call app (context, mode entry), data, render, sound and world; it draws only
// through render (sprite, fonts) and never includes SDL or OpenGL.
//
// This file: the title screen.

// Prepares the title screen when it opens.
void SetUpTitle();
// The title picture, the whole "title" image untinted at (0, 0).
void DrawTitle();
