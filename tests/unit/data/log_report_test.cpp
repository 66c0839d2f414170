/*
 * Checks the text log, the message boxes with their cursor handling, and the random number
 * sequence. The log tests write through a CLog, close it and compare the file byte for byte. The
 * box tests call the reporting functions on a null platform that records the boxes, then compare
 * the record and the cursor count. Japanese text goes in as Shift-JIS and is recorded as UTF-8, so
 * the conversion is covered on the way.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <string>

#include "data/convert.h"
#include "data/log.h"
#include "data/rand.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data_test_util.h"

namespace {

class LogTest : public DataRootTest {
 protected:
  std::string Contents() {
    std::ifstream in(root_ / "log.txt", std::ios::binary);
    // The empty braces make a default iterator, which marks the end of the stream.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace

TEST_F(LogTest, EveryFormat) {
  CLog log;
  ASSERT_TRUE(log.Open((root_ / "log.txt").string()));
  log.WriteSeparator();
  log.WriteNewLine();
  log.WriteLine("line");
  log.WriteWord("word");
  log.WriteRepeated('*', 3);
  // A negative count writes nothing, so no '!' appears in the expected text.
  log.WriteRepeated('!', -2);
  log.WriteFloat(0.5f);
  log.WriteFloatLine(-1.0f / 3.0f);
  log.WriteFloat2(1, 2);
  log.WriteFloat3(0.1f, 1e7f, -0.0f);
  log.WriteFloat4(1, 2, 3, 4);
  log.WriteIntLine(-7);
  log.WriteInt2Line(1, 2);
  log.WriteInt3Line(1, 2, 3);
  log.WriteInt(4);
  log.WriteInt2(5, 6);
  log.WriteInt3(7, 8, 9);
  log.Close();
  // WriteWord, WriteFloat and the plain integer calls end in a space, WriteRepeated adds nothing,
  // and WriteFloat2 to WriteFloat4 end the line like the Line variants. Floats carry six decimals:
  // -1/3 becomes -0.333333, and -0.0f keeps its sign.
  EXPECT_EQ(Contents(), std::string(54, '-') + "\n" + "\n" + "line\n" + "word " + "***" + "0.500000 " +
                            "-0.333333\n" + "1.000000 2.000000\n" + "0.100000 10000000.000000 -0.000000\n" +
                            "1.000000 2.000000 3.000000 4.000000\n" + "-7\n" + "1 2\n" + "1 2 3\n" + "4 " +
                            "5 6 " + "7 8 9 ");
}

TEST_F(LogTest, NumbersIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string behind the pointer.
  const std::string saved = previous != nullptr ? previous : "C";
  bool commaLocale = false;
  // For a locale that is not installed setlocale returns null and changes nothing, so the first
  // name that works is in force after the loop.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      commaLocale = true;
      break;
    }
  }
  if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma installed";
  CLog log;
  ASSERT_TRUE(log.Open((root_ / "log.txt").string()));
  log.WriteFloatLine(2.5f);
  log.Close();
  // A parser bound to the decimal comma would stop at the point and read 2.
  const float read = ToFloat("2.5");
  // The locale belongs to the whole process, so it is put back before the results are compared.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(Contents(), "2.500000\n");
  EXPECT_EQ(read, 2.5f);
}

TEST_F(LogTest, ClosedLogIgnoresWrites) {
  CLog log;
  log.WriteLine("nothing");
  log.WriteFloat3(1, 2, 3);
  // A write without an open file is dropped and must not create the file either.
  EXPECT_FALSE(std::filesystem::exists(root_ / "log.txt"));
  EXPECT_FALSE(log.Open((root_ / "no_folder" / "log.txt").string()));
  log.WriteLine("still nothing");
  EXPECT_FALSE(log.IsOpen());
  // Reopened after Close, the file is truncated.
  ASSERT_TRUE(log.Open((root_ / "log.txt").string()));
  log.WriteLine("first");
  log.Close();
  log.WriteLine("ignored");
  ASSERT_TRUE(log.Open((root_ / "log.txt").string()));
  log.WriteLine("second");
  log.Close();
  EXPECT_EQ(Contents(), "second\n");
}

using ReportTest = DataRootTest;

TEST_F(ReportTest, BoxesTextsStylesAndCursor) {
  platform::CursorDisplay& cursor = platform::Get().cursor;
  struct Case {
    const char* name;
    int cursorBefore;
    std::function<void()> call;
    platform::BoxStyle style;
    std::string text;
    int cursorAfter;
  };
  // 表 ends in the byte 0x5C, the code of a backslash, and must still arrive whole in the box. The
  // lambda below uses this string by reference.
  const std::string path = Utf8ToSjis("c:\\ゲーム\\表.txt");
  // The cursor is visible from a count of 0 upwards. The two error reports raise the count at
  // least once and until it is visible: -3 ends at 0, and 2 ends at 3. ShowInfo leaves it just
  // hidden, at -1, from 0 as well as from 4.
  const Case cases[] = {
      {"file open", -3, [&] { ReportFileOpenError(path, "CImageDBMgr::Load"); }, platform::BoxStyle::Error,
       "ファイルのオープンに失敗\nc:\\ゲーム\\表.txt", 0},
      {"failure", 2, [&] { ReportFailure(Utf8ToSjis("オブジェクトの生成に失敗:hero"), "ObjectFactory::Create"); },
       platform::BoxStyle::Error, "失敗\nオブジェクトの生成に失敗:hero", 3},
      {"info", 0, [&] { ShowInfo(Utf8ToSjis("IDが存在しません:x"), "CSoundDBMgr::Play"); }, platform::BoxStyle::Info,
       "IDが存在しません:x", -1},
      {"info hides a visible cursor", 4, [&] { ShowInfo("i", "Game::Draw"); }, platform::BoxStyle::Info, "i", -1},
  };
  for (const Case& c : cases) {
    // Installing the null platform again drops the boxes of the previous case, so the size check
    // sees this call alone. The loops then step the count one at a time, as ShowCursor does not
    // set it directly.
    platform::InstallNull();
    while (cursor.Count() > c.cursorBefore) cursor.ShowCursor(false);
    while (cursor.Count() < c.cursorBefore) cursor.ShowCursor(true);
    c.call();
    ASSERT_EQ(Boxes().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Boxes().boxes[0].style, c.style) << c.name;
    EXPECT_EQ(Boxes().boxes[0].text, c.text) << c.name;
    EXPECT_EQ(cursor.Count(), c.cursorAfter) << c.name;
  }
  // The box of the last case is still recorded here, and its caption is the tag passed as the
  // second argument.
  EXPECT_EQ(Boxes().boxes[0].caption, "Game::Draw");
}

TEST_F(ReportTest, AskYesNoIsTrueOnlyForYes) {
  platform::CursorDisplay& cursor = platform::Get().cursor;
  cursor.ShowCursor(false);
  const std::string question = Utf8ToSjis("本当にタイトルに戻っても良いですか？");
  // The null platform answers the question with this flag, so it must be set before the call.
  Boxes().answerYes = false;
  EXPECT_FALSE(AskYesNo(question, ""));
  Boxes().answerYes = true;
  EXPECT_TRUE(AskYesNo(question, ""));
  ASSERT_EQ(Boxes().boxes.size(), 2u);
  EXPECT_EQ(Boxes().boxes[1].style, platform::BoxStyle::Question);
  EXPECT_EQ(Boxes().boxes[1].text, "本当にタイトルに戻っても良いですか？");
  EXPECT_EQ(Boxes().boxes[1].caption, "");
  // The cursor was hidden before the questions and must not be left visible by them.
  EXPECT_EQ(cursor.Count(), -1);
}

TEST(GameRand, MatchesTheWindowsSequence) {
  SeedRand(1);
  // These are the values that rand() of the Windows C runtime gives after srand(1).
  const int first[] = {41, 18467, 6334, 26500, 19169};
  for (int expected : first) EXPECT_EQ(Rand(), expected);
  SeedRand(1);
  EXPECT_EQ(Rand(), 41);
  // With all 32 seed bits set, the results must still stay within 0 and kRandMax.
  SeedRand(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int r = Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, kRandMax);
  }
}
