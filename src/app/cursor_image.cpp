/*
 * Draws the software cursor as a sprite at the pointer position read at draw time, once the switch
 * has picked its image, offset and tint.
 */
#include "app/cursor_image.h"

#include "game/game_context.h"
#include "render/image_table.h"
#include "render/sprite.h"

void DrawCursorImage() {
  const GameContext& ctx = GetGameContext();
  const char* id = nullptr;
  int offset = 0;
  std::uint32_t color = 0xFFFFFFFFu;
  switch (ctx.cursorKind) {
    case 0:
      id = "search_cursor";
      // A pointer at (100, 60) puts this image at (92, 52).
      offset = -8;
      color = 0x80FFFFFFu;
      break;
    case 1:
      id = "found_cursor";
      offset = -8;
      color = 0x80FFFFFFu;
      break;
    case 2:
      id = "select_cursor";
      break;
    default:
      return;
  }
  const platform::Point pointer = platform::Get().input->GetCursorPos();
  GetSprite().Draw(GetTexture(id), pointer.x + offset, pointer.y + offset, color);
}
