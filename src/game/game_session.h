#pragma once
// The session: the state of one play-through, in one object. A new game and a loaded game start
// from a fresh one; the tables and the device stay process-wide (core/process_state.h). The
// operations of the message window, the selection lists, the main menu and the input box work
// on the members here through their own accessors (GetMessageWindow, GetSelectLists,
// GetMainMenuStep, GetInputBox).

#include <memory>

#include "game/event_board.h"
#include "game/input_box.h"
#include "game/inventory.h"
#include "game/item_windows.h"
#include "game/message_window.h"
#include "game/screens.h"
#include "game/select.h"
#include "script/variable.h"
#include "world/world_list.h"
#include "world/money.h"

class GameSession {
 public:
  GameSession();
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  CMessageWindow messageWindow;
  SelectLists selectLists;
  int mainMenuStep = MainMenuTop;
  ItemWindowChoice itemChoice;
  int shopStep = 0;  // 0 top, 1 buying, 2 selling
  CInputBox inputBox;
  InputBoxKeyState inputBoxKeys;

  // Amount 999 of 9999 as at process start; the game initialisation sets the limit from max_gold
  // and a fresh session keeps the limit of the one it replaces.
  CMoney money;
  CItemMgr items{true};
  CItemMgr shopGoods;
  // The world of the play-through: its objects, the player, the cameras and the common script.
  // Empty before a new game (or a loaded one) is built.
  std::unique_ptr<CWorld> world;
  // The play-through's script variables (the "g." store): empty for a new game, saved with it.
  CVariable globals;
  // The event board. A new game starts with an empty one, so that a notice left from an earlier
  // play-through never satisfies the new one's checks.
  CEventBoard eventBoard;
};

// The session in force (a bare one, as at process start, until StartNewSession).
GameSession& GetGameSession();
// Replaces the session with a fresh one as a play-through starts it: everything as at process
// start, the input box created (hidden), as Game::Init leaves it. References into the old
// session are no longer valid.
void StartNewSession();
// Puts next in force and hands back the session it replaces, which stays whole: a load builds
// its game in a fresh session and puts the old one back when the build fails.
std::unique_ptr<GameSession> ExchangeSession(std::unique_ptr<GameSession> next);
