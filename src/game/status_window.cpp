/*
 * Draws two text panels from the objects passed in and changes none of their values. Each function
 * paints the background first, so that the text lands on top of it. The status window formats its
 * values behind Shift-JIS labels, stacks the lines in equal steps and leaves the last one to
 * DrawPlayTime.
 */
#include "game/status_window.h"

#include <cstdio>
#include <string>

#include "data/config.h"
#include "data/sjis.h"
#include "game/game_context.h"
#include "game/play_timer.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "world/money.h"
#include "world/status.h"

namespace {

constexpr int kStatusWidth = 250;
// Eight lines of kStatusLineStep: the name, six values and the play time (8 x 24 = 192).
constexpr int kStatusHeight = 192;
constexpr int kStatusLineStep = 24;

// The labels in Shift-JIS, converted once.
struct StatusLabels {
  std::string name = Utf8ToSjis("名前:");
  std::string attack = Utf8ToSjis("攻撃力:");
  std::string defence = Utf8ToSjis("防御力:");
  std::string level = Utf8ToSjis("レベル:");
  std::string experience = Utf8ToSjis("経験値:");
  std::string money = Utf8ToSjis("所持金:");
};

const StatusLabels& Labels() {
  static const StatusLabels labels;
  return labels;
}

}  // namespace

void DrawMoneyWindow(const CMoney& money) {
  if (!GetGameContext().moneyVisible) return;
  GetSprite().DrawPart(GetTexture("back"), 250, 20, 200, 24, 0, 0, 0x80000000u);
  char text[64];
  std::snprintf(text, sizeof text, "Gold:%d/%d", money.GetAmount(), money.GetMax());
  CTextDrawScope scope;
  GetLargeFont().DrawText(text, 250, 20);
}

void DrawStatusWindow(const CStatusMgr& status, const CMoney& money) {
  const GameContext& ctx = GetGameContext();
  // Half the screen less half the window: a 640 x 480 screen puts the corner at (195, 144).
  const std::int32_t x = ctx.screenWidth / 2 - kStatusWidth / 2;
  const std::int32_t y = ctx.screenHeight / 2 - kStatusHeight / 2;
  GetSprite().DrawPart(GetTexture("back"), x, y, kStatusWidth, kStatusHeight, 0, 0, 0x80000000u);

  const StatusLabels& labels = Labels();
  const CConfigDB& config = GetConfig();
  // The name has no length limit, so its line is built as a string; the buffer is kept so that
  // a frame of the menu allocates nothing once it has grown.
  static std::string nameLine;
  nameLine.assign(labels.name).append(status.name);
  // Each line is a short label with one or two integers, which fits in 64 bytes; snprintf would
  // cut a longer one.
  char lines[6][64];
  std::snprintf(lines[0], sizeof lines[0], "Hp:%d/%d", status.hp, status.maxHp);
  std::snprintf(lines[1], sizeof lines[1], "%s%d", labels.attack.c_str(), status.GetAttack());
  std::snprintf(lines[2], sizeof lines[2], "%s%d", labels.defence.c_str(), status.GetDefence());
  std::snprintf(lines[3], sizeof lines[3], "%s%d/%d", labels.level.c_str(), status.level, config.maxLv);
  std::snprintf(lines[4], sizeof lines[4], "%s%d", labels.experience.c_str(), status.expToNext);
  // The maximum comes from the configuration here, while DrawMoneyWindow asks the money object for
  // it.
  std::snprintf(lines[5], sizeof lines[5], "%s%d/%d", labels.money.c_str(), money.GetAmount(), config.maxGold);
  {
    CTextDrawScope scope;
    CFontMgr& font = GetLargeFont();
    font.DrawText(nameLine, x, y);
    for (int i = 0; i < 6; ++i) font.DrawText(lines[i], x, y + (i + 1) * kStatusLineStep);
  }
  DrawPlayTime(x, y + 7 * kStatusLineStep);
}
