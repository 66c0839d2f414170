// The player's files: the settings file (read from disk as the program reads it) and the
// pictures folder of user-dirs.dirs, both over the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/user_settings.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  const std::string bytes(fuzz::Bytes(data, size));
  fuzz::WriteDataFile("settings.txt", bytes);
  UserSettings settings;
  std::vector<std::string> warnings;
  ReadUserSettings(fuzz::DataRoot() + "settings.txt", settings, warnings);
  // A value is taken only when it is a scale the window can use.
  if (settings.scale != 0 && (settings.scale < 1 || settings.scale > kMaxWindowScale)) std::abort();
  const std::string folder = PicturesFolderOf(bytes, "/home/player");
  // Only an absolute folder comes out.
  if (!folder.empty() && folder[0] != '/') std::abort();
  return 0;
}
