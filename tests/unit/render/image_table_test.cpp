// The image table on the null backend: records, lookups, a failing image, the fatal missing id.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/game_context.h"
#include "data/config.h"
#include "data/data_test_util.h"
#include "data/process_exit.h"
#include "data/sjis.h"
#include "render/image_table.h"
#include "test_support.h"

namespace {

Image Solid(int width, int height, std::uint32_t argb) {
  return testing_support::ArgbImage(width, height, [argb](int, int) { return argb; });
}

class ImageTable : public DataRootTest {
 protected:
  // The base class sets up the data root first, then the game context gets this fixture's device,
  // which the tests hand to Load.
  void SetUp() override {
    DataRootTest::SetUp();
    GetGameContext().device = &device_;
  }
  // The bytes written are a placeholder, as the null backend serves the picture from its images
  // map, keyed by the resolved path. The file is written first so that it exists when its path is
  // resolved.
  void AddImage(const std::string& relative, const Image& image) {
    Write(relative, "image bytes");
    auto* backend = static_cast<platform::NullBackend*>(platform::Get().backend);
    backend->images[ResolveDataPath(GetDataRoot() + relative)] = image;
  }
  void WriteTable(const std::string& text) { Write("basic_data/image_db.txt", text); }

  platform::NullGraphicsDevice device_{640, 480};
};

TEST_F(ImageTable, LoadsEveryRecordInOrderAndTheFirstOfTwoIdsWins) {
  AddImage("image/a.png", Solid(2, 3, 0xFFFF0000));
  AddImage("image/b.png", Solid(5, 1, 0xFF00FF00));
  // The table asks for image\c.png, so loading this record also needs the backslash and the letter
  // case to be resolved to the name on disk.
  AddImage("image/C.PNG", Solid(1, 1, 0xFF000000));
  // Opaque black as the key touches only the picture C.PNG; a.png is red and b.png is green.
  GetConfig().colorKey = 0xFF000000;
  WriteTable(
      "begin\r\nid=first\r\npath=image\\a.png\r\nend\r\n"
      "begin\r\nid=first\r\npath=image\\b.png\r\nend\r\n"
      "begin\r\npath=image\\b.png\r\nend\r\n"  // no id: loaded, found only by the empty id
      "begin\r\nid=Key\r\npath=image\\c.png\r\nend\r\n"
      "eof\r\n");
  ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
  // The second record named first and the one without an id both stay in the table, which is why
  // the count is 4 and not 2.
  ASSERT_EQ(GetImageDBMgr().Records().size(), 4u);

  CImageDB* first = GetImageDBMgr().GetDBPtr("first");
  // The lookup returns a pointer into the table itself. Such pointers must not be used after the
  // next Load, which empties the table.
  EXPECT_EQ(first, &GetImageDBMgr().Records()[0]);
  EXPECT_EQ(first->texture->width, 2);
  EXPECT_EQ(first->texture->fileName, "a.png");
  EXPECT_EQ(GetTexture("first"), first->texture->texture.get());

  // Index 2 is the record without an id. Its picture is b.png, 5 pixels wide, as the next check
  // confirms.
  EXPECT_EQ(GetImageDBMgr().GetDBPtr(""), &GetImageDBMgr().Records()[2]);
  EXPECT_EQ(GetTexture("")->Width(), 5);

  // The configuration's key reached the texture: its one opaque black pixel is gone.
  auto* keyed = dynamic_cast<platform::NullTexture*>(GetTexture("Key"));
  ASSERT_NE(keyed, nullptr);
  // A keyed texel becomes 0 in all four channels, not just in alpha.
  EXPECT_EQ(keyed->image.PixelArgb(0, 0), 0u);
  EXPECT_TRUE(Boxes().boxes.empty());

  // A second load empties the table first.
  WriteTable("begin\r\nid=only\r\npath=image\\a.png\r\nend\r\n");
  // This table has no closing eof line and loads all the same.
  ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
  ASSERT_EQ(GetImageDBMgr().Records().size(), 1u);
  EXPECT_EQ(GetImageDBMgr().Records()[0].id, "only");
}

// The failing record sits between two good ones, so the result does not depend on its being first
// or last. One box is shown and Load returns false.
TEST_F(ImageTable, AnImageThatFailsFailsTheLoadAfterItsBox) {
  AddImage("image/a.png", Solid(1, 1, 0xFFFFFFFF));
  WriteTable(
      "begin\r\nid=a\r\npath=image\\a.png\r\nend\r\n"
      "begin\r\nid=gone\r\npath=image\\gone.png\r\nend\r\n"
      "begin\r\nid=later\r\npath=image\\a.png\r\nend\r\n");
  EXPECT_FALSE(GetImageDBMgr().Load(GetGameContext().device));
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CTexture::LoadTexture");
  // The box names the path as the table wrote it, with its backslash, appended to the data root.
  EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "image\\gone.png");
}

TEST_F(ImageTable, AMissingTableFileFailsWithItsBox) {
  EXPECT_FALSE(GetImageDBMgr().Load(GetGameContext().device));
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CImageDBMgr::Load");
}

// Prints the last box where the death test can read it, then lets the process end.
void PrintLastBox(int code) {
  // A death test runs its statement in a child process, and the parent sees only the exit code and
  // stderr. Printing the box there lets the parent match its caption and text. With no box nothing
  // is printed, and the match fails.
  auto* backend = static_cast<platform::NullBackend*>(platform::Get().backend);
  const auto& boxes = backend->MessageBox().boxes;
  if (!boxes.empty()) std::fprintf(stderr, "exit %d box [%s] [%s]\n", code, boxes.back().caption.c_str(), boxes.back().text.c_str());
}

TEST_F(ImageTable, AnIdNotInTheTableShowsItsBoxAndEndsTheProcessWithCode1) {
  AddImage("image/a.png", Solid(1, 1, 0xFFFFFFFF));
  WriteTable("begin\r\nid=title\r\npath=image\\a.png\r\nend\r\n");
  ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
  // In this style the child starts the test program afresh and runs this test again up to the
  // death statement, so the table is loaded in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Lookups are exact and case-sensitive.
  for (const char* id : {"Title", "title ", "transition"}) {
    // The hook is installed inside the statement and so exists only in the child. The expected
    // text is a regular expression, hence the escaped brackets, and the closing one makes sure
    // that the id ends where it should.
    EXPECT_EXIT(
        {
          SetExitHook(PrintLastBox);
          GetTexture(id);
        },
        testing::ExitedWithCode(1),
        std::string("exit 1 box \\[CImageDBMgr::GetDBPtr\\] \\[テクスチャIDが存在しません:") + id + "\\]")
        << id;
  }
}

}  // namespace
