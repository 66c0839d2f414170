#include "game/title_screen.h"

#include "render/image_table.h"
#include "render/sprite.h"

void SetUpTitle() {
  // The title list (start, continue, end) and the title music are set up here once the
  // selection lists and the music exist.
}

void DrawTitle() { GetSprite().Draw(GetTexture("title"), 0, 0, 0xFFFFFFFFu); }
