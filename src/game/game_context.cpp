/*
 * Holds the one GameContext in a function-local static, built on first use; a reset assigns
 * defaults in place, keeping references valid.
 */
#include "game/game_context.h"

#include "core/process_state.h"

namespace {
GameContext& Instance() {
  static GameContext context;
  return context;
}
}  // namespace

GameContext& GetGameContext() { return Instance(); }

void ResetGameContext() { Instance() = GameContext{}; }

namespace {
const ProcessStateReset kGameContextReset("game context", ResetStage::Game, [] { ResetGameContext(); });
}  // namespace
