// The player's settings file, the pictures folder of user-dirs.dirs and new screenshot names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/user_settings.h"
#include "test_support.h"

namespace {

using testing_support::ScopedEnv;

// Checks that a bad line costs only itself: it adds a warning with its place, and parsing goes on
// with the lines after it.
TEST(UserSettings, ReadsScaleAndWarnsOfBadLinesWithFileAndLine) {
  struct Case {
    const char* name;
    const char* text;
    // 0 means that no valid scale was found. It lies outside the accepted 1 to 8, so it cannot be
    // confused with a real setting.
    int scale;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a plain value", "scale=2\n", 2, {}},
      {"spaces, comments and CR LF", "# my settings\r\n\r\n  scale = 3  # crisp\r\n", 3, {}},
      {"the last good value counts", "scale=2\nscale=4\n", 4, {}},
      {"no newline at the end", "scale=5", 5, {}},
      {"zero is out of range", "scale=0\n", 0, {"s.txt:1: scale needs a whole number from 1 to 8, not '0'"}},
      {"past the largest", "\nscale=9\n", 0, {"s.txt:2: scale needs a whole number from 1 to 8, not '9'"}},
      {"not a number", "scale=2x\n", 0, {"s.txt:1: scale needs a whole number from 1 to 8, not '2x'"}},
      {"empty value", "scale=\n", 0, {"s.txt:1: scale needs a whole number from 1 to 8, not ''"}},
      {"a bad value keeps the earlier good one", "scale=2\nscale=-1\n", 2,
       {"s.txt:2: scale needs a whole number from 1 to 8, not '-1'"}},
      {"unknown key", "volume=3\nscale=2\n", 2, {"s.txt:1: unknown setting 'volume'"}},
      {"not key=value", "scale 2\n", 0, {"s.txt:1: not a key=value line: 'scale 2'"}},
  };
  for (const Case& c : cases) {
    UserSettings settings;
    std::vector<std::string> warnings;
    ParseUserSettings(c.text, "s.txt", settings, warnings);
    EXPECT_EQ(settings.scale, c.scale) << c.name;
    // Compares the full list, so a missing, extra or reordered warning fails as well as a wrong
    // text.
    EXPECT_EQ(warnings, c.warnings) << c.name;
  }
}

TEST(UserSettings, FileUnderTheConfigFolderAndAMissingFileIsFine) {
  testing_support::TempDir dir;
  {
    // Set for this block only, so the override is gone before the same variable gets a relative
    // path below.
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    EXPECT_EQ(UserSettingsPath(), dir.path().string() + "/mahoroba/settings.txt");
    UserSettings settings;
    std::vector<std::string> warnings;
    ReadUserSettings(UserSettingsPath(), settings, warnings);
    // A missing file must leave the default scale and add no warning. The same two objects are
    // used again below, so the later count of one warning relies on this.
    EXPECT_EQ(settings.scale, 0);
    EXPECT_TRUE(warnings.empty());

    dir.Write("mahoroba/settings.txt", "scale=3\nfoo=1\n");
    ReadUserSettings(UserSettingsPath(), settings, warnings);
    EXPECT_EQ(settings.scale, 3);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], UserSettingsPath() + ":2: unknown setting 'foo'");
  }
  // A relative XDG_CONFIG_HOME is ignored for $HOME/.config.
  ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
  // The fallback path is only compared as text; nothing is read from it, so the folder need not
  // exist.
  ScopedEnv home("HOME", "/home/player");
  EXPECT_EQ(UserSettingsPath(), "/home/player/.config/mahoroba/settings.txt");
}

// The file has the form of shell assignments but must be read as plain text: $HOME is replaced by
// the given home folder, and a command substitution stays as literal characters.
TEST(UserSettings, PicturesFolderOfUserDirs) {
  struct Case {
    const char* name;
    const char* text;
    // An empty string means that no usable folder was found, whether the entry is missing,
    // relative or unquoted.
    std::string folder;
  };
  const Case cases[] = {
      {"$HOME expanded", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
      {"absolute", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"/data/shots\"\n", "/data/shots"},
      {"escapes undone, nothing run", "XDG_PICTURES_DIR=\"$HOME/My \\\"$(rm -rf x)\\\"\"\n", "/home/p/My \"$(rm -rf x)\""},
      {"relative is not allowed", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"unquoted is not the format", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
      {"none set", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PicturesFolderOf(c.text, "/home/p"), c.folder) << c.name;
}

TEST(UserSettings, ScreenshotNamesAreNewAndNeverOverwrite) {
  testing_support::TempDir dir;
  std::tm when{};
  when.tm_year = 2027 - 1900;
  // Months count from 0, so this is January, written as 01 in the file name.
  when.tm_mon = 0;
  when.tm_mday = 3;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  // Lets mktime work out whether daylight saving applies, so the local time stays 07:08:09 in the
  // machine's time zone.
  when.tm_isdst = -1;
  const std::time_t now = std::mktime(&when);
  const std::string folder = (dir.path() / "Pictures").string();  // made when missing
  // The suffix -2 is taken in advance. The plain name is still free and goes first; the second
  // call must then skip -2 and use -3, and the third gets -4.
  dir.Write("Pictures/mahoroba-20270103-070809-2.png", "an older picture");
  std::string error;
  const std::string first = CreateScreenshotFile(folder, now, error);
  // Same folder and same second as the call before, so a different name comes back only because
  // the first call already created its file.
  const std::string second = CreateScreenshotFile(folder, now, error);
  const std::string third = CreateScreenshotFile(folder, now, error);
  EXPECT_EQ(first, folder + "/mahoroba-20270103-070809.png") << error;
  EXPECT_EQ(second, folder + "/mahoroba-20270103-070809-3.png") << error;
  EXPECT_EQ(third, folder + "/mahoroba-20270103-070809-4.png") << error;
  EXPECT_EQ(testing_support::ReadFile(dir.path() / "Pictures/mahoroba-20270103-070809-2.png"), "an older picture");

  // A folder that cannot be written names the file in its reason.
  if (::geteuid() != 0) {
    ::chmod(folder.c_str(), 0555);
    // One second later gives 070810, a name not used so far, so the failure comes from the
    // folder's permissions and not from a clash. The block is skipped for root, whom permission
    // bits do not stop.
    EXPECT_EQ(CreateScreenshotFile(folder, now + 1, error), "");
    EXPECT_NE(error.find("mahoroba-20270103-070810.png"), std::string::npos) << error;
    ::chmod(folder.c_str(), 0755);
  }
}

}  // namespace
