/*
 * Draws the "transition" texture from the top left corner, faded by the context's alpha; 0 draws
 * nothing.
 */
#include "app/transition.h"

#include "game/game_context.h"
#include "render/image_table.h"
#include "render/sprite.h"

void DrawTransition() {
  const std::int32_t alpha = GetGameContext().transitionAlpha;
  if (alpha == 0) return;
  // Alpha fills the top byte over white: 128 gives 0x80FFFFFF.
  const std::uint32_t color = (static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu;
  GetSprite().Draw(GetTexture("transition"), 0, 0, color);
}
