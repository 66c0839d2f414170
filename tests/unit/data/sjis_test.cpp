/*
 * Checks the conversion between Shift-JIS (code page 932) and UTF-8, and the scans that look for
 * characters in Shift-JIS text. Many of the inputs are chosen for their trail bytes: the second
 * byte of a character can equal an ASCII code such as 0x5C, the backslash, so a search by single
 * bytes would cut characters apart.
 */
#include "data/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns bytes into readable hex for failure messages: "\x83\x5C" becomes "83 5C".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The loop variable must be unsigned: as a negative char, 0x83 would index before the start of
  // the digit table.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

TEST(SjisConversion, RoundTripsCp932Text) {
  struct Case {
    const char* name;
    std::string sjis;
    std::string utf8;
  };
  const Case cases[] = {
      {"so ends in 0x5C", "\x83\x5C", "ソ"},
      {"hyo ends in 0x5C", "\x95\x5C", "表"},
      {"a and dzi differ in the trail byte's case bit", "\x83\x41\x83\x61", "アヂ"},
      {"ascii", "config_db.txt=1,2", "config_db.txt=1,2"},
      {"backslash and tilde stay ascii", "a\\b~c", "a\\b~c"},
      {"half-width katakana", "\xB1\xB2", "ｱｲ"},
      {"title", "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6", "ソフト表示"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.name;
    EXPECT_EQ(Hex(Utf8ToSjis(c.utf8)), Hex(c.sjis)) << c.name;
  }
}

TEST(SjisConversion, ReplacesWhatCannotBeConvertedAndGoesOn) {
  struct Case {
    const char* name;
    std::string sjis;
    std::string utf8;
  };
  // EF BF BD is U+FFFD, the replacement character. The pair 85 40 gives one of them, while 83
  // before a line end is replaced alone, so that the line break survives.
  const Case cases[] = {
      {"lone lead byte at the end", "ab\x83", "ab\xEF\xBF\xBD"},
      {"undefined single bytes", "a\x80" "b\xA0" "c\xFD", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
      {"undefined pair is one character", "\x85\x40x", "\xEF\xBF\xBDx"},
      {"lead byte before a line end keeps the line end", "\x83\n\x83\x5C", "\xEF\xBF\xBD\nソ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.name;
  }

  // In this direction the substitute is '?'. The four bytes of the emoji give a single one, and so
  // do the two bytes left of a cut three-byte character.
  const Case reverse[] = {
      {"no cp932 form", "a?b", "a€b"},
      {"emoji", "?x", "\xF0\x9F\x98\x80x"},
      {"invalid utf-8 byte", "a?b", "a\xFF" "b"},
      {"truncated at the end", "\x83\x5C?", "ソ\xE8\xA1"},
  };
  for (const Case& c : reverse) {
    EXPECT_EQ(Utf8ToSjis(c.utf8), c.sjis) << c.name;
  }
}

TEST(SjisConversion, LongTextIsConvertedWhole) {
  std::string sjis;
  std::string utf8;
  // Each round adds 3 Shift-JIS and 4 UTF-8 bytes, 9000 and 12000 in all, so a smaller fixed
  // buffer would show up as a shortened result.
  for (int i = 0; i < 3000; ++i) {
    sjis += "\x95\x5Cx";
    utf8 += "表x";
  }
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
  EXPECT_EQ(Utf8ToSjis(utf8), sjis);
}

TEST(SjisScan, FindsStepOverTrailBytes) {
  const std::string path = "\x83\x5C\x83\x74\x83\x67\\\x95\x5C.txt";  // ソフト\表.txt
  // Bytes 0 to 5 are ソフト, 6 is the separator, 7 and 8 are 表, and 9 is the dot. The 0x5C bytes at 1
  // and 8 must not match.
  EXPECT_EQ(SjisFind(path, '\\'), 6u);
  EXPECT_EQ(SjisFind(path, '\\', 7), std::string::npos);
  EXPECT_EQ(SjisFindLast(path, '\\'), 6u);
  EXPECT_EQ(SjisFind(path, '.'), 9u);
  EXPECT_EQ(SjisFindLast("\x95\x5C", '\\'), std::string::npos);
  // A start inside a character never matches its trail byte.
  EXPECT_EQ(SjisFind("\x83\x5C\\", '\\', 1), 2u);
  // A lone lead byte at the end is one byte; the scan stops inside the text.
  EXPECT_EQ(SjisFind("a\x83", 'x'), std::string::npos);
  EXPECT_EQ(SjisFindLast("\\\x83", '\\'), 0u);
  EXPECT_EQ(SjisCharLength("a\x83", 1), 1u);
  EXPECT_EQ(SjisCharLength("\x83\x5C", 0), 2u);
  // The index equals the text size, and 0 says that no character is left.
  EXPECT_EQ(SjisCharLength("a", 1), 0u);
}

TEST(SjisScan, SplitPathCutsOnlyAtSeparators) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(SjisSplitPath("basic_data\\config_db.txt"), (Parts{"basic_data", "config_db.txt"}));
  EXPECT_EQ(SjisSplitPath("\x83\x5C\\\x95\x5C/x"), (Parts{"\x83\x5C", "\x95\x5C", "x"}));
  // Both slashes separate, and the empty parts before, between and after them are dropped.
  EXPECT_EQ(SjisSplitPath("\\\\a//b\\"), (Parts{"a", "b"}));
  EXPECT_EQ(SjisSplitPath(""), Parts{});
  EXPECT_EQ(SjisSplitPath("a\\\x83"), (Parts{"a", "\x83"}));
}
