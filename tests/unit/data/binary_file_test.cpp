/*
 * Pins the byte layout that the binary writers produce and the readers accept, and how both behave
 * at the edges. The fixture feeds hand-made bytes to the readers through a file under the
 * temporary data root, while the round trip compares a written file with literal bytes before
 * reading those bytes back. Stdout is captured around the string calls because they print the
 * length and text they handle.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/binary_file.h"
#include "data_test_util.h"

namespace {

class BinaryFileTest : public DataRootTest {
 protected:
  // Replaces save/f.bin with the given bytes and opens it for reading; the caller must close the
  // returned file.
  std::FILE* OpenBytes(const std::string& bytes) {
    Write("save/f.bin", bytes);
    std::FILE* f = nullptr;
    EXPECT_TRUE(OpenForRead(GamePath("save\\f.bin"), f));
    return f;
  }
};

}  // namespace

TEST_F(BinaryFileTest, StringsAndNumbersRoundTrip) {
  // OpenForWrite does not create folders, as the no_folder case below shows, so save must exist
  // first.
  std::filesystem::create_directories(root_ / "save");
  std::FILE* f = nullptr;
  ASSERT_TRUE(OpenForWrite(GamePath("save\\f.bin"), f));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(WriteString("scene01.txt", f));
  EXPECT_TRUE(WriteString("", f));
  EXPECT_TRUE(WriteInt32(-5, f));
  EXPECT_TRUE(WriteFloat(1.5f, f));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "11\nscene01.txt\n0\n\n");
  std::fclose(f);

  // A string is a two-byte little-endian count followed by its bytes with no terminator: 11 gives
  // 0B 00, and an empty string is just 00 00. The explicit lengths keep the NULs inside the
  // literals.
  const std::string expected = std::string("\x0B\x00", 2) + "scene01.txt" + std::string("\x00\x00", 2) +
                               std::string("\xFB\xFF\xFF\xFF", 4) + std::string("\x00\x00\xC0\x3F", 4);
  std::ifstream in(root_ / "save" / "f.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);

  f = OpenBytes(expected);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ReadString(f), "scene01.txt");
  EXPECT_EQ(ReadString(f), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "11\nscene01.txt\n0\n\n");
  std::int32_t i = 0;
  float x = 0;
  EXPECT_TRUE(ReadInt32(f, i));
  EXPECT_TRUE(ReadFloat(f, x));
  EXPECT_EQ(i, -5);
  EXPECT_EQ(x, 1.5f);
  std::fclose(f);
}

TEST_F(BinaryFileTest, TruncatedFilesNeverReadPastTheirEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"count larger than the file", std::string("\xFF\xFF", 2) + "abc", "abc"},
      {"half a count", std::string("\x05", 1), ""},
      {"empty file", "", ""},
      {"embedded NUL", std::string("\x05\x00" "ab\0cd", 7), "ab"},
  };
  for (const Case& c : cases) {
    std::FILE* f = OpenBytes(c.bytes);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ReadString(f), c.text) << c.name;
    ::testing::internal::GetCapturedStdout();
    // Sentinels: a failed read must leave the caller's value as it was, not zero it.
    std::int32_t i = 77;
    float x = 7.0f;
    EXPECT_FALSE(ReadInt32(f, i)) << c.name;
    EXPECT_FALSE(ReadFloat(f, x)) << c.name;
    EXPECT_EQ(i, 77);
    EXPECT_EQ(x, 7.0f);
    std::fclose(f);
  }
  std::FILE* f = OpenBytes(std::string("\x01\x02\x03", 3));
  std::int32_t i = 77;
  EXPECT_FALSE(ReadInt32(f, i));  // three of four bytes
  EXPECT_EQ(i, 77);
  std::fclose(f);
}

TEST_F(BinaryFileTest, OverlongStringsKeepTheFieldConsistent) {
  std::filesystem::create_directories(root_ / "save");
  std::FILE* f = nullptr;
  ASSERT_TRUE(OpenForWrite(GamePath("save\\f.bin"), f));
  ::testing::internal::CaptureStdout();
  // 70000 does not fit the 16-bit count. Count and bytes are both cut to 65535, so the next string
  // starts where the reader expects it.
  WriteString(std::string(70000, 'a'), f);
  WriteString("next", f);
  ::testing::internal::GetCapturedStdout();
  std::fclose(f);
  ASSERT_TRUE(OpenForRead(GamePath("save\\f.bin"), f));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ReadString(f), std::string(65535, 'a'));
  EXPECT_EQ(ReadString(f), "next");
  ::testing::internal::GetCapturedStdout();
  std::fclose(f);
}

TEST_F(BinaryFileTest, OpenFailurePrintsAndReturnsFalse) {
  // A non-null dummy that is never dereferenced; the last check shows that a failed open stores
  // null over it.
  std::FILE* f = reinterpret_cast<std::FILE*>(1);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(OpenForRead(GamePath("save\\none.bin"), f));
  EXPECT_FALSE(OpenForWrite(GamePath("no_folder\\x.bin"), f));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "file open error\nfile open error\n");
  EXPECT_EQ(f, nullptr);
}
