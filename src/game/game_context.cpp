#include "game/game_context.h"

namespace {
GameContext& Instance() {
  static GameContext context;
  return context;
}
}  // namespace

GameContext& GetGameContext() { return Instance(); }

void ResetGameContext() { Instance() = GameContext{}; }
