/*
 * Exercises the line loader, and the line reader used on its own, with small files written into a
 * data root. Most tests write exact bytes, open them through a game-style path, read a line and
 * then check the current line or what an operation made of it. The loader carries its current
 * line, read position and end state from call to call, so a line must be read before the line
 * operations have anything to work on. Two tests drive the reader directly on a C file, because
 * they look at its return codes and buffer capacity.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/loader.h"
#include "data_test_util.h"

namespace {

class LoaderTest : public DataRootTest {
 protected:
  // Opens a file holding bytes; the loader reads it as the game does.
  void OpenWith(const std::string& bytes) {
    Write("basic_data/t.txt", bytes);
    // A fatal assertion returns from this helper only; the calling test records the failure and
    // goes on.
    ASSERT_TRUE(loader.Open(GamePath("basic_data\\t.txt")));
  }
  // Every line the loader delivers until the end, as read.
  std::vector<std::string> AllLines() {
    std::vector<std::string> lines;
    // The end is tested before each read and is noticed only by a read that reaches it. So
    // "a\r\nb\r\n" gives "a\n", "b\n" and then one empty line, and an empty file gives a single
    // empty line.
    while (!loader.IsEof()) {
      loader.ReadLine();
      // The string is built from a C string and stops at the first NUL, which is why "ab\0cd\n" is
      // expected as "ab".
      lines.emplace_back(loader.GetLine());
    }
    return lines;
  }
  CLoader loader;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LoaderTest, TextModeLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  };
  // Only a CR directly before an LF is dropped: "b\r\r\n" loses its second CR and keeps the first.
  // Literals are split after \x1A where the next letter is a hex digit, which the escape would
  // otherwise swallow. The NUL case passes its length, 7, since the text would else end at the
  // NUL.
  const Case cases[] = {
      {"CR LF folds to LF", "a\r\nb\r\n", {"a\n", "b\n", ""}},
      {"lone CR stays", "a\rb\r\r\nc", {"a\rb\r\n", "c"}},
      {"CR at the very end stays", "a\r", {"a\r"}},
      {"no final newline", "x=1\nlast", {"x=1\n", "last"}},
      {"Ctrl-Z ends the file", std::string("a\nb\x1A" "c\nd\n"), {"a\n", "b"}},
      {"Ctrl-Z at a line start", std::string("a\n\x1A" "b\n"), {"a\n", ""}},
      {"CR before Ctrl-Z", std::string("a\r\x1A" "b"), {"a\r"}},
      {"empty file", "", {""}},
      {"NUL inside a line", std::string("ab\0cd\nz", 7), {"ab", "z"}},
  };
  for (const Case& c : cases) {
    // The same loader is reopened for each case, so Open must also drop the end state left by the
    // case before.
    OpenWith(c.bytes);
    EXPECT_EQ(AllLines(), c.expected) << c.name;
  }
}

TEST_F(LoaderTest, CtrlZStaysTheEndUntilASeek) {
  OpenWith(std::string("one\ntwo\x1Athree\n"));
  loader.ReadLine();
  loader.ReadLine();
  EXPECT_STREQ(loader.GetLine(), "two");
  EXPECT_TRUE(loader.IsEof());
  EXPECT_EQ(loader.ReadLine(), 0);  // still the end
  EXPECT_STREQ(loader.GetLine(), "");
  // Moving back to the start is what clears the end state, after which the first line can be read
  // again.
  loader.Rewind();
  EXPECT_FALSE(loader.IsEof());
  loader.ReadLine();
  EXPECT_STREQ(loader.GetLine(), "one\n");
}

TEST_F(LoaderTest, SavedPositionsAreRawByteOffsets) {
  OpenWith("first\r\nsecond\r\nthird\r\n");
  loader.ReadLine();
  loader.SavePosition();  // byte 7, after "first\r\n"
  loader.ReadLine();
  loader.ReadLine();
  EXPECT_STREQ(loader.GetLine(), "third\n");
  // The delivered line "first\n" has 6 characters, but the file moved on by 7 bytes. A position
  // counted in delivered characters would land on the LF and give an empty line instead of
  // "second".
  loader.RestorePosition();
  loader.ReadLine();
  EXPECT_STREQ(loader.GetLine(), "second\n");
}

TEST_F(LoaderTest, VeryLongLinesGrowTheBufferByDoubling) {
  const std::string longLine(100000, 'q');
  OpenWith(longLine + "\nshort\n");
  // The result counts the newline but not the closing NUL: 100000 + 1.
  EXPECT_EQ(loader.ReadLine(), 100001);
  EXPECT_EQ(std::string(loader.GetLine()), longLine + "\n");
  loader.ReadLine();
  EXPECT_STREQ(loader.GetLine(), "short\n");

  CLineReader reader;
  std::FILE* f = std::fopen(Write("basic_data/l.txt", std::string(1023, 'a') + "\n" + std::string(1024, 'b')).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(reader.ReadLine(f), 1024);  // 1023 + '\n' + NUL: needs 1025 bytes
  // 1025 bytes do not fit into 1024, so the capacity is the next doubling. Length() takes in the
  // NUL and is therefore one more than ReadLine returned.
  EXPECT_EQ(reader.Capacity(), 2048);
  EXPECT_EQ(reader.Length(), 1025);
  std::fclose(f);
}

TEST_F(LoaderTest, ALineThatCannotGrowFailsAndIsSkippedWhole) {
  // The argument limits the buffer, and the first line, 5003 bytes with its newline, cannot fit.
  CLineReader reader(1024);
  std::FILE* f = std::fopen(Write("basic_data/l.txt", std::string(5000, 'a') + "=1\nkey=2\n").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(reader.ReadLine(f), -1);
  EXPECT_STREQ(reader.GetBuffer(), "");
  EXPECT_EQ(reader.Capacity(), 0);
  // The failed call gave up its buffer but still consumed the whole long line, so this call
  // allocates again and starts at "key=2". Stopping midway would have delivered a tail ending in
  // "=1" as if it were a line of its own.
  EXPECT_EQ(reader.ReadLine(f), 6);
  EXPECT_STREQ(reader.GetBuffer(), "key=2\n");
  std::fclose(f);
}

TEST_F(LoaderTest, GetQuotedQuirks) {
  struct Case {
    const char* line;
    const char* name;
    std::string expected;
  };
  // For "sid" the search hits its last two letters, the next quote opens joint and the one after
  // closes it. In the title case the quote lies beyond the '>' and is taken all the same. A value
  // without a closing quote leaves out the newline.
  const Case cases[] = {
      {"<source id=\"mesh-1\" name=\"body\">", "name", "body"},
      // The first occurrence wins, even inside a longer word: "sid" holds "id".
      {"<node sid=\"joint\" id=\"root\">", "id", "joint"},
      // The '"' is searched from the occurrence itself, not after the name.
      {"<a x=\"1\">", "x=", "1"},
      {"<a title>b=\"2\"", "title", "2"},
      {"<a id=\"open", "id", "open"},  // no closing quote: to the end of the line
      {"<a id=\"open\n", "id", "open"},
      {"<a id=1>", "id", ""},          // no quote after the name
      {"<a>", "id", ""},               // the name does not occur
      {"<a id=\"\">", "id", ""},
  };
  for (const Case& c : cases) {
    OpenWith(std::string(c.line) + "\n");
    loader.ReadLine();
    EXPECT_EQ(loader.GetQuoted(c.name), c.expected) << c.line;
  }
  OpenWith("<a id=\"" + std::string(400, 'v') + "\">\n");
  loader.ReadLine();
  // A value is cut at 255 bytes, so 145 of the 400 are dropped.
  EXPECT_EQ(loader.GetQuoted("id"), std::string(255, 'v'));
}

TEST_F(LoaderTest, ExtractElementTextQuirks) {
  struct Case {
    std::string line;
    std::string expected;
  };
  // The text starts after the first '>' past index 0 and runs to the next '<', but its first
  // character is copied untested. "<a><b>x</b></a>" therefore copies the '<' of <b> and stops at
  // the one before /b, giving "<b>x".
  const Case cases[] = {
      {"<float_array id=\"a\" count=\"3\">1 2 3</float_array>\n", "1 2 3"},
      {"  <p>4 5</p>\n", "4 5"},
      {"<p>1 2 3\n", "1 2 3\n"},   // no closing element: to the end
      {"<a></a>\n", "</a>\n"},       // a '<' right after '>' is copied
      {"<a><b>x</b></a>\n", "<b>x"},
      {">a>b<c\n", "b"},              // the first character is never the '>'
      {"no element\n", ""},
      {">", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    OpenWith(c.line);
    loader.ReadLine();
    loader.ExtractElementText();
    // The extracted text replaces the current line, so GetLine returns it from here on.
    EXPECT_EQ(std::string(loader.GetLine()), c.expected) << c.line;
  }
}

TEST_F(LoaderTest, LineOperations) {
  OpenWith("   \tbegin x\n");
  loader.ReadLine();
  loader.TrimLeadingSpaces();
  EXPECT_STREQ(loader.GetLine(), "\tbegin x\n");  // tabs are not trimmed
  // The comparison starts at the very first byte, which is still the tab.
  EXPECT_FALSE(loader.LineStartsWith("begin"));
  EXPECT_TRUE(loader.LineContains("in x"));
  loader.TrimLeading('\t');
  EXPECT_TRUE(loader.LineStartsWith("begin"));
  loader.RemoveAll(' ');
  EXPECT_STREQ(loader.GetLine(), "beginx\n");

  // RemoveAll keeps a '\' that is the second byte of ソ.
  OpenWith("a\\\x83\x5C" "b\\\n");
  loader.ReadLine();
  // The two single 0x5C bytes go, but the one after 0x83 must stay, or half a character would be
  // left behind.
  loader.RemoveAll('\\');
  EXPECT_STREQ(loader.GetLine(), "a\x83\x5C" "b\n");

  OpenWith("1.5 -2  3e1\n");
  loader.ReadLine();
  EXPECT_EQ(loader.SplitFloats(), (std::vector<float>{1.5f, -2.0f, 30.0f}));
  // Splitting leaves the line unchanged, so all three calls work on the same text. As integers,
  // "1.5" and "3e1" stop at the first character that is no digit and give 1 and 3.
  EXPECT_EQ(loader.SplitInts(), (std::vector<std::int32_t>{1, -2, 3}));
  EXPECT_EQ(loader.SplitWords(), (Lines{"1.5", "-2", "3e1"}));
}

TEST_F(LoaderTest, SeekLineFindsAPrefixOrTheEnd) {
  OpenWith("junk\n   <library_geometries>\n<mesh>\nlast");
  // Leading spaces are trimmed before the prefix is compared, and the trimmed line stays current.
  EXPECT_TRUE(loader.SeekLine("<library_geometries"));
  EXPECT_STREQ(loader.GetLine(), "<library_geometries>\n");
  EXPECT_TRUE(loader.SeekLine("last"));  // the last line without a newline is still seen
  // The search only runs forward: <mesh> was passed on the way to "last", so it is no longer
  // found.
  EXPECT_FALSE(loader.SeekLine("<mesh"));
  EXPECT_TRUE(loader.IsEof());
}

TEST_F(LoaderTest, OpenFailureAndClosedLoader) {
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(loader.Open(GamePath("basic_data\\missing.txt")));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  EXPECT_TRUE(loader.IsEof());
  EXPECT_EQ(loader.ReadLine(), 0);
  EXPECT_STREQ(loader.GetLine(), "");
  EXPECT_FALSE(loader.SeekLine("x"));
  // With no file open, these calls have nothing to move or cut and must simply return.
  loader.Rewind();
  loader.RestorePosition();
  loader.ExtractElementText();
  EXPECT_EQ(loader.GetQuoted("x"), "");
}
