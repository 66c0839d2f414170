#include "game/game_session.h"

#include "core/process_state.h"

namespace {

std::unique_ptr<GameSession>& Current() {
  static std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
  return session;
}

}  // namespace

GameSession& GetGameSession() { return *Current(); }

void StartNewSession() {
  const std::int32_t moneyLimit = Current()->money.GetMax();
  Current() = std::make_unique<GameSession>();
  Current()->money.SetMax(moneyLimit);
  CreateInputBox();
}

namespace {
const ProcessStateReset kGameSessionReset("game session", ResetStage::Session, [] { Current() = std::make_unique<GameSession>(); });
}  // namespace
