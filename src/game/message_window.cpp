#include "game/message_window.h"

#include "core/sjis_scan.h"

#include "game/game_context.h"
#include "game/game_session.h"
#include "data/config.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"

namespace {

// The first character boundary at or after pos, stepping from the start of the line that holds
// it (a line starts on a boundary), so that a cut never leaves a lone trail byte.
std::size_t SjisBoundaryAtOrAfter(const std::string& text, std::size_t pos) {
  const std::size_t lineStart = pos == 0 ? 0 : text.rfind('\n', pos - 1);
  std::size_t i = lineStart == std::string::npos ? 0 : lineStart + 1;
  while (i < pos) i += SjisCharLength(text, i);
  return i;
}

ITexture* LookUpImage(const std::string& id) { return GetTexture(id); }

}  // namespace

void CMessageWindow::AddLine(std::string_view line) {
  text_.append(line);
  text_.push_back('\n');
  if (text_.size() <= kMaxTextBytes) return;
  // The first line break from which on the rest fits; text_ ends with one, so there is one.
  std::size_t cut = text_.size() - kMaxTextBytes;
  if (cut > 0 && text_[cut - 1] != '\n') {
    const std::size_t next = text_.find('\n', cut);
    cut = next + 1 < text_.size() ? next + 1 : SjisBoundaryAtOrAfter(text_, cut);
  }
  text_.erase(0, cut);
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
