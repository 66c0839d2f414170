/*
 * Formats the enabled debug values into a small buffer and draws them inside one text scope.
 */
#include "app/debug_text.h"

#include <cstdio>

#include "game/game_context.h"
#include "data/config.h"
#include "render/font.h"

void DrawDebugOverlayText() {
  const GameContext& ctx = GetGameContext();
  const CConfigDB& config = GetConfig();
  // Held by name until the return, so both lines fall inside it; an unnamed temporary would end at
  // once.
  CTextDrawScope text;
  char line[32];
  if (config.fpsDisplay) {
    std::snprintf(line, sizeof line, "fps=%d", ctx.measuredFps);
    GetLargeFont().DrawText(line, 0, 0);
  }
  if (config.inputKeyCodeDisplay) {
    // 24 below the first line whatever the font's height.
    std::snprintf(line, sizeof line, "key=%d", ctx.lastKeyDown);
    GetLargeFont().DrawText(line, 0, 24);
  }
}
