#pragma once
// Mode entry operations, callable from every subsystem. A mode change takes effect as follows:
// the update that changed it finishes its own step, and the draw of the same frame already uses
// the new mode.

void EnterTitle();
// A new play-through ("始めから", and a loaded game before its file is read): a fresh session.
void StartNewGame();
void ReturnToPlay();
void StartPlay();
void EnableControl();
void OpenMainMenu();
void OpenInputBox();

// ShowCursor(TRUE) until the display count is 0 or more / ShowCursor(FALSE) until it is below 0.
void ShowSystemCursor();
void HideSystemCursor();
// Moves the system cursor to the centre of the client area (integer halves).
void CentreSystemCursor();
