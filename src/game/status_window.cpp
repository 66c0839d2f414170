#include "game/status_window.h"

#include <cstdio>

#include "game/game_context.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "world/money.h"

void DrawMoneyWindow(const CMoney& money) {
  if (!GetGameContext().moneyVisible) return;
  GetSprite().DrawPart(GetTexture("back"), 250, 20, 200, 24, 0, 0, 0x80000000u);
  char text[64];
  std::snprintf(text, sizeof text, "Gold:%d/%d", money.GetAmount(), money.GetMax());
  CTextDrawScope scope;
  GetLargeFont().DrawText(text, 250, 20);
}
