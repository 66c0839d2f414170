/*
 * Finds and reads the player's settings file, finds the pictures folder and reserves file names
 * for screenshots. UserSettingsPath gives the path that ReadUserSettings loads and hands to
 * ParseUserSettings as text; PicturesFolder does the same with PicturesFolderOf. Both parsers work
 * on text alone, without touching the disk. Nothing is kept between calls: results go back as
 * return values or through the caller's references.
 */
#include "app/user_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"

namespace {

// The result is a view into s, valid only as long as the text behind it. Counting '\r' as space
// lets files with Windows line ends parse.
std::string_view Trim(std::string_view s) {
  const char* space = " \t\r\n";
  const std::size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

// An unset variable and an empty one both come back as an empty string.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// "/home/u//" becomes "/home/u", but a lone "/" is kept, so the root never turns into an empty
// path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string UserConfigHome() {
  // The XDG rule: a relative value is ignored.
  const std::string xdg = Env("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return WithoutTrailingSlash(xdg);
  const std::string home = Env("HOME");
  if (home.empty()) return {};
  return WithoutTrailingSlash(home) + "/.config";
}

void ParseUserSettings(std::string_view text, const std::string& name, UserSettings& settings,
                       std::vector<std::string>& warnings) {
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves end at npos: line then takes all the rest, and the
    // emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so warnings give the line's real place
    // in the file.
    ++lineNumber;
    // A '#' cuts the line wherever it stands: "scale=2 # big" still gives 2.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      warnings.push_back(where + "not a key=value line: '" + std::string(line) + "'");
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "scale") {
      int scale = 0;
      // from_chars stops at the first character that does not fit, so the end pointer must be
      // checked too: "2x" parses as 2 but stops at the x and is refused. A number too large for
      // int is caught through ec.
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
      if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || scale < 1 ||
          scale > kMaxWindowScale) {
        warnings.push_back(where + "scale needs a whole number from 1 to " + std::to_string(kMaxWindowScale) +
                           ", not '" + std::string(value) + "'");
        continue;
      }
      // Reached only by a valid value, so a bad line keeps what was set before, and of several
      // valid lines the last one counts.
      settings.scale = scale;
    } else {
      warnings.push_back(where + "unknown setting '" + std::string(key) + "'");
    }
  }
}

void ReadUserSettings(const std::string& path, UserSettings& settings, std::vector<std::string>& warnings) {
  std::error_code failure;
  // With the error_code overload nothing is thrown; a path that cannot be examined is treated like
  // a missing file.
  if (path.empty() || !std::filesystem::exists(path, failure)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    warnings.push_back(path + ": cannot be read");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ParseUserSettings(text.str(), path, settings, warnings);
}

std::string UserSettingsPath() {
  const std::string config = UserConfigHome();
  return config.empty() ? std::string() : config + "/mahoroba/settings.txt";
}

std::string PicturesFolderOf(std::string_view userDirs, const std::string& home) {
  std::string folder;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    std::string_view line = Trim(userDirs.substr(0, end));
    userDirs = end == std::string_view::npos ? std::string_view() : userDirs.substr(end + 1);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    // substr clamps to the line's length, so a line shorter than the key simply fails the
    // comparison.
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::string_view value = Trim(line.substr(kKey.size()));
    // The size test comes first because a single quote character would pass as both the opening
    // and the closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // The file is shell syntax, but only "$HOME/..." or an absolute path is allowed in it: the
    // value is never given to a shell, only $HOME is expanded and backslash escapes are undone.
    std::string path;
    // With home "/home/u", "$HOME/Pictures" loses its first five characters and "/Pictures" is
    // added to "/home/u".
    if (value.substr(0, 5) == "$HOME") {
      if (home.empty()) continue;
      path = WithoutTrailingSlash(home);
      value.remove_prefix(5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      path += value[i];
    }
    folder = path.empty() ? std::string("/") : path;  // the last assignment counts, as in a shell
  }
  return folder;
}

std::string PicturesFolder() {
  const std::string config = UserConfigHome();
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      std::string folder = PicturesFolderOf(text.str(), Env("HOME"));
      if (!folder.empty()) return folder;
    }
  }
  return ".";
}

std::string CreateScreenshotFile(const std::string& folder, std::time_t now, std::string& error) {
  std::error_code failure;
  // A failure is not checked here: the open below then fails and supplies the reason.
  std::filesystem::create_directories(folder, failure);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = WithoutTrailingSlash(folder) + "/mahoroba-" + stamp;
  // The first try has no suffix, the following ones "-2" to "-1000".
  for (int n = 1; n <= 1000; ++n) {
    const std::string path = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png";
    // O_EXCL takes the name only when nothing has it, a dangling link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      // The file stays behind empty, which keeps the name taken until the caller writes the
      // picture.
      return path;
    }
    // Only a taken name is worth another try; a missing folder or a lack of permission would fail
    // for each suffix alike.
    if (errno != EEXIST) {
      error = path + ": " + std::strerror(errno);
      return {};
    }
  }
  error = base + ".png: a thousand pictures of this second already exist";
  return {};
}
