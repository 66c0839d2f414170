#pragma once
// The session: the state of one play-through, in one object. A new game and a loaded game start
// from a fresh one; the tables and the device stay process-wide (core/process_state.h). The
// operations of the message window, the selection lists, the main menu and the input box work
// on the members here through their own accessors (GetMessageWindow, GetSelectLists,
// GetMainMenuStep, GetInputBox).

#include <memory>

#include "game/input_box.h"
#include "game/message_window.h"
#include "game/screens.h"
#include "game/select.h"

class GameSession {
 public:
  GameSession() = default;
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  CMessageWindow messageWindow;
  SelectLists selectLists;
  int mainMenuStep = MainMenuTop;
  CInputBox inputBox;
  InputBoxKeyState inputBoxKeys;

  // The rest of a play-through joins here as its subsystem arrives: the cameras, the world list,
  // the player, the common script, money and the inventories. The event board is not one of
  // them: its notices outlive a new game and a load, so it is process state.
};

// The session in force (a bare one, as at process start, until StartNewSession).
GameSession& GetGameSession();
// Replaces the session with a fresh one as a play-through starts it: everything as at process
// start, the input box created (hidden), as Game::Init leaves it. References into the old
// session are no longer valid.
void StartNewSession();
