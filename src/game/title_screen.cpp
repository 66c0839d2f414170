#include "game/title_screen.h"

#include "render/image_table.h"
#include "render/sprite.h"
#include "sound/music.h"

void SetUpTitle() {
  // The title list (start, continue, end) is set up here once the selection lists exist.
  StartMusicById("title");
}

void DrawTitle() { GetSprite().Draw(GetTexture("title"), 0, 0, 0xFFFFFFFFu); }
