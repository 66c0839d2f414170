// The play timer on the null clock: formatting, counting across the clock's wrap, drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "core/process_state.h"
#include "game/game_context.h"
#include "game/play_timer.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"

namespace {

// Drives the play timer through the null backend's clock, which the tests set and advance by hand,
// so elapsed time is exact. StartPlayTimer takes the saved seconds and GetPlaySeconds adds the
// whole seconds that have passed on that clock since. The fixture resets the process state around
// each timer test, because the backend, timer and game context are shared by the whole process.
platform::NullClock& Clock() {
  return static_cast<platform::NullBackend&>(*platform::Get().backend).Clock();
}

class PlayTimer : public testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
};

// Needs no fixture, as the text depends on the argument alone. 3725 is 3600 + 2 * 60 + 5; 360000
// is 100 hours, which widens the field to three digits.
TEST(PlayTimerFormat, HoursMinutesSecondsWithNoLimitOnTheHours) {
  struct Case {
    std::int32_t seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(FormatPlayTime(c.seconds), c.text) << c.seconds;
}

TEST_F(PlayTimer, CountsWholeSecondsFromTheSavedTimeAcrossTheClockWrap) {
  Clock().Set(0xFFFFF000u);  // 4096 ms before the millisecond counter wraps
  StartPlayTimer(600);
  EXPECT_EQ(GetPlaySeconds(), 600);
  EXPECT_EQ(FormatPlayTime(GetPlaySeconds()), "00:10:00");
  Clock().Advance(999);
  EXPECT_EQ(GetPlaySeconds(), 600);  // truncated
  // 999 + 9001 is 10000 ms since the start, 5904 ms beyond the wrap, so ten seconds are added to
  // 600.
  Clock().Advance(9001);             // past the wrap
  EXPECT_EQ(GetPlaySeconds(), 610);

  // Starting again drops the ten seconds already counted.
  StartPlayTimer(0);
  Clock().Advance(3725 * 1000);
  EXPECT_EQ(GetPlaySeconds(), 3725);
}

TEST_F(PlayTimer, ATimeNearTheInt32LimitSaturatesInsteadOfWrapping) {
  // One below the maximum plus five seconds would overflow by four.
  StartPlayTimer(std::numeric_limits<std::int32_t>::max() - 1);
  Clock().Advance(5000);
  EXPECT_EQ(GetPlaySeconds(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(PlayTimer, DrawPlayTimeDrawsTheLabelAndTimeAndPutsTheCameraBack) {
  platform::NullFontSystem fonts;
  platform::NullGraphicsDevice device(640, 480);
  GameContext& ctx = GetGameContext();
  ctx.device = &device;
  PrepareTextState(&device, 640, 480);
  platform::Get().fonts = &fonts;
  ASSERT_TRUE(CreateGameFonts());
  const Matrix view = MatrixTranslation(1, 2, 3);
  // A view other than the identity, so that a camera left reset after drawing would show in the
  // last check.
  device.SetTransform(TransformType::View, view);
  StartPlayTimer(3725);
  DrawPlayTime(10, 10);
  // "経過時間 01:02:05": four kanji and eight half-width characters; the space draws nothing.
  EXPECT_EQ(device.draws.size(), 12u);
  EXPECT_EQ(fonts.rendered.front(), U'経');
  EXPECT_EQ(device.GetTransform(TransformType::View), view);
}

}  // namespace
