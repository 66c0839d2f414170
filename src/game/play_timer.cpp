/*
 * Measures play time as a tick difference plus a base: StartPlayTimer stores both starting values
 * in the game context, GetPlaySeconds combines them with the current tick, and the remaining
 * functions turn the result into text on the screen.
 */
#include "game/play_timer.h"

#include <cstdio>
#include <limits>

#include "game/game_context.h"
#include "data/sjis.h"
#include "render/font.h"

std::uint32_t GameClockTicks() {
  const GameContext& ctx = GetGameContext();
  if (!ctx.frameClock) return platform::Get().clock->Ticks();
  const int fps = ctx.targetFps > 0 ? ctx.targetFps : 30;
  // The frame period is a whole number of milliseconds, so at 30 fps a frame counts 33 ms and
  // frame 300 reads 9900. The product is formed in 64 bits and then cut to 32.
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(ctx.frame) * static_cast<unsigned>(1000 / fps));
}

void StartPlayTimer(std::int32_t baseSeconds) {
  GameContext& ctx = GetGameContext();
  ctx.playTimerStart = GameClockTicks();
  ctx.playTimeBase = baseSeconds;
}

std::int32_t GetPlaySeconds() {
  const GameContext& ctx = GetGameContext();
  const std::uint32_t elapsedMs = GameClockTicks() - ctx.playTimerStart;
  // Added in 64 bits because elapsed time alone can reach 4294967 seconds, which on top of a large
  // base would overflow an int32 before the limit below could apply.
  const std::int64_t seconds = std::int64_t{elapsedMs / 1000} + ctx.playTimeBase;
  if (seconds > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(seconds);
}

std::string FormatPlayTime(std::int32_t seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

void DrawPlayTime(std::int32_t x, std::int32_t y) {
  static const std::string label = Utf8ToSjis("経過時間 ");
  // Formatted on the stack: the menus draw this every frame.
  char line[64];
  std::snprintf(line, sizeof line, "%s%s", label.c_str(), FormatPlayTime(GetPlaySeconds()).c_str());
  CTextDrawScope text;
  GetLargeFont().DrawText(line, x, y);
}
