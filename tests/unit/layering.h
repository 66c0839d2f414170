#pragma once
// The include rule of the source tree, as a function of one file and one line of it, so the
// layering test can check the tree and pin the rule itself on made-up lines.

#include <array>
#include <map>
#include <optional>
#include <regex>
#include <string>

namespace layering {

// Lowest first; a folder may include only folders of a lower rank (render and sound share one).
inline const std::map<std::string, int>& Ranks() {
  static const std::map<std::string, int> ranks = {
      {"core", 0},      {"platform", 1}, {"data", 2},  {"render", 3}, {"sound", 3}, {"model", 4},
      {"collision", 5}, {"script", 6},   {"world", 7}, {"game", 8},   {"app", 9},
  };
  return ranks;
}

// Includes that break the order on purpose, each with its reason ("file -> included file").
// Kept empty: an entry here is a debt to pay, not a licence.
struct Exception {
  const char* file;
  const char* included;
  const char* reason;
};
inline constexpr std::array<Exception, 0> kExceptions{};

inline bool IsException(const std::string& file, const std::string& included) {
  for (const Exception& e : kExceptions) {
    if (file == e.file && included == e.included) return true;
  }
  return false;
}

inline std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

inline bool IsBackend(const std::string& path) {
  return path.rfind("platform/sdl/", 0) == 0 || path.rfind("platform/freetype/", 0) == 0;
}

// A problem with the line of file (a path under src/), or nothing when the line is allowed.
inline std::optional<std::string> CheckInclude(const std::string& file, const std::string& line) {
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  static const std::regex thirdParty(R"(^(SDL2?/|SDL[_.]|epoxy/|GL/|GLES|ft2build\.h|freetype/|fontconfig/))");
  std::smatch m;
  if (std::regex_search(line, m, angled)) {
    const std::string header = m[1];
    if (std::regex_search(header, thirdParty) && !IsBackend(file)) {
      return "<" + header + "> is a backend header: only platform/sdl/ and platform/freetype/ include it";
    }
    return std::nullopt;
  }
  if (!std::regex_search(line, m, quoted)) return std::nullopt;
  const std::string included = m[1];
  if (IsException(file, included)) return std::nullopt;
  const std::string mine = TopFolder(file);
  const std::string theirs = TopFolder(included);
  const auto& ranks = Ranks();
  if (IsBackend(included) && !IsBackend(file) && file != "app/main.cpp") {
    return "\"" + included + "\" is a backend: only the backends and app/main.cpp include it";
  }
  auto mineRank = ranks.find(mine);
  auto theirRank = ranks.find(theirs);
  if (mineRank == ranks.end() || theirRank == ranks.end() || mine == theirs) return std::nullopt;
  if (theirRank->second < mineRank->second) return std::nullopt;
  return mine + "/ may not include " + theirs + "/ (\"" + included +
         "\"): the order is core < platform < data < render, sound < model < collision < script < world < "
         "game < app";
}

}  // namespace layering
