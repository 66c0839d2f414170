/*
 * Checks the lookup between key names and virtual-key codes in both directions, with its numeric
 * forms and its failures.
 */
#include <gtest/gtest.h>

#include "core/keys.h"

TEST(VirtualKeyNames, NamesAndCodesRoundTrip) {
  struct Case {
    const char* name;
    int code;
  };
  // "7" is the digit key 0x37, not code 7, while "65" is read as a decimal code, the same key as
  // "A".
  const Case cases[] = {{"ESCAPE", 0x1B}, {"A", 0x41}, {"z", 0x5A}, {"7", 0x37}, {"LBUTTON", 1},
                        {"RBUTTON", 2},   {"F1", 0x70}, {"F12", 0x7B}, {"SHIFT", 0x10}, {"65", 65},
                        {"DOWN", 0x28},   {"RETURN", 0x0D}};
  for (const Case& c : cases) {
    EXPECT_EQ(vk::FromName(c.name), c.code) << c.name;
  }
  EXPECT_EQ(vk::ToName(0x1B), "ESCAPE");
  EXPECT_EQ(vk::ToName(0x41), "A");
  EXPECT_EQ(vk::ToName(0xE5), "229");
  EXPECT_EQ(vk::FromName("NOPE"), -1);
  EXPECT_EQ(vk::FromName("256"), -1);
  EXPECT_EQ(vk::FromName(""), -1);
}
