/*
 * Checks how game paths, written with backslashes, Shift-JIS bytes and free letter case, are
 * matched to files on the host. The DataPathTest cases lay files under and beside a temporary data
 * root, then ask for them through ResolveDataPath, OpenDataFile and MakeDataFolder, which covers
 * match order, refusals, writing and cached listings. Further cases cover how the data root, demo
 * root and program folder are chosen, and WindowsRootTest reads from a committed fixture root. The
 * data root is process-wide, so both fixtures save it in SetUp and restore it in TearDown.
 */
#include "data/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/sjis.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Shift-JIS spellings of the names the tests ask for.
const std::string kSo = "\x83\x5C";            // ソ
// As in 83 5C above, the second byte is 5C, the ASCII backslash. Splitting a path at that byte
// would cut the character in two, so these names show whether separators are found by character.
const std::string kHyo = "\x95\x5C";           // 表
const std::string kHyoji = "\x95\x5C\x8E\xA6";  // 表示
const std::string kA = "\x83\x41";             // ア
const std::string kDzi = "\x83\x61";           // ヂ

// Takes over the handle and closes it. A null handle gives the same empty string as an empty file,
// so tests that must recognise a refused open compare OpenDataFile with nullptr.
std::string ReadAll(std::FILE* file) {
  std::string text;
  if (file == nullptr) return text;
  char buffer[256];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

std::string ReadGamePath(const std::string& gamePath) { return ReadAll(OpenDataFile(gamePath, "rb")); }

// An ofstream does not create folders, so missing parents are made first. The stream is a
// temporary that closes with its statement, so the next call can read the content.
void WriteHostFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A temporary folder holding a data root "root/" and a folder "outside/" beside it.
class DataPathTest : public ::testing::Test {
 protected:
  // The old root must be read before SetDataRoot replaces it. The new one is passed without a
  // trailing slash; SetDataRoot adds it, so tests can append a relative name straight to Root().
  void SetUp() override {
    savedRoot_ = GetDataRoot();
    base_ = dir_.path();
    fs::create_directories(base_ / "root");
    fs::create_directories(base_ / "outside");
    SetDataRoot((base_ / "root").string());
  }
  void TearDown() override {
    SetDataRoot(savedRoot_);
  }

  // Writes a file under the root; the name is a host (UTF-8 or raw byte) name.
  void Put(const std::string& relative, const std::string& content) { WriteHostFile(base_ / "root" / relative, content); }
  std::string Root() const { return GetDataRoot(); }
  std::string Host(const std::string& relative) const { return (base_ / "root" / relative).string(); }

  testing_support::TempDir dir_;
  fs::path base_;
  std::string savedRoot_;
};

}  // namespace

TEST_F(DataPathTest, EachLookupStepFindsItsNameAlone) {
  Put(kHyo + ".raw", "raw bytes");                // a name kept as Shift-JIS bytes
  Put("表.utf", "utf-8 name");                     // the usual unpacked name
  Put("Folder/ReadMe.TXT", "other case");
  Put("ソフト/Data.Txt", "converted then folded");
  struct Case {
    const char* step;
    std::string relative;
    std::string host;
    std::string content;
  };
  // The last case needs every step: 83 5C 83 74 83 67 becomes ソフト, the backslash after it
  // separates the folder, and DATA.TXT then matches Data.Txt apart from case.
  const Case cases[] = {
      {"as written", kHyo + ".raw", kHyo + ".raw", "raw bytes"},
      {"converted to utf-8", kHyo + ".utf", "表.utf", "utf-8 name"},
      {"letter case", "folder\\readme.txt", "Folder/ReadMe.TXT", "other case"},
      {"all three", kSo + "\x83\x74\x83\x67\\DATA.TXT", "ソフト/Data.Txt", "converted then folded"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDataPath(Root() + c.relative), Host(c.host)) << c.step;
    EXPECT_EQ(ReadGamePath(Root() + c.relative), c.content) << c.step;
  }
  errno = 0;
  EXPECT_EQ(ResolveDataPath(Root() + "folder\\missing.txt"), "");
  EXPECT_EQ(errno, ENOENT);
}

// Both files answer to 95 5C followed by .txt, one directly and one after conversion, and the
// direct match has to win. A request already in UTF-8 matches the other file as written.
TEST_F(DataPathTest, BytesAsWrittenComeBeforeTheConvertedName) {
  Put(kHyo + ".txt", "raw");
  Put("表.txt", "utf-8");
  EXPECT_EQ(ReadGamePath(Root() + kHyo + ".txt"), "raw");
  EXPECT_EQ(ReadGamePath(Root() + "表.txt"), "utf-8");
}

TEST_F(DataPathTest, CaseFoldingNeverChangesTrailBytes) {
  // ア is 83 41 and ヂ is 83 61: folding the Shift-JIS bytes would make them one name.
  Put("utf/ア.txt", "a");
  Put("utf/ヂ.txt", "dzi");
  Put("raw/" + kA + ".txt", "raw a");
  Put("raw/" + kDzi + ".txt", "raw dzi");
  // The upper-case folder and extension rule out a match as written, so each lookup has to ignore
  // case. In raw the stored bytes are compared, and the second byte of a pair must be left alone.
  EXPECT_EQ(ReadGamePath(Root() + "UTF\\" + kA + ".TXT"), "a");
  EXPECT_EQ(ReadGamePath(Root() + "UTF\\" + kDzi + ".TXT"), "dzi");
  EXPECT_EQ(ReadGamePath(Root() + "RAW\\" + kA + ".TXT"), "raw a");
  EXPECT_EQ(ReadGamePath(Root() + "RAW\\" + kDzi + ".TXT"), "raw dzi");
}

TEST_F(DataPathTest, DotsResolveInsideTheRootAndNeverLeaveIt) {
  Put("a/b/c.txt", "c");
  Put("top.txt", "top");
  WriteHostFile(base_ / "outside" / "secret.txt", "secret");
  WriteHostFile(base_ / "beside.txt", "beside");
  // Depth below the root decides: a\b\..\..\top.txt goes 1, 2, 1, 0 and does not drop below zero,
  // so it stays legal.
  const std::string allowed[] = {"a\\b\\..\\..\\top.txt", "a\\.\\b\\.\\c.txt", "A\\B\\..\\B\\C.TXT", ".\\top.txt"};
  for (const std::string& relative : allowed) {
    EXPECT_NE(ResolveDataPath(Root() + relative), "") << relative;
  }
  // Here a\..\..\beside.txt goes 1, 0, -1 and fails at the last step. A leading separator or drive
  // letter is refused too, although top.txt exists under the root.
  const std::string refused[] = {
      "..\\beside.txt",
      "a\\..\\..\\beside.txt",
      "a\\b\\..\\..\\..\\outside\\secret.txt",
      "../outside/secret.txt",
      "\\top.txt",
      "/top.txt",
      "c:\\top.txt",
      "d:top.txt",
      "..\\root\\top.txt",  // comes back in, but climbed out on the way
  };
  for (const std::string& relative : refused) {
    errno = 0;
    EXPECT_EQ(ResolveDataPath(Root() + relative), "") << relative;
    EXPECT_EQ(errno, ENOENT) << relative;
    EXPECT_EQ(OpenDataFile(Root() + relative, "rb"), nullptr) << relative;
  }
  // A game path that does not begin with the data root string is refused as well.
  EXPECT_EQ(ResolveDataPath((base_ / "beside.txt").string()), "");
  // Drops the final slash and adds x, giving rootx\..\top.txt. That shares the letters of the root
  // but not its slash, so a prefix test without the slash would let a sibling folder through.
  EXPECT_EQ(ResolveDataPath(Root().substr(0, Root().size() - 1) + "x\\..\\top.txt"), "");
}

TEST_F(DataPathTest, SymbolicLinksOutOfTheRootAreRefused) {
  WriteHostFile(base_ / "outside" / "secret.txt", "secret");
  Put("inside/real.txt", "real");
  fs::create_directory_symlink(base_ / "outside", base_ / "root" / "out");
  fs::create_symlink(base_ / "outside" / "secret.txt", base_ / "root" / "secret.txt");
  fs::create_directory_symlink(base_ / "root" / "inside", base_ / "root" / "alias");
  fs::create_symlink("real.txt", base_ / "root" / "inside" / "link.txt");

  const std::string refused[] = {"out\\secret.txt", "OUT\\SECRET.TXT", "secret.txt", "Secret.Txt", "out"};
  for (const std::string& relative : refused) {
    EXPECT_EQ(ResolveDataPath(Root() + relative), "") << relative;
    EXPECT_EQ(OpenDataFile(Root() + relative, "rb"), nullptr) << relative;
  }
  // Opening with wb would create the first target and empty the second. A null return alone would
  // not show that nothing was touched, so the outside folder is inspected afterwards.
  EXPECT_EQ(OpenDataFile(Root() + "out\\new.txt", "wb"), nullptr);
  EXPECT_EQ(OpenDataFile(Root() + "secret.txt", "wb"), nullptr);
  EXPECT_FALSE(fs::exists(base_ / "outside" / "new.txt"));
  EXPECT_EQ(ReadAll(std::fopen((base_ / "outside" / "secret.txt").c_str(), "rb")), "secret");

  EXPECT_EQ(ReadGamePath(Root() + "alias\\real.txt"), "real");
  EXPECT_EQ(ReadGamePath(Root() + "Alias\\Link.TXT"), "real");
}

TEST_F(DataPathTest, WritingCreatesTheUtf8NameOrReusesAMatch) {
  fs::create_directories(base_ / "root" / "Save");
  Put("Save/SAVE1.TXT", "old");

  // The folder save matches the existing Save, but no file matches 表示.txt, so one is created there
  // under its UTF-8 name and not its Shift-JIS bytes.
  std::FILE* file = OpenDataFile(Root() + "save\\" + kHyoji + ".txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  std::fclose(file);
  EXPECT_EQ(ReadAll(std::fopen(Host("Save/表示.txt").c_str(), "rb")), "new");

  file = OpenDataFile(Root() + "save\\save1.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("replaced", file);
  std::fclose(file);
  EXPECT_EQ(ReadAll(std::fopen(Host("Save/SAVE1.TXT").c_str(), "rb")), "replaced");
  EXPECT_FALSE(fs::exists(base_ / "root" / "Save" / "save1.txt"));

  // Appending to a name that does not exist yet creates it too.
  file = OpenDataFile(Root() + "SAVE\\log.txt", "a");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(fs::exists(base_ / "root" / "Save" / "log.txt"));

  // The folder must exist, and the name must stay inside the root.
  EXPECT_EQ(OpenDataFile(Root() + "nofolder\\x.txt", "wb"), nullptr);
  EXPECT_EQ(OpenDataFile(Root() + "..\\escape.txt", "wb"), nullptr);
  EXPECT_EQ(OpenDataFile(Root() + "save\\", "wb"), nullptr);
  EXPECT_FALSE(fs::exists(base_ / "escape.txt"));
  EXPECT_FALSE(fs::exists(base_ / "root" / "nofolder"));
}

TEST_F(DataPathTest, MakeDataFolderCreatesOrReusesAFolder) {
  EXPECT_TRUE(MakeDataFolder(Root() + "save"));
  EXPECT_TRUE(fs::is_directory(base_ / "root" / "save"));
  fs::create_directories(base_ / "root" / "Other");
  EXPECT_TRUE(MakeDataFolder(Root() + "OTHER\\"));
  EXPECT_FALSE(fs::exists(base_ / "root" / "OTHER"));
  EXPECT_FALSE(MakeDataFolder(Root() + "..\\up"));
  EXPECT_FALSE(fs::exists(base_ / "up"));
}

// On Linux fopen can open a folder for reading and fail at the first read, so a null result needs
// a check for folders. ResolveDataPath does accept them and returns the path without the trailing
// separator.
TEST_F(DataPathTest, FoldersDoNotOpenAsFiles) {
  fs::create_directories(base_ / "root" / "sound");
  // A record without a file name asks for the folder itself.
  EXPECT_EQ(OpenDataFile(Root() + "sound\\", "rb"), nullptr);
  EXPECT_EQ(OpenDataFile(Root() + "SOUND", "r"), nullptr);
  EXPECT_EQ(OpenDataFile(Root(), "r"), nullptr);
  EXPECT_EQ(ResolveDataPath(Root() + "Sound\\"), Host("sound"));
}

TEST_F(DataPathTest, ListingsAreCachedUntilCleared) {
  Put("data/old.txt", "old");
  // This miss makes the folder's listing get remembered. The upper-case spelling matters: it is
  // matched through a listing and not by a direct look at the disk, so the file added next stays
  // invisible until the cache is cleared.
  EXPECT_EQ(ResolveDataPath(Root() + "DATA\\NEW.TXT"), "");
  WriteHostFile(base_ / "root" / "data" / "new.txt", "new");  // created behind the cache's back
  EXPECT_EQ(ResolveDataPath(Root() + "DATA\\NEW.TXT"), "");
  ClearDataPathCache();
  EXPECT_EQ(ReadGamePath(Root() + "DATA\\NEW.TXT"), "new");

  // Writing through OpenDataFile drops the listing of that folder by itself.
  std::FILE* file = OpenDataFile(Root() + "data\\written.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_NE(ResolveDataPath(Root() + "DATA\\WRITTEN.TXT"), "");
}

TEST_F(DataPathTest, DataRootRule) {
  EXPECT_EQ(ChooseDataRoot("given/", "fallback/"), "given/");
  const fs::path saved = fs::current_path();
  // The data/ candidate is relative to the working folder, so the test moves to one where it
  // controls whether data exists. The working folder is process-wide and must be put back.
  fs::current_path(base_ / "outside");
  EXPECT_EQ(ChooseDataRoot("", "fallback/"), "fallback/");
  WriteHostFile(base_ / "outside" / "data", "a file, not a folder");
  EXPECT_EQ(ChooseDataRoot("", "fallback/"), "fallback/");
  fs::remove(base_ / "outside" / "data");
  fs::create_directories(base_ / "outside" / "data");
  EXPECT_EQ(ChooseDataRoot("", "fallback/"), "data/");
  fs::current_path(saved);

  SetDataRoot("some\\where\\");
  EXPECT_EQ(GetDataRoot(), "some\\where/");
  SetDataRoot("some/where");
  EXPECT_EQ(GetDataRoot(), "some/where/");
}

// An installed copy finds its demo beside its own folder, wherever the prefix went; anything short
// of that folder (a build tree, a file in its place, an unknown program folder) plays the source
// demo.
TEST_F(DataPathTest, DemoRootPrefersTheCopyBesideTheProgram) {
  // The relative part is joined to the program folder and the .. is worked out: prefix/bin plus
  // ../share/mahoroba/demo gives prefix/share/mahoroba/demo.
  const std::string prefix = (base_ / "prefix").string();
  const std::string relative = "../share/mahoroba/demo";
  fs::create_directories(base_ / "prefix" / "bin");
  EXPECT_EQ(ChooseDemoRoot(prefix + "/bin", relative, "/src/demo"), "/src/demo");
  WriteHostFile(base_ / "prefix" / "share" / "mahoroba" / "demo", "a file, not a folder");
  EXPECT_EQ(ChooseDemoRoot(prefix + "/bin", relative, "/src/demo"), "/src/demo");
  fs::remove(base_ / "prefix" / "share" / "mahoroba" / "demo");
  fs::create_directories(base_ / "prefix" / "share" / "mahoroba" / "demo");

  EXPECT_EQ(ChooseDemoRoot(prefix + "/bin", relative, "/src/demo"), prefix + "/share/mahoroba/demo");
  EXPECT_EQ(ChooseDemoRoot(prefix + "/bin/", relative, "/src/demo"), prefix + "/share/mahoroba/demo");
  // Without a program folder a relative path has nothing to start from, so the source demo is
  // used; the absolute path in the next check still works.
  EXPECT_EQ(ChooseDemoRoot("", relative, "/src/demo"), "/src/demo");
  EXPECT_EQ(ChooseDemoRoot("", prefix + "/share/mahoroba/demo", "/src/demo"), prefix + "/share/mahoroba/demo");
  EXPECT_EQ(ChooseDemoRoot(prefix + "/bin", "", "/src/demo"), "/src/demo");

  // Moved elsewhere, the copy is found at its new place.
  fs::rename(base_ / "prefix", base_ / "moved");
  const std::string moved = (base_ / "moved").string();
  EXPECT_EQ(ChooseDemoRoot(moved + "/bin", relative, "/src/demo"), moved + "/share/mahoroba/demo");
}

TEST(ProgramFolder, IsTheFolderOfTheRunningTestProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(fs::path(folder), fs::canonical("/proc/self/exe").parent_path());
}

// The committed fixture root, laid out as a game made on Windows arrives.
class WindowsRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = GetDataRoot();
    SetDataRoot(MAHOROBA_FIXTURES "/windows_root");
  }
  void TearDown() override { SetDataRoot(savedRoot_); }
  std::string savedRoot_;
};

TEST_F(WindowsRootTest, TablesOpenUnderTheNamesTheGameAsksFor) {
  const char* tables[] = {"config_db.txt", "player_init_info.txt", "start_point.txt", "image_db.txt",
                          "bgm_db.txt", "sound_db.txt", "model_db.txt", "personal_db.txt",
                          "item_db.txt", "collision_shape_db.txt", "ai_db.txt"};
  for (const char* table : tables) {
    EXPECT_NE(ReadGamePath(GetDataRoot() + "basic_data\\" + table), "") << table;
  }
  const std::string config = ReadGamePath(GetDataRoot() + "basic_data\\config_db.txt");
  // Spells ソフト表示テスト. The bytes must arrive unconverted, with \r\n intact: conversion applies to
  // file names, not to content.
  EXPECT_NE(config.find("game_title=" + kSo + "\x83\x74\x83\x67" + kHyoji + "\x83\x65\x83\x58\x83\x67\r\n"),
            std::string::npos);
  EXPECT_NE(config.find("screen_size=320,240\r\n"), std::string::npos);

  const std::string start = ReadGamePath(GetDataRoot() + "basic_data\\start_point.txt");
  // A two-byte length, 0B 00 for 11 with the low byte first, then the 11 characters of
  // scene01.txt, then 16 more bytes: 29 in all.
  EXPECT_EQ(start.size(), 2u + 11u + 16u);
  // The explicit 13 is needed because the text holds a zero byte; without it the string would end
  // after 0B.
  EXPECT_EQ(start.substr(0, 13), std::string("\x0B\x00scene01.txt", 13));

  EXPECT_EQ(ReadGamePath(GetDataRoot() + "basic_data\\" + kHyoji + ".txt"), Utf8ToSjis("表示ファイル\r\n"));
}

TEST_F(WindowsRootTest, OutsideFileBesideTheRootIsRefused) {
  // Without this check the refusals below could pass just because the file is absent.
  ASSERT_TRUE(fs::exists(MAHOROBA_FIXTURES "/outside.txt"));
  // The .. is really applied: it leads to a config_db.txt directly under the root, which gives
  // nothing. The next path climbs to the root and comes back into the folder, so it opens.
  EXPECT_EQ(ReadGamePath(GetDataRoot() + "basic_data\\..\\config_db.txt"), "");
  EXPECT_NE(ReadGamePath(GetDataRoot() + "basic_data\\..\\BASIC_DATA\\config_db.txt"), "");
  EXPECT_EQ(OpenDataFile(GetDataRoot() + "..\\outside.txt", "rb"), nullptr);
  EXPECT_EQ(OpenDataFile(GetDataRoot() + "basic_data\\..\\..\\outside.txt", "rb"), nullptr);
}
