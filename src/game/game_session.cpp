/*
 * Owns the current session, created on first use and replaced whole by a new game, an exchange or
 * a process reset. A reference from GetGameSession belongs to the session current at that call, so
 * fetch it again after a replacement.
 */
#include "game/game_session.h"

#include <utility>

#include "core/process_state.h"
#include "game/game_shell.h"

GameSession::GameSession() : world(std::make_unique<CWorld>(GetGameShell())) {}

// The world goes first: its objects' scripts and equipment refer to nothing else of the session.
GameSession::~GameSession() { world.reset(); }

namespace {

std::unique_ptr<GameSession>& Current() {
  static std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
  return session;
}

}  // namespace

GameSession& GetGameSession() { return *Current(); }

void StartNewSession() {
  // Read before the old session is destroyed, as the limit outlasts a play-through.
  const std::int32_t moneyLimit = Current()->money.GetMax();
  Current() = std::make_unique<GameSession>();
  Current()->money.SetMax(moneyLimit);
  CreateInputBox();
}

std::unique_ptr<GameSession> ExchangeSession(std::unique_ptr<GameSession> next) {
  std::swap(Current(), next);
  return next;
}

namespace {
const ProcessStateReset kGameSessionReset("game session", ResetStage::Session, [] { Current() = std::make_unique<GameSession>(); });
}  // namespace
