/*
 * Checks the text-to-value helpers through tables of input and expected result, from splitting a
 * line into tokens up to parsing colours, vectors, ranges and key=value pairs. The same rules run
 * through the layers: empty parts vanish, a parser that gets too few parts fails and leaves its
 * destination alone, and a part that is no number becomes 0 without failing the parse.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/convert.h"

using Tokens = std::vector<std::string>;

TEST(SplitRule, TableOfCases) {
  struct Case {
    const char* text;
    char separator;
    Tokens expected;
  };
  // Runs of separators count as one and leave no empty tokens, at the ends as well as in the
  // middle. The first newline ends the text even when it comes first, so "\nabc" gives nothing,
  // while a carriage return is an ordinary character.
  const Case cases[] = {
      {"a,,b,", ',', {"a", "b"}},
      {",,,", ',', {}},
      {"", ',', {}},
      {"\nabc", ',', {}},
      {"speed=0.5\n", '=', {"speed", "0.5"}},
      {"x=1=2", '=', {"x", "1", "2"}},
      {"  1  2 3  \n", ' ', {"1", "2", "3"}},
      {"a b\nc d", ' ', {"a", "b"}},  // the newline ends the text
      {"   \n", ' ', {}},
      {"key=", '=', {"key"}},
      {"=value", '=', {"value"}},
      {"game_title=My Game\n", '=', {"game_title", "My Game"}},
      {"\ttab=1", '=', {"\ttab", "1"}},
      {"a\rb", ' ', {"a\rb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << '"' << c.text << '"';
  }
}

TEST(SplitRule, SeparatorInsideDoubleByteCharacterDoesNotSplit) {
  // ソ is 83 5C and 表 is 95 5C: their second byte is '\'.
  const std::string so = "\x83\x5C";
  const std::string hyo = "\x95\x5C";
  EXPECT_EQ(SplitText("a\\" + so + "b\\" + hyo, '\\'), (Tokens{"a", so + "b", hyo}));
  // A lead byte before an ASCII separator is no pair: the separator still splits.
  EXPECT_EQ(SplitText(std::string("\x83,x"), ','), (Tokens{"\x83", "x"}));
}

TEST(SplitRule, LongTokensAreCutTo255BytesOnACharacterBoundary) {
  const std::string longWord(300, 'a');
  // The 45 bytes past the limit are dropped rather than turned into a second token, and splitting
  // resumes at the next separator, so "b" is still found.
  Tokens t = SplitText(longWord + " b", ' ');
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], std::string(255, 'a'));
  EXPECT_EQ(t[1], "b");

  // 254 ASCII bytes and then a double-byte character that would end at byte 256.
  const std::string kana = "\x82\xA0";
  t = SplitText(std::string(254, 'x') + kana + kana, ',');
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], std::string(254, 'x'));
  // One byte less leaves room: 253 + 2 = 255, so the first character stays whole and the second is
  // dropped.
  t = SplitText(std::string(253, 'x') + kana + kana, ',');
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], std::string(253, 'x') + kana);
}

TEST(Conversions, IntegersReadAsAtoiAndSaturate) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  // Saturation must depend on the value and not on the number of digits: 24 digits that are mostly
  // leading zeros still read as 12. A space after the sign ends the number, so "- 5" is 0. The
  // minimum is written as -2147483647 - 1 because 2147483648 does not fit an int.
  const Case cases[] = {
      {"42", 42},          {"  -17", -17},       {"+8", 8},          {"\t12abc", 12},
      {"abc", 0},          {"", 0},              {"3.9", 3},         {"- 5", 0},
      {"0x1F", 0},         {"2147483647", 2147483647},               {"9999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},          {"-99999999999999999999", -2147483647 - 1},
      {"2147483648", 2147483647},                {"000000000000000000000012", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt(c.text), c.expected) << c.text;
  }
}

TEST(Conversions, FloatsReadAsAtof) {
  struct Case {
    const char* text;
    float expected;
  };
  const Case cases[] = {{"0.5", 0.5f}, {" -1.25e2", -125.0f}, {"3", 3.0f},  {"abc", 0.0f},
                        {"", 0.0f},    {"1,5", 1.0f},         {".25x", 0.25f}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToFloat(c.text), c.expected) << c.text;
  }
  EXPECT_TRUE(std::isinf(ToFloat("1e999")));
  EXPECT_TRUE(std::isinf(ToFloat("1e300")));  // past float's range, not undefined
}

// Decimal forms read as before; the forms glibc's strtod reads beyond them (nan, infinities,
// hexadecimal) read as 0, or as the "0" before the 'x', as the Windows runtime read them.
TEST(Conversions, NumbersAreDecimalOnly) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* text;
    float asFloat;
    std::int32_t asInt;
    std::size_t length;  // DecimalLength
  };
  // The length counts leading blanks and the sign: "  -1.5e+2x" is 2 + 7 = 9. An exponent without
  // digits is not part of the number, so "1e+" has length 1. With no digits at all the length is 0
  // and the sign is lost, so "-nan" gives +0 while "-0x10" gives -0.
  const Case cases[] = {
      {"nan", 0.0f, 0, 0},          {"NaN", 0.0f, 0, 0},         {"-nan", 0.0f, 0, 0},
      {"nan(123)", 0.0f, 0, 0},     {"inf", 0.0f, 0, 0},         {"+INF", 0.0f, 0, 0},
      {"-Infinity", 0.0f, 0, 0},    {"  -iNfInItY", 0.0f, 0, 0}, {"0x10", 0.0f, 0, 1},
      {"0x1p3", 0.0f, 0, 1},        {"-0x10", -0.0f, 0, 2},      {" 0X1.8p1", 0.0f, 0, 2},
      {"0x", 0.0f, 0, 1},           {"12abc", 12.0f, 12, 2},     {"  -1.5e+2x", -150.0f, -1, 9},
      {"1e", 1.0f, 1, 1},           {"1e+", 1.0f, 1, 1},         {"2E-1", 0.2f, 2, 4},
      {".5e1", 5.0f, 0, 4},         {"5.", 5.0f, 5, 2},          {"-.25", -0.25f, 0, 4},
      {"\t+7", 7.0f, 7, 3},         {"-0", -0.0f, 0, 2},         {"", 0.0f, 0, 0},
      {"-", 0.0f, 0, 0},            {".", 0.0f, 0, 0},           {"-.e1", 0.0f, 0, 0},
      {"9999999999", 1e10f, 2147483647, 10},                     {"-9999999999", -1e10f, kMin, 11},
      {"1e999", kInf, 1, 5},        {"-1e999", -kInf, -1, 6},    {"1e-999", 0.0f, 1, 6},
      // atof, then narrowed: the double rounds down to 0.1f, past the halfway point of the floats.
      {"0.1000000014901161193847656251", 0.1f, 0, 30},
  };
  for (const Case& c : cases) {
    const float f = ToFloat(c.text);
    // Compares bit patterns because 0.0f == -0.0f is true and would hide a wrong sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(c.asFloat)) << c.text << " read " << f;
    EXPECT_EQ(ToInt(c.text), c.asInt) << c.text;
    const std::string text = c.text;
    EXPECT_EQ(DecimalLength(text.data(), text.data() + text.size()), c.length) << c.text;
    // The bounded form reads no further than its end, NUL or no NUL.
    const std::string padded = text + "9";
    // The added 9 would change the result if the end were ignored: "1e" would read as 1e9 instead
    // of 1, and "5." as 5.9 instead of 5.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ToFloat(padded.data(), padded.data() + text.size())),
              std::bit_cast<std::uint32_t>(c.asFloat))
        << c.text;
  }
  // A position or speed that reads nan would poison every motion it enters.
  Vector3 v;
  // The parse succeeds because it needs three parts, not three valid numbers; 0x10 gives 0, not
  // 16.
  ASSERT_TRUE(ParseVector3("nan,inf,0x10", v));
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
}

TEST(Conversions, BoolIsExactlyTrue) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Surrounding spaces matter in practice: SplitKeyValue keeps them, so "key = true" hands over "
  // true", which reads as false.
  const Case cases[] = {{"true", true},  {"True", false}, {"true ", false}, {" true", false},
                        {"TRUE", false}, {"1", false},    {"yes", false},   {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToBool(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(Conversions, Colours) {
  struct Case {
    const char* text;
    std::uint32_t expected;
  };
  // The first part goes to the top byte and the fourth to the lowest; a fifth is ignored. Without
  // masking, 256 in the second place is 256 << 16 = 0x01000000 and spills into the top byte.
  const Case cases[] = {
      {"255,0,0,0", 0xFF000000u},
      {"255,255,0,255", 0xFFFF00FFu},
      {"0,0,0,0", 0u},
      {"128, 1, 2, 3", 0x80010203u},
      {"1,2,3,4,5", 0x01020304u},
      {"0,256,0,0", 0x01000000u},  // parts are OR-ed without masking
      {"x,y,z,w", 0u},
  };
  for (const Case& c : cases) {
    // Starts non-zero so that the expected 0 for "x,y,z,w" proves a write took place.
    std::uint32_t colour = 0xDEADBEEFu;
    EXPECT_TRUE(ParseColor(c.text, colour)) << c.text;
    EXPECT_EQ(colour, c.expected) << c.text;
  }
  std::uint32_t colour = 0x12345678u;
  EXPECT_FALSE(ParseColor("255,0,0", colour));
  EXPECT_EQ(colour, 0x12345678u);
}

TEST(Conversions, TooFewPartsKeepTheDestination) {
  Vector3 v{7, 8, 9};
  // The parse stores all parts or none: x stays 7 even though a first part was present.
  EXPECT_FALSE(ParseVector3("1,2", v));
  EXPECT_EQ(v.x, 7);
  EXPECT_EQ(v.z, 9);
  EXPECT_FALSE(ParseVector3("", v));
  EXPECT_TRUE(ParseVector3("1,,2,3", v));  // runs of ',' count as one
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 2);
  EXPECT_EQ(v.z, 3);

  Vector4 w{1, 1, 1, 1};
  EXPECT_FALSE(ParseVector4("0,0,0", w));
  EXPECT_EQ(w.w, 1);
  EXPECT_TRUE(ParseVector4("0.5,1.5,2.5,-3", w));
  EXPECT_EQ(w.x, 0.5f);
  EXPECT_EQ(w.w, -3.0f);

  std::int32_t a = 11;
  std::int32_t b = 22;
  EXPECT_FALSE(ParseRange("5", a, b));
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 22);
  // The order is kept as written, 5 then 3; sorting the ends is left to CRange::Set.
  EXPECT_TRUE(ParseRange("5,3", a, b));
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 3);
}

TEST(Conversions, KeyValueLines) {
  KeyValue kv{"keep", "keep"};
  EXPECT_FALSE(SplitKeyValue("begin\n", kv));
  EXPECT_EQ(kv.key, "keep");
  // Only the first two tokens count, so "=2" is dropped, and the newline does not end up in the
  // value.
  EXPECT_TRUE(SplitKeyValue("x=1=2\n", kv));
  EXPECT_EQ(kv.key, "x");
  EXPECT_EQ(kv.value, "1");
  EXPECT_TRUE(SplitKeyValue("key = value", kv));
  EXPECT_EQ(kv.key, "key ");  // spaces around '=' belong to the key and the value
  EXPECT_EQ(kv.value, " value");
}
