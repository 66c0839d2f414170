/*
 * Joins script lines into one newline-terminated string that is painted whole on each draw.
 * Drawing also advances the marker's blink, so blink timing counts draws, not elapsed time.
 */
#include "game/message_window.h"

#include "game/game_context.h"
#include "game/game_session.h"
#include "data/config.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"

namespace {

ITexture* LookUpImage(const std::string& id) { return GetTexture(id); }

}  // namespace

void CMessageWindow::AddLine(std::string_view line) {
  text_.append(line);
  text_.push_back('\n');
}

void CMessageWindow::Draw() { Draw(GetSprite(), GetLargeFont(), LookUpImage); }

void CMessageWindow::Draw(CSprite& sprite, CFontMgr& font, TextureLookup lookup) {
  if (text_.empty()) return;
  const GameContext& ctx = GetGameContext();
  const std::int32_t x = PanelX(ctx.screenWidth);
  const std::int32_t y = PanelY(ctx.screenHeight);
  sprite.DrawPart(lookup("back"), x, y, 600, 120, 0, 0, 0x80000000u);
  {
    CTextDrawScope scope;
    font.DrawText(text_, x + 12, y + 12);
  }
  StepBlink();
  if (markerVisible_) sprite.Draw(lookup("message_wait_cursor"), x + 300, y + 108, 0xFFFFFFFFu);
}

void CMessageWindow::StepBlink() {
  --blinkCountdown_;
  // From countdown 0 with a speed of 30, the first step restarts at 30 and flips the marker; the
  // 30th step after that flips it back.
  if (blinkCountdown_ <= 0) {
    blinkCountdown_ = GetConfig().messageCursorSpeed;
    markerVisible_ = !markerVisible_;
  }
}

void CMessageWindow::Reset() {
  text_.clear();
  // Zero makes the very next step toggle, so the first draw with text after a reset hides the
  // marker.
  blinkCountdown_ = 0;
  markerVisible_ = true;
}

CMessageWindow& GetMessageWindow() { return GetGameSession().messageWindow; }

void BeginMessageWait() {
  GameContext& ctx = GetGameContext();
  ctx.cursorKind = -1;
  ctx.mode = ModeMessageWait;
}
