#pragma once
// The player's own settings and folders, which belong to the player and not to the game's data:
// the settings file "$XDG_CONFIG_HOME/mahoroba/settings.txt" ($HOME/.config when XDG_CONFIG_HOME
// is unset or not absolute) and the pictures folder that F12 writes screenshots into.
//
// The settings file is optional: "key=value" lines, '#' starts a comment, blank lines are
// skipped. A bad value or an unknown key is a warning "FILE:LINE: ..." and the line is ignored;
// the command line wins over the file. Keys:
//   scale=N   the window N times the client size (1 to kMaxWindowScale)

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct UserSettings {
  int scale = 0;  // 0: not set
};

// The user's configuration folder without a trailing slash; empty when neither variable helps.
std::string UserConfigHome();

// Reads the settings in text (named name in warnings) into settings.
void ParseUserSettings(std::string_view text, const std::string& name, UserSettings& settings,
                       std::vector<std::string>& warnings);
// Reads the file at path; a missing file leaves the settings as they are and warns of nothing.
void ReadUserSettings(const std::string& path, UserSettings& settings, std::vector<std::string>& warnings);
// UserConfigHome() + "/mahoroba/settings.txt"; empty without a configuration folder.
std::string UserSettingsPath();

// XDG_PICTURES_DIR of the text of a user-dirs.dirs file, "$HOME" expanded to home; empty when
// the file sets none (or sets a relative one, which the format does not allow).
std::string PicturesFolderOf(std::string_view userDirs, const std::string& home);
// The pictures folder of UserConfigHome()/user-dirs.dirs, else the current directory (".").
std::string PicturesFolder();

// Creates a new, empty file "mahoroba-YYYYMMDD-HHMMSS.png" (local time of now) in folder, or
// with "-2", "-3", ... before ".png" when that name is taken: an existing file is never
// overwritten, not even by a second program writing at the same second. Returns its path, or
// empty with a reason.
std::string CreateScreenshotFile(const std::string& folder, std::time_t now, std::string& error);
