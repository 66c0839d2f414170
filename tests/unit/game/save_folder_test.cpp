// Where the saves live: the data root's own save folder, or the user's data folder for a data root
// that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/process_state.h"
#include "data/file_system.h"
#include "game/save_folder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks how the save folder is derived, chosen and created. UserSaveFolder is tested as a plain
// function of its three strings, while the other tests set a data root, let ChooseSaveFolder pick,
// and read the result with GetSaveFolder. The environment and the data root belong to the process,
// so the fixture resets the state and puts XDG_DATA_HOME back, or unsets it if it was not set
// before.
class SaveFolderTest : public testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override {
    ResetProcessState();
    if (had_) {
      setenv("XDG_DATA_HOME", old_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  void SetXdg(const std::string& value) {
    // Only the first call records the old value; a later one would record the test's own value and
    // restore that.
    if (const char* old = std::getenv("XDG_DATA_HOME"); old != nullptr && !saved_) {
      had_ = true;
      old_ = old;
    }
    saved_ = true;
    setenv("XDG_DATA_HOME", value.c_str(), 1);
  }

  bool had_ = false;
  bool saved_ = false;
  std::string old_;
};

TEST_F(SaveFolderTest, TheUsersFolderIsNamedAfterTheGameAndAHashOfItsRoot) {
  const std::string quest = UserSaveFolder("/opt/games/quest", "/xdg", "/home/u");
  // rfind with position 0 tests for a prefix.
  ASSERT_EQ(quest.rfind("/xdg/mahoroba/quest-", 0), 0u) << quest;
  // Between the prefix and "/save/" stand exactly eight characters, the hash.
  EXPECT_EQ(quest.size(), std::string("/xdg/mahoroba/quest-").size() + 8 + std::string("/save/").size());
  EXPECT_EQ(quest.substr(quest.size() - 6), "/save/");
  // A root called "data" takes its parent's name too.
  EXPECT_EQ(UserSaveFolder("/opt/games/quest/data", "/xdg", "").rfind("/xdg/mahoroba/quest-data-", 0), 0u);
  // Two games of the same folder name never share saves.
  EXPECT_NE(UserSaveFolder("/a/quest", "/xdg", ""), UserSaveFolder("/b/quest", "/xdg", ""));
  EXPECT_EQ(UserSaveFolder("/a/quest", "/xdg", ""), UserSaveFolder("/a/quest", "/xdg", ""));
  // Without XDG_DATA_HOME (or with a relative one) the home's .local/share.
  EXPECT_EQ(UserSaveFolder("/a/quest", "", "/home/u").rfind("/home/u/.local/share/mahoroba/quest-", 0), 0u);
  EXPECT_EQ(UserSaveFolder("/a/quest", "relative", "/home/u").rfind("/home/u/.local/share/", 0), 0u);
  // With neither folder to build on the result is empty.
  EXPECT_EQ(UserSaveFolder("/a/quest", "", ""), "");
}

TEST_F(SaveFolderTest, AWritableDataRootSavesIntoItsOwnSaveFolderInAnyLetterCase) {
  testing_support::TempDir root;
  SetDataRoot(root.root());
  EXPECT_EQ(GetSaveFolder(), root.root() + "save/");
  EXPECT_FALSE(fs::exists(root.path() / "save"));  // made only by the first save
  EXPECT_TRUE(MakeSaveFolder());
  EXPECT_TRUE(fs::is_directory(root.path() / "save"));

  ResetProcessState();
  testing_support::TempDir windows;
  fs::create_directories(windows.path() / "Save");
  SetDataRoot(windows.root());
  // The choice has to find the existing "Save" instead of naming a second folder "save" beside it.
  ChooseSaveFolder();
  EXPECT_EQ(GetSaveFolder(), windows.root() + "Save/");
}

TEST_F(SaveFolderTest, AReadOnlyDataRootSavesUnderTheUsersDataFolder) {
  // Permission bits do not stop root, so the data root would count as writable.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder; tests/integration/test_saves.sh mounts one read-only";
  testing_support::TempDir root;
  testing_support::TempDir home;
  fs::create_directories(root.path() / "game");
  // Set before the folder is chosen, so that the saves go below the temporary home and not into
  // the real user's data.
  SetXdg(home.path().string());
  ::chmod((root.path() / "game").c_str(), 0555);
  SetDataRoot(root.root() + "game/");
  ChooseSaveFolder();
  const std::string folder = GetSaveFolder();
  EXPECT_EQ(folder.rfind(home.path().string() + "/mahoroba/game-", 0), 0u) << folder;
  // The temporary home starts empty, so the folders above the save folder have to be made as well.
  EXPECT_TRUE(MakeSaveFolder());
  EXPECT_TRUE(fs::is_directory(folder));
  ::chmod((root.path() / "game").c_str(), 0755);
}

}  // namespace
