// The numbers of model files convert exactly as the table parsers' atof/atoi do: edge tokens,
// random decimals bit for bit against strtod, integers with saturation, and the split rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/convert.h"
#include "model/number_parser.h"

namespace {

std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// NaN compares by kind only: both sides give the same quiet NaN.
void ExpectSameFloat(const std::string& token) {
  const float expected = ToFloat(token);
  std::vector<float> split;
  SplitFloatsInto(token, split);
  const float scanned = ScanFloat(token.data(), token.data() + token.size());
  // The split drops an empty token and cuts at spaces; the tokens here have neither.
  const bool splits = !token.empty() && token.find(' ') == std::string::npos && token[0] != '\n';
  ASSERT_EQ(split.size(), splits ? 1u : 0u) << token;
  for (const float got : splits ? std::vector<float>{scanned, split[0]} : std::vector<float>{scanned}) {
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got)) << token;
    } else {
      EXPECT_EQ(Bits(expected), Bits(got)) << "token '" << token << "' expected " << expected << " got " << got;
    }
  }
}

}  // namespace

TEST(ModelNumbers, EdgeTokensConvertLikeAtof) {
  const char* tokens[] = {
      "0", "-0", "+0", "1", "-1", "+1.5", "0.1", ".5", "-.5", "5.", "1e3", "1E-3", "1e", "1e+", "1e-",
      "-1.5e+2x", "12abc", "abc", "", "-", "+", ".", "-.", "+-1", "-+1", "--1", "\t7", "\v-2.25", "\r3",
      "inf", "-inf", "INF", "infinity", "-Infinity", "nan", "-nan", "NaN(123)", "infinit",
      "0x1p3", "-0x1.8p1", "0x", "0X10", "0x.8",
      "3.4028235e38", "3.4028236e38", "-3.4028236e38", "1e39", "1e400", "-1e400", "1e-40", "1e-46",
      "1e-400", "4.9e-324", "2.4703282292062328e-324", "1.17549435e-38",
      "0.100000001490116119384765625", "0.1000000014901161193847656251",
      "1.00000005960464477539062500", "1.000000059604644775390625001",
      "123456789012345678901234567890", "0.000000000000000000000000000000000000000000001",
      "1,5", "2;3", "7/8", "0.04166662", "0.9994062", "-0.03446227",
  };
  for (const char* t : tokens) ExpectSameFloat(t);
}

// Model files follow the decimal-only rule of the tables: a vertex that read nan would poison
// every bound and normal it enters.
TEST(ModelNumbers, NonDecimalFormsReadAsZero) {
  struct Case {
    const char* token;
    float expected;
  };
  const Case cases[] = {{"nan", 0.0f},  {"-NaN", 0.0f}, {"inf", 0.0f},   {"-infinity", 0.0f},
                        {"0x10", 0.0f}, {"0x1p3", 0.0f}, {"-0x1p3", -0.0f}, {"1e999", std::numeric_limits<float>::infinity()}};
  for (const Case& c : cases) {
    const std::string token = c.token;
    EXPECT_EQ(Bits(ScanFloat(token.data(), token.data() + token.size())), Bits(c.expected)) << token;
    // In a line's content: with its '\n' it is read in place, without it through the bounded
    // loops.
    for (const std::string& line : {"1 " + token + " 2.5\n", "1 " + token + " 2.5"}) {
      std::vector<float> split;
      SplitFloatsInto(line, split);
      ASSERT_EQ(split.size(), 3u) << line;
      EXPECT_EQ(Bits(split[1]), Bits(c.expected)) << line;
    }
  }
}

TEST(ModelNumbers, RandomDecimalsMatchStrtodBitForBit) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> digits(1, 12), exponent(-45, 40), digit(0, 9), coin(0, 3);
  char buffer[64];
  for (int i = 0; i < 200000; ++i) {
    std::string t;
    if (coin(rng) == 0) t += '-';
    const int n = digits(rng);
    const int point = std::uniform_int_distribution<int>(0, n)(rng);
    for (int d = 0; d < n; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + digit(rng));
    }
    if (coin(rng) == 1) t += "e" + std::to_string(exponent(rng));
    ExpectSameFloat(t);
    // Shortest round-trip forms of random floats, as exporters write them.
    std::uint32_t u = rng();
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (!std::isfinite(f)) continue;
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(f));
    ExpectSameFloat(buffer);
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(f));
    ExpectSameFloat(buffer);
  }
}

TEST(ModelNumbers, IntegersConvertLikeAtoi) {
  const char* tokens[] = {"0", "-0", "17", "+17", "-17", "12x", "x12", "", "-", "2147483647", "2147483648",
                          "-2147483648", "-2147483649", "99999999999999999999", "\t 5", "1.9", "--3", "+-3"};
  for (const char* t : tokens) {
    EXPECT_EQ(ToInt(t), ScanInt(t, t + std::strlen(t))) << t;
  }
}

TEST(ModelNumbers, SplitFollowsTheSharedRule) {
  struct Case {
    const char* text;
    std::vector<float> floats;
  };
  const Case cases[] = {
      {"1 2  3", {1, 2, 3}},
      {"  1 2 ", {1, 2}},
      {"\n1 2", {}},
      {"", {}},
      {"1 2\n3", {1, 2}},
      {"1\t2 3", {1, 3}},  // a tab is no separator: "1\t2" reads as 1
  };
  for (const Case& c : cases) {
    std::vector<float> got;
    SplitFloatsInto(c.text, got);
    EXPECT_EQ(got, c.floats) << c.text;
  }
  // A token past the token limit is cut as the split rule cuts it.
  const std::string longToken = "1" + std::string(300, '0');
  std::vector<float> got;
  SplitFloatsInto(longToken + " 2", got);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], ToFloat(SplitText(longToken, ' ')[0]));
}
