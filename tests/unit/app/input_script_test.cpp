// Input scripts: the range of frame numbers and pauses timed by the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/input_script.h"

namespace {

TEST(InputScriptFrames, FrameNumbersOutsideTheirRangeAreRefused) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"0 down A\n", false},
      {"1 down A\n", true},
      {"999999999999 tap A\n", true},  // the up lands one frame later
      {"1000000000000 down A\n", false},
      {"9223372036854775807 tap A\n", false},  // its up would be past the largest frame
      {"99999999999999999999 down A\n", false},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_EQ(script.Parse(c.text, "s.txt", error), c.ok) << c.text << error;
    if (!c.ok) {
      EXPECT_NE(error.find("s.txt:1: expected a frame number"), std::string::npos) << error;
    }
  }
  InputScript tap;
  std::string error;
  ASSERT_TRUE(tap.Parse("999999999999 tap A\n", "s.txt", error));
  ASSERT_EQ(tap.Events().size(), 2u);
  EXPECT_EQ(tap.Events()[1].frame, 1000000000000LL);
}

TEST(InputScriptFrames, APauseTimedByTheClockEndsAfterItsLengthInFrames) {
  struct Case {
    const char* text;
    std::uint32_t elapsedMs;
    bool over;
  };
  const Case cases[] = {
      {"1 focus lost\n3 focus gained\n", 65, false},
      {"1 focus lost\n3 focus gained\n", 66, true},
      // A pause of nearly the largest length never ends within the clock's range.
      {"1 focus lost\n999999999999 focus gained\n", 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(c.text, "s.txt", error)) << error;
    ScriptedInput input(script);
    input.ApplyFrame(1, ScriptSink{});
    ASSERT_TRUE(input.Paused());
    EXPECT_EQ(input.PausedPass(c.elapsedMs, 33, false, ScriptSink{}), c.over) << c.text << c.elapsedMs;
    EXPECT_EQ(input.Paused(), !c.over);
  }
}

}  // namespace
